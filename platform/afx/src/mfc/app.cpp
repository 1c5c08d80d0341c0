// CWinThread and CWinApp: the message loop, pre-translation, idle time, message boxes and the
// wait cursor of the application.
#include "module.h"

using afx::mfc::Module;

CWinThread::CWinThread() { m_nThreadID = GetCurrentThreadId(); }
CWinThread::~CWinThread() {
  if (m_hThread != nullptr) CloseHandle(m_hThread);
}

BOOL CWinThread::InitInstance() { return FALSE; }
namespace {
// The exit code is the one the thread was told to quit with. A thread that never ran its loop (a
// dialog-based program whose InitInstance ran the dialog) was told nothing: 0, not the parameter
// of whatever message its dialog took last.
int QuitCode(const MSG& last) { return last.message == WM_QUIT ? static_cast<int>(last.wParam) : 0; }
}  // namespace

int CWinThread::ExitInstance() { return QuitCode(m_msgCur); }
CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }

BOOL CWinThread::PumpMessage() {
  if (!::GetMessageA(&m_msgCur, nullptr, 0, 0)) return FALSE;
  if (m_msgCur.message != WM_KICKIDLE && !PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageA(&m_msgCur);
  }
  return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd == nullptr) return FALSE;
  CWnd* main = GetMainWnd();
  if (CWnd::WalkPreTranslateTree(AfxGetSafeHwnd(main), msg)) return TRUE;
  if (main != nullptr && ::IsWindow(main->m_hWnd)) {
    CWnd* wnd = CWnd::FromHandle(msg->hwnd);
    if (wnd != nullptr && wnd->GetTopLevelParent() != main) return main->PreTranslateMessage(msg);
  }
  return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* msg) { return AfxIsIdleMessage(msg); }

BOOL CWinThread::OnIdle(LONG count) {
  if (count == 0) {
    afx::mfc::FreeTemporaryObjects();
    return TRUE;
  }
  return FALSE;
}

int CWinThread::Run() {
  BOOL idle = TRUE;
  LONG idleCount = 0;
  for (;;) {
    while (idle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) idle = FALSE;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        idle = TRUE;
        idleCount = 0;
      }
    } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL AfxIsIdleMessage(MSG* msg) {
  // Mouse moves that do not move and the caret's blink do not end an idle time.
  if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
    POINT& last = afx::mfc::Thread().idlePoint;
    if (msg->pt.x == last.x && msg->pt.y == last.y) return FALSE;
    last = msg->pt;
    return TRUE;
  }
  return msg->message != 0x0118 /* WM_SYSTIMER */ && msg->message != WM_PAINT;
}

BOOL AfxPreTranslateMessage(MSG* msg) {
  if (CWinThread* thread = AfxGetThread()) return thread->PreTranslateMessage(msg);
  if (msg->hwnd == nullptr) return FALSE;
  return CWnd::WalkPreTranslateTree(nullptr, msg);
}

BOOL AfxPumpMessage() {
  if (CWinThread* thread = AfxGetThread()) return thread->PumpMessage();
  MSG& msg = afx::mfc::Thread().msgCur;
  if (!::GetMessageA(&msg, nullptr, 0, 0)) return FALSE;
  if (msg.message != WM_KICKIDLE && !AfxPreTranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return TRUE;
}

void AfxPostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

// ---------------------------------------------------------------------------------------------

CWinApp::CWinApp(LPCTSTR appName) {
  if (appName != nullptr) {
    appName_ = appName;
    m_pszAppName = appName_.GetString();
  }
  Module().app = this;
}

CWinApp::~CWinApp() {
  for (CDocTemplate* t : templates_) delete t;
  if (Module().app == this) Module().app = nullptr;
}

BOOL CWinApp::InitApplication() { return TRUE; }
BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return QuitCode(m_msgCur); }

int CWinApp::Run() {
  if (m_pMainWnd == nullptr) AfxPostQuitMessage(0);
  return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG count) { return CWinThread::OnIdle(count); }

int CWinApp::DoMessageBox(LPCTSTR prompt, UINT type, UINT) {
  HWND owner = nullptr;
  CWnd::GetSafeOwner(nullptr, &owner);
  if ((type & MB_ICONMASK) == 0) {
    switch (type & MB_TYPEMASK) {
      case MB_OK:
      case MB_OKCANCEL: type |= MB_ICONEXCLAMATION; break;
      case MB_YESNO:
      case MB_YESNOCANCEL: type |= MB_ICONQUESTION; break;
      default: break;
    }
  }
  return ::MessageBoxA(owner, prompt, m_pszAppName != nullptr ? m_pszAppName : "", type);
}

void CWinApp::DoWaitCursor(int code) {
  if (code > 0) {
    if (waitCount_++ == 0) cursorBeforeWait_ = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  } else if (code < 0) {
    if (waitCount_ > 0 && --waitCount_ == 0) ::SetCursor(cursorBeforeWait_ != nullptr ? cursorBeforeWait_ : ::LoadCursorA(nullptr, IDC_ARROW));
  } else if (waitCount_ > 0) {
    ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  }
}

HICON CWinApp::LoadIcon(LPCTSTR name) const { return ::LoadIconA(AfxFindResourceHandle(name, MAKEINTRESOURCEA(RT_ICON)), name); }
HICON CWinApp::LoadIcon(UINT id) const { return LoadIcon(MAKEINTRESOURCEA(id)); }
HICON CWinApp::LoadStandardIcon(LPCTSTR name) const { return ::LoadIconA(nullptr, name); }
HCURSOR CWinApp::LoadCursor(LPCTSTR name) const {
  return ::LoadCursorA(AfxFindResourceHandle(name, MAKEINTRESOURCEA(RT_CURSOR)), name);
}
HCURSOR CWinApp::LoadCursor(UINT id) const { return LoadCursor(MAKEINTRESOURCEA(id)); }
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR name) const { return ::LoadCursorA(nullptr, name); }
