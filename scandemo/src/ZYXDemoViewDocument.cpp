// The view's work on the document and its own settings: loading and deleting images, reordering
// them by drag and drop, the image, program and magnifier properties, the Go to Image dialog, the
// languages, and the state of the menus the bars open.
#include <algorithm>
#include <cstring>

#include "WynGoToImageDlg.h"
#include "WynImagePropertiesDlg.h"
#include "WynMagnifierPropertiesDlg.h"
#include "WynMessages.h"
#include "WynProgramPropertiesDlg.h"
#include "WynUtil.h"
#include "ZYXDemo.h"
#include "ZYXDemoView.h"
#include "ZYXSettings.h"
#include "zyxview_internal.h"

using namespace zyxview;

// ---------------------------------------------------------------------------------------------
// Loading and deleting

void CZYXDemoView::Load(UINT id) {
  const int before = m_Store.GetCount();
  const BOOL loaded = id == kLoadDemoImages ? m_Store.LoadDefaultImages(m_hWnd) : m_Store.ImportFiles(m_hWnd);
  if (!loaded) m_Lng.MessageBox(m_hWnd, kTextStoreFull, MB_OK | MB_ICONEXCLAMATION);
  UpdateScanBarRange();
  ShowScreen(before != 0 ? m_Store.GetCount() - ImagesPerScreen(m_nDisplayMode) : 0, TRUE, TRUE, 0, TRUE);
}

void CZYXDemoView::OnDeleteDocument() {
  if (m_Lng.MessageBox(m_hWnd, kTextDeleteDocument, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  if (!m_Store.DeleteAll(m_hWnd)) m_Lng.MessageBox(m_hWnd, kTextCannotDeleteDocument, MB_OK | MB_ICONEXCLAMATION);
  UpdateScanBarRange();
  ShowScreen(0, TRUE, FALSE, 0, TRUE);
}

LRESULT CZYXDemoView::OnDeleteImage(WPARAM, LPARAM id) {
  const int window = WindowIndex(id);
  if (window < 0 || m_Store.GetCount() <= 0) return 0;
  if (m_Lng.MessageBox(m_hWnd, kTextDeleteImage, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return 0;
  const int image = m_nFirst + window;
  if (!m_Store.DeleteImage(m_hWnd, image))
    m_Lng.MessageBox(m_hWnd, kTextCannotDeleteImage, MB_OK | MB_ICONEXCLAMATION, image + 1);
  UpdateScanBarRange();
  int first = m_nFirst, slot = window;
  if (window == 0 && first > 0) {
    first -= 1;
    slot = 0;
  }
  ShowScreen(first, TRUE, TRUE, slot, TRUE);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Reordering by drag and drop

LRESULT CZYXDemoView::OnMoveImage(WPARAM, LPARAM id) {
  const int window = WindowIndex(id);
  if (window < 0) return 0;
  m_nDragSource = m_nFirst + window;
  m_bDragging = TRUE;
  SetCapture();
  ::SetCursor(m_hMoveCursor);
  return 0;
}

void CZYXDemoView::OnLButtonUp(UINT flags, CPoint point) {
  if (m_bDragging && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  CView::OnLButtonUp(flags, point);
}

void CZYXDemoView::OnMouseMove(UINT flags, CPoint point) {
  if (m_bDragging) PageWhileDragging(flags, point);
  CView::OnMouseMove(flags, point);
}

// Above window 0 the screen pages back, below the last visible window forward, again and again
// while the pointer stays there.
void CZYXDemoView::PageWhileDragging(UINT flags, CPoint point) {
  POINT cursor;
  ::GetCursorPos(&cursor);
  RECT firstRect, lastRect;
  ::GetWindowRect(m_ImgWnd[0].m_hWnd, &firstRect);
  ::GetWindowRect(m_ImgWnd[ImagesPerScreen(m_nDisplayMode) - 1].m_hWnd, &lastRect);
  const int before = m_nFirst;
  if (cursor.y < firstRect.top)
    OnPreviousScreen();
  else if (cursor.y > lastRect.bottom)
    OnNextScreen();
  POINT now;
  ::GetCursorPos(&now);
  if (m_nFirst != before && now.x == cursor.x && now.y == cursor.y)
    PostMessage(WM_MOUSEMOVE, flags, MAKELPARAM(point.x, point.y));
}

void CZYXDemoView::OnCaptureChanged(CWnd* window) {
  if (m_bDragging) DropImage();
  CView::OnCaptureChanged(window);
}

void CZYXDemoView::DropImage() {
  m_bDragging = FALSE;
  ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
  const int images = ImagesPerScreen(m_nDisplayMode), columns = Columns(m_nDisplayMode);
  POINT cursor;
  ::GetCursorPos(&cursor);
  RECT firstRect, lastRect;
  ::GetWindowRect(m_ImgWnd[0].m_hWnd, &firstRect);
  ::GetWindowRect(m_ImgWnd[images - 1].m_hWnd, &lastRect);
  int cell = 0;
  if (cursor.y < firstRect.top) {
    cell = 0;
  } else if (cursor.y > lastRect.bottom) {
    cell = images;
  } else {
    int column = 0, row = 0;
    for (int c = columns - 1; c >= 1; --c) {
      RECT r;
      ::GetWindowRect(m_ImgWnd[c].m_hWnd, &r);
      if (r.left - kGap <= cursor.x) {
        column = c;
        break;
      }
    }
    for (int rw = Rows(m_nDisplayMode) - 1; rw >= 1; --rw) {
      RECT r;
      ::GetWindowRect(m_ImgWnd[rw * columns].m_hWnd, &r);
      if (r.top - kGap < cursor.y) {
        row = rw;
        break;
      }
    }
    cell = row * columns + column;
  }
  const int source = m_nDragSource, count = m_Store.GetCount();
  int target = m_nFirst + cell;
  if (m_nDisplayMode == 7 && target == source + 1) target = source;
  if (target >= count) target = count - 1;
  if (target == source || target < 0) return;
  m_Store.MoveImage(m_hWnd, source, target);
  int first = m_nFirst;
  if (source < target && source < first) first -= 1;
  if (m_nFitMode == 0) TakePosition(0);
  ShowScreen(first, FALSE, TRUE, 0, TRUE);
}

// ---------------------------------------------------------------------------------------------
// Dialogs

LRESULT CZYXDemoView::OnImageProperties(WPARAM, LPARAM id) {
  if (m_bWhatsThis) {
    EndWhatsThis();
    m_Lng.ShowContextHelp(kImageProperties);
    return 0;
  }
  const int window = WindowIndex(id);
  if (window < 0 || m_Store.GetCount() <= 0) return 0;
  m_nPropImage = window;
  const int image = m_nFirst + window;
  CWynImagePropertiesDlg dialog(&m_Lng, m_hFont, m_Store.GetResultFile(image), this, g_szSettingsPath);
  if (dialog.DoModal() == IDOK) {
    char path[MAX_PATH] = {}, name[32] = {};
    DWORD size = 0;
    if (m_Store.GetImage(image, path, name, &size)) m_ImgWnd[window].SetCaption(image, size, name);
  }
  m_nPropImage = 0;
  return 0;
}

void CZYXDemoView::GoToImage() {
  const int count = m_Store.GetCount();
  if (count <= 0) return;
  CWynGoToImageDlg dialog(&m_Lng, m_hFont, static_cast<DWORD>(count));
  if (dialog.DoModal() == IDOK) ShowScreen(dialog.m_nImage - 1, FALSE, FALSE, 0, TRUE);
}

void CZYXDemoView::OnProgramProperties() {
  LOGFONTA programFont{}, imageFont{};
  ReadSettingFont("Screen", "Font", kDefaultProgramFont, g_szSettingsPath, &programFont);
  ReadSettingFont("Screen", "FontImage", kDefaultImageFont, g_szSettingsPath, &imageFont);
  const int fullMenu = m_pMainBar != nullptr ? m_pMainBar->GetFullBarMenu() : 0;
  const BOOL menuBar = m_pMainBar != nullptr ? m_pMainBar->GetBarMenu() : 1;
  const BOOL toolBar = m_pMainBar != nullptr ? m_pMainBar->GetBarTool() : 1;
  CWynProgramPropertiesDlg dialog(&m_Lng, m_hFont, m_nMenuType, m_nIconSize, fullMenu, menuBar, toolBar, &programFont,
                                  &imageFont);
  if (dialog.DoModal() != IDOK) return;
  m_nIconSize = dialog.m_nIconSize;
  m_nMenuType = dialog.m_nMenuType;
  WriteSettingInt("Screen", "IconSize", m_nIconSize, g_szSettingsPath);
  WriteSettingInt("Screen", "MenuType", m_nMenuType, g_szSettingsPath);
  WriteSettingFont("Screen", "Font", programFont, g_szSettingsPath);
  WriteSettingFont("Screen", "FontImage", imageFont, g_szSettingsPath);
  if (HFONT font = CreateFontFromSettings("Screen", "Font", kDefaultProgramFont, g_szSettingsPath)) {
    DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_hFont));
    m_hFont = font;
  }
  if (HFONT font = CreateFontFromSettings("Screen", "FontImage", kDefaultImageFont, g_szSettingsPath)) {
    DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_hImageFont));
    m_hImageFont = font;
  }
  NotifyChildren(kSetToolBar, dialog.m_bToolBar);
  NotifyChildren(kSetMenuBar, dialog.m_bMenuBar);
  NotifyChildren(kSetTextMode, m_nMenuType);
  NotifyChildren(kSetFullMenu, dialog.m_nTopMenu);
  NotifyChildren(kSetFont, reinterpret_cast<LPARAM>(m_hFont));
  NotifyChildren(kSetCaptionFont, reinterpret_cast<LPARAM>(m_hImageFont));
  NotifyChildren(kSmallIcons + static_cast<UINT>(m_nIconSize), 0);
  Layout(0, 0);
  LayoutWithClientSize();
}

void CZYXDemoView::OnMagnifierProperties() {
  CWynMagnifierPropertiesDlg dialog(&m_Lng, m_hFont, m_nMagnify, m_nCorner, m_bSquare);
  if (dialog.DoModal() != IDOK) return;
  m_nMagnify = dialog.m_nMagnification;
  m_nCorner = dialog.m_nCorner;
  m_bSquare = dialog.m_bSquare;
  WriteSettingInt("Screen", "Magnify", m_nMagnify, g_szSettingsPath);
  WriteSettingInt("Screen", "MagnifyCorner2", m_nCorner, g_szSettingsPath);
  WriteSettingInt("Screen", "MagnifySquare2", m_bSquare, g_szSettingsPath);
  NotifyChildren(kSetMagnifierPercent, kMagnifierPercent[m_nMagnify]);
  NotifyChildren(kSetMagnifierCorner, m_nCorner);
  NotifyChildren(kSetMagnifierSquare, m_bSquare);
}

// ---------------------------------------------------------------------------------------------
// Languages

void CZYXDemoView::SelectLanguage(int index) {
  if (index >= m_Lng.GetLanguageCount()) return;
  char folder[MAX_PATH] = {};
  m_Lng.SelectLanguage(index, folder);
  WriteSettingString("Screen", "Language", folder, g_szSettingsPath);
  NotifyChildren(kSetLanguage, reinterpret_cast<LPARAM>(&m_Lng));
  m_Store.OnNotify(CImageStore::kNotifyLanguage, reinterpret_cast<LPARAM>(&m_Lng));
  ShowScreen(m_nFirst, TRUE, FALSE, 0, TRUE);
  SetLanguageFlags();
}

// ---------------------------------------------------------------------------------------------
// Menu state

void CZYXDemoView::OnInitMenu(CMenu* menu) {
  if (menu != nullptr) SendMessage(WM_WYN_INITMENU, 0, reinterpret_cast<LPARAM>(menu->m_hMenu));
}

LRESULT CZYXDemoView::OnInitMenuState(WPARAM wParam, LPARAM lParam) {
  HMENU menu = reinterpret_cast<HMENU>(lParam);
  if (menu == nullptr) return 0;
  auto disable = [menu](UINT first, UINT last) {
    for (UINT id = first; id <= last; ++id) ::EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
  };
  ::CheckMenuRadioItem(menu, 200, 207, kFirstDisplayCommand + static_cast<UINT>(m_nDisplayMode), MF_BYCOMMAND);
  ::CheckMenuRadioItem(menu, kFirstTool, kLastTool, kFirstTool + static_cast<UINT>(m_ImgWnd[0].GetTool()),
                       MF_BYCOMMAND);
  ::CheckMenuRadioItem(menu, kFirstFitCommand, 216, kFirstFitCommand + static_cast<UINT>(m_nFitMode), MF_BYCOMMAND);
  ::CheckMenuRadioItem(menu, kFirstLanguage, kLastLanguage,
                       kFirstLanguage + static_cast<UINT>(m_Lng.GetLanguageIndex()), MF_BYCOMMAND);
  if (m_bScanning) {
    for (UINT id = 50; id <= 400; ++id)
      if (IsScanBlocked(id)) disable(id, id);
  } else {
    ::CheckMenuItem(menu, kStop, MF_BYCOMMAND | MF_CHECKED);
  }
  for (UINT id = kFirstLanguage + static_cast<UINT>(m_Lng.GetLanguageCount()); id <= kLastLanguage; ++id)
    ::DeleteMenu(menu, id, MF_BYCOMMAND);
  if (m_bViewOnly) {
    disable(200, 204);
    disable(kPropertiesDisplay, kPropertiesDisplay);
    disable(260, 263);
    disable(265, 267);
    disable(kDeleteDocument, kDeleteDocument);
    disable(kSelectScanner, kSelectScanner);
    disable(kLoadDemoImages, kLoadDemoImages);
    disable(kImportFiles, kImportFiles);
    disable(kFirstFitCommand, 216);
    disable(kMagnifierProperties, kMagnifierProperties);
    disable(kZoomIn, kZoomOut);
    disable(kFirstScrollCommand, 245);
  }
  if (!m_bScannerReady) {
    disable(331, 331);
    disable(311, 312);
    disable(321, 321);
    disable(313, 316);
  }
  if (!m_bFileImport) disable(260, 262);
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
    ::SendMessageA(child, WM_WYN_INITMENU, wParam, lParam);
  m_Lng.CheckMenuShortcuts(menu);
  return 0;
}
