// The language manager: languages, texts, shortcuts, message boxes and help.
#include "WynLng.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "WynUtil.h"
#include "ZYXResources.h"
#include "afx/htmlhelp.h"
#include "wynlng_internal.h"

using namespace wynlng;

namespace {

constexpr const char* kFlagNames[4] = {"16Small", "256Small", "16Large", "256Large"};
constexpr int kEnglishFlags[4] = {IDB_FLAG_16SMALL, IDB_FLAG_256SMALL, IDB_FLAG_16LARGE, IDB_FLAG_256LARGE};

HINSTANCE Program() { return GetModuleHandleA(nullptr); }

// snprintf that says whether the whole text fitted.
bool Format(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(out, size, format, args);
  va_end(args);
  return n >= 0 && static_cast<size_t>(n) < size;
}

}  // namespace

CWynLng::CWynLng() = default;

CWynLng::~CWynLng() {
  FreeTexts();
  for (Language& l : m_Languages)
    for (HBITMAP& b : l.flags) DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&b));
  if (m_hList != nullptr && IsWindow(m_hList)) DestroyWindow(m_hList);
}

BOOL CWynLng::Create(HWND owner, LPCSTR language, DWORD version) {
  m_hOwner = owner;
  m_dwVersion = version;
  m_hList = CreateWindowExA(0, "ListBox", "", WS_CHILD | LBS_SORT, 0, 0, 0, 0, owner,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kListBoxId)), Program(), nullptr);
  if (m_hList == nullptr) return FALSE;
  HCURSOR previous = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  LoadStringA(Program(), IDS_ENGLISH, m_Languages[0].menuText, sizeof m_Languages[0].menuText);
  std::snprintf(m_Languages[0].folder, sizeof m_Languages[0].folder, "English");
  m_nCount = 1;
  CollectLanguages();
  SendMessageA(m_hList, LB_RESETCONTENT, 0, 0);
  SortLanguages();
  for (int kind = 0; kind < 4; ++kind)
    m_Languages[0].flags[kind] = LoadBitmapA(Program(), MAKEINTRESOURCEA(kEnglishFlags[kind]));
  SetCursor(previous);
  SetLanguage(language != nullptr ? language : "");
  return TRUE;
}

void CWynLng::LanguageFolderPath(LPSTR out, LPCSTR folder, LPCSTR file) const {
  std::snprintf(out, MAX_PATH, ".\\Lng%02u%02u\\%s\\%s", HIWORD(m_dwVersion), LOWORD(m_dwVersion), folder, file);
}

void CWynLng::CollectLanguages() {
  char pattern[MAX_PATH];
  std::snprintf(pattern, sizeof pattern, ".\\Lng%02u%02u\\*", HIWORD(m_dwVersion), LOWORD(m_dwVersion));
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA(pattern, &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && std::strcmp(entry.cFileName, ".") != 0 &&
          std::strcmp(entry.cFileName, "..") != 0)
        SendMessageA(m_hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.cFileName));
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  // The last names first: with more folders than places, the last ones in name order are offered.
  const int entries = static_cast<int>(SendMessageA(m_hList, LB_GETCOUNT, 0, 0));
  for (int i = entries - 1; i >= 0 && m_nCount < kMaxLanguages; --i) {
    Language& l = m_Languages[m_nCount];
    if (SendMessageA(m_hList, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) >= static_cast<LRESULT>(sizeof l.folder)) break;
    if (SendMessageA(m_hList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(l.folder)) == LB_ERR) break;
    bool accepted = ReadLanguageFile(m_nCount);
    LoadFlags(m_nCount);
    if (accepted && (l.flags[0] == nullptr || l.flags[2] == nullptr)) {
      MessageBoxA(m_hOwner, "This language is missing at least one flag file", l.folder, MB_OK);
      accepted = false;
    }
    if (accepted) {
      ++m_nCount;
    } else {
      for (HBITMAP& b : l.flags) DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&b));
      l.menuText[0] = 0;
    }
  }
}

bool CWynLng::ReadLanguageFile(int slot) {
  Language& l = m_Languages[slot];
  char path[MAX_PATH];
  LanguageFolderPath(path, l.folder, "Strings.txt");
  std::FILE* file = OpenText(path);
  if (file == nullptr) return false;
  bool named = false;
  int lines = 0;
  char line[kLineSize];
  while (ReadLine(file, line)) {
    ++lines;
    if (std::atoi(line) != static_cast<int>(kMenuTextId)) continue;
    const char* comma = std::strrchr(line, ',');
    // The name is cut to the table's 259 characters.
    std::snprintf(l.menuText, sizeof l.menuText, "%s", comma != nullptr ? comma + 1 : "");
    named = true;
  }
  std::fclose(file);
  if (!named) {
    MessageBoxA(m_hOwner, "The language file is missing entry 129", l.folder, MB_OK);
    return false;
  }
  if (lines != kCompleteLines) {
    MessageBoxA(m_hOwner, "The language file must contain 317 lines", l.folder, MB_OK);
    return false;
  }
  return true;
}

void CWynLng::LoadFlags(int slot) {
  Language& l = m_Languages[slot];
  for (int kind = 0; kind < 4; ++kind) {
    char name[64], path[MAX_PATH];
    std::snprintf(name, sizeof name, "%s.bmp", kFlagNames[kind]);
    LanguageFolderPath(path, l.folder, name);
    l.flags[kind] = static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  }
}

void CWynLng::SortLanguages() {
  for (int i = 1; i < m_nCount; ++i) {
    Language& l = m_Languages[i];
    std::snprintf(l.sortKey, sizeof l.sortKey, "%s", l.menuText);
    FindMnemonic(l.sortKey, TRUE);
  }
  for (int i = 1; i < m_nCount; ++i)
    for (int j = i + 1; j < m_nCount; ++j)
      if (CompareNoCase(m_Languages[j].sortKey, m_Languages[i].sortKey) < 0) std::swap(m_Languages[i], m_Languages[j]);
}

void CWynLng::FreeTexts() {
  while (m_pTexts != nullptr) {
    CWynLngText* next = m_pTexts->m_pNext;
    delete m_pTexts;
    m_pTexts = next;
  }
}

void CWynLng::SetLanguage(LPCSTR folder) {
  m_nCurrent = 0;
  for (int i = 0; i < m_nCount; ++i)
    if (CompareNoCase(m_Languages[i].folder, folder) == 0) {
      m_nCurrent = i;
      break;
    }
  std::memset(m_Shortcuts, 0, sizeof m_Shortcuts);
  FreeTexts();
  LoadTexts();
  SetHelpPath();
}

void CWynLng::LoadTexts() {
  // English has no folder; only an offered language's own folder is read.
  std::FILE* file = nullptr;
  if (m_nCurrent > 0) {
    char path[MAX_PATH];
    LanguageFolderPath(path, m_Languages[m_nCurrent].folder, "Strings.txt");
    file = OpenText(path);
  }
  if (file == nullptr) {
    for (int row = 0; row < 30; ++row) {
      char text[1024];
      if (LoadStringA(Program(), kShortcutCommands[row], text, sizeof text) > 0)
        RegisterShortcut(text, row, kShortcutCommands[row]);
    }
    return;
  }
  char line[kLineSize];
  while (ReadLine(file, line)) {
    const char* comma = std::strchr(line, ',');
    if (comma == nullptr) continue;
    const UINT id = static_cast<UINT>(std::atoi(line));
    m_pTexts = new CWynLngText(m_pTexts, id, comma + 1);
    const int row = ShortcutRow(id);
    if (row >= 0) RegisterShortcut(m_pTexts->m_Text.c_str(), row, id);
  }
  std::fclose(file);
}

void CWynLng::RegisterShortcut(const char* text, int row, UINT id) {
  auto letterAfter = [text](char mark) -> int {
    int letter = -1;
    for (const char* p = text; *p != 0; ++p)
      if (*p == mark && std::isalpha(static_cast<unsigned char>(p[1])) && static_cast<unsigned char>(p[1]) < 0x80)
        letter = std::toupper(static_cast<unsigned char>(p[1])) - 'A';
    return letter;
  };
  int letter = letterAfter('+');
  if (letter < 0) letter = letterAfter(';');
  if (letter < 0) return;
  const int kind = ShortcutKind(row);
  UINT& slot = m_Shortcuts[kind][letter];
  if (slot != 0) {
    static const char* const kPrefix[3] = {"", "Ctrl+", "Alt+"};
    char message[1024], title[1024];
    std::snprintf(message, sizeof message, "The shortcut '%s%c' is already assigned to %i", kPrefix[kind], 'A' + letter,
                  static_cast<int>(slot));
    std::snprintf(title, sizeof title, "%i,%s", static_cast<int>(id), text);
    MessageBoxA(m_hOwner, message, title, MB_OK);
    return;
  }
  slot = id;
}

void CWynLng::SelectLanguage(int index, LPSTR folder) {
  FreeTexts();
  const char* name = index >= 0 && index < m_nCount ? m_Languages[index].folder : "";
  CopyText(folder, MAX_PATH, name);
  SetLanguage(folder);
}

int CWynLng::GetText(UINT id, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  if (id >= kFirstLanguageCommand && id < kFirstLanguageCommand + kMaxLanguages) {
    const int index = static_cast<int>(id - kFirstLanguageCommand);
    return CopyText(buffer, size, index < m_nCount ? m_Languages[index].menuText : "");
  }
  if (m_pTexts == nullptr) return LoadStringA(Program(), id, buffer, size);
  for (const CWynLngText* t = m_pTexts; t != nullptr; t = t->m_pNext)
    if (t->m_dwId == id) return CopyText(buffer, size, t->m_Text.c_str());
  return 0;
}

int CWynLng::GetFormat(UINT id, LPSTR buffer, int size) {
  const int n = GetText(id, buffer, size);
  if (m_pTexts == nullptr || buffer == nullptr || size <= 0) return n;
  char english[1024] = {};
  LoadStringA(Program(), id, english, sizeof english);
  if (SameConversions(buffer, english)) return n;
  return CopyText(buffer, size, english);
}

HBITMAP CWynLng::GetFlagBitmap(int kind) const {
  if (kind < 0 || kind > 3 || m_nCurrent < 0 || m_nCurrent >= m_nCount) return nullptr;
  return m_Languages[m_nCurrent].flags[kind];
}

LPCSTR CWynLng::GetFolderName(int index) const {
  return index >= 0 && index < m_nCount ? m_Languages[index].folder : "";
}

UINT CWynLng::GetShortcutCommand(int index) const {
  return index >= 0 && index < 78 ? m_Shortcuts[index / 26][index % 26] : 0;
}

void CWynLng::SendShortcut(int index) {
  const UINT command = GetShortcutCommand(index);
  if (command != 0) SendMessageA(m_hOwner, WM_COMMAND, command, 0);
}

int CWynLng::MessageBox(HWND owner, UINT id, UINT type, ...) {
  char title[1024] = {}, format[1024] = {}, text[1024] = {};
  LoadStringA(Program(), IDS_TITLE, title, sizeof title);
  GetFormat(id, format, sizeof format);
  va_list args;
  va_start(args, type);
  wvsprintfA(text, format, args);
  va_end(args);
  return MessageBoxA(owner, text, title, type);
}

void CWynLng::SetHelpPath() {
  char current[MAX_PATH];
  GetCurrentDir(current, sizeof current);
  bool folderFits, fileFits;
  if (m_nCurrent == 0) {
    folderFits = Format(m_szHelpFolder, sizeof m_szHelpFolder, "%s\\Help", current);
    fileFits = Format(m_szHelpFile, sizeof m_szHelpFile, "ZYXDemo.chm");
  } else {
    const char* folder = m_Languages[m_nCurrent].folder;
    folderFits = Format(m_szHelpFolder, sizeof m_szHelpFolder, "%s\\Lng%02u%02u\\%s", current, HIWORD(m_dwVersion),
                        LOWORD(m_dwVersion), folder);
    fileFits = Format(m_szHelpFile, sizeof m_szHelpFile, "ZYXDemo%s.chm", folder);
  }
  m_bHelpFits = folderFits && fileFits;
}

BOOL CWynLng::GetHelpFile(LPSTR path) {
  path[0] = 0;
  char wanted[1024];
  // A path longer than a path can be names no file: it is asked for as a missing one.
  const bool fits = Format(wanted, sizeof wanted, "%s\\%s", m_szHelpFolder, m_szHelpFile) && m_bHelpFits &&
                    std::strlen(wanted) < MAX_PATH;
  if (fits && FileExists(wanted)) {
    CopyText(path, MAX_PATH, wanted);
    return TRUE;
  }
  if (MessageBox(m_hOwner, 814, MB_ICONWARNING | MB_YESNO, wanted) != IDYES) return FALSE;
  // English's help from now on, until the language changes.
  char current[MAX_PATH];
  GetCurrentDir(current, sizeof current);
  const bool folderFits = Format(m_szHelpFolder, sizeof m_szHelpFolder, "%s\\Help", current);
  const bool fileFits = Format(m_szHelpFile, sizeof m_szHelpFile, "ZYXDemo.chm");
  m_bHelpFits = folderFits && fileFits && Format(path, MAX_PATH, "%s\\%s", m_szHelpFolder, m_szHelpFile);
  if (!m_bHelpFits) path[0] = 0;
  return m_bHelpFits;
}

void CWynLng::CallHelp(HWND window, UINT command, DWORD_PTR data) {
  char path[MAX_PATH];
  if (GetHelpFile(path)) HtmlHelpA(window, path, command, data);
}

void CWynLng::ShowHelpTopic(HWND window) { CallHelp(window, HH_DISPLAY_TOPIC, 0); }
void CWynLng::ShowHelpContents(HWND window) { CallHelp(window, HH_DISPLAY_TOC, 0); }
void CWynLng::ShowHelpIndex(HWND window) { CallHelp(window, HH_DISPLAY_INDEX, 0); }
void CWynLng::ShowContextHelp(UINT command) { CallHelp(m_hOwner, HH_HELP_CONTEXT, command); }

void CWynLng::ShowPopupHelp(HWND control, UINT stringId) {
  RECT r{0, 0, 0, 0};
  GetWindowRect(control, &r);
  HH_POPUP popup{};
  popup.cbStruct = sizeof popup;
  popup.hinst = nullptr;
  popup.idString = stringId;
  popup.pszText = nullptr;
  popup.pt = POINT{(r.left + r.right) / 2, r.bottom + 5};
  popup.clrForeground = GetSysColor(COLOR_WINDOWTEXT);
  popup.clrBackground = GetSysColor(COLOR_WINDOW);
  popup.rcMargins = RECT{5, 5, 5, 5};
  popup.pszFont = "";
  CallHelp(control, HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
}
