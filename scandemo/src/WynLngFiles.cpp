// The file and folder deletion: failures ask Retry or Cancel through the caller's message; the
// remover's own file "Dorpel.exe" always stays; links are entries of their own.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "WynFiles.h"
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

namespace wynfiles {

BOOL DeleteFile(const Ask& ask, LPCSTR path, BOOL reportMissing) {
  const DWORD a = GetFileAttributesA(path);
  const bool link = a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
  if (!link && !FileExists(path)) {
    if (!reportMissing) return TRUE;
    ask(802, kNotFound, path, 0);
    return FALSE;
  }
  ClearOwnReadOnly(path);
  // A link to a folder goes as a folder does, a link to a file as a file.
  auto remove = [&] { return (a & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(path) : DeleteFileA(path); };
  while (!remove())
    if (ask(806, kRetryCancel, path, static_cast<int>(GetLastError())) != IDRETRY) return FALSE;
  return TRUE;
}

BOOL RemoveFolder(const Ask& ask, LPCSTR path, BOOL reportMissing, BOOL silent) {
  if (!FolderExists(path)) {
    if (!reportMissing || silent) return TRUE;
    ask(803, kNotFound, path, 0);
    return FALSE;
  }
  ClearOwnReadOnly(path);
  while (!RemoveDirectoryA(path)) {
    if (silent) return FALSE;
    if (ask(807, kRetryCancel, path, static_cast<int>(GetLastError())) != IDRETRY) return FALSE;
  }
  return TRUE;
}

BOOL DeleteFolderTree(const Ask& ask, LPCSTR folder, BOOL removeFolder, BOOL removeSubfolders) {
  // A folder that is a link is never walked: at most the link itself goes.
  const DWORD attributes = GetFileAttributesA(folder);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return removeFolder && removeSubfolders ? DeleteFile(ask, folder, FALSE) : TRUE;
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
      result = DeleteFolderTree(ask, path.c_str(), removeSubfolders, removeSubfolders);
    } else if (isLink && (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      // A link to a folder is never followed: it goes as an empty sub-folder would.
      if (removeSubfolders) result = DeleteFile(ask, path.c_str(), FALSE);
    } else if (wynlng::CompareNoCase(e.cFileName, "Dorpel.exe") != 0) {
      result = DeleteFile(ask, path.c_str(), FALSE);
    }
    if (!result) return FALSE;
  }
  if (removeFolder && removeSubfolders) result = RemoveFolder(ask, folder, FALSE, FALSE);
  return result;
}

}  // namespace wynfiles

namespace {

wynfiles::Ask AskWith(CWynLng* lng, HWND owner) {
  return [lng, owner](UINT id, UINT type, LPCSTR path, int error) { return lng->MessageBox(owner, id, type, path, error); };
}

}  // namespace

BOOL CWynLng::DeleteFile(HWND owner, LPCSTR path, BOOL reportMissing) {
  return wynfiles::DeleteFile(AskWith(this, owner), path, reportMissing);
}

BOOL CWynLng::RemoveFolder(HWND owner, LPCSTR path, BOOL reportMissing, BOOL silent) {
  return wynfiles::RemoveFolder(AskWith(this, owner), path, reportMissing, silent);
}

BOOL CWynLng::DeleteFolderTree(HWND owner, LPCSTR folder, BOOL removeFolder, BOOL removeSubfolders) {
  return wynfiles::DeleteFolderTree(AskWith(this, owner), folder, removeFolder, removeSubfolders);
}
