// Module state, the application's start and end, message boxes, the wait cursor.
#include "module.h"

#include <cstring>
#include <filesystem>

#include "afx/script.h"
#include "win32/modules.h"

namespace afx::mfc {

ModuleState& Module() {
  // A program's state is never destroyed: windows may go during its teardown. A shared library's
  // goes with the library's static objects (after its application object), so that loading and
  // unloading the library again and again leaves nothing behind.
  static ModuleState* m = new ModuleState;
  static struct Release {
    ModuleState*& state;
    ~Release() {
      if (InDllContext()) {
        delete state;
        state = nullptr;
      }
    }
  } release{m};
  return *m;
}

// Each thread's data lives in the module state, not in thread-local storage: a thread-local object
// with a destructor pins its module until the thread ends, and a module that a host loads and
// unloads again (a TWAIN data source) must go when it is unloaded; a module with thread-local
// storage of its own leaves a block of it in each thread that LeakSanitizer's check at exit cannot
// read once the module is gone.
ThreadData& Thread() {
  ModuleState& m = Module();
  std::lock_guard<std::recursive_mutex> hold(m.m);
  auto& data = m.threads[std::this_thread::get_id()];
  if (!data) data = std::make_unique<ThreadData>();
  return *data;
}

namespace {

void OnWindowGone(HWND hwnd) {
  ModuleState& m = Module();
  std::unique_ptr<CWnd> temp;
  {
    std::lock_guard<std::recursive_mutex> g(m.m);
    auto p = m.permanent.find(hwnd);
    if (p != m.permanent.end()) {
      if (p->second->m_hWnd == hwnd) p->second->m_hWnd = nullptr;
      m.permanent.erase(p);
    }
    auto t = m.temporary.find(hwnd);
    if (t != m.temporary.end()) {
      temp = std::move(t->second);
      m.temporary.erase(t);
    }
  }
  if (temp) temp->m_hWnd = nullptr;
}

}  // namespace

namespace {
std::mutex g_hooksLock;
bool g_hooksInstalled = false;
}  // namespace

void EnsureModuleHooks() {
  {
    std::lock_guard<std::mutex> g(g_hooksLock);
    if (!g_hooksInstalled) afx::AddWindowGoneListener(&OnWindowGone);
    g_hooksInstalled = true;
  }
  if (afx::ThreadPump() == &afx::DefaultPump) afx::SetThreadPump(&AfxPumpMessage);
}

// A shared library's copy of the class library takes its hooks out of the window layer when it
// unloads, so that the layer never calls into code that is gone.
void ReleaseModuleHooks() {
  {
    std::lock_guard<std::mutex> g(g_hooksLock);
    if (g_hooksInstalled) afx::RemoveWindowGoneListener(&OnWindowGone);
    g_hooksInstalled = false;
  }
  if (afx::ThreadPump() == &AfxPumpMessage) afx::SetThreadPump(&afx::DefaultPump);
}

void FreeTemporaryObjects() {
  ModuleState& m = Module();
  std::unordered_map<HWND, std::unique_ptr<CWnd>> windows;
  std::map<std::pair<HGDIOBJ, int>, std::unique_ptr<CGdiObject>> objects;
  std::map<std::pair<const void*, int>, ModuleState::Temporary> others;
  {
    std::lock_guard<std::recursive_mutex> g(m.m);
    windows.swap(m.temporary);
    objects.swap(m.temporaryGdi);
    others.swap(m.temporaryObjects);
  }
  for (auto& [h, w] : windows) w->m_hWnd = nullptr;
  for (auto& [h, o] : objects) o->m_hObject = nullptr;
  for (auto& [h, o] : others) o.detach(o.object.get());
}

const char* BuiltinText(UINT id) {
  switch (id) {
    case AFX_IDP_PARSE_INT: return "Please enter an integer.";
    case AFX_IDP_PARSE_REAL: return "Please enter a number.";
    case AFX_IDP_PARSE_INT_RANGE: return "Please enter an integer between %1 and %2.";
    case AFX_IDP_PARSE_REAL_RANGE: return "Please enter a number between %1 and %2.";
    case AFX_IDP_PARSE_STRING_SIZE: return "Please enter no more than %1 characters.";
    case AFX_IDP_PARSE_RADIO_BUTTON: return "Please select a button.";
    case AFX_IDP_PARSE_BYTE: return "Please enter an integer between 0 and 255.";
    case AFX_IDP_PARSE_UINT: return "Please enter a positive integer.";
    default: return nullptr;
  }
}

CString LoadText(UINT id) {
  CString s;
  if (!s.LoadString(id)) {
    if (const char* b = BuiltinText(id)) s = b;
  }
  return s;
}

}  // namespace afx::mfc

using afx::mfc::Module;
using afx::mfc::ModuleState;

struct AFX_MODULE_STATE {
  int unused;
};

CWinApp* AfxGetApp() { return Module().app; }
CWinThread* AfxGetThread() { return Module().app; }

CWnd* AfxGetMainWnd() {
  CWinThread* t = AfxGetThread();
  return t != nullptr ? t->GetMainWnd() : nullptr;
}

LPCTSTR AfxGetAppName() {
  CWinApp* app = AfxGetApp();
  return app != nullptr && app->m_pszAppName != nullptr ? app->m_pszAppName : "";
}

HINSTANCE AfxGetInstanceHandle() {
  ModuleState& m = Module();
  return m.instance != nullptr ? m.instance : GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle() {
  ModuleState& m = Module();
  return m.resourceSet ? m.resource : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE resource) {
  ModuleState& m = Module();
  m.resource = resource;
  m.resourceSet = true;
}

HINSTANCE AfxFindResourceHandle(LPCTSTR name, LPCTSTR type) {
  HINSTANCE r = AfxGetResourceHandle();
  if (FindResourceA(r, name, type) != nullptr) return r;
  return AfxGetInstanceHandle();
}

AFX_MODULE_STATE* AfxGetStaticModuleState() {
  static AFX_MODULE_STATE state{0};
  return &state;
}

BOOL AfxWinInit(HINSTANCE instance, HINSTANCE previous, LPTSTR commandLine, int show) {
  ModuleState& m = Module();
  m.instance = instance;
  CWinApp* app = m.app;
  if (app == nullptr) return TRUE;
  app->m_hInstance = instance;
  app->m_hPrevInstance = previous;
  app->commandLine_ = commandLine != nullptr ? commandLine : "";
  app->m_lpCmdLine = app->commandLine_.data();
  app->m_nCmdShow = show;
  char path[MAX_PATH] = {};
  GetModuleFileNameA(instance, path, MAX_PATH);
  std::string base = path;
  size_t slash = base.find_last_of("\\/");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base = base.substr(0, dot);
  app->exeName_ = base.c_str();
  app->m_pszExeName = app->exeName_.GetString();
  if (app->m_pszAppName == nullptr) {
    CString title;
    if (title.LoadString(AFX_IDS_APP_TITLE)) app->appName_ = title;
    else app->appName_ = app->exeName_;
    app->m_pszAppName = app->appName_.GetString();
  }
  afx::mfc::EnsureModuleHooks();
  return TRUE;
}

namespace {
int RunApplication(HINSTANCE instance, HINSTANCE previous, LPTSTR commandLine, int show) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr || !AfxWinInit(instance, previous, commandLine, show) || !app->InitApplication()) return -1;
  afx::PublishWindows(true);
  if (!app->InitInstance()) {
    if (app->m_pMainWnd != nullptr && IsWindow(app->m_pMainWnd->m_hWnd)) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}
}  // namespace

int AfxWinMain(HINSTANCE instance, HINSTANCE previous, LPTSTR commandLine, int show) {
  // Windows are headless: the user's part comes from the script $PELMO_UI_SCRIPT names, and the
  // program ends when the script is used up. A run that a bad line ended exits with its code.
  afx::script::StartFromEnvironment();
  const int result = RunApplication(instance, previous, commandLine, show);
  const int scriptResult = afx::script::ExitCode();
  afx::script::Stop();
  return scriptResult != 0 ? scriptResult : result;
}

BOOL AfxDllProcessAttach(HINSTANCE instance) {
  afx::mfc::MarkDllContext();
  AfxWinInit(instance, nullptr, nullptr, SW_SHOWNORMAL);
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return TRUE;
  if (!app->InitInstance()) {
    app->ExitInstance();
    return FALSE;
  }
  return TRUE;
}

void AfxDllProcessDetach() {
  if (CWinApp* app = AfxGetApp()) app->ExitInstance();
  afx::mfc::FreeTemporaryObjects();
  afx::mfc::ReleaseModuleHooks();
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT helpId) {
  if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(text, type, helpId);
  HWND owner = nullptr;
  CWnd::GetSafeOwner(nullptr, &owner);
  return ::MessageBoxA(owner, text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT textId, UINT type, UINT helpId) {
  CString text = afx::mfc::LoadText(textId);
  return AfxMessageBox(text.GetString(), type, helpId == static_cast<UINT>(-1) ? textId : helpId);
}

namespace {
void FormatStrings(CString& result, UINT id, const char* const* texts, int count) {
  CString format = afx::mfc::LoadText(id);
  CString out;
  for (int i = 0; i < format.GetLength(); ++i) {
    char c = format[i];
    if (c == '%' && i + 1 < format.GetLength() && format[i + 1] >= '1' && format[i + 1] < '1' + count) {
      const char* t = texts[format[i + 1] - '1'];
      out += t != nullptr ? t : "";
      ++i;
      continue;
    }
    out += c;
  }
  result = out;
}
}  // namespace

void AfxFormatString1(CString& result, UINT id, LPCTSTR text1) {
  const char* texts[1] = {text1};
  FormatStrings(result, id, texts, 1);
}

void AfxFormatString2(CString& result, UINT id, LPCTSTR text1, LPCTSTR text2) {
  const char* texts[2] = {text1, text2};
  FormatStrings(result, id, texts, 2);
}

BOOL AfxExtractSubString(CString& result, LPCTSTR full, int index, TCHAR separator) {
  result.Empty();
  if (full == nullptr || index < 0) return FALSE;
  const char* p = full;
  for (int i = 0; i < index; ++i) {
    p = std::strchr(p, separator);
    if (p == nullptr) return FALSE;
    ++p;
  }
  const char* end = std::strchr(p, separator);
  result = end != nullptr ? CString(p, static_cast<int>(end - p)) : CString(p);
  return TRUE;
}

CWaitCursor::CWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1);
  else SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}

CWaitCursor::~CWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1);
  else SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

void CWaitCursor::Restore() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
  else SetCursor(LoadCursorA(nullptr, IDC_WAIT));
}
