// The chip set-up as the port log and the chip show it: the EEPROM configuration and its
// rewrite, extended RAM, the PCI Ultra period table, error codes, the EEPROM write and SCSI
// reset sequences, the PCI access modes, and the request record's limits.
#include <algorithm>
#include <ostream>

#include "helpers.h"

namespace tolvane_test {
namespace {

constexpr uint16_t kIsaBase = 0x330;

uint16_t Sum15(const std::array<uint16_t, 16>& w) {
  uint16_t s = 0;
  for (int i = 0; i < 15; ++i) s = static_cast<uint16_t>(s + w[i]);
  return s;
}

using Eeprom = TolvaneTest;

TEST_F(Eeprom, SoundConfigurationIsTakenAndLeftAlone) {
  FastBoard& b = Board(Kind(BoardKind::Isa));
  auto cfg = b.DefaultConfig();
  cfg[2] = 0x3C0F;  // synchronous-enable 0x0F, disconnect 0x3C
  cfg[3] = 0x7E0C;  // tag-enable 0x0C, start-motor 0x7E
  cfg[4] = 100 | 20 << 8;
  b.WriteConfig(cfg);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  EXPECT_EQ(b.chip().eepromWrites, 0u);
  const FAST_ADAPTER_CONFIG& c = *Ext().config;
  EXPECT_EQ(c.syncEnableMask, 0x0F);
  EXPECT_EQ(c.disconnectMask, 0x3C);
  EXPECT_EQ(c.tagEnableMask, 0x0C);
  EXPECT_EQ(c.startMotorMask, 0x7E);
  EXPECT_EQ(Ext().maxQueueBlocks, 100);
  EXPECT_EQ(c.maxTags[3], 20);
  EXPECT_EQ(Ext().controlWord, 0xFDFF);
  EXPECT_EQ(c.scsiIdAndSpeed, 7 | 4 << 4);
  EXPECT_EQ(b.chip().RamWord(0x44), c.microcodeDate);
  EXPECT_NE(c.microcodeDate, 0);
}

TEST_F(Eeprom, BadChecksumIsRewritten) {
  FastBoard& b = Board(Kind(BoardKind::Isa));
  auto cfg = b.DefaultConfig();
  cfg[15] = static_cast<uint16_t>(Sum15(cfg) + 1);
  b.WriteConfig(cfg, true);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  EXPECT_GT(b.chip().eepromWrites, 0u);
  auto now = b.ReadConfig();
  EXPECT_EQ(now[15], Sum15(now));
  EXPECT_EQ(now[2], cfg[2]) << "the image is kept";
}

TEST_F(Eeprom, BadChecksumOnVersion11TakesBuiltInValuesAndLeavesTheEeprom) {
  BoardSetup s = Kind(BoardKind::Pci1200);
  s.version = 11;
  FastBoard& b = Board(s);
  auto cfg = b.DefaultConfig();
  cfg[3] = 0x000F;
  cfg[15] = static_cast<uint16_t>(Sum15(cfg) ^ 0x0100);
  b.WriteConfig(cfg, true);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  EXPECT_EQ(b.chip().eepromWrites, 0u);
  EXPECT_EQ(Ext().controlWord, 0xBFFF);
  EXPECT_EQ(Ext().config->tagEnableMask, 0);
  EXPECT_EQ(Ext().config->startMotorMask, 0xFF);
  EXPECT_EQ(Ext().config->maxTags[0], 32);
  EXPECT_EQ(Ext().maxQueueBlocks, 240);
}

// An image whose 15 words add up to 0, with the checksum word given.
class ZeroSum : public TolvaneTest {
 protected:
  unsigned EepromWritesWith(uint16_t stored) {
    FastBoard& b = Board(Kind(BoardKind::Isa));
    std::array<uint16_t, 16> cfg{};
    cfg[2] = 0x1234;
    cfg[3] = static_cast<uint16_t>(-0x1234);
    cfg[15] = stored;
    b.WriteConfig(cfg, true);
    EXPECT_EQ(Load(), STATUS_SUCCESS);
    return b.chip().eepromWrites;
  }
};

TEST_F(ZeroSum, AgainstAA55IsSound) { EXPECT_EQ(EepromWritesWith(0xAA55), 0u); }
TEST_F(ZeroSum, AgainstZeroIsRewritten) { EXPECT_GT(EepromWritesWith(0), 0u); }

TEST_F(Eeprom, Version3WithStatusWarningTakesWordsFromTheChip) {
  BoardSetup s = Kind(BoardKind::Vl);
  s.version = 3;
  FastBoard& b = Board(s);
  b.chip().faults.statusWarning = true;
  const uint16_t chipLow = b.chip().configLow;
  auto cfg = b.DefaultConfig();
  cfg[0] = static_cast<uint16_t>(chipLow ^ 0x0003);
  cfg[15] = static_cast<uint16_t>(Sum15(cfg) + 7);  // bad, so the image is written back
  b.WriteConfig(cfg, true);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  EXPECT_EQ(b.ReadConfig()[0], chipLow);
}

TEST_F(Eeprom, TagEnableOutsideDisconnectReplacesIt) {
  FastBoard& b = Board(Kind(BoardKind::Isa));
  auto cfg = b.DefaultConfig();
  cfg[2] = 0x03FF;  // disconnect 0x03
  cfg[3] = 0xFF0C;  // tag-enable 0x0C
  b.WriteConfig(cfg);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  EXPECT_EQ(Ext().config->disconnectMask, 0x0C);
  EXPECT_EQ(b.chip().RamWord(0x52) & 0xFF, 0x0C);
}

struct RamCase {
  const char* name;
  BoardKind kind;
  bool extended;
  UCHAR blocks, tags;
  bool highBit0800;
  // Keeps test names stable: the case prints as its name.
  friend void PrintTo(const RamCase& c, std::ostream* os) { *os << c.name; }
};

class ExtendedRam : public TolvaneTest, public ::testing::WithParamInterface<RamCase> {};

TEST_P(ExtendedRam, QueueBlocksAndTags) {
  const RamCase& c = GetParam();
  BoardSetup s = Kind(c.kind);
  s.extendedRam = c.extended;
  FastBoard& b = Board(s);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  ASSERT_TRUE(port_->adapter(0).started);
  EXPECT_EQ(Ext().maxQueueBlocks, c.blocks);
  EXPECT_EQ(Ext().config->maxTags[5], c.tags);
  EXPECT_EQ((b.chip().configHigh & 0x0800) != 0, c.highBit0800);
  FastChip& chip = b.chip();
  // The free list: blocks 1 to M, the last ending it; the done tail is M.
  EXPECT_EQ(chip.RamWord(0x58), 1);
  EXPECT_EQ(chip.RamWord(0x5A), c.blocks);
  EXPECT_EQ(chip.RamWord((c.blocks + 0x100) * 0x40) & 0xFF, 0xFF);
  EXPECT_EQ(chip.RamWord((1 + 0x100) * 0x40), 2 | c.blocks << 8);
}

INSTANTIATE_TEST_SUITE_P(Chips, ExtendedRam,
                         ::testing::Values(RamCase{"IsaWith", BoardKind::Isa, true, 240, 16, false},
                                           RamCase{"IsaWithout", BoardKind::Isa, false, 20, 16, true},
                                           RamCase{"UltraWithout", BoardKind::PciUltra, false, 16, 8, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class Ultra : public TolvaneTest {
 protected:
  void PeriodsWithControlWord(uint16_t control) {
    static const UCHAR kTable[16] = {12, 19, 25, 32, 38, 44, 50, 57, 63, 69, 75, 82, 88, 94, 100, 107};
    FastBoard& b = Board(Kind(BoardKind::PciUltra));
    auto cfg = b.DefaultConfig();
    cfg[14] = control;
    b.WriteConfig(cfg);
    ASSERT_EQ(Load(), STATUS_SUCCESS);
    EXPECT_EQ(Ext().busType, kBusPciUltra);
    EXPECT_TRUE(std::equal(kTable, kTable + 16, Ext().periodTable));
    EXPECT_EQ(Ext().periodHighest, 15);
    UCHAR lowest = control & 0x4000 ? 0 : 2;
    EXPECT_EQ(Ext().periodLowest, lowest);
    EXPECT_EQ(Ext().config->syncData[2], lowest << 4 | 0x0F);
    EXPECT_EQ(b.chip().RamWord(0x12) & 0xFF, lowest << 4 | 0x0F);
  }
  void ExtraControl(BoardKind kind, uint8_t version, uint8_t extra) {
    BoardSetup s = Kind(kind);
    s.version = version;
    FastBoard& b = Board(s);
    ASSERT_EQ(Load(), STATUS_SUCCESS);
    EXPECT_EQ(b.chip().extraControl, extra);
    EXPECT_EQ(Ext().periodHighest, version > 9 ? 15 : 7);
  }
};

TEST_F(Ultra, ControlBit4000SetUsesTheWholeTable) { PeriodsWithControlWord(0xFDFF); }
TEST_F(Ultra, ControlBit4000ClearSkipsTheTwoFastestPeriods) { PeriodsWithControlWord(0xBDFF); }
TEST_F(Ultra, ExtraControlOfVersion10) { ExtraControl(BoardKind::PciUltra, 10, 0x60); }
TEST_F(Ultra, ExtraControlAboveVersion10) { ExtraControl(BoardKind::PciUltra, 12, 0x50); }
TEST_F(Ultra, ExtraControlOfPlainPci) { ExtraControl(BoardKind::Pci1100, 9, 0x60); }

// ---------------------------------------------------------------- error codes

struct ErrorCase {
  const char* name;
  void (*fault)(FastChip&, FastBoard&, TolvaneTest*);
  bool atFind;  // HwFindAdapter returns ERROR; else HwInitialize FALSE
  USHORT error;
  // Keeps test names stable: the case prints as its name.
  friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class ErrorCodes : public TolvaneTest, public ::testing::WithParamInterface<ErrorCase> {
 public:
  scsiport::Machine& machine() { return machine_; }
  scsiport::PortOptions& options() { return options_; }
};

TEST_P(ErrorCodes, SetAndReported) {
  const ErrorCase& c = GetParam();
  FastBoard& b = Board(Kind(BoardKind::Isa));
  c.fault(b.chip(), b, this);
  EXPECT_EQ(Run(LinkedIsa), STATUS_NO_SUCH_DEVICE);
  ASSERT_EQ(gSeen.findResults.size(), 1u);
  if (c.atFind) {
    EXPECT_EQ(gSeen.findResults[0], SP_RETURN_ERROR);
    EXPECT_EQ(gSeen.findErrors[0], c.error);
    EXPECT_TRUE(gSeen.initErrors.empty());
  } else {
    EXPECT_EQ(gSeen.findResults[0], SP_RETURN_FOUND);
    ASSERT_EQ(gSeen.initErrors.size(), 1u);
    EXPECT_EQ(gSeen.initErrors[0], c.error);
    EXPECT_FALSE(port_->adapter(0).started);
    EXPECT_FALSE(b.chip().running);
  }
  // The port library reports the buffer it could not translate.
  std::vector<scsiport::Fault> faults = scsiport::TakeFaults();
  EXPECT_EQ(faults.size(), c.error == 0x0100 ? 1u : 0u);
  for (const scsiport::Fault& f : faults) EXPECT_EQ(f.kind, scsiport::FaultKind::BadTranslation);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ErrorCodes,
    ::testing::Values(
        ErrorCase{"IrqWrite", [](FastChip& c, FastBoard&, TolvaneTest*) { c.faults.irqStuck = true; }, true, 0x0020},
        ErrorCase{"DmaWrite", [](FastChip& c, FastBoard&, TolvaneTest*) { c.faults.dmaStuck = true; }, true, 0x0040},
        ErrorCase{"ScsiIdWrite",
                  [](FastChip& c, FastBoard& b, TolvaneTest*) {
                    c.faults.scsiIdStuck = true;
                    auto cfg = b.DefaultConfig();
                    cfg[6] = 6 << 8 | 0x4000;
                    b.WriteConfig(cfg);
                  },
                  true, 0x0080},
        ErrorCase{"TestRegister", [](FastChip& c, FastBoard&, TolvaneTest*) { c.faults.testRegisterBroken = true; },
                  true, 0x0004},
        ErrorCase{"RiscNotHalted", [](FastChip& c, FastBoard&, TolvaneTest*) { c.faults.haltFails = true; }, true,
                  0x0008},
        ErrorCase{"RamReadBack", [](FastChip& c, FastBoard&, TolvaneTest*) { c.faults.ramReadFlip = 0x200; }, false,
                  0x0002},
        ErrorCase{"OverrunBufferOutOfReach",
                  [](FastChip&, FastBoard&, TolvaneTest* t) {
                    // An ISA adapter reaches the first 16 MB only: a common buffer above that has
                    // no contiguous run the chip can use.
                    scsiport::Machine* m = &static_cast<ErrorCodes*>(t)->machine();
                    static_cast<ErrorCodes*>(t)->options().onUncachedExtension = [m](void* block, size_t) {
                      m->MapPages(block, {0x1000000});
                    };
                  },
                  false, 0x0100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Eeprom, NoUncachedExtensionIsAnError) {
  Board(Kind(BoardKind::Isa));
  gSeen.beforeFind = [](HW_DEVICE_EXTENSION* e, PPORT_CONFIGURATION_INFORMATION ci) {
    ASSERT_NE(ScsiPortGetUncachedExtension(e, ci, 16), nullptr);  // too small for the driver's 256
  };
  EXPECT_EQ(Run(LinkedIsa), STATUS_NO_SUCH_DEVICE);
  EXPECT_EQ(gSeen.findResults, std::vector<ULONG>{SP_RETURN_ERROR});
}

// ---------------------------------------------------------------- the port log

using PortLog = TolvaneTest;

TEST_F(PortLog, EepromWriteProtocol) {
  FastBoard& b = Board(Kind(BoardKind::Isa));
  auto cfg = b.DefaultConfig();
  cfg[15] = static_cast<uint16_t>(Sum15(cfg) + 1);
  b.WriteConfig(cfg, true);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  const auto& log = machine_.IoLog();
  const uint16_t command = kIsaBase + 7, data = kIsaBase + 6;
  auto writeTo = [](uint16_t port) {
    return [port](const scsiport::IoAccess& a) { return a.write && a.port == port; };
  };
  auto it = std::find_if(log.begin(), log.end(),
                         [&](const scsiport::IoAccess& a) { return writeTo(command)(a) && a.value == (0x40 | 0x2D); });
  ASSERT_NE(it, log.end()) << "the checksum word is written";
  // Before it: write enable, then the data word; after it: write disable 20 ms later.
  auto before = std::find_if(std::make_reverse_iterator(it), log.rend(), writeTo(command));
  ASSERT_NE(before, log.rend());
  EXPECT_EQ(before->value, 0x30u);
  auto dataWrite = std::find_if(before.base(), it, writeTo(data));
  ASSERT_NE(dataWrite, it);
  EXPECT_EQ(dataWrite->value, Sum15(b.ReadConfig()));
  auto after = std::find_if(it + 1, log.end(), writeTo(command));
  ASSERT_NE(after, log.end());
  EXPECT_EQ(after->value, 0u);
  EXPECT_GE(after->timeUs - it->timeUs, 20000u);
}

TEST_F(PortLog, ScsiResetSequence) {
  FastBoard& b = Board(Kind(BoardKind::Isa));
  b.chip().faults.busResetRequest = true;
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  EXPECT_EQ(b.chip().scsiResets, 1u);
  EXPECT_EQ(Ext().busResetDuringConfig, 1);
  std::vector<std::pair<uint16_t, uint32_t>> seq;
  uint64_t tHalted = 0, tPulse = 0;
  bool started = false;
  for (const auto& a : machine_.IoLog()) {
    if (!a.write) continue;
    if (a.port == kIsaBase + 0x0F && a.value == 0xE0) started = true;
    if (!started) continue;
    if (a.port == kIsaBase + 0x0F && (a.value == 0xE0 || a.value == 0xA0 || a.value == 0x20)) {
      seq.push_back({0x0F, a.value});
      if (a.value == 0x20) tHalted = a.timeUs;
    }
    if (a.port == kIsaBase + 2) seq.push_back({0x02, a.value});
    if (a.port == kIsaBase + 0x0E) {
      seq.push_back({0x0E, a.value});
      if (!tPulse) tPulse = a.timeUs;
    }
    if (seq.size() == 7) break;
  }
  const std::vector<std::pair<uint16_t, uint32_t>> want = {{0x0F, 0xE0}, {0x02, 0x7380}, {0x02, 0x6280}, {0x0F, 0xA0},
                                                           {0x0F, 0x20}, {0x0E, 0x1000}, {0x0E, 0}};
  EXPECT_EQ(seq, want);
  EXPECT_GE(tPulse - tHalted, 200000u);
}

TEST_F(PortLog, ResetWaitsForBit3AtMostAThousandPolls) {
  FastBoard& b = Board(Kind(BoardKind::Isa));
  b.chip().faults.busResetRequest = true;
  b.chip().faults.resetNeverEnds = true;
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  const auto& log = machine_.IoLog();
  auto reset = std::find_if(log.begin(), log.end(), [](const scsiport::IoAccess& a) {
    return a.write && a.port == kIsaBase + 0x0F && a.value == 0xE0;
  });
  ASSERT_NE(reset, log.end());
  // The polls: status reads 1 ms apart, just before the halt that opens the reset.
  std::vector<uint64_t> polls;
  for (auto it = log.begin(); it != reset; ++it)
    if (!it->write && it->port == kIsaBase + 0x0E) polls.push_back(it->timeUs);
  size_t run = 1;
  for (size_t i = polls.size() - 1; i > 0 && polls[i] - polls[i - 1] == 1000; --i) ++run;
  // The halt reads status once more at the time of the last poll's wait.
  EXPECT_GE(run, 1000u);
  EXPECT_LE(run, 1001u);
}

// ---------------------------------------------------------------- PCI access modes

struct ModeCase {
  const char* name;
  unsigned mechanisms;
  uint8_t device;
  LONG mode;
  USHORT found;
  // Keeps test names stable: the case prints as its name.
  friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
};

class AccessMode : public TolvaneTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(AccessMode, DetectedFromTheMachine) {
  const ModeCase& c = GetParam();
  machine_.SetPciMechanisms(c.mechanisms);
  BoardSetup s = Kind(BoardKind::Pci1300);
  s.pciDevice = c.device;
  Board(s);
  static LONG mode;
  static USHORT found;
  mode = -2;
  found = 0;
  gSeen.beforeFind = [](HW_DEVICE_EXTENSION* e, PPORT_CONFIGURATION_INFORMATION) {
    FastPciForgetAccessMode();
    found = FastPciFindDeviceId(e, 9);  // bus 9 is absent: the port library's reads fail
    mode = FastPciAccessMode();
  };
  machine_.ClearIoLog();
  Run(LinkedPci);
  EXPECT_EQ(mode, c.mode);
  EXPECT_EQ(found, c.found);
  ASSERT_EQ(gSeen.findResults.size(), 1u);
  EXPECT_EQ(gSeen.findResults[0], SP_RETURN_FOUND);
  bool mech1 = false, enabled = false;
  for (const auto& a : machine_.IoLog()) {
    if (a.port == 0xCF8 && a.width == 4) mech1 = true;
    if (a.port == 0xCF8 && a.width == 1 && a.write) enabled = a.value != 0;
    if (a.port >= 0xC000 && a.port <= 0xCFF7 && a.port != 0xC000 + 0xCF8) {
      EXPECT_TRUE(enabled) << "mechanism #2 space read only while turned on";
      EXPECT_LT(a.port, 0xD000);
    }
  }
  if (c.mode == 1) {
    EXPECT_TRUE(mech1);
  }
  EXPECT_FALSE(enabled) << "configuration space is turned off after each access";
}

INSTANTIATE_TEST_SUITE_P(Machines, AccessMode,
                         ::testing::Values(ModeCase{"Mechanism1", scsiport::kPciMechanism1, 3, 1, 0x1300},
                                           ModeCase{"Mechanism2", scsiport::kPciMechanism2, 3, 2, 0x1300},
                                           ModeCase{"Mechanism2BeyondDevice15", scsiport::kPciMechanism2, 20, -1,
                                                    0x1200},
                                           ModeCase{"NoMechanism", 0, 3, -1, 0x1200}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tolvane_test
