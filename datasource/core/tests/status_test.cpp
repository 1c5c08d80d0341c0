// The scanner's status and error reporting on a data source opened through DS_Entry against the
// scripted driver: every status code to condition, message and recovery instruction, and the
// error dialog with the operator played through the dialog seam (the dialog stays up for some
// polls, is hidden by its button, or the scanner clears the error meanwhile). Sleeps run on the
// virtual clock, so the 1000-pass bounds are counted, not waited for.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DataSource/CorvaneDataSource.h"
#include "DataSource/CorvaneExceptions.h"
#include "Escape/EscapeRecords.h"
#include "Escape/ScannerStatusTable.h"
#include "LoadResString.h"
#include "Pelmo4700DSApp.h"
#include "Pelmo4700DataSource.h"
#include "scripted_driver.h"
#include "win32/root.h"
#include "win32/time.h"

namespace {

using quenta_test::Script;

constexpr HRESULT kWiaGeneralError = static_cast<HRESULT>(0x80210001u);
constexpr HRESULT kWiaOffline = static_cast<HRESULT>(0x80210005u);
constexpr HRESULT kWiaBusy = static_cast<HRESULT>(0x80210006u);
constexpr HRESULT kWiaCommunication = static_cast<HRESULT>(0x8021000Au);
constexpr TW_UINT32 kNotThrown = 0xFFFFFFFF;

class StatusSource : public CPelmo4700DataSource {
 public:
  void SetScanRunning(bool running) { m_bScanRunning = running; }
  void SetManualFeed(bool on) {
    uint8_t& flags = Window(0).documentFlags;
    flags = static_cast<uint8_t>(on ? (flags | 0x02) : (flags & ~0x02));
  }
};

// What the operator saw, and how the operator answers each showing of the recovery dialog.
struct Operator {
  struct Shown {
    std::string message, second;
    bool cancel;
  };
  std::vector<Shown> shown;   // the recovery dialog, once per poll
  std::vector<Shown> waited;  // the message alone
  int destroyed = 0;
  // Called at each showing with its number (0 on); false hides the dialog (its Cancel button).
  std::function<bool(int)> onShow;
};

class PlayedErrorDialog : public CErrorWindow {
 public:
  explicit PlayedErrorDialog(Operator& op) : op_(op) {}
  void ShowError(const std::string& message, const std::string& second, bool cancel) override {
    int pass = static_cast<int>(op_.shown.size());
    op_.shown.push_back({message, second, cancel});
    visible_ = op_.onShow ? op_.onShow(pass) : true;
  }
  void ShowErrorAndWait(const std::string& message, const std::string& second) override {
    op_.waited.push_back({message, second, false});
    visible_ = false;
  }
  bool IsVisible() const override { return visible_; }
  void DestroyWindow() override {
    visible_ = false;
    ++op_.destroyed;
  }

 private:
  Operator& op_;
  bool visible_ = false;
};

class PlayedUI : public CDataSourceUIFactory {
 public:
  explicit PlayedUI(Operator& op) : op_(op), headless_(MakeHeadlessUIFactory()) {}
  std::unique_ptr<CSettingsWindow> CreateSettingsDialog(CPelmo4700DataSource& source, HWND parent,
                                                        bool uiOnly) override {
    return headless_->CreateSettingsDialog(source, parent, uiOnly);
  }
  std::unique_ptr<CErrorWindow> CreateErrorDialog(HWND) override { return std::make_unique<PlayedErrorDialog>(op_); }
  std::unique_ptr<CProgressWindow> CreateProgressDialog(CPelmo4700DataSource& source, HWND parent) override {
    return headless_->CreateProgressDialog(source, parent);
  }

 private:
  Operator& op_;
  std::unique_ptr<CDataSourceUIFactory> headless_;
};

// The status reply of the scanner for `code` (its first sense triple) with the driver's flags.
std::vector<BYTE> StatusReply(DWORD code, DWORD flags = 0) {
  std::vector<BYTE> reply(13, 0);
  reply[0] = 13;
  Escape::Store<uint32_t>(reply.data() + 2, flags);
  for (const Escape::ScannerStatusEntry& row : Escape::ScannerStatusTable) {
    if (row.code == static_cast<int32_t>(code)) {
      reply[6] = row.senseKey;
      reply[7] = row.asc;
      reply[8] = row.ascq;
      return reply;
    }
  }
  ADD_FAILURE() << "no sense for status " << code;
  return reply;
}

void ScannerReports(DWORD code, DWORD flags = 0) {
  Script().replies[Escape::GetScannerStatus] = {S_OK, StatusReply(code, flags), -1};
  Script().later[Escape::GetScannerStatus] = Script().replies[Escape::GetScannerStatus];
}

void StatusRequestFails(HRESULT hr) {
  Script().replies[Escape::GetScannerStatus] = {hr, {}, 0};
  Script().later[Escape::GetScannerStatus] = Script().replies[Escape::GetScannerStatus];
}

size_t CountEscapes(DWORD code) {
  size_t n = 0;
  for (DWORD c : Script().codes) n += c == code;
  return n;
}

class ScannerStatus : public ::testing::Test {
 protected:
  ScannerStatus() {
    quenta_test::InstallPlainScriptedScanner();
    Script().replies[Escape::Scan] = {S_OK, {}, 0};
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), &QuentaResources());
    SetDataSourceUI(std::make_unique<PlayedUI>(operator_));
    EXPECT_TRUE(source_.Initialize(GetModuleHandleA(nullptr)));
    app_.Id = 1;
    own_ = source_.GetOwnIdentity();
    EXPECT_EQ(source_.DSEntry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &own_), TWRC_SUCCESS);
    source_.SetPelmo_HandleScannerErrors(true);
    source_.SetPelmo_HandleOutOfPaper(true);
    source_.SetIndicators(true);
  }
  ~ScannerStatus() override {
    source_.DSEntry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &own_);
    SetDataSourceUI(nullptr);
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr);
  }
  // The condition that DisplayErrorMessage threw, kNotThrown when it returned (into `result`).
  TW_UINT32 Display(HRESULT hr, bool* result = nullptr) {
    try {
      bool answer = source_.DisplayErrorMessage(hr);
      if (result != nullptr) *result = answer;
      return kNotThrown;
    } catch (const Corvane::CTWAINFailureException& e) {
      return e.GetConditionCode();
    }
  }

  win32::ScopedSystemRoot root_;
  win32::ScopedVirtualClock clock_;
  Operator operator_;
  StatusSource source_;
  TW_IDENTITY app_{}, own_{};
};

TW_UINT16 ExpectedCondition(DWORD code) {
  static const std::map<DWORD, TW_UINT16> conditions = {
      {0, 0},  {9, 0},  {52, 0}, {53, 0}, {1, 23},  {2, 23},  {0x8001, 23}, {4, 20},      {10, 20},
      {11, 20}, {21, 20}, {37, 20}, {5, 24}, {6, 29}, {7, 21}, {0x8002, 2}, {0x8003, 1},
  };
  auto it = conditions.find(code);
  return it == conditions.end() ? 5 : it->second;
}

UINT ExpectedRecovery(DWORD code) {
  static const std::map<DWORD, UINT> recoveries = {
      {2, 412}, {3, 404}, {4, 401}, {5, 411}, {6, 414}, {7, 402},
      {15, 403}, {28, 408}, {29, 406}, {37, 407}, {38, 410}, {54, 405},
  };
  auto it = recoveries.find(code);
  return it == recoveries.end() ? 0 : it->second;
}

TEST_F(ScannerStatus, EveryStatusGivesItsConditionMessageAndRecovery) {
  // Every sense triple of the table, the second rows of codes listed twice included: the
  // message is always that of the code's first row.
  for (const Escape::ScannerStatusEntry& row : Escape::ScannerStatusTable) {
    if (row.code == -1 || row.senseKey == 0xFF) continue;
    const DWORD code = static_cast<DWORD>(row.code);
    SCOPED_TRACE(row.messageId);
    std::vector<BYTE> reply = StatusReply(code);
    reply[6] = row.senseKey;
    reply[7] = row.asc;
    reply[8] = row.ascq;
    Script().replies[Escape::GetScannerStatus] = {S_OK, reply, -1};
    std::string message;
    DWORD status = 0xFFFF;
    EXPECT_EQ(source_.PelmoToTWAINerror(kWiaGeneralError, &message, &status), ExpectedCondition(code));
    EXPECT_EQ(status, code);
    EXPECT_EQ(message, LoadResString(300 + code));
    std::string recoveryMessage, recovery = "unchanged";
    UINT expected = ExpectedRecovery(code);
    EXPECT_EQ(source_.GetErrorRecoveryText(code, recoveryMessage, recovery), expected != 0);
    EXPECT_EQ(recoveryMessage, LoadResString(300 + code));
    EXPECT_EQ(recovery, expected != 0 ? LoadResString(expected) : "unchanged");
  }
  // Codes without a row, and the host's own conditions.
  struct Case {
    DWORD code;
    TW_UINT16 condition;
    const char* message;
  };
  const Case cases[] = {
      {48, 5, "Unknown Error"},       {49, 5, "Unknown Error"},
      {53, 0, "Unknown Error"},       {0x8001, 23, "No Communication With Device"},
      {0x8002, 2, "Out Of Memory"},   {0x8003, 1, "TWAIN driver generated an exception."},
      {0x8004, 5, "Unknown Error"},   {0xFFFF, 5, "Unknown Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(CPelmo4700DataSource::ConditionOfStatus(c.code), c.condition);
    std::string message, recovery;
    EXPECT_FALSE(source_.GetErrorRecoveryText(c.code, message, recovery));
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(recovery, "");
  }
}

TEST_F(ScannerStatus, RecoveryDependsOnManualFeedAndTheHandlingSwitches) {
  std::string message, recovery;
  // Status 28, fed automatically and by hand.
  ScannerReports(28);
  DWORD status = 0;
  EXPECT_EQ(source_.PelmoToTWAINerror(kWiaGeneralError, &message, &status), 5);
  EXPECT_EQ(message, "Skimmer Out Of Service");
  EXPECT_TRUE(source_.GetErrorRecoveryText(28, message, recovery));
  EXPECT_EQ(recovery, "Drop feeder skimmer to load paper stack and scan");
  source_.SetManualFeed(true);
  EXPECT_EQ(source_.PelmoToTWAINerror(kWiaGeneralError, &message, &status), 5);
  EXPECT_EQ(status, 28u);
  EXPECT_EQ(message, "Feeder Not in Manual Position");
  message.clear();
  EXPECT_TRUE(source_.GetErrorRecoveryText(28, message, recovery));
  EXPECT_EQ(message, "Feeder Not in Manual Position");
  EXPECT_EQ(recovery, "Raise skimmer and clear feeder tray");
  // Out of paper: an instruction only while the operator is to load more paper.
  recovery = "unchanged";
  EXPECT_TRUE(source_.GetErrorRecoveryText(6, message, recovery));
  EXPECT_EQ(recovery, "Load more paper to continue scanning");
  source_.SetPelmo_HandleOutOfPaper(false);
  recovery = "unchanged";
  EXPECT_FALSE(source_.GetErrorRecoveryText(6, message, recovery));
  EXPECT_EQ(message, "Scanner Out of Paper");
  EXPECT_EQ(recovery, "unchanged");
  // Without interactive handling the texts are still given, but no dialog is asked for.
  source_.SetPelmo_HandleScannerErrors(false);
  EXPECT_FALSE(source_.GetErrorRecoveryText(4, message, recovery));
  EXPECT_EQ(message, "Paper Jam");
  EXPECT_EQ(recovery, LoadResString(401));
}

TEST_F(ScannerStatus, ResultsOutsideTheStatusRequest) {
  struct Case {
    const char* name;
    HRESULT hr;
    TW_UINT16 condition;
    DWORD status;
    const char* message;
  };
  const Case cases[] = {
      {"success", S_OK, 0, 0, "kept"},
      {"driver busy with a scan", Escape::kSessionActive, 1, 0, "TWAIN driver generated an exception."},
      {"ordinary failure", E_FAIL, 1, 0, "TWAIN driver generated an exception."},
      {"offline", kWiaOffline, 23, 0x8001, "No Communication With Device"},
      {"communication", kWiaCommunication, 23, 0x8001, "No Communication With Device"},
      {"busy", kWiaBusy, 23, 1, "Scanner Busy"},
  };
  Script().replies.erase(Escape::GetScannerStatus);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message = "kept";
    DWORD status = 0xFFFF;
    EXPECT_EQ(source_.PelmoToTWAINerror(c.hr, &message, &status), c.condition);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(message, c.message);
  }
  EXPECT_EQ(CountEscapes(Escape::GetScannerStatus), 0u);
  // A status request that fails inside the mapping: the caller's status stays 0.
  const Case failing[] = {
      {"request busy", kWiaBusy, 23, 0, "No Communication With Device"},
      {"request offline", kWiaOffline, 23, 0, "No Communication With Device"},
      {"request failed", E_FAIL, 5, 0, "TWAIN driver generated an exception."},
  };
  for (const Case& c : failing) {
    SCOPED_TRACE(c.name);
    StatusRequestFails(c.hr);
    std::string message;
    DWORD status = 0xFFFF;
    EXPECT_EQ(source_.PelmoToTWAINerror(kWiaGeneralError, &message, &status), c.condition);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(message, c.message);
  }
  // The driver's flags are removed: a paper jam at the end of an image.
  ScannerReports(4, 0x1000);
  DWORD status = 0;
  std::string message, recovery;
  EXPECT_EQ(source_.PelmoToTWAINerror(kWiaGeneralError, &message, &status), 20);
  EXPECT_EQ(status, 4u);
  EXPECT_TRUE(source_.GetErrorRecoveryText(status, message, recovery));
  EXPECT_EQ(recovery, LoadResString(401));
}

TEST_F(ScannerStatus, ShowsADialogOnlyWithIndicatorsOrAVisibleSettingsDialog) {
  EXPECT_TRUE(source_.IfShowErrorDialog());
  source_.SetIndicators(false);
  EXPECT_FALSE(source_.IfShowErrorDialog());
  // The settings dialog shown: a paper jam is handled in the recovery dialog.
  TW_USERINTERFACE ui{TRUE, FALSE, nullptr};
  ASSERT_EQ(source_.DSEntry(&app_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
  ASSERT_NE(source_.GetSettingsDialog(), nullptr);
  EXPECT_TRUE(source_.IfShowErrorDialog());
  ScannerReports(4);
  operator_.onShow = [](int pass) {
    if (pass == 1) ScannerReports(0);
    return true;
  };
  bool retry = false;
  EXPECT_EQ(Display(kWiaGeneralError, &retry), kNotThrown);
  EXPECT_TRUE(retry);
  EXPECT_EQ(operator_.shown.size(), 2u);
  source_.GetSettingsDialog()->ShowWindow(false);
  EXPECT_FALSE(source_.IfShowErrorDialog());
  EXPECT_EQ(source_.DSEntry(&app_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
}

TEST_F(ScannerStatus, ClearedPaperJamClosesTheRecoveryDialogAndRetries) {
  ScannerReports(4);
  operator_.onShow = [](int pass) {
    if (pass == 2) ScannerReports(0);  // the operator clears the jam while the dialog polls
    return true;
  };
  bool retry = false;
  EXPECT_EQ(Display(kWiaGeneralError, &retry), kNotThrown);
  EXPECT_TRUE(retry);
  ASSERT_EQ(operator_.shown.size(), 3u);
  for (const Operator::Shown& shown : operator_.shown) {
    EXPECT_EQ(shown.message, "Paper Jam");
    EXPECT_EQ(shown.second, LoadResString(401));
    EXPECT_TRUE(shown.cancel);
  }
  EXPECT_TRUE(operator_.waited.empty());
  EXPECT_GE(operator_.destroyed, 1);
  EXPECT_EQ(CountEscapes(Escape::Scan), 1u);  // the scan was ended at the scanner
  EXPECT_EQ(Script().lastInput[Escape::GetScannerStatus][2], 2);  // the dialog polls with request 2
  EXPECT_EQ(clock_.clock().SleptMs(), 300u);  // one poll every 100 ms
}

TEST_F(ScannerStatus, MultifeedAnswersOfTheOperator) {
  struct Case {
    const char* name;
    int hideAt;          // the showing at which the operator presses Cancel, -1 never
    DWORD next, flags;   // what the scanner reports from the second showing on
    TW_UINT32 thrown;
    bool retry;
  };
  const Case cases[] = {
      {"MF-IGNORE accepts the page", -1, 0, 0x4000, kNotThrown, false},
      {"CLEAR/RESTART rescans", -1, 0, 0, kNotThrown, true},
      {"Cancel throws a fresh read", 1, 7, 0, 21, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script().codes.clear();
    operator_ = {};
    ScannerReports(7);
    operator_.onShow = [&c](int pass) {
      if (pass == 1) ScannerReports(c.next, c.flags);
      return pass != c.hideAt;
    };
    bool retry = !c.retry;
    EXPECT_EQ(Display(kWiaGeneralError, &retry), c.thrown);
    if (c.thrown == kNotThrown) {
      EXPECT_EQ(retry, c.retry);
    }
    ASSERT_FALSE(operator_.shown.empty());
    EXPECT_EQ(operator_.shown[0].message, "Multifeed Detected");
    EXPECT_EQ(operator_.shown[0].second, LoadResString(402));
    EXPECT_TRUE(operator_.waited.empty());  // no message alone in any of the three
    EXPECT_EQ(CountEscapes(Escape::Scan), 0u);  // a multifeed leaves the scan running
  }
}

TEST_F(ScannerStatus, MessageAloneThenTheCondition) {
  struct Case {
    const char* name;
    HRESULT hr;
    DWORD reported;  // the scanner's status for the status request
    bool indicators, scanRunning;
    TW_UINT32 thrown;
    const char* shown;  // the message alone, null for none
  };
  const Case cases[] = {
      {"busy with indicators", kWiaBusy, 0, true, false, 23, "Scanner Busy"},
      {"busy unseen", kWiaBusy, 0, false, false, 23, nullptr},
      {"driver busy with a scan", Escape::kSessionActive, 0, true, false, 1, "TWAIN driver generated an exception."},
      {"out of paper", kWiaGeneralError, 6, true, false, 29, "Scanner Out of Paper"},
      {"out of paper while scanning", kWiaGeneralError, 6, true, true, 29, nullptr},
      {"cover open, unseen", kWiaGeneralError, 5, false, false, 24, nullptr},
  };
  source_.SetPelmo_HandleOutOfPaper(false);  // no instruction for out of paper
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    operator_ = {};
    ScannerReports(c.reported);
    source_.SetIndicators(c.indicators);
    source_.SetScanRunning(c.scanRunning);
    EXPECT_EQ(Display(c.hr), c.thrown);
    EXPECT_TRUE(operator_.shown.empty());  // no recovery dialog
    if (c.shown == nullptr) {
      EXPECT_TRUE(operator_.waited.empty());
    } else {
      ASSERT_EQ(operator_.waited.size(), 1u);
      EXPECT_EQ(operator_.waited[0].message, c.shown);
      EXPECT_EQ(operator_.waited[0].second, "");
    }
  }
  source_.SetScanRunning(false);
  // Nothing failed: nothing to say, nothing to retry.
  bool retry = true;
  EXPECT_EQ(Display(S_OK, &retry), kNotThrown);
  EXPECT_FALSE(retry);
}

TEST_F(ScannerStatus, WaitsAreBoundedToAThousandPasses) {
  // A scanner that keeps timing out: 1000 re-reads, 100 ms apart, then its condition.
  source_.SetIndicators(false);
  ScannerReports(27);
  EXPECT_EQ(Display(kWiaGeneralError), 5u);
  EXPECT_EQ(clock_.clock().SleepCalls(), 1000u);
  EXPECT_EQ(clock_.clock().SleptMs(), 100000u);
  // A scanner whose status stays unknown while the recovery dialog polls: 1000 re-reads, then
  // the message alone and its condition.
  source_.SetIndicators(true);
  ScannerReports(4);
  operator_ = {};
  operator_.onShow = [](int) {
    ScannerReports(17);
    return true;
  };
  uint64_t before = clock_.clock().SleepCalls();
  Script().codes.clear();
  EXPECT_EQ(Display(kWiaGeneralError), 5u);
  EXPECT_EQ(clock_.clock().SleepCalls() - before, 1000u);
  EXPECT_EQ(operator_.shown.size(), 1u);
  ASSERT_EQ(operator_.waited.size(), 1u);
  EXPECT_EQ(operator_.waited[0].message, "Unknown Error");
  // The first read, the poll, its 1000 re-reads and the fresh read of the mapping.
  EXPECT_EQ(CountEscapes(Escape::GetScannerStatus), 1003u);
}

TEST_F(ScannerStatus, FailingStatusRequestWhileTheDialogPolls) {
  ScannerReports(4);
  operator_.onShow = [](int pass) {
    if (pass == 1) StatusRequestFails(kWiaOffline);
    return true;
  };
  EXPECT_EQ(Display(kWiaGeneralError), 23u);
  EXPECT_EQ(operator_.shown.size(), 2u);
  ASSERT_EQ(operator_.waited.size(), 1u);
  EXPECT_EQ(operator_.waited[0].message, "No Communication With Device");
}

}  // namespace
