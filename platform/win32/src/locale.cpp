// The user's locale (injectable) and the few facts GetLocaleInfo gives about it.
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "win32/errors.h"
#include "win32/system.h"

namespace {

struct Locale {
  LCID id;
  const char16_t* language;         // LOCALE_SLANGUAGE (as an English system names it)
  const char16_t* englishLanguage;  // LOCALE_SENGLANGUAGE
  const char16_t* abbrevLanguage;   // LOCALE_SABBREVLANGNAME
  const char16_t* nativeLanguage;   // LOCALE_SNATIVELANGNAME
  const char16_t* countryCode;      // LOCALE_ICOUNTRY
  const char16_t* country;          // LOCALE_SCOUNTRY and LOCALE_SENGCOUNTRY
  const char16_t* abbrevCountry;    // LOCALE_SABBREVCTRYNAME
  const char16_t* ansiCodePage;     // LOCALE_IDEFAULTANSICODEPAGE
  const char16_t* decimal;          // LOCALE_SDECIMAL
  const char16_t* thousand;         // LOCALE_STHOUSAND
  const char16_t* measure;          // LOCALE_IMEASURE: 0 metric, 1 U.S.
  const char16_t* iso639;           // LOCALE_SISO639LANGNAME
  const char16_t* iso3166;          // LOCALE_SISO3166CTRYNAME
};

const Locale kLocales[] = {
    {0x0409, u"English (United States)", u"English", u"ENU", u"English", u"1", u"United States", u"USA", u"1252",
     u".", u",", u"1", u"en", u"US"},
    {0x0809, u"English (United Kingdom)", u"English", u"ENG", u"English", u"44", u"United Kingdom", u"GBR", u"1252",
     u".", u",", u"0", u"en", u"GB"},
    {0x0407, u"German (Germany)", u"German", u"DEU", u"Deutsch", u"49", u"Germany", u"DEU", u"1252", u",", u".",
     u"0", u"de", u"DE"},
    {0x040C, u"French (France)", u"French", u"FRA", u"fran\u00e7ais", u"33", u"France", u"FRA", u"1252", u",",
     u"\u00a0", u"0", u"fr", u"FR"},
    {0x0411, u"Japanese (Japan)", u"Japanese", u"JPN", u"\u65e5\u672c\u8a9e", u"81", u"Japan", u"JPN", u"932", u".",
     u",", u"0", u"ja", u"JP"},
    {0x0404, u"Chinese (Taiwan)", u"Chinese", u"CHT", u"\u4e2d\u6587(\u7e41\u9ad4)", u"886", u"Taiwan", u"TWN",
     u"950", u".", u",", u"0", u"zh", u"TW"},
    {0x0804, u"Chinese (PRC)", u"Chinese", u"CHS", u"\u4e2d\u6587(\u7b80\u4f53)", u"86", u"People's Republic of China",
     u"CHN", u"936", u".", u",", u"0", u"zh", u"CN"},
};

std::atomic<LCID> userLocale{0x0409};

struct Overrides {
  std::mutex m;
  std::map<DWORD, std::u16string> values;
};
Overrides& UserOverrides() {
  static Overrides* o = new Overrides;
  return *o;
}

#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_USE_CP_ACP 0x40000000u

const Locale* FindLocale(LCID id) {
  if (id == LOCALE_USER_DEFAULT || id == LOCALE_SYSTEM_DEFAULT || id == 0) id = userLocale.load();
  for (const Locale& l : kLocales)
    if (l.id == (id & 0xFFFF)) return &l;
  return nullptr;
}

// The value of one locale fact, or false with the error set.
bool LocaleValue(LCID id, DWORD type, std::u16string* out) {
  const Locale* l = FindLocale(id);
  if (!l) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  static const char16_t hex[] = u"0123456789abcdef";
  const DWORD kind = type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP);
  if (!(type & LOCALE_NOUSEROVERRIDE) && l == FindLocale(LOCALE_USER_DEFAULT)) {
    std::lock_guard<std::mutex> g(UserOverrides().m);
    auto it = UserOverrides().values.find(kind);
    if (it != UserOverrides().values.end()) {
      *out = it->second;
      return true;
    }
  }
  switch (kind) {
    case LOCALE_ILANGUAGE:
      *out = {hex[(l->id >> 12) & 15], hex[(l->id >> 8) & 15], hex[(l->id >> 4) & 15], hex[l->id & 15]};
      return true;
    case LOCALE_SLANGUAGE: *out = l->language; return true;
    case LOCALE_SENGLANGUAGE: *out = l->englishLanguage; return true;
    case LOCALE_SABBREVLANGNAME: *out = l->abbrevLanguage; return true;
    case LOCALE_SNATIVELANGNAME: *out = l->nativeLanguage; return true;
    case LOCALE_ICOUNTRY: *out = l->countryCode; return true;
    case LOCALE_SCOUNTRY:
    case LOCALE_SENGCOUNTRY: *out = l->country; return true;
    case LOCALE_SABBREVCTRYNAME: *out = l->abbrevCountry; return true;
    case LOCALE_IDEFAULTANSICODEPAGE: *out = l->ansiCodePage; return true;
    case LOCALE_SDECIMAL: *out = l->decimal; return true;
    case LOCALE_STHOUSAND: *out = l->thousand; return true;
    case LOCALE_SGROUPING: *out = u"3;0"; return true;
    case LOCALE_IMEASURE: *out = l->measure; return true;
    case LOCALE_SISO639LANGNAME: *out = l->iso639; return true;
    case LOCALE_SISO3166CTRYNAME: *out = l->iso3166; return true;
    default: SetLastError(ERROR_INVALID_FLAGS); return false;
  }
}

// Size 0 asks for the size; the result counts the NUL.
template <class C>
int CopyLocale(const std::basic_string<C>& value, C* data, int size) {
  int needed = static_cast<int>(value.size()) + 1;
  if (size < 0 || (size > 0 && !data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(value.begin(), value.end(), data);
  data[value.size()] = 0;
  return needed;
}

}  // namespace

namespace win32 {

void SetUserLocale(LCID locale) { userLocale.store(locale); }

void SetUserLocaleOverride(DWORD type, const char16_t* value) {
  std::lock_guard<std::mutex> g(UserOverrides().m);
  if (value == nullptr) UserOverrides().values.erase(type);
  else UserOverrides().values[type] = value;
}

}  // namespace win32

int GetLocaleInfoA(LCID locale, DWORD type, LPSTR data, int size) {
  std::u16string value;
  if (!LocaleValue(locale, type, &value)) return 0;
  return CopyLocale(win32::WideToAnsi(value), data, size);
}

int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR data, int size) {
  std::u16string value;
  if (!LocaleValue(locale, type, &value)) return 0;
  return CopyLocale(value, data, size);
}

LCID GetUserDefaultLCID() { return userLocale.load(); }
LCID GetThreadLocale() { return userLocale.load(); }
LCID GetSystemDefaultLCID() { return userLocale.load(); }
LANGID GetUserDefaultLangID() { return static_cast<LANGID>(userLocale.load() & 0xFFFF); }
LANGID GetSystemDefaultLangID() { return GetUserDefaultLangID(); }
LANGID GetUserDefaultUILanguage() { return GetUserDefaultLangID(); }
LANGID GetSystemDefaultUILanguage() { return GetUserDefaultLangID(); }
