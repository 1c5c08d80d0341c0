// The operating-system version (injectable), the environment and the debugger output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win32/errors.h"
#include "win32/system.h"

static_assert(sizeof(OSVERSIONINFOA) == 148);
static_assert(sizeof(OSVERSIONINFOW) == 276);
static_assert(sizeof(OSVERSIONINFOEXA) == 156);
static_assert(sizeof(OSVERSIONINFOEXW) == 284);
static_assert(offsetof(OSVERSIONINFOEXA, wServicePackMajor) == 148);
static_assert(offsetof(OSVERSIONINFOEXW, wServicePackMajor) == 276);

#define VER_NT_WORKSTATION 1
#define VER_SUITE_SINGLEUSERTS 0x0100

namespace {

struct VersionState {
  std::mutex lock;
  win32::OsVersion version = win32::OsWindows10();
};

VersionState& versionState() {
  static VersionState* s = new VersionState;
  return *s;
}

// "Service Pack 3" gives 3.
WORD ServicePackMajor(const std::string& text) {
  size_t digit = text.find_first_of("0123456789");
  return digit == std::string::npos ? 0 : static_cast<WORD>(std::atoi(text.c_str() + digit));
}

// Fills the fields common to the A and W records and the EX tail when the size asks for it.
template <class Plain, class Ex, class Char>
BOOL FillVersion(Plain* info, void (*copyText)(const std::string&, Char*)) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(Plain) && size != sizeof(Ex)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  win32::OsVersion v = win32::GetOsVersion();
  info->dwMajorVersion = v.major;
  info->dwMinorVersion = v.minor;
  // The 9x family keeps the version in the high word of the build number.
  info->dwBuildNumber = v.platformId == VER_PLATFORM_WIN32_WINDOWS
                            ? MAKELONG(static_cast<WORD>(v.build), MAKEWORD(static_cast<BYTE>(v.minor), static_cast<BYTE>(v.major)))
                            : v.build;
  info->dwPlatformId = v.platformId;
  copyText(v.servicePack, info->szCSDVersion);
  if (size == sizeof(Ex)) {
    Ex* ex = reinterpret_cast<Ex*>(info);
    ex->wServicePackMajor = ServicePackMajor(v.servicePack);
    ex->wServicePackMinor = 0;
    bool ntXpOrLater = v.platformId == VER_PLATFORM_WIN32_NT && (v.major > 5 || (v.major == 5 && v.minor >= 1));
    ex->wSuiteMask = ntXpOrLater ? VER_SUITE_SINGLEUSERTS : 0;
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}

void CopyNarrow(const std::string& text, CHAR* out) {
  std::string ansi = win32::Utf8ToAnsi(text).substr(0, 127);
  std::memset(out, 0, 128);
  std::memcpy(out, ansi.data(), ansi.size());
}

void CopyWide(const std::string& text, WCHAR* out) {
  std::u16string wide = win32::Utf8ToWide(text).substr(0, 127);
  std::memset(out, 0, 128 * sizeof(WCHAR));
  std::memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
}

// Returns the value's length without the NUL when it fits, else the size it needs with the NUL.
template <class C>
DWORD CopyVariable(const std::basic_string<C>& value, C* buffer, DWORD size) {
  if (!buffer || size <= value.size()) return static_cast<DWORD>(value.size() + 1);
  std::copy(value.begin(), value.end(), buffer);
  buffer[value.size()] = 0;
  return static_cast<DWORD>(value.size());
}

const char* Variable(const std::string& utf8Name) {
  const char* value = utf8Name.empty() || utf8Name.find('=') != std::string::npos ? nullptr : std::getenv(utf8Name.c_str());
  if (!value) SetLastError(ERROR_ENVVAR_NOT_FOUND);
  return value;
}

void DebugOutput(const std::string& utf8) {
  const char* on = std::getenv("PELMO_DEBUG_OUTPUT");
  if (on && *on) std::fputs(utf8.c_str(), stderr);
}

// Windows limits a command line to 32767 characters; a longer one is cut there.
constexpr size_t kMaxCommandLine = 32767;

struct CommandLineState {
  std::mutex lock;
  bool set = false;
  std::string line;
  // Each text handed out stays alive: callers keep the pointer for the whole run.
  std::vector<std::unique_ptr<std::string>> shown;
};

CommandLineState& commandLineState() {
  static CommandLineState* s = new CommandLineState;
  return *s;
}

// The words the process was started with, from the kernel's record of them.
std::string OwnCommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> words;
  for (size_t start = 0; start < raw.size();) {
    size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    words.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> pointers;
  for (const std::string& w : words) pointers.push_back(w.c_str());
  return win32::ComposeCommandLine(pointers.data(), static_cast<int>(pointers.size()));
}

}  // namespace

LPSTR GetCommandLineA() {
  CommandLineState& s = commandLineState();
  std::lock_guard<std::mutex> g(s.lock);
  if (!s.set) {
    s.line = OwnCommandLine();
    s.set = true;
  }
  if (s.shown.empty() || *s.shown.back() != s.line) s.shown.push_back(std::make_unique<std::string>(s.line));
  return s.shown.back()->data();
}

namespace win32 {

void SetCommandLine(const char* line) {
  CommandLineState& s = commandLineState();
  std::lock_guard<std::mutex> g(s.lock);
  s.set = line != nullptr;
  s.line = line != nullptr ? line : "";
  if (s.line.size() > kMaxCommandLine) s.line.resize(kMaxCommandLine);
}

std::string ComposeCommandLine(const char* const* words, int count) {
  std::string line;
  for (int i = 0; i < count; ++i) {
    const std::string word = words[i] != nullptr ? words[i] : "";
    if (i > 0) line += ' ';
    if (word.empty() || word.find_first_of(" \t") != std::string::npos)
      line += '"' + word + '"';
    else
      line += word;
    if (line.size() > kMaxCommandLine) break;
  }
  if (line.size() > kMaxCommandLine) line.resize(kMaxCommandLine);
  return line;
}

OsVersion GetOsVersion() {
  VersionState& s = versionState();
  std::lock_guard<std::mutex> g(s.lock);
  return s.version;
}

void SetOsVersion(const OsVersion& version) {
  VersionState& s = versionState();
  std::lock_guard<std::mutex> g(s.lock);
  s.version = version;
}

OsVersion OsWindows98() { return {4, 10, 2222, VER_PLATFORM_WIN32_WINDOWS, " A "}; }
OsVersion OsWindows2000() { return {5, 0, 2195, VER_PLATFORM_WIN32_NT, "Service Pack 4"}; }
OsVersion OsWindowsXP() { return {5, 1, 2600, VER_PLATFORM_WIN32_NT, "Service Pack 3"}; }
OsVersion OsWindowsVista() { return {6, 0, 6002, VER_PLATFORM_WIN32_NT, "Service Pack 2"}; }
OsVersion OsWindows10() { return {10, 0, 19045, VER_PLATFORM_WIN32_NT, ""}; }

}  // namespace win32

BOOL GetVersionExA(OSVERSIONINFOA* info) { return FillVersion<OSVERSIONINFOA, OSVERSIONINFOEXA, CHAR>(info, CopyNarrow); }
BOOL GetVersionExW(OSVERSIONINFOW* info) { return FillVersion<OSVERSIONINFOW, OSVERSIONINFOEXW, WCHAR>(info, CopyWide); }

DWORD GetVersion() {
  win32::OsVersion v = win32::GetOsVersion();
  DWORD low = MAKEWORD(static_cast<BYTE>(v.major), static_cast<BYTE>(v.minor));
  // The high bit marks the 9x family, whose high word holds no build number.
  if (v.platformId != VER_PLATFORM_WIN32_NT) return 0x80000000u | low;
  return ((v.build & 0x7FFF) << 16) | low;
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  const char* value = name ? Variable(win32::AnsiToUtf8(name)) : nullptr;
  if (!value) {
    if (!name) SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return CopyVariable(win32::Utf8ToAnsi(value), buffer, size);
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  const char* value = name ? Variable(win32::WideToUtf8(name)) : nullptr;
  if (!value) {
    if (!name) SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return CopyVariable(win32::Utf8ToWide(value), buffer, size);
}

// The debugger's output goes to standard error only when PELMO_DEBUG_OUTPUT is set.
void OutputDebugStringA(LPCSTR text) {
  if (text) DebugOutput(win32::AnsiToUtf8(text));
}

void OutputDebugStringW(LPCWSTR text) {
  if (text) DebugOutput(win32::WideToUtf8(text));
}

