// System information: the operating-system version (injectable), code-page conversions, the
// locale (injectable), and a few process facts.
#pragma once

#include <string>
#include <string_view>

#include "win32/types.h"

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
struct OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
struct OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
// Fills the record whose dwOSVersionInfoSize says which form it is (the plain or the EX form).
BOOL GetVersionExA(OSVERSIONINFOA* info);
BOOL GetVersionExW(OSVERSIONINFOW* info);
DWORD GetVersion();

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define CP_THREAD_ACP 3  // the code page of the thread's locale: 1252 here
#define MB_PRECOMPOSED 0x1
#define MB_ERR_INVALID_CHARS 0x8
#define WC_NO_BEST_FIT_CHARS 0x400
// CP_ACP is code page 1252. Sizes in units of the output; -1 input length means NUL-terminated
// (and the result counts the NUL).
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR in, int inLength, LPWSTR out, int outSize);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR in, int inLength, LPSTR out, int outSize,
                        LPCSTR defaultChar, LPBOOL usedDefault);

#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_ILANGUAGE 0x0001u
#define LOCALE_SLANGUAGE 0x0002u
#define LOCALE_SENGLANGUAGE 0x1001u
#define LOCALE_SABBREVLANGNAME 0x0003u
#define LOCALE_SNATIVELANGNAME 0x0004u
#define LOCALE_ICOUNTRY 0x0005u
#define LOCALE_SCOUNTRY 0x0006u
#define LOCALE_SENGCOUNTRY 0x1002u
#define LOCALE_SABBREVCTRYNAME 0x0007u
#define LOCALE_IDEFAULTANSICODEPAGE 0x1004u
#define LOCALE_SDECIMAL 0x000Eu
#define LOCALE_STHOUSAND 0x000Fu
#define LOCALE_SGROUPING 0x0010u
#define LOCALE_IMEASURE 0x000Du
#define LOCALE_SISO639LANGNAME 0x0059u
#define LOCALE_SISO3166CTRYNAME 0x005Au
int GetLocaleInfoA(LCID locale, DWORD type, LPSTR data, int size);
int GetLocaleInfoW(LCID locale, DWORD type, LPWSTR data, int size);
// Copies at most size - 1 bytes of the text and a terminating NUL; the destination.
LPSTR lstrcpynA(LPSTR out, LPCSTR in, int size);

LCID GetUserDefaultLCID();
// The thread's locale: the user's locale (no thread sets its own here).
LCID GetThreadLocale();
LCID GetSystemDefaultLCID();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultUILanguage();
LANGID GetSystemDefaultUILanguage();
#define MAKELANGID(p, s) (static_cast<WORD>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define PRIMARYLANGID(l) (static_cast<WORD>(l) & 0x3ff)
#define SUBLANGID(l) (static_cast<WORD>(l) >> 10)

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);
// The process's command line as Windows shows it: the program's name, in double quotes when it
// holds a blank, then each argument after one blank, an argument that holds a blank (or is empty)
// in double quotes; at most 32767 characters, as Windows allows. Each text handed out stays valid
// for the life of the process, also after a win32::SetCommandLine.
LPSTR GetCommandLineA();

namespace win32 {

// The line GetCommandLineA answers from now on (a program started in-process by a test); null
// gives the process's own again.
void SetCommandLine(const char* line);
// The command line Windows would show for these words (the program's name first).
std::string ComposeCommandLine(const char* const* words, int count);

struct OsVersion {
  DWORD major, minor, build, platformId;
  std::string servicePack;  // e.g. "Service Pack 2"
};
// Default: Windows 10 (10.0.19045, NT). Named presets for tests.
OsVersion GetOsVersion();
void SetOsVersion(const OsVersion& version);
OsVersion OsWindows98();
OsVersion OsWindows2000();
OsVersion OsWindowsXP();
OsVersion OsWindowsVista();
OsVersion OsWindows10();

// The user's locale (default 0x0409, English - United States) and its few answers.
void SetUserLocale(LCID locale);
// A value the user set in place of the locale's own (as the regional settings allow), answered by
// GetLocaleInfo for the user's locale unless LOCALE_NOUSEROVERRIDE is asked; null removes it.
void SetUserLocaleOverride(DWORD type, const char16_t* value);

// Conversions the layers use everywhere: narrow texts are code page 1252 bytes.
std::u16string AnsiToWide(std::string_view text);
std::string WideToAnsi(std::u16string_view text);
std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);
std::string AnsiToUtf8(std::string_view text);
std::string Utf8ToAnsi(std::string_view text);
// Length of a NUL-terminated wide string.
size_t WideLength(LPCWSTR text);

}  // namespace win32
