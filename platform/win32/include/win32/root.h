// The system root: the one folder that holds all machine state (registry hives, drives, locks).
// $PELMO_SYSTEM_ROOT, else ${XDG_DATA_HOME:-$HOME/.local/share}/pelmo4700.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "win32/types.h"

namespace win32 {

std::filesystem::path SystemRoot();
// Switches the process to another root (tests); drops every cached hive and resets the current
// directory. An empty path goes back to the default above.
void SetSystemRoot(const std::filesystem::path& root);

// Maps a Windows path to the host: "X:\dir\file" becomes <root>/drives/x/dir/file, each existing
// component found case-insensitively; a path beginning with '\' or '/' starts at the root of the
// current drive, as on Windows. Host folders are reached in two ways only: a path beginning with
// '/' that lies in the system root, the program's own folder, a module folder or the folder of a
// loaded module names that host path (a backslash in it parts folders, as a Windows-style join
// onto a host folder makes them; '..' stops at that folder); a relative path is relative to the
// current directory ('..' stopping at its drive, or at the host folder the program was started
// in). So a path that comes from a file or from the program's data never leaves these folders;
// writes and deletes are further refused outside the root, the program's folder and the current
// directory, links followed (ERROR_ACCESS_DENIED). Narrow paths are code page 1252 bytes.
std::filesystem::path MapPath(std::string_view windowsPath);
std::filesystem::path MapPath(std::u16string_view windowsPath);
// The same for a path the user or the application gave (a command line, a TWAIN application's
// file name): an absolute host path is taken as it stands, wherever it lies.
std::filesystem::path MapUserPath(std::string_view path);
std::filesystem::path MapUserPath(std::u16string_view path);
// The Windows form of a host path below the root's drives ("C:\Windows"); other paths stay as
// they are.
std::string UnmapPath(const std::filesystem::path& hostPath);

// Makes the folders of drive C that every installed Windows has and that the Windows and system
// folders imply (C:\Windows\System32\drivers, C:\Windows\Inf, C:\Windows\Fonts, C:\Program Files,
// C:\ProgramData, C:\Users\Public\Documents). GetWindowsDirectory and
// GetSystemDirectory make them, and so does every set-up of a root. The Windows error, or 0.
DWORD MakeStandardFolders();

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
