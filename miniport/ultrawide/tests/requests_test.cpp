// Requests to disks through Sarnel: single segments and scatter-gather lists, short transfers
// and residuals, CHECK CONDITION with and without sense, bad targets, a full carrier pool,
// selection time-outs and a CDB too long for the record.
#include "rig.h"
#include "sarnel.h"

namespace sarnel::testing {
namespace {

namespace sb = emulator::scsibus;

class RequestTest : public Rig {
 protected:
  // One adapter of the type with a disk at id 0 whose blocks 0-199 hold a pattern.
  void Start(uint8_t type = 1) {
    chip_ = &ChipOfType(type);
    disk_ = Disk(*chip_, 0);
    std::vector<uint8_t> pattern(200 * 512);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 7 + i / 512);
    disk_->WriteBlocks(0, pattern);
    ASSERT_EQ(Load(), STATUS_SUCCESS);
    ASSERT_TRUE(port_->adapter(0).started);
    // The start-up reset the bus: the disk reports its unit attention once.
    SCSI_REQUEST_BLOCK* tur = port_->NewScsiSrb(0, 0, 0, {SCSIOP_TEST_UNIT_READY, 0, 0, 0, 0, 0}, 0);
    EXPECT_EQ(port_->Execute(0, tur), SRB_STATUS_ERROR | SRB_STATUS_AUTOSENSE_VALID);
    EXPECT_EQ(static_cast<const uint8_t*>(tur->SenseInfoBuffer)[2] & 0x0F, 0x06);
    port_->FreeSrb(tur);
  }
  SCSI_REQUEST_BLOCK* Read(uint8_t target, uint32_t lba, uint16_t blocks) {
    return port_->NewScsiSrb(0, target, 0,
                             {SCSIOP_READ, 0, static_cast<UCHAR>(lba >> 24), static_cast<UCHAR>(lba >> 16),
                              static_cast<UCHAR>(lba >> 8), static_cast<UCHAR>(lba), 0,
                              static_cast<UCHAR>(blocks >> 8), static_cast<UCHAR>(blocks), 0},
                             blocks * 512u);
  }
  bool SameAsDisk(const void* data, uint32_t lba, uint16_t blocks) const {
    const std::vector<uint8_t> want = disk_->ReadBlocks(lba, blocks);
    return std::memcmp(data, want.data(), want.size()) == 0;
  }
  const WIDE_SG_BLOCK* SgBlock(const SCSI_REQUEST_BLOCK* srb, int n) const {
    const auto* head = static_cast<const WIDE_SRB_EXTENSION_HEAD*>(srb->SrbExtension);
    return static_cast<const WIDE_SG_BLOCK*>(ScsiPortUlongToArena(head->SgArea)) + n;
  }
  uw::UltraWideChip* chip_ = nullptr;
  std::shared_ptr<sb::BlockDevice> disk_;
};

TEST_F(RequestTest, OneSegmentReadsTheDisk) {
  for (uint8_t type = 1; type <= 3; ++type) {
    SCOPED_TRACE(int(type));
    Start(type);
    SCSI_REQUEST_BLOCK* srb = Read(0, 10, 16);
    EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_SUCCESS);
    EXPECT_EQ(srb->DataTransferLength, 16u * 512);
    EXPECT_TRUE(SameAsDisk(srb->DataBuffer, 10, 16));
    const auto* head = static_cast<const WIDE_SRB_EXTENSION_HEAD*>(srb->SrbExtension);
    EXPECT_EQ(static_cast<const WIDE_REQUEST*>(ScsiPortUlongToArena(head->Request))->SgPhysical, 0u);
    port_->FreeSrb(srb);
    port_.reset();
    chips_.clear();
  }
}

TEST_F(RequestTest, EighteenSegmentsUseTwoLinkedBlocks) {
  Start(1);
  constexpr uint16_t kBlocks = 18 * 8;  // 18 pages
  SCSI_REQUEST_BLOCK* srb = Read(0, 0, kBlocks);
  void* buffer = machine_.Allocate(kBlocks * 512u, scsiport::BlockKind::Buffer, nullptr, scsiport::kPageSize);
  std::vector<uint32_t> frames;
  for (uint32_t i = 0; i < 18; ++i) frames.push_back(0x08000000u + 0x3000u * i);
  machine_.MapPages(buffer, frames);
  srb->DataBuffer = buffer;
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_SUCCESS);
  EXPECT_TRUE(SameAsDisk(buffer, 0, kBlocks));
  const WIDE_SG_BLOCK* first = SgBlock(srb, 0);
  EXPECT_EQ(first->Count, 15);
  EXPECT_NE(first->Next, 0u);
  EXPECT_EQ(first->Entry[1].Physical, 0x08003000u);
  EXPECT_EQ(first->Entry[1].Length, 4096u);
  const WIDE_SG_BLOCK* second = SgBlock(srb, 1);
  EXPECT_EQ(second->Count, 3);
  EXPECT_EQ(second->Next, 0u);
  EXPECT_EQ(second->Entry[2].Physical, 0x08000000u + 0x3000u * 17);
  port_->FreeSrb(srb);
  machine_.Free(buffer);
}

TEST_F(RequestTest, ShortReadIsAnOverrunWithTheReducedLength) {
  Start(2);
  sb::Fault f;
  f.kind = sb::FaultKind::ShortData;
  f.opcodes = {SCSIOP_READ};
  f.length = 3 * 512;
  disk_->AddFault(f);
  SCSI_REQUEST_BLOCK* srb = Read(0, 0, 8);
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_DATA_OVERRUN);
  EXPECT_EQ(srb->DataTransferLength, 3u * 512);
  EXPECT_TRUE(SameAsDisk(srb->DataBuffer, 0, 3));
  port_->FreeSrb(srb);
}

TEST_F(RequestTest, ResidualLargerThanTheTransferIsLoggedAndLeftAlone) {
  Start(1);
  sb::Fault f;
  f.kind = sb::FaultKind::ShortData;
  f.opcodes = {SCSIOP_READ};
  f.length = 512;
  disk_->AddFault(f);
  SCSI_REQUEST_BLOCK* srb = Read(0, 0, 8);
  port_->Submit(0, srb);
  port_->Pump(1);
  ASSERT_FALSE(port_->Completed(srb));
  srb->DataTransferLength = 1024;  // the residual (7 blocks) is now larger
  port_->Pump();
  ASSERT_TRUE(port_->Completed(srb));
  EXPECT_EQ(srb->SrbStatus, SRB_STATUS_SUCCESS);
  EXPECT_EQ(srb->DataTransferLength, 1024u);
  EXPECT_TRUE(Logged(0x9AD70000 + (1 << 8) + 0));
  srb->DataTransferLength = 8 * 512;
  port_->FreeSrb(srb);
}

TEST_F(RequestTest, CheckConditionFlagsSenseOnlyWhenSenseWasFetched) {
  Start(3);
  for (bool autosense : {true, false}) {
    SCOPED_TRACE(autosense);
    sb::Fault f;
    f.kind = sb::FaultKind::CheckCondition;
    f.opcodes = {SCSIOP_READ};
    f.sense = emulator::Sense::Triple(0x03, 0x11, 0x00);
    disk_->AddFault(f);
    SCSI_REQUEST_BLOCK* srb = Read(0, 0, 1);
    if (!autosense) srb->SrbFlags |= SRB_FLAGS_DISABLE_AUTOSENSE;
    const UCHAR status = port_->Execute(0, srb);
    EXPECT_EQ(SRB_STATUS(status), SRB_STATUS_ERROR);
    EXPECT_EQ(srb->ScsiStatus, SCSISTAT_CHECK_CONDITION);
    EXPECT_EQ((status & SRB_STATUS_AUTOSENSE_VALID) != 0, autosense);
    const auto* sense = static_cast<const uint8_t*>(srb->SenseInfoBuffer);
    EXPECT_EQ(sense[2] & 0x0F, autosense ? 0x03 : 0x00);
    EXPECT_EQ(sense[12], autosense ? 0x11 : 0x00);
    port_->FreeSrb(srb);
  }
}

TEST_F(RequestTest, TargetSixteenIsABadFunction) {
  Start(2);
  SCSI_REQUEST_BLOCK* srb = Read(16, 0, 1);
  const size_t runs = chip_->RequestsRun();
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_BAD_FUNCTION);
  EXPECT_EQ(chip_->RequestsRun(), runs) << "nothing reached the chip";
  port_->FreeSrb(srb);
}

TEST_F(RequestTest, UsedUpCarriersGiveBusy) {
  options_.busyRetries = 0;
  Start(1);
  // A disk that works an hour on each command keeps the chip on the first one, so every later
  // request holds its carrier.
  sb::TargetSettings slow = sb::BlockDevice::DiskSettings();
  slow.latencyNs = 3600ull * 1000000000ull;
  chip_->bus().Attach(1, std::make_shared<sb::BlockDevice>(slow, 4096, 512, false));
  // The carrier area holds 266 carriers: two start the queues, 264 are free.
  const size_t before = port_->completions().size();
  std::vector<SCSI_REQUEST_BLOCK*> srbs;
  for (int i = 0; i < 270; ++i) {
    srbs.push_back(Read(1, 0, 1));
    srbs.back()->TimeOutValue = 4 * 3600;
    port_->Submit(0, srbs.back());
  }
  port_->Pump(50000);
  std::vector<UCHAR> statuses;
  for (size_t i = before; i < port_->completions().size(); ++i) statuses.push_back(port_->completions()[i].srbStatus);
  // The 265th completes BUSY; without a next-request notice the port holds the rest back.
  EXPECT_EQ(statuses, std::vector<UCHAR>{SRB_STATUS_BUSY});
  EXPECT_EQ(port_->adapter(0).outstanding.size(), 264u);
  EXPECT_EQ(port_->adapter(0).pending.size(), 5u);
}

TEST_F(RequestTest, MoreSegmentsThanThreeBlocksHoldFailTheBuild) {
  options_.letOnePast = true;
  Start(1);
  constexpr uint16_t kBlocks = 50 * 8;  // 50 pages, each apart from the others
  SCSI_REQUEST_BLOCK* srb = Read(0, 0, kBlocks);
  void* buffer = machine_.Allocate(kBlocks * 512u, scsiport::BlockKind::Buffer, nullptr, scsiport::kPageSize);
  std::vector<uint32_t> frames;
  for (uint32_t i = 0; i < 50; ++i) frames.push_back(0x08000000u + 0x3000u * i);
  machine_.MapPages(buffer, frames);
  srb->DataBuffer = buffer;
  const size_t runs = chip_->RequestsRun();
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_INVALID_REQUEST);
  EXPECT_TRUE(Logged(0x753E0000));
  EXPECT_EQ(chip_->RequestsRun(), runs);
  port_->FreeSrb(srb);
  machine_.Free(buffer);
}

TEST_F(RequestTest, NobodyAtTheIdIsASelectionTimeout) {
  Start(1);
  SCSI_REQUEST_BLOCK* srb = Read(5, 0, 1);
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_SELECTION_TIMEOUT);
  port_->FreeSrb(srb);
}

TEST_F(RequestTest, CdbLongerThanTheRecordFailsTheBuild) {
  Start(1);
  SCSI_REQUEST_BLOCK* srb = Read(0, 0, 1);
  srb->CdbLength = 16;
  const size_t runs = chip_->RequestsRun();
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_INVALID_REQUEST);
  EXPECT_TRUE(Logged(0x753E0000));
  EXPECT_EQ(chip_->RequestsRun(), runs);
  const auto* head = static_cast<const WIDE_SRB_EXTENSION_HEAD*>(srb->SrbExtension);
  const auto* request = static_cast<const WIDE_REQUEST*>(ScsiPortUlongToArena(head->Request));
  EXPECT_EQ(request->SgPhysical, 0u) << "nothing was copied past the CDB field";
  EXPECT_EQ(request->CdbLength, 0);
  port_->FreeSrb(srb);
}

}  // namespace
}  // namespace sarnel::testing
