// The trace log: switched on by registry values, one file in the temporary folder, each line
// appended under a lock. The file stays open from the first line to the end of tracing; each line
// goes to the system with one write of its own (no buffer in the process), so the log is complete
// up to its last line even when the process dies.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DataSource/CorvaneTrace.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/registry.h"
#include "win32/sync.h"
#include "win32/time.h"

namespace {

DWORD g_DebugFlag = 0;
DWORD g_DebugTimingFlag = 0;
DWORD g_StartTick = 0;
char g_TracePath[292] = {};
CRITICAL_SECTION g_TraceLock{};
HANDLE g_TraceFile = INVALID_HANDLE_VALUE;  // opened by the first line

DWORD ReadDword(HKEY key, const char* name) {
  DWORD type = 0, value = 0, size = sizeof(value);
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof(value))
    return 0;
  return value;
}

}  // namespace

bool IsDebugTraceOn() { return g_DebugFlag != 0; }
bool IsDebugTimingOn() { return g_DebugTimingFlag != 0; }
std::string GetDebugTracePath() {
  return (g_DebugFlag || g_DebugTimingFlag) ? std::string(g_TracePath) : std::string();
}

void DebugTraceInit(const char* fileName, const char* keyName, const char* valueName) {
  if (fileName == nullptr || keyName == nullptr || valueName == nullptr) return;
  std::string keyPath = std::string("SOFTWARE\\") + keyName;
  if (keyPath.size() > 259) keyPath.resize(259);
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return;
  DWORD debug = ReadDword(key, "DEBUG");
  DWORD timing = ReadDword(key, "DEBUGTIMING");
  RegCloseKey(key);
  if ((debug == 0 && timing == 0) || g_DebugFlag != 0 || g_DebugTimingFlag != 0) return;

  DWORD start = GetTickCount();
  char temp[MAX_PATH + 1] = {};
  DWORD n = GetTempPathA(sizeof(temp), temp);
  if (n == 0 || n >= sizeof(temp)) return;
  std::string path(temp, n);
  if (path.empty() || path.back() != '\\') path += '\\';
  path += fileName;
  if (path.size() > 291) return;  // a path that does not fit leaves tracing off
  std::memcpy(g_TracePath, path.c_str(), path.size() + 1);
  g_StartTick = start;

  if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                      &key, nullptr) == ERROR_SUCCESS) {
    RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(g_TracePath),
                   static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
  }
  DeleteFileA(g_TracePath);
  InitializeCriticalSection(&g_TraceLock);
  g_DebugFlag = debug;
  g_DebugTimingFlag = timing;
}

void DebugTraceTerm() {
  if (g_DebugFlag != 0 || g_DebugTimingFlag != 0) {
    if (g_TraceFile != INVALID_HANDLE_VALUE) CloseHandle(g_TraceFile);
    g_TraceFile = INVALID_HANDLE_VALUE;
    DeleteCriticalSection(&g_TraceLock);
    g_DebugFlag = 0;
    g_DebugTimingFlag = 0;
  }
}

void DebugTraceV(const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) return;
  std::vector<char> buffer;
  try {
    buffer.resize(static_cast<size_t>(length) + 1);
  } catch (...) {
    return;
  }
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  DebugTraceWrite(buffer.data());
}

void DebugTrace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  DebugTraceV(format, args);
  va_end(args);
}

void DebugTraceWrite(const char* text) {
  if (g_DebugFlag == 0 && g_DebugTimingFlag == 0) return;
  EnterCriticalSection(&g_TraceLock);
  if (g_TraceFile == INVALID_HANDLE_VALUE)
    g_TraceFile = CreateFileA(g_TracePath, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  if (g_TraceFile != INVALID_HANDLE_VALUE) {
    // At the end of what is there, also when another writer added lines meanwhile.
    SetFilePointer(g_TraceFile, 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(g_TraceFile, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
  }
  LeaveCriticalSection(&g_TraceLock);
}

void DebugTraceTime() {
  DWORD e = GetTickCount() - g_StartTick;
  DebugTrace(" %02d:%02d:%02d:%03d ", static_cast<int>(e / 3600000), static_cast<int>((e / 60000) % 60),
             static_cast<int>((e / 1000) % 60), static_cast<int>(e % 1000));
}
