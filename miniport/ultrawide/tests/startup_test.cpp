// Chip start-up through DriverEntry: the EEPROM and its repair, queue limits, termination, the
// microcode check, the chip's self-test, identity and bus faults, and the masks an adapter BIOS
// left behind.
#include <functional>

#include "rig.h"

namespace sarnel::testing {
namespace {

class StartupTest : public Rig {
 protected:
  // EEPROM command writes (0x40 | address) since the mark, with their times.
  std::vector<std::pair<uint16_t, uint64_t>> EepromWrites(uw::UltraWideChip& chip, size_t mark = 0) const {
    std::vector<std::pair<uint16_t, uint64_t>> out;
    const auto& log = machine_.IoLog();
    for (size_t i = mark; i < log.size(); ++i)
      if (log[i].write && log[i].port == chip.options().ioBase + uw::reg::kEepromCommand &&
          (log[i].value & 0xC0) == 0x40)
        out.push_back({static_cast<uint16_t>(log[i].value & 0x3F), log[i].timeUs});
    return out;
  }
};

TEST_F(StartupTest, GoodEepromIsUsedAsReadWithoutAWrite) {
  uw::UltraWideChip& chip = ChipOfType(2);
  const uw::Eeprom before = *chip.eeprom();
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  EXPECT_TRUE(port_->adapter(0).started);
  EXPECT_TRUE(EepromWrites(chip).empty());
  EXPECT_EQ(chip.eeprom()->words, before.words);
  EXPECT_TRUE(LoggedIds().empty());
}

TEST_F(StartupTest, BadSumTakesTheTypeDefaultsKeepingWords18To20) {
  for (uint8_t type = 1; type <= 3; ++type) {
    SCOPED_TRACE(int(type));
    machine_.ClearIoLog();
    auto eeprom = std::make_shared<uw::Eeprom>();
    for (size_t i = 0; i < uw::kEepromWords; ++i) eeprom->words[i] = static_cast<uint16_t>(0x1111 * (i % 7));
    eeprom->words[21] = static_cast<uint16_t>(eeprom->Sum() + 1);
    eeprom->words[18] = 0xA018;
    eeprom->words[19] = 0xA019;
    eeprom->words[20] = 0xA020;
    uw::ChipOptions o;
    o.chipType = type;
    o.pciDevice = static_cast<uint8_t>(4 + type);
    o.ioBase = static_cast<uint16_t>(0xE000 + 0x400 * type);
    uw::UltraWideChip& chip = Chip(o, eeprom);
    ASSERT_EQ(Load(), STATUS_SUCCESS);
    EXPECT_TRUE(Logged(0x23880002)) << "the repair is a warning";
    uw::Eeprom expected = uw::Eeprom::Defaults(type);
    expected.words[18] = 0xA018;
    expected.words[19] = 0xA019;
    expected.words[20] = 0xA020;
    expected.Seal();
    EXPECT_EQ(eeprom->words, expected.words);
    // Words 0-20 each take a 100 ms pause; the rest are written without one.
    const auto writes = EepromWrites(chip);
    ASSERT_EQ(writes.size(), uw::kEepromWords);
    const uint64_t paused = writes[21].second - writes[0].second;
    EXPECT_GE(paused, 21 * 100000u);
    EXPECT_LT(paused, 21 * 100000u + 21 * 20000u);
    EXPECT_LT(writes[29].second - writes[21].second, 8 * 20000u);
    // The next discovery finds a good sum and writes nothing.
    port_.reset();
    const size_t mark = machine_.IoLog().size();
    ASSERT_EQ(Load(), STATUS_SUCCESS);
    EXPECT_TRUE(EepromWrites(chip, mark).empty());
    EXPECT_FALSE(Logged(0x23880002));
    port_.reset();
    chips_.clear();
  }
}

struct LimitCase {
  const char* name;
  uint8_t type;
  uint16_t word15;
  uint8_t tags;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class QueueLimitTest : public StartupTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(QueueLimitTest, TagLimitReachesTheTargetAfterItsInquiry) {
  const LimitCase& c = GetParam();
  auto eeprom = GoodEeprom(c.type);
  eeprom->words[15] = c.word15;
  eeprom->Seal();
  uw::ChipOptions o;
  o.chipType = c.type;
  uw::UltraWideChip& chip = Chip(o, eeprom);
  Disk(chip, 2);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  EXPECT_EQ(chip.RamByte(0xD0 + 2), c.tags);
  EXPECT_TRUE(chip.RamWord(0xA0) & (1u << 2)) << "tagged queuing enabled for the disk";
}

INSTANTIATE_TEST_SUITE_P(Table, QueueLimitTest,
                         ::testing::Values(LimitCase{"Type1Zeros", 1, 0x0000, 63}, LimitCase{"Type1Default", 1, 0x3FFD, 63},
                                           LimitCase{"Type2CutToHostQueue", 2, 0x3C14, 20},
                                           LimitCase{"Type2Small", 2, 0x020A, 4}, LimitCase{"Type3Large", 3, 0x64FF, 63},
                                           LimitCase{"Type3Zeros", 3, 0x0000, 63},
                                           LimitCase{"Type3Middle", 3, 0x1020, 16}),
                         CaseName());

struct TerminationCase {
  const char* name;
  uint8_t type;
  uint16_t word11;
  uint16_t scsiConfig;
  bool second;
  uint16_t ram;
  bool warning;
};
void PrintTo(const TerminationCase& c, std::ostream* os) { *os << c.name; }

class TerminationTest : public StartupTest, public ::testing::WithParamInterface<TerminationCase> {};

TEST_P(TerminationTest, SettingAndCableSenseGiveTheRamImage) {
  const TerminationCase& c = GetParam();
  auto eeprom = GoodEeprom(c.type);
  eeprom->words[11] = c.word11;
  eeprom->Seal();
  uw::ChipOptions o;
  o.chipType = c.type;
  o.scsiConfig = c.scsiConfig;
  o.pciFunction = c.second ? 1 : 0;
  uw::UltraWideChip& chip = Chip(o, eeprom);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  EXPECT_EQ(chip.RamWord(0xAE), c.ram);
  EXPECT_EQ(Logged(0x23880004), c.warning);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminationTest,
    ::testing::Values(TerminationCase{"Type1Automatic", 1, 0x0000, 0x0007, false, 0x0047, false},
                      TerminationCase{"Type1AutomaticLow", 1, 0x0000, 0x0005, false, 0x0055, false},
                      TerminationCase{"Type1Setting1", 1, 0x0001, 0x0007, false, 0x0077, false},
                      TerminationCase{"Type1OutOfRange", 1, 0x0005, 0x0007, false, 0x0047, true},
                      TerminationCase{"Type2Set", 2, 0x0302, 0x0007, false, 0x0017, false},
                      TerminationCase{"Type2Automatic", 2, 0x0000, 0x0004, false, 0x0014, false},
                      TerminationCase{"Type2OutOfRange", 2, 0x0400, 0x0007, false, 0x0007, true},
                      TerminationCase{"Type3Automatic", 3, 0x0000, 0x0007, false, 0x0007, false},
                      TerminationCase{"Type3FirstFunction", 3, 0x0000, 0x0004, false, 0x0034, false},
                      TerminationCase{"Type3SecondFunction", 3, 0x0000, 0x0004, true, 0x0014, false}),
    CaseName());

struct FaultCase {
  const char* name;
  uint8_t type;
  std::function<void(uw::ChipFaults&)> fault;
  ULONG unique;
  bool found;  // discovery kept the adapter (the start-up failed)
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultTest : public StartupTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, StartFailsWithItsErrorBit) {
  const FaultCase& c = GetParam();
  uw::UltraWideChip& chip = ChipOfType(c.type);
  c.fault(chip.faults());
  EXPECT_EQ(Load(), STATUS_NO_SUCH_DEVICE);
  EXPECT_EQ(port_->AdapterCount(), c.found ? 1u : 0u);
  if (c.found) {
    EXPECT_FALSE(port_->adapter(0).started);
  }
  EXPECT_TRUE(Logged(c.unique)) << std::hex << c.unique;
  EXPECT_FALSE(chip.Running());
}

INSTANTIATE_TEST_SUITE_P(
    Table, FaultTest,
    ::testing::Values(
        FaultCase{"RamReadBack", 1,
                  [](uw::ChipFaults& f) {
                    f.ramWordChanged = true;
                    f.ramFaultAddress = 0x200;
                  },
                  kLogStartFailed + 0x0002, true},
        FaultCase{"SelfTestSilent", 2, [](uw::ChipFaults& f) { f.selfTestSilent = true; }, kLogStartFailed + 0x2000,
                  true},
        FaultCase{"RamTestFailed", 3, [](uw::ChipFaults& f) { f.selfTestFailure = 3; }, kLogStartFailed + 0x4000, true},
        FaultCase{"BusLinesStuck", 2, [](uw::ChipFaults& f) { f.busLinesStuck = true; }, kLogStartFailed + 0x1000,
                  true},
        FaultCase{"ConfigBit1000", 3, [](uw::ChipFaults& f) { f.scsiConfigErrors = 0x1000; },
                  kLogStartFailed + 0x0100, true},
        FaultCase{"Type1Config100", 1, [](uw::ChipFaults& f) { f.scsiConfigErrors = 0x0100; },
                  kLogStartFailed + 0x0800, true},
        FaultCase{"WrongIdentity", 1, [](uw::ChipFaults& f) { f.wrongIdentity = true; }, 0x13930200, false}),
    CaseName());

TEST_F(StartupTest, Type1WithMicrocode31KeepsTheWideMaskFrom0x120) {
  struct Case {
    uint16_t version;
    uint16_t wide;
  };
  for (const Case& c : {Case{0x3100, 0x00F0}, Case{0x3200, 0x000F}, Case{0x2500, 0x00F0}}) {
    SCOPED_TRACE(c.version);
    uw::ChipOptions o;
    o.chipType = 1;
    o.biosRan = true;
    o.biosVersion = c.version;
    uw::UltraWideChip& chip = Chip(o);
    chip.SetRamWord(0x120, 0x00F0);
    chip.SetRamWord(0x9C, 0x000F);
    ASSERT_EQ(Load(), STATUS_SUCCESS);
    EXPECT_EQ(chip.RamWord(0x9C), c.wide);
    EXPECT_EQ(chip.RamWord(0x9E), 0xFFFF) << "the BIOS's sync mask is kept";
    EXPECT_EQ(chip.RamByte(0xD5), 32) << "and its tag counts";
    port_.reset();
    chips_.clear();
  }
}

TEST_F(StartupTest, WithoutBiosTheBusIsResetAndTheCodeSumWritten) {
  uw::UltraWideChip& chip = ChipOfType(3);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  EXPECT_TRUE(chip.Running());
  EXPECT_EQ(chip.RamWord(0x9A), 3);
  EXPECT_EQ(chip.RamWord(0xAC), 0x2457);
  EXPECT_EQ(chip.RamWord(0xB2), 0x80);
  bool reset = false;
  for (const auto& n : port_->notifications()) reset |= n.type == ResetDetected;
  EXPECT_TRUE(reset) << "control word bit 0x200 without a BIOS resets the bus";
}

}  // namespace
}  // namespace sarnel::testing
