// The view's creation, its message map, its command handler and its destruction. Creation runs its
// steps in order; a step that fails shows its text (title "Scan Demo Error") and ends the creation
// with failure, and so the shell command; the print control, the bars, the File Import control and
// the image store may be missing without failing it. The property list is made in every case.
#include "ZYXDemoView.h"

#include <cmath>
#include <cstring>

#include "WynMessages.h"
#include "WynUtil.h"
#include "ZYXDemo.h"
#include "ZYXSettings.h"
#include "afx/afxocc.h"
#include "win32/system.h"
#include "zyxview_internal.h"

using namespace zyxview;

namespace {

constexpr DWORD kLanguageVersion = 0x10000;
constexpr double kDefaultScale = 0.2;
constexpr int kStoppedScanState = 2;

struct ModeShape {
  int rows;
  int columns;
  int images;
  int suffix;
};
// Display modes 0..7; mode 7 shows one image and the property list in the second cell.
constexpr ModeShape kModeShapes[CZYXDemoView::kModes] = {
    {.rows = 1, .columns = 1, .images = 1, .suffix = 1},  {.rows = 1, .columns = 2, .images = 2, .suffix = 2},
    {.rows = 2, .columns = 2, .images = 4, .suffix = 4},  {.rows = 2, .columns = 3, .images = 6, .suffix = 6},
    {.rows = 3, .columns = 4, .images = 12, .suffix = 12}, {.rows = 2, .columns = 4, .images = 8, .suffix = 8},
    {.rows = 3, .columns = 3, .images = 9, .suffix = 9},  {.rows = 1, .columns = 2, .images = 1, .suffix = 1},
};

// The display mode keys are read as the unsigned number modulo 8 (-1 is mode 7).
int ReadDisplayKey(LPCSTR key) {
  return static_cast<int>(static_cast<unsigned>(ReadSettingInt("Screen", key, 3, g_szSettingsPath)) %
                          CZYXDemoView::kModes);
}

}  // namespace

namespace zyxview {

int ReadModulo(LPCSTR section, LPCSTR key, int defaultValue, int modulo) {
  const int value = ReadSettingInt(section, key, defaultValue, g_szSettingsPath) % modulo;
  return value < 0 ? value + modulo : value;
}

bool IsScanBlocked(UINT id) {
  return id == kProgramProperties || id == kPrintSetup || (id >= kFirstLanguage && id <= kLastLanguage) ||
         (id >= 200 && id <= 204) || id == kPropertiesDisplay || id == kZoomIn || id == kZoomOut ||
         (id >= kMagnifierProperties && id <= 216) || (id >= 310 && id <= 315) || id == 320 || id == 321 ||
         id == 322 || id == 331 || id == kDeleteDocument || id == kSaveToFolder || id == kGoToImage ||
         id == kFirstImage || id == kPreviousScreen || id == kNextScreen || id == kLastImage || id == kHelpContents ||
         id == kProgramOverview || id == kHelpIndex || id == kAbout;
}

bool IsViewOnlyBlocked(UINT id) {
  return (id >= 200 && id <= 204) || id == kPropertiesDisplay || id == kZoomIn || id == kZoomOut ||
         (id >= kFirstFitCommand && id <= 216) || (id >= 260 && id <= 263) || (id >= 265 && id <= 267) || id == 312 ||
         id == 314 || id == 315 || (id >= 320 && id <= 322);
}

}  // namespace zyxview

BOOL IsViewOnlyCommandLine(LPCSTR commandLine) {
  if (commandLine == nullptr) return FALSE;
  const size_t length = std::strlen(commandLine);
  // From the end towards the start: " -v" or " /v" followed by a blank or the end.
  for (size_t i = length; i >= 3; --i) {
    const char* at = commandLine + i - 3;
    const bool end = i == length || commandLine[i] == ' ';
    if (end && at[0] == ' ' && (at[1] == '-' || at[1] == '/') && (at[2] == 'v' || at[2] == 'V')) return TRUE;
  }
  return FALSE;
}

int CZYXDemoView::ImagesPerScreen(int mode) { return kModeShapes[mode].images; }
int CZYXDemoView::Rows(int mode) { return kModeShapes[mode].rows; }
int CZYXDemoView::Columns(int mode) { return kModeShapes[mode].columns; }
int CZYXDemoView::KeySuffix(int mode) { return kModeShapes[mode].suffix; }

IMPLEMENT_DYNCREATE(CZYXDemoView, CView)

BEGIN_MESSAGE_MAP(CZYXDemoView, CView)
  ON_COMMAND(180, OnExit)
  ON_COMMAND(181, OnAbout)
  ON_COMMAND(182, OnProgramProperties)
  ON_COMMAND(189, OnPrintSetup)
  ON_COMMAND(191, OnProgramOverview)
  ON_COMMAND(212, OnMagnifierProperties)
  ON_COMMAND(223, OnDeleteDocument)
  ON_COMMAND(230, OnFirstImage)
  ON_COMMAND(231, OnPreviousScreen)
  ON_COMMAND(234, OnNextScreen)
  ON_COMMAND(235, OnLastImage)
  ON_COMMAND(310, OnSelectScanner)
  ON_COMMAND(311, OnResetScanner)
  ON_COMMAND(313, OnImageFileFormat)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_KEYDOWN()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_CAPTURECHANGED()
  ON_WM_SETCURSOR()
  ON_WM_INITMENU()
  ON_MESSAGE(0x464, OnStartUp)
  ON_MESSAGE(WM_WYN_NAVIGATE, OnNavigate)
  ON_MESSAGE(WM_WYN_INITMENU, OnInitMenuState)
  ON_MESSAGE(WM_WYN_CAPTIONDBLCLK, OnCaptionDoubleClick)
  ON_MESSAGE(WM_WYN_IMAGEPROPS, OnImageProperties)
  ON_MESSAGE(WM_WYN_DELETEIMAGE, OnDeleteImage)
  ON_MESSAGE(WM_WYN_MOVEIMAGE, OnMoveImage)
  ON_MESSAGE(WM_WYN_PRINTIMAGE, OnPrintImage)
  ON_MESSAGE(WM_WYN_SAMEPOSITION, OnSamePosition)
  ON_MESSAGE(WM_WYN_DISPLAYMODE, OnDisplayModeMessage)
  ON_MESSAGE(WM_WYN_ROTATE, OnRotate)
  ON_MESSAGE(WM_WYN_IMAGERECT, OnImageRect)
  ON_MESSAGE(WM_WYN_MARKPOS, OnMarkPosition)
  ON_MESSAGE(WM_WYN_IMAGECLICK, OnImageClick)
END_MESSAGE_MAP()

CZYXDemoView::CZYXDemoView() : m_bViewOnly(IsViewOnlyCommandLine(GetCommandLineA())) {
  m_hMoveCursor = ::LoadCursorA(AfxGetInstanceHandle(), "Tool06Move");
}

CZYXDemoView::~CZYXDemoView() {
  DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_hFont));
  DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_hImageFont));
  // Only a view that went as far as the source deletes it (a view never created has none).
  if (m_bSourceAsked) DeleteFileImportSource();
  m_pPropList.reset();
}

BOOL CZYXDemoView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~static_cast<LONG>(WS_BORDER);
  return CView::PreCreateWindow(cs);
}

void CZYXDemoView::OnDraw(CDC*) {}

BOOL CZYXDemoView::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                          void* context) {
  // A view whose window cannot be made has deleted itself: nothing of it may be touched, the
  // property list of the last step included.
  if (!CView::Create(className, windowName, style, rect, parent, id, context)) return FALSE;
  ReadDisplaySettings();
  char ownClass[256] = {};
  ::GetClassNameA(m_hWnd, ownClass, sizeof ownClass);
  BOOL ok = StartLanguage();
  ok = ok && CreateImageWindows(ownClass);
  ok = ok && RegisterControlClass();
  if (ok) {
    GetCurrentDir(m_szCurrentDir, sizeof m_szCurrentDir);
    CreatePrintControl();
    CreateFileImport();
    ok = CreateControls();
  }
  if (ok) {
    CreateMainBar(ownClass);
    SetDefaultTool();
    CreateScanBar(ownClass);
    m_Store.Open(&m_Lng, m_hWnd, m_szCurrentDir, g_szSettingsPath);
    PostMessage(0x464, 0, 0);
  }
  m_pPropList = std::make_unique<CWynPropList>(&m_Lng, "", this, this);
  return ok;
}

void CZYXDemoView::ReadDisplaySettings() {
  m_nDisplayMode = ReadDisplayKey("Display");
  m_nDisplayRest = ReadDisplayKey("DisplayRest");
  m_nFitMode = ReadModulo("Screen", "Fit", 3, 4);
  if (m_bViewOnly) {
    m_nDisplayMode = 3;
    m_nFitMode = 3;
  }
  m_nMagnify = ReadModulo("Screen", "Magnify", 0, 4);
  m_nCorner = ReadModulo("Screen", "MagnifyCorner2", 4, 5);
  m_bSquare = ReadModulo("Screen", "MagnifySquare2", 1, 2);
  WriteSettingString("Screen", "MagnifyCorner", nullptr, g_szSettingsPath);
  WriteSettingString("Screen", "MagnifySquare", nullptr, g_szSettingsPath);
  m_nIconSize = ReadModulo("Screen", "IconSize", GetWorkAreaWidth() > 700 ? 1 : 0, 2);
  m_nMenuType = ReadModulo("Screen", "MenuType", 2, 3);
  m_hFont = CreateFontFromSettings("Screen", "Font", kDefaultProgramFont, g_szSettingsPath);
  m_hImageFont = CreateFontFromSettings("Screen", "FontImage", kDefaultImageFont, g_szSettingsPath);
  for (int mode = 0; mode < kModes; ++mode) {
    char key[32];
    std::snprintf(key, sizeof key, "Scale%i", KeySuffix(mode));
    const double scale = ReadSettingDouble("Screen", key, kDefaultScale, g_szSettingsPath);
    // A stored text such as "nan" or "inf" is no zoom the image windows can show.
    m_dScale[mode] = std::isfinite(scale) ? scale : kDefaultScale;
    std::snprintf(key, sizeof key, "OffSet%i", KeySuffix(mode));
    ReadSettingPair("Screen", key, 0, 0, g_szSettingsPath, &m_Offset[mode]);
  }
}

BOOL CZYXDemoView::StartLanguage() {
  char language[MAX_PATH] = {};
  ReadSettingString("Screen", "Language", "", language, sizeof language, g_szSettingsPath);
  if (language[0] == '\0') {
    std::strcpy(language, "English");
    char local[MAX_PATH] = {};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, local, sizeof local) > 0 && local[0] != '\0') {
      std::strcpy(language, local);
      WriteSettingString("Screen", "Language", language, g_szSettingsPath);
    }
  }
  if (!m_Lng.Create(m_hWnd, language, kLanguageVersion)) {
    ShowErrorBox("WynLng.Create failed");
    return FALSE;
  }
  return TRUE;
}

BOOL CZYXDemoView::CreateImageWindows(LPCSTR className) {
  BOOL ok = TRUE;
  const POINT offset = m_Offset[m_nDisplayMode];
  for (int i = 0; i < kWindows; ++i) {
    if (!m_ImgWnd[i].Create(className, this, &m_Lng, m_hFont, m_hImageFont, kFirstCaptionId + static_cast<UINT>(i),
                            kFirstWindowId + static_cast<UINT>(i), m_nFitMode, m_dScale[m_nDisplayMode], offset.x,
                            offset.y, kMagnifierPercent[m_nMagnify], m_nCorner, m_bSquare, g_szSettingsPath))
      ok = FALSE;
  }
  return ok;
}

BOOL CZYXDemoView::RegisterControlClass() {
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  wc.hInstance = AfxGetInstanceHandle();
  wc.lpszClassName = kControlClass;
  if (!AfxRegisterClass(&wc)) {
    ShowErrorBox("RegisterClass(Orvit Default) failed");
    return FALSE;
  }
  return TRUE;
}

void CZYXDemoView::CreatePrintControl() {
  m_bPrint = m_Print.Create(kControlClass, this, kPrintControlId);
  if (!m_bPrint) ShowErrorBox("WynPrnt.Create failed");
}

void CZYXDemoView::CreateFileImport() {
  m_bSourceAsked = TRUE;
  CreateFileImportSource();
  if (!m_FileImport.Create(kControlClass, this, kFileImportId)) return;
  try {
    m_FileImport.SetSourceKind(1);
    m_FileImport.SetScannerName(kFileImportDescription);
    m_FileImport.SetAction(1);
    m_bFileImport = TRUE;
  } catch (CException* e) {
    // The control's complaint is its own: the program goes on without File Import.
    e->Delete();
  }
}

BOOL CZYXDemoView::CreateControls() {
  if (!m_Scan.Create(kControlClass, this, kScanControlId)) {
    ShowErrorBox("WynScan.Create failed");
    return FALSE;
  }
  if (!m_Imgp.Create(kControlClass, this, kImgpControlId)) {
    ShowErrorBox("WynImgP.Create failed");
    return FALSE;
  }
  if (!m_Form.Create(kControlClass, this, kFormControlId)) {
    ShowErrorBox("WynForm.Create failed");
    return FALSE;
  }
  try {
    m_Scan.SetImgpLink(m_Imgp.GetLink());
    m_Scan.SetFormLink(m_Form.GetLink());
  } catch (CException* e) {
    e->Delete();
  }
  return TRUE;
}

void CZYXDemoView::CreateMainBar(LPCSTR className) {
  auto mainBar = std::make_unique<CWynMainBar>();
  if (!mainBar->Create(className, this, &m_Lng, m_hFont, 0, g_szSettingsPath, m_nMenuType, m_nIconSize)) return;
  mainBar->SetBitmapBase(kDisplayButton, kFirstDisplayCommand + static_cast<UINT>(m_nDisplayMode));
  mainBar->SetBitmapBase(kFitButton, kFirstFitCommand + static_cast<UINT>(m_nFitMode));
  m_pMainBar = std::move(mainBar);
  SetLanguageFlags();
}

void CZYXDemoView::SetDefaultTool() {
  m_nDefaultTool = ReadModulo("General", "DefaultTool", 4, 10);
  // View-only mode keeps the images: a stored tool whose command it blocks (scroll, move, delete,
  // the import tools) gives way to the default tool, as choosing it would have been refused.
  if (m_bViewOnly && IsViewOnlyBlocked(kFirstTool + static_cast<UINT>(m_nDefaultTool))) m_nDefaultTool = 4;
  for (CWynImgWnd& window : m_ImgWnd) window.SetTool(m_nDefaultTool);
  if (m_pMainBar != nullptr) m_pMainBar->SelectTool(m_nDefaultTool);
}

void CZYXDemoView::CreateScanBar(LPCSTR className) {
  auto scanBar = std::make_unique<CWynScanBar>();
  if (!scanBar->Create(className, this, &m_Lng, m_hFont, kScanBarId, m_nMenuType, m_nIconSize)) return;
  scanBar->SetPageSize(ImagesPerScreen(m_nDisplayMode));
  scanBar->SetScrollRange(0, 0);
  scanBar->SelectScanState(kStoppedScanState);
  m_pScanBar = std::move(scanBar);
}

void CZYXDemoView::SetLanguageFlags() {
  if (m_pMainBar == nullptr) return;
  m_pMainBar->SetCustomImages(kLanguageButton, m_Lng.GetFlagBitmap(0), m_Lng.GetFlagBitmap(1), m_Lng.GetFlagBitmap(2),
                              m_Lng.GetFlagBitmap(3));
}

void CZYXDemoView::ShowErrorBox(LPCSTR text) { ::MessageBoxA(m_hWnd, text, "Scan Demo Error", MB_OK); }

void CZYXDemoView::NotifyChildren(UINT code, LPARAM value) {
  auto send = [&](CWnd* window) {
    if (window != nullptr && window->m_hWnd != nullptr) ::SendMessageA(window->m_hWnd, WM_WYN_SETTING, code, value);
  };
  send(m_pMainBar.get());
  for (CWynImgWnd& window : m_ImgWnd) send(&window);
  send(m_pScanBar.get());
}

// ---------------------------------------------------------------------------------------------
// Command execution

BOOL CZYXDemoView::IsFiltered(UINT id) const {
  return (m_bScanning && IsScanBlocked(id)) || (m_bViewOnly && IsViewOnlyBlocked(id));
}

void CZYXDemoView::EndWhatsThis() {
  m_bWhatsThis = FALSE;
  NotifyChildren(kSetWhatsThis, 0);
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
}

BOOL CZYXDemoView::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (m_bWhatsThis && !(id >= 150 && id <= 179) && !(id >= 50 && id <= 127)) {
    EndWhatsThis();
    m_Lng.ShowContextHelp(id);
    return 0;
  }
  if (m_bDragging && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (IsFiltered(id)) {
    // A scan-blocked command does not reach the message map either: deleting the document or
    // opening a dialog while a scan stores its pages would lose them.
    if (m_bScanning && IsScanBlocked(id)) return TRUE;
    return CView::OnCommand(wParam, lParam);
  }
  NotifyChildren(id, lParam);
  Execute(id, lParam);
  return CView::OnCommand(wParam, lParam);
}

void CZYXDemoView::Execute(UINT id, LPARAM) {
  if (id >= 50 && id <= 127) {
    m_Lng.SendShortcut(static_cast<int>(id) - 50);
  } else if (id == kFocusToggle) {
    ToggleFocus();
  } else if (id == kHelpContents) {
    m_Lng.ShowHelpContents(m_hWnd);
  } else if (id == kHelpIndex) {
    m_Lng.ShowHelpIndex(m_hWnd);
  } else if (id == kWhatsThis) {
    StartWhatsThis();
  } else if ((id >= 200 && id <= 204) || id == kPropertiesDisplay) {
    if (id == kFirstDisplayCommand) m_nPrevDisplayMode = m_nDisplayMode;
    ChangeDisplayMode(static_cast<int>(id - kFirstDisplayCommand));
  } else if (id == kZoomIn || id == kZoomOut) {
    Zoom();
  } else if (id >= kFirstFitCommand && id <= 216) {
    SetFitMode(static_cast<int>(id - kFirstFitCommand));
  } else if (id == kGoToImage) {
    GoToImage();
  } else if (id >= kFirstScrollCommand && id <= kLastScrollCommand) {
    Scroll();
  } else if (id == kSaveToFolder) {
    if (m_Store.GetCount() > 0) m_Store.SaveToFolder(m_hWnd);
  } else if (id >= kFirstTool && id <= kLastTool) {
    if (id >= 263 || m_bFileImport) SetTool(static_cast<int>(id - kFirstTool));
  } else if (id == kSmallIcons || id == kLargeIcons) {
    SetIconSize(static_cast<int>(id - kSmallIcons));
  } else if (id == kLoadDemoImages || id == kImportFiles) {
    Load(id);
  } else if (id >= kFirstLanguage && id <= kLastLanguage) {
    SelectLanguage(static_cast<int>(id - kFirstLanguage));
  } else if (id == kScannerSettings || id == kAdvancedSettings) {
    if (m_bScannerReady) ShowScannerDialog(id == kScannerSettings ? 2 : 4);
  } else if (id == kScanAllPages || id == kScanOnePage) {
    StartScan(id == kScanAllPages);
  } else if (id == kStop) {
    Stop();
  } else if (id == kScanProperties) {
    if (m_bScannerReady) ShowScanProperties();
  }
}

void CZYXDemoView::ToggleFocus() {
  if (m_nDisplayMode != 7 || m_pPropList == nullptr || m_pPropList->m_hWnd == nullptr) return;
  if (::GetFocus() == m_hWnd)
    m_pPropList->SetFocus();
  else
    SetFocus();
}

void CZYXDemoView::RefreshCursor() {
  POINT p;
  if (::GetCursorPos(&p)) ::SetCursorPos(p.x, p.y);
}

void CZYXDemoView::StartWhatsThis() {
  m_bWhatsThis = TRUE;
  NotifyChildren(kSetWhatsThis, 1);
  RefreshCursor();
}

void CZYXDemoView::SetTool(int tool) {
  for (CWynImgWnd& window : m_ImgWnd) window.SetTool(tool);
  RefreshCursor();
}

void CZYXDemoView::SetIconSize(int size) {
  m_nIconSize = size;
  WriteSettingInt("Screen", "IconSize", m_nIconSize, g_szSettingsPath);
  LayoutWithClientSize();
}

void CZYXDemoView::OnExit() {
  if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE);
}

void CZYXDemoView::OnProgramOverview() { m_Lng.ShowHelpTopic(m_hWnd); }

LRESULT CZYXDemoView::OnImageClick(WPARAM, LPARAM) {
  m_bKeepOffsets = FALSE;
  return 0;
}

LRESULT CZYXDemoView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSCOLORCHANGE) {
    SetLanguageFlags();
    Layout(0, 0);
    LayoutWithClientSize();
    return 0;
  }
  return CView::WindowProc(message, wParam, lParam);
}
