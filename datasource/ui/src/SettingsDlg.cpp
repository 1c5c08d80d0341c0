#include "SettingsDlg.h"

#include <array>
#include <new>

#include "AboutDlg.h"
#include "AdvancedOptionsDlg.h"
#include "AutoColor.h"
#include "BackgroundDlg.h"
#include "DataSource/CorvaneTrace.h"
#include "ErrorDlg.h"
#include "FrmSettingsDlg.h"
#include "ImagePropertiesDlg.h"
#include "IndicatorsDlg.h"
#include "Pelmo4700DataSource.h"
#include "PrinterSettingsDlg.h"
#include "ProfilesDlg.h"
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
    auto* dialog = new (std::nothrow) CErrorDlg(CWnd::FromHandle(parent));
    if (dialog == nullptr) return nullptr;
    return std::make_unique<CErrorDlgWindow>(dialog);
  }
  std::unique_ptr<CProgressWindow> CreateProgressDialog(CPelmo4700DataSource& source, HWND parent) override {
    auto* dialog = new (std::nothrow) CIndicatorsDlg(source.GetApplicationIdentity(), CWnd::FromHandle(parent));
    if (dialog == nullptr) return nullptr;
    auto window = std::make_unique<CIndicatorsDlgWindow>(dialog);
    if (!dialog->Create(CIndicatorsDlg::IDD, CWnd::FromHandle(parent))) return nullptr;
    dialog->ShowWindow(SW_SHOW);
    return window;
  }
};

}  // namespace

BEGIN_MESSAGE_MAP(CSettingsDlg, Corvane::CTWAINModelessDialog)
  ON_BN_CLICKED(IDOK, OnScan)
  ON_BN_CLICKED(IDCANCEL, OnCancel)
  ON_BN_CLICKED(kAboutId, OnAbout)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CSettingsDlg::CSettingsDlg(CPelmo4700DataSource* source, CWnd* parent, bool uiOnly)
    : CTWAINModelessDialog(IDD, parent),
      m_pDataSource(source),
      m_bUIOnly(uiOnly),
      m_pImageProperties(new CImagePropertiesDlg(this)),
      m_pAutoColor(new CAutoColor(this)),
      m_pAdvancedOptions(new CAdvancedOptionsDlg(this)),
      m_pFrmSettings(new CFrmSettingsDlg(this)),
      m_pPrinterSettings(new CPrinterSettingsDlg(this)),
      m_pProfiles(new CProfilesDlg(this)),
      m_pBackground(new CBackgroundDlg(this)) {}

CSettingsDlg::~CSettingsDlg() {
  // The pages' windows are children of the dialog's: they go first.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
  delete m_pImageProperties;
  delete m_pAutoColor;
  delete m_pAdvancedOptions;
  delete m_pFrmSettings;
  delete m_pPrinterSettings;
  delete m_pProfiles;
  delete m_pBackground;
}

std::array<CSettingsPage*, 7> CSettingsDlg::Pages() const {
  return {m_pImageProperties, m_pAutoColor, m_pAdvancedOptions, m_pFrmSettings,
          m_pPrinterSettings, m_pProfiles,        m_pBackground};
}

void CSettingsDlg::DoDataExchange(CDataExchange* dx) {
  CTWAINModelessDialog::DoDataExchange(dx);
  DDX_Control(dx, kTreeId, m_Tree);
  DDX_Control(dx, IDOK, m_ScanButton);
}

BOOL CSettingsDlg::OnInitDialog() {
  CTWAINModelessDialog::OnInitDialog();
  EnableDialogTexture(m_hWnd);
  if (m_bUIOnly) m_ScanButton.SetWindowText(LoadTWAINString(AfxGetResourceHandle(), kOkText).c_str());

  // The pages as hidden children, each with its top-left corner just right of the tree.
  CRect tree;
  m_Tree.GetWindowRect(&tree);
  ScreenToClient(&tree);
  for (CSettingsPage* page : Pages()) {
    if (!page->Create(page->GetTemplateId(), this)) continue;
    page->SetWindowPos(nullptr, tree.right + 2, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
  }
  return TRUE;
}

void CSettingsDlg::OnScan() { Finish(true); }

void CSettingsDlg::OnAbout() {
  CAboutDlg about(this);
  about.DoModal();
}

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
      {RT_DIALOG, CIndicatorsDlg::IDD, &CIndicatorsDlg::Template(), sizeof(afx::DialogTemplate)},
      {RT_DIALOG, CErrorDlg::IDD, &CErrorDlg::Template(), sizeof(afx::DialogTemplate)},
      {RT_DIALOG, CAboutDlg::IDD, &CAboutDlg::Template(), sizeof(afx::DialogTemplate)},
      {RT_DIALOG, CImagePropertiesDlg::IDD, &CImagePropertiesDlg::Template(), sizeof(afx::DialogTemplate)},
      {RT_DIALOG, CAutoColor::IDD, &CAutoColor::Template(), sizeof(afx::DialogTemplate)},
      {RT_DIALOG, CAdvancedOptionsDlg::IDD, &CAdvancedOptionsDlg::Template(), sizeof(afx::DialogTemplate)},
      {RT_DIALOG, CFrmSettingsDlg::IDD, &CFrmSettingsDlg::Template(), sizeof(afx::DialogTemplate)},
      {RT_DIALOG, CPrinterSettingsDlg::IDD, &CPrinterSettingsDlg::Template(), sizeof(afx::DialogTemplate)},
      {RT_DIALOG, CProfilesDlg::IDD, &CProfilesDlg::Template(), sizeof(afx::DialogTemplate)},
      {RT_DIALOG, CBackgroundDlg::IDD, &CBackgroundDlg::Template(), sizeof(afx::DialogTemplate)},
      AboutPictureResource(),
      TabImagesResource(),
  };
  return entries;
}

CErrorDlgWindow::~CErrorDlgWindow() { delete m_pDialog; }

void CErrorDlgWindow::ShowError(const std::string& message, const std::string& second, bool cancel) {
  m_pDialog->ShowError(message, second, cancel);
}

void CErrorDlgWindow::ShowErrorAndWait(const std::string& message, const std::string& second) {
  m_pDialog->ShowErrorAndWait(message, second);
}

bool CErrorDlgWindow::IsVisible() const { return m_pDialog->IsShown(); }

void CErrorDlgWindow::DestroyWindow() { m_pDialog->DestroyWindow(); }

CIndicatorsDlgWindow::~CIndicatorsDlgWindow() {
  if (m_pDialog->GetSafeHwnd() != nullptr) m_pDialog->DestroyWindow();
  delete m_pDialog;
}

void CIndicatorsDlgWindow::SetTitle(const std::string& title) {
  if (m_pDialog->GetSafeHwnd() != nullptr) m_pDialog->SetWindowText(title.c_str());
}

void CIndicatorsDlgWindow::SetStatusText(const std::string& text) { m_pDialog->SetStatusText(text); }

void CIndicatorsDlgWindow::PumpMessages() { m_pDialog->PumpMessages(); }

bool CIndicatorsDlgWindow::IsCancelled() const { return m_pDialog->m_bCancel; }

std::unique_ptr<CDataSourceUIFactory> MakeDataSourceDialogs() {
  Corvane::UseWindowIdsOfWindows();
  return std::make_unique<CDataSourceDialogs>();
}
