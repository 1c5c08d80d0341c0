// The serial EEPROM: command protocol, finished bit, write enable, timing, and its contents
// kept across chips of one machine.
#include "host.h"

namespace emulator::ultrawide {
namespace {

using testing::Host;

// Polls the finished bit as a driver does: up to 100 reads 1 ms apart.
uint16_t Wait(Host& h, int* polls) {
  uint16_t s = 0;
  for (*polls = 0; *polls < 100; ++*polls) {
    s = static_cast<uint16_t>(h.In(reg::kEepromCommand, 2));
    if (s & kEepromFinished) break;
    h.machine.Advance(1000);
  }
  return s;
}

TEST(UltraWideEeprom, DefaultsOfEachTypeCarryTheirSum) {
  for (uint8_t type = 1; type <= 3; ++type) {
    const Eeprom e = Eeprom::Defaults(type);
    EXPECT_EQ(e.words[21], e.Sum());
    EXPECT_EQ(e.words[4], type == 1 ? 0xFFFF : type == 2 ? 0x4444 : 0x5555);
    EXPECT_EQ(e.words[15], 0x3FFD);
    EXPECT_EQ(e.words[12], 0xFFE7);
  }
}

TEST(UltraWideEeprom, ReadWordsThroughTheProtocol) {
  Host h;
  int polls = 0;
  for (uint16_t a : {0, 9, 15, 21}) {
    h.Out(reg::kEepromCommand, 2, 0x80 | a);
    EXPECT_TRUE(Wait(h, &polls) & kEepromFinished);
    EXPECT_LE(polls, 1);
    EXPECT_EQ(h.In(reg::kEepromData, 2), h.chip->eeprom()->words[a]);
  }
}

TEST(UltraWideEeprom, WritesNeedEnableAndTakeTheirTime) {
  Host h;
  int polls = 0;
  const uint16_t before = h.chip->eeprom()->words[5];
  h.Out(reg::kEepromData, 2, 0x1234);
  h.Out(reg::kEepromCommand, 2, 0x40 | 5);  // not enabled: ignored
  Wait(h, &polls);
  EXPECT_EQ(h.chip->eeprom()->words[5], before);

  h.Out(reg::kEepromCommand, 2, 0x30);
  Wait(h, &polls);
  h.Out(reg::kEepromData, 2, 0x1234);
  h.Out(reg::kEepromCommand, 2, 0x40 | 5);
  EXPECT_FALSE(h.In(reg::kEepromCommand, 2) & kEepromFinished);
  // A command while the write runs is not taken.
  h.Out(reg::kEepromCommand, 2, 0x80 | 0);
  EXPECT_EQ(h.chip->EepromCommandsWhileBusy(), 1u);
  EXPECT_TRUE(Wait(h, &polls) & kEepromFinished);
  EXPECT_GE(polls, 4);  // 5 ms of write time
  EXPECT_LT(polls, 100);
  EXPECT_EQ(h.chip->eeprom()->words[5], 0x1234);

  h.Out(reg::kEepromCommand, 2, 0);  // disable
  Wait(h, &polls);
  h.Out(reg::kEepromData, 2, 0x9999);
  h.Out(reg::kEepromCommand, 2, 0x40 | 5);
  Wait(h, &polls);
  EXPECT_EQ(h.chip->eeprom()->words[5], 0x1234);
  // Addresses past the 30 words read as all ones.
  h.Out(reg::kEepromCommand, 2, 0x80 | 40);
  Wait(h, &polls);
  EXPECT_EQ(h.In(reg::kEepromData, 2), 0xFFFFu);
}

TEST(UltraWideEeprom, KeptAcrossDiscoveriesAndBadSumOnDemand) {
  scsiport::Machine machine;
  auto eeprom = std::make_shared<Eeprom>(Eeprom::Defaults(2));
  eeprom->words[21] ^= 1;  // a bad sum
  {
    ChipOptions o;
    o.chipType = 2;
    UltraWideChip chip(machine, nullptr, o, eeprom);
    EXPECT_NE(chip.eeprom()->Sum(), chip.eeprom()->words[21]);
    chip.eeprom()->Seal();
  }
  ChipOptions o;
  o.chipType = 2;
  UltraWideChip again(machine, nullptr, o, eeprom);
  EXPECT_EQ(again.eeprom()->Sum(), again.eeprom()->words[21]);
}

}  // namespace
}  // namespace emulator::ultrawide
