// The request record built from an SRB: its fields, the scatter-gather list and its limits. The
// targets are absent, so every request that was built and queued ends with a selection time-out;
// what the record holds tells whether it was built.
#include "helpers.h"

namespace tolvane_test {
namespace {

class Requests : public TolvaneTest {
 protected:
  void SetUp() override {
    TolvaneTest::SetUp();
    Board(Kind(BoardKind::Pci1200));
    ASSERT_EQ(Load(), STATUS_SUCCESS);
    ASSERT_EQ(port_->AdapterCount(), 1u);
  }
  // Spreads the data buffer over pages that are not physically adjacent, so each page is a run.
  void BreakEveryPage(SCSI_REQUEST_BLOCK* srb) {
    auto start = reinterpret_cast<uintptr_t>(srb->DataBuffer) & ~uintptr_t{scsiport::kPageSize - 1};
    auto end = reinterpret_cast<uintptr_t>(srb->DataBuffer) + srb->DataTransferLength;
    std::vector<uint32_t> frames;
    for (uintptr_t p = start; p < end; p += scsiport::kPageSize)
      frames.push_back(0x80000000u + static_cast<uint32_t>(frames.size()) * 2 * scsiport::kPageSize);
    machine_.MapPages(reinterpret_cast<void*>(start), frames);
  }
};

TEST_F(Requests, RecordFields) {
  SCSI_REQUEST_BLOCK* srb = port_->NewScsiSrb(0, 5, 2, {0x28, 0, 0, 0, 0, 0, 0, 0, 8, 0}, 4096);
  srb->SrbFlags |= SRB_FLAGS_QUEUE_ACTION_ENABLE;
  srb->QueueAction = SRB_ORDERED_QUEUE_TAG_REQUEST;
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_SELECTION_TIMEOUT);
  const FAST_REQUEST& r = Record(srb);
  EXPECT_EQ(ULONG{r.srb}, ScsiPortArenaToUlong(srb));
  EXPECT_EQ(ULONG{r.cdb}, ScsiPortArenaToUlong(srb->Cdb));
  EXPECT_EQ(ULONG{r.sgList}, ScsiPortArenaToUlong(r.sg));
  EXPECT_EQ(r.targetBit, 1 << 5);
  EXPECT_EQ(r.lun, 2);
  EXPECT_EQ(r.targetIndex, 5 | 2 << 3);
  EXPECT_EQ(r.cdbLength, 10);
  // A target without tagged queuing takes it untagged; one contiguous run is queued as one
  // block without the list.
  EXPECT_EQ(r.tagMessage, SRB_ORDERED_QUEUE_TAG_REQUEST & ~0x20);
  EXPECT_EQ(r.control, 0);
  EXPECT_EQ(ULONG{r.dataCount}, 4096u);
  if (r.sgCount == 1) {
    EXPECT_EQ(ULONG{r.dataAddress}, ULONG{r.sg[0].physical});
  }
  EXPECT_EQ(ULONG{r.retries}, 4u);
  ULONG total = 0;
  for (USHORT i = 0; i < r.sgCount; ++i) {
    EXPECT_GE(ULONG{r.sg[i].physical}, 0x1000u);
    total += r.sg[i].length;
  }
  EXPECT_EQ(total, 4096u);
  EXPECT_EQ(r.senseLength, srb->SenseInfoBufferLength);
  EXPECT_NE(ULONG{r.senseAddress}, 0u);
  port_->FreeSrb(srb);
}

TEST_F(Requests, NoDataAndNoAutosense) {
  SCSI_REQUEST_BLOCK* srb = port_->NewScsiSrb(0, 1, 0, {0, 0, 0, 0, 0, 0}, 0);
  srb->SrbFlags |= SRB_FLAGS_DISABLE_AUTOSENSE;
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_SELECTION_TIMEOUT);
  const FAST_REQUEST& r = Record(srb);
  EXPECT_EQ(ULONG{r.srb}, ScsiPortArenaToUlong(srb));
  EXPECT_EQ(r.control, 0);
  EXPECT_EQ(r.sgCount, 0);
  EXPECT_EQ(r.senseLength, 0);
  EXPECT_EQ(r.tagMessage, 0) << "untagged: the target does not take tags";
  port_->FreeSrb(srb);
}

TEST_F(Requests, CdbOfTwelveBytesIsBuiltThirteenRefused) {
  SCSI_REQUEST_BLOCK* twelve = port_->NewScsiSrb(0, 1, 0, {0xA8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}, 512);
  EXPECT_EQ(port_->Execute(0, twelve), SRB_STATUS_SELECTION_TIMEOUT);
  EXPECT_EQ(Record(twelve).cdbLength, 12);
  EXPECT_NE(ULONG{Record(twelve).srb}, 0u);
  SCSI_REQUEST_BLOCK* thirteen = port_->NewScsiSrb(0, 1, 0, {0xA8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, 512);
  EXPECT_EQ(port_->Execute(0, thirteen), SRB_STATUS_INVALID_REQUEST);
  EXPECT_EQ(ULONG{Record(thirteen).srb}, 0u) << "not built";
  EXPECT_EQ(Record(thirteen).cdbLength, 0);
  port_->FreeSrb(twelve);
  port_->FreeSrb(thirteen);
}

TEST_F(Requests, EighteenRunsFillTheList) {
  SCSI_REQUEST_BLOCK* srb = port_->NewScsiSrb(0, 1, 0, {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 17 * 4096 + 1);
  BreakEveryPage(srb);
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_SELECTION_TIMEOUT);
  const FAST_REQUEST& r = Record(srb);
  ASSERT_EQ(r.sgCount, 18);
  EXPECT_EQ(r.sgWorkCount, 18);
  EXPECT_EQ(r.sgBlocks, 3) << "the queue holds the 17 runs after the first in 3 blocks";
  ULONG total = 0;
  for (USHORT i = 0; i < 18; ++i) total += r.sg[i].length;
  EXPECT_EQ(total + r.splitBytes, 17u * 4096 + 1) << "less the READ's split tail, if any";
  for (USHORT i = 1; i < 18; ++i) EXPECT_NE(ULONG{r.sg[i].physical}, ULONG{r.sg[i - 1].physical} + r.sg[i - 1].length);
  port_->FreeSrb(srb);
}

TEST_F(Requests, NineteenthRunIsRefusedWithoutWritingPastTheList) {
  SCSI_REQUEST_BLOCK* srb = port_->NewScsiSrb(0, 1, 0, {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 18 * 4096 + 1);
  BreakEveryPage(srb);
  port_->options().letOnePast = true;  // the port would refuse it itself
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_INVALID_REQUEST);
  EXPECT_EQ(Record(srb).sgCount, 0) << "not built";
  EXPECT_EQ(ULONG{Record(srb).retries}, 0u) << "the retry counter after the list is untouched";
  port_->FreeSrb(srb);
}

TEST_F(Requests, RunOfLengthZeroIsRefused) {
  SCSI_REQUEST_BLOCK* srb = port_->NewScsiSrb(0, 1, 0, {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 512);
  static UCHAR outside[512];
  void* own = srb->DataBuffer;
  srb->DataBuffer = outside;  // memory the port library cannot translate
  port_->options().letOnePast = true;
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_INVALID_REQUEST);
  EXPECT_EQ(Record(srb).sgCount, 0);
  std::vector<scsiport::Fault> faults = scsiport::TakeFaults();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].kind, scsiport::FaultKind::BadTranslation);
  srb->DataBuffer = own;
  port_->FreeSrb(srb);
}

TEST_F(Requests, OtherFunctionsRefusedAndDeviceResetOfAnAbsentTarget) {
  SCSI_REQUEST_BLOCK* srb = port_->NewSrb(0, SRB_FUNCTION_FLUSH);
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_INVALID_REQUEST);
  port_->FreeSrb(srb);
  SCSI_REQUEST_BLOCK* reset = port_->NewSrb(0, SRB_FUNCTION_RESET_DEVICE);
  reset->TargetId = 2;
  EXPECT_EQ(port_->Execute(0, reset), SRB_STATUS_SUCCESS);
  port_->FreeSrb(reset);
  EXPECT_FALSE(Touched(0x279, 0x279)) << "a PCI adapter's bus reset leaves the Plug and Play ports alone";
}

}  // namespace
}  // namespace tolvane_test
