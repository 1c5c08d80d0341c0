#include "scsiinstall/install_app.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "afx/windows.h"
#include "scsiinstall/message_table.h"
#include "scsiinstall/setup_ini.h"
#include "setup/security.h"
#include "win32/windows.h"

CInstallApp::CInstallApp() : CWinApp("XJQScsiInstall") {}

CInstallApp::~CInstallApp() = default;

bool CInstallApp::IsAdministrator() const {
  HANDLE token = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
      !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return false;
  DWORD size = 0;
  GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  bool member = false;
  if (size != 0 && GetTokenInformation(token, TokenGroups, buffer.data(), size, &size)) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                 &administrators)) {
      const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
      for (DWORD i = 0; i < groups->GroupCount && !member; ++i) member = EqualSid(groups->Groups[i].Sid, administrators) != FALSE;
      FreeSid(administrators);
    }
  }
  CloseHandle(token);
  return member;
}

void CInstallApp::EnableShutdownPrivilege() const {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  CloseHandle(token);
}

BOOL CInstallApp::InitInstance() {
  // The 3-D look of the controls is the window layer's own.
  if (!SetupIni().Ready()) SetupIni().Init();
  MessageTable().Init();

  std::string line = m_lpCmdLine != nullptr ? m_lpCmdLine : "";
  std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  const std::string caption = SetupIni().GetString("General", "Caption");
  m_bSilent = line.find("/S") != std::string::npos ||
              (caption.empty() && SetupIni().GetString("General", "OEM_Name").empty() &&
               SetupIni().GetString("General", "24BitBitmap").empty());

  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 4) {
    m_bWin2000 = true;
  } else if (version.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS) {
    if (!m_bSilent) AfxMessageBox(MessageTable().GetText(CMessageTable::kUnsupportedSystem).c_str());
    return FALSE;
  }
  if (m_bWin2000) {
    if (!IsAdministrator()) {
      AfxMessageBox(MessageTable().GetText(CMessageTable::kNotAdministrator).c_str());
      return FALSE;
    }
    EnableShutdownPrivilege();
  }

  // Without its description the tool has nothing to install: that is an error, not a success.
  const std::string description = SetupIni().IniPath();
  if (GetFileAttributesA(description.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const std::string text =
        "The description file " + description + " is missing (error " + std::to_string(GetLastError()) + ").";
    if (m_bSilent)
      std::fprintf(stderr, "%s\n", text.c_str());
    else
      AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }

  if (!caption.empty()) {
    if (HWND running = ::FindWindowA(nullptr, caption.c_str())) {
      ::SetForegroundWindow(running);
      return FALSE;
    }
  }

  m_pDlg = std::make_unique<CInstallDlg>(m_bSilent, m_bWin2000);
  if (!m_pDlg->CreateMain()) return FALSE;
  m_pMainWnd = m_pDlg.get();
  return TRUE;
}

int CInstallApp::ExitInstance() {
  CWinApp::ExitInstance();
  const int code = m_pDlg ? m_pDlg->ExitCode() : 1;
  m_pMainWnd = nullptr;
  m_pDlg.reset();
  return code;
}
