// The scanner behind Sarnel: a scan job and one page read in 64 KB pieces give what the same
// commands give on the scanner's own SCSI path.
#include "emulator/scsibus/scan_job.h"
#include "rig.h"

namespace sarnel::testing {
namespace {

namespace scanjob = emulator::scsibus::scanjob;
using scanjob::Bytes;
using scanjob::Seen;

class ScannerTest : public Rig {
 protected:
  // One command through the port and the miniport; data in lands in a page-aligned buffer
  // whose pages lie apart in physical memory, so each piece goes as a scatter-gather list.
  Seen Sarnel(const Bytes& cdb, const Bytes& out, uint32_t in) {
    SCSI_REQUEST_BLOCK* srb = port_->NewScsiSrb(0, 2, 0, {}, 0);
    srb->CdbLength = static_cast<UCHAR>(cdb.size());
    std::memcpy(srb->Cdb, cdb.data(), cdb.size());
    void* buffer = nullptr;
    if (in || !out.empty()) {
      const uint32_t bytes = in ? in : static_cast<uint32_t>(out.size());
      const uint32_t pages = (bytes + scsiport::kPageSize - 1) / scsiport::kPageSize;
      buffer = machine_.Allocate(pages * scsiport::kPageSize, scsiport::BlockKind::Buffer, nullptr,
                                 scsiport::kPageSize);
      std::vector<uint32_t> frames;
      for (uint32_t p = 0; p < pages; ++p) frames.push_back(0x10000000u + 0x5000u * p);
      machine_.MapPages(buffer, frames);
      if (!in) std::memcpy(buffer, out.data(), out.size());
      srb->DataBuffer = buffer;
      srb->DataTransferLength = bytes;
      srb->SrbFlags = in ? SRB_FLAGS_DATA_IN : SRB_FLAGS_DATA_OUT;
    }
    Seen s;
    const UCHAR status = port_->Execute(0, srb);
    s.status = SRB_STATUS(status) == SRB_STATUS_SUCCESS || SRB_STATUS(status) == SRB_STATUS_DATA_OVERRUN
                   ? 0
                   : srb->ScsiStatus;
    if (in) s.data.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + srb->DataTransferLength);
    port_->FreeSrb(srb);
    if (buffer) machine_.Free(buffer);
    return s;
  }
};

TEST_F(ScannerTest, PageReadInPiecesEqualsTheScannersOwnPage) {
  emulator::ScannerConfig config;
  config.sheets = 1;
  auto own = std::make_shared<emulator::Scanner>(config);
  auto behind = std::make_shared<emulator::Scanner>(config);
  uw::UltraWideChip& chip = ChipOfType(2);
  chip.bus().Attach(2, std::make_shared<emulator::scsibus::ScannerTarget>(behind));
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  ASSERT_FALSE(port_->adapter(0).inquiry[2].empty());

  Sarnel({0x00, 0, 0, 0, 0, 0}, {}, 0);  // the unit attention of the start-up's bus reset
  const scanjob::Compared c =
      scanjob::Compare(*own, [this](const Bytes& cdb, const Bytes& out, uint32_t in) { return Sarnel(cdb, out, in); });
  for (size_t i = 0; i < c.own.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(c.other[i].status, c.own[i].status);
    EXPECT_EQ(c.other[i].data, c.own[i].data);
  }
  EXPECT_EQ(c.differingPiece, -1);
  EXPECT_EQ(c.ownPage.size(), scanjob::kPageBytes);
  EXPECT_TRUE(c.otherPage == c.ownPage);
}

}  // namespace
}  // namespace sarnel::testing
