// Named mutexes across processes: one lock file per name under <root>/locks. The holder keeps an
// exclusive flock on it, so the kernel frees the lock when the holder dies, and writes its process
// id into it while it holds it; a lock taken while an id is still written was abandoned. A second
// file carries shared flocks of every process that has the mutex open, which tells whether the
// mutex already exists.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "sync_internal.h"
#include "win32/errors.h"
#include "win32/root.h"

namespace win32 {
namespace {

// Opens one of the mutex's files for reading and writing, owner only, never through a symlink,
// and only when it is a regular file of this user.
int OpenPrivateFile(const std::string& path, bool create, DWORD* error) {
  int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0);
  int fd = ::open(path.c_str(), flags, 0600);
  if (fd < 0) {
    *error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    *error = ERROR_ACCESS_DENIED;
    return -1;
  }
  if ((st.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
  return fd;
}

int FlockRetry(int fd, int op) {
  int r;
  do {
    r = ::flock(fd, op);
  } while (r != 0 && errno == EINTR);
  return r;
}

}  // namespace

std::string EncodeObjectName(const std::string& utf8Name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : utf8Name) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
        c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  // File names are limited to 255 bytes; long names keep a prefix and a hash of the whole name.
  constexpr size_t kMaxEncoded = 180;
  if (out.size() > kMaxEncoded) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : utf8Name) {
      h ^= c;
      h *= 1099511628211ull;
    }
    char tail[24];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(h));
    out.resize(160);
    out += tail;
  }
  return out;
}

std::unique_ptr<LockFile> LockFile::Open(const std::string& name, bool create, bool* existed, DWORD* error) {
  std::filesystem::path folder = SystemRoot() / "locks";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder, ec)) {
    *error = ERROR_PATH_NOT_FOUND;
    return nullptr;
  }
  std::string base = (folder / ("mutex-" + EncodeObjectName(name))).string();
  std::unique_ptr<LockFile> file(new LockFile);
  file->lockPath_ = base + ".lock";
  file->usersFd_ = OpenPrivateFile(base + ".users", create, error);
  if (file->usersFd_ < 0) return nullptr;
  // No other process has the mutex open when an exclusive lock on the users file is granted.
  if (FlockRetry(file->usersFd_, LOCK_EX | LOCK_NB) == 0) {
    *existed = false;
  } else if (errno == EWOULDBLOCK) {
    *existed = true;
  } else {
    *error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  if (!create && !*existed) {
    *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  if (FlockRetry(file->usersFd_, LOCK_SH) != 0) {
    *error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  // The lock file itself is made now, so that its permissions are right before anyone locks it.
  int fd = OpenPrivateFile(file->lockPath_, true, error);
  if (fd < 0) return nullptr;
  ::close(fd);
  return file;
}

LockFile::~LockFile() {
  // A lock still held here was not released: the process id stays in the file, so the next
  // taker sees the mutex abandoned.
  if (lockFd_ >= 0) ::close(lockFd_);
  if (usersFd_ >= 0) ::close(usersFd_);
}

bool LockFile::TryLock(bool* abandoned) {
  if (lockFd_ >= 0) return false;
  DWORD error = 0;
  // A fresh open file description each time, so that a descriptor inherited over fork() never
  // counts as this process's lock.
  int fd = OpenPrivateFile(lockPath_, true, &error);
  if (fd < 0) return false;
  if (FlockRetry(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  char text[32] = {};
  ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n > 0 && std::atoll(text) > 0) *abandoned = true;
  char pid[32];
  int len = std::snprintf(pid, sizeof pid, "%d\n", static_cast<int>(::getpid()));
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid, static_cast<size_t>(len), 0) != len) {
    // Without the id a death of this holder would go unnoticed; refuse the lock instead.
    ::close(fd);
    return false;
  }
  lockFd_ = fd;
  return true;
}

void LockFile::Unlock() {
  if (lockFd_ < 0) return;
  if (::ftruncate(lockFd_, 0) != 0) {
    // The id stays; the next taker sees an abandoned mutex, which is the safe side.
  }
  FlockRetry(lockFd_, LOCK_UN);
  ::close(lockFd_);
  lockFd_ = -1;
}

}  // namespace win32
