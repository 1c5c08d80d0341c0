// The scanner's USB framing and SCSI target: command blocks, data phases from the CDB, status
// blocks, autosense, and the fault script's effect on each.
#include <gtest/gtest.h>

#include <cstring>

#include "emulator/ports.h"

namespace emulator {
namespace {

std::vector<uint8_t> CommandBlock(std::vector<uint8_t> cdb) {
  std::vector<uint8_t> b(31, 0);
  std::memcpy(b.data(), "QXNC", 4);
  std::copy(cdb.begin(), cdb.end(), b.begin() + 19);
  return b;
}

struct UsbHost {
  std::shared_ptr<Scanner> scanner = std::make_shared<Scanner>();
  UsbFunction usb{scanner};

  IoResult Write(const std::vector<uint8_t>& bytes) { return usb.Write(bytes); }
  std::vector<uint8_t> Read(size_t n, IoStatus expect = IoStatus::Done) {
    std::vector<uint8_t> b(n);
    IoResult r = usb.Read(b);
    EXPECT_EQ(r.status, expect);
    b.resize(r.transferred);
    return b;
  }
};

TEST(UsbFraming, TestUnitReadyAnswersGoodStatusBlock) {
  UsbHost h;
  ASSERT_EQ(h.Write(CommandBlock({0, 0, 0, 0, 0, 0})).status, IoStatus::Done);
  auto status = h.Read(13);
  ASSERT_EQ(status.size(), 13u);
  EXPECT_EQ(std::memcmp(status.data(), "QXNS", 4), 0);
  EXPECT_EQ(status[9], kStatusGood);
  h.Read(13, IoStatus::NothingPending);
}

TEST(UsbFraming, InquiryDataThenStatusAndShortReadsKeepTheRest) {
  UsbHost h;
  h.Write(CommandBlock({0x12, 0, 0, 0, 0x60, 0}));
  auto first = h.Read(40);
  auto rest = h.Read(200);  // a read never spans into the status block
  ASSERT_EQ(first.size(), 40u);
  ASSERT_EQ(rest.size(), 56u);
  EXPECT_EQ(first[0], 0x06);
  EXPECT_EQ(std::string(first.begin() + 8, first.begin() + 16), "PELMO   ");
  EXPECT_EQ(h.Read(13)[9], kStatusGood);
}

TEST(UsbFraming, PageF1IsFiftySixBytesForAnAllocationOfSixtyFour) {
  UsbHost h;
  h.Write(CommandBlock({0x12, 0x01, 0xF1, 0, 0x40, 0}));
  auto page = h.Read(56);
  ASSERT_EQ(page.size(), 56u);
  EXPECT_EQ(page[1], 0xF1);
  EXPECT_EQ(page[4] & 0x40, 0x40);  // duplex
  EXPECT_EQ((page[10] >> 4) & 7, 3);
  auto status = h.Read(13);
  EXPECT_EQ(status.size(), 13u);
}

TEST(UsbFraming, CheckConditionKeepsSenseUntilRequestSense) {
  UsbHost h;
  h.scanner->QueueCheckCondition(sense::PaperJam());
  h.Write(CommandBlock({0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(h.Read(13)[9], kStatusCheckCondition);
  h.Write(CommandBlock({0x03, 0, 0, 0, 0x12, 0}));
  auto s = h.Read(18);
  ASSERT_EQ(s.size(), 18u);
  EXPECT_EQ(s[0], 0x70);
  EXPECT_EQ(s[2], 0x03);
  EXPECT_EQ(s[12], 0xD0);
  EXPECT_EQ(s[13], 0x01);
  EXPECT_EQ(h.Read(13)[9], kStatusGood);
  EXPECT_TRUE(h.scanner->PendingSense().IsNone());
}

TEST(UsbFraming, BusyAndCheckConditionStillSendAnEmptyInPhase) {
  UsbHost h;
  h.scanner->QueueBusy(1);
  h.Write(CommandBlock({0x12, 0, 0, 0, 0x60, 0}));
  EXPECT_EQ(h.Read(96).size(), 0u);  // zero-length data transfer
  EXPECT_EQ(h.Read(13)[9], kStatusBusy);
}

TEST(UsbFraming, OutPhaseRunsTheCommandWhenAllDataArrived) {
  UsbHost h;
  // MODE SELECT(6) announces 9 bytes; the status comes only after the ninth.
  h.Write(CommandBlock({0x15, 0x10, 0, 0, 9, 0}));
  h.Read(13, IoStatus::NothingPending);
  h.Write({0, 0, 0, 0, 0x27});
  h.Read(13, IoStatus::NothingPending);
  h.Write({3, 0, 0x80, 0});
  EXPECT_EQ(h.Read(13).size(), 13u);
  auto records = h.scanner->Commands();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].dataOut, (std::vector<uint8_t>{0, 0, 0, 0, 0x27, 3, 0, 0x80, 0}));
}

TEST(UsbFraming, GarbageIsNoCommand) {
  UsbHost h;
  auto block = CommandBlock({0, 0, 0, 0, 0, 0});
  block[0] = 'X';
  h.Write(block);
  h.Read(13, IoStatus::NothingPending);
  EXPECT_TRUE(h.scanner->Commands().empty());
}

struct FramingFault {
  const char* name;
  Fault fault;
  std::vector<uint8_t> cdb;
  size_t dataRead;            // what the host reads in the data phase (0: none)
  size_t expectData;          // bytes it gets
  IoStatus statusRead;        // how the status read ends
  size_t expectStatusLength;  // bytes it gets
  bool signatureOk;
};

Fault MakeFault(FaultKind kind, uint32_t length = 0, DisconnectPoint point = DisconnectPoint::AtCommand) {
  Fault f;
  f.kind = kind;
  f.length = length;
  f.point = point;
  return f;
}

class UsbFaults : public ::testing::TestWithParam<FramingFault> {};

TEST_P(UsbFaults, ShapeTheAnswer) {
  const FramingFault& c = GetParam();
  UsbHost h;
  h.scanner->AddFault(c.fault);
  IoResult w = h.Write(CommandBlock(c.cdb));
  if (c.fault.kind == FaultKind::Disconnect && c.fault.point != DisconnectPoint::BeforeStatus) {
    if (c.fault.point == DisconnectPoint::AtCommand) {
      EXPECT_EQ(w.status, IoStatus::Gone);
    }
    h.Read(13, IoStatus::Gone);
    EXPECT_FALSE(h.scanner->Connected());
    return;
  }
  if (c.dataRead) {
    EXPECT_EQ(h.Read(c.dataRead).size(), c.expectData);
  }
  auto status = h.Read(64, c.statusRead);
  EXPECT_EQ(status.size(), c.expectStatusLength);
  if (status.size() >= 4) {
    EXPECT_EQ(std::memcmp(status.data(), "QXNS", 4) == 0, c.signatureOk);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, UsbFaults,
    ::testing::Values(
        FramingFault{"short_data", MakeFault(FaultKind::ShortData, 10), {0x12, 0, 0, 0, 0x60, 0}, 96, 10,
                     IoStatus::Done, 13, true},
        FramingFault{"bad_signature", MakeFault(FaultKind::BadStatusSignature), {0, 0, 0, 0, 0, 0}, 0, 0,
                     IoStatus::Done, 13, false},
        FramingFault{"short_status", MakeFault(FaultKind::StatusLength, 12), {0, 0, 0, 0, 0, 0}, 0, 0,
                     IoStatus::Done, 12, true},
        FramingFault{"long_status", MakeFault(FaultKind::StatusLength, 20), {0, 0, 0, 0, 0, 0}, 0, 0,
                     IoStatus::Done, 20, true},
        FramingFault{"disconnect_at_command", MakeFault(FaultKind::Disconnect, 0, DisconnectPoint::AtCommand),
                     {0, 0, 0, 0, 0, 0}, 0, 0, IoStatus::Gone, 0, false},
        FramingFault{"disconnect_before_data", MakeFault(FaultKind::Disconnect, 0, DisconnectPoint::BeforeData),
                     {0x12, 0, 0, 0, 0x60, 0}, 0, 0, IoStatus::Gone, 0, false},
        FramingFault{"disconnect_before_status",
                     MakeFault(FaultKind::Disconnect, 0, DisconnectPoint::BeforeStatus), {0x12, 0, 0, 0, 0x60, 0}, 96,
                     96, IoStatus::Gone, 0, false}),
    [](const ::testing::TestParamInfo<FramingFault>& i) { return std::string(i.param.name); });

TEST(FaultScript, BusyRunCountsAnswersAndSkipLetsCommandsThrough) {
  Scanner s;
  Fault f;
  f.kind = FaultKind::Busy;
  f.opcode = 0x00;
  f.skip = 1;
  f.times = 3;
  s.AddFault(f);
  std::vector<uint8_t> tur(6, 0);
  std::vector<uint8_t> statuses;
  for (int i = 0; i < 6; ++i) statuses.push_back(s.Execute(Transport::Usb, tur, {}).status);
  EXPECT_EQ(statuses, (std::vector<uint8_t>{0, 8, 8, 8, 0, 0}));
  // Another operation code is not counted.
  EXPECT_EQ(s.Execute(Transport::Usb, std::vector<uint8_t>{0x12, 0, 0, 0, 0x60, 0}, {}).status, kStatusGood);
}

TEST(FaultScript, BusyKeepsThePendingSense) {
  Scanner s;
  s.QueueCheckCondition(sense::CoverOpen());
  std::vector<uint8_t> tur(6, 0);
  EXPECT_EQ(s.Execute(Transport::Usb, tur, {}).status, kStatusCheckCondition);
  s.QueueBusy(1);
  EXPECT_EQ(s.Execute(Transport::Usb, tur, {}).status, kStatusBusy);
  EXPECT_EQ(s.PendingSense(), sense::CoverOpen());
  EXPECT_EQ(s.Execute(Transport::Usb, tur, {}).status, kStatusGood);
  EXPECT_TRUE(s.PendingSense().IsNone());
}

TEST(FaultScript, PowerOnResetIsReportedOnceButNotToInquiry) {
  ScannerConfig c;
  c.powerOnReset = true;
  Scanner s(c);
  EXPECT_EQ(s.Execute(Transport::Usb, std::vector<uint8_t>{0x12, 0, 0, 0, 0x60, 0}, {}).status, kStatusGood);
  EXPECT_EQ(s.Execute(Transport::Usb, std::vector<uint8_t>(6, 0), {}).status, kStatusCheckCondition);
  EXPECT_EQ(s.PendingSense(), sense::PowerReset());
  EXPECT_EQ(s.Execute(Transport::Usb, std::vector<uint8_t>(6, 0), {}).status, kStatusGood);
}

TEST(Inquiry, PagesCarryTheFieldsTheDriverReads) {
  ScannerConfig c;
  c.duplex = false;
  c.colour = false;
  c.headerAfterFirstPiece = true;
  c.frontImprinter = false;
  c.backImprinter = true;
  Scanner s(c);
  auto page = [&](uint8_t code, uint8_t alloc) {
    return s.Execute(Transport::Scsi, std::vector<uint8_t>{0x12, 1, code, 0, alloc, 0}, {}).data;
  };
  auto list = page(0x00, 0xFF);
  EXPECT_EQ(std::vector<uint8_t>(list.begin() + 4, list.end()), (std::vector<uint8_t>{0x00, 0xD0, 0xD4, 0xF1}));
  auto d0 = page(0xD0, 0x40);
  ASSERT_EQ(d0.size(), 64u);
  EXPECT_EQ(d0[13] & 0x80, 0x80);
  EXPECT_EQ(d0[16] & 0x80, 0);
  EXPECT_EQ(d0[17] & 0x20, 0x20) << "JPEG in the scanner";
  EXPECT_EQ(d0[18] & 0x80, 0x80) << "with a choice of subsampling";
  EXPECT_EQ(d0[30], 0x11);
  EXPECT_EQ(d0[5], 0) << "feature bits (bit 7 automatic deskew), none offered by default";
  auto f1 = page(0xF1, 0x40);
  ASSERT_EQ(f1.size(), 56u);
  EXPECT_EQ(f1[4] & 0x40, 0);
  // The widest and longest page, big-endian 1/1200 inch: 12.25 by 40 inches.
  EXPECT_EQ((std::vector<uint8_t>(f1.begin() + 12, f1.begin() + 20)),
            (std::vector<uint8_t>{0, 0, 14700 >> 8, 14700 & 0xFF, 0, 0, 48000 >> 8, 48000 & 0xFF}));
  EXPECT_EQ(f1[40], 0x03);  // 500 and 600 dpi
  EXPECT_EQ(f1[41], 0xFE);  // 100 to 480 dpi
  auto d4 = page(0xD4, 0xFF);
  ASSERT_EQ(d4.size(), 255u);
  EXPECT_EQ(d4[4] & 0x90, 0x10);
  EXPECT_EQ(d4[87], 41);
  // A scanner without JPEG says so.
  c.jpeg = false;
  Scanner plain(c);
  const auto plainD0 = plain.Execute(Transport::Scsi, std::vector<uint8_t>{0x12, 1, 0xD0, 0, 0x40, 0}, {}).data;
  ASSERT_EQ(plainD0.size(), 64u);
  EXPECT_EQ(plainD0[17] & 0x20, 0);
  EXPECT_EQ(plainD0[18] & 0x80, 0);
  // An unknown page is a check condition with an invalid field.
  EXPECT_EQ(s.Execute(Transport::Scsi, std::vector<uint8_t>{0x12, 1, 0x99, 0, 0xFF, 0}, {}).status,
            kStatusCheckCondition);
  EXPECT_EQ(s.PendingSense(), sense::InvalidField());
}

TEST(Inquiry, ExtraBitsOfferWhatTheDefaultScannerDoesNot) {
  ScannerConfig c;
  c.extraPageBits = {{0xD0, 14, 0x08}, {0xF1, 9, 0x02}, {0xD0, 12, 0x07}, {0xD0, 200, 0xFF}};
  Scanner plain{ScannerConfig{}}, offering(c);
  auto page = [](Scanner& s, uint8_t code) {
    return s.Execute(Transport::Scsi, std::vector<uint8_t>{0x12, 1, code, 0, 0xFF, 0}, {}).data;
  };
  auto d0 = page(offering, 0xD0), d0plain = page(plain, 0xD0);
  ASSERT_EQ(d0.size(), 64u);  // a byte beyond the page changes nothing
  EXPECT_EQ(d0[14], d0plain[14] | 0x08);
  EXPECT_EQ(d0[12], 0x07);
  d0[14] = d0plain[14];
  d0[12] = d0plain[12];
  EXPECT_EQ(d0, d0plain);  // nothing else moved
  auto f1 = page(offering, 0xF1);
  EXPECT_EQ(f1[9], page(plain, 0xF1)[9] | 0x02);
}

TEST(ScsiTarget, AutosenseHandsOverTheSenseAndClearsIt) {
  Scanner s;
  s.QueueCheckCondition(Sense::Triple(0x04, 0xD0, 0x05));
  uint8_t buf[96];
  auto ex = ExecuteScsi(s, std::vector<uint8_t>{0x12, 0, 0, 0, 0x60, 0}, true, buf, sizeof buf, true);
  EXPECT_EQ(ex.status, kStatusCheckCondition);
  ASSERT_TRUE(ex.autosense.has_value());
  EXPECT_EQ(*ex.autosense, Sense::Triple(0x04, 0xD0, 0x05));
  EXPECT_TRUE(s.PendingSense().IsNone());
}

TEST(ScsiTarget, InPhaseIsBoundByTheHostBuffer) {
  Scanner s;
  uint8_t buf[20];
  auto ex = ExecuteScsi(s, std::vector<uint8_t>{0x12, 0, 0, 0, 0x60, 0}, true, buf, sizeof buf, true);
  EXPECT_EQ(ex.status, kStatusGood);
  EXPECT_EQ(ex.transferred, 20u);
  EXPECT_EQ(s.Commands().back().dataIn, 20u);
}

TEST(ScsiTarget, DisconnectedDeviceIsGone) {
  Scanner s;
  s.Disconnect();
  uint8_t buf[18];
  EXPECT_TRUE(ExecuteScsi(s, std::vector<uint8_t>{3, 0, 0, 0, 18, 0}, true, buf, 18, true).gone);
  s.Reconnect();
  EXPECT_FALSE(ExecuteScsi(s, std::vector<uint8_t>{3, 0, 0, 0, 18, 0}, true, buf, 18, true).gone);
}

TEST(Sense, BytesRoundTrip) {
  Sense e = Sense::EndOfPage(1234);
  auto b = e.Bytes();
  EXPECT_EQ(b[0], 0xF0);
  EXPECT_EQ(b[2], 0x40);
  EXPECT_EQ(b[5], 1234 >> 8);
  EXPECT_EQ(b[6], 1234 & 0xFF);
  EXPECT_EQ(Sense::Parse(b.data()), e);
}

}  // namespace
}  // namespace emulator
