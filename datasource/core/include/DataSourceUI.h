// The seam between the data source and its dialogs: the settings dialog, the error dialog and the
// scan progress dialog come from one factory. The default factory is headless: its settings
// dialog is a window with state and two buttons that code presses (Scan, Cancel), its error
// dialog is dismissed at once and its progress dialog is never cancelled. The real dialogs plug
// in through SetDataSourceUI.
#pragma once

#include <memory>
#include <string>

#include "DataSource/CorvaneWindow.h"
#include "win32/types.h"

class CPelmo4700DataSource;

// The settings dialog as the data source sees it.
class CSettingsWindow : public Corvane::CTWAINUIWindow {
 public:
  virtual bool IsVisible() const = 0;
  // The dialog's window, which the progress and error dialogs disable while they are shown; null
  // when it has none.
  virtual HWND GetSafeHwnd() const { return nullptr; }
};

class CErrorWindow {
 public:
  virtual ~CErrorWindow() = default;
  // Shows the texts; with `cancel` the button reads "Cancel". Returns at once.
  virtual void ShowError(const std::string& message, const std::string& second, bool cancel) = 0;
  // Shows the texts and returns when the operator closed the dialog.
  virtual void ShowErrorAndWait(const std::string& message, const std::string& second) = 0;
  virtual bool IsVisible() const = 0;
  virtual void DestroyWindow() = 0;
};

class CProgressWindow {
 public:
  virtual ~CProgressWindow() = default;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void PumpMessages() = 0;
  virtual bool IsCancelled() const = 0;
  // The dialog's window, the parent of an error dialog shown during the scan; null when it has
  // none.
  virtual HWND GetSafeHwnd() const { return nullptr; }
};

class CDataSourceUIFactory {
 public:
  virtual ~CDataSourceUIFactory() = default;
  // Null when the dialog object cannot be made.
  virtual std::unique_ptr<CSettingsWindow> CreateSettingsDialog(CPelmo4700DataSource& source, HWND parent,
                                                                bool uiOnly) = 0;
  virtual std::unique_ptr<CErrorWindow> CreateErrorDialog(HWND parent) = 0;
  virtual std::unique_ptr<CProgressWindow> CreateProgressDialog(CPelmo4700DataSource& source, HWND parent) = 0;
};

// The headless settings dialog of the default factory.
class CHeadlessSettingsDialog : public CSettingsWindow {
 public:
  CHeadlessSettingsDialog(CPelmo4700DataSource& source, bool uiOnly) : m_Source(source), m_bUIOnly(uiOnly) {}
  void ShowWindow(bool show) override { m_bVisible = show; }
  void DestroyWindow() override { m_bVisible = false; }
  bool PreTranslateMessage(void*) override { return false; }
  bool IsVisible() const override { return m_bVisible; }
  bool IsUIOnly() const { return m_bUIOnly; }
  // The Scan button: the configuration is saved and the scan starts.
  void PressScan();
  // The Cancel button: the settings as they were when the dialog opened come back at disable,
  // and the manager is asked to close the source.
  void PressCancel();

 private:
  CPelmo4700DataSource& m_Source;
  bool m_bUIOnly;
  bool m_bVisible = false;
};

// A factory of the headless dialogs.
std::unique_ptr<CDataSourceUIFactory> MakeHeadlessUIFactory();

// The factory in use (the headless one unless another was set; null sets the headless one again).
CDataSourceUIFactory& DataSourceUI();
void SetDataSourceUI(std::unique_ptr<CDataSourceUIFactory> factory);
