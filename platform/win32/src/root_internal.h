// Shared inside the layer: case folding for names (paths, registry keys and values), the
// resolution of Windows paths with its error, and the process's current directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "win32/types.h"

namespace win32::detail {

// Windows compares names by their upper-case form; this folds the letters of the Latin, Greek
// and Cyrillic blocks, which covers every name the system writes.
char16_t FoldChar(char16_t c);
std::u16string Fold(std::u16string_view text);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);

// Maps a Windows path as MapPath does, and checks it: an empty path, a UNC or device name, or a
// component holding a character that Windows forbids in names (<>:"|?* and controls) fails with
// the Windows error. With allowWildcards the last component may hold '*' and '?'.
bool ResolvePath(std::u16string_view windowsPath, std::filesystem::path* out, DWORD* error,
                 bool allowWildcards = false);

// The host path that stands for the current directory (the host's working directory until
// SetCurrentDirectory changes it; back to that when the root changes).
std::filesystem::path CurrentDirectory();
void SetCurrentDirectoryPath(const std::filesystem::path& path);

// The Windows form of a host path, as UnmapPath but in UTF-16.
std::u16string UnmapPathWide(const std::filesystem::path& hostPath);

// Host file names are UTF-8; these convert a name to and from UTF-16.
std::u16string HostToWide(const std::filesystem::path& path);
std::filesystem::path WideToHost(std::u16string_view text);

// The host folder of the running program.
std::filesystem::path ProgramFolder();

// Whether a file operation may write, create or delete at a host path: only where its folder
// (links followed) lies under the system root, the program's own folder or the current directory.
// Outside them the operation fails with ERROR_ACCESS_DENIED.
bool ChangeAllowed(const std::filesystem::path& host);

// Counts SetSystemRoot calls, so that caches of the root's state know when to drop themselves.
uint64_t RootGeneration();

}  // namespace win32::detail
