// The view's work with the imaging controls: connecting, selecting and resetting the scanner,
// binding the controls to their settings sections, scans with their pages stored in the image
// store beside their result files, rotation and cut of a stored image through the File Import
// control, bar code marks, the scanner's settings pages, Image Scanning Properties, printing and
// the About box.
//
// The controls raise their events while the view may still be inside a call to the same control
// (the scan's pages arrive during the start action); the handlers work in that nested state, and
// the scan-running flag keeps a second scan from starting.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "PleaseWaitDialog.h"
#include "WynAboutDlg.h"
#include "WynControlError.h"
#include "WynScanPropertiesDlg.h"
#include "WynUtil.h"
#include "ZYXDemo.h"
#include "ZYXDemoView.h"
#include "ZYXSettings.h"
#include "com/bstr.h"
#include "zyxview_internal.h"

using namespace zyxview;

namespace {

constexpr LONG kErrorOpen = 20135;   // the scanner does not open: a reset brings it back
constexpr short kErrorPaper = 20025;  // the feeder ran out of paper: the end of a job, no error
constexpr UINT kTextControlError = 800;
constexpr UINT kTextTitle = 128;
constexpr int kScanAll = 0, kScanOne = 1, kStopped = 2;
// The bound on the File Import control's list of output formats.
constexpr short kMaxFileFormats = 1000;
// The bound on the sections "WynFormMaster<i>" looked at after the masters saved.
constexpr int kMaxMasterSections = 1000;

// The items of the bars that only a connected scanner can run.
constexpr UINT kScannerItems[] = {331, 314, 315, 316};

// The scanner's number of an exception thrown out of a control call; the exception is deleted.
WORD TakeErrorCode(CException* e) {
  const WORD code = GetDispatchErrorCode(e);
  e->Delete();
  return code;
}

// The text of a BSTR passed by reference with an event.
CString EventText(BSTR* text) { return text != nullptr && *text != nullptr ? CString(com::BstrText(*text).c_str()) : CString(); }

}  // namespace

BEGIN_EVENTSINK_MAP(CZYXDemoView, CView)
  ON_EVENT(CZYXDemoView, CZYXDemoView::kPrintControlId, 2, OnPrintEvent, VTS_NONE)
  ON_EVENT(CZYXDemoView, CZYXDemoView::kPrintControlId, 7, OnControlError, VTS_PI2 VTS_PBSTR)
  ON_EVENT(CZYXDemoView, CZYXDemoView::kScanControlId, 1, OnScanStarted, VTS_NONE)
  ON_EVENT(CZYXDemoView, CZYXDemoView::kScanControlId, 2, OnScanEnded, VTS_NONE)
  ON_EVENT(CZYXDemoView, CZYXDemoView::kScanControlId, 3, OnScanPageComing, VTS_NONE)
  ON_EVENT(CZYXDemoView, CZYXDemoView::kScanControlId, 4, OnScanPageDone, VTS_NONE)
  ON_EVENT(CZYXDemoView, CZYXDemoView::kScanControlId, 7, OnControlError, VTS_PI2 VTS_PBSTR)
  ON_EVENT(CZYXDemoView, CZYXDemoView::kFileImportId, 1, OnImportStarted, VTS_NONE)
  ON_EVENT(CZYXDemoView, CZYXDemoView::kFileImportId, 2, OnImportEnded, VTS_NONE)
  ON_EVENT(CZYXDemoView, CZYXDemoView::kFileImportId, 3, OnImportInputWanted, VTS_NONE)
  ON_EVENT(CZYXDemoView, CZYXDemoView::kFileImportId, 4, OnImportOutputReady, VTS_NONE)
  ON_EVENT(CZYXDemoView, CZYXDemoView::kFileImportId, 7, OnControlError, VTS_PI2 VTS_PBSTR)
END_EVENTSINK_MAP()

// ---------------------------------------------------------------------------------------------
// Errors and the title

void CZYXDemoView::ShowControlError(short code, LPCSTR text) {
  if (code == kErrorPaper) return;
  m_Lng.MessageBox(m_hWnd, kTextControlError, MB_OK, static_cast<int>(code), text != nullptr ? text : "");
}

// The error event of the print, scan and File Import controls.
void CZYXDemoView::OnControlError(short* code, BSTR* text) {
  ShowControlError(code != nullptr ? *code : 0, EventText(text));
}

void CZYXDemoView::UpdateTitle() {
  CFrameWnd* frame = GetParentFrame();
  if (frame == nullptr || frame->m_hWnd == nullptr) return;
  CString title;
  title.LoadString(kTextTitle);
  if (m_bScannerReady) {
    CString name;
    try {
      name = m_Scan.GetScannerName();
    } catch (CException* e) {
      e->Delete();
    }
    title += " (" + name + ")";
  }
  frame->SetWindowText(title);
}

void CZYXDemoView::EnableScannerItems() {
  if (m_pScanBar == nullptr) return;
  for (UINT item : kScannerItems) m_pScanBar->SetEnabled(item, m_bScannerReady);
}

// ---------------------------------------------------------------------------------------------
// Connection, selection, reset and binding

LRESULT CZYXDemoView::OnStartUp(WPARAM, LPARAM) {
  UpdateTitle();
  UpdateWindow();
  m_bScannerReady = FALSE;
  try {
    m_Scan.SetSourceKind(0);
  } catch (CException* e) {
    e->Delete();
  }
  if (m_bViewOnly) {
    // Nothing that scans, imports or changes the images: no scanner is connected.
    if (m_pMainBar != nullptr)
      for (UINT item : {150u, 151u, 152u, 153u, 154u, 155u, 156u, 157u, 163u, 260u, 261u, 262u, 263u, 265u, 266u,
                        267u, 161u, 162u})
        m_pMainBar->SetEnabled(item, FALSE);
    if (m_pScanBar != nullptr)
      for (UINT item : {160u, 163u, 223u}) m_pScanBar->SetEnabled(item, FALSE);
  } else {
    ConnectAtStartUp();
  }
  EnableScannerItems();
  // The title carries the name of the scanner just connected.
  UpdateTitle();
  if (!m_bFileImport && m_pMainBar != nullptr)
    for (UINT item : {260u, 261u, 262u}) m_pMainBar->SetEnabled(item, FALSE);
  m_Store.OpenDocument(m_hWnd, 0);
  UpdateScanBarRange();
  m_nFirst = -1;
  OnFirstImage();
  return 0;
}

// The scanner named in the settings file opened; without a name, or when it does not open, the
// user is asked to select one.
void CZYXDemoView::ConnectAtStartUp() {
  char device[MAX_PATH] = {};
  ReadSettingString("Scanner", "Device", "", device, sizeof device, g_szSettingsPath);
  if (device[0] == '\0') {
    PostMessage(WM_COMMAND, kSelectScanner, 0);
    return;
  }
  try {
    m_Scan.SetScannerName(device);
    m_Scan.SetAction(1);
    m_bScannerReady = TRUE;
  } catch (CException* e) {
    if (TakeErrorCode(e) == kErrorOpen)
      ResetScanner();
    else
      PostMessage(WM_COMMAND, kSelectScanner, 0);
  }
  if (m_bScannerReady) BindControls();
}

void CZYXDemoView::OnSelectScanner() {
  const BOOL wasReady = m_bScannerReady;
  CString previous;
  BOOL waiting = FALSE;
  try {
    if (m_Scan.GetScannerOpen()) {
      previous = m_Scan.GetScannerName();
      m_Scan.SetAction(2);
    } else {
      previous = m_Scan.GetScannerName();
      CString name = previous;
      CString fallback = "(default)";
      if (name.IsEmpty()) {
        m_Scan.SetScannerName("(default)");
        fallback = m_Scan.GetScannerName();
      }
      name = m_Scan.GetScannerListName(1);
      if (fallback.IsEmpty() && !name.IsEmpty()) m_Scan.SetScannerName(name);
    }
    m_Scan.SetSourceKind(0);
    m_Scan.SetDialogPage(1);
    m_Scan.SetAction(7);
    if (m_Scan.GetDialogResult() == 0) {
      m_bScannerReady = TRUE;
    } else if (wasReady) {
      m_Scan.SetScannerName(previous);
    }
    if (m_bScannerReady) {
      m_bScannerReady = FALSE;
      BeginWaitCursor();
      waiting = TRUE;
      WriteSettingString("Scanner", "Device", m_Scan.GetScannerName(), g_szSettingsPath);
      m_Scan.SetAction(1);
      m_bScannerReady = TRUE;
    }
  } catch (CException* e) {
    const WORD code = TakeErrorCode(e);
    CString text;
    LONG number = 0;
    try {
      m_Scan.SetErrorNumber(code);
      number = m_Scan.GetErrorNumber();
      if (number != kErrorOpen) text = m_Scan.GetErrorText();
    } catch (CException* inner) {
      inner->Delete();
    }
    if (number == kErrorOpen)
      ResetScanner();
    else if (!text.IsEmpty())
      ShowErrorBox(text);
  }
  if (m_bScannerReady) BindControls();
  if (waiting) EndWaitCursor();
  EnableScannerItems();
  UpdateTitle();
}

void CZYXDemoView::OnResetScanner() { ResetScanner(); }

void CZYXDemoView::ResetScanner() {
  try {
    m_Scan.SetResetMode(0);
    m_Scan.SetAction(3);
    m_Scan.SetAction(1);
    m_bScannerReady = TRUE;
  } catch (CException* e) {
    e->Delete();
    CString text;
    try {
      text = m_Scan.GetErrorText();
    } catch (CException* inner) {
      inner->Delete();
    }
    if (!text.IsEmpty()) ShowErrorBox(text);
  }
}

BOOL CZYXDemoView::BindControls() {
  try {
    if (HasSettingKey("WynScan", "IniFileName", g_szSettingsPath)) {
      m_Scan.SetIniFileName(g_szSettingsPath);
      m_Scan.SetIniSection("WynScan");
      m_Scan.SetAction(8);
    } else {
      m_Scan.SetFallbackMode(6);
    }
  } catch (CException* e) {
    ReportControlError(m_Scan, e, m_hWnd);
    return FALSE;
  }
  try {
    // Both sides of the scanner take part in a scan; the side chosen stays.
    m_Scan.SetOption81(TRUE);
    const LONG side = m_Scan.GetSide();
    m_Scan.SetSide(0);
    m_Scan.SetSideEnable(TRUE);
    m_Scan.SetSide(1);
    m_Scan.SetSideEnable(TRUE);
    m_Scan.SetSide(side);
  } catch (CException* e) {
    e->Delete();
  }
  try {
    if (HasSettingKey("WynImgp", "IniFileName", g_szSettingsPath)) {
      m_Imgp.SetIniFileName(g_szSettingsPath);
      m_Imgp.SetIniSection("WynImgp");
      m_Imgp.SetAction(2);
    }
  } catch (CException* e) {
    ReportControlError(m_Imgp, e, m_hWnd);
    return FALSE;
  }
  try {
    if (HasSettingKey("WynForm", "IniFileName", g_szSettingsPath)) {
      m_Form.SetIniFileName(g_szSettingsPath);
      m_Form.SetIniSection("WynForm");
      m_Form.SetAction(6);
      if (m_Form.GetFormsAvailable()) {
        m_Form.SetMasterFileName(g_szSettingsPath);
        m_Form.SetAction(3);
        m_Form.SetAction(8);
      }
    }
  } catch (CException* e) {
    ReportControlError(m_Form, e, m_hWnd);
    return FALSE;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The scanner's dialogs and Image Scanning Properties

void CZYXDemoView::OnImageFileFormat() {
  if (m_bScannerReady) ShowScannerDialog(3);
}

void CZYXDemoView::ShowScannerDialog(LONG kind) {
  try {
    m_Scan.SetDialogPage(kind);
    m_Scan.SetAction(7);
    if (m_Scan.GetDialogResult() != 0) return;
    m_Scan.SetIniFileName(g_szSettingsPath);
    m_Scan.SetIniSection("WynScan");
    m_Scan.SetOption108(FALSE);
    m_Scan.SetAction(9);
  } catch (CException* e) {
    ReportControlError(m_Scan, e, m_hWnd);
  }
}

void CZYXDemoView::ShowScanProperties() {
  CWynScanPropertiesDlg dialog(&m_Lng, m_hFont, &m_Form, &m_Imgp, this);
  if (dialog.DoModal() != IDOK) {
    BindControls();
    return;
  }
  CWaitCursor wait;
  try {
    m_Imgp.SetIniFileName(g_szSettingsPath);
    m_Imgp.SetIniSection("WynImgp");
    m_Imgp.SetAction(3);
  } catch (CException* e) {
    ReportControlError(m_Imgp, e, m_hWnd);
  }
  int next = 1;
  try {
    m_Form.SetIniFileName(g_szSettingsPath);
    m_Form.SetIniSection("WynForm");
    m_Form.SetAction(7);
    if (m_Form.GetFormsAvailable()) {
      m_Form.SetMasterFileName(g_szSettingsPath);
      const int masters = m_Form.GetMasterCount();
      for (int i = 1; i <= masters; ++i, ++next) {
        char section[32];
        std::snprintf(section, sizeof section, "WynFormMaster%i", i);
        m_Form.SetMasterIndex(static_cast<short>(i));
        m_Form.SetMasterSection(section);
        m_Form.SetAction(11);
      }
    }
  } catch (CException* e) {
    ReportControlError(m_Form, e, m_hWnd);
  }
  // Masters no longer saved leave their sections behind: they go, up to the first missing one.
  for (int i = next; i <= kMaxMasterSections; ++i) {
    char section[32];
    std::snprintf(section, sizeof section, "WynFormMaster%i", i);
    if (!HasSettingSection(section, g_szSettingsPath)) break;
    WriteSettingString(section, nullptr, nullptr, g_szSettingsPath);
  }
}

// ---------------------------------------------------------------------------------------------
// Scanning

BOOL CZYXDemoView::StartScan(BOOL allPages) {
  if (!m_bScannerReady || m_bScanning) return FALSE;
  m_nScanMode = m_nDisplayMode;
  if (m_pScanBar != nullptr) m_pScanBar->SelectScanState(allPages ? kScanAll : kScanOne);
  EnableOutsideScans(FALSE);
  BOOL started = FALSE;
  try {
    m_bTwoWindows = m_nDisplayMode != 0 ? m_Scan.GetDuplex() : FALSE;
    const int count = m_Store.GetCount();
    if (ImagesPerScreen(m_nDisplayMode) > 2 || m_bTwoWindows) {
      m_nFirst = count - 1;
      SendMessage(WM_COMMAND, kFirstDisplayCommand + 1, 0);
    } else {
      ShowScreen(count - 1, FALSE, FALSE, 0, TRUE);
    }
    m_bScanning = TRUE;
    m_Scan.SetFrontDisplay(m_ImgWnd[0].GetDisplayHandle());
    m_Scan.SetBackDisplay(m_bTwoWindows ? m_ImgWnd[1].GetDisplayHandle() : 0);
    m_Scan.SetAllPages(allPages ? 1 : 0);
    m_Scan.SetOption60(0);
    m_Scan.SetAction(5);
    started = TRUE;
  } catch (CException* e) {
    ReportControlError(m_Scan, e, m_hWnd);
  }
  if (!started) EndScan();
  return started;
}

void CZYXDemoView::EndScan() {
  SendMessage(WM_COMMAND, kStop, 0);
  if (m_nDisplayMode == m_nScanMode) {
    ShowScreen(m_nFirst, TRUE, TRUE, 0, TRUE);
  } else {
    m_nFirst = m_Store.GetCount() - ImagesPerScreen(m_nScanMode);
    SendMessage(WM_COMMAND, kFirstDisplayCommand + static_cast<UINT>(m_nScanMode), 0);
  }
}

void CZYXDemoView::Stop() {
  if (m_pScanBar != nullptr) m_pScanBar->SelectScanState(kStopped);
  if (!m_bScanning) return;
  try {
    m_Scan.SetAction(13);
  } catch (CException* e) {
    e->Delete();
  }
  m_bScanning = FALSE;
  EnableOutsideScans(TRUE);
}

// The bar items a scan disables: Program Overview and About, the scan bar's menu, Image Scanning
// Properties (only with a ready scanner) and Delete.
void CZYXDemoView::EnableOutsideScans(BOOL enabled) {
  if (m_pMainBar != nullptr) {
    m_pMainBar->SetEnabled(kProgramOverview, enabled);
    m_pMainBar->SetEnabled(kAbout, enabled);
  }
  if (m_pScanBar != nullptr) {
    m_pScanBar->SetEnabled(160, enabled);
    m_pScanBar->SetEnabled(kScanProperties, enabled && m_bScannerReady);
    m_pScanBar->SetEnabled(kDeleteDocument, enabled);
  }
}

void CZYXDemoView::OnScanStarted() {
  m_nPageCounter = -1;
  m_bStoreFullShown = FALSE;
}

void CZYXDemoView::OnScanEnded() { EndScan(); }

void CZYXDemoView::OnScanPageComing() {
  if (m_Store.NextNumber() != -1) return;
  try {
    m_Scan.SetPageSource("");
    m_Scan.SetAction(6);
  } catch (CException* e) {
    e->Delete();
  }
  TellStoreFull();
}

// Text 501, once a scan.
void CZYXDemoView::TellStoreFull() {
  if (m_bStoreFullShown) return;
  m_bStoreFullShown = TRUE;
  m_Lng.MessageBox(m_hWnd, kTextStoreFull, MB_OK | MB_ICONEXCLAMATION);
}

void CZYXDemoView::OnScanPageDone() {
  try {
    OnPageDone();
  } catch (CException* e) {
    ReportControlError(m_Scan, e, m_hWnd);
  }
}

void CZYXDemoView::OnPageDone() {
  char path[MAX_PATH] = {};
  const CString extension = m_Scan.GetFileType();
  const BOOL full = m_Store.NextNumber() == -1;
  if (!m_Store.AppendImage(path, extension)) {
    // The page is dropped: a full store says so once per scan, a type the store refuses silently.
    m_Scan.SetImageFileName("");
    m_Scan.SetAction(6);
    if (full) TellStoreFull();
  } else {
    char resultFile[MAX_PATH + 8], imageFile[MAX_PATH + 8];
    std::snprintf(resultFile, sizeof resultFile, "%s.INI", path);
    std::snprintf(imageFile, sizeof imageFile, "%s.%s", path, static_cast<LPCSTR>(extension));
    ++m_nPageCounter;
    const int slot = m_bTwoWindows ? m_nPageCounter % 2 : 0;
    const int n = m_Store.GetCount() - 1;
    m_ImgWnd[slot].SetCaption(n, static_cast<DWORD>(m_Scan.GetImageSize()), "");
    m_Scan.SetImageFileName(imageFile);
    m_nFirst = n - slot;
    if (m_pScanBar != nullptr) {
      m_pScanBar->SetScrollRange(0, n);
      m_pScanBar->SetScrollPos(m_nFirst);
    }
    m_ImgWnd[slot].PrepareForPage(m_Scan.GetImageWidth(), m_Scan.GetImageHeight(), m_nFitMode);
    ResultPage page;
    FillResultPage(&page);
    WriteScanResults(resultFile, page);
  }
  if (!m_bTwoWindows && m_nDisplayMode == 7 && m_pPropList != nullptr && m_pPropList->m_hWnd != nullptr) {
    m_pPropList->Fill(m_Store.GetResultFile(m_nFirst));
    m_pPropList->Show();
  }
}

// What the scan, the image processing and the forms recognition report for the page in hand.
void CZYXDemoView::FillResultPage(ResultPage* page) {
  page->size = m_Scan.GetImageSize();
  page->width = m_Scan.GetImageWidth();
  page->height = m_Scan.GetImageHeight();
  page->xResolutionCode = m_Scan.GetXResolution();
  page->yResolutionCode = m_Scan.GetYResolution();
  page->compression = m_Scan.GetCompression();
  if ((page->deskew.available = m_Imgp.GetDeskewAvailable() != FALSE)) {
    page->deskew.enable = m_Imgp.GetDeskewEnable();
    page->deskew.correct = m_Imgp.GetDeskewCorrect();
    page->deskew.angle = m_Imgp.GetDeskewAngle();
  }
  if ((page->despeckle.available = m_Imgp.GetDespeckleAvailable() != FALSE)) {
    page->despeckle.enable = m_Imgp.GetDespeckleEnable();
    page->despeckle.removed = m_Imgp.GetDespeckleRemoved();
  }
  if ((page->blackBorderRemove.available = m_Imgp.GetBlackBorderAvailable() != FALSE))
    page->blackBorderRemove.value = m_Imgp.GetBlackBorderRemove();
  if ((page->imageFilterEnable.available = m_Imgp.GetImageFilterAvailable() != FALSE))
    page->imageFilterEnable.value = m_Imgp.GetImageFilterEnable();
  if ((page->streakRemove.available = m_Imgp.GetStreakAvailable() != FALSE))
    page->streakRemove.value = m_Imgp.GetStreakRemove();
  if ((page->deshade.available = m_Imgp.GetDeshadeAvailable() != FALSE)) {
    page->deshade.detect = m_Imgp.GetDeshadeDetect();
    page->deshade.correct = m_Imgp.GetDeshadeCorrect();
    page->deshade.count = m_Imgp.GetDeshadeCount();
  }
  if ((page->verticalLines.available = m_Imgp.GetVertLineAvailable() != FALSE)) {
    page->verticalLines.detect = m_Imgp.GetVertLineDetect();
    page->verticalLines.count = m_Imgp.GetVertLineCount();
  }
  if ((page->horizontalLines.available = m_Imgp.GetHorzLineAvailable() != FALSE)) {
    page->horizontalLines.detect = m_Imgp.GetHorzLineDetect();
    page->horizontalLines.count = m_Imgp.GetHorzLineCount();
  }
  if ((page->barCodes.available = m_Imgp.GetBarCodeAvailable() != FALSE)) {
    page->barCodes.detect = m_Imgp.GetBarCodeDetect();
    // Counted in an int: a short index would wrap after 32767 and never end the loop.
    const int count = std::clamp<int>(m_Imgp.GetBarCodeCount(), 0, kMaxResultCount);
    for (int n = 1; n <= count; ++n) {
      const auto i = static_cast<short>(n);
      ResultPage::BarCode code;
      code.type = m_Imgp.GetBarCodeType(i);
      code.value = static_cast<LPCSTR>(m_Imgp.GetBarCodeValue(i));
      code.x = m_Imgp.GetBarCodeX(i);
      code.y = m_Imgp.GetBarCodeY(i);
      page->barCodes.codes.push_back(std::move(code));
    }
  }
  if ((page->patchCode.available = m_Imgp.GetPatchCodeAvailable() != FALSE)) {
    page->patchCode.detect = m_Imgp.GetPatchCodeDetect();
    page->patchCode.read = m_Imgp.GetPatchCodeRead();
  }
  if ((page->forms.available = m_Form.GetFormsAvailable() != FALSE)) {
    page->forms.detectFront = m_Form.GetDetectFront();
    page->forms.detectBack = m_Form.GetDetectBack();
    const int count = std::clamp<int>(m_Form.GetFormCount(), 0, kMaxResultCount);
    for (int n = 1; n <= count; ++n) {
      const auto i = static_cast<short>(n);
      ResultPage::Form form;
      form.confidence = m_Form.GetFormConfidence(i);
      form.name = static_cast<LPCSTR>(m_Form.GetFormName(i));
      form.page = m_Form.GetFormPage(i);
      form.offset = m_Form.GetFormOffset(i);
      page->forms.forms.push_back(std::move(form));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Rotation and cut through the File Import control

LRESULT CZYXDemoView::OnRotate(WPARAM rotation, LPARAM id) {
  const int window = WindowIndex(id);
  if (window < 0 || !m_bFileImport || m_nJobWindow != -1) return 0;
  const LONG r = static_cast<LONG>(rotation);
  const int image = m_nFirst + window;
  if (!SelectImportFormat(image)) return 0;
  try {
    m_FileImport.SetRotation(r);
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
  CWaitCursor wait;
  m_nJobWindow = window;
  CWynView& view = m_ImgWnd[window].GetView();
  char resultFile[MAX_PATH] = {};
  std::snprintf(resultFile, sizeof resultFile, "%s", m_Store.GetResultFile(image));
  try {
    const LONG w = view.GetImageWidth(), h = view.GetImageHeight();
    RewriteBarCodePositions(resultFile, r, w, h);
    if (m_pPropList != nullptr && m_pPropList->m_hWnd != nullptr) {
      m_pPropList->Fill(resultFile);
      m_pPropList->Show();
    }
    if (view.GetObjectCount() != 0) MoveMark(view, r, w, h);
  } catch (CException* e) {
    e->Delete();
  }
  RunFileImportJob();
  return 0;
}

// Every bar code position "a,b" of the result file turned with the image of w x h pixels.
void CZYXDemoView::RewriteBarCodePositions(LPCSTR resultFile, LONG rotation, LONG width, LONG height) {
  if (rotation < 1 || rotation > 3) return;
  const int count = ReadResultCount(resultFile, "BarCodes");
  for (int i = 1; i <= count; ++i) {
    char key[32], value[64] = {};
    std::snprintf(key, sizeof key, "Position%i", i);
    ReadSettingString("BarCodes", key, "", value, sizeof value, resultFile);
    long a = 0, b = 0;
    if (std::sscanf(value, "%li,%li", &a, &b) != 2) continue;
    long x = a, y = b;
    switch (rotation) {
      case 1: x = height - b; y = a; break;
      case 2: x = width - a; y = height - b; break;
      case 3: x = b; y = width - a; break;
      default: break;
    }
    std::snprintf(value, sizeof value, "%li,%li", x, y);
    WriteSettingString("BarCodes", key, value, resultFile);
  }
}

// The mark of a view control follows the image's turn; its width and height stay.
void CZYXDemoView::MoveMark(CWynView& view, LONG rotation, LONG width, LONG height) {
  view.SetCurrentObject(1);
  const float markHeight = view.GetObjectHeight(), markWidth = view.GetObjectWidth();
  const float left = view.GetObjectLeft(), top = view.GetObjectTop();
  float newLeft = left, newTop = top;
  switch (rotation) {
    case 1: newLeft = static_cast<float>(height) - top - markHeight; newTop = left; break;
    case 2:
      newLeft = static_cast<float>(width) - left - markWidth;
      newTop = static_cast<float>(height) - top - markHeight;
      break;
    case 3: newLeft = top; newTop = static_cast<float>(width) - left - markWidth; break;
    default: break;
  }
  view.SetObjectLeft(newLeft);
  view.SetObjectTop(newTop);
  view.SetCurrentObject(0);
}

LRESULT CZYXDemoView::OnImageRect(WPARAM rectangle, LPARAM index) {
  const RECT* rect = reinterpret_cast<const RECT*>(rectangle);
  if (rect == nullptr || index < 0 || index >= kWindows || !m_bFileImport || m_nJobWindow != -1) return 0;
  if (!SelectImportFormat(m_nFirst + static_cast<int>(index))) return 0;
  try {
    m_FileImport.SetRegionEnable(TRUE);
    m_FileImport.SetOption70(TRUE);
    m_FileImport.SetRegionLeft(static_cast<float>(rect->left));
    m_FileImport.SetRegionTop(static_cast<float>(rect->top));
    m_FileImport.SetRegionWidth(static_cast<float>(rect->right - rect->left));
    m_FileImport.SetRegionHeight(static_cast<float>(rect->bottom - rect->top));
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
  m_nJobWindow = static_cast<int>(index);
  RunFileImportJob();
  return 0;
}

// Chooses the File Import control's output format whose file type is the stored image's
// extension. An image that no format can write is refused with a beep before anything changes: a
// job would write another format under the image's name.
BOOL CZYXDemoView::SelectImportFormat(int image) {
  char extension[4] = {};
  if (m_Store.GetExtension(image, extension) && HasImportFormat(extension)) return TRUE;
  ::MessageBeep(MB_ICONEXCLAMATION);
  return FALSE;
}

BOOL CZYXDemoView::HasImportFormat(LPCSTR extension) {
  try {
    for (short i = 1; i < kMaxFileFormats; ++i) {
      const CString name = m_FileImport.GetFileFormatName(i);
      if (name.IsEmpty()) break;
      m_FileImport.SetFileFormat(name);
      if (strcasecmp(m_FileImport.GetFileType(), extension) == 0) return TRUE;
    }
  } catch (CException* e) {
    e->Delete();
  }
  return FALSE;
}

void CZYXDemoView::RunFileImportJob() {
  m_nJobImage = m_nFirst + m_nJobWindow;
  m_szJobName[0] = '\0';
  if (!m_Store.GetImage(m_nJobImage, m_szJobPath, m_szJobName, nullptr)) {
    m_nJobWindow = -1;
    return;
  }
  std::snprintf(m_szJobResult, sizeof m_szJobResult, "%s", m_Store.GetResultFile(m_nJobImage));
  try {
    m_FileImport.SetAllPages(0);
    m_FileImport.SetOption60(0);
    m_FileImport.SetAction(4);
  } catch (CException* e) {
    ReportControlError(m_FileImport, e, m_hWnd);
    RestoreCursor();
    m_nJobWindow = -1;
  }
}

void CZYXDemoView::RestoreCursor() {
  if (!m_bJobCursor) return;
  m_bJobCursor = FALSE;
  ::SetCursor(m_hJobCursor);
}

void CZYXDemoView::OnImportStarted() {
  m_hJobCursor = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  m_bJobCursor = TRUE;
}

void CZYXDemoView::OnImportEnded() {
  if (m_nJobWindow >= 0 && m_nJobWindow < kWindows) {
    // The size the job's output wrote into the result file, or the one it held.
    m_ImgWnd[m_nJobWindow].ShowImage(m_nJobImage, m_szJobPath, TRUE, m_szJobName, ReadImageSize(m_szJobResult),
                                     m_nFitMode);
  }
  m_nJobWindow = -1;
  try {
    m_FileImport.SetRotation(0);
    m_FileImport.SetRegionEnable(FALSE);
  } catch (CException* e) {
    e->Delete();
  }
  RestoreCursor();
}

void CZYXDemoView::OnImportInputWanted() {
  try {
    m_FileImport.SetPageSource(m_szJobPath);
    m_FileImport.SetPageSourceReady(1);
  } catch (CException* e) {
    e->Delete();
  }
}

void CZYXDemoView::OnImportOutputReady() {
  try {
    m_FileImport.SetImageFileName(m_szJobPath);
    WriteImageGeometry(m_szJobResult, m_FileImport.GetImageSize(), m_FileImport.GetImageWidth(), m_FileImport.GetImageHeight(),
                       m_FileImport.GetCompression());
  } catch (CException* e) {
    e->Delete();
  }
}

// ---------------------------------------------------------------------------------------------
// Bar code marks

LRESULT CZYXDemoView::OnMarkPosition(WPARAM wParam, LPARAM lParam) {
  const int window = m_nPropImage;
  CWynView& view = m_ImgWnd[window].GetView();
  long x = static_cast<long>(static_cast<int>(wParam)), y = static_cast<long>(static_cast<int>(lParam));
  try {
    if (view.GetObjectCount() != 0) {
      view.SetCurrentObject(1);
      view.SetObjectCommand(1);
      view.Refresh();
    }
    if (x == -1) return 0;
    long d = ReadSettingInt("Image", "Ver. Res.", 0, m_Store.GetResultFile(m_nFirst + window)) / 10;
    if (d <= 0) d = 80;
    x = std::max(x, d);
    y = std::max(y, d);
    const long width = view.GetImageWidth(), height = view.GetImageHeight();
    if (x + d >= width) x = width - d - 1;
    if (y + d >= height) y = height - d - 1;
    view.SetObjectCommand(3);
    view.SetObjectType(2);
    view.SetObjectLeft(static_cast<float>(x - d));
    view.SetObjectTop(static_cast<float>(y - d));
    view.SetOption65(0);
    view.SetObjectColor2(0x00FF00);
    view.SetObjectColor(0x00FF00);
    view.SetObjectWidth(static_cast<float>(2 * d));
    view.SetObjectHeight(static_cast<float>(2 * d));
    view.SetCurrentObject(0);
    view.Refresh();
  } catch (CException* e) {
    e->Delete();
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Printing and About

LRESULT CZYXDemoView::OnPrintImage(WPARAM, LPARAM id) {
  const int window = WindowIndex(id);
  if (!m_bPrint || m_Print.m_hWnd == nullptr || window < 0) return 0;
  CPleaseWaitDialog wait(m_hWnd, &m_Lng);
  CString text;
  text.LoadString(kTextTitle);
  char title[200];
  std::snprintf(title, sizeof title, "%s", static_cast<LPCSTR>(text));
  m_nPrintImage = m_nFirst + window;
  try {
    m_Print.SetOption23(TRUE);
    m_Print.SetOption24(TRUE);
    m_Print.SetOption15(0);
    m_Print.SetJobTitle(title);
    m_Print.SetAction(1);
  } catch (CException* e) {
    e->Delete();
  }
  return 0;
}

void CZYXDemoView::OnPrintEvent() {
  char path[MAX_PATH] = {};
  if (!m_Store.GetImage(m_nPrintImage, path, nullptr, nullptr)) return;
  try {
    m_Print.SetPrintFile(path);
    m_Print.SetPrintFileReady(1);
  } catch (CException* e) {
    e->Delete();
  }
}

void CZYXDemoView::OnPrintSetup() {
  if (!m_bPrint || m_Print.m_hWnd == nullptr) return;
  try {
    m_Print.SetSetupOption(1);
    m_Print.SetAction(4);
    m_Print.GetSetupResult();
  } catch (CException* e) {
    e->Delete();
  }
}

void CZYXDemoView::OnAbout() {
  auto version = [](auto read) {
    try {
      return read();
    } catch (CException* e) {
      e->Delete();
      return CString();
    }
  };
  const CString scan = version([this] { return m_Scan.GetVersion(); });
  const CString view = version([this] { return m_ImgWnd[0].GetViewVersion(); });
  const CString print = m_bPrint && m_Print.m_hWnd != nullptr ? version([this] { return m_Print.GetVersion(); }) : CString();
  const CString imgp = version([this] { return m_Imgp.GetVersion(); });
  const CString form = version([this] { return m_Form.GetVersion(); });
  CWynAboutDlg dialog(&m_Lng, m_hFont, scan, view, print, imgp, form);
  dialog.DoModal();
}
