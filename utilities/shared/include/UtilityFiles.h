// Files of the maintenance tools, named by Windows paths of the system root.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// fopen of the file behind a Windows path (a relative path is taken from the current directory);
// nullptr when it cannot be opened.
std::FILE* OpenUtilityFile(const char* windowsPath, const char* mode) noexcept;

// Writes a file whole or not at all: the text goes to a new file beside the target, which takes
// the target's place only when Commit finds every write done. Until then, and whenever writing
// fails, the old file stays as it was.
class CFileReplacement {
 public:
  explicit CFileReplacement(const char* windowsPath) noexcept;
  ~CFileReplacement();  // drops the new file unless committed
  CFileReplacement(const CFileReplacement&) = delete;
  CFileReplacement& operator=(const CFileReplacement&) = delete;

  // The open new file, or nullptr when it could not be created.
  std::FILE* file() const { return m_File; }
  // Closes the new file and puts it in the target's place. Returns false, and keeps the old
  // file, when a write or the close failed or there is no new file.
  bool Commit() noexcept;

 private:
  void Discard() noexcept;

  std::filesystem::path m_Target;
  std::filesystem::path m_Temporary;
  std::FILE* m_File = nullptr;
};
