// The scan session against the scanner emulator through the escape calls: starting and
// stopping jobs, sheets of one and two windows, sheet counts, paper and job ends, busy answers,
// cancelling, and the session's answers outside its states.
#include <algorithm>

#include "DriverStatus.h"
#include "driver_fixture.h"

namespace {

using emulator::Fault;
using emulator::FaultKind;
using emulator::Sense;

// A gray window of 2.5 by 2 inches at 300 dpi streamed as the scanner sends it (the client
// asked for the scanner's JPEG).
WindowSpec Streamed(BYTE number) {
  WindowSpec w;
  w.number = number;
  w.xres = w.yres = 300;
  w.width = 3000;
  w.length = 2400;
  w.composition = 2;
  w.compression = 0x81;
  return w;
}
// A bilevel window streamed raw: 200 pixels in rows of 32-bit words (28 bytes), 100 lines.
constexpr size_t kRawPageBytes = 28 * 100;
WindowSpec Raw(BYTE number) {
  WindowSpec w;
  w.number = number;
  return w;
}

class Session : public ::testing::Test {
 protected:
  explicit Session(uint32_t sheets = 3) : f_(kUsbPort, WithSheets(sheets)) { f_.Open(); }
  void Start(int32_t sheets, const std::vector<WindowSpec>& windows, BYTE flags = 0) {
    ASSERT_EQ(f_.SetSettings(SettingsBlock(sheets, windows, flags)), S_OK);
    ASSERT_EQ(f_.Scan(0), S_OK);
    ASSERT_EQ(f_.driver().SessionState(), kSessionStarted);
  }
  size_t Count(const std::string& name) {
    auto names = f_.CommandNames();
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
  }
  DriverFixture f_;
};

TEST_F(Session, ImageRequestsOutsideASessionAreRefused) {
  Bytes piece;
  EXPECT_EQ(f_.Piece(0, 100, &piece), kActive);
  EXPECT_TRUE(piece.empty());
  Start(1, {Raw(0)});
  // A window that is not in the settings block.
  EXPECT_EQ(f_.Piece(1, 100, &piece), E_INVALIDARG);
  EXPECT_TRUE(piece.empty());
  // A second start and new settings are refused while the session runs.
  EXPECT_EQ(f_.Scan(0), kActive);
  EXPECT_EQ(f_.SetSettings(SettingsBlock(1, {Raw(0)})), kActive);
}

TEST_F(Session, StartSendsTheJobThenTheFirstImageRequestScans) {
  f_.scanner().ClearCommands();
  Start(1, {Raw(0)});
  // The reset of any earlier job, multifeed, front imprinter, sheets, windows, paper in.
  EXPECT_EQ(f_.CommandNames(), (std::vector<std::string>{"MODE 20", "MODE 80", "SEND AE", "SEND EC", "SEND ED",
                                                         "MODE 00", "WINDOW", "LOAD"}));
  f_.scanner().ClearCommands();
  Bytes image = f_.ReadImage(0);
  EXPECT_EQ(image.size(), kRawPageBytes);
  auto names = f_.CommandNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "SCAN");
  EXPECT_EQ(Count("SCAN"), 1u);
  // The one sheet of the job ends the session.
  EXPECT_EQ(f_.driver().SessionState(), kSessionIdle);
  EXPECT_EQ(names[names.size() - 2], "MODE 20");
  EXPECT_EQ(names.back(), "MODE 80");
}

TEST_F(Session, ASettingsBlockWithoutWindowsSendsTheBareWindowHeader) {
  ASSERT_EQ(f_.SetSettings(SettingsBlock(1, {})), S_OK);
  f_.scanner().ClearCommands();
  // The scanner hears SET WINDOW with the 8-byte header alone and judges it: this one refuses
  // it as an invalid parameter, which the start reports, not a lost device.
  EXPECT_EQ(f_.Scan(0), DriverStatus::kIncorrectHardwareSetting);
  EXPECT_EQ(f_.driver().SessionState(), kSessionIdle);
  const auto commands = f_.Commands();
  auto window = std::find_if(commands.begin(), commands.end(), [](const auto& c) { return c.opcode() == 0x24; });
  ASSERT_NE(window, commands.end());
  ASSERT_GE(window->cdb.size(), 10u);
  EXPECT_EQ(std::vector<uint8_t>(window->cdb.begin(), window->cdb.begin() + 10),
            (std::vector<uint8_t>{0x24, 0, 0, 0, 0, 0, 0, 0, 0x08, 0}));
  EXPECT_EQ(window->dataOut, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0x88}));
  const auto names = f_.CommandNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "LOAD"), 0) << "the start stops at the refused windows";
}

TEST_F(Session, DuplexSheetsAreScannedOnceForBothWindows) {
  Start(2, {Raw(0x00), Raw(0x40)});
  f_.scanner().ClearCommands();
  // Either window may come first; the first request of a sheet scans it.
  Bytes back = f_.ReadImage(0x40);
  EXPECT_FALSE(back.empty());
  EXPECT_EQ(f_.driver().SessionState(), kSessionPageDue);
  Bytes front = f_.ReadImage(0x00);
  EXPECT_FALSE(front.empty());
  EXPECT_EQ(Count("SCAN"), 1u);
  // The sheet is complete, another one is due.
  EXPECT_EQ(f_.driver().SessionState(), kSessionStarted);
  EXPECT_EQ(f_.driver().SheetsDelivered(), 1u);
  f_.ReadImage(0x00);
  EXPECT_EQ(Count("SCAN"), 2u);
  EXPECT_EQ(f_.driver().SessionState(), kSessionPageDue);
  f_.ReadImage(0x40);
  // The second sheet was the last one of the job.
  EXPECT_EQ(f_.driver().SessionState(), kSessionIdle);
  // The scan sent both windows, in ascending order.
  for (const auto& c : f_.Commands()) {
    if (c.opcode() == 0x1B) {
      EXPECT_EQ(c.dataOut, (Bytes{0x00, 0x40}));
    }
  }
}

TEST_F(Session, TheWindowListIsSorted) {
  ASSERT_EQ(f_.SetSettings(SettingsBlock(1, {Raw(0x40), Raw(0x00)})), S_OK);
  ASSERT_EQ(f_.Scan(0), S_OK);
  f_.ReadImage(0x40);
  for (const auto& c : f_.Commands()) {
    if (c.opcode() == 0x1B) {
      EXPECT_EQ(c.dataOut, (Bytes{0x00, 0x40}));
    }
  }
}

struct SheetCountCase {
  int32_t count;
  BYTE control;            // MODE SELECT after the imprinter settings
  int sheetsBeforeIdle;    // -1: the session does not end by count
};

class SheetCounts : public Session, public ::testing::WithParamInterface<SheetCountCase> {
 protected:
  SheetCounts() : Session(5) {}
};

TEST_P(SheetCounts, EndTheSessionOnlyWhenCounted) {
  const SheetCountCase& c = GetParam();
  f_.scanner().ClearCommands();
  Start(c.count, {Raw(0)});
  bool sawControl = false;
  for (const auto& r : f_.Commands())
    if (r.opcode() == 0x15 && r.dataOut.size() > 7 && (r.dataOut[7] == 0x40 || r.dataOut[7] == 0x00)) {
      EXPECT_EQ(r.dataOut[7], c.control);
      sawControl = true;
    }
  EXPECT_TRUE(sawControl);
  for (int sheet = 1; sheet <= 4; ++sheet) {
    f_.ReadImage(0);
    const bool idle = c.sheetsBeforeIdle >= 0 && sheet >= c.sheetsBeforeIdle;
    EXPECT_EQ(f_.driver().SessionState(), idle ? kSessionIdle : kSessionStarted) << "after sheet " << sheet;
    if (idle) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, SheetCounts,
                         ::testing::Values(SheetCountCase{1, 0x00, 1}, SheetCountCase{3, 0x00, 3},
                                           // All sheets: the feeder's end ends the job, not a count.
                                           SheetCountCase{0, 0x40, -1}, SheetCountCase{-1, 0x40, -1}),
                         [](const auto& i) {
                           return i.param.count < 0 ? std::string("count_minus") + std::to_string(-i.param.count)
                                                    : "count_" + std::to_string(i.param.count);
                         });

TEST_F(Session, AllSheetsRunUntilTheFeederIsEmpty) {
  // The emulator holds three sheets; the fourth scan reports the end of the job, a success code.
  Start(-1, {Raw(0)});
  for (int sheet = 0; sheet < 3; ++sheet) {
    HRESULT last = E_FAIL;
    f_.ReadImage(0, 65536, &last);
    EXPECT_EQ(last, S_OK);
  }
  Bytes piece;
  EXPECT_EQ(f_.Piece(0, 4096, &piece), DriverStatus::kEndOfMedia);
  EXPECT_TRUE(piece.empty());
  EXPECT_EQ(f_.driver().SessionState(), kSessionStarted);
  // The status escape names it.
  EXPECT_EQ(f_.Status() & 0xFF, 9);
  EXPECT_EQ(f_.Scan(4), S_OK);
  EXPECT_EQ(f_.driver().SessionState(), kSessionIdle);
}

class EmptyFeeder : public Session {
 protected:
  EmptyFeeder() : Session(0) {}
};

TEST_F(EmptyFeeder, PaperEmptyAtTheFirstSheetFailsTheStart) {
  ASSERT_EQ(f_.SetSettings(SettingsBlock(1, {Raw(0)})), S_OK);
  EXPECT_EQ(f_.Scan(0), DriverStatus::kPaperEmpty);
  EXPECT_EQ(f_.driver().SessionState(), kSessionIdle);
  EXPECT_EQ(f_.Status() & 0xFF, 6);
  // With paper the client may start again.
  f_.scanner().LoadSheets(1);
  EXPECT_EQ(f_.Scan(0), S_OK);
}

TEST_F(Session, PaperEmptyAtALaterSheetFailsItsFirstImageRequest) {
  Start(3, {Raw(0)});
  f_.ReadImage(0);
  Fault f;
  f.kind = FaultKind::CheckCondition;
  f.opcode = 0x1B;
  f.sense = emulator::sense::PaperEmpty();
  f_.scanner().AddFault(f);
  Bytes piece;
  EXPECT_EQ(f_.Piece(0, 4096, &piece), DriverStatus::kPaperEmpty);
  EXPECT_TRUE(piece.empty());
  EXPECT_EQ(f_.driver().SessionState(), kSessionStarted);
  // The next request scans again.
  f_.scanner().ClearCommands();
  EXPECT_FALSE(f_.ReadImage(0).empty());
  EXPECT_EQ(Count("SCAN"), 1u);
}

TEST_F(Session, StatusToHResultMapsEverySenseOfTheTable) {
  // Busy and the transport failures need no sense; a check condition reads it.
  EXPECT_EQ(f_.driver().StatusToHResult(0, nullptr), S_OK);
  EXPECT_EQ(f_.driver().StatusToHResult(8, nullptr), DriverStatus::kBusy);
  EXPECT_EQ(f_.driver().StatusToHResult(-1, nullptr), DriverStatus::kDeviceCommunication);
  EXPECT_EQ(f_.driver().StatusToHResult(32770, nullptr), DriverStatus::kDeviceCommunication);
  struct Row {
    Sense sense;
    HRESULT hr;
  };
  const Row rows[] = {
      {Sense::Triple(0, 0, 0), S_OK},
      {Sense::Triple(6, 0xD0, 1), S_OK},  // power reset
      {Sense::Triple(3, 0xD0, 6), DriverStatus::kEndOfMedia},
      {Sense::Triple(2, 4, 0), DriverStatus::kBusy},
      {Sense::Triple(2, 0xD0, 1), DriverStatus::kUserIntervention},
      {Sense::Triple(0x0B, 0xD0, 2), DriverStatus::kUserIntervention},
      {Sense::Triple(3, 0xD0, 1), DriverStatus::kPaperJam},
      {Sense::Triple(3, 0xD0, 4), DriverStatus::kPaperJam},
      {Sense::Triple(3, 0xD0, 2), DriverStatus::kCoverOpen},
      {Sense::Triple(3, 0xD0, 3), DriverStatus::kPaperEmpty},
      {Sense::Triple(4, 0xD0, 0x13), DriverStatus::kPaperProblem},
      {Sense::Triple(5, 0x20, 0), DriverStatus::kInvalidCommand},
      {Sense::Triple(5, 0xD0, 5), DriverStatus::kInvalidCommand},  // invalid sequence, code 44
      {Sense::Triple(5, 0x26, 0), DriverStatus::kIncorrectHardwareSetting},
      {Sense::Triple(5, 0xD0, 6), DriverStatus::kIncorrectHardwareSetting},
      {Sense::Triple(4, 0xD0, 0x0B), DriverStatus::kGeneralError},  // optics failure
      {Sense::Triple(9, 9, 9), DriverStatus::kGeneralError},        // no row: unknown error
  };
  for (const Row& row : rows) {
    f_.scanner().QueueCheckCondition(row.sense);
    DeviceResult r = f_.driver().Device().TestUnitReady();
    ASSERT_EQ(r, kDeviceCheckCondition);
    BYTE sense[kSenseSize] = {};
    EXPECT_EQ(f_.driver().StatusToHResult(r, sense), row.hr)
        << int(row.sense.key) << "/" << int(row.sense.asc) << "/" << int(row.sense.ascq);
    EXPECT_EQ(sense[12], row.sense.asc);
  }
  // Without the port no sense can be read.
  f_.driver().Device().ClosePort();
  EXPECT_EQ(f_.driver().StatusToHResult(2, nullptr), DriverStatus::kDeviceCommunication);
}

TEST_F(Session, StreamedPiecesAreEvenAndEndWithTheStatusFlag) {
  Start(1, {Streamed(0)});
  Bytes piece;
  ASSERT_EQ(f_.Piece(0, 1001, &piece), S_OK);
  EXPECT_EQ(piece.size(), 1000u);
  EXPECT_EQ(f_.driver().SessionState(), kSessionDelivering);
  EXPECT_EQ(f_.Status() & 0x1000, 0);
  f_.ReadImage(0, 4096);
  EXPECT_EQ(f_.driver().SessionState(), kSessionIdle);
  // The last piece's window end shows in the status escape.
  EXPECT_EQ(f_.Status() & 0x1000, 0x1000);
  // The header was read after the last piece.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f_.Header().signature), 4), "QXNI");
}

TEST_F(Session, AnImageRequestForAnotherWindowWhileDeliveringIsRefused) {
  Start(1, {Raw(0x00), Raw(0x40)});
  Bytes piece;
  ASSERT_EQ(f_.Piece(0x00, 100, &piece), S_OK);
  EXPECT_EQ(f_.Piece(0x40, 100, &piece), kActive);
  EXPECT_TRUE(piece.empty());
  EXPECT_EQ(f_.Piece(0x00, 100, &piece), S_OK);
  EXPECT_EQ(piece.size(), 100u);
}

TEST_F(Session, StartWhileDeliveringClearsTheWindowUntilAStop) {
  Start(1, {Raw(0)});
  Bytes piece;
  ASSERT_EQ(f_.Piece(0, 100, &piece), S_OK);
  EXPECT_EQ(f_.Scan(0), kActive);
  EXPECT_EQ(f_.driver().CurrentWindow(), kNoWindow);
  EXPECT_EQ(f_.Piece(0, 100, &piece), kActive);
  // Stop mode 3 ends the window: a TEST UNIT READY and the mark; the sheet is then complete.
  f_.scanner().ClearCommands();
  EXPECT_EQ(f_.driver().StopScan(3), S_OK);
  EXPECT_EQ(f_.driver().SessionState(), kSessionStarted);
  EXPECT_EQ(f_.CommandNames(), std::vector<std::string>{"TUR"});
}

TEST_F(Session, StopModesActAsTheyAreMeant) {
  struct Case {
    BYTE mode;
    std::vector<std::string> commands;
    ScanSessionState state;
  };
  const Case cases[] = {
      {1, {"MODE 20"}, kSessionStarted},
      {2, {}, kSessionStarted},
      {3, {}, kSessionStarted},
      {4, {"MODE 20", "MODE 80"}, kSessionIdle},
      {5, {}, kSessionStarted},
  };
  for (const Case& c : cases) {
    f_.scanner().LoadSheets(1);
    Start(1, {Raw(0)});
    f_.scanner().ClearCommands();
    EXPECT_EQ(f_.Scan(c.mode), S_OK) << int(c.mode);
    EXPECT_EQ(f_.CommandNames(), c.commands) << int(c.mode);
    EXPECT_EQ(f_.driver().SessionState(), c.state) << int(c.mode);
    f_.Scan(4);
  }
}

TEST_F(Session, CancelInTheMiddleOfAPageEndsTheJob) {
  Start(2, {Streamed(0)});
  Bytes piece;
  ASSERT_EQ(f_.Piece(0, 2000, &piece), S_OK);
  f_.scanner().ClearCommands();
  EXPECT_EQ(f_.Scan(4), S_OK);
  EXPECT_EQ(f_.CommandNames(), (std::vector<std::string>{"TUR", "MODE 20", "MODE 80"}));
  EXPECT_EQ(f_.driver().SessionState(), kSessionIdle);
  EXPECT_EQ(f_.Piece(0, 2000, &piece), kActive);
  // A new job starts on the next sheet.
  ASSERT_EQ(f_.Scan(0), S_OK);
  HRESULT last = E_FAIL;
  EXPECT_FALSE(f_.ReadImage(0, 65536, &last).empty());
  EXPECT_EQ(last, S_OK);
  const uint16_t sheet = f_.Header().word19;
  EXPECT_EQ(sheet, 2);
}

TEST_F(Session, BusyIsAnsweredAThousandTimesOnTheVirtualClock) {
  Start(1, {Streamed(0)});
  Fault busy = ReadFault(FaultKind::Busy, 0x00);
  busy.times = 999;
  f_.scanner().AddFault(busy);
  const uint64_t before = f_.clock().SleptMs();
  Bytes piece;
  ASSERT_EQ(f_.Piece(0, 1024, &piece), S_OK);
  EXPECT_EQ(piece.size(), 1024u);
  EXPECT_EQ(f_.clock().SleptMs() - before, 999u * 10);
  // The thousandth busy answer gives up: the piece is empty, the session waits for the next.
  busy.times = 1000;
  f_.scanner().ClearFaults();
  f_.scanner().AddFault(busy);
  ASSERT_EQ(f_.Piece(0, 1024, &piece), DriverStatus::kBusy);
  EXPECT_TRUE(piece.empty());
  EXPECT_EQ(f_.driver().SessionState(), kSessionDelivering);
  EXPECT_EQ(f_.Status() & 0xFF, 1);  // "Scanner Busy"
  ASSERT_EQ(f_.Piece(0, 1024, &piece), S_OK);
  EXPECT_EQ(piece.size(), 1024u);
}

TEST_F(Session, AFailedPieceKeepsItsSenseForTheStatusEscape) {
  Start(1, {Streamed(0)});
  Fault jam = ReadFault(FaultKind::CheckCondition, 0x00);
  jam.sense = emulator::sense::PaperJam();
  f_.scanner().AddFault(jam);
  Bytes piece;
  EXPECT_EQ(f_.Piece(0, 4096, &piece), DriverStatus::kPaperJam);
  EXPECT_EQ(f_.driver().SessionState(), kSessionDelivering);
  EXPECT_EQ(f_.Status() & 0xFF, 4);
}

TEST_F(Session, TheHeaderIsReadAfterTheFirstPieceWhenAsked) {
  // Settings byte 673 bit 2 asks for the header right after the first piece.
  Start(1, {Streamed(0)}, 0x04);
  Bytes piece;
  ASSERT_EQ(f_.Piece(0, 1000, &piece), S_OK);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f_.Header().signature), 4), "QXNI");
  // A header that cannot be read fails the piece and puts the page back to due.
  f_.Scan(4);
  Start(1, {Streamed(0)}, 0x04);
  Fault f = ReadFault(FaultKind::CheckCondition, 0x01);
  f.sense = emulator::sense::InvalidSequence();
  f_.scanner().AddFault(f);
  EXPECT_EQ(f_.Piece(0, 1000, &piece), DriverStatus::kInvalidCommand);
  EXPECT_TRUE(piece.empty());
  EXPECT_EQ(f_.driver().SessionState(), kSessionPageDue);
}

class ScsiSession : public ::testing::Test {
 protected:
  DriverFixture f_{kScsiPort};
};

TEST_F(ScsiSession, AWholeSessionRunsOnTheScsiPath) {
  f_.Open();
  ASSERT_EQ(f_.SetSettings(SettingsBlock(1, {Streamed(0x00), Raw(0x40)})), S_OK);
  ASSERT_EQ(f_.Scan(0), S_OK);
  HRESULT last = E_FAIL;
  EXPECT_FALSE(f_.ReadImage(0x00, 10000, &last).empty());
  EXPECT_EQ(last, S_OK);
  EXPECT_EQ(f_.ReadImage(0x40, 10000, &last).size(), kRawPageBytes);
  EXPECT_EQ(f_.driver().SessionState(), kSessionIdle);
}

}  // namespace
