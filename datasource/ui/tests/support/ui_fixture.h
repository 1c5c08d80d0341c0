// The fixture of the data source's dialog tests: a fresh system root with the emulated scanner
// (configured per test), quenta reached through DS_Entry via the manager stand-in, an application
// window as the parent, a thread pump that offers each message to MSG_PROCESSEVENT first as a
// TWAIN application's loop does, and the manager's notifications recorded. Window pictures and
// dumps are compared with the stored ones (PELMO_UPDATE_PICTURES=1 writes both anew).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "afxtest/fixture.h"
#include "quenta_fixture.h"
#include "twain/manager.h"

namespace quenta_ui_test {

class SourceSession : public afxtest::UiTest {
 protected:
  SourceSession();
  ~SourceSession() override;

  // Loads quenta for a scanner of the configuration, opens the manager and the source.
  void OpenSource(const emulator::ScannerConfig& config = {});
  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 Enable(bool showUI, bool uiOnly = false);
  TW_UINT16 Disable();
  TW_UINT16 CloseSource();
  // The emulated scanner of the session (after OpenSource).
  emulator::Scanner& Scanner() { return root_->scanner(); }
  const std::filesystem::path& RootPath() const { return root_->path(); }
  // Closes the source and the manager, so that OpenSource can start again with another scanner.
  void CloseSession();
  TW_UINT16 SourceCondition();
  // Processes the thread's messages through the application's loop.
  void Pump();
  // The settings dialog (a top-level window of its caption, with or without a profile's name), or null.
  HWND SettingsDialog() const;
  // The opened source's identity as the manager gave it.
  const TW_IDENTITY& SourceIdentity() const { return source_; }

  // Compares with datasource/ui/tests/pictures/<name>.png and dumps/<name>.txt.
  void ExpectPicture(HWND hwnd, const std::string& name);
  void ExpectDump(HWND hwnd, const std::string& name);

  // The scanner's root: its emulated scanner (the commands it received) and the trace log.
  quenta_test::ScannerRoot& TestRoot() { return *root_; }
  // Whether OpenSource switches the source's trace log on (for the tests that read it).
  quenta_test::TraceLog trace_ = quenta_test::TraceLog::Off;

  HWND app_ = nullptr;  // the application's window
  std::vector<TW_UINT16> notices_;  // the manager's messages to the application, in order
  // Runs inside the application's callback with each message.
  std::function<void(TW_UINT16)> onNotice_;
  // Messages the source took in MSG_PROCESSEVENT.
  int sourceEvents_ = 0;

 private:
  static TW_UINT16 Callback(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                            TW_MEMREF data);
  static BOOL ApplicationPump();

  std::unique_ptr<quenta_test::ScannerRoot> root_;
  TW_IDENTITY identity_{};
  TW_IDENTITY source_{};
  bool managerOpen_ = false;
  bool sourceOpen_ = false;
};

}  // namespace quenta_ui_test
