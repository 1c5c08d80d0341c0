#include "scsiinstall/setup_ini.h"

#include <cstring>

#include "win32/windows.h"

CSetupIni& SetupIni() {
  static CSetupIni ini;
  return ini;
}

std::string ProgramFolderOf(const std::string& modulePath) {
  // A program outside the system root has a host path ("/media/disk/XJQScsiInstall"): its folder
  // ends at the last separator of either kind, and is written with a backslash like any other.
  size_t cut = modulePath.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : modulePath.substr(0, cut) + "\\";
}

void CSetupIni::Init() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  Init(ProgramFolderOf(std::string(path, n)));
}

void CSetupIni::Init(const std::string& programFolder) {
  m_bReady = true;
  m_ProgramDir = programFolder;
  char folder[MAX_PATH] = {};
  GetWindowsDirectoryA(folder, MAX_PATH);
  m_WindowsDir = std::string(folder) + "\\";
  GetSystemDirectoryA(folder, MAX_PATH);
  m_SystemDir = std::string(folder) + "\\";
}

std::string CSetupIni::Expand(const std::string& value) const {
  const size_t slash = value.find('\\');
  const std::string rest = slash == std::string::npos ? std::string() : value.substr(slash + 1);
  const std::string tail = slash == std::string::npos ? std::string() : value.substr(slash);
  auto starts = [&](const char* macro) { return value.compare(0, std::strlen(macro), macro) == 0; };
  if (starts("SETUP_DIR")) return m_ProgramDir + rest;
  if (starts("WIN_DIR")) return m_WindowsDir + rest;
  if (starts("SYS_DIR")) return m_SystemDir + rest;
  if (starts("INF_DIR")) return m_WindowsDir + "Inf" + tail;
  if (starts("IOSUBSYS_DIR")) return m_SystemDir + "IOSubSys" + tail;
  return value;
}

std::string CSetupIni::GetString(const std::string& section, const std::string& key) const {
  char value[260] = {};
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value, sizeof value, IniPath().c_str());
  return Expand(value);
}

std::vector<std::string> CSetupIni::GetSection(const std::string& section, const std::string& file) const {
  constexpr DWORD kFirst = 32767;
  constexpr DWORD kLargest = 8388352;
  std::vector<char> buffer;
  DWORD size = kFirst;
  for (;;) {
    buffer.assign(size, 0);
    DWORD got = GetPrivateProfileSectionA(section.c_str(), buffer.data(), size, file.c_str());
    if (got != size - 2) break;
    if (size >= kLargest) return {};
    size = size * 2 > kLargest ? kLargest : size * 2;
  }
  std::vector<std::string> entries;
  for (const char* p = buffer.data(); *p != 0; p += std::strlen(p) + 1) entries.emplace_back(p);
  return entries;
}
