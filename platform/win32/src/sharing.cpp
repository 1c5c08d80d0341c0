// Share modes between every open of a file in every process of the machine: each open holds
// shared open-file-description locks on marker bytes far beyond any real file data, one marker for
// each kind of access it has and one for each kind it denies to others. An open conflicts when
// someone denies an access it asks for, or has an access it denies; the kernel drops the markers
// with the last descriptor, so a process that dies leaves no stale state. A file whose markers
// cannot be set (no read permission for the lock descriptor) is opened without share checks.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "files_internal.h"
#include "win32/files.h"

namespace win32::detail {
namespace {

// Far beyond any file size the host supports, so the markers never meet real byte-range locks.
constexpr off_t kMarkerBase = static_cast<off_t>(0x7FFFFFFF00000000LL);
constexpr DWORD kKinds[3] = {kShareRead, kShareWrite, kShareDelete};

off_t AccessMarker(int kind) { return kMarkerBase + kind; }
off_t DenyMarker(int kind) { return kMarkerBase + 8 + kind; }

struct flock MarkerLock(short type, off_t marker) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = marker;
  lock.l_len = 1;
  return lock;
}

// Whether any other open file description holds a lock on the marker.
bool Held(int fd, off_t marker) {
  struct flock probe = MarkerLock(F_WRLCK, marker);
  return fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

bool Mark(int fd, off_t marker) {
  struct flock lock = MarkerLock(F_RDLCK, marker);
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

DWORD AccessKinds(DWORD access) {
  DWORD kinds = 0;
  if (access & (GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL | kFileReadData)) kinds |= kShareRead;
  if (access & (GENERIC_WRITE | GENERIC_ALL | kFileWriteData | kFileAppendData)) kinds |= kShareWrite;
  if (access & (kDeleteAccess | GENERIC_ALL)) kinds |= kShareDelete;
  return kinds;
}

int TakeShare(const std::filesystem::path& path, DWORD kinds, DWORD share, DWORD* error) {
  *error = ERROR_SUCCESS;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  for (int i = 0; i < 3; ++i) {
    const DWORD kind = kKinds[i];
    if (((kinds & kind) && Held(fd, DenyMarker(i))) || (!(share & kind) && Held(fd, AccessMarker(i)))) {
      close(fd);
      *error = ERROR_SHARING_VIOLATION;
      return -1;
    }
  }
  for (int i = 0; i < 3; ++i) {
    const DWORD kind = kKinds[i];
    if (((kinds & kind) && !Mark(fd, AccessMarker(i))) || (!(share & kind) && !Mark(fd, DenyMarker(i)))) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

bool ShareDenies(const std::filesystem::path& path, DWORD kind) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  bool denied = false;
  for (int i = 0; i < 3; ++i)
    if (kind & kKinds[i]) denied = denied || Held(fd, DenyMarker(i));
  close(fd);
  return denied;
}

namespace {

// Windows' loader keeps the running program's file open for reading and lets others only read
// it: the file can be neither written nor deleted while the program runs.
struct ProgramFileHold {
  ProgramFileHold() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return;
    path[n] = 0;
    DWORD error = 0;
    fd = TakeShare(path, kShareRead, FILE_SHARE_READ, &error);
  }
  ~ProgramFileHold() {
    if (fd >= 0) close(fd);
  }
  int fd = -1;
} g_programFileHold;

}  // namespace
}  // namespace win32::detail
