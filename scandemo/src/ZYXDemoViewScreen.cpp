// The view's grid: which images its windows show, where the windows lie, the display modes, fit
// and zoom with the scale and offset each mode keeps in the settings file, and the navigation by
// keys, the scan bar and the image windows' own messages.
#include <algorithm>
#include <cstdio>

#include "WynMessages.h"
#include "ZYXDemo.h"
#include "ZYXDemoView.h"
#include "ZYXSettings.h"
#include "zyxview_internal.h"

using namespace zyxview;

void CZYXDemoView::ShowScreen(int first, BOOL redraw, BOOL reload, int firstSlot, BOOL refresh) {
  const int count = m_Store.GetCount();
  first = std::max(0, std::min(first, count - 1));
  if (first == m_nFirst && !redraw && !reload) return;
  m_nFirst = first;
  if (m_pScanBar != nullptr) m_pScanBar->SetScrollPos(first);
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  const int images = ImagesPerScreen(m_nDisplayMode);
  int slot = std::max(firstSlot, 0);
  for (; slot < images; ++slot) {
    const int n = first + slot;
    char path[MAX_PATH] = {}, name[32] = {};
    DWORD size = 0;
    if (!m_Store.GetImage(n, path, name, &size)) {
      if (m_pPropList != nullptr && m_pPropList->m_hWnd != nullptr) m_pPropList->DeleteAllItems();
      break;
    }
    CWynImgWnd& window = m_ImgWnd[slot];
    try {
      if (refresh && window.GetView().GetObjectCount() != 0) {
        window.GetView().SetCurrentObject(1);
        window.GetView().SetObjectCommand(1);
      }
    } catch (CException* e) {
      e->Delete();
    }
    if (m_bKeepOffsets) ::SendMessageA(window.m_hWnd, WM_WYN_SETTING, kSetScrollPosition,
                                       reinterpret_cast<LPARAM>(&m_Offset[m_nDisplayMode]));
    window.ShowImage(n, path, reload, name, size, m_nFitMode);
    if (m_nDisplayMode == 7 && m_pPropList != nullptr && m_pPropList->m_hWnd != nullptr) {
      if (refresh) m_pPropList->Fill(m_Store.GetResultFile(first));
      m_pPropList->Show();
    }
  }
  for (; slot < kWindows; ++slot) m_ImgWnd[slot].ShowImage(-1, "", FALSE, "", 0, m_nFitMode);
  ::SetCursor(previous);
}

void CZYXDemoView::SaveScale() {
  char key[32];
  std::snprintf(key, sizeof key, "Scale%i", KeySuffix(m_nDisplayMode));
  WriteSettingDouble("Screen", key, m_dScale[m_nDisplayMode], g_szSettingsPath);
}

void CZYXDemoView::SaveOffset() {
  char key[32];
  std::snprintf(key, sizeof key, "Offset%i", KeySuffix(m_nDisplayMode));
  const POINT& offset = m_Offset[m_nDisplayMode];
  WriteSettingPair("Screen", key, offset.x, offset.y, g_szSettingsPath);
}

void CZYXDemoView::UpdateScanBarRange() {
  if (m_pScanBar != nullptr) m_pScanBar->SetScrollRange(0, std::max(m_Store.GetCount() - 1, 0));
}

// The window index of an image window's id; -1 for an id that is no image window's.
int CZYXDemoView::WindowIndex(LPARAM id) const {
  const LPARAM index = id - static_cast<LPARAM>(kFirstWindowId);
  return index >= 0 && index < kWindows ? static_cast<int>(index) : -1;
}

// ---------------------------------------------------------------------------------------------
// Layout and painting

void CZYXDemoView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  Layout(cx, cy);
}

void CZYXDemoView::LayoutWithClientSize() {
  RECT client;
  GetClientRect(&client);
  Layout(client.right, client.bottom);
}

void CZYXDemoView::Layout(int cx, int cy) {
  if (m_pMainBar == nullptr || m_pMainBar->m_hWnd == nullptr) return;
  const int top = std::min(m_pMainBar->GetPreferredHeight(), cy);
  m_pMainBar->MoveWindow(0, 0, cx, top);
  int bottom = 0;
  if (m_pScanBar != nullptr && m_pScanBar->m_hWnd != nullptr) {
    bottom = std::min(m_pScanBar->GetPreferredHeight(), cy - top);
    m_pScanBar->MoveWindow(0, cy - bottom, cx, bottom);
  }
  const int rows = Rows(m_nDisplayMode), columns = Columns(m_nDisplayMode);
  const int w = (cx + kGap) / columns, h = (cy - top - bottom + kGap) / rows;
  const int x0 = cx - w * columns + kGap;
  int y = cy - bottom - h * rows + kGap;
  const bool properties = m_nDisplayMode == 7 && m_pPropList != nullptr && m_pPropList->m_hWnd != nullptr;
  int window = 0;
  for (int row = 0; row < rows; ++row, y += h) {
    for (int column = 0, x = x0; column < columns; ++column, x += w) {
      if (m_nDisplayMode == 7 && row == 0 && column == 1) {
        if (properties) m_pPropList->MoveWindow(x, y, w - kGap, h - kGap);
        continue;
      }
      m_ImgWnd[window++].MoveWindow(x, y, w - kGap, h - kGap);
    }
  }
  for (; window < kWindows; ++window) m_ImgWnd[window].MoveWindow(0, 0, 0, 0);
  if (m_pPropList != nullptr && m_pPropList->m_hWnd != nullptr) {
    m_pPropList->ShowWindow(m_nDisplayMode == 7 ? SW_SHOW : SW_HIDE);
    if (m_nDisplayMode == 7) m_pPropList->Resize();
  }
  Invalidate();
  if (m_nFitMode != 0)
    ShowScreen(m_nFirst, TRUE, FALSE, 0, FALSE);
  else if (properties)
    m_pPropList->Show();
}

BOOL CZYXDemoView::OnEraseBkgnd(CDC*) { return TRUE; }

// The gaps above and left of every visible image window (and of the property list in mode 7).
void CZYXDemoView::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  HBRUSH face = ::GetSysColorBrush(COLOR_BTNFACE);
  auto paintGaps = [&](HWND window) {
    if (window == nullptr || !::IsWindowVisible(window)) return;
    RECT r;
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    if (r.right <= r.left || r.bottom <= r.top) return;
    const RECT above{r.left - kGap, r.top - kGap, r.right, r.top};
    const RECT left{r.left - kGap, r.top, r.left, r.bottom};
    ::FillRect(dc, &above, face);
    ::FillRect(dc, &left, face);
  };
  for (CWynImgWnd& window : m_ImgWnd) paintGaps(window.m_hWnd);
  if (m_nDisplayMode == 7 && m_pPropList != nullptr) paintGaps(m_pPropList->m_hWnd);
  ::EndPaint(m_hWnd, &ps);
}

// ---------------------------------------------------------------------------------------------
// Display modes, fit and zoom

void CZYXDemoView::ChangeDisplayMode(int mode) {
  if (mode == m_nDisplayMode) return;
  m_dScale[m_nDisplayMode] = m_ImgWnd[0].GetZoom();
  SaveScale();
  m_Offset[m_nDisplayMode] = m_ImgWnd[0].GetStoredScroll();
  SaveOffset();
  m_nDisplayMode = mode;
  WriteSettingInt("Screen", "Display", m_nDisplayMode, g_szSettingsPath);
  if (m_pMainBar != nullptr) m_pMainBar->SetBitmapBase(kDisplayButton, kFirstDisplayCommand + static_cast<UINT>(mode));
  NotifyChildren(kSetZoom, reinterpret_cast<LPARAM>(&m_dScale[mode]));
  NotifyChildren(kSetScrollPosition, reinterpret_cast<LPARAM>(&m_Offset[mode]));
  if (m_pScanBar != nullptr) m_pScanBar->SetPageSize(ImagesPerScreen(mode));
  UpdateScanBarRange();
  LayoutWithClientSize();
  UpdateWindow();
  m_bKeepOffsets = FALSE;
  ShowScreen(m_nFirst, TRUE, FALSE, 0, TRUE);
}

void CZYXDemoView::SetFitMode(int fit) {
  m_nFitMode = fit;
  WriteSettingInt("Screen", "Fit", m_nFitMode, g_szSettingsPath);
  if (m_pMainBar != nullptr) m_pMainBar->SetBitmapBase(kFitButton, kFirstFitCommand + static_cast<UINT>(fit));
  m_bKeepOffsets = FALSE;
  ShowScreen(m_nFirst, TRUE, FALSE, 0, FALSE);
}

// The windows zoomed on the broadcast already; the view keeps window 0's zoom for the mode.
void CZYXDemoView::Zoom() {
  m_bKeepOffsets = FALSE;
  SendMessage(WM_COMMAND, kFirstFitCommand, 0);
  m_dScale[m_nDisplayMode] = m_ImgWnd[0].GetZoom();
  SaveScale();
}

// The windows stored their new positions on the broadcast; showing the screen applies them.
void CZYXDemoView::Scroll() {
  m_bKeepOffsets = FALSE;
  ShowScreen(m_nFirst, TRUE, FALSE, 0, TRUE);
  m_Offset[m_nDisplayMode] = m_ImgWnd[0].GetStoredScroll();
  SaveOffset();
}

// Every window takes the scale and offset of window `window` for the current display mode.
void CZYXDemoView::TakePosition(int window) {
  m_dScale[m_nDisplayMode] = m_ImgWnd[window].GetZoom();
  m_Offset[m_nDisplayMode] = m_ImgWnd[window].GetStoredScroll();
  SaveScale();
  SaveOffset();
  SendMessage(WM_COMMAND, kFirstFitCommand, 0);
  NotifyChildren(kSetZoom, reinterpret_cast<LPARAM>(&m_dScale[m_nDisplayMode]));
  NotifyChildren(kSetScrollPosition, reinterpret_cast<LPARAM>(&m_Offset[m_nDisplayMode]));
  m_bKeepOffsets = TRUE;
}

// lParam: an image window's id, or a window index (at most 2220).
LRESULT CZYXDemoView::OnSamePosition(WPARAM, LPARAM id) {
  const int window = id <= static_cast<LPARAM>(kFirstWindowId) - 1 ? static_cast<int>(id) : WindowIndex(id);
  if (window < 0 || window >= kWindows) return 0;
  TakePosition(window);
  ShowScreen(m_nFirst, TRUE, FALSE, 0, TRUE);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Navigation

void CZYXDemoView::OnFirstImage() { ShowScreen(0); }
void CZYXDemoView::OnPreviousScreen() { ShowScreen(m_nFirst - ImagesPerScreen(m_nDisplayMode)); }
void CZYXDemoView::OnNextScreen() { ShowScreen(m_nFirst + ImagesPerScreen(m_nDisplayMode)); }
void CZYXDemoView::OnLastImage() { ShowScreen(m_Store.GetCount() - 1); }

LRESULT CZYXDemoView::OnNavigate(WPARAM, LPARAM index) {
  ShowScreen(static_cast<int>(index));
  return 0;
}

LRESULT CZYXDemoView::OnCaptionDoubleClick(WPARAM, LPARAM id) {
  const int window = WindowIndex(id);
  if (window < 0) return 0;
  m_nFirst += window;
  const UINT command = m_nDisplayMode != 0 ? kFirstDisplayCommand
                                           : kFirstDisplayCommand + static_cast<UINT>(m_nPrevDisplayMode);
  SendMessage(WM_COMMAND, command, 0);
  return 0;
}

LRESULT CZYXDemoView::OnDisplayModeMessage(WPARAM command, LPARAM id) {
  const int window = WindowIndex(id);
  if (window < 0) return 0;
  if (static_cast<int>(command) - static_cast<int>(kFirstDisplayCommand) == m_nDisplayMode)
    ShowScreen(m_nFirst + window);
  else
    m_nFirst += window;
  return 0;
}

void CZYXDemoView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  NotifyChildren(kSetKeyPressed, 0);
  const bool shift = ::GetKeyState(VK_SHIFT) < 0, ctrl = ::GetKeyState(VK_CONTROL) < 0;
  UINT command = 0;
  switch (key) {
    case VK_PRIOR: OnPreviousScreen(); break;
    case VK_NEXT: OnNextScreen(); break;
    case VK_END: OnLastImage(); break;
    case VK_HOME: OnFirstImage(); break;
    case VK_UP: command = ctrl ? 237 : 241; break;
    case VK_LEFT: command = ctrl ? 238 : 242; break;
    case VK_DOWN: command = ctrl ? 239 : 243; break;
    case VK_RIGHT: command = ctrl ? 240 : 244; break;
    default: break;
  }
  // Shift with an arrow is the accelerators' (the tools).
  if (command != 0 && !shift) PostMessage(WM_COMMAND, command, 0);
  CView::OnKeyDown(key, repeat, flags);
}

void CZYXDemoView::OnSetFocus(CWnd* oldWindow) {
  CView::OnSetFocus(oldWindow);
  for (CWynImgWnd& window : m_ImgWnd)
    if (window.m_hWnd != nullptr && window.GetCaption().m_hWnd != nullptr) window.ActivateCaption();
}

void CZYXDemoView::OnKillFocus(CWnd* newWindow) {
  CView::OnKillFocus(newWindow);
  for (CWynImgWnd& window : m_ImgWnd)
    if (window.m_hWnd != nullptr && window.GetCaption().m_hWnd != nullptr) window.DeactivateCaption();
}

BOOL CZYXDemoView::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  return CView::OnSetCursor(window, hitTest, message);
}
