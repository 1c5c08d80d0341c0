// The QLT module's side of the scanner: the vendor command, the diagnostics (width adjustment,
// calibration, reading the calibration back), the test pattern modes, the version texts and the
// page bits the calibration tool reads; over the USB bulk pipes as well as directly.
#include <gtest/gtest.h>

#include <cstring>

#include "emulator/ports.h"
#include "emulator/scanner.h"

namespace emulator {
namespace {

std::vector<uint8_t> Block(uint8_t function, uint8_t subfunction, uint8_t parameter = 0) {
  return {'Q', 'X', 'N', 'D', function, 0, subfunction, parameter};
}

class Qlt {
 public:
  explicit Qlt(ScannerConfig config = {}) : scanner(config) {}
  Reply Run(std::vector<uint8_t> cdb, std::vector<uint8_t> out = {}) { return scanner.Execute(Transport::Scsi, cdb, out); }
  uint8_t Diagnose(const std::vector<uint8_t>& block) { return Run({0x1D, 0, 0, 0, 8, 0}, block).status; }
  Reply Results(uint8_t length) { return Run({0x1C, 0, 0, 0, length, 0}); }
  uint8_t SendMode(uint8_t mode) { return Run({0x2A, 0, 0xAE, 0, 0, 8, 0, 0, 2, 0}, {mode, mode}).status; }
  Scanner scanner;
};

int32_t SignedBe32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3]);
}

TEST(Qlt, VendorCommandIsTakenWithoutData) {
  Qlt q;
  Reply r = q.Run({0xDD, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(r.status, kStatusGood);
  EXPECT_TRUE(r.data.empty());
  EXPECT_EQ(DataPhaseOf(std::vector<uint8_t>{0xDD, 0, 0, 0, 0, 0, 0, 0, 0, 0}).phase, Phase::None);
  EXPECT_EQ(DataPhaseOf(std::vector<uint8_t>{0x1D, 0, 0, 0, 8, 0}).phase, Phase::Out);
  EXPECT_EQ(DataPhaseOf(std::vector<uint8_t>{0x1C, 0, 0, 0, 0x13, 0}).length, 19u);
}

TEST(Qlt, WidthAdjustmentTurnsOffAndOnAndShowsInTheCalibrationResult) {
  Qlt q;
  for (uint8_t parameter : {1, 0}) {
    ASSERT_EQ(q.Diagnose(Block(1, 3, parameter)), kStatusGood);
    Reply shortResult = q.Results(8);
    EXPECT_EQ(shortResult.data, (std::vector<uint8_t>{'Q', 'X', 'N', 'D', 1, 0, 3, 0}));
    ASSERT_EQ(q.Diagnose(Block(2, 2)), kStatusGood);
    Reply longResult = q.Results(19);
    ASSERT_EQ(longResult.data.size(), 19u);
    EXPECT_EQ(longResult.data[18], parameter) << int{parameter};
    EXPECT_EQ(q.scanner.QltState().widthAdjustmentDisabled, parameter == 1);
  }
}

TEST(Qlt, CalibrationNeedsSheetsAndChangesTheValuesReadBack) {
  ScannerConfig c;
  c.sheets = 0;
  Qlt q(c);
  ASSERT_EQ(q.Diagnose(Block(2, 2)), kStatusGood);
  Reply factory = q.Results(19);
  EXPECT_EQ(SignedBe32(factory.data, 2), 1000);
  EXPECT_EQ(SignedBe32(factory.data, 6), 0);

  // An empty feeder: paper empty, and no result to receive.
  EXPECT_EQ(q.Diagnose(Block(1, 2)), kStatusCheckCondition);
  EXPECT_EQ(q.scanner.PendingSense(), sense::PaperEmpty());
  EXPECT_EQ(q.Results(8).status, kStatusCheckCondition);
  EXPECT_EQ(q.scanner.PendingSense(), sense::InvalidSequence());

  q.scanner.LoadSheets(2);
  ASSERT_EQ(q.Diagnose(Block(1, 3, 1)), kStatusGood);
  ASSERT_EQ(q.Diagnose(Block(1, 2)), kStatusGood);
  EXPECT_EQ(q.scanner.SheetsInFeeder(), 1u);
  EXPECT_EQ(q.Results(8).data, (std::vector<uint8_t>{'Q', 'X', 'N', 'D', 1, 0, 2, 0}));
  ASSERT_EQ(q.Diagnose(Block(2, 2)), kStatusGood);
  Reply r = q.Results(19);
  ASSERT_EQ(r.data.size(), 19u);
  EXPECT_EQ(r.data[0], 0);
  EXPECT_EQ(r.data[1], 0);
  EXPECT_EQ(SignedBe32(r.data, 2), 1012);
  EXPECT_EQ(SignedBe32(r.data, 6), 36);
  // Negative values come as two's complement.
  EXPECT_EQ((std::vector<uint8_t>(r.data.begin() + 10, r.data.begin() + 14)),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xEE}));
  EXPECT_EQ(SignedBe32(r.data, 14), -24);
  EXPECT_EQ(r.data[18], 1);  // the calibration keeps width adjustment off
  // A short allocation gets the front of the result.
  EXPECT_EQ(q.Results(8).data.size(), 8u);
}

TEST(Qlt, MalformedDiagnosticsAreRefused) {
  Qlt q;
  struct Case {
    const char* what;
    std::vector<uint8_t> cdb;
    std::vector<uint8_t> block;
  } cases[] = {
      {"signature", {0x1D, 0, 0, 0, 8, 0}, {'Q', 'X', 'N', 'X', 1, 0, 3, 0}},
      {"function", {0x1D, 0, 0, 0, 8, 0}, Block(9, 2)},
      {"subfunction", {0x1D, 0, 0, 0, 8, 0}, Block(1, 7)},
      {"parameter", {0x1D, 0, 0, 0, 8, 0}, Block(1, 3, 2)},
      {"byte 5", {0x1D, 0, 0, 0, 8, 0}, {'Q', 'X', 'N', 'D', 1, 1, 3, 0}},
      {"length", {0x1D, 0, 0, 0, 7, 0}, {'Q', 'X', 'N', 'D', 1, 0, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(q.Run(c.cdb, c.block).status, kStatusCheckCondition) << c.what;
    EXPECT_EQ(q.scanner.PendingSense(), sense::InvalidParameter()) << c.what;
  }
  EXPECT_FALSE(q.scanner.QltState().widthAdjustmentDisabled);
}

// A grey page of 1 by 1 inch at 100 dpi from the top left corner of the sheet.
std::vector<uint8_t> ScanGreyInch(Qlt& q) {
  std::vector<uint8_t> data(8 + 136, 0);
  data[7] = 136;
  uint8_t* w = &data[8];
  w[2] = 0, w[3] = 100, w[4] = 0, w[5] = 100;  // 100 dpi
  w[16] = 0x04, w[17] = 0xB0;                  // width 1200
  w[20] = 0x04, w[21] = 0xB0;                  // length 1200
  w[25] = 2;                                   // grey
  w[26] = 8;
  EXPECT_EQ(q.Run({0x24, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(data.size()), 0}, data).status, kStatusGood);
  EXPECT_EQ(q.Run({0x1B, 0, 0, 0, 1, 0}, {0}).status, kStatusGood);
  // 100 x 100 pixels and one byte more asked: the page ends within the read.
  Reply page = q.Run({0x28, 0, 0, 0, 0, 0, 0, 0x27, 0x11, 0});
  EXPECT_EQ(page.data.size(), 10000u);
  return page.data;
}

TEST(Qlt, ModeMakesPagesATestPatternUntilNormalModeComesBack) {
  struct Case {
    uint8_t mode;
    // Grey levels at (5, 5), (55, 5) and (5, 55), in pixels of 1/100 inch.
    uint8_t topLeft, topRight, lowerLeft;
  } cases[] = {
      {kQltModeQlt, 0x00, 0xFF, 0x00},       // upright bars
      {kQltModeFrontEnd, 0x00, 0x00, 0x24},  // bands across
      {kQltModeCamera, 0x40, 0xC0, 0xC0},    // chequer board
  };
  ScannerConfig c;
  c.sheets = 10;
  Qlt q(c);
  const std::vector<uint8_t> document = ScanGreyInch(q);
  for (const Case& k : cases) {
    ASSERT_EQ(q.SendMode(k.mode), kStatusGood);
    EXPECT_EQ(q.scanner.QltMode(), k.mode);
    std::vector<uint8_t> page = ScanGreyInch(q);
    ASSERT_EQ(page.size(), 10000u);
    EXPECT_EQ(page[5 * 100 + 5], k.topLeft) << int{k.mode};
    EXPECT_EQ(page[5 * 100 + 55], k.topRight) << int{k.mode};
    EXPECT_EQ(page[55 * 100 + 5], k.lowerLeft) << int{k.mode};
  }
  ASSERT_EQ(q.SendMode(kQltModeNormal), kStatusGood);
  std::vector<uint8_t> again = ScanGreyInch(q);
  // Plain paper left of the sheet's label, as on the first page.
  EXPECT_EQ(again[98 * 100 + 2], document[98 * 100 + 2]);
  EXPECT_GT(again[98 * 100 + 2], 0xF0);

  // Unknown modes and unequal mode bytes are refused.
  EXPECT_EQ(q.SendMode(3), kStatusCheckCondition);
  EXPECT_EQ(q.Run({0x2A, 0, 0xAE, 0, 0, 8, 0, 0, 2, 0}, {0xFF, 0x00}).status, kStatusCheckCondition);
  EXPECT_EQ(q.scanner.PendingSense(), sense::InvalidParameter());
  EXPECT_EQ(q.scanner.QltMode(), kQltModeNormal);
}

TEST(Qlt, PageBitsAreOnInTheDefaultScannerAndCanBeTurnedOff) {
  auto inquire = [](Scanner& s, uint8_t page, uint8_t length) {
    return s.Execute(Transport::Scsi, std::vector<uint8_t>{0x12, 1, page, 0, length, 0}, {}).data;
  };
  Scanner on;
  auto d0 = inquire(on, 0xD0, 64);
  auto f1 = inquire(on, 0xF1, 56);
  EXPECT_EQ(d0[14] & 0xC0, 0xC0);
  EXPECT_EQ(f1[4] & 0x0E, 0x0E);
  EXPECT_EQ(f1[5] & 0x10, 0x10);
  EXPECT_EQ(f1[4] & 0x40, 0x40);  // duplex as before

  ScannerConfig c;
  c.qltCalibration = false;
  c.qltTestPatterns = 0x02;  // the front end's pattern only
  c.qltClock = false;
  Scanner off(c);
  d0 = inquire(off, 0xD0, 64);
  f1 = inquire(off, 0xF1, 56);
  EXPECT_EQ(d0[14] & 0xC0, 0);
  EXPECT_EQ(f1[4] & 0x0E, 0x04);
  EXPECT_EQ(f1[5] & 0x10, 0);
}

TEST(Qlt, PresetVersionTextsFitTenBytes) {
  ScannerConfig c = QltScannerConfig();
  EXPECT_EQ(c.product, "TX-400Q QLT");
  Scanner s(c);
  for (uint8_t qualifier = 0; qualifier <= 4; ++qualifier) {
    Reply r = s.Execute(Transport::Scsi, std::vector<uint8_t>{0x28, 0, 0xAD, 0, 0, qualifier, 0, 0, 10, 0}, {});
    EXPECT_EQ(r.status, kStatusGood);
    EXPECT_GE(r.data.size(), 1u);
    EXPECT_LE(r.data.size(), 10u) << int{qualifier};
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), c.deviceStrings[qualifier]);
  }
}

// Over the bulk pipes: the diagnostic block goes out after the command block, the result comes
// in before the status block, and both land in the command record.
TEST(Qlt, DiagnosticsTravelOverTheBulkPipes) {
  auto scanner = std::make_shared<Scanner>();
  UsbFunction usb(scanner);
  auto command = [&](std::vector<uint8_t> cdb) {
    std::vector<uint8_t> block(kUsbCommandBlockSize, 0);
    std::memcpy(block.data(), "QXNC", 4);
    std::copy(cdb.begin(), cdb.end(), block.begin() + kUsbCdbOffset);
    return usb.Write(block).status;
  };
  ASSERT_EQ(command({0x1D, 0, 0, 0, 8, 0}), IoStatus::Done);
  EXPECT_FALSE(usb.HasPending());  // waiting for the block
  auto block = Block(1, 3, 1);
  ASSERT_EQ(usb.Write(block).status, IoStatus::Done);
  uint8_t status[kUsbStatusBlockSize] = {};
  ASSERT_EQ(usb.Read(status).transferred, kUsbStatusBlockSize);
  EXPECT_EQ(status[kUsbStatusOffset], kStatusGood);

  ASSERT_EQ(command({0x1C, 0, 0, 0, 8, 0}), IoStatus::Done);
  uint8_t result[8] = {};
  ASSERT_EQ(usb.Read(result).transferred, 8u);
  EXPECT_EQ(std::memcmp(result, "QXND", 4), 0);
  ASSERT_EQ(usb.Read(status).transferred, kUsbStatusBlockSize);

  auto records = scanner->Commands();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].cdb, (std::vector<uint8_t>{0x1D, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(records[0].dataOut, block);
  EXPECT_EQ(records[1].dataIn, 8u);
}

}  // namespace
}  // namespace emulator
