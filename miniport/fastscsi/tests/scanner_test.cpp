// The scanner behind Tolvane: a scan job and one page read in 64 KB pieces give what the same
// commands give on the scanner's own SCSI path, on a PCI and an ISA board.
#include <cstring>

#include "emulator/scsibus/scan_job.h"
#include "helpers.h"

namespace tolvane_test {
namespace {

namespace scanjob = emulator::scsibus::scanjob;
using scanjob::Bytes;
using scanjob::Seen;

class ScannerTest : public ScanningTest {
 protected:
  // One command through the port and the miniport; the data lies on pages apart, so each
  // piece goes as a scatter-gather list.
  Seen Tolvane(const Bytes& cdb, const Bytes& out, uint32_t in) {
    const uint32_t bytes = in ? in : static_cast<uint32_t>(out.size());
    const ULONG pages = (bytes + scsiport::kPageSize - 1) / scsiport::kPageSize;
    SCSI_REQUEST_BLOCK* srb = bytes ? Paged(2, {}, pages, !in) : port_->NewScsiSrb(0, 2, 0, {}, 0);
    srb->CdbLength = static_cast<UCHAR>(cdb.size());
    std::memcpy(srb->Cdb, cdb.data(), cdb.size());
    if (bytes) {
      srb->DataTransferLength = bytes;
      if (!in) std::memcpy(srb->DataBuffer, out.data(), out.size());
    }
    Seen s;
    const UCHAR status = port_->Execute(0, srb);
    s.status =
        SRB_STATUS(status) == SRB_STATUS_SUCCESS || SRB_STATUS(status) == SRB_STATUS_DATA_OVERRUN ? 0 : srb->ScsiStatus;
    if (in) s.data = DataOf(srb);
    port_->FreeSrb(srb);
    return s;
  }
};

TEST_F(ScannerTest, PageReadInPiecesEqualsTheScannersOwnPage) {
  for (BoardKind kind : {BoardKind::Pci1200, BoardKind::Isa}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TearDown();
    SetUp();
    emulator::ScannerConfig config;
    config.sheets = 1;
    auto own = std::make_shared<emulator::Scanner>(config);
    auto behind = std::make_shared<emulator::Scanner>(config);
    FastBoard& board = Board(Kind(kind));
    board.bus().Attach(2, std::make_shared<emulator::scsibus::ScannerTarget>(behind));
    ASSERT_EQ(Load(), STATUS_SUCCESS);
    ASSERT_FALSE(port_->adapter(0).inquiry[2].empty());
    EXPECT_EQ(Ext().deviceType[2], 6);

    Tolvane({0x00, 0, 0, 0, 0, 0}, {}, 0);  // the unit attention of the start-up's bus reset
    const scanjob::Compared c = scanjob::Compare(
        *own, [this](const Bytes& cdb, const Bytes& out, uint32_t in) { return Tolvane(cdb, out, in); });
    for (size_t i = 0; i < c.own.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(c.other[i].status, c.own[i].status);
      EXPECT_EQ(c.other[i].data, c.own[i].data);
    }
    EXPECT_EQ(c.differingPiece, -1);
    EXPECT_EQ(c.ownPage.size(), scanjob::kPageBytes);
    EXPECT_TRUE(c.otherPage == c.ownPage);
    EXPECT_EQ(board.bus().AgreementOf(7, 2).offset, 15) << "the scanner runs synchronously";
  }
}

}  // namespace
}  // namespace tolvane_test
