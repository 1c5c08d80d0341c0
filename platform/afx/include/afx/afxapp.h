// The class library's thread and application objects, and the functions around them. One
// application object exists per module (program or shared library); each module links its own
// copy of the class library, so the module state (application, resource handle, window maps) is
// naturally the module's own.
#pragma once

#include <vector>

#include "afx/afxframe.h"
#include "afx/afxwnd.h"

using AFX_THREADPROC = UINT (*)(LPVOID);

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define CREATE_SUSPENDED 0x00000004u

class CWinThread : public CCmdTarget {
 public:
  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  MSG m_msgCur{};

  CWinThread();
  ~CWinThread() override;
  virtual BOOL InitInstance();
  virtual int ExitInstance();
  // The message loop: pumps messages and runs OnIdle while the queue is empty; ends with
  // ExitInstance when WM_QUIT arrives.
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL PumpMessage();
  virtual BOOL OnIdle(LONG count);
  virtual BOOL IsIdleMessage(MSG* msg);
  virtual CWnd* GetMainWnd();

  // A worker started by AfxBeginThread: its function and argument. m_hThread is signalled when
  // the worker has ended; the object closes it when it is deleted (with m_bAutoDelete, as soon as
  // the worker ends, so a caller that waits for it clears m_bAutoDelete first).
  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;
  // Starts a worker made with CREATE_SUSPENDED; the previous suspend count (1), or 0 when it runs.
  DWORD ResumeThread();
  // Priorities are kept but do not change the scheduling of the host's threads.
  BOOL SetThreadPriority(int priority);
  int GetThreadPriority() const { return priority_; }
  // The worker's result once it has ended (STILL_ACTIVE until then).
  BOOL GetExitCode(DWORD* code) const;

 private:
  int priority_ = THREAD_PRIORITY_NORMAL;
  friend CWinThread* AfxBeginThread(AFX_THREADPROC, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
};

#define STILL_ACTIVE 259u

// Runs proc(param) on a new thread. The thread object deletes itself when the worker ends unless
// m_bAutoDelete is cleared (start it suspended to do that safely). Null when no thread can start.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD createFlags = 0, LPSECURITY_ATTRIBUTES security = nullptr);

// Lets dialogs host controls of outside components. Dialogs here host no such controls, so it
// only records that the program asked for it.
void AfxEnableControlContainer();
namespace afx {
bool ControlContainerEnabled();
}

class CWinApp : public CWinThread {
 public:
  LPCTSTR m_pszAppName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  HINSTANCE m_hPrevInstance = nullptr;
  LPTSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  LPCTSTR m_pszExeName = nullptr;
  LPCTSTR m_pszHelpFilePath = nullptr;
  LPCTSTR m_pszProfileName = nullptr;
  LPCTSTR m_pszRegistryKey = nullptr;

  // Becomes the module's application object.
  explicit CWinApp(LPCTSTR appName = nullptr);
  ~CWinApp() override;
  virtual BOOL InitApplication();
  BOOL InitInstance() override;
  int ExitInstance() override;
  int Run() override;
  BOOL OnIdle(LONG count) override;
  virtual int DoMessageBox(LPCTSTR prompt, UINT type, UINT helpId);
  virtual void DoWaitCursor(int code);

  // Documents (afxframe.h): the application owns its templates and deletes them with itself.
  void AddDocTemplate(CDocTemplate* docTemplate);
  virtual void OnFileNew();
  virtual CDocument* OpenDocumentFile(LPCTSTR path);
  // Each word of the command line after the program's name, to the parser.
  void ParseCommandLine(CCommandLineInfo& info);
  // A new document, or the file opened, as the command line asks; FALSE when the program cannot
  // go on (no main window, a file that cannot be opened, registration asked for).
  BOOL ProcessShellCommand(CCommandLineInfo& info);
  // The 3-D look of dialog controls; every control here has it, so this only records the call.
  BOOL Enable3dControls();

  HICON LoadIcon(LPCTSTR name) const;
  HICON LoadIcon(UINT id) const;
  HICON LoadStandardIcon(LPCTSTR name) const;
  HCURSOR LoadCursor(LPCTSTR name) const;
  HCURSOR LoadCursor(UINT id) const;
  HCURSOR LoadStandardCursor(LPCTSTR name) const;

 private:
  CString appName_;
  CString exeName_;
  std::string commandLine_;
  std::vector<CDocTemplate*> templates_;
  int waitCount_ = 0;
  HCURSOR cursorBeforeWait_ = nullptr;
  friend BOOL AfxWinInit(HINSTANCE, HINSTANCE, LPTSTR, int);
};

// The module state.
CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
LPCTSTR AfxGetAppName();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// A language module's resources take the place of the module's own.
void AfxSetResourceHandle(HINSTANCE resource);
// Where a resource is found: the resource handle, else the module itself.
HINSTANCE AfxFindResourceHandle(LPCTSTR name, LPCTSTR type);
struct AFX_MODULE_STATE;
AFX_MODULE_STATE* AfxGetStaticModuleState();
#define AFX_MANAGE_STATE(p) (void)(p)

// Program and library start-up: what the class library's WinMain and DLL entry do.
BOOL AfxWinInit(HINSTANCE instance, HINSTANCE previous, LPTSTR commandLine, int show);
int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPTSTR commandLine, int show);
// A shared library's load: AfxWinInit and the application's InitInstance; FALSE fails the load.
BOOL AfxDllProcessAttach(HINSTANCE instance);
// A shared library's unload: the application's ExitInstance.
void AfxDllProcessDetach();

// One message through the thread's pre-translation and dispatch; FALSE on WM_QUIT.
BOOL AfxPumpMessage();
BOOL AfxPreTranslateMessage(MSG* msg);
BOOL AfxIsIdleMessage(MSG* msg);
void AfxPostQuitMessage(int exitCode);

// Message boxes with the application's name as caption.
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT textId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));

// "%1" in the string-table text replaced by the argument.
void AfxFormatString1(CString& result, UINT id, LPCTSTR text1);
void AfxFormatString2(CString& result, UINT id, LPCTSTR text1, LPCTSTR text2);
BOOL AfxExtractSubString(CString& result, LPCTSTR full, int index, TCHAR separator = '\n');

class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore();
};

#ifndef ASSERT
#define ASSERT(f) ((void)0)
#endif
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(p) ((void)0)
#define TRACE(...) ((void)0)
#define AFX_IDS_APP_TITLE 0xE000
