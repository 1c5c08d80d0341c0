// The known folders of the root's drive C, the temporary folder and its file names, and the
// current directory.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>

#include "files_internal.h"
#include "root_internal.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/root.h"

namespace fs = std::filesystem;
using win32::detail::CopyOut;
using win32::detail::Fail;
using win32::detail::Widen;

namespace {

constexpr DWORD kErrorBufferOverflow = 111;
constexpr char16_t kTempFolder[] = u"C:\\Temp";
constexpr char16_t kWindowsFolder[] = u"C:\\Windows";
constexpr char16_t kSystemFolder[] = u"C:\\Windows\\System32";

// The user's folder name: the host login name, with the characters Windows forbids replaced.
std::u16string UserName() {
  std::string name;
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) name = pw->pw_name;
  if (name.empty()) name = "User";
  std::u16string wide = win32::Utf8ToWide(name);
  for (char16_t& c : wide)
    if (c < 0x20 || std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos) c = u'_';
  if (wide == u"." || wide == u"..") wide = u"User";
  return wide;
}

struct FolderOverrides {
  std::mutex m;
  std::map<int, std::u16string> paths;
};
FolderOverrides& Overrides() {
  static FolderOverrides* o = new FolderOverrides;
  return *o;
}

std::optional<std::u16string> KnownFolder(int csidl) {
  {
    std::lock_guard<std::mutex> g(Overrides().m);
    if (auto it = Overrides().paths.find(csidl); it != Overrides().paths.end()) return it->second;
  }
  const std::u16string user = u"C:\\Users\\" + UserName();
  const std::u16string roaming = user + u"\\AppData\\Roaming";
  switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
      return user + u"\\Desktop";
    case CSIDL_PERSONAL:
      return user + u"\\Documents";
    case CSIDL_APPDATA:
      return roaming;
    case CSIDL_LOCAL_APPDATA:
      return user + u"\\AppData\\Local";
    case CSIDL_STARTMENU:
      return roaming + u"\\Start Menu";
    case CSIDL_PROGRAMS:
      return roaming + u"\\Start Menu\\Programs";
    case CSIDL_STARTUP:
      return roaming + u"\\Start Menu\\Programs\\Startup";
    case CSIDL_COMMON_APPDATA:
      return u"C:\\ProgramData";
    case CSIDL_COMMON_STARTMENU:
      return u"C:\\ProgramData\\Start Menu";
    case CSIDL_COMMON_PROGRAMS:
      return u"C:\\ProgramData\\Start Menu\\Programs";
    case CSIDL_COMMON_DESKTOPDIRECTORY:
      return u"C:\\Users\\Public\\Desktop";
    case CSIDL_COMMON_DOCUMENTS:
      return u"C:\\Users\\Public\\Documents";
    case CSIDL_WINDOWS:
      return kWindowsFolder;
    case CSIDL_SYSTEM:
      return kSystemFolder;
    case CSIDL_FONTS:
      return u"C:\\Windows\\Fonts";
    case CSIDL_PROGRAM_FILES:
      return u"C:\\Program Files";
    case CSIDL_PROGRAM_FILESX86:
      return u"C:\\Program Files (x86)";
    default:
      return std::nullopt;
  }
}

// The known folders exist on every installed machine, so they are made when first asked for.
DWORD EnsureFolder(std::u16string_view windowsPath) {
  std::error_code ec;
  fs::create_directories(win32::MapPath(windowsPath), ec);
  return ec ? win32::detail::ErrorFromErrno(ec.value()) : ERROR_SUCCESS;
}

// The temporary folder belongs to the owner of the root alone (mode 0700), so that the fixed
// file names written there cannot be planted or read by other users.
DWORD EnsureTempFolder() {
  fs::path path = win32::MapPath(std::u16string_view(kTempFolder));
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) return win32::detail::ErrorFromErrno(ec.value());
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return win32::detail::ErrorFromErrno(errno, path);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return win32::detail::ErrorFromErrno(errno, path);
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return ERROR_ACCESS_DENIED;
  if ((st.st_mode & 07777) != 0700 && chmod(path.c_str(), 0700) != 0) return win32::detail::ErrorFromErrno(errno, path);
  return ERROR_SUCCESS;
}

template <class Char>
DWORD TempPath(DWORD size, Char* buffer) {
  if (DWORD error = EnsureTempFolder()) {
    SetLastError(error);
    return 0;
  }
  return CopyOut(std::u16string(kTempFolder) + u"\\", size, buffer);
}

template <class Char>
UINT FixedFolder(const char16_t* path, Char* buffer, UINT size) {
  if (DWORD error = win32::MakeStandardFolders()) {
    SetLastError(error);
    return 0;
  }
  return CopyOut(path, size, buffer);
}

std::atomic<uint32_t> tempCounter{0};

template <class Char>
UINT TempFileName(const Char* path, const Char* prefix, UINT unique, Char* buffer) {
  if (!path || !buffer) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string base = Widen(path);
  if (!base.empty() && base.back() != u'\\' && base.back() != u'/') base += u'\\';
  base += Widen(prefix).substr(0, 3);
  auto nameFor = [&](UINT number) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", number & 0xFFFFu);
    return base + win32::AnsiToWide(hex) + u".TMP";
  };
  if (nameFor(0xFFFF).size() >= MAX_PATH) return Fail(kErrorBufferOverflow);
  if (unique != 0) {
    CopyOut(nameFor(unique), MAX_PATH, buffer);
    return unique & 0xFFFFu;
  }
  // A unique number: the first free one from a start that differs between processes and calls.
  if (tempCounter.load() == 0) {
    auto now = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    tempCounter = (now ^ static_cast<uint32_t>(getpid())) | 1;
  }
  for (UINT attempt = 0; attempt < 0xFFFF; ++attempt) {
    UINT number = (tempCounter++ & 0xFFFFu);
    if (number == 0) continue;
    std::u16string name = nameFor(number);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      CopyOut(name, MAX_PATH, buffer);
      SetLastError(ERROR_SUCCESS);
      return number;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return 0;
  }
  return Fail(ERROR_FILE_EXISTS);
}

template <class Char>
BOOL SetCurrent(const Char* path) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  fs::path host;
  DWORD error = ERROR_SUCCESS;
  if (!win32::detail::ResolvePath(Widen(path), &host, &error)) return Fail(error);
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return win32::detail::FailErrno(errno, host);
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  win32::detail::SetCurrentDirectoryPath(host);
  return TRUE;
}

template <class Char>
HRESULT FolderPath(int folder, Char* path) {
  std::optional<std::u16string> known = KnownFolder(folder & 0xFF);
  if (!known || !path || (folder & ~(0xFF | CSIDL_FLAG_CREATE))) return E_INVALIDARG;
  if (DWORD error = EnsureFolder(*known)) return HRESULT_FROM_WIN32(error);
  // A folder whose path does not fit the caller's MAX_PATH buffer leaves the buffer alone.
  if (CopyOut(*known, MAX_PATH, path) >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  return S_OK;
}

template <class Char>
HRESULT PrepareForWrite(const Char* path, DWORD flags) {
  if (!path || !*path) return E_INVALIDARG;
  std::u16string folder = Widen(path);
  if (flags & SHPPFW_IGNOREFILENAME) {
    while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
    size_t cut = folder.find_last_of(u"\\/");
    folder.erase(cut == std::u16string::npos ? 0 : cut + 1);
    if (folder.empty()) return S_OK;  // a bare file name: the current directory
  }
  fs::path host;
  DWORD error = ERROR_SUCCESS;
  if (!win32::detail::ResolvePath(folder, &host, &error)) return HRESULT_FROM_WIN32(error);
  std::error_code ec;
  fs::file_status status = fs::status(host, ec);
  if (fs::is_directory(status)) return S_OK;
  if (fs::exists(status)) return HRESULT_FROM_WIN32(ERROR_DIRECTORY);
  if (!(flags & (SHPPFW_DIRCREATE | SHPPFW_ASKDIRCREATE))) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  fs::create_directories(host, ec);
  if (ec) {
    DWORD failure = win32::detail::ErrorFromErrno(ec.value(), host);
    // A file somewhere along the path stops the folder from being made.
    return HRESULT_FROM_WIN32(ec == std::errc::not_a_directory || ec == std::errc::file_exists ? ERROR_DIRECTORY
                                                                                                 : failure);
  }
  return S_OK;
}

}  // namespace

namespace win32 {

void SetKnownFolderOverride(int csidl, const char16_t* windowsPath) {
  std::lock_guard<std::mutex> g(Overrides().m);
  if (windowsPath == nullptr)
    Overrides().paths.erase(csidl);
  else
    Overrides().paths[csidl] = windowsPath;
}

DWORD MakeStandardFolders() {
  static const char16_t* const kFolders[] = {
      u"C:\\Windows\\System32\\drivers",
      u"C:\\Windows\\Inf",
      u"C:\\Windows\\Fonts",
      u"C:\\Program Files",
      u"C:\\ProgramData",
      u"C:\\Users\\Public\\Documents",
  };
  for (const char16_t* folder : kFolders)
    if (DWORD error = EnsureFolder(folder)) return error;
  return ERROR_SUCCESS;
}

}  // namespace win32

DWORD GetTempPathA(DWORD size, LPSTR buffer) { return TempPath(size, buffer); }
DWORD GetTempPathW(DWORD size, LPWSTR buffer) { return TempPath(size, buffer); }
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR buffer) {
  return TempFileName(path, prefix, unique, buffer);
}
UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR buffer) {
  return TempFileName(path, prefix, unique, buffer);
}
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) { return FixedFolder(kWindowsFolder, buffer, size); }
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) { return FixedFolder(kWindowsFolder, buffer, size); }
UINT GetSystemDirectoryA(LPSTR buffer, UINT size) { return FixedFolder(kSystemFolder, buffer, size); }
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) { return FixedFolder(kSystemFolder, buffer, size); }
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  return CopyOut(win32::detail::UnmapPathWide(win32::detail::CurrentDirectory()), size, buffer);
}
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  return CopyOut(win32::detail::UnmapPathWide(win32::detail::CurrentDirectory()), size, buffer);
}
BOOL SetCurrentDirectoryA(LPCSTR path) { return SetCurrent(path); }
BOOL SetCurrentDirectoryW(LPCWSTR path) { return SetCurrent(path); }

HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, LPSTR path) { return FolderPath(folder, path); }
HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path) { return FolderPath(folder, path); }
BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int folder, BOOL) { return SUCCEEDED(FolderPath(folder, path)); }
BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int folder, BOOL) { return SUCCEEDED(FolderPath(folder, path)); }
HRESULT SHPathPrepareForWriteA(HWND, IUnknown*, LPCSTR path, DWORD flags) { return PrepareForWrite(path, flags); }
HRESULT SHPathPrepareForWriteW(HWND, IUnknown*, LPCWSTR path, DWORD flags) { return PrepareForWrite(path, flags); }
