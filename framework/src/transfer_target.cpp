// The files transfers write: a temporary file beside the target, renamed over it when the page is
// whole and removed when the transfer is cancelled or fails.
#include <unistd.h>

#include <atomic>
#include <string>
#include <system_error>

#include "transfer_internal.h"
#include "win32/files.h"
#include "win32/errors.h"
#include "win32/root.h"

namespace Corvane::transfer {

namespace {

namespace fs = std::filesystem;

// Names tried for the temporary file before the folder is taken as unwritable.
constexpr int kTemporaryNameTries = 64;
// Links followed from the name before it is taken as a loop.
constexpr int kLinkHops = 40;

std::atomic<unsigned> g_temporaryCounter{0};

HANDLE CreateHostFile(const fs::path& path, DWORD disposition) {
  HANDLE handle = win32::OpenHostPath(path, GENERIC_WRITE, disposition, FILE_ATTRIBUTE_NORMAL);
  return handle == nullptr ? INVALID_HANDLE_VALUE : handle;
}

}  // namespace

bool ReplacementFile::Open(const std::string& target) {
  Discard();
  if (target.empty()) return false;
  // The application's own file name: a host path it gives is taken as it stands.
  fs::path host = win32::MapUserPath(target);
  std::error_code error;
  // A link is followed: the file it names (which may not exist yet) is the one replaced.
  for (int hops = 0; fs::is_symlink(fs::symlink_status(host, error)); ++hops) {
    if (hops == kLinkHops) return false;
    const fs::path to = fs::read_symlink(host, error);
    if (error) return false;
    host = to.is_absolute() ? to : host.parent_path() / to;
  }
  const fs::file_status status = fs::status(host, error);
  if (fs::is_directory(status)) return false;
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    // A device or a pipe cannot be replaced: it takes the data as it comes.
    m_handle = CreateHostFile(host, CREATE_ALWAYS);
    return IsOpen();
  }
  if (fs::exists(status)) {
    // The application must be able to write the file it named.
    HANDLE probe = CreateHostFile(host, OPEN_EXISTING);
    if (probe == INVALID_HANDLE_VALUE) return false;
    CloseHandle(probe);
  }
  const fs::path folder = host.parent_path();
  for (int i = 0; i < kTemporaryNameTries && !IsOpen(); ++i) {
    const std::string name = "~twain-" + std::to_string(getpid()) + "-" + std::to_string(g_temporaryCounter++) + ".tmp";
    const fs::path candidate = folder / name;
    m_handle = CreateHostFile(candidate, CREATE_NEW);
    if (IsOpen()) {
      m_temporary = candidate;
    } else if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      return false;
    }
  }
  m_target = host;
  return IsOpen();
}

bool ReplacementFile::Commit() {
  if (!IsOpen()) return false;
  HANDLE handle = m_handle;
  m_handle = INVALID_HANDLE_VALUE;
  const bool closed = CloseHandle(handle) != FALSE;
  if (m_temporary.empty()) return closed;
  const fs::path temporary = m_temporary;
  m_temporary.clear();
  std::error_code error;
  if (closed) {
    // The file keeps the permissions of the one it replaces.
    const fs::file_status previous = fs::status(m_target, error);
    if (!error && fs::exists(previous)) fs::permissions(temporary, previous.permissions(), error);
    error.clear();
    fs::rename(temporary, m_target, error);
    if (!error) return true;
  }
  fs::remove(temporary, error);
  return false;
}

void ReplacementFile::Discard() {
  if (IsOpen()) CloseHandle(m_handle);
  m_handle = INVALID_HANDLE_VALUE;
  if (!m_temporary.empty()) {
    std::error_code error;
    fs::remove(m_temporary, error);
    m_temporary.clear();
  }
}

}  // namespace Corvane::transfer
