// Requests through Tolvane's queue engine to the targets on the emulated bus: data both ways,
// queue blocks per request, room on the chip, the asynchronous-transfer fix and the split READ
// tail.
#include <cstring>

#include "helpers.h"

namespace tolvane_test {
namespace {

namespace sb = emulator::scsibus;

class Queue : public ScanningTest {
 protected:
  // A board with a disk at 0 whose blocks hold a pattern, and Tolvane loaded for it.
  FastBoard& Start(BoardSetup setup) {
    FastBoard& board = Board(setup);
    disk_ = Disk(board, 0);
    std::vector<uint8_t> pattern(512 * 256);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 13 + i / 512);
    disk_->WriteBlocks(0, pattern);
    EXPECT_EQ(Load(), STATUS_SUCCESS);
    EXPECT_EQ(port_->AdapterCount(), 1u);
    TakeAttention(0);
    return board;
  }
  std::shared_ptr<sb::BlockDevice> disk_;
};

const BoardKind kBoards[] = {BoardKind::Pci1200, BoardKind::Isa};

TEST_F(Queue, WriteThenReadBackThroughTheChip) {
  for (BoardKind kind : kBoards) {
    SCOPED_TRACE(static_cast<int>(kind));
    TearDown();
    SetUp();
    Start(Kind(kind));
    SCSI_REQUEST_BLOCK* write = Spread(0, {0x2A, 0, 0, 0, 0, 16, 0, 0, 8, 0}, 8 * 512, true);
    auto* p = static_cast<uint8_t*>(write->DataBuffer);
    for (ULONG i = 0; i < 8 * 512; ++i) p[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> written(p, p + 8 * 512);
    EXPECT_EQ(port_->Execute(0, write), SRB_STATUS_SUCCESS);
    EXPECT_EQ(disk_->ReadBlocks(16, 8), written);
    SCSI_REQUEST_BLOCK* read = Spread(0, {0x28, 0, 0, 0, 0, 16, 0, 0, 8, 0}, 8 * 512);
    EXPECT_EQ(port_->Execute(0, read), SRB_STATUS_SUCCESS);
    EXPECT_EQ(DataOf(read), written);
    EXPECT_EQ(Ext().blocksInUse, 0) << "every block came back";
    port_->FreeSrb(write);
    port_->FreeSrb(read);
  }
}

TEST_F(Queue, BlocksPerRequestBySegments) {
  struct Case {
    ULONG segments;
    UCHAR status;
    UCHAR sgBlocks;  // scatter-gather blocks behind the head block
  };
  const Case cases[] = {{1, SRB_STATUS_SUCCESS, 0},
                        {8, SRB_STATUS_SUCCESS, 1},
                        {9, SRB_STATUS_SUCCESS, 2},
                        {18, SRB_STATUS_SUCCESS, 3},
                        {19, SRB_STATUS_INVALID_REQUEST, 0}};
  for (BoardKind kind : kBoards) {
    TearDown();
    SetUp();
    FastBoard& board = Start(Kind(kind));
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "board " << static_cast<int>(kind) << ", " << c.segments << " segments");
      const UCHAR blocks = static_cast<UCHAR>(c.segments * 8);
      SCSI_REQUEST_BLOCK* read = Paged(0, {0x28, 0, 0, 0, 0, 0, 0, 0, blocks, 0}, c.segments);
      port_->options().letOnePast = c.segments > 18;  // the port would refuse it itself
      const size_t runs = board.chip().runs.size();
      ASSERT_EQ(port_->Execute(0, read), c.status);
      if (c.status != SRB_STATUS_SUCCESS) {
        EXPECT_EQ(board.chip().runs.size(), runs) << "refused before the chip saw it";
        continue;
      }
      EXPECT_EQ(Record(read).sgCount, c.segments);
      const emulator::fastscsi::RunRecord& r = board.chip().runs.back();
      EXPECT_EQ(r.sgBlocks, c.sgBlocks);
      EXPECT_EQ((r.control & 0x04) != 0, c.segments > 1) << "one segment goes in the head block alone";
      EXPECT_EQ(DataOf(read), disk_->ReadBlocks(0, blocks));
      EXPECT_EQ(Ext().blocksInUse, 0);
    }
  }
}

TEST_F(Queue, OddCdbLengthKeepsItsLastByte) {
  FastBoard& board = Start(Kind(BoardKind::Pci1200));
  SCSI_REQUEST_BLOCK* srb = port_->NewScsiSrb(0, 0, 0, {0xC1, 1, 2, 3, 4, 5, 6}, 0);
  port_->Execute(0, srb);
  std::vector<uint8_t> sent;
  for (const sb::CommandRecord& r : board.bus().Records())
    if (!r.cdb.empty() && r.cdb[0] == 0xC1) sent = r.cdb;
  EXPECT_EQ(sent, (std::vector<uint8_t>{0xC1, 1, 2, 3, 4, 5, 6}));
  port_->FreeSrb(srb);
}

TEST_F(Queue, RoomLimitsReserveUrgentAndBusy) {
  BoardSetup setup = Kind(BoardKind::Pci1200);
  setup.extendedRam = false;  // 20 queue blocks
  FastBoard& board = Board(setup);
  std::shared_ptr<sb::BlockDevice> disks[3];
  for (uint8_t t = 0; t < 3; ++t) {
    disks[t] = Disk(board, t);
    disks[t]->settings().latencyNs = 50'000'000;  // requests stay queued a while
  }
  options_.busyDelayUs = 200'000;  // refused requests come again after a while
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  for (UCHAR t = 0; t < 3; ++t) TakeAttention(t);
  ASSERT_EQ(Ext().maxQueueBlocks, 20);
  std::vector<SCSI_REQUEST_BLOCK*> srbs;
  auto submit = [&](SCSI_REQUEST_BLOCK* srb) {
    Queued(srb);
    srbs.push_back(srb);
    port_->Submit(0, srb);
    port_->Pump(1);  // handed to the miniport; the chip has not moved yet
  };
  // The queue limit of an untagged target: 4.
  for (int i = 0; i < 6; ++i) submit(Paged(0, {0x28, 0, 0, 0, 0, 0, 0, 0, 8, 0}, 1));
  EXPECT_EQ(Ext().queuedCount[0], 4);
  EXPECT_EQ(Ext().blocksInUse, 4);
  // Four blocks each: three fit, the fourth finds no room and waits with a reserve of its size.
  for (int i = 0; i < 4; ++i) submit(Paged(1, {0x28, 0, 0, 0, 0, 0, 0, 0, 144, 0}, 18));
  EXPECT_EQ(Ext().queuedCount[1], 3);
  EXPECT_EQ(Ext().blocksInUse, 16);
  EXPECT_EQ(Ext().sgReserve, 4);
  // The reserve keeps a one-block request out too...
  submit(Paged(2, {0x28, 0, 0, 0, 0, 0, 0, 0, 8, 0}, 1));
  EXPECT_EQ(Ext().queuedCount[2], 0);
  // ... but not an urgent one: a REQUEST SENSE to a target that negotiates goes with its SDTR.
  SCSI_REQUEST_BLOCK* sense = port_->NewScsiSrb(0, 2, 0, {0x03, 0, 0, 0, 18, 0}, 18);
  submit(sense);
  EXPECT_EQ(Ext().queuedCount[2], 1);
  EXPECT_EQ(Ext().blocksInUse, 17);
  // In the end everything completes (BUSY requests are given again by the port).
  EXPECT_TRUE(port_->Pump());
  for (SCSI_REQUEST_BLOCK* srb : srbs) EXPECT_EQ(srb->SrbStatus, SRB_STATUS_SUCCESS);
  EXPECT_EQ(Ext().blocksInUse, 0);
  EXPECT_EQ(Ext().sgReserve, 0);
}

TEST_F(Queue, SplitReadTailArrivesWhole) {
  for (BoardKind kind : kBoards) {
    SCOPED_TRACE(static_cast<int>(kind));
    TearDown();
    SetUp();
    FastBoard& board = Start(Kind(kind));
    // 4102 bytes over two pages: the second run of 6 bytes does not end on 4 bytes. The disk
    // has 9 blocks for it; what is beyond the buffer goes to the chip's overrun buffer.
    SCSI_REQUEST_BLOCK* read = Paged(0, {0x28, 0, 0, 0, 0, 3, 0, 0, 9, 0}, 2);
    read->DataTransferLength = 4096 + 6;
    EXPECT_EQ(port_->Execute(0, read), SRB_STATUS_SUCCESS);
    EXPECT_EQ(read->DataTransferLength, 4102u);
    std::vector<uint8_t> expected = disk_->ReadBlocks(3, 9);
    expected.resize(4102);
    EXPECT_EQ(DataOf(read), expected);
    // Only the PCI 0x1100 and 0x1200 chips get their READ tail split off.
    const emulator::fastscsi::RunRecord& r = board.chip().runs.back();
    EXPECT_EQ(r.splitBytes, kind == BoardKind::Pci1200 ? 2 : 0);
    EXPECT_EQ((r.tagByte & 0x10) != 0, kind == BoardKind::Pci1200);
    port_->FreeSrb(read);
  }
}

TEST_F(Queue, AsynchronousTransferFix) {
  FastBoard& board = Board(Kind(BoardKind::Pci1200));
  auto disk = Disk(board, 0);
  auto cdrom = sb::BlockDevice::CdRom(1000);
  cdrom->settings().inquiry.vendor = "HP";
  board.bus().Attach(3, cdrom);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  TakeAttention(0);
  TakeAttention(3);
  ASSERT_EQ(Ext().fixFlags & 0x02, 0x02);
  // Targets that stop asking for synchronous transfers get the fix, save the CD-ROM, which is
  // exempt from its per-command part when it comes from that maker.
  for (UCHAR t : {UCHAR{0}, UCHAR{3}}) {
    board.bus().TargetAt(t)->settings().inquiry.flags7 &= static_cast<uint8_t>(~sb::kInquirySync);
    SCSI_REQUEST_BLOCK* inquiry = port_->NewScsiSrb(0, t, 0, {0x12, 0, 0, 0, 36, 0}, 36);
    EXPECT_EQ(port_->Execute(0, inquiry), SRB_STATUS_SUCCESS);
    port_->FreeSrb(inquiry);
  }
  EXPECT_EQ(Ext().asyncFixMask, 0x01);
  EXPECT_EQ(Ext().asyncFixExempt, 0x08);
  EXPECT_EQ(board.chip().syncRegister[0], 0x41);

  struct Case {
    const char* name;
    UCHAR target;
    std::vector<UCHAR> cdb;
    ULONG bytes;
    bool fixed;  // tag bits 0x0C, run asynchronously
  };
  const Case cases[] = {
      {"small read", 0, {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 256, true},
      {"block read", 0, {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 512, false},
      {"large read", 0, {0x28, 0, 0, 0, 0, 0, 0, 0, 8, 0}, 4096, false},
      {"mode sense", 0, {0x1A, 0, 0x3F, 0, 0xFF, 0}, 1024, true},
      {"read capacity", 0, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, true},
      {"no data", 0, {0x00, 0, 0, 0, 0, 0}, 0, false},
      {"exempt CD-ROM", 3, {0x12, 0, 0, 0, 36, 0}, 36, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SCSI_REQUEST_BLOCK* srb = port_->NewScsiSrb(0, c.target, 0, {}, c.bytes);
    srb->CdbLength = static_cast<UCHAR>(c.cdb.size());
    std::memcpy(srb->Cdb, c.cdb.data(), c.cdb.size());
    if (c.bytes) srb->SrbFlags |= SRB_FLAGS_DATA_IN;
    UCHAR status = port_->Execute(0, srb);
    EXPECT_TRUE(status == SRB_STATUS_SUCCESS || status == SRB_STATUS_DATA_OVERRUN) << int{status};
    const emulator::fastscsi::RunRecord& r = board.chip().runs.back();
    EXPECT_EQ((r.tagByte & 0x0C) == 0x0C, c.fixed);
    if (c.fixed) {
      EXPECT_EQ(r.tagByte & 0x20, 0) << "and untagged";
    }
    if (c.target == 0) {
      EXPECT_EQ(r.syncRegister, c.fixed ? 0x00 : 0x41);
    }
    EXPECT_EQ(board.chip().syncRegister[0], 0x41) << "back to the fix's setting";
    port_->FreeSrb(srb);
  }
}

}  // namespace
}  // namespace tolvane_test
