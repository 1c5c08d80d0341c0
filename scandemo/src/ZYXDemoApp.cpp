// The application object: the settings path fixed at construction, then the start-up that makes
// the one document template, processes the command line's shell command and puts the frame where
// the settings file says.
#include "ZYXDemo.h"

#include <cstdio>
#include <cstring>

#include "MainFrm.h"
#include "WynUtil.h"
#include "ZYXDemoDoc.h"
#include "ZYXDemoView.h"
#include "ZYXResources.h"
#include "ZYXSettings.h"
#include "afx/afxocc.h"
#include "com/combase.h"
#include "win32/files.h"

char g_szSettingsPath[MAX_PATH] = {};

namespace {

constexpr UINT kFrameResource = 128;
// The file of the current directory. A bare name would be looked for in the Windows folder by the
// profile functions, where a user may not write: the settings would be lost.
constexpr const char* kFallbackSettings = ".\\zyxdemo.ini";

// Appends the text; false (the buffer unchanged) when the result would not fit.
bool Append(char* buffer, size_t size, const char* text) {
  const size_t have = std::strlen(buffer);
  const size_t add = std::strlen(text);
  if (have + add + 1 > size) return false;
  std::memcpy(buffer + have, text, add + 1);
  return true;
}

void UseFallback() { std::snprintf(g_szSettingsPath, sizeof g_szSettingsPath, "%s", kFallbackSettings); }

}  // namespace

void GetShellFolderPath(int folder, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return;
  char path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path))) return;
  const size_t length = std::strlen(path);
  // At most `size` bytes, the end always within them.
  const size_t copied = length < static_cast<size_t>(size) ? length : static_cast<size_t>(size) - 1;
  std::memcpy(buffer, path, copied);
  buffer[copied] = '\0';
}

void BuildSettingsPath() {
  char folder[MAX_PATH] = {};
  GetShellFolderPath(CSIDL_COMMON_APPDATA, folder, sizeof folder);
  // Without the folder, or with a path that would not hold the file's name, the file is the one
  // in the current directory.
  char path[MAX_PATH] = {};
  if (folder[0] == '\0' || !Append(path, sizeof path, folder) || !Append(path, sizeof path, "\\Orvit") ||
      !Append(path, sizeof path, "\\ScanDemo")) {
    UseFallback();
    return;
  }
  // The folder "\Orvit" is the installer's: only "\ScanDemo" below it is made here.
  if (!FolderExists(path) && _mkdir(path) != 0) {
    UseFallback();
    return;
  }
  if (!Append(path, sizeof path, "\\") || !Append(path, sizeof path, "ZYXDemo.ini")) {
    UseFallback();
    return;
  }
  std::memcpy(g_szSettingsPath, path, sizeof path);
}

CZYXDemoApp::CZYXDemoApp() : CWinApp(nullptr) { BuildSettingsPath(); }

BOOL CZYXDemoApp::InitInstance() {
  // The hosted controls and the info object are COM objects of this thread.
  comStarted_ = AfxOleInit() != FALSE;
  AfxEnableControlContainer();
  Enable3dControls();
  AddDocTemplate(new CSingleDocTemplate(kFrameResource, RUNTIME_CLASS(CZYXDemoDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CZYXDemoView)));
  CCommandLineInfo commandLine;
  ParseCommandLine(commandLine);
  if (!ProcessShellCommand(commandLine)) return FALSE;
  // The program shows its own menu bar.
  m_pMainWnd->SetMenu(nullptr);
  RestoreWindowPlacement(m_pMainWnd->m_hWnd, g_szSettingsPath);
  return TRUE;
}

int CZYXDemoApp::ExitInstance() {
  const int result = CWinApp::ExitInstance();
  if (comStarted_) CoUninitialize();
  comStarted_ = false;
  return result;
}
