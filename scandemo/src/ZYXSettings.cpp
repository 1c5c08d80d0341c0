// The settings file's typed values. Nothing is cached: each call reads or writes the file.
#include "ZYXSettings.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "WynUtil.h"

namespace {

constexpr DWORD kValueSize = 1024;
constexpr char kSection[] = "WindowPos";
constexpr char kMainKey[] = "Main";

// The stored text, or false when the key is absent (an empty value is present).
bool ReadStored(LPCSTR section, LPCSTR key, LPCSTR file, char (&text)[kValueSize]) {
  // A default that no stored value can equal: values never hold control characters.
  static const char kAbsent[] = "\x01";
  ReadSettingString(section, key, kAbsent, text, kValueSize, file);
  return std::strcmp(text, kAbsent) != 0;
}

// Parses the fields over the description: commas part them, empty fields are passed over, and
// the first missing field ends the parse.
void ParseFont(const char* text, LOGFONTA* font) {
  char copy[kValueSize];
  std::snprintf(copy, sizeof copy, "%s", text);
  char* rest = nullptr;
  int field = 0;
  for (char* token = strtok_r(copy, ",", &rest); token != nullptr && field < 13;
       token = strtok_r(nullptr, ",", &rest), ++field) {
    const int n = std::atoi(token);
    const BYTE low = static_cast<BYTE>(n & 0xFF);
    switch (field) {
      case 0: font->lfHeight = n; break;
      case 1: font->lfEscapement = n; break;
      case 2: font->lfOrientation = n; break;
      case 3: font->lfWeight = n; break;
      case 4: font->lfItalic = low; break;
      case 5: font->lfUnderline = low; break;
      case 6: font->lfStrikeOut = low; break;
      case 7: font->lfCharSet = low; break;
      case 8: font->lfOutPrecision = low; break;
      case 9: font->lfClipPrecision = low; break;
      case 10: font->lfQuality = low; break;
      case 11: font->lfPitchAndFamily = low; break;
      default: std::snprintf(font->lfFaceName, sizeof font->lfFaceName, "%s", token); break;
    }
  }
}

BOOL WriteFormatted(LPCSTR section, LPCSTR key, LPCSTR file, const char* format, ...) {
  char text[kValueSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return WritePrivateProfileStringA(section, key, text, file);
}

// Whether the list of the file's sections (section null) or of the section's keys names `name`.
// The list is read into a buffer that grows until it holds it all, up to a bound no settings
// file reaches.
bool Lists(LPCSTR section, LPCSTR name, LPCSTR file) {
  constexpr DWORD kMaxList = 1u << 22;
  std::vector<char> list;
  for (DWORD size = 4096; size <= kMaxList; size *= 4) {
    list.assign(size, '\0');
    if (GetPrivateProfileStringA(section, nullptr, "", list.data(), size, file) < size - 2) break;
  }
  for (const char* entry = list.data(); *entry != '\0' && entry < list.data() + list.size(); entry += std::strlen(entry) + 1)
    if (strcasecmp(entry, name) == 0) return true;
  return false;
}

}  // namespace

BOOL HasSettingSection(LPCSTR section, LPCSTR file) { return Lists(nullptr, section, file); }

BOOL HasSettingKey(LPCSTR section, LPCSTR key, LPCSTR file) { return Lists(section, key, file); }

DWORD ReadSettingString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size, LPCSTR file) {
  if (buffer == nullptr || size == 0) return 0;
  DWORD n = GetPrivateProfileStringA(section, key, defaultValue, buffer, size, file);
  buffer[size - 1] = 0;
  return n;
}

int ReadSettingInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file) {
  return static_cast<int>(GetPrivateProfileIntA(section, key, defaultValue, file));
}

double ReadSettingDouble(LPCSTR section, LPCSTR key, double defaultValue, LPCSTR file) {
  char text[kValueSize];
  if (!ReadStored(section, key, file, text)) return defaultValue;
  return std::atof(text);
}

void ReadSettingPair(LPCSTR section, LPCSTR key, int defaultX, int defaultY, LPCSTR file, POINT* pair) {
  char text[kValueSize];
  pair->x = defaultX;
  pair->y = defaultY;
  if (!ReadStored(section, key, file, text)) return;
  pair->x = std::atoi(text);
  if (const char* comma = std::strrchr(text, ',')) pair->y = std::atoi(comma + 1);
}

void ReadSettingFont(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPCSTR file, LOGFONTA* font) {
  *font = LOGFONTA{};
  char text[kValueSize];
  ReadSettingString(section, key, "", text, kValueSize, file);
  ParseFont(kDefaultProgramFont, font);
  if (defaultValue != nullptr) ParseFont(defaultValue, font);
  ParseFont(text, font);
  font->lfWidth = 0;
}

HFONT CreateFontFromSettings(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPCSTR file) {
  LOGFONTA font;
  ReadSettingFont(section, key, defaultValue, file, &font);
  if (font.lfHeight > 0) {
    HDC screen = GetDC(nullptr);
    const int perInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // Points to pixels, rounded as MulDiv rounds.
    const long long scaled = static_cast<long long>(font.lfHeight) * perInch;
    font.lfHeight = -static_cast<LONG>((scaled + 36) / 72);
  }
  return CreateFontIndirectA(&font);
}

BOOL ReadSettingPlacement(LPCSTR section, LPCSTR key, WINDOWPLACEMENT* placement, LPCSTR file) {
  char text[kValueSize];
  ReadSettingString(section, key, "", text, kValueSize, file);
  WINDOWPLACEMENT p{};
  unsigned flags = 0, show = 0;
  int n = std::sscanf(text, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &flags, &show, &p.ptMinPosition.x, &p.ptMinPosition.y,
                      &p.ptMaxPosition.x, &p.ptMaxPosition.y, &p.rcNormalPosition.left, &p.rcNormalPosition.top,
                      &p.rcNormalPosition.right, &p.rcNormalPosition.bottom);
  if (n != 10) return FALSE;
  p.length = sizeof p;
  p.flags = flags;
  p.showCmd = show;
  *placement = p;
  return TRUE;
}

BOOL WriteSettingString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  return WritePrivateProfileStringA(section, key, value, file);
}

BOOL WriteSettingInt(LPCSTR section, LPCSTR key, int value, LPCSTR file) {
  return WriteFormatted(section, key, file, "%i", value);
}

BOOL WriteSettingPair(LPCSTR section, LPCSTR key, int x, int y, LPCSTR file) {
  return WriteFormatted(section, key, file, "%i,%i", x, y);
}

BOOL WriteSettingDouble(LPCSTR section, LPCSTR key, double value, LPCSTR file) {
  return WriteFormatted(section, key, file, "%e", value);
}

BOOL WriteSettingFont(LPCSTR section, LPCSTR key, const LOGFONTA& f, LPCSTR file) {
  return WriteFormatted(section, key, file, "%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%i,%s", f.lfHeight, f.lfEscapement,
                        f.lfOrientation, f.lfWeight, f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet,
                        f.lfOutPrecision, f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily, f.lfFaceName);
}

BOOL WriteSettingPlacement(LPCSTR section, LPCSTR key, const WINDOWPLACEMENT& p, LPCSTR file) {
  return WriteFormatted(section, key, file, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCmd, p.ptMinPosition.x,
                        p.ptMinPosition.y, p.ptMaxPosition.x, p.ptMaxPosition.y, p.rcNormalPosition.left,
                        p.rcNormalPosition.top, p.rcNormalPosition.right, p.rcNormalPosition.bottom);
}

void RestoreWindowPlacement(HWND window, LPCSTR file) {
  WINDOWPLACEMENT p;
  if (ReadSettingPlacement(kSection, kMainKey, &p, file)) {
    if (p.showCmd == SW_SHOWMAXIMIZED) ShowWindow(window, SW_HIDE);
    else p.showCmd = SW_RESTORE;
    SetWindowPlacement(window, &p);
    return;
  }
  MoveWindow(window, GetWorkAreaLeft(), GetWorkAreaTop(), GetWorkAreaWidth(), GetWorkAreaHeight(), TRUE);
}

void SaveWindowPlacement(HWND window, LPCSTR file) {
  WINDOWPLACEMENT p{};
  p.length = sizeof p;
  if (GetWindowPlacement(window, &p)) WriteSettingPlacement(kSection, kMainKey, p, file);
}
