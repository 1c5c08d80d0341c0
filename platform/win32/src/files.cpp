// Files of the system root: open, read, write, seek, copy, move, delete, folders, attributes.
// Files are host files; share modes hold between every open of the machine's processes
// (sharing.cpp), also for copying onto a file and deleting it.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "files_internal.h"
#include "root_internal.h"
#include "win32/errors.h"
#include "win32/files.h"

namespace fs = std::filesystem;
using win32::detail::Fail;
using win32::detail::FailErrno;
using win32::detail::HostFile;

namespace {

constexpr DWORD kErrorNotSameDevice = 17;
constexpr DWORD kErrorNegativeSeek = 131;
constexpr DWORD kErrorFilenameTooLong = 206;
using win32::detail::kFileAppendData;
using win32::detail::kFileReadData;
using win32::detail::kFileWriteData;
// The attributes the host cannot hold in its permission bits.
constexpr DWORD kStoredAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY;
// A folder's read-only attribute has no permission bit behind it (Windows' shell reads it as "this
// folder has settings of its own"): it is kept with the others.
constexpr DWORD kStoredFolderAttributes = kStoredAttributes | FILE_ATTRIBUTE_READONLY;
constexpr const char* kAttributeName = "user.pelmo.attributes";

bool Resolve(std::u16string_view name, fs::path* out) {
  DWORD error = ERROR_SUCCESS;
  if (win32::detail::ResolvePath(name, out, &error)) return true;
  SetLastError(error);
  return false;
}

// Resolve for an operation that writes, creates or deletes: outside the root, the program's folder
// and the current directory it is refused.
bool ResolveForChange(std::u16string_view name, fs::path* out) {
  if (!Resolve(name, out)) return false;
  if (win32::detail::ChangeAllowed(*out)) return true;
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

BOOL StoreAttributes(const fs::path& path, DWORD attributes, bool folder = false) {
  DWORD bits = attributes & (folder ? kStoredFolderAttributes : kStoredAttributes);
  if (bits == 0) {
    if (removexattr(path.c_str(), kAttributeName) != 0 && errno != ENODATA && errno != ENOTSUP)
      return FailErrno(errno, path);
    return TRUE;
  }
  std::string text = std::to_string(bits);
  if (setxattr(path.c_str(), kAttributeName, text.data(), text.size(), 0) != 0) {
    return errno == ENOTSUP ? Fail(ERROR_NOT_SUPPORTED) : FailErrno(errno, path);
  }
  return TRUE;
}

bool IsReadOnly(const struct stat& st) { return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR); }

HANDLE OpenResolved(const fs::path& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  const bool canRead = access & (GENERIC_READ | GENERIC_ALL | kFileReadData);
  const bool canWrite = access & (GENERIC_WRITE | GENERIC_ALL | kFileWriteData | kFileAppendData);
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING || (disposition == TRUNCATE_EXISTING && !canWrite)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  struct stat st {};
  const bool exists = stat(path.c_str(), &st) == 0;
  const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  DWORD error = ERROR_SUCCESS;
  if (exists && S_ISDIR(st.st_mode)) {
    error = ERROR_ACCESS_DENIED;
  } else if (exists && disposition == CREATE_NEW) {
    error = ERROR_FILE_EXISTS;
  } else if (exists && IsReadOnly(st) && (canWrite || truncates)) {
    error = ERROR_ACCESS_DENIED;
  } else if (!exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
    error = win32::detail::ErrorFromErrno(ENOENT, path);
  }
  // An existing file is checked against the other opens before anything changes it.
  int shareFd = -1;
  const DWORD kinds = win32::detail::AccessKinds(access);
  if (!error && exists && kinds != 0) shareFd = win32::detail::TakeShare(path, kinds, share, &error);
  if (error) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }

  int oflags = O_CLOEXEC | (canRead && canWrite ? O_RDWR : canWrite ? O_WRONLY : O_RDONLY);
  if (truncates) oflags |= O_TRUNC;
  if (disposition == CREATE_NEW) oflags |= O_CREAT | O_EXCL;
  if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) oflags |= O_CREAT;
  const mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd = open(path.c_str(), oflags, mode);
  if (fd >= 0 && !exists && kinds != 0) shareFd = win32::detail::TakeShare(path, kinds, share, &error);
  if (fd < 0) {
    if (shareFd >= 0) close(shareFd);
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : win32::detail::ErrorFromErrno(errno, path));
    return INVALID_HANDLE_VALUE;
  }
  if (!exists && (flags & kStoredAttributes)) StoreAttributes(path, flags);
  HANDLE handle = win32::InsertHandle(std::make_shared<HostFile>(fd, canRead, canWrite, flags & FILE_FLAG_OVERLAPPED, shareFd));
  SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                       : ERROR_SUCCESS);
  return handle;
}

HANDLE CreateFileImpl(std::u16string_view name, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  if (name.substr(0, 4) == u"\\\\.\\") return win32::detail::OpenDevice(std::u16string(name), access, flags);
  const bool changes =
      (access & (GENERIC_WRITE | GENERIC_ALL | kFileWriteData | kFileAppendData)) || disposition != OPEN_EXISTING;
  fs::path path;
  if (!(changes ? ResolveForChange(name, &path) : Resolve(name, &path))) return INVALID_HANDLE_VALUE;
  return OpenResolved(path, access, share, disposition, flags);
}

std::shared_ptr<HostFile> LookupFile(HANDLE handle) {
  auto file = win32::LookupHandleAs<HostFile>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

off_t OverlappedOffset(const OVERLAPPED* overlapped) {
  return static_cast<off_t>((static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset);
}

// Reads or writes the whole count (short only at the end of the file); at `offset` when it is
// not negative, else at the file pointer.
template <class Op>
bool Transfer(int fd, DWORD size, off_t offset, DWORD* done, Op op) {
  *done = 0;
  while (*done < size) {
    ssize_t n = op(fd, *done, offset < 0 ? -1 : offset + *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    *done += static_cast<DWORD>(n);
  }
  return true;
}

// Host files finish an overlapped request at once; the result goes into the OVERLAPPED and its
// event as for a device.
BOOL FinishFileTransfer(HostFile& file, bool ok, int err, DWORD done, DWORD size, LPDWORD count,
                        LPOVERLAPPED overlapped, bool reading) {
  if (!ok) {
    DWORD error = win32::detail::ErrorFromErrno(err);
    if (overlapped) win32::CompleteOverlapped(overlapped, error, 0);
    return Fail(error);
  }
  if (count) *count = done;
  if (overlapped) {
    if (!file.overlapped()) lseek(file.fd(), OverlappedOffset(overlapped) + done, SEEK_SET);
    if (reading && done == 0 && size > 0) {
      win32::CompleteOverlapped(overlapped, ERROR_HANDLE_EOF, 0);
      return Fail(ERROR_HANDLE_EOF);
    }
    win32::CompleteOverlapped(overlapped, ERROR_SUCCESS, done);
  }
  return TRUE;
}

}  // namespace

namespace win32::detail {

HostFile::~HostFile() { OnClose(); }

void HostFile::OnClose() {
  if (fd_ >= 0) close(fd_);
  if (shareFd_ >= 0) close(shareFd_);
  fd_ = -1;
  shareFd_ = -1;
}

DWORD ErrorFromErrno(int error, const fs::path& path) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT: {
      if (path.empty()) return ERROR_FILE_NOT_FOUND;
      struct stat st {};
      fs::path parent = path.parent_path();
      return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
      return kErrorFilenameTooLong;
    case EBUSY:
    case ETXTBSY:
      return ERROR_BUSY;
    case EXDEV:
      return kErrorNotSameDevice;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    default:
      return ERROR_GEN_FAILURE;
  }
}

BOOL FailErrno(int error, const fs::path& path) { return Fail(ErrorFromErrno(error, path)); }

FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
  const int64_t kEpochDifference = 11644473600LL;  // seconds from 1601 to 1970
  uint64_t ticks = static_cast<uint64_t>(seconds + kEpochDifference) * 10000000ULL + nanoseconds / 100;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

DWORD AttributesOf(const fs::path& path, DWORD* error) {
  struct stat st {}, link {};
  const bool isLink = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  if (stat(path.c_str(), &st) != 0) {
    // A link whose target is gone is still an entry that can be deleted.
    if (isLink) return FILE_ATTRIBUTE_REPARSE_POINT;
    *error = ErrorFromErrno(errno, path);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
  if (isLink) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  if (IsReadOnly(st)) attributes |= FILE_ATTRIBUTE_READONLY;
  char text[16] = {};
  ssize_t n = getxattr(path.c_str(), kAttributeName, text, sizeof text - 1);
  if (n > 0)
    attributes |= static_cast<DWORD>(std::strtoul(text, nullptr, 10)) &
                  (S_ISDIR(st.st_mode) ? kStoredFolderAttributes : kStoredAttributes);
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

}  // namespace win32::detail

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileImpl(win32::AnsiToWide(name), access, share, disposition, flags);
}

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileImpl(name, access, share, disposition, flags);
}

namespace win32 {

HANDLE OpenHostPath(const fs::path& host, DWORD access, DWORD disposition, DWORD flags) {
  return OpenResolved(host, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, disposition, flags);
}

}  // namespace win32

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
  auto object = win32::LookupHandle(handle);
  if (auto device = std::dynamic_pointer_cast<win32::DeviceFile>(object)) {
    if (read) *read = 0;
    return device->Read(buffer, toRead, read, overlapped);
  }
  auto file = std::dynamic_pointer_cast<HostFile>(object);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (read) *read = 0;
  if (!read && !overlapped) return Fail(ERROR_INVALID_PARAMETER);
  if (!buffer && toRead) return Fail(ERROR_NOACCESS);
  if (!file->canRead()) return Fail(ERROR_ACCESS_DENIED);
  auto* bytes = static_cast<char*>(buffer);
  DWORD done = 0;
  bool ok = Transfer(file->fd(), toRead, overlapped ? OverlappedOffset(overlapped) : -1, &done,
                     [&](int fd, DWORD at, off_t offset) {
                       return offset < 0 ? ::read(fd, bytes + at, toRead - at) : pread(fd, bytes + at, toRead - at, offset);
                     });
  return FinishFileTransfer(*file, ok, errno, done, toRead, read, overlapped, true);
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
  auto object = win32::LookupHandle(handle);
  if (auto device = std::dynamic_pointer_cast<win32::DeviceFile>(object)) {
    if (written) *written = 0;
    return device->Write(buffer, toWrite, written, overlapped);
  }
  auto file = std::dynamic_pointer_cast<HostFile>(object);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (written) *written = 0;
  if (!written && !overlapped) return Fail(ERROR_INVALID_PARAMETER);
  if (!buffer && toWrite) return Fail(ERROR_NOACCESS);
  if (!file->canWrite()) return Fail(ERROR_ACCESS_DENIED);
  const auto* bytes = static_cast<const char*>(buffer);
  DWORD done = 0;
  bool ok = Transfer(file->fd(), toWrite, overlapped ? OverlappedOffset(overlapped) : -1, &done,
                     [&](int fd, DWORD at, off_t offset) {
                       return offset < 0 ? ::write(fd, bytes + at, toWrite - at)
                                         : pwrite(fd, bytes + at, toWrite - at, offset);
                     });
  return FinishFileTransfer(*file, ok, errno, done, toWrite, written, overlapped, false);
}

DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG distanceHigh, DWORD method) {
  auto file = LookupFile(handle);
  if (!file) return INVALID_SET_FILE_POINTER;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  int64_t move = distanceHigh ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                                     static_cast<uint32_t>(distance))
                              : distance;
  off_t current = lseek(file->fd(), 0, SEEK_CUR);
  off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? current : lseek(file->fd(), 0, SEEK_END);
  if (whence == SEEK_END) lseek(file->fd(), current, SEEK_SET);
  if (base + move < 0) {
    SetLastError(kErrorNegativeSeek);
    return INVALID_SET_FILE_POINTER;
  }
  off_t position = lseek(file->fd(), base + move, SEEK_SET);
  if (position < 0) {
    FailErrno(errno);
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
  if (!distanceHigh && (static_cast<uint64_t>(position) >> 32)) {
    // The position does not fit the 32-bit form; Windows refuses it the same way.
    lseek(file->fd(), current, SEEK_SET);
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position);
}

DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  auto file = LookupFile(handle);
  if (!file) return INVALID_FILE_SIZE;
  struct stat st {};
  if (fstat(file->fd(), &st) != 0) {
    FailErrno(errno);
    return INVALID_FILE_SIZE;
  }
  auto size = static_cast<uint64_t>(st.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL SetEndOfFile(HANDLE handle) {
  auto file = LookupFile(handle);
  if (!file) return FALSE;
  if (!file->canWrite()) return Fail(ERROR_ACCESS_DENIED);
  off_t position = lseek(file->fd(), 0, SEEK_CUR);
  if (position < 0 || ftruncate(file->fd(), position) != 0) return FailErrno(errno);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  auto file = LookupFile(handle);
  if (!file) return FALSE;
  if (!file->canWrite()) return Fail(ERROR_ACCESS_DENIED);
  if (fsync(file->fd()) != 0) return FailErrno(errno);
  return TRUE;
}

namespace {

BOOL DeleteFileImpl(std::u16string_view name) {
  fs::path path;
  if (!ResolveForChange(name, &path)) return FALSE;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return FailErrno(errno, path);
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && IsReadOnly(st))) return Fail(ERROR_ACCESS_DENIED);
  if (S_ISREG(st.st_mode) && win32::detail::ShareDenies(path, win32::detail::kShareDelete))
    return Fail(ERROR_SHARING_VIOLATION);
  if (unlink(path.c_str()) != 0) return FailErrno(errno, path);
  return TRUE;
}

// Copies the bytes, the permission bits and the stored attributes; a failed copy leaves no
// partial file behind.
BOOL CopyHostFile(const fs::path& from, const fs::path& to, bool failIfExists) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return FailErrno(errno, from);
  struct stat src {};
  fstat(in, &src);
  auto fail = [&](DWORD error) {
    close(in);
    return Fail(error);
  };
  if (S_ISDIR(src.st_mode)) return fail(ERROR_ACCESS_DENIED);
  struct stat dst {};
  if (stat(to.c_str(), &dst) == 0) {
    if (failIfExists) return fail(ERROR_FILE_EXISTS);
    // Copying a file onto itself would truncate the only copy of its bytes.
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return fail(ERROR_SHARING_VIOLATION);
    if (S_ISDIR(dst.st_mode) || IsReadOnly(dst)) return fail(ERROR_ACCESS_DENIED);
    if (win32::detail::ShareDenies(to, win32::detail::kShareWrite)) return fail(ERROR_SHARING_VIOLATION);
  }
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0), 0600);
  if (out < 0) return fail(errno == EEXIST ? ERROR_FILE_EXISTS : win32::detail::ErrorFromErrno(errno, to));
  char buffer[65536];
  int error = 0;
  for (;;) {
    ssize_t n = read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      break;
    }
    if (n == 0) break;
    for (ssize_t off = 0; off < n;) {
      ssize_t w = write(out, buffer + off, static_cast<size_t>(n - off));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) {
        error = errno;
        break;
      }
      off += w;
    }
    if (error) break;
  }
  if (!error && fchmod(out, src.st_mode & 07777) != 0) error = errno;
  close(out);
  close(in);
  if (error) {
    unlink(to.c_str());
    return FailErrno(error, to);
  }
  DWORD attributesError = 0;
  DWORD attributes = win32::detail::AttributesOf(from, &attributesError);
  if (attributes != INVALID_FILE_ATTRIBUTES) StoreAttributes(to, attributes);
  return TRUE;
}

BOOL CopyFileImpl(std::u16string_view from, std::u16string_view to, BOOL failIfExists) {
  fs::path source, target;
  if (!Resolve(from, &source) || !ResolveForChange(to, &target)) return FALSE;
  return CopyHostFile(source, target, failIfExists);
}

// The last component of a Windows path as it was written.
std::u16string_view LastComponent(std::u16string_view path) {
  while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.remove_suffix(1);
  size_t cut = path.find_last_of(u"\\/:");
  return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

BOOL MoveFileImpl(std::u16string_view from, std::u16string_view to) {
  fs::path source, target;
  if (!ResolveForChange(from, &source) || !ResolveForChange(to, &target)) return FALSE;
  struct stat src {}, dst {};
  if (lstat(source.c_str(), &src) != 0) return FailErrno(errno, source);
  if (lstat(target.c_str(), &dst) == 0) {
    // A new case for the same name ("a.txt" to "A.TXT") is a rename, not a clash.
    if (dst.st_dev != src.st_dev || dst.st_ino != src.st_ino) return Fail(ERROR_ALREADY_EXISTS);
    target = target.parent_path() / win32::detail::WideToHost(LastComponent(to));
    if (target == source) return TRUE;
    if (rename(source.c_str(), target.c_str()) != 0) return FailErrno(errno, target);
    return TRUE;
  }
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {
    if (rename(source.c_str(), target.c_str()) == 0) return TRUE;
    error = errno;
  }
  if (error == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  if (error == EXDEV && S_ISREG(src.st_mode)) {
    if (!CopyHostFile(source, target, true)) return FALSE;
    if (unlink(source.c_str()) != 0) return FailErrno(errno, source);
    return TRUE;
  }
  return FailErrno(error, target);
}

BOOL CreateDirectoryImpl(std::u16string_view name) {
  fs::path path;
  if (!ResolveForChange(name, &path)) return FALSE;
  if (mkdir(path.c_str(), 0777) != 0) return FailErrno(errno, path);
  return TRUE;
}

BOOL RemoveDirectoryImpl(std::u16string_view name) {
  fs::path path;
  if (!ResolveForChange(name, &path)) return FALSE;
  // A link to a folder (or to nothing) is removed as a folder is; its target stays.
  struct stat link {}, target {};
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (stat(path.c_str(), &target) == 0 && !S_ISDIR(target.st_mode)) return Fail(ERROR_DIRECTORY);
    if (unlink(path.c_str()) != 0) return FailErrno(errno, path);
    return TRUE;
  }
  if (rmdir(path.c_str()) == 0) return TRUE;
  if (errno == ENOTDIR) return Fail(ERROR_DIRECTORY);
  if (errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
  return FailErrno(errno, path);
}

DWORD GetAttributesImpl(std::u16string_view name) {
  fs::path path;
  if (!Resolve(name, &path)) return INVALID_FILE_ATTRIBUTES;
  DWORD error = ERROR_SUCCESS;
  DWORD attributes = win32::detail::AttributesOf(path, &error);
  if (attributes == INVALID_FILE_ATTRIBUTES) SetLastError(error);
  return attributes;
}

BOOL SetAttributesImpl(std::u16string_view name, DWORD attributes) {
  fs::path path;
  if (!ResolveForChange(name, &path)) return FALSE;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return FailErrno(errno, path);
  if (!StoreAttributes(path, attributes, S_ISDIR(st.st_mode))) return FALSE;
  if (S_ISDIR(st.st_mode)) return TRUE;
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
  if (mode != (st.st_mode & 07777) && chmod(path.c_str(), mode) != 0) return FailErrno(errno, path);
  return TRUE;
}

template <class Char>
std::u16string Name(const Char* text) {
  return win32::detail::Widen(text);
}

}  // namespace

BOOL DeleteFileA(LPCSTR name) { return DeleteFileImpl(Name(name)); }
BOOL DeleteFileW(LPCWSTR name) { return DeleteFileImpl(Name(name)); }
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) { return CopyFileImpl(Name(from), Name(to), failIfExists); }
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) { return CopyFileImpl(Name(from), Name(to), failIfExists); }
BOOL MoveFileA(LPCSTR from, LPCSTR to) { return MoveFileImpl(Name(from), Name(to)); }
BOOL MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileImpl(Name(from), Name(to)); }
BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES) { return CreateDirectoryImpl(Name(name)); }
BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES) { return CreateDirectoryImpl(Name(name)); }
BOOL RemoveDirectoryA(LPCSTR name) { return RemoveDirectoryImpl(Name(name)); }

int _mkdir(const char* name) {
  if (name == nullptr || *name == '\0') {
    errno = ENOENT;
    return -1;
  }
  if (CreateDirectoryA(name, nullptr)) return 0;
  switch (GetLastError()) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: errno = EEXIST; break;
    case ERROR_ACCESS_DENIED: errno = EACCES; break;
    default: errno = ENOENT; break;
  }
  return -1;
}
BOOL RemoveDirectoryW(LPCWSTR name) { return RemoveDirectoryImpl(Name(name)); }
DWORD GetFileAttributesA(LPCSTR name) { return GetAttributesImpl(Name(name)); }
DWORD GetFileAttributesW(LPCWSTR name) { return GetAttributesImpl(Name(name)); }
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes) { return SetAttributesImpl(Name(name), attributes); }
BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes) { return SetAttributesImpl(Name(name), attributes); }
