// The view's creation as the program's start needs it, its bars' layout and its destruction.
// Creation runs its steps in order; a step that fails ends the creation with failure (and the
// shell command with it), except the bars and the File Import control, whose absence is silent.
#include "ZYXDemoView.h"

#include <cctype>
#include <cstring>

#include "WynUtil.h"
#include "ZYXDemo.h"
#include "ZYXResources.h"
#include "ZYXSettings.h"
#include "afx/afxocc.h"
#include "win32/system.h"

namespace {

constexpr DWORD kLanguageVersion = 0x10000;
// Images per screen of each display mode.
constexpr int kImagesPerScreen[8] = {1, 2, 4, 6, 12, 8, 9, 1};
constexpr UINT kDisplayButton = 161;
constexpr UINT kFitButton = 162;
constexpr UINT kLanguageButton = 164;
constexpr UINT kFirstDisplayCommand = 200;
constexpr UINT kFirstFitCommand = 213;
constexpr int kStoppedScanState = 2;

// A value of the settings file modulo `modulo`, never negative.
int ReadModulo(LPCSTR section, LPCSTR key, int defaultValue, int modulo) {
  const int value = ReadSettingInt(section, key, defaultValue, g_szSettingsPath) % modulo;
  return value < 0 ? value + modulo : value;
}

}  // namespace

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

IMPLEMENT_DYNCREATE(CZYXDemoView, CView)

BEGIN_MESSAGE_MAP(CZYXDemoView, CView)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CZYXDemoView::CZYXDemoView() : m_bViewOnly(IsViewOnlyCommandLine(GetCommandLineA())) {}

CZYXDemoView::~CZYXDemoView() {
  DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_hFont));
  DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_hImageFont));
  // Only a view that went as far as the source deletes it (a view never created has none).
  if (m_bSourceAsked) DeleteFileImportSource();
}

BOOL CZYXDemoView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style &= ~static_cast<LONG>(WS_BORDER);
  return CView::PreCreateWindow(cs);
}

BOOL CZYXDemoView::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                          void* context) {
  // A view whose window cannot be made has deleted itself: nothing of it may be touched.
  if (!CView::Create(className, windowName, style, rect, parent, id, context)) return FALSE;
  ReadDisplaySettings();
  if (!StartLanguage()) return FALSE;
  if (!RegisterControlClass()) return FALSE;
  CreateFileImport();
  char ownClass[256] = {};
  ::GetClassNameA(m_hWnd, ownClass, sizeof ownClass);
  CreateBars(ownClass);
  return TRUE;
}

void CZYXDemoView::ReadDisplaySettings() {
  m_nDisplayMode = ReadModulo("Screen", "Display", 3, 8);
  m_nFitMode = ReadModulo("Screen", "Fit", 3, 4);
  if (m_bViewOnly) {
    m_nDisplayMode = 3;
    m_nFitMode = 3;
  }
  m_nIconSize = ReadModulo("Screen", "IconSize", GetWorkAreaWidth() > 700 ? 1 : 0, 2);
  m_nMenuType = ReadModulo("Screen", "MenuType", 2, 3);
  m_nDefaultTool = ReadModulo("General", "DefaultTool", 4, 10);
  m_hFont = CreateFontFromSettings("Screen", "Font", kDefaultProgramFont, g_szSettingsPath);
  m_hImageFont = CreateFontFromSettings("Screen", "FontImage", kDefaultImageFont, g_szSettingsPath);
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

void CZYXDemoView::CreateBars(LPCSTR className) {
  auto mainBar = std::make_unique<CWynMainBar>();
  if (mainBar->Create(className, this, &m_Lng, m_hFont, 0, g_szSettingsPath, m_nMenuType, m_nIconSize)) {
    mainBar->SetBitmapBase(kDisplayButton, kFirstDisplayCommand + static_cast<UINT>(m_nDisplayMode));
    mainBar->SetBitmapBase(kFitButton, kFirstFitCommand + static_cast<UINT>(m_nFitMode));
    mainBar->SetCustomImages(kLanguageButton, m_Lng.GetFlagBitmap(0), m_Lng.GetFlagBitmap(1), m_Lng.GetFlagBitmap(2),
                             m_Lng.GetFlagBitmap(3));
    mainBar->SelectTool(m_nDefaultTool);
    m_pMainBar = std::move(mainBar);
  }
  auto scanBar = std::make_unique<CWynScanBar>();
  if (scanBar->Create(className, this, &m_Lng, m_hFont, kScanBarId, m_nMenuType, m_nIconSize)) {
    scanBar->SetPageSize(kImagesPerScreen[m_nDisplayMode]);
    scanBar->SetScrollRange(0, 0);
    scanBar->SelectScanState(kStoppedScanState);
    m_pScanBar = std::move(scanBar);
  }
}

void CZYXDemoView::ShowErrorBox(LPCSTR text) { ::MessageBoxA(m_hWnd, text, "Scan Demo Error", MB_OK); }

void CZYXDemoView::OnDraw(CDC*) {}

BOOL CZYXDemoView::OnEraseBkgnd(CDC*) { return TRUE; }

void CZYXDemoView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  Layout(cx, cy);
}

// The bar container across the top, the scan bar across the bottom, each at its preferred height.
void CZYXDemoView::Layout(int cx, int cy) {
  if (m_pMainBar == nullptr || m_pMainBar->m_hWnd == nullptr) return;
  const int top = std::min(m_pMainBar->GetPreferredHeight(), cy);
  m_pMainBar->MoveWindow(0, 0, cx, top);
  if (m_pScanBar != nullptr && m_pScanBar->m_hWnd != nullptr) {
    const int bottom = std::min(m_pScanBar->GetPreferredHeight(), cy - top);
    m_pScanBar->MoveWindow(0, cy - bottom, cx, bottom);
  }
  Invalidate();
}

// The area between the bars, where the images are shown, in the button face colour.
void CZYXDemoView::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  ::EndPaint(m_hWnd, &ps);
}
