#include "SettingsDlg.h"

#include <array>
#include <cstring>
#include <new>

#include "AboutDlg.h"
#include "AdvancedOptionsDlg.h"
#include "AutoColor.h"
#include "BackgroundDlg.h"
#include "DataSource/CorvaneTrace.h"
#include "DlgConfirmChange.h"
#include "ErrorDlg.h"
#include "FrmSettingsDlg.h"
#include "ImagePropertiesDlg.h"
#include "IndicatorsDlg.h"
#include "LoadResString.h"
#include "PaperSizeDlg.h"
#include "Pelmo4700DataSource.h"
#include "PrinterSettingsDlg.h"
#include "ProfilesDlg.h"
#include "afx/shellapi.h"
#include "win32/files.h"
#include "win32/modules.h"
#include "win32/registry.h"

namespace {

constexpr int kTreeId = 1045;
constexpr int kHelpId = 9;
constexpr int kAboutId = 11;
constexpr UINT kOkText = 10032;
constexpr UINT kManufacturerText = 10000;
constexpr UINT kProductNameText = 10002;
constexpr UINT kHelpFolderText = 10041;
constexpr UINT kHelpFileText = 10040;
constexpr UINT kHelpSubfolderText = 1036;
constexpr UINT kDefaultProfileText = 388;
constexpr UINT kNoWindowText = 413;
constexpr UINT kErrorCaption = 10033;
constexpr int kMultistreamBox = 1001;  // on the frame settings page
// The answers of the confirmation before unsaved profile changes are lost.
constexpr INT_PTR kConfirmSave = CDlgConfirmChange::ID_SAVE;
constexpr INT_PTR kConfirmSaveAs = CDlgConfirmChange::ID_SAVE_AS;
constexpr INT_PTR kConfirmNo = CDlgConfirmChange::ID_NO;
// The profiles page saves the current profile (wParam 0, lParam 1: by its name) and saves under
// a new name.
constexpr UINT kSaveProfileMessage = 0x7FE;
constexpr UINT kSaveProfileAsMessage = 0x7FF;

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
  ON_BN_CLICKED(kHelpId, OnHelp)
  ON_NOTIFY(TVN_SELCHANGEDA, kTreeId, OnSelChangedTree)
  ON_NOTIFY(NM_CLICK, kTreeId, OnClickTree)
  ON_NOTIFY(TVN_ITEMEXPANDINGA, kTreeId, OnItemExpandingTree)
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
  FreeProfileSnapshot();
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
  CString caption;
  GetWindowText(caption);
  m_strCaption = static_cast<const char*>(caption);
  if (m_bUIOnly) m_ScanButton.SetWindowText(LoadTWAINString(AfxGetResourceHandle(), kOkText).c_str());

  // The pages as hidden children, each with its top-left corner just right of the tree.
  CRect tree;
  m_Tree.GetWindowRect(&tree);
  ScreenToClient(&tree);
  for (CSettingsPage* page : Pages()) {
    if (!page->Create(page->GetTemplateId(), this)) continue;
    page->SetWindowPos(nullptr, tree.right + 2, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
  }

  if (m_StateImages.Create(IDB_STATE_IMAGES, 16, 6, RGB(255, 255, 255)))
    m_Tree.SetImageList(&m_StateImages, TVSIL_STATE);
  if (GetLoadLastUsedProfile()) LoadStartupProfile();
  RebuildTree(false);
  return TRUE;
}

void CSettingsDlg::OnScan() {
  if (!m_strProfileName.empty() && m_strProfileName != LoadResString(kDefaultProfileText) && IsProfileChanged()) {
    // Made without a parent each time; one that cannot be shown lets the scan go on.
    CDlgConfirmChange confirm;
    INT_PTR answer = confirm.DoModal();
    if (answer == -1) answer = kConfirmNo;
    if (answer == kConfirmSave) {
      if (m_pProfiles->GetSafeHwnd() != nullptr) m_pProfiles->SendMessage(kSaveProfileMessage, 0, 1);
      return;
    }
    if (answer == kConfirmSaveAs) {
      m_Tree.SelectItem(FindTreeItem(SettingsTree::kProfilesItem));
      if (m_pProfiles->GetSafeHwnd() != nullptr) m_pProfiles->PostMessage(kSaveProfileAsMessage);
      return;
    }
    if (answer != kConfirmNo) return;
  }
  // The front windows: every window of a simplex scanner, the even ones of a duplex scanner.
  const TW_UINT32 count = m_pDataSource->GetWindowCount();
  const TW_UINT32 step = m_pDataSource->GetDuplex() != 0 ? 2 : 1;
  for (TW_UINT32 index = 0; index < count; index += step) {
    if (!m_pDataSource->GetCurrentPelmo_AdvWndEnable(index)) continue;
    if (!m_bUIOnly) m_pDataSource->TransferStarted();
    Finish(true);
    return;
  }
  MessageBox(LoadResString(kNoWindowText).c_str(), LoadResString(kErrorCaption).c_str(), MB_OK);
}

void CSettingsDlg::OnHelp() {
  const std::string keyName =
      "SOFTWARE\\" + LoadResString(kManufacturerText) + "\\" + LoadResString(kProductNameText);
  std::string folder;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    char buffer[128];
    DWORD type = 0;
    DWORD size = sizeof buffer;
    if (RegQueryValueExA(key, "Install Path", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) ==
            ERROR_SUCCESS &&
        size <= sizeof buffer) {
      // Only the bytes read count; a value that fills the buffer without its zero is too long.
      if (const void* zero = std::memchr(buffer, 0, size))
        folder.assign(buffer, static_cast<const char*>(zero) - buffer);
      else if (size < sizeof buffer)
        folder.assign(buffer, size);
    }
    RegCloseKey(key);
  }
  if (folder.empty()) {
    char windows[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    folder = std::string(windows, length < MAX_PATH ? length : 0) + "\\twain_32\\" + LoadResString(kHelpSubfolderText);
  }
  const std::string path = folder + "\\" + LoadResString(kHelpFolderText) + "\\" + LoadResString(kHelpFileText);
  ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void CSettingsDlg::OnClickTree(NMHDR*, LRESULT* result) {
  using namespace SettingsTree;
  *result = 0;
  CPoint point;
  GetCursorPos(&point);
  m_Tree.ScreenToClient(&point);
  UINT flags = 0;
  HTREEITEM item = m_Tree.HitTest(point, &flags);
  if (item == nullptr || (flags & TVHT_ONITEMSTATEICON) == 0) return;
  const int current = ItemImage(item);
  const DWORD data = static_cast<DWORD>(m_Tree.GetItemData(item));
  const bool back = IsBack(data);
  const DWORD group = GroupOf(data);
  const DWORD window = WindowOf(data);
  const bool duplex = m_pDataSource->GetDuplex() != 0;
  const bool backWindow = back && group == kScanWindow;

  int next = current + 1 > kOn ? kOff : current + 1;
  if (backWindow) {
    // Off, on, same as the front window, off again; a greyed box keeps its picture.
    next = current == kOff ? kOn : current == kOn ? kSameAsFront : current == kSameAsFront ? kOff : current;
    if (next == kSameAsFront) m_Tree.Expand(item, TVE_COLLAPSE);
    if (window == 0 && current <= kSameAsFront) {
      const bool multistream = m_pFrmSettings->GetSafeHwnd() != nullptr &&
                               ::IsDlgButtonChecked(m_pFrmSettings->GetSafeHwnd(), kMultistreamBox) == BST_CHECKED;
      m_pDataSource->SetPelmo_EnableAdvancedFramesUI(next == kOn || multistream);
      m_pDataSource->SetDuplexEnabled(next == kOn || next == kSameAsFront);
    }
  }
  if (group == kScanWindow) {
    const TW_UINT32 index = window * (duplex ? 2 : 1) + (back ? 1 : 0);
    if (BYTE* sameAsFront = m_pDataSource->GetSameAsFront(); sameAsFront != nullptr && index < m_pDataSource->GetWindowCount())
      sameAsFront[index] = next == kSameAsFront ? 1 : 0;
    m_pDataSource->SetPelmo_AdvWndEnable(next == kOn || next == kSameAsFront, index);
  }
  if (group == kScanWindow && !back && duplex) {
    // The back windows follow the front ones: greyed and off while no front window is on, their
    // earlier pictures back when one is.
    const TW_UINT32 count = m_pDataSource->GetWindowCount();
    const BYTE* sameAsFront = m_pDataSource->GetSameAsFront();
    bool frontOn = false;
    for (TW_UINT32 index = 0; index < count && !frontOn; index += 2)
      frontOn = m_pDataSource->GetCurrentPelmo_AdvWndEnable(index) && (sameAsFront == nullptr || sameAsFront[index] == 0);
    for (TW_UINT32 k = 0; k < count / 2 && k < 16; ++k) {
      const auto id = static_cast<std::uint8_t>(k | 0x40);
      HTREEITEM backItem = FindTreeItem(WindowItemData(id, kFrameSettings));
      const int before = backItem != nullptr ? ItemImage(backItem) : 255;
      int image = before;
      if (frontOn && image > kSameAsFront)
        image -= kGreyOffset;
      else if (!frontOn && image <= kSameAsFront)
        image += kGreyOffset;
      if (image == before) continue;
      SetWindowItemState(id, image);
      m_pDataSource->SetPelmo_AdvWndEnable(image == kOn || image == kSameAsFront, 2 * k + 1);
    }
  }
  if (group == kImprinter) {
    const TW_UINT8 printer = back ? 3 : 0;
    if (m_pDataSource->GetAvailablePrinterEnabled(printer).GetEnumeration().GetSize() < 2) return;
    m_pDataSource->SetPrinterEnabled(next != kOff, printer);
  }
  SetItemImage(item, next);
  if (backWindow && m_pFrmSettings->GetSafeHwnd() != nullptr) m_pFrmSettings->RefreshPage();
}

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

HWND CSettingsDlgWindow::GetSafeHwnd() const { return m_pSettings->GetSafeHwnd(); }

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
      {RT_DIALOG, CDlgConfirmChange::IDD, &CDlgConfirmChange::Template(), sizeof(afx::DialogTemplate)},
      {RT_DIALOG, CPaperSizeDlg::IDD, &CPaperSizeDlg::Template(), sizeof(afx::DialogTemplate)},
      AboutPictureResource(),
      StateImagesResource(),
      PrinterOrientationBitmap(0),
      PrinterOrientationBitmap(1),
      PrinterOrientationBitmap(2),
      PrinterOrientationBitmap(3),
      PrinterInsertMenuResource(),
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

HWND CIndicatorsDlgWindow::GetSafeHwnd() const { return m_pDialog->GetSafeHwnd(); }

std::unique_ptr<CDataSourceUIFactory> MakeDataSourceDialogs() {
  Corvane::UseWindowIdsOfWindows();
  return std::make_unique<CDataSourceDialogs>();
}
