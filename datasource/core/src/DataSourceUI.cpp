// The headless dialogs of the default factory.
#include "DataSourceUI.h"

#include "Pelmo4700DataSource.h"

namespace {

class CHeadlessErrorDialog : public CErrorWindow {
 public:
  void ShowError(const std::string& message, const std::string&, bool) override {
    if (IsDebugTraceOn()) DebugTrace(" error dialog: %s\r\n", message.c_str());
  }
  void ShowErrorAndWait(const std::string& message, const std::string& second) override {
    ShowError(message, second, false);  // dismissed at once
  }
  bool IsVisible() const override { return false; }
  void DestroyWindow() override {}
};

class CHeadlessProgressDialog : public CProgressWindow {
 public:
  void SetTitle(const std::string&) override {}
  void SetStatusText(const std::string&) override {}
  void PumpMessages() override {}
  bool IsCancelled() const override { return false; }
};

class CHeadlessUIFactory : public CDataSourceUIFactory {
 public:
  std::unique_ptr<CSettingsWindow> CreateSettingsDialog(CPelmo4700DataSource& source, HWND, bool uiOnly) override {
    return std::make_unique<CHeadlessSettingsDialog>(source, uiOnly);
  }
  std::unique_ptr<CErrorWindow> CreateErrorDialog(HWND) override { return std::make_unique<CHeadlessErrorDialog>(); }
  std::unique_ptr<CProgressWindow> CreateProgressDialog(CPelmo4700DataSource&, HWND) override {
    return std::make_unique<CHeadlessProgressDialog>();
  }
};

std::unique_ptr<CDataSourceUIFactory>& Factory() {
  static std::unique_ptr<CDataSourceUIFactory> factory = MakeHeadlessUIFactory();
  return factory;
}

}  // namespace

std::unique_ptr<CDataSourceUIFactory> MakeHeadlessUIFactory() { return std::make_unique<CHeadlessUIFactory>(); }

void CHeadlessSettingsDialog::PressScan() { m_Source.XferReady(); }

void CHeadlessSettingsDialog::PressCancel() {
  m_Source.SetCancelled(true);
  m_Source.CloseDSReq();
}

CDataSourceUIFactory& DataSourceUI() { return *Factory(); }

void SetDataSourceUI(std::unique_ptr<CDataSourceUIFactory> factory) {
  Factory() = factory ? std::move(factory) : MakeHeadlessUIFactory();
}
