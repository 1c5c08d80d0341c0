#include "SettingsDlg.h"

#include <new>

#include "DataSource/CorvaneTrace.h"
#include "Pelmo4700DataSource.h"
#include "win32/modules.h"

namespace {

constexpr int kTreeId = 1045;
constexpr int kHelpId = 9;
constexpr int kAboutId = 11;
constexpr UINT kOkText = 10032;

const afx::DialogTemplate& SettingsTemplate() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK,
      .cx = 367,
      .cy = 186,
      .caption = u"PELMO Plexaris Scanner Settings",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"SysTreeView32", u"", kTreeId,
           TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS | WS_BORDER |
               WS_TABSTOP,
           7, 7, 142, 159},
          {u"Button", u"Scan", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 168, 50, 14},
          {u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 196, 168, 50, 14},
          {u"Button", u"Help", kHelpId, BS_PUSHBUTTON | WS_TABSTOP, 252, 168, 50, 14},
          {u"Button", u"About", kAboutId, BS_PUSHBUTTON | WS_TABSTOP, 310, 168, 50, 14},
      }};
  return t;
}

class CDataSourceDialogs : public CDataSourceUIFactory {
 public:
  std::unique_ptr<CSettingsWindow> CreateSettingsDialog(CPelmo4700DataSource& source, HWND parent,
                                                        bool uiOnly) override {
    auto* dialog = new (std::nothrow) CSettingsDlg(&source, CWnd::FromHandle(parent), uiOnly);
    if (dialog == nullptr) return nullptr;
    auto window = std::make_unique<CSettingsDlgWindow>(dialog);
    dialog->Create(CSettingsDlg::IDD, CWnd::FromHandle(parent));
    return window;
  }
  std::unique_ptr<CErrorWindow> CreateErrorDialog(HWND parent) override {
    return MakeHeadlessUIFactory()->CreateErrorDialog(parent);
  }
  std::unique_ptr<CProgressWindow> CreateProgressDialog(CPelmo4700DataSource& source, HWND parent) override {
    return MakeHeadlessUIFactory()->CreateProgressDialog(source, parent);
  }
};

}  // namespace

BEGIN_MESSAGE_MAP(CSettingsDlg, Corvane::CTWAINModelessDialog)
  ON_BN_CLICKED(IDOK, OnScan)
  ON_BN_CLICKED(IDCANCEL, OnCancel)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CSettingsDlg::CSettingsDlg(CPelmo4700DataSource* source, CWnd* parent, bool uiOnly)
    : CTWAINModelessDialog(IDD, parent), m_pDataSource(source), m_bUIOnly(uiOnly) {}

void CSettingsDlg::DoDataExchange(CDataExchange* dx) {
  CTWAINModelessDialog::DoDataExchange(dx);
  DDX_Control(dx, kTreeId, m_Tree);
  DDX_Control(dx, IDOK, m_ScanButton);
}

BOOL CSettingsDlg::OnInitDialog() {
  CTWAINModelessDialog::OnInitDialog();
  EnableDialogTexture(m_hWnd);
  if (m_bUIOnly) m_ScanButton.SetWindowText(LoadTWAINString(AfxGetResourceHandle(), kOkText).c_str());
  return TRUE;
}

void CSettingsDlg::OnScan() { Finish(true); }

void CSettingsDlg::OnCancel() {
  m_pDataSource->SetCancelled(true);
  Finish(false);
}

void CSettingsDlg::Finish(bool ok) {
  Corvane::CTWAINUIDialogWrap wrap;
  wrap.m_pDataSource = m_pDataSource;
  wrap.m_bUIOnly = m_bUIOnly;
  if (ok)
    wrap.OnOK();
  else
    wrap.OnCancel();
}

bool CSettingsDlgWindow::IsVisible() const {
  HWND window = m_pSettings->GetSafeHwnd();
  return window != nullptr && ::IsWindowVisible(window);
}

const std::vector<win32::ResourceEntry>& DataSourceDialogResources() {
  static const std::vector<win32::ResourceEntry> entries = {
      {RT_DIALOG, CSettingsDlg::IDD, &SettingsTemplate(), sizeof(afx::DialogTemplate)},
  };
  return entries;
}

std::unique_ptr<CDataSourceUIFactory> MakeDataSourceDialogs() {
  Corvane::UseWindowIdsOfWindows();
  return std::make_unique<CDataSourceDialogs>();
}
