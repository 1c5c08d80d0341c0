// Requests through Tolvane's queue engine to the targets on the emulated bus: queue blocks per
// request, room, the asynchronous-transfer fix and the split READ tail, data both ways.
#include <cstring>

#include "helpers.h"

namespace tolvane_test {
namespace {

namespace sb = emulator::scsibus;

class Queue : public TolvaneTest {
 protected:
  void SetUp() override {
    TolvaneTest::SetUp();
    options_.scanOnInitialize = true;
    options_.busyDelayUs = 1000;
  }
  FastBoard& Start(BoardKind kind) {
    FastBoard& board = Board(Kind(kind));
    disk_ = Disk(board, 0);
    EXPECT_EQ(Load(), STATUS_SUCCESS);
    EXPECT_EQ(port_->AdapterCount(), 1u);
    TakeAttention(0);
    return board;
  }
  std::shared_ptr<sb::BlockDevice> disk_;
};

TEST_F(Queue, WriteThenReadBackThroughTheChip) {
  for (BoardKind kind : {BoardKind::Pci1200, BoardKind::Isa}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TearDown();
    SetUp();
    Start(kind);
    SCSI_REQUEST_BLOCK* write = Spread(0, {0x2A, 0, 0, 0, 0, 16, 0, 0, 8, 0}, 8 * 512, true);
    auto* p = static_cast<uint8_t*>(write->DataBuffer);
    for (ULONG i = 0; i < 8 * 512; ++i) p[i] = static_cast<uint8_t>(i * 7 + 3);
    std::vector<uint8_t> written(p, p + 8 * 512);
    EXPECT_EQ(port_->Execute(0, write), SRB_STATUS_SUCCESS);
    EXPECT_EQ(disk_->ReadBlocks(16, 8), written);
    SCSI_REQUEST_BLOCK* read = Spread(0, {0x28, 0, 0, 0, 0, 16, 0, 0, 8, 0}, 8 * 512);
    EXPECT_EQ(port_->Execute(0, read), SRB_STATUS_SUCCESS);
    EXPECT_EQ(DataOf(read), written);
    port_->FreeSrb(write);
    port_->FreeSrb(read);
  }
}

}  // namespace
}  // namespace tolvane_test
