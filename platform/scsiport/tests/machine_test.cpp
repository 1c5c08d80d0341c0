// The machine model: I/O dispatch and its log, PCI configuration through bus data and both
// configuration mechanisms, EISA ids, interrupt lines, the clock, the arena and the physical map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "scsiport/machine.h"

namespace scsiport {
namespace {

// A register file of 16 bytes that remembers the accesses it saw.
class Registers : public IoDevice {
 public:
  uint8_t bytes[16] = {};
  std::vector<std::pair<uint32_t, unsigned>> reads;
  uint32_t IoRead(uint32_t offset, unsigned width) override {
    reads.emplace_back(offset, width);
    uint32_t v = 0;
    for (unsigned i = 0; i < width; ++i) v |= uint32_t{bytes[(offset + i) % 16]} << (8 * i);
    return v;
  }
  void IoWrite(uint32_t offset, unsigned width, uint32_t value) override {
    for (unsigned i = 0; i < width; ++i) bytes[(offset + i) % 16] = static_cast<uint8_t>(value >> (8 * i));
  }
};

TEST(Machine, IoDispatchesByRangeAndLogsEveryAccess) {
  Machine m;
  Registers a, b;
  ASSERT_TRUE(m.MapIo(0x300, 16, &a));
  ASSERT_TRUE(m.MapIo(0x310, 16, &b));
  EXPECT_FALSE(m.MapIo(0x308, 16, &b)) << "overlapping range";
  m.Advance(5);
  m.Out(0x302, 2, 0xBEEF, "test");
  m.Out(0x311, 1, 0x1234, "test");  // cut to the width
  EXPECT_EQ(a.bytes[2], 0xEF);
  EXPECT_EQ(a.bytes[3], 0xBE);
  EXPECT_EQ(b.bytes[1], 0x34);
  EXPECT_EQ(m.In(0x302, 2), 0xBEEFu);
  EXPECT_EQ(m.In(0x500, 1), 0xFFu) << "unmapped port";
  EXPECT_EQ(m.In(0x500, 4), 0xFFFFFFFFu);
  ASSERT_EQ(m.IoLog().size(), 5u);
  const IoAccess& first = m.IoLog()[0];
  EXPECT_EQ(first.timeUs, 5u);
  EXPECT_EQ(first.port, 0x302);
  EXPECT_EQ(first.width, 2);
  EXPECT_TRUE(first.write);
  EXPECT_EQ(first.value, 0xBEEFu);
  EXPECT_EQ(first.caller, "test");
  EXPECT_EQ(m.IoLog()[1].value, 0x34u);
  EXPECT_FALSE(m.IoLog()[2].write);
  EXPECT_EQ(m.IoLog()[2].value, 0xBEEFu);
  m.UnmapIo(&a);
  EXPECT_EQ(m.In(0x302, 1), 0xFFu);
}

TEST(Machine, PciBusDataAnswersMissingBusEmptySlotAndFunction) {
  Machine m;
  PciFunction& f = m.AddPciFunction(0, 3, 1, 0x10CD, 0x2700, 0xE001, 11);
  m.AddPciBus(1);
  uint8_t buf[256];
  std::memset(buf, 0x55, sizeof buf);
  EXPECT_EQ(m.ReadPciConfig(2, 3, buf, 0, 256), 0u) << "missing bus";
  EXPECT_EQ(buf[0], 0x55);
  EXPECT_EQ(m.ReadPciConfig(1, 3, buf, 0, 256), 2u) << "empty slot";
  EXPECT_EQ(buf[0], 0xFF);
  EXPECT_EQ(buf[1], 0xFF);
  EXPECT_EQ(buf[2], 0x55);
  EXPECT_EQ(m.ReadPciConfig(0, 3, buf, 0, 256), 2u) << "function 0 of the device is empty";
  ASSERT_EQ(m.ReadPciConfig(0, 3 | 1 << 5, buf, 0, 256), 256u);
  EXPECT_EQ(buf[0] | buf[1] << 8, 0x10CD);
  EXPECT_EQ(buf[2] | buf[3] << 8, 0x2700);
  EXPECT_EQ(buf[0x10], 0x01);
  EXPECT_EQ(buf[0x11], 0xE0);
  EXPECT_EQ(buf[0x3C], 11);
  EXPECT_EQ(m.ReadPciConfig(0, 3 | 1 << 5, buf, 250, 16), 6u) << "cut at the end of the space";

  // Writes keep the read-only bytes and report the bytes written.
  uint8_t w[4] = {0x07, 0x01, 0x34, 0x12};
  EXPECT_EQ(m.WritePciConfig(0, 3 | 1 << 5, w, 0x04, 2), 2u);
  EXPECT_EQ(f.Word(0x04), 0x0107);
  EXPECT_EQ(m.WritePciConfig(0, 3 | 1 << 5, w + 2, 0x00, 2), 2u);
  EXPECT_EQ(f.Word(0x00), 0x10CD);
  EXPECT_EQ(m.WritePciConfig(1, 3, w, 0x04, 2), 0u) << "empty slot takes nothing";
  f.writable[0x0D] = 0xE0;  // a latency timer that keeps its low bits
  uint8_t latency = 0x3F;
  m.WritePciConfig(0, 3 | 1 << 5, &latency, 0x0D, 1);
  EXPECT_EQ(f.config[0x0D], 0x20);
}

TEST(Machine, ConfigurationMechanismsOneAndTwo) {
  Machine m;
  PciFunction& f = m.AddPciFunction(2, 5, 2, 0x10CD, 0x1300, 0xD001, 10);
  // Mechanism #1: address dword to 0xCF8, data at 0xCFC-0xCFF.
  uint32_t address = 0x80000000u | 2u << 16 | 5u << 11 | 2u << 8;
  m.Out(0xCF8, 4, address);
  EXPECT_EQ(m.In(0xCF8, 4), address);
  EXPECT_EQ(m.In(0xCFC, 4), 0x130010CDu);
  EXPECT_EQ(m.In(0xCFE, 2), 0x1300u);
  m.Out(0xCF8, 4, address | 0x3C);
  EXPECT_EQ(m.In(0xCFC, 1), 10u);
  m.Out(0xCF8, 4, address | 0x04);
  m.Out(0xCFC, 2, 0x0005);
  EXPECT_EQ(f.Word(0x04), 0x0005);
  m.Out(0xCF8, 4, 0x80000000u | 2u << 16 | 6u << 11);
  EXPECT_EQ(m.In(0xCFC, 4), 0xFFFFFFFFu) << "no device";

  // Mechanism #2: forward register 0xCFA, enable 0xCF8, space at 0xC000 | device << 8 | offset.
  m.Out(0xCFA, 1, 2);
  m.Out(0xCF8, 1, (2 | 8) << 1);
  EXPECT_EQ(m.In(0xC500, 2), 0x10CDu);
  EXPECT_EQ(m.In(0xC502, 2), 0x1300u);
  EXPECT_EQ(m.In(0xC400, 2), 0xFFFFu);
  m.Out(0xC504, 2, 0x0007);
  EXPECT_EQ(f.Word(0x04), 0x0007);
  m.Out(0xCF8, 1, 0);
  EXPECT_EQ(m.In(0xC500, 2), 0xFFFFu) << "disabled: plain I/O space";

  // A chipset with only mechanism #1 ignores the byte enable register.
  m.SetPciMechanisms(kPciMechanism1);
  m.Out(0xCF8, 1, (2 | 8) << 1);
  EXPECT_EQ(m.In(0xC500, 2), 0xFFFFu);
  m.SetPciMechanisms(kPciMechanism2);
  m.Out(0xCF8, 4, address);
  EXPECT_EQ(m.In(0xCFC, 4), 0xFFFFFFFFu) << "mechanism #1 absent";
}

TEST(Machine, EisaSlotsAnswerTheirProductId) {
  Machine m;
  m.AddEisaSlot(3, 0x01745004);
  m.AddEisaSlot(0, 0x1);   // no such slot
  m.AddEisaSlot(16, 0x1);  // no such slot
  EXPECT_EQ(m.EisaSlots(), std::vector<unsigned>{3});
  EXPECT_EQ(m.In(0x3C80, 2), 0x5004u);
  EXPECT_EQ(m.In(0x3C82, 2), 0x0174u);
  EXPECT_EQ(m.In(0x3C83, 1), 0x01u);
  EXPECT_EQ(m.In(0x4C80, 2), 0xFFFFu);
}

TEST(Machine, LevelLinesStayRaisedWhileAnySourceHoldsThem) {
  Machine m;
  int a, b;
  m.SetLine(11, &a, true);
  m.SetLine(11, &b, true);
  EXPECT_TRUE(m.LineRaised(11));
  m.SetLine(11, &a, false);
  EXPECT_TRUE(m.LineRaised(11));
  m.SetLine(11, &b, false);
  EXPECT_FALSE(m.LineRaised(11));
  m.SetLine(9, &a, true);
  EXPECT_EQ(m.RaisedLines(), std::vector<unsigned>{9});
}

TEST(Machine, ClockRunsEventsInTimeOrderAsItPassesThem) {
  Machine m;
  std::vector<std::pair<int, uint64_t>> seen;
  m.Schedule(300, [&] { seen.emplace_back(3, m.Now()); });
  m.Schedule(100, [&] {
    seen.emplace_back(1, m.Now());
    m.Schedule(m.Now() + 50, [&] { seen.emplace_back(2, m.Now()); });
  });
  m.Advance(200);
  EXPECT_EQ(m.Now(), 200u);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(1, uint64_t{100}));
  EXPECT_EQ(seen[1], std::make_pair(2, uint64_t{150}));
  EXPECT_EQ(m.NextEventTime(), 300u);
  m.Advance(100);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_FALSE(m.HasEvents());
}

TEST(Machine, ArenaBlocksLieBelow4GBZeroedAndApart) {
  Machine m;
  auto* a = static_cast<uint8_t*>(m.Allocate(100));
  auto* b = static_cast<uint8_t*>(m.Allocate(100, BlockKind::Buffer, nullptr, 16, 0x123));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_LT(reinterpret_cast<uintptr_t>(a) + 100, uintptr_t{1} << 32);
  EXPECT_TRUE(arena::Contains(a, 100));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % kPageSize, 0x123u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a[i], 0);
  EXPECT_GE(std::abs(static_cast<long long>(b - a)), 100 + 64);
  const Machine::Block* blk = m.FindBlock(a + 99);
  ASSERT_NE(blk, nullptr);
  EXPECT_EQ(blk->start, reinterpret_cast<uintptr_t>(a));
  EXPECT_EQ(m.FindBlock(a + 100), nullptr) << "the red zone belongs to no block";
  EXPECT_TRUE(m.BlockFenceIntact(a));
  m.Free(a);
  EXPECT_EQ(m.FindBlock(a), nullptr);
  int local = 0;
  EXPECT_FALSE(arena::Contains(&local));
}

TEST(Machine, TranslationFollowsThePagesTheTestPlaced) {
  Machine m;
  auto* buf = static_cast<uint8_t*>(m.Allocate(3 * kPageSize, BlockKind::Buffer, nullptr, 16, 0x800));
  ASSERT_NE(buf, nullptr);
  uint32_t phys, run;
  // Default placement: contiguous.
  ASSERT_TRUE(m.Translate(buf, 3 * kPageSize, &phys, &run));
  EXPECT_EQ(run, 3 * kPageSize);
  EXPECT_EQ(phys % kPageSize, 0x800u);
  // Scattered: pages of buf at 0x200000, 0x201000 (contiguous), then 0x500000, 0x0000800 page below 0x1000.
  m.MapPages(buf, {0x200000, 0x201000, 0x500000, 0x000000});
  ASSERT_TRUE(m.Translate(buf, 3 * kPageSize, &phys, &run));
  EXPECT_EQ(phys, 0x200800u);
  EXPECT_EQ(run, 2 * kPageSize - 0x800);
  ASSERT_TRUE(m.Translate(buf + run, 3 * kPageSize - run, &phys, &run));
  EXPECT_EQ(phys, 0x500000u);
  EXPECT_EQ(run, kPageSize);
  ASSERT_TRUE(m.Translate(buf + 0x2800, 0x800, &phys, &run));
  EXPECT_EQ(phys, 0x000000u);
  EXPECT_EQ(run, 0x800u);
  int local = 0;
  EXPECT_FALSE(m.Translate(&local, 4, &phys, &run));

  // Device DMA goes through the same map and reaches only memory of a block.
  const uint8_t pattern[4] = {1, 2, 3, 4};
  ASSERT_TRUE(m.DmaWrite(0x200FFE, pattern, 4)) << "across two contiguous frames";
  EXPECT_EQ(buf[0x7FE], 1);
  EXPECT_EQ(buf[0x801], 4);
  uint8_t back[4] = {};
  ASSERT_TRUE(m.DmaRead(0x500000, back, 2));
  EXPECT_FALSE(m.DmaWrite(0x200700, pattern, 4)) << "before the block";
  EXPECT_FALSE(m.DmaRead(0x7000000, back, 4)) << "no arena page behind the frame";
  m.MapContiguous(buf, 3 * kPageSize, 0x300000);
  ASSERT_TRUE(m.Translate(buf, 3 * kPageSize, &phys, &run));
  EXPECT_EQ(phys, 0x300800u);
  EXPECT_EQ(run, 3 * kPageSize);
}

}  // namespace
}  // namespace scsiport
