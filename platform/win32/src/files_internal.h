// Shared by the file functions: the kernel object of a host file, the translation of errno into
// Windows error numbers, and the copying of texts into callers' buffers.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "win32/errors.h"
#include "win32/sync.h"
#include "win32/system.h"
#include "win32/types.h"

namespace win32::detail {

// An open host file. The descriptor closes with the last handle.
class HostFile : public KernelObject {
 public:
  // `shareFd` holds the open's share markers (-1: none); it closes with the file.
  HostFile(int fd, bool canRead, bool canWrite, bool overlapped, int shareFd = -1)
      : fd_(fd), shareFd_(shareFd), canRead_(canRead), canWrite_(canWrite), overlapped_(overlapped) {}
  ~HostFile() override;
  void OnClose() override;
  int fd() const { return fd_; }
  bool canRead() const { return canRead_; }
  bool canWrite() const { return canWrite_; }
  bool overlapped() const { return overlapped_; }

 private:
  int fd_;
  int shareFd_;
  bool canRead_, canWrite_, overlapped_;
};

// Access rights of CreateFile beyond the generic ones.
constexpr DWORD kFileReadData = 0x1;
constexpr DWORD kFileWriteData = 0x2;
constexpr DWORD kFileAppendData = 0x4;
constexpr DWORD kDeleteAccess = 0x00010000;
// The kinds of access that share modes govern, as the FILE_SHARE_ bits name them.
constexpr DWORD kShareRead = 0x1;
constexpr DWORD kShareWrite = 0x2;
constexpr DWORD kShareDelete = 0x4;

// Share modes across the processes of the machine (sharing.cpp). AccessKinds turns access rights
// into share kinds. TakeShare checks an open of `kinds` with `share` against every other open of
// the file and records it: the descriptor that holds the record (close it to end the open), or
// -1 with ERROR_SHARING_VIOLATION in `error` on a conflict (ERROR_SUCCESS when the file could not
// take a record, which leaves it unchecked). ShareDenies tells whether an open denies a kind.
DWORD AccessKinds(DWORD access);
int TakeShare(const std::filesystem::path& path, DWORD kinds, DWORD share, DWORD* error);
bool ShareDenies(const std::filesystem::path& path, DWORD kind);

// The Windows error for an errno of a call on `path` (ENOENT becomes ERROR_PATH_NOT_FOUND when
// the folder above is missing too).
DWORD ErrorFromErrno(int error, const std::filesystem::path& path = {});
// Sets the last error from errno and returns FALSE.
BOOL FailErrno(int error, const std::filesystem::path& path = {});
inline BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Windows' convention for functions that fill a buffer of `size` characters: the length
// without the NUL when it fits, else the size needed with the NUL (and the buffer untouched).
inline DWORD CopyOut(std::u16string_view text, DWORD size, LPWSTR buffer) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}
inline DWORD CopyOut(std::u16string_view text, DWORD size, LPSTR buffer) {
  std::string narrow = WideToAnsi(text);
  if (!buffer || size <= narrow.size()) return static_cast<DWORD>(narrow.size() + 1);
  std::memcpy(buffer, narrow.data(), narrow.size());
  buffer[narrow.size()] = 0;
  return static_cast<DWORD>(narrow.size());
}

// Narrow names are code page 1252; a null name stays null.
inline std::u16string Widen(LPCSTR text) { return text ? AnsiToWide(text) : std::u16string(); }
inline std::u16string Widen(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// FILETIME counts 100-ns intervals since 1601-01-01.
FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);

// The Windows attributes of a host file: directory, read-only (no write permission for the
// owner), and hidden, system, archive and temporary kept in an extended attribute.
DWORD AttributesOf(const std::filesystem::path& path, DWORD* error);

// Opens a name starting with "\\.\" through the registered device openers.
HANDLE OpenDevice(const std::u16string& name, DWORD access, DWORD flags);

}  // namespace win32::detail
