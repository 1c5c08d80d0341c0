// Disk and CD-ROM targets on the bus: one table of commands against target settings, then the
// stored data, the motor, mode pages, the table of contents and the INQUIRY fields.
#include "helpers.h"

namespace emulator::scsibus {
namespace {

using namespace testing;

enum class Device { Disk, CdRom };

struct Case {
  const char* name;
  Device device;
  std::vector<uint8_t> cdb;
  size_t out;  // bytes offered in the out-phase
  size_t in;   // size of the in-buffer
  uint8_t lun;
  uint8_t status;
  uint32_t moved;
  uint32_t residual;
  bool overrun;
  std::array<uint8_t, 3> sense;  // key, ASC, ASCQ after CHECK CONDITION
  void (*settings)(TargetSettings&) = nullptr;  // changes to the device's settings
};

constexpr std::array<uint8_t, 3> kNone = {0, 0, 0};

TEST(Devices, CommandTable) {
  const std::vector<Case> cases = {
      {"disk test unit ready", Device::Disk, TestUnitReady(), 0, 0, 0, kGood, 0, 0, false, kNone},
      {"disk inquiry", Device::Disk, InquiryCdb(36), 0, 36, 0, kGood, 36, 0, false, kNone},
      {"disk inquiry, larger buffer", Device::Disk, InquiryCdb(36), 0, 64, 0, kGood, 36, 28, false, kNone},
      {"disk inquiry, allocation above its data", Device::Disk, InquiryCdb(96), 0, 96, 0, kGood, 36, 60, false, kNone},
      {"disk inquiry, buffer below the allocation", Device::Disk, InquiryCdb(36), 0, 20, 0, kGood, 20, 0, true, kNone},
      {"disk read capacity", Device::Disk, Cdb10(0x25, 0, 0), 0, 8, 0, kGood, 8, 0, false, kNone},
      {"disk read(10) two blocks", Device::Disk, Cdb10(0x28, 0, 2), 0, 1024, 0, kGood, 1024, 0, false, kNone},
      {"disk read(6) last block", Device::Disk, Cdb6(0x08, 999, 1), 0, 512, 0, kGood, 512, 0, false, kNone},
      {"disk read(6) length 0 is 256 blocks", Device::Disk, Cdb6(0x08, 0, 0), 0, 256 * 512, 0, kGood, 256 * 512, 0,
       false, kNone},
      {"disk read(10) past the end", Device::Disk, Cdb10(0x28, 999, 2), 0, 1024, 0, kCheckCondition, 0, 1024, false,
       {0x05, 0x21, 0x00}},
      {"disk read(10) above the transfer limit", Device::Disk, Cdb10(0x28, 0, 0xFFFF), 0, 0, 0, kCheckCondition, 0, 0,
       false, {0x05, 0x24, 0x00}},
      {"disk write(10)", Device::Disk, Cdb10(0x2A, 5, 1), 512, 0, 0, kGood, 512, 0, false, kNone},
      {"disk write(10), initiator short of data", Device::Disk, Cdb10(0x2A, 5, 1), 256, 0, 0, kCheckCondition, 256, 0,
       true, {0x0B, 0x4B, 0x00}},
      {"disk write(10), more data offered", Device::Disk, Cdb10(0x2A, 5, 1), 1024, 0, 0, kGood, 512, 512, false, kNone},
      {"disk write(6)", Device::Disk, Cdb6(0x0A, 7, 2), 1024, 0, 0, kGood, 1024, 0, false, kNone},
      {"disk write and verify(10)", Device::Disk, Cdb10(0x2E, 9, 1), 512, 0, 0, kGood, 512, 0, false, kNone},
      {"disk write(10) past the end takes no data", Device::Disk, Cdb10(0x2A, 1000, 1), 512, 0, 0, kCheckCondition, 0,
       512, false, {0x05, 0x21, 0x00}},
      {"disk verify(10)", Device::Disk, Cdb10(0x2F, 0, 8), 0, 0, 0, kGood, 0, 0, false, kNone},
      {"disk unknown operation", Device::Disk, {0xC0, 0, 0, 0, 0, 0}, 0, 0, 0, kCheckCondition, 0, 0, false,
       {0x05, 0x20, 0x00}},
      {"disk mode sense(6) all pages", Device::Disk, {0x1A, 0, 0x3F, 0, 255, 0}, 0, 255, 0, kGood, 44, 211, false,
       kNone},
      {"disk mode sense(10) caching page", Device::Disk, {0x5A, 0x08, 0x08, 0, 0, 0, 0, 0, 64, 0}, 0, 64, 0, kGood, 28,
       36, false, kNone},
      {"disk mode sense saved values", Device::Disk, {0x1A, 0, 0xC8, 0, 255, 0}, 0, 255, 0, kCheckCondition, 0, 255,
       false, {0x05, 0x39, 0x00}},
      {"disk mode sense unknown page", Device::Disk, {0x1A, 0, 0x05, 0, 255, 0}, 0, 255, 0, kCheckCondition, 0, 255,
       false, {0x05, 0x24, 0x00}},
      {"disk inquiry to an absent LUN", Device::Disk, InquiryCdb(36), 0, 36, 1, kGood, 36, 0, false, kNone},
      {"disk test unit ready to an absent LUN", Device::Disk, TestUnitReady(), 0, 0, 1, kCheckCondition, 0, 0, false,
       {0x05, 0x25, 0x00}},
      {"cd-rom test unit ready", Device::CdRom, TestUnitReady(), 0, 0, 0, kGood, 0, 0, false, kNone},
      {"cd-rom read capacity", Device::CdRom, Cdb10(0x25, 0, 0), 0, 8, 0, kGood, 8, 0, false, kNone},
      {"cd-rom read(10)", Device::CdRom, Cdb10(0x28, 10, 1), 0, 2048, 0, kGood, 2048, 0, false, kNone},
      {"cd-rom write(10) is not a command", Device::CdRom, Cdb10(0x2A, 0, 1), 2048, 0, 0, kCheckCondition, 0, 2048,
       false,
       {0x05, 0x20, 0x00}},
      {"cd-rom read toc", Device::CdRom, {0x43, 0, 0, 0, 0, 0, 0, 0, 20, 0}, 0, 20, 0, kGood, 20, 0, false, kNone},
      {"cd-rom read toc from the lead-out", Device::CdRom, {0x43, 0, 0, 0, 0, 0, 0xAA, 0, 20, 0}, 0, 20, 0, kGood, 12,
       8, false, kNone},
      {"cd-rom read toc of a missing track", Device::CdRom, {0x43, 0, 0, 0, 0, 0, 2, 0, 20, 0}, 0, 20, 0,
       kCheckCondition, 0, 20, false, {0x05, 0x24, 0x00}},
      {"cd-rom mode sense error recovery page", Device::CdRom, {0x1A, 0, 0x01, 0, 255, 0}, 0, 255, 0, kGood, 24, 231,
       false, kNone},
      {"disk with 60 bytes of inquiry data", Device::Disk, InquiryCdb(96), 0, 96, 0, kGood, 60, 36, false, kNone,
       [](TargetSettings& s) { s.inquiry.totalLength = 60; }},
      {"disk with inquiry data cut to 5 bytes", Device::Disk, InquiryCdb(36), 0, 36, 0, kGood, 5, 31, false, kNone,
       [](TargetSettings& s) { s.inquiry.totalLength = 5; }},
      {"disk with two LUNs, LUN 1", Device::Disk, TestUnitReady(), 0, 0, 1, kGood, 0, 0, false, kNone,
       [](TargetSettings& s) { s.luns = 2; }},
      {"disk with no queue at all", Device::Disk, TestUnitReady(), 0, 0, 0, kBusy, 0, 0, false, kNone,
       [](TargetSettings& s) { s.queueDepth = 0; }},
      {"cd-rom read toc on a disk", Device::Disk, {0x43, 0, 0, 0, 0, 0, 0, 0, 20, 0}, 0, 20, 0, kCheckCondition, 0, 20,
       false, {0x05, 0x20, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bus bus;
    std::shared_ptr<BlockDevice> device = c.device == Device::Disk ? BlockDevice::Disk(1000) : BlockDevice::CdRom(500);
    if (c.settings) c.settings(device->settings());
    bus.Attach(0, device);
    Result r = Send(bus, 0, c.cdb, Pattern(c.out, 3), c.in, true, std::nullopt, c.lun);
    ASSERT_EQ(r.ex.outcome, StepOutcome::Done);
    EXPECT_EQ(r.ex.status, c.status);
    EXPECT_EQ(r.ex.moved, c.moved);
    EXPECT_EQ(r.ex.residual, c.residual);
    EXPECT_EQ(r.ex.overrun, c.overrun);
    if (c.status == kCheckCondition) {
      ASSERT_TRUE(r.ex.sense.has_value());
      EXPECT_EQ(SenseKey(*r.ex.sense), c.sense);
    } else {
      EXPECT_FALSE(r.ex.sense.has_value());
    }
  }
}

TEST(Devices, AbsentLunAnswersInquiryWithNoDevice) {
  Bus bus;
  bus.Attach(3, BlockDevice::Disk(10));
  Result r = Send(bus, 3, InquiryCdb(36), {}, 36, true, std::nullopt, 2);
  ASSERT_EQ(r.in.size(), 36u);
  EXPECT_EQ(r.in[0], 0x7F);
}

TEST(Devices, DiskWrittenThenReadBack) {
  Bus bus;
  auto disk = BlockDevice::Disk(1 << 20, 512);  // 512 MiB, nearly all of it never written
  bus.Attach(2, disk);
  const std::vector<uint8_t> first = Pattern(3 * 512, 11);
  const std::vector<uint8_t> second = Pattern(512, 200);
  ASSERT_EQ(Send(bus, 2, Cdb10(0x2A, 700000, 3), first).ex.status, kGood);
  ASSERT_EQ(Send(bus, 2, Cdb6(0x0A, 700001, 1), second).ex.status, kGood);
  EXPECT_EQ(disk->StoredBlocks(), 3u);

  Result back = Send(bus, 2, Cdb10(0x28, 700000, 3), {}, 3 * 512);
  ASSERT_EQ(back.ex.status, kGood);
  std::vector<uint8_t> expect = first;
  std::copy(second.begin(), second.end(), expect.begin() + 512);
  EXPECT_EQ(back.in, expect);
  // Blocks never written read as zeros; writing zeros frees a block.
  Result blank = Send(bus, 2, Cdb6(0x08, 5, 1), {}, 512);
  EXPECT_EQ(blank.in, std::vector<uint8_t>(512, 0));
  ASSERT_EQ(Send(bus, 2, Cdb10(0x2A, 700002, 1), std::vector<uint8_t>(512, 0)).ex.status, kGood);
  EXPECT_EQ(disk->StoredBlocks(), 2u);

  // VERIFY with the byte check compares the data sent with the medium.
  EXPECT_EQ(Send(bus, 2, Cdb10(0x2F, 700000, 1, 0x02), first).ex.status, kGood);
  Result differs = Send(bus, 2, Cdb10(0x2F, 700000, 1, 0x02), second);
  ASSERT_EQ(differs.ex.status, kCheckCondition);
  EXPECT_EQ(SenseKey(*differs.ex.sense), (std::array<uint8_t, 3>{0x0E, 0x1D, 0x00}));
}

TEST(Devices, MotorStoppedUntilStarted) {
  Bus bus;
  auto disk = BlockDevice::Disk(100);
  bus.Attach(0, disk);
  ASSERT_EQ(Send(bus, 0, {0x1B, 0, 0, 0, 0x00, 0}).ex.status, kGood);
  EXPECT_FALSE(disk->motorOn());
  const std::array<uint8_t, 3> notReady = {0x02, 0x04, 0x02};
  Result tur = Send(bus, 0, TestUnitReady());
  ASSERT_EQ(tur.ex.status, kCheckCondition);
  EXPECT_EQ(SenseKey(*tur.ex.sense), notReady);
  // A write to a stopped disk takes no data.
  Result write = Send(bus, 0, Cdb10(0x2A, 0, 1), Pattern(512, 1));
  EXPECT_EQ(write.ex.status, kCheckCondition);
  EXPECT_EQ(write.ex.moved, 0u);
  EXPECT_EQ(SenseKey(*write.ex.sense), notReady);
  EXPECT_EQ(disk->StoredBlocks(), 0u);
  // INQUIRY answers whatever the motor does.
  EXPECT_EQ(Send(bus, 0, InquiryCdb(36), {}, 36).ex.status, kGood);
  ASSERT_EQ(Send(bus, 0, {0x1B, 0, 0, 0, 0x01, 0}).ex.status, kGood);
  EXPECT_TRUE(disk->motorOn());
  EXPECT_EQ(Send(bus, 0, TestUnitReady()).ex.status, kGood);
}

TEST(Devices, ModeSelectChangesOnlyChangeableBits) {
  Bus bus;
  bus.Attach(0, BlockDevice::Disk(100));
  auto caching = [&] {
    Result r = Send(bus, 0, {0x1A, 0x08, 0x08, 0, 255, 0}, {}, 255);
    EXPECT_EQ(r.ex.status, kGood);
    return std::vector<uint8_t>(r.in.begin() + 4, r.in.end());
  };
  std::vector<uint8_t> page = caching();
  ASSERT_EQ(page.size(), 20u);
  EXPECT_EQ(page[2], 0x04);

  std::vector<uint8_t> list = {0, 0, 0, 0};
  page[2] = 0x01;  // write cache off, read cache off
  list.insert(list.end(), page.begin(), page.end());
  ASSERT_EQ(Send(bus, 0, {0x15, 0x10, 0, 0, static_cast<uint8_t>(list.size()), 0}, list).ex.status, kGood);
  EXPECT_EQ(caching()[2], 0x01);

  // A bit that cannot change fails the whole list, which changes nothing.
  std::vector<uint8_t> bad = list;
  bad[4 + 2] = 0x04;
  bad[4 + 3] = 0x10;
  Result r = Send(bus, 0, {0x15, 0x10, 0, 0, static_cast<uint8_t>(bad.size()), 0}, bad);
  ASSERT_EQ(r.ex.status, kCheckCondition);
  EXPECT_EQ(SenseKey(*r.ex.sense), (std::array<uint8_t, 3>{0x05, 0x26, 0x00}));
  EXPECT_EQ(caching()[2], 0x01);
  // A block descriptor with another block length is refused too.
  std::vector<uint8_t> block = {0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x04, 0x00};
  EXPECT_EQ(Send(bus, 0, {0x15, 0x10, 0, 0, static_cast<uint8_t>(block.size()), 0}, block).ex.status, kCheckCondition);
  // The changeable mask.
  Result mask = Send(bus, 0, {0x1A, 0x08, 0x48, 0, 255, 0}, {}, 255);
  EXPECT_EQ(mask.in[4 + 2], 0x05);
}

TEST(Devices, ReadTocInBlocksAndMinutes) {
  Bus bus;
  bus.Attach(1, BlockDevice::CdRom(333000));
  Result lba = Send(bus, 1, {0x43, 0, 0, 0, 0, 0, 0, 0, 20, 0}, {}, 20);
  const std::vector<uint8_t> expectLba = {0, 18, 1, 1, 0, 0x14, 1, 0, 0, 0, 0, 0,
                                          0, 0x14, 0xAA, 0, 0x00, 0x05, 0x14, 0xC8};
  EXPECT_EQ(lba.in, expectLba);
  Result msf = Send(bus, 1, {0x43, 0x02, 0, 0, 0, 0, 0, 0, 20, 0}, {}, 20);
  // Track 1 at 00:02:00; the lead-out at 333150 frames = 74:02:00.
  const std::vector<uint8_t> expectMsf = {0, 18, 1, 1, 0, 0x14, 1, 0, 0, 0, 2, 0, 0, 0x14, 0xAA, 0, 0, 74, 2, 0};
  EXPECT_EQ(msf.in, expectMsf);
}

TEST(Devices, InquiryFieldsAsSet) {
  // The Fast SCSI miniport's quirk device, and the CD-ROM it exempts from its transfer fix.
  Inquiry quirk;
  quirk.deviceType = 0;
  quirk.version = 2;
  quirk.responseFormat = 2;
  quirk.flags7 = kInquirySync | kInquiryCmdQue;
  quirk.vendor = "QUANTUM";
  quirk.product = "XP34301";
  quirk.revision = "1071";
  quirk.additionalLength = 0x20;
  std::vector<uint8_t> q = quirk.Bytes();
  ASSERT_EQ(q.size(), 36u);
  EXPECT_EQ(std::string(q.begin() + 8, q.begin() + 23), "QUANTUM XP34301");
  EXPECT_EQ(std::string(q.begin() + 32, q.begin() + 36), "1071");
  EXPECT_EQ(q[4], 0x20);
  EXPECT_EQ(q[7], 0x12);

  Inquiry cd;
  cd.deviceType = 5;
  cd.removable = true;
  cd.vendor = "HP";
  cd.version = 0;
  cd.responseFormat = 1;
  cd.totalLength = 60;
  cd.byte56 = kInquiryClockingDt;
  cd.qualifier = 1;
  std::vector<uint8_t> c = cd.Bytes();
  ASSERT_EQ(c.size(), 60u);
  EXPECT_EQ(c[0], 0x25);
  EXPECT_EQ(c[1], 0x80);
  EXPECT_EQ(c[2], 0);
  EXPECT_EQ(c[3], 1);
  EXPECT_EQ(c[4], 55);
  EXPECT_EQ(std::string(c.begin() + 8, c.begin() + 11), "HP ");
  EXPECT_EQ(c[56], 0x04);
  // A target answers its settings: a short INQUIRY gets what the allocation asks.
  Bus bus;
  auto target = BlockDevice::CdRom(10);
  target->settings().inquiry = cd;
  bus.Attach(4, target);
  Result r = Send(bus, 4, InquiryCdb(60), {}, 60);
  EXPECT_EQ(r.in, c);
  Result shorter = Send(bus, 4, InquiryCdb(5), {}, 60);
  EXPECT_EQ(shorter.in, std::vector<uint8_t>(c.begin(), c.begin() + 5));
}

}  // namespace
}  // namespace emulator::scsibus
