// Files and folders of the system root (see root.h for the path mapping), overlapped I/O and
// device I/O control for device ports, and the known folders.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "win32/sync.h"
#include "win32/types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u
#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define FILE_SHARE_DELETE 0x4u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_ATTRIBUTE_READONLY 0x1u
#define FILE_ATTRIBUTE_HIDDEN 0x2u
#define FILE_ATTRIBUTE_SYSTEM 0x4u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_ARCHIVE 0x20u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define FILE_ATTRIBUTE_TEMPORARY 0x100u
// A symbolic link (the host's links show as Windows shows its own: with this attribute added).
#define FILE_ATTRIBUTE_REPARSE_POINT 0x400u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

struct OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// The share mode holds between all opens of the file in every process of the machine: an open
// that asks for an access another open does not share, or does not share an access another open
// has, fails with ERROR_SHARING_VIOLATION; so do DeleteFile of a file opened without
// FILE_SHARE_DELETE and CopyFile onto a file opened without FILE_SHARE_WRITE. A running program
// holds its own program file as Windows' loader does (read, sharing read only).
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD returned, LPOVERLAPPED overlapped);
BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait);
BOOL CancelIo(HANDLE file);

BOOL DeleteFileA(LPCSTR name);
BOOL DeleteFileW(LPCWSTR name);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists);
BOOL MoveFileA(LPCSTR from, LPCSTR to);
BOOL MoveFileW(LPCWSTR from, LPCWSTR to);
BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES security);
BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryA(LPCSTR name);
BOOL RemoveDirectoryW(LPCWSTR name);
// The C run-time's folder creation: 0 when the one folder was made; -1 with errno EEXIST when the
// name exists, ENOENT when its parent is missing (parents are never made), EACCES when it may not
// be made.
int _mkdir(const char* name);
DWORD GetFileAttributesA(LPCSTR name);
DWORD GetFileAttributesW(LPCWSTR name);
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes);
BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes);
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);

// Buffer sizes in characters; the result is the length written, or the size needed when the
// buffer is too small, as on Windows. The temporary folder is C:\Temp\ (<root>/drives/c/Temp),
// private to the owner of the root (mode 0700; a link or a folder of another user there is
// refused with ERROR_ACCESS_DENIED). The current directory starts as the host's working directory
// and is the process's own (SetCurrentDirectory does not change the host's).
DWORD GetTempPathA(DWORD size, LPSTR buffer);
DWORD GetTempPathW(DWORD size, LPWSTR buffer);
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR buffer);
UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR buffer);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR path);
BOOL SetCurrentDirectoryW(LPCWSTR path);

// Known folders. All lie on drive C of the root and are made when first asked for, as they
// exist on every installed machine (<user> is the host login name):
//   CSIDL_WINDOWS C:\Windows, CSIDL_SYSTEM C:\Windows\System32, CSIDL_FONTS C:\Windows\Fonts,
//   CSIDL_PROGRAM_FILES C:\Program Files, CSIDL_PROGRAM_FILESX86 C:\Program Files (x86),
//   CSIDL_COMMON_APPDATA C:\ProgramData, CSIDL_COMMON_STARTMENU C:\ProgramData\Start Menu,
//   CSIDL_COMMON_PROGRAMS C:\ProgramData\Start Menu\Programs,
//   CSIDL_COMMON_DESKTOPDIRECTORY C:\Users\Public\Desktop,
//   CSIDL_COMMON_DOCUMENTS C:\Users\Public\Documents,
//   CSIDL_APPDATA C:\Users\<user>\AppData\Roaming, CSIDL_LOCAL_APPDATA C:\Users\<user>\AppData\Local,
//   CSIDL_STARTMENU C:\Users\<user>\AppData\Roaming\Start Menu, CSIDL_PROGRAMS ...\Start Menu\Programs,
//   CSIDL_STARTUP ...\Start Menu\Programs\Startup, CSIDL_PERSONAL C:\Users\<user>\Documents,
//   CSIDL_DESKTOP and CSIDL_DESKTOPDIRECTORY C:\Users\<user>\Desktop.
// Other CSIDLs give E_INVALIDARG.
#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS 0x0005
#define CSIDL_STARTUP 0x0007
#define CSIDL_STARTMENU 0x000b
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_FONTS 0x0014
#define CSIDL_COMMON_STARTMENU 0x0016
#define CSIDL_COMMON_PROGRAMS 0x0017
#define CSIDL_COMMON_DESKTOPDIRECTORY 0x0019
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_PROGRAM_FILESX86 0x002a
#define CSIDL_COMMON_DOCUMENTS 0x002e
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0

HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);
BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int folder, BOOL create);
BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int folder, BOOL create);

// Makes sure a folder can be written to: with SHPPFW_DIRCREATE a missing folder is made together
// with its missing parents. The whole path names the folder unless SHPPFW_IGNOREFILENAME is
// given, which leaves out its last element. No window is ever shown (the owner and the modeless
// object are not used). A missing folder without SHPPFW_DIRCREATE gives
// HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), a file in its place HRESULT_FROM_WIN32(ERROR_DIRECTORY).
#define SHPPFW_NONE 0x00000000u
#define SHPPFW_DIRCREATE 0x00000001u
#define SHPPFW_DEFAULT SHPPFW_DIRCREATE
#define SHPPFW_ASKDIRCREATE 0x00000002u
#define SHPPFW_IGNOREFILENAME 0x00000004u
#define SHPPFW_NOWRITECHECK 0x00000008u
#define SHPPFW_MEDIACHECKONLY 0x00000010u
struct IUnknown;
HRESULT SHPathPrepareForWriteA(HWND owner, IUnknown* modeless, LPCSTR path, DWORD flags);
HRESULT SHPathPrepareForWriteW(HWND owner, IUnknown* modeless, LPCWSTR path, DWORD flags);

namespace win32 {

// Puts a known folder elsewhere, as a machine whose folders were moved would have it (tests); null
// takes the standard place again.
void SetKnownFolderOverride(int csidl, const char16_t* windowsPath);

// A device behind a name such as "\\.\Usbscan0": other layers register an opener, tried in
// order for every CreateFile name that starts with "\\.\". Reads, writes and I/O controls of the
// handle go to the device; with an OVERLAPPED the device completes the request (now or later)
// through CompleteOverlapped, which sets the event and the result that GetOverlappedResult reads.
class DeviceFile : public KernelObject {
 public:
  virtual BOOL Read(LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) = 0;
  virtual BOOL Write(LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) = 0;
  virtual BOOL IoControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                         LPOVERLAPPED overlapped) = 0;
  virtual BOOL Cancel() = 0;
};
// Returns nullptr (and sets the last error) when the name is not its own.
using DeviceOpener = std::function<std::shared_ptr<DeviceFile>(const std::u16string& name, DWORD access, DWORD flags)>;
int RegisterDeviceOpener(DeviceOpener opener);
void UnregisterDeviceOpener(int id);

// Opens a host file that the caller has already mapped (MapUserPath of a name the application
// gave), with CreateFile's access, disposition, flags, checks and errors; it shares everything.
HANDLE OpenHostPath(const std::filesystem::path& host, DWORD access, DWORD disposition, DWORD flags);

// Marks an overlapped request pending (ERROR_IO_PENDING) or complete with a status and a count.
void BeginOverlapped(LPOVERLAPPED overlapped);
void CompleteOverlapped(LPOVERLAPPED overlapped, DWORD error, DWORD transferred);

}  // namespace win32
