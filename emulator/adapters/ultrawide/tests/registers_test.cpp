// The chip's PCI function, registers by offset and width, RAM window, reset, self-test, RISC
// start and faults.
#include "host.h"

namespace emulator::ultrawide {
namespace {

using testing::Host;

ChipOptions TypeOptions(uint8_t type) {
  ChipOptions o;
  o.chipType = type;
  return o;
}

TEST(UltraWideRegisters, PciFunctionOfEachType) {
  for (uint8_t type = 1; type <= 3; ++type) {
    SCOPED_TRACE(int{type});
    Host h(TypeOptions(type));
    uint8_t config[256] = {};
    ASSERT_EQ(h.machine.ReadPciConfig(0, 4, config, 0, 256), 256u);
    EXPECT_EQ(config[0] | config[1] << 8, kVendorId);
    EXPECT_EQ(config[2] | config[3] << 8, type == 1 ? 0x2300 : type == 2 ? 0x2500 : 0x2700);
    EXPECT_EQ(config[0x10] | config[0x11] << 8, h.base() | 1);
    EXPECT_EQ(config[0x3C], 11);
    EXPECT_EQ(h.chip->pci().bar0Length, type == 1 ? 0x40u : 0x100u);
    EXPECT_EQ(h.chip->RamBytes(), type == 1 ? 8192u : 16384u);
    // Command bits and latency take writes.
    const uint8_t command = 0x47, latency = 0x40;
    h.machine.WritePciConfig(0, 4, &command, 0x04, 1);
    h.machine.WritePciConfig(0, 4, &latency, 0x0D, 1);
    h.machine.ReadPciConfig(0, 4, config, 0, 256);
    EXPECT_EQ(config[0x04], 0x47);
    EXPECT_EQ(config[0x0D], 0x40);
  }
}

TEST(UltraWideRegisters, RefusedCommandAndLatencyWritesAndSecondFunction) {
  scsiport::Machine machine;
  ChipOptions o = TypeOptions(3);
  o.refuseCommandWrites = o.refuseLatencyWrites = true;
  UltraWideChip first(machine, nullptr, o);
  o.pciFunction = 1;
  o.ioBase = 0xE900;
  UltraWideChip second(machine, nullptr, o);
  const uint8_t command = 0x07, latency = 0x40;
  machine.WritePciConfig(0, 4, &command, 0x04, 1);
  machine.WritePciConfig(0, 4, &latency, 0x0D, 1);
  uint8_t config[256] = {};
  ASSERT_EQ(machine.ReadPciConfig(0, 4, config, 0, 256), 256u);
  EXPECT_EQ(config[0x04], 0);
  EXPECT_EQ(config[0x0D], 0);
  EXPECT_EQ(config[0x0E] & 0x80, 0x80);
  ASSERT_EQ(machine.ReadPciConfig(0, 4 | 1 << 5, config, 0, 256), 256u);
  EXPECT_EQ(config[2] | config[3] << 8, 0x2700);
  EXPECT_EQ(config[0x10] | config[0x11] << 8, 0xE901);
  EXPECT_EQ(machine.In(0xE900 + reg::kStatus, 2), kIdentityWord);
  EXPECT_EQ(machine.In(0xE900 + reg::kFunctionSense, 1), 0u);
  o.pciFunction = 2;
  o.ioBase = 0xEA00;
  o.functionSense = true;
  UltraWideChip third(machine, nullptr, o);
  EXPECT_EQ(machine.In(0xEA00 + reg::kFunctionSense, 1), 1u);
}

// One table of register accesses: the operation, the register, the width, and what the read
// gives.
TEST(UltraWideRegisters, AccessesByOffsetAndWidth) {
  struct Access {
    const char* what;
    bool write;
    uint32_t offset;
    unsigned width;
    uint32_t value;  // written, or expected
  };
  const Access table[] = {
      {"identity word", false, reg::kStatus, 2, kIdentityWord},
      {"identity byte", false, reg::kIdentity, 1, kIdentityByte},
      {"interrupt status byte", false, reg::kStatus, 1, 0},
      {"revision", false, reg::kRevision, 1, 3},
      {"window address", true, reg::kRamAddress, 2, 0x100},
      {"word write", true, reg::kRamData, 2, 0x1234},
      {"word write steps 2", true, reg::kRamData, 2, 0x5678},
      {"byte write steps 1", true, reg::kRamData, 1, 0x9A},
      {"byte write", true, reg::kRamData, 1, 0xBC},
      {"address back", false, reg::kRamAddress, 2, 0x106},
      {"rewind", true, reg::kRamAddress, 2, 0x100},
      {"word read", false, reg::kRamData, 2, 0x1234},
      {"word read steps 2", false, reg::kRamData, 2, 0x5678},
      {"byte read low", false, reg::kRamData, 1, 0x9A},
      {"byte read high", false, reg::kRamData, 1, 0xBC},
      {"odd address", true, reg::kRamAddress, 2, 0x103},
      {"byte at odd address", false, reg::kRamData, 1, 0x56},
      {"bus lines quiet", false, reg::kBusLines, 2, 0},
      {"scsi configuration", false, reg::kScsiConfig, 2, 0x0007},
      {"scsi configuration set", true, reg::kScsiConfig, 2, 0x4000},
      {"scsi configuration keeps bit", false, reg::kScsiConfig, 2, 0x4007},
      {"dma configuration", true, reg::kDmaConfig, 1, 0xD3},
      {"dma configuration back", false, reg::kDmaConfig, 1, 0xD3},
      {"unknown register", false, 0x30, 2, 0xFFFF},
      {"identity as dword", false, reg::kIdentity, 2, 0xFFFF},
  };
  Host h(TypeOptions(2));
  for (const Access& a : table) {
    SCOPED_TRACE(a.what);
    if (a.write) {
      h.Out(a.offset, a.width, a.value);
    } else {
      EXPECT_EQ(h.In(a.offset, a.width), a.value);
    }
  }
  EXPECT_EQ(h.chip->RamWord(0x104), 0xBC9A);
}

TEST(UltraWideRegisters, WindowWrapsAtTheRamSize) {
  Host h(TypeOptions(1));
  h.Out(reg::kRamAddress, 2, 8190);
  h.Out(reg::kRamData, 2, 0xAAAA);
  h.Out(reg::kRamData, 2, 0xBBBB);  // address 8192 is address 0
  EXPECT_EQ(h.chip->RamWord(8190), 0xAAAA);
  EXPECT_EQ(h.chip->RamWord(0), 0xBBBB);
}

TEST(UltraWideRegisters, ResetHoldStopsTheRiscAndKeepsRam) {
  Host h(TypeOptions(2));
  h.Start(GenerateMicrocode(2));
  ASSERT_TRUE(h.chip->Running());
  h.SetRam(0x40, 0x1111);
  h.Out(reg::kControl, 2, kHoldReset);
  EXPECT_TRUE(h.chip->InReset());
  EXPECT_FALSE(h.chip->Running());
  EXPECT_EQ(h.Ram(0x40), 0x1111);
  // No start while held.
  h.Out(reg::kRiscControl, 2, kRiscRun);
  EXPECT_FALSE(h.chip->Running());
  h.Out(reg::kControl, 2, kReleaseReset);
  EXPECT_FALSE(h.chip->InReset());
  h.Out(reg::kRiscControl, 2, kRiscRun);
  EXPECT_TRUE(h.chip->Running());
}

// The self-test as a table: command, wait, expected answer.
TEST(UltraWideRegisters, SelfTestAnswers) {
  struct Case {
    const char* what;
    uint8_t command;
    uint64_t waitUs;
    bool silent;
    uint8_t failure;
    uint8_t expected;
  };
  const Case cases[] = {
      {"pattern before time", 0x40, 100, false, 0, 0x00},
      {"pattern", 0x40, 10'000, false, 0, 0x15},
      {"cleared", 0x00, 10'000, false, 0, 0x00},
      {"ram test passes", 0x80, 10'000, false, 0, 0x10},
      {"ram test fails", 0x80, 10'000, false, 0x03, 0x13},
      {"silent pattern", 0x40, 10'000, true, 0, 0x00},
      {"silent ram test", 0x80, 10'000, true, 0, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Host h(TypeOptions(3));
    h.chip->faults().selfTestSilent = c.silent;
    h.chip->faults().selfTestFailure = c.failure;
    h.Out(reg::kSelfTest, 1, c.command);
    h.machine.Advance(c.waitUs);
    EXPECT_EQ(h.In(reg::kSelfTest, 1), c.expected);
  }
  Host one(TypeOptions(1));
  EXPECT_EQ(one.In(reg::kSelfTest, 1), 0xFFu);  // type 1 has no self-test register
}

TEST(UltraWideRegisters, FaultsOnDemand) {
  Host h(TypeOptions(2));
  h.chip->SetRamWord(0x200, 0x1234);
  h.chip->faults().ramWordChanged = true;
  h.chip->faults().ramFaultAddress = 0x200;
  h.chip->faults().ramFaultMask = 0x0101;
  EXPECT_EQ(h.Ram(0x200), 0x1335);
  h.Out(reg::kRamAddress, 2, 0x201);
  EXPECT_EQ(h.In(reg::kRamData, 1), 0x13u);
  EXPECT_EQ(h.chip->RamWord(0x200), 0x1234);  // the cell itself is whole
  h.chip->faults().wrongIdentity = true;
  EXPECT_NE(h.In(reg::kStatus, 2), kIdentityWord);
  EXPECT_NE(h.In(reg::kIdentity, 1), kIdentityByte);
  h.chip->faults().busLinesStuck = true;
  EXPECT_EQ(h.In(reg::kBusLines, 2), kBusLinesStuck);
  h.chip->faults().scsiConfigErrors = 0x1000;
  EXPECT_EQ(h.In(reg::kScsiConfig, 2) & 0x1000, 0x1000u);
}

TEST(UltraWideRegisters, BiosLeavesSignatureVersionAndMasks) {
  ChipOptions o = TypeOptions(1);
  o.biosRan = true;
  o.biosVersion = 0x3100;
  Host h(o);
  EXPECT_EQ(h.Ram(0x58), kBiosSignature);
  EXPECT_EQ(h.Ram(0x5A), 0x3100);
  EXPECT_EQ(h.Ram(0x9C), 0xFFFF);
  EXPECT_EQ(h.Ram(0x120), 0xFFFF);
  Host fresh(TypeOptions(1));
  EXPECT_EQ(fresh.Ram(0x58), 0);
}

TEST(UltraWideRegisters, RiscRunsOnlyWithARecognisedImageAndTheRightSum) {
  struct Case {
    const char* what;
    uint8_t chipType;
    uint8_t imageType;
    bool rightSum;
    bool runs;
  };
  const Case cases[] = {
      {"type 1", 1, 1, true, true},     {"type 2", 2, 2, true, true},
      {"type 3", 3, 3, true, true},     {"sum off by one", 2, 2, false, false},
      {"other type's image", 3, 2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Host h(TypeOptions(c.chipType));
    h.Start(GenerateMicrocode(c.imageType, 0x3100), 5, c.rightSum);
    EXPECT_EQ(h.chip->Running(), c.runs);
    if (c.runs) {
      EXPECT_EQ(h.Ram(0x58), kBiosSignature);
      EXPECT_EQ(h.Ram(0x5A), 0x3100);
      EXPECT_EQ(h.chip->ScsiId(), 5);
    } else {
      EXPECT_EQ(h.Ram(0x58), 0);
      // Silent: a queued request gets no answer.
      auto r = h.MakeRequest(0, {0, 0, 0, 0, 0, 0}, 0, 0);
      h.Queue(r);
      EXPECT_TRUE(h.Wait(10'000).empty());
      EXPECT_EQ(h.chip->RequestsRun(), 0u);
    }
  }
}

TEST(UltraWideRegisters, RiscStartMustPointAtTheCode) {
  Host h(TypeOptions(1));
  h.Start(GenerateMicrocode(1));
  ASSERT_TRUE(h.chip->Running());
  h.Out(reg::kRiscControl, 2, 0);
  EXPECT_FALSE(h.chip->Running());
  h.Out(reg::kRiscStart, 2, 0);
  h.Out(reg::kRiscControl, 2, kRiscRun);
  EXPECT_FALSE(h.chip->Running());
}

TEST(UltraWideRegisters, AsynchronousEventsRaiseTheLine) {
  for (uint8_t code : {uint8_t{1}, uint8_t{2}, uint8_t{0x80}}) {
    Host h(TypeOptions(2));
    h.chip->RaiseEvent(code);
    EXPECT_TRUE(h.machine.LineRaised(11));
    const uint32_t status = h.In(reg::kStatus, 1);
    EXPECT_EQ(status & 0x02, 0x02u);
    EXPECT_FALSE(h.machine.LineRaised(11));
    h.Out(reg::kRamAddress, 2, 0x9B);
    EXPECT_EQ(h.In(reg::kRamData, 1), code);
  }
}

}  // namespace
}  // namespace emulator::ultrawide
