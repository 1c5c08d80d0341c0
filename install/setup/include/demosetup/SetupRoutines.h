// The installer's routines that need no dialog: the command line's switches, version texts and
// their order, the test for a file that a running program holds, and path joining that refuses
// what does not fit a path field.
#pragma once

#include <string>
#include <vector>

#include "afx/windows.h"

namespace setupdemo {

// A path field holds 259 characters and the end.
constexpr size_t kMaxPath = 259;

struct Switches {
  bool silent = false;   // S
  bool desktop = true;   // N turns it off
  bool folderGiven = false;
  std::string folder;    // P (the leftmost P wins)
};
// Scans the whole command line backwards from its last character to its second: a switch is a
// blank, then '-' or '/', then one letter in either case. S and N count only when the end or a
// blank follows the letter; P takes one optional blank, then a quoted folder (up to the next
// double quote or the end) or a bare one (up to the next blank or the end). Other letters are
// passed over.
Switches ScanCommandLine(const char* line);

// Dotted decimal texts compared part by part (a missing number counts as 0): -1, 0 or 1; when the
// numbers so far are equal, the text that ends first is the smaller, unless both end.
int CompareVersions(const char* a, const char* b);

// The file's version block: "%u.%u.%u" of its file and product versions (64-byte outputs) and the
// product's major and minor numbers. FALSE with empty texts and zeros when the file has no block,
// a block larger than 20480 bytes, or no fixed information.
BOOL GetVersionText(LPCSTR file, LPSTR fileVersion, LPSTR productVersion, DWORD* productMajor, DWORD* productMinor);

// True only when opening the file for writing with no sharing fails with a sharing violation:
// another open (a running program's own file, for one) holds it.
BOOL IsFileLocked(LPCSTR path);

// The entries of "<folder>\*.*" but "." and "..", listed whole before the caller changes any.
std::vector<WIN32_FIND_DATAA> FolderEntries(const std::string& folder);

// Clears the hidden and read-only attributes, which keep Windows from replacing or deleting an
// entry; a link's own attributes are left alone, since changing them would change what it points to.
void ClearProtection(LPCSTR path);

// "<a>\<b>" when it fits a path field; false (out untouched) when it does not.
bool JoinPath(const std::string& a, const std::string& b, std::string* out);

}  // namespace setupdemo
