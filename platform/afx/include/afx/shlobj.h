// The shell's folder browser. Its answer is scripted in tests (afx::sim::AnswerFolderDialog); the
// chosen folder comes back as an item id list that SHGetPathFromIDListA turns into its path and
// the caller frees with CoTaskMemFree.
#pragma once

#include <string>

#include "afx/winuser.h"

struct SHITEMID {
  WORD cb;
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

using BFFCALLBACK = int (*)(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);
struct BROWSEINFOA {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;
  LPSTR pszDisplayName;
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};
using BROWSEINFO = BROWSEINFOA;
using LPBROWSEINFOA = BROWSEINFOA*;
using LPBROWSEINFO = BROWSEINFOA*;
#define BIF_RETURNONLYFSDIRS 0x00000001u
#define BIF_DONTGOBELOWDOMAIN 0x00000002u
#define BIF_STATUSTEXT 0x00000004u
#define BIF_RETURNFSANCESTORS 0x00000008u
#define BIF_EDITBOX 0x00000010u
#define BIF_VALIDATE 0x00000020u
#define BIF_NEWDIALOGSTYLE 0x00000040u
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_NONEWFOLDERBUTTON 0x00000200u
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_VALIDATEFAILEDA 3
#define BFFM_SETSTATUSTEXTA (WM_USER + 100)
#define BFFM_ENABLEOK (WM_USER + 101)
#define BFFM_SETSELECTIONA (WM_USER + 102)
#define BFFM_SETSELECTION BFFM_SETSELECTIONA

// Null when the user cancels. The browser's callback, when there is one, is called with
// BFFM_INITIALIZED and BFFM_SELCHANGED for a window that takes BFFM_SETSELECTION.
PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA info);
BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, LPSTR path);
namespace afx {
// The item id list that stands for a file system path, in task memory that the caller frees with
// CoTaskMemFree; null when the path does not fit an item or memory runs out. SHGetPathFromIDListA
// gives back only a path of 1 to MAX_PATH - 1 characters.
PIDLIST_ABSOLUTE MakePathItemList(const std::string& path);
}  // namespace afx

inline PIDLIST_ABSOLUTE SHBrowseForFolder(LPBROWSEINFOA i) { return SHBrowseForFolderA(i); }
inline BOOL SHGetPathFromIDList(PCIDLIST_ABSOLUTE l, LPSTR p) { return SHGetPathFromIDListA(l, p); }
