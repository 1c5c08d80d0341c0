// The Fast SCSI chip model: signature, banks, EEPROM protocol, RAM, and the microcode the RISC
// runs only when it recognises it.
#include <gtest/gtest.h>

#include "emulator/adapters/fastscsi/chip.h"
#include "fastscsi_microcode.h"

namespace emulator::fastscsi {
namespace {

// Writes the microcode image at RAM 0 through the chip's window; returns the sum of its code
// words from 0x80 on, which the chip checks before it runs the image.
uint16_t WriteImage(scsiport::Machine& m) {
  m.Out(0x33A, 2, 0);
  uint16_t sum = 0;
  for (unsigned a = 0; a < kFastMicrocodeLength; a += 2) {
    uint16_t w = static_cast<uint16_t>(kFastMicrocode[a] | kFastMicrocode[a + 1] << 8);
    m.Out(0x338, 2, w);
    if (a >= 0x80) sum = static_cast<uint16_t>(sum + w);
  }
  return sum;
}

TEST(FastChip, SignatureVersionAndBankedRegisters) {
  scsiport::Machine m;
  FastBoard board(m, BoardSetup{});
  EXPECT_EQ(m.In(0x330, 2), 0x04C1u);
  EXPECT_EQ(m.In(0x331, 1), 0x25u);
  EXPECT_EQ(m.In(0x333, 1), 0x12u);
  // Bank 1: target select reads one-hot, DMA speed at 0x07; bank 0: the synchronous register.
  m.Out(0x33F, 1, 0x22);
  m.Out(0x335, 1, 3);
  EXPECT_EQ(m.In(0x335, 1), 0x08u);
  m.Out(0x337, 1, 0x0D);
  EXPECT_EQ(board.chip().dmaSpeed, 5);
  m.Out(0x33F, 1, 0x20);
  m.Out(0x33B, 1, 0x41);
  EXPECT_EQ(board.chip().syncRegister[3], 0x41);
}

TEST(FastChip, EepromWritesOnlyWhenEnabled) {
  scsiport::Machine m;
  FastBoard board(m, BoardSetup{});
  m.Out(0x336, 2, 0x1234);
  m.Out(0x337, 1, 0x45);  // write without enable: nothing
  EXPECT_EQ(board.chip().eeprom[5], 0);
  m.Out(0x337, 1, 0x30);
  m.Out(0x336, 2, 0x1234);
  m.Out(0x337, 1, 0x45);
  m.Out(0x337, 1, 0x00);
  EXPECT_EQ(board.chip().eeprom[5], 0x1234);
  m.Out(0x337, 1, 0x85);
  EXPECT_EQ(m.In(0x336, 2), 0x1234u);
}

TEST(FastChip, RunsOnlyRecognisedMicrocode) {
  scsiport::Machine m;
  FastBoard board(m, BoardSetup{});
  FastChip& c = board.chip();
  m.Out(0x33F, 1, 0);
  EXPECT_FALSE(c.running);
  EXPECT_TRUE(m.In(0x33E, 2) & 0x10);
  m.Out(0x33F, 1, 0x20);
  const uint16_t sum = WriteImage(m);
  c.SetRamWord(0x34, kFastMicrocodeLength);
  c.SetRamWord(0x32, static_cast<uint16_t>(sum + 1));
  m.Out(0x33F, 1, 0);
  EXPECT_FALSE(c.running) << "a wrong sum is not run";
  m.Out(0x33F, 1, 0x20);
  c.SetRamWord(0x32, sum);
  c.SetRamWord(0x44, 0);
  m.Out(0x33F, 1, 0);
  EXPECT_TRUE(c.running);
  EXPECT_FALSE(m.In(0x33E, 2) & 0x10);
  EXPECT_EQ(c.RamWord(0x44), kFastMicrocodeDate);
  EXPECT_EQ(c.RamWord(0x46), kFastMicrocodeVersion);
}

TEST(FastChip, ImageChecksumIsTheSumOfItsWords) {
  uint32_t sum = 0;
  for (unsigned a = 0; a < kFastMicrocodeLength; a += 2) sum += kFastMicrocode[a] | kFastMicrocode[a + 1] << 8;
  EXPECT_EQ(sum, kFastMicrocodeChecksum);
  EXPECT_EQ(kFastMicrocodeLength, 2304u);
}

TEST(FastChip, ExtendedRamAndBoardsPlaces) {
  scsiport::Machine m;
  BoardSetup s;
  s.kind = BoardKind::EisaTwoChannel;
  s.eisaSlot = 2;
  s.irq = 12;
  s.extendedRam = false;
  FastBoard board(m, s);
  ASSERT_EQ(board.ChipCount(), 2u);
  EXPECT_EQ(m.In(0x2C30, 2), 0x04C1u);
  EXPECT_EQ(m.In(0x2C51, 1), 0x25u);
  EXPECT_EQ(m.In(0x2C80, 2) | m.In(0x2C82, 2) << 16, kEisaProductTwo);
  EXPECT_EQ((m.In(0x2C86, 2) >> 8) & 7, 2u);
  board.chip(1).SetRamWord(0x7C40, 0x55AA);
  EXPECT_EQ(board.chip(1).RamWord(0x7C40), 0xFFFF);
  auto cfg = board.ReadConfig(1);
  uint16_t sum = 0;
  for (int i = 0; i < 15; ++i) sum = static_cast<uint16_t>(sum + cfg[i]);
  EXPECT_EQ(cfg[15], sum);
}

// Loads the microcode, sets the queue variables for m blocks and runs the RISC.
void StartMicrocode(scsiport::Machine& m, FastChip& c, uint8_t blocks) {
  m.Out(0x33F, 1, 0x20);
  c.SetRamWord(0x32, WriteImage(m));
  c.SetRamWord(0x34, kFastMicrocodeLength);
  for (unsigned n = 1; n <= blocks; ++n)
    c.SetRamWord(0x4000 + 64 * n, static_cast<uint16_t>((n == blocks ? 0xFF : n + 1) | (n - 1) << 8));
  c.SetRamWord(0x58, 1);
  c.SetRamWord(0x5A, blocks);
  c.ram[0x49] = blocks;
  c.ram[0x64] = blocks;
  m.Out(0x33F, 1, 0);
  ASSERT_TRUE(c.running);
}

TEST(FastChip, StopHandshakeIsAnsweredBetweenCommands) {
  scsiport::Machine m;
  FastBoard board(m, BoardSetup{});
  FastChip& c = board.chip();
  StartMicrocode(m, c, 8);
  // The host asks for a stop (1); the microcode answers with bit 1, and takes the byte going
  // back to 0 as the order to run.
  m.Out(0x33A, 2, 0x36);
  m.Out(0x338, 2, 0x0001);
  m.Advance(1000);
  EXPECT_EQ(c.RamByte(0x36), 0x03);
  m.Out(0x33A, 2, 0x36);
  m.Out(0x338, 2, 0x0010);  // abort: nothing marked, the bit is cleared
  m.Advance(1000);
  EXPECT_EQ(c.RamByte(0x36), 0x00);
  // A queued block to a target nobody answers ends with a selection time-out, behind the done
  // tail, still marked queued until the host takes it.
  c.ram[0x4000 + 64 + 0x06] = 0x01;  // target 0
  c.ram[0x4000 + 64 + 0x1C] = 6;     // CDB length
  m.Out(0x33A, 2, 0x4000 + 64 + 2);
  m.Out(0x338, 2, 0x0101);
  m.Advance(300'000);
  EXPECT_EQ(c.RamByte(0x4000 + 64 * 8), 1) << "linked behind block 8, the done tail";
  EXPECT_EQ(c.RamByte(0x4000 + 64 + 0x02), 0x81);
  EXPECT_EQ(c.RamByte(0x4000 + 64 + 0x20), 4);
  EXPECT_EQ(c.RamByte(0x4000 + 64 + 0x21), hoststatus::kSelectionTimeout);
  EXPECT_TRUE(m.In(0x33E, 2) & 0x01) << "an interrupt waits";
}

TEST(FastChip, ScsiResetInterruptHoldsBitThree) {
  scsiport::Machine m;
  FastBoard board(m, BoardSetup{});
  FastChip& c = board.chip();
  c.resetHoldUs = 3000;
  c.ExternalBusReset();
  EXPECT_EQ(m.In(0x33E, 2) & 0x0A, 0x0Au);
  EXPECT_TRUE(m.LineRaised(11));
  m.Advance(3000);
  EXPECT_EQ(m.In(0x33E, 2) & 0x0A, 0x02u) << "the latch stays until cleared";
  m.Out(0x33E, 2, 0x1000);
  m.Out(0x33E, 2, 0);
  EXPECT_EQ(m.In(0x33E, 2) & 0x02, 0u);
  EXPECT_FALSE(m.LineRaised(11));
}

}  // namespace
}  // namespace emulator::fastscsi
