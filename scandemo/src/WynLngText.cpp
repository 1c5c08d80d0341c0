// The text nodes of a language and the helpers the language manager's sources share.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "WynLng.h"
#include "win32/root.h"
#include "wynlng_internal.h"

CWynLngText::CWynLngText(CWynLngText* next, DWORD id, const char* escapedText)
    : m_pNext(next), m_dwId(id), m_Text(Unescape(escapedText)) {}

std::string CWynLngText::Unescape(const char* text) {
  std::string out;
  for (const char* p = text; *p != 0; ++p) {
    if (*p == '\\' && (p[1] == 'n' || p[1] == 'r' || p[1] == '\\')) {
      ++p;
      out += *p == 'n' ? '\n' : *p == 'r' ? '\r' : '\\';
    } else {
      out += *p;
    }
  }
  return out;
}

bool SameConversions(const char* text, const char* builtIn) {
  return wynlng::Conversions(text) == wynlng::Conversions(builtIn);
}

namespace wynlng {

int ShortcutRow(UINT id) {
  for (int row = 0; row < 30; ++row)
    if (kShortcutCommands[row] == id) return row;
  return -1;
}

int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int x = std::tolower(static_cast<unsigned char>(*a)), y = std::tolower(static_cast<unsigned char>(*b));
    if (x != y || x == 0) return x - y;
  }
}

std::FILE* OpenText(const char* path) { return std::fopen(win32::MapPath(std::string_view(path)).c_str(), "r"); }

bool ReadLine(std::FILE* file, char (&line)[kLineSize]) {
  if (std::fgets(line, kLineSize, file) == nullptr) return false;
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
  return true;
}

std::vector<std::string> Conversions(const char* format) {
  std::vector<std::string> out;
  for (const char* p = format; *p != 0; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    std::string conversion;
    ++p;
    while (*p != 0 && std::strchr("-+ #0", *p) != nullptr) ++p;
    // A '*' width or precision takes an argument of its own.
    while (*p != 0 && (std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == '*')) {
      if (*p == '*') conversion += '*';
      ++p;
    }
    while (*p != 0 && std::strchr("hlLqjztwI0123456789", *p) != nullptr) conversion += *p++;
    if (*p == 0) {
      out.push_back(conversion + "?");
      break;
    }
    conversion += *p;
    out.push_back(conversion);
  }
  return out;
}

int CopyText(LPSTR buffer, int size, const char* text) {
  if (buffer == nullptr || size <= 0) return 0;
  const int n = std::min(static_cast<int>(std::strlen(text)), size - 1);
  std::memcpy(buffer, text, static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

}  // namespace wynlng
