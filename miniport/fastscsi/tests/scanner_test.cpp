// The scanner behind Tolvane: a scan job and one page read in 64 KB pieces give what the same
// commands give on the scanner's own SCSI path, on a PCI and an ISA board.
#include <cstring>

#include "emulator/ports.h"
#include "helpers.h"

namespace tolvane_test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Seen {
  uint8_t status = 0;
  Bytes data;
};

class ScannerTest : public TolvaneTest {
 protected:
  void SetUp() override {
    TolvaneTest::SetUp();
    options_.scanOnInitialize = true;
  }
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
    s.status = SRB_STATUS(status) == SRB_STATUS_SUCCESS || SRB_STATUS(status) == SRB_STATUS_DATA_OVERRUN
                   ? 0
                   : srb->ScsiStatus;
    if (in) s.data = DataOf(srb);
    port_->FreeSrb(srb);
    return s;
  }
  static Seen Direct(emulator::Scanner& scanner, const Bytes& cdb, const Bytes& out, uint32_t in) {
    Bytes buffer = in ? Bytes(in) : out;
    const emulator::ScsiExchange ex = emulator::ExecuteScsi(scanner, cdb, in != 0, buffer.empty() ? nullptr : buffer.data(),
                                                            static_cast<uint32_t>(buffer.size()), true);
    Seen s;
    s.status = ex.status;
    if (in) s.data.assign(buffer.begin(), buffer.begin() + ex.transferred);
    return s;
  }
};

Bytes SetWindow() {
  Bytes data(8 + 136, 0);
  data[7] = 136;
  uint8_t* w = &data[8];
  w[2] = w[4] = 200 >> 8;  // 200 dpi
  w[3] = w[5] = 200 & 0xFF;
  w[16] = w[20] = 4800 >> 8;  // 4 by 4 inches
  w[17] = w[21] = 4800 & 0xFF;
  w[25] = 2;  // grey
  w[26] = 8;
  return data;
}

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
    const Bytes window = SetWindow();
    struct Command {
      Bytes cdb, out;
      uint32_t in;
    };
    const std::vector<Command> job = {
        {{0x00, 0, 0, 0, 0, 0}, {}, 0},
        {{0x12, 0, 0, 0, 96, 0}, {}, 96},
        {{0x24, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(window.size()), 0}, window, 0},
        {{0x31, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {}, 0},
        {{0x1B, 0, 0, 0, 1, 0}, {0x00}, 0},
    };
    for (size_t i = 0; i < job.size(); ++i) {
      SCOPED_TRACE(i);
      const Seen a = Direct(*own, job[i].cdb, job[i].out, job[i].in);
      const Seen b = Tolvane(job[i].cdb, job[i].out, job[i].in);
      EXPECT_EQ(b.status, a.status);
      EXPECT_EQ(b.data, a.data);
    }
    constexpr uint32_t kPiece = 64 * 1024;
    const Bytes read = {0x28, 0, 0, 0, 0, 0, kPiece >> 16, (kPiece >> 8) & 0xFF, kPiece & 0xFF, 0};
    Bytes pageOwn, pageBus;
    for (int piece = 0; piece < 40; ++piece) {
      const Seen a = Direct(*own, read, {}, kPiece);
      const Seen b = Tolvane(read, {}, kPiece);
      ASSERT_EQ(b.status, a.status) << piece;
      pageOwn.insert(pageOwn.end(), a.data.begin(), a.data.end());
      pageBus.insert(pageBus.end(), b.data.begin(), b.data.end());
      if (a.status != 0) break;
    }
    EXPECT_EQ(pageOwn.size(), 800u * 800);  // 4 by 4 inches of grey at 200 dpi
    EXPECT_TRUE(pageBus == pageOwn);
    EXPECT_EQ(board.bus().AgreementOf(7, 2).offset, 15) << "the scanner runs synchronously";
  }
}

}  // namespace
}  // namespace tolvane_test
