// The controls' script, error texts, text conversions and the record of calls and prints.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "control_internal.h"
#include "twain_session.h"
#include "win32/profile.h"
#include "win32/registry.h"
#include "win32/system.h"

namespace lumicore {

namespace {

constexpr DWORD kMaxText = 1024;
constexpr size_t kMaxCalls = 100000;

std::mutex g_recordLock;
std::vector<RecordedCall> g_calls;
std::string g_printed;

std::string ScriptPath() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kLumicoreKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  char path[MAX_PATH + 1] = {};
  DWORD type = 0, size = MAX_PATH;
  const bool found = RegQueryValueExA(key, "Script", nullptr, &type, reinterpret_cast<BYTE*>(path), &size) ==
                         ERROR_SUCCESS &&
                     type == REG_SZ;
  RegCloseKey(key);
  return found ? std::string(path, strnlen(path, MAX_PATH)) : "";
}

}  // namespace

std::string ScriptText(const std::string& section, const std::string& key, const std::string& fallback) {
  const std::string path = ScriptPath();
  if (path.empty()) return fallback;
  char buffer[kMaxText] = {};
  GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer, kMaxText, path.c_str());
  return buffer;
}

int ScriptInt(const std::string& section, const std::string& key, int fallback) {
  const std::string text = ScriptText(section, key);
  if (text.empty()) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || value < INT32_MIN || value > INT32_MAX) return fallback;
  return static_cast<int>(value);
}

std::string ErrorText(int code) {
  static const std::map<int, std::string> kTexts = {
      {kErrorOpen, "The scanner cannot be opened."},
      {kErrorPaper, "There is no paper in the document feeder."},
      {kErrorState, "This action is not possible now."},
      {kErrorFile, "The file cannot be written."},
  };
  if (code == 0) return "";
  const std::string scripted = ScriptText("Errors", std::to_string(code));
  if (!scripted.empty()) return scripted;
  auto found = kTexts.find(code);
  return found != kTexts.end() ? found->second : ConditionText(code);
}

bool ScannerIsTwain() { return ScriptPath().empty() || ScriptInt("Scan", "Twain", 0) != 0; }

std::string Narrow(const std::u16string& text) {
  if (text.empty()) return "";
  const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return "";
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::u16string Wide(const std::string& text) {
  if (text.empty()) return u"";
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return u"";
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

void RecordCall(const RecordedCall& call) {
  std::lock_guard<std::mutex> lock(g_recordLock);
  if (g_calls.size() < kMaxCalls) g_calls.push_back(call);
}

void RecordPrint(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_recordLock);
  g_printed += path + "\n";
}

bool SourceRegistered(const std::u16string& name) {
  if (name.empty()) return false;
  HKEY sources = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kZyxInfoSourcesKey, 0, KEY_READ, &sources) != ERROR_SUCCESS) return false;
  bool found = false;
  // The sources are few; the walk ends at the first that matches or after the last.
  for (DWORD i = 0; !found; ++i) {
    char16_t sourceName[256] = {};
    DWORD size = 256;
    if (RegEnumKeyExW(sources, i, sourceName, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    if (sourceName == name) {
      found = true;
      break;
    }
    HKEY source = nullptr;
    if (RegOpenKeyExW(sources, sourceName, 0, KEY_READ, &source) != ERROR_SUCCESS) continue;
    char16_t description[1024] = {};
    DWORD bytes = sizeof description - sizeof(char16_t);
    DWORD type = 0;
    if (RegQueryValueExW(source, u"Description", nullptr, &type, reinterpret_cast<BYTE*>(description), &bytes) ==
            ERROR_SUCCESS &&
        type == REG_SZ && description == name)
      found = true;
    RegCloseKey(source);
  }
  RegCloseKey(sources);
  return found;
}

}  // namespace lumicore

extern "C" PELMO_EXPORT size_t LumicoreCalls(lumicore::RecordedCall* calls, size_t max) {
  std::lock_guard<std::mutex> lock(lumicore::g_recordLock);
  for (size_t i = 0; i < max && i < lumicore::g_calls.size(); ++i) calls[i] = lumicore::g_calls[i];
  return lumicore::g_calls.size();
}

extern "C" PELMO_EXPORT void LumicoreClear() {
  std::lock_guard<std::mutex> lock(lumicore::g_recordLock);
  lumicore::g_calls.clear();
  lumicore::g_printed.clear();
}

extern "C" PELMO_EXPORT size_t LumicorePrinted(char* buffer, size_t size) {
  std::lock_guard<std::mutex> lock(lumicore::g_recordLock);
  if (buffer != nullptr && size > 0) {
    const size_t n = std::min(size - 1, lumicore::g_printed.size());
    lumicore::g_printed.copy(buffer, n);
    buffer[n] = 0;
  }
  return lumicore::g_printed.size();
}
