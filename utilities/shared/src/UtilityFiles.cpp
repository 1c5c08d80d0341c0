#include "UtilityFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "win32/root.h"

std::FILE* OpenUtilityFile(const char* windowsPath, const char* mode) noexcept {
  if (!windowsPath || !*windowsPath) return nullptr;
  try {
    return std::fopen(win32::MapPath(std::string_view(windowsPath)).c_str(), mode);
  } catch (...) {
    return nullptr;
  }
}

namespace {
std::atomic<unsigned> replacementCounter{0};
}  // namespace

CFileReplacement::CFileReplacement(const char* windowsPath) noexcept {
  if (!windowsPath || !*windowsPath) return;
  try {
    m_Target = win32::MapPath(std::string_view(windowsPath));
    if (!m_Target.has_filename()) return;
    // A name of our own beside the target, so that the rename stays on one file system. The
    // mode is that of fopen (0666 less the umask).
    for (int attempt = 0; attempt < 100 && !m_File; ++attempt) {
      std::filesystem::path temporary = m_Target;
      temporary += ".~" + std::to_string(getpid()) + "-" + std::to_string(replacementCounter++);
      int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return;
      }
      m_File = fdopen(fd, "w");
      if (!m_File) {
        close(fd);
        unlink(temporary.c_str());
        return;
      }
      m_Temporary = std::move(temporary);
    }
  } catch (...) {
    Discard();
  }
}

CFileReplacement::~CFileReplacement() { Discard(); }

void CFileReplacement::Discard() noexcept {
  if (m_File) {
    std::fclose(m_File);
    m_File = nullptr;
  }
  if (!m_Temporary.empty()) {
    unlink(m_Temporary.c_str());
    m_Temporary.clear();
  }
}

bool CFileReplacement::Commit() noexcept {
  if (!m_File) return false;
  bool written = std::fflush(m_File) == 0 && !std::ferror(m_File) && fsync(fileno(m_File)) == 0;
  written = std::fclose(m_File) == 0 && written;
  m_File = nullptr;
  if (!written || rename(m_Temporary.c_str(), m_Target.c_str()) != 0) {
    Discard();
    return false;
  }
  m_Temporary.clear();
  return true;
}
