// The language manager's file and folder deletion: failures ask Retry or Cancel in the current
// language; the remover's own file "Dorpel.exe" always stays; links are entries of their own.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "WynLng.h"
#include "WynUtil.h"
#include "wynlng_internal.h"

namespace {

constexpr UINT kRetryCancel = MB_RETRYCANCEL | MB_ICONEXCLAMATION;
constexpr UINT kNotFound = MB_OK | MB_ICONEXCLAMATION;

// Through a link the attribute would change what it points to: only the tree's own entries change.
void ClearOwnReadOnly(LPCSTR path) {
  const DWORD a = GetFileAttributesA(path);
  if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_REPARSE_POINT)) ClearReadOnly(path);
}

}  // namespace

BOOL CWynLng::DeleteFile(HWND owner, LPCSTR path, BOOL reportMissing) {
  const DWORD a = GetFileAttributesA(path);
  const bool link = a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
  if (!link && !FileExists(path)) {
    if (!reportMissing) return TRUE;
    MessageBox(owner, 802, kNotFound, path);
    return FALSE;
  }
  ClearOwnReadOnly(path);
  // A link to a folder goes as a folder does, a link to a file as a file.
  auto remove = [&] { return (a & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(path) : DeleteFileA(path); };
  while (!remove())
    if (MessageBox(owner, 806, kRetryCancel, path, static_cast<int>(GetLastError())) != IDRETRY) return FALSE;
  return TRUE;
}

BOOL CWynLng::RemoveFolder(HWND owner, LPCSTR path, BOOL reportMissing, BOOL silent) {
  if (!FolderExists(path)) {
    if (!reportMissing || silent) return TRUE;
    MessageBox(owner, 803, kNotFound, path);
    return FALSE;
  }
  ClearOwnReadOnly(path);
  while (!RemoveDirectoryA(path)) {
    if (silent) return FALSE;
    if (MessageBox(owner, 807, kRetryCancel, path, static_cast<int>(GetLastError())) != IDRETRY) return FALSE;
  }
  return TRUE;
}

BOOL CWynLng::DeleteFolderTree(HWND owner, LPCSTR folder, BOOL removeFolder, BOOL removeSubfolders) {
  // A folder that is a link is never walked: at most the link itself goes.
  const DWORD attributes = GetFileAttributesA(folder);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return removeFolder && removeSubfolders ? DeleteFile(owner, folder, FALSE) : TRUE;
  char pattern[1024];
  std::snprintf(pattern, sizeof pattern, "%s\\*.*", folder);
  // The entries are taken first, so that deleting them does not disturb the listing.
  std::vector<WIN32_FIND_DATAA> entries;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA(pattern, &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do entries.push_back(entry);
    while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  BOOL result = TRUE;
  for (const WIN32_FIND_DATAA& e : entries) {
    if (std::strcmp(e.cFileName, ".") == 0 || std::strcmp(e.cFileName, "..") == 0) continue;
    const std::string path = std::string(folder) + "\\" + e.cFileName;
    const bool isLink = (e.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if ((e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !isLink) {
      result = DeleteFolderTree(owner, path.c_str(), removeSubfolders, removeSubfolders);
    } else if (isLink && (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      // A link to a folder is never followed: it goes as an empty sub-folder would.
      if (removeSubfolders) result = DeleteFile(owner, path.c_str(), FALSE);
    } else if (wynlng::CompareNoCase(e.cFileName, "Dorpel.exe") != 0) {
      result = DeleteFile(owner, path.c_str(), FALSE);
    }
    if (!result) return FALSE;
  }
  if (removeFolder && removeSubfolders) result = RemoveFolder(owner, folder, FALSE, FALSE);
  return result;
}
