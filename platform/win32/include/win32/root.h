// The system root: the one folder that holds all machine state (registry hives, drives, locks).
// $PELMO_SYSTEM_ROOT, else ${XDG_DATA_HOME:-$HOME/.local/share}/pelmo4700.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace win32 {

std::filesystem::path SystemRoot();
// Switches the process to another root (tests); drops every cached hive and resets the current
// directory. An empty path goes back to the default above.
void SetSystemRoot(const std::filesystem::path& root);

// Maps a Windows path to the host: "X:\dir\file" becomes <root>/drives/x/dir/file, each existing
// component found case-insensitively; an absolute host path stays as it is (a backslash in it
// parts folders, as a Windows-style join onto a host folder makes them); a relative path is
// relative to the current directory. Narrow paths are code page 1252 bytes.
std::filesystem::path MapPath(std::string_view windowsPath);
std::filesystem::path MapPath(std::u16string_view windowsPath);
// The Windows form of a host path below the root's drives ("C:\Windows"); other paths stay as
// they are.
std::string UnmapPath(const std::filesystem::path& hostPath);

// A fresh, empty system root in a temporary folder for the lifetime of the object; the previous
// root comes back and the folder is removed at destruction. Tests make one per test.
class ScopedSystemRoot {
 public:
  ScopedSystemRoot();
  ~ScopedSystemRoot();
  ScopedSystemRoot(const ScopedSystemRoot&) = delete;
  ScopedSystemRoot& operator=(const ScopedSystemRoot&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace win32
