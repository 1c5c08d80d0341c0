#include "ui_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "afx/hooks.h"
#include "afx/render.h"

namespace fs = std::filesystem;

namespace quenta_ui_test {

namespace {
constexpr char kProduct[] = "PELMO Scanner: Plexaris 4700";
constexpr char kSettingsCaption[] = "PELMO Plexaris Scanner Settings";
SourceSession* g_session = nullptr;

}  // namespace

SourceSession::SourceSession() {
  g_session = this;
  identity_.ProtocolMajor = 2;
  identity_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
  std::snprintf(identity_.ProductName, sizeof identity_.ProductName, "%s", "Dialog Test");
  app_ = afxtest::MakeRecordingParent(&rec, 800, 600);
  afx::SetThreadPump(ApplicationPump);
}

SourceSession::~SourceSession() {
  if (sourceOpen_) {
    Disable();
    CloseSource();
  }
  if (managerOpen_) twain::DSM_Entry(&identity_, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &app_);
  afx::SetThreadPump(nullptr);
  twain::SetSourceFolder("");
  g_session = nullptr;
}

void SourceSession::OpenSource(const emulator::ScannerConfig& config) {
  root_ = std::make_unique<quenta_test::ScannerRoot>(config, true, trace_);
  fs::path folder = root_->path() / "twain" / "pelmo";
  fs::create_directories(folder);
  fs::copy_file(fs::path(QUENTA_DS_DIR) / "pelmo" / "quenta.ds", folder / "quenta.ds");
  twain::SetSourceFolder((root_->path() / "twain").string());
  ASSERT_EQ(twain::DSM_Entry(&identity_, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &app_), TWRC_SUCCESS);
  managerOpen_ = true;
  std::snprintf(source_.ProductName, sizeof source_.ProductName, "%s", kProduct);
  ASSERT_EQ(twain::DSM_Entry(&identity_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_), TWRC_SUCCESS);
  sourceOpen_ = true;
  TW_CALLBACK callback{};
  callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&Callback);
  ASSERT_EQ(Call(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback), TWRC_SUCCESS);
}

TW_UINT16 SourceSession::Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  return twain::DSM_Entry(&identity_, &source_, dg, dat, msg, data);
}

TW_UINT16 SourceSession::Enable(bool showUI, bool uiOnly) {
  TW_USERINTERFACE ui{};
  ui.ShowUI = showUI ? 1 : 0;
  ui.hParent = app_;
  return Call(DG_CONTROL, DAT_USERINTERFACE, uiOnly ? MSG_ENABLEDSUIONLY : MSG_ENABLEDS, &ui);
}

TW_UINT16 SourceSession::Disable() {
  TW_USERINTERFACE ui{};
  ui.hParent = app_;
  return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

TW_UINT16 SourceSession::CloseSource() {
  TW_UINT16 rc = twain::DSM_Entry(&identity_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
  if (rc == TWRC_SUCCESS) sourceOpen_ = false;
  return rc;
}

void SourceSession::CloseSession() {
  if (sourceOpen_) {
    Disable();
    CloseSource();
  }
  if (managerOpen_) twain::DSM_Entry(&identity_, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &app_);
  managerOpen_ = false;
  root_.reset();
}

TW_UINT16 SourceSession::SourceCondition() {
  TW_STATUS status{};
  Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  return status.ConditionCode;
}

TW_UINT16 SourceSession::Callback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16 msg, TW_MEMREF) {
  if (g_session != nullptr) {
    g_session->notices_.push_back(msg);
    if (g_session->onNotice_) g_session->onNotice_(msg);
  }
  return TWRC_SUCCESS;
}

// One message of the thread's queue: the source sees it first while it is open.
BOOL SourceSession::ApplicationPump() {
  MSG msg{};
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return TRUE;
  if (msg.message == WM_QUIT) return FALSE;
  if (g_session != nullptr && g_session->sourceOpen_) {
    TW_EVENT event{};
    event.pEvent = &msg;
    if (g_session->Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT) {
      ++g_session->sourceEvents_;
      return TRUE;
    }
  }
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  return TRUE;
}

void SourceSession::Pump() { afx::sim::Pump(); }

HWND SourceSession::SettingsDialog() const {
  // The caption ends in " - " and the profile's name while a profile is current.
  const std::string withProfile = std::string(kSettingsCaption) + " - ";
  for (HWND top : afx::sim::TopLevelWindows()) {
    const std::string caption = afx::sim::Text(top);
    if (caption == kSettingsCaption || caption.rfind(withProfile, 0) == 0) return top;
  }
  return nullptr;
}

void SourceSession::ExpectPicture(HWND hwnd, const std::string& name) {
  afxtest::ExpectPicture(hwnd, fs::path(PELMO_SOURCE_DIR) / "datasource/ui/tests/pictures" / (name + ".png"),
                         "quenta-ui-" + name + ".png");
}

void SourceSession::ExpectDump(HWND hwnd, const std::string& name) {
  const fs::path stored = fs::path(PELMO_SOURCE_DIR) / "datasource/ui/tests/dumps" / (name + ".txt");
  const std::string dump = afx::sim::Dump(hwnd);
  if (afxtest::UpdatingPictures()) {
    std::ofstream(stored, std::ios::binary) << dump;
    return;
  }
  EXPECT_EQ(dump, quenta_test::ReadFile(stored)) << "stored dump " << stored;
}

}  // namespace quenta_ui_test
