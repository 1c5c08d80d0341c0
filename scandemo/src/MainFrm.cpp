// The program's frame. Its placement is applied at the end of start-up and saved on close; every
// command that reaches it is also posted to the active view, which carries out the keyboard's
// commands.
#include "MainFrm.h"

#include "ZYXDemo.h"
#include "ZYXDemoView.h"
#include "ZYXSettings.h"

namespace {
constexpr UINT kStopCommand = 316;
}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CMainFrame::~CMainFrame() { ReleaseInfoObject(); }

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  // The title is only what the view sets.
  cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
  cs.style &= ~static_cast<LONG>(FWS_ADDTOTITLE);
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  // The real placement comes at the end of start-up.
  MoveWindow(0, 0, 0, 0);
  return 0;
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
  info->ptMinTrackSize.x = kMinWidth;
  info->ptMinTrackSize.y = kMinHeight;
  CFrameWnd::OnGetMinMaxInfo(info);
}

void CMainFrame::OnClose() {
  // The controls' scan runs below this message (its pages arrive while the scanner control hands
  // the thread's messages on): closing now would destroy the controls under it. The scan stops
  // after the page in hand, and the close comes again once the scan has ended.
  if (auto* view = dynamic_cast<CZYXDemoView*>(GetActiveView()); view != nullptr && view->IsScanning()) {
    view->SendMessage(WM_COMMAND, kStopCommand, 0);
    PostMessage(WM_CLOSE);
    return;
  }
  SaveWindowPlacement(m_hWnd, g_szSettingsPath);
  CFrameWnd::OnClose();
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    if (CView* view = GetActiveView(); view != nullptr && ::IsWindow(view->m_hWnd))
      ::PostMessageA(view->m_hWnd, WM_COMMAND, wParam, lParam);
  }
  return CFrameWnd::WindowProc(message, wParam, lParam);
}
