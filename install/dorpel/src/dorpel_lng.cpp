// The remover's language manager: "Strings.txt" of the install folder read once, texts by id,
// formats checked against the built-in texts, message boxes and the deletion routines.
#include "dorpel/dorpel_lng.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "WynFiles.h"
#include "dorpel/resources.h"
#include "win32/root.h"

namespace dorpel {

CWynLng* g_pLng = nullptr;

namespace {

constexpr int kLineSize = 4096;

}  // namespace

CWynLng::~CWynLng() {
  while (m_pTexts != nullptr) {
    CWynLngText* next = m_pTexts->m_pNext;
    delete m_pTexts;
    m_pTexts = next;
  }
}

void CWynLng::Create(HWND owner, LPCSTR installFolder, LPCSTR language, DWORD version) {
  m_hOwner = owner;
  m_dwVersion = version;
  char path[1024];
  std::snprintf(path, sizeof path, "%s\\Lng%02u%02u\\%s\\Strings.txt", installFolder,
                static_cast<unsigned>(version >> 16), static_cast<unsigned>(version & 0xFFFF), language);
  std::FILE* file = std::fopen(win32::MapPath(std::string_view(path)).c_str(), "r");
  if (file == nullptr) return;
  char line[kLineSize];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
    const char* comma = std::strchr(line, ',');
    if (comma == nullptr) continue;
    const DWORD id = static_cast<DWORD>(std::strtoul(line, nullptr, 10));
    m_pTexts = new CWynLngText(m_pTexts, id, comma + 1);
  }
  std::fclose(file);
}

std::string CWynLng::BuiltIn(UINT id) const {
  char text[1024] = {};
  LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text);
  return text;
}

int CWynLng::GetText(UINT id, LPSTR buffer, int size) const {
  if (buffer == nullptr || size <= 0) return 0;
  std::string text;
  if (m_pTexts == nullptr) {
    text = BuiltIn(id);
  } else {
    for (const CWynLngText* node = m_pTexts; node != nullptr; node = node->m_pNext)
      if (node->m_dwId == id) {
        text = node->m_Text;
        break;
      }
  }
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

std::string CWynLng::FormatOr(UINT id, const char* builtIn) const {
  if (m_pTexts == nullptr) return builtIn;
  char text[1024];
  GetText(id, text, sizeof text);
  return SameConversions(text, builtIn) ? std::string(text) : std::string(builtIn);
}

std::string CWynLng::GetFormat(UINT id) const { return FormatOr(id, BuiltIn(id).c_str()); }

int CWynLng::MessageBox(HWND owner, UINT id, UINT type, ...) const {
  char title[1024];
  GetText(IDS_TITLE, title, sizeof title);
  const std::string format = GetFormat(id);
  char text[1024];
  va_list args;
  va_start(args, type);
  wvsprintfA(text, format.c_str(), args);
  va_end(args);
  return MessageBoxA(owner, text, title, type);
}

wynfiles::Ask CWynLng::Ask(HWND owner) const {
  return [this, owner](UINT id, UINT type, LPCSTR path, int error) { return MessageBox(owner, id, type, path, error); };
}

}  // namespace dorpel
