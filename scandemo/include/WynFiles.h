// The file and folder deletion routines of the language manager, shared with the demo's installer
// and remover, which carry their own reduced language managers: each failure is put to the user
// through the caller's message (Retry or Cancel), in the caller's language.
#pragma once

#include <functional>

#include "afx/windows.h"

namespace wynfiles {

// Shows message `id` with the path and the system error as its arguments (802 "File not found",
// 803 "Folder not found", 806 "Cannot delete file", 807 "Cannot delete folder") in a box of the
// type and returns the button chosen.
using Ask = std::function<int(UINT id, UINT type, LPCSTR path, int error)>;

// Clears the read-only attribute and deletes the file, asking Retry or Cancel (806) on failure. A
// missing file is reported (802, FALSE) only when asked, else it is TRUE.
BOOL DeleteFile(const Ask& ask, LPCSTR path, BOOL reportMissing);
// The same for an empty folder (803 and 807); `silent` returns FALSE at once on failure.
BOOL RemoveFolder(const Ask& ask, LPCSTR path, BOOL reportMissing, BOOL silent);
// Deletes the folder's files (never one named "Dorpel.exe"), with `removeSubfolders` its
// sub-folders, and with both flags the folder itself; stops at the first failure. A link is
// deleted as an entry of its own; what it points to is left alone.
BOOL DeleteFolderTree(const Ask& ask, LPCSTR folder, BOOL removeFolder, BOOL removeSubfolders);

}  // namespace wynfiles
