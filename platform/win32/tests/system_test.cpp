#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win32/errors.h"
#include "win32/root.h"
#include "win32/system.h"

namespace {

class System : public ::testing::Test {
 protected:
  ~System() override {
    win32::SetOsVersion(win32::OsWindows10());
    win32::SetUserLocale(0x0409);
  }
  win32::ScopedSystemRoot root_;
};

// ---- code pages ----

TEST_F(System, Cp1252RoundTripsEveryByte) {
  char bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
  WCHAR wide[256];
  ASSERT_EQ(MultiByteToWideChar(1252, 0, bytes, 256, wide, 256), 256);
  EXPECT_EQ(wide[0x41], u'A');
  EXPECT_EQ(wide[0x80], u'\u20ac');
  EXPECT_EQ(wide[0x81], u'\u0081');  // unassigned bytes keep their value
  EXPECT_EQ(wide[0x9F], u'\u0178');
  EXPECT_EQ(wide[0xE9], u'\u00e9');
  char back[256];
  BOOL usedDefault = TRUE;
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, 256, back, 256, nullptr, &usedDefault), 256);
  EXPECT_FALSE(usedDefault);
  EXPECT_EQ(std::memcmp(bytes, back, 256), 0);
  std::string text(bytes + 1, 255);
  EXPECT_EQ(win32::WideToAnsi(win32::AnsiToWide(text)), text);
  EXPECT_EQ(win32::Utf8ToAnsi(win32::AnsiToUtf8(text)), text);
}

TEST_F(System, Utf8Conversions) {
  struct Case {
    const char* utf8;
    std::u16string wide;
  };
  const Case cases[] = {
      {"plain", u"plain"},
      {"caf\xc3\xa9", u"caf\u00e9"},
      {"\xe2\x82\xac", u"\u20ac"},
      {"\xe6\x97\xa5\xe6\x9c\xac", u"\u65e5\u672c"},
      {"\xf0\x9f\x93\xa0", u"\U0001F4E0"},  // a surrogate pair
  };
  for (const Case& c : cases) {
    int n = static_cast<int>(std::strlen(c.utf8));
    WCHAR wide[16];
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.utf8, n, wide, 16), static_cast<int>(c.wide.size())) << c.utf8;
    EXPECT_EQ(std::u16string(wide, c.wide.size()), c.wide);
    char back[16];
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, c.wide.data(), static_cast<int>(c.wide.size()), back, 16, nullptr,
                                  nullptr),
              n);
    EXPECT_EQ(std::string(back, n), c.utf8);
  }
  // Invalid UTF-8 is replaced, or refused with MB_ERR_INVALID_CHARS.
  WCHAR wide[8];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xff" "b", 3, wide, 8), 3);
  EXPECT_EQ(wide[1], u'\ufffd');
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xff" "b", 3, wide, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xe2\x82", 2, wide, 8), 2);  // cut sequence
}

TEST_F(System, ConversionSizesAndErrors) {
  // -1 counts the NUL; size 0 asks for the size.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 0), 3);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20ac", -1, nullptr, 0, nullptr, nullptr), 4);
  WCHAR small[3];
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, small, 3), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char narrow[3];
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20ac", 1, narrow, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  struct Bad {
    const char* what;
    UINT codePage;
    const char* in;
    int inLength;
    int outSize;
  };
  const Bad bad[] = {{"null input", CP_ACP, nullptr, 3, 0},
                     {"empty input", CP_ACP, "abc", 0, 0},
                     {"negative size", CP_ACP, "abc", 3, -1},
                     {"unknown code page", 437, "abc", 3, 0}};
  for (const Bad& b : bad) {
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(b.codePage, 0, b.in, b.inLength, nullptr, b.outSize), 0) << b.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << b.what;
  }
  // A character outside code page 1252 becomes the default character.
  BOOL used = FALSE;
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u65e5", 2, narrow, 3, "#", &used), 2);
  EXPECT_EQ(std::string(narrow, 2), "a#");
  EXPECT_TRUE(used);
  // UTF-8 takes neither a default character nor its flag.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 3, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// ---- versions ----

TEST_F(System, VersionPresets) {
  struct Case {
    const char* name;
    win32::OsVersion version;
    DWORD major, minor, build, platform;
    const char* servicePack;
    WORD servicePackMajor;
    DWORD getVersion;
  };
  const Case cases[] = {
      {"98", win32::OsWindows98(), 4, 10, 0x040A08AE, VER_PLATFORM_WIN32_WINDOWS, " A ", 0, 0x80000A04},
      {"2000", win32::OsWindows2000(), 5, 0, 2195, VER_PLATFORM_WIN32_NT, "Service Pack 4", 4, 0x08930005},
      {"XP", win32::OsWindowsXP(), 5, 1, 2600, VER_PLATFORM_WIN32_NT, "Service Pack 3", 3, 0x0A280105},
      {"Vista", win32::OsWindowsVista(), 6, 0, 6002, VER_PLATFORM_WIN32_NT, "Service Pack 2", 2, 0x17720006},
      {"10", win32::OsWindows10(), 10, 0, 19045, VER_PLATFORM_WIN32_NT, "", 0, 0x4A65000A},
  };
  for (const Case& c : cases) {
    win32::SetOsVersion(c.version);
    OSVERSIONINFOA a{};
    a.dwOSVersionInfoSize = sizeof a;
    ASSERT_TRUE(GetVersionExA(&a)) << c.name;
    EXPECT_EQ(a.dwMajorVersion, c.major) << c.name;
    EXPECT_EQ(a.dwMinorVersion, c.minor) << c.name;
    EXPECT_EQ(a.dwBuildNumber, c.build) << c.name;
    EXPECT_EQ(a.dwPlatformId, c.platform) << c.name;
    EXPECT_STREQ(a.szCSDVersion, c.servicePack) << c.name;
    OSVERSIONINFOEXW w{};
    w.dwOSVersionInfoSize = sizeof w;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&w))) << c.name;
    EXPECT_EQ(w.dwMajorVersion, c.major) << c.name;
    EXPECT_EQ(std::u16string(w.szCSDVersion), win32::AnsiToWide(c.servicePack)) << c.name;
    EXPECT_EQ(w.wServicePackMajor, c.servicePackMajor) << c.name;
    EXPECT_EQ(w.wProductType, 1) << c.name;
    EXPECT_EQ(GetVersion(), c.getVersion) << c.name;
  }
}

TEST_F(System, VersionRecordSizeIsChecked) {
  win32::SetOsVersion(win32::OsWindowsXP());
  OSVERSIONINFOEXA ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  ex.wReserved = 0xAA;
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
  EXPECT_EQ(ex.wServicePackMajor, 3);
  EXPECT_EQ(ex.wSuiteMask, 0x0100);
  // The plain form leaves the EX tail alone.
  OSVERSIONINFOEXA plain{};
  plain.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  plain.wServicePackMajor = 0x5555;
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&plain)));
  EXPECT_EQ(plain.wServicePackMajor, 0x5555);
  for (DWORD size : {0u, 100u, static_cast<DWORD>(sizeof(OSVERSIONINFOW))}) {
    OSVERSIONINFOEXA bad{};
    bad.dwOSVersionInfoSize = size;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&bad))) << size;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(bad.dwMajorVersion, 0u);
  }
  EXPECT_FALSE(GetVersionExA(nullptr));
}

// ---- locale ----

TEST_F(System, LocaleAnswers) {
  struct Case {
    LCID locale;
    DWORD type;
    const char* narrow;
    std::u16string wide;
  };
  const Case cases[] = {
      {0x0409, LOCALE_SABBREVLANGNAME, "ENU", u"ENU"},
      {0x0407, LOCALE_SABBREVLANGNAME, "DEU", u"DEU"},
      {0x040C, LOCALE_SABBREVLANGNAME, "FRA", u"FRA"},
      {0x0411, LOCALE_SABBREVLANGNAME, "JPN", u"JPN"},
      {0x0809, LOCALE_SABBREVLANGNAME, "ENG", u"ENG"},
      {0x0404, LOCALE_SABBREVLANGNAME, "CHT", u"CHT"},
      {0x0409, LOCALE_SDECIMAL, ".", u"."},
      {0x0407, LOCALE_SDECIMAL, ",", u","},
      {0x0407, LOCALE_STHOUSAND, ".", u"."},
      {0x040C, LOCALE_SDECIMAL, ",", u","},
      {0x040C, LOCALE_STHOUSAND, "\xa0", u"\u00a0"},
      {0x040C, LOCALE_SNATIVELANGNAME, "fran\xe7" "ais", u"fran\u00e7ais"},
      {0x0411, LOCALE_SNATIVELANGNAME, "???", u"\u65e5\u672c\u8a9e"},
      {0x0411, LOCALE_IDEFAULTANSICODEPAGE, "932", u"932"},
      {0x0409, LOCALE_ILANGUAGE, "0409", u"0409"},
      {0x040C, LOCALE_ILANGUAGE, "040c", u"040c"},
      {0x0409, LOCALE_IMEASURE, "1", u"1"},
      {0x0809, LOCALE_IMEASURE, "0", u"0"},
      {0x0809, LOCALE_SISO3166CTRYNAME, "GB", u"GB"},
      {0x0407, LOCALE_SISO639LANGNAME, "de", u"de"},
      {0x0407, LOCALE_SENGLANGUAGE, "German", u"German"},
      {0x0407, LOCALE_SCOUNTRY, "Germany", u"Germany"},
      {0x0407, LOCALE_ICOUNTRY, "49", u"49"},
      {0x0407, LOCALE_SABBREVCTRYNAME, "DEU", u"DEU"},
      {0x0409, LOCALE_SLANGUAGE, "English (United States)", u"English (United States)"},
      {0x0409, LOCALE_SENGCOUNTRY | 0x80000000u, "United States", u"United States"},
  };
  for (const Case& c : cases) {
    char narrow[64];
    int n = GetLocaleInfoA(c.locale, c.type, narrow, sizeof narrow);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.narrow)) + 1) << std::hex << c.locale << " " << c.type;
    EXPECT_STREQ(narrow, c.narrow) << std::hex << c.locale << " " << c.type;
    WCHAR wide[64];
    EXPECT_EQ(GetLocaleInfoW(c.locale, c.type, wide, 64), static_cast<int>(c.wide.size()) + 1);
    EXPECT_EQ(std::u16string(wide), c.wide);
  }
}

TEST_F(System, InjectedUserLocale) {
  EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
  win32::SetUserLocale(0x0407);
  EXPECT_EQ(GetUserDefaultLCID(), 0x0407u);
  EXPECT_EQ(GetSystemDefaultLCID(), 0x0407u);
  EXPECT_EQ(GetThreadLocale(), 0x0407u);
  EXPECT_EQ(GetUserDefaultLangID(), 0x0407);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0407);
  EXPECT_EQ(GetSystemDefaultUILanguage(), 0x0407);
  EXPECT_EQ(PRIMARYLANGID(GetUserDefaultUILanguage()), 0x07);
  char decimal[4];
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 4), 2);
  EXPECT_STREQ(decimal, ",");
  EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, decimal, 4), 2);
  // The language library's choice: primary language with the default sublanguage.
  win32::SetUserLocale(0x0804);
  LCID primary = (GetUserDefaultUILanguage() & 0x3FF) | 0x400;
  EXPECT_EQ(primary, 0x0404u);
  char abbrev[4];
  EXPECT_EQ(GetLocaleInfoA(primary, LOCALE_SABBREVLANGNAME, abbrev, 4), 4);
  EXPECT_STREQ(abbrev, "CHT");
}

TEST_F(System, UserOverridesOfTheLocale) {
  char text[16];
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SGROUPING, text, sizeof text), 4);
  EXPECT_STREQ(text, "3;0");
  win32::SetUserLocaleOverride(LOCALE_STHOUSAND, u"'");
  win32::SetUserLocaleOverride(LOCALE_SGROUPING, u"");
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, text, sizeof text), 2);
  EXPECT_STREQ(text, "'");
  EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SGROUPING, text, sizeof text), 1);
  EXPECT_STREQ(text, "");
  // Another locale, or a caller that asks for the locale's own values, does not see them.
  EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_STHOUSAND, text, sizeof text), 2);
  EXPECT_STREQ(text, ".");
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND | 0x80000000u, text, sizeof text), 2);
  EXPECT_STREQ(text, ",");
  win32::SetUserLocaleOverride(LOCALE_STHOUSAND, nullptr);
  win32::SetUserLocaleOverride(LOCALE_SGROUPING, nullptr);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, text, sizeof text), 2);
  EXPECT_STREQ(text, ",");
}

TEST_F(System, BoundedCopyAndThreadCodePage) {
  char out[6];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(lstrcpynA(out, "abcdefgh", 6), out);
  EXPECT_STREQ(out, "abcde");
  EXPECT_EQ(lstrcpynA(out, "ab", 6), out);
  EXPECT_STREQ(out, "ab");
  lstrcpynA(out, "abc", 1);
  EXPECT_STREQ(out, "");
  lstrcpynA(out, nullptr, 6);
  EXPECT_STREQ(out, "");
  std::memset(out, 'x', sizeof out);
  lstrcpynA(out, "abc", 0);  // no room: nothing is written
  EXPECT_EQ(out[0], 'x');
  // The thread's code page is 1252, as the user's.
  WCHAR wide[4] = {};
  EXPECT_EQ(MultiByteToWideChar(CP_THREAD_ACP, 0, "\x80", -1, wide, 4), 2);
  EXPECT_EQ(wide[0], u'\u20AC');
}

TEST_F(System, LocaleSizesAndErrors) {
  EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SCOUNTRY, nullptr, 0), 14);
  EXPECT_EQ(GetLocaleInfoW(0x0409, LOCALE_SCOUNTRY, nullptr, 0), 14);
  char small[13];
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SCOUNTRY, small, sizeof small), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  struct Bad {
    LCID locale;
    DWORD type;
    DWORD error;
  };
  for (const Bad& b : {Bad{0x0419, LOCALE_SDECIMAL, ERROR_INVALID_PARAMETER},
                       Bad{0x0409, 0x7777, ERROR_INVALID_FLAGS}}) {
    SetLastError(0);
    char out[16];
    EXPECT_EQ(GetLocaleInfoA(b.locale, b.type, out, sizeof out), 0);
    EXPECT_EQ(GetLastError(), b.error);
  }
  EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SDECIMAL, nullptr, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// ---- environment and debugger output ----

TEST_F(System, EnvironmentVariables) {
  setenv("PELMO_TEST_VALUE", "caf\xc3\xa9", 1);
  char narrow[16];
  EXPECT_EQ(GetEnvironmentVariableA("PELMO_TEST_VALUE", narrow, sizeof narrow), 4u);
  EXPECT_STREQ(narrow, "caf\xe9");
  WCHAR wide[16];
  EXPECT_EQ(GetEnvironmentVariableW(u"PELMO_TEST_VALUE", wide, 16), 4u);
  EXPECT_EQ(std::u16string(wide), u"caf\u00e9");
  // Too small: the size needed with the NUL, the buffer untouched.
  std::strcpy(narrow, "old");
  EXPECT_EQ(GetEnvironmentVariableA("PELMO_TEST_VALUE", narrow, 4), 5u);
  EXPECT_STREQ(narrow, "old");
  EXPECT_EQ(GetEnvironmentVariableA("PELMO_TEST_VALUE", nullptr, 0), 5u);
  unsetenv("PELMO_TEST_VALUE");
  for (const char* name : {"PELMO_TEST_VALUE", "", "A=B"}) {
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableA(name, narrow, sizeof narrow), 0u) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND)) << name;
  }
}

TEST_F(System, DebugOutputOnlyWhenAskedFor) {
  unsetenv("PELMO_DEBUG_OUTPUT");
  testing::internal::CaptureStderr();
  OutputDebugStringA("hidden\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  setenv("PELMO_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  OutputDebugStringA("\nEntering caf\xe9\n");
  OutputDebugStringW(u"wide \u20ac\n");
  OutputDebugStringA(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nEntering caf\xc3\xa9\nwide \xe2\x82\xac\n");
  unsetenv("PELMO_DEBUG_OUTPUT");
}

}  // namespace

namespace {

TEST(CommandLine, ShowsTheProgramAndItsArgumentsAsWindowsDoes) {
  // The process's own: the test program's name first.
  const std::string own = GetCommandLineA();
  EXPECT_NE(own.find("win32_tests"), std::string::npos) << own;
  EXPECT_EQ(GetCommandLineA(), GetCommandLineA());  // the same text every time
  win32::SetCommandLine("\"C:\\a b\\x.exe\" -v");
  EXPECT_STREQ(GetCommandLineA(), "\"C:\\a b\\x.exe\" -v");
  win32::SetCommandLine(nullptr);
  EXPECT_EQ(std::string(GetCommandLineA()), own);
  struct Case {
    std::vector<const char*> words;
    const char* line;
  } cases[] = {
      {{"/opt/demo/ZYXDemo"}, "/opt/demo/ZYXDemo"},
      {{"/opt/my demo/ZYXDemo", "-v"}, "\"/opt/my demo/ZYXDemo\" -v"},
      {{"prog", "two words", ""}, "prog \"two words\" \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(win32::ComposeCommandLine(c.words.data(), static_cast<int>(c.words.size())), c.line);
  }
}

}  // namespace
