// The shell's links and folders: the shell link object (CLSID_ShellLink with IShellLinkA and
// IPersistFile, served by the built-in module "shell32.dll"), the shell's change notices (recorded
// in the system root, <root>/setup/shell_notices.txt) and the special folders as item id lists.
//
// A ".lnk" file is a small text of ours that loads again: the line "[PelmoShellLink]", then
// "Target=", "WorkingDirectory=", "Arguments=", "Description=", "IconLocation=", "IconIndex=",
// "ShowCmd=" and "Hotkey=" lines, texts as bytes (code page 1252). Loading reads at most 64 KiB
// and refuses a file that does not start with the header line (E_FAIL); a text longer than its
// field (MAX_PATH, INFOTIPSIZE for the description) is cut there.
#pragma once

#include <string>
#include <vector>

#include "afx/shlobj.h"
#include "com/guid.h"
#include "com/unknown.h"
#include "win32/files.h"
#include "win32/types.h"

inline constexpr CLSID CLSID_ShellLink = com::Guid("{00021401-0000-0000-C000-000000000046}");
inline constexpr IID IID_IShellLinkA = com::Guid("{000214EE-0000-0000-C000-000000000046}");
inline constexpr IID IID_IPersist = com::Guid("{0000010C-0000-0000-C000-000000000046}");
inline constexpr IID IID_IPersistFile = com::Guid("{0000010B-0000-0000-C000-000000000046}");

#define INFOTIPSIZE 1024
#define SLGP_SHORTPATH 0x1u
#define SLGP_UNCPRIORITY 0x2u
#define SLGP_RAWPATH 0x4u
#define STGM_READ 0x00000000u
#define STGM_WRITE 0x00000001u
#define STGM_READWRITE 0x00000002u

struct IShellLinkA : IUnknown {
  // The target's path (the data of the find record is left zeroed).
  virtual HRESULT GetPath(LPSTR file, int size, WIN32_FIND_DATAA* data, DWORD flags) = 0;
  virtual HRESULT GetIDList(PIDLIST_ABSOLUTE* list) = 0;
  virtual HRESULT SetIDList(PCIDLIST_ABSOLUTE list) = 0;
  virtual HRESULT GetDescription(LPSTR name, int size) = 0;
  virtual HRESULT SetDescription(LPCSTR name) = 0;
  virtual HRESULT GetWorkingDirectory(LPSTR dir, int size) = 0;
  virtual HRESULT SetWorkingDirectory(LPCSTR dir) = 0;
  virtual HRESULT GetArguments(LPSTR args, int size) = 0;
  virtual HRESULT SetArguments(LPCSTR args) = 0;
  virtual HRESULT GetHotkey(WORD* hotkey) = 0;
  virtual HRESULT SetHotkey(WORD hotkey) = 0;
  virtual HRESULT GetShowCmd(int* showCmd) = 0;
  virtual HRESULT SetShowCmd(int showCmd) = 0;
  virtual HRESULT GetIconLocation(LPSTR iconPath, int size, int* icon) = 0;
  virtual HRESULT SetIconLocation(LPCSTR iconPath, int icon) = 0;
  virtual HRESULT SetRelativePath(LPCSTR path, DWORD reserved) = 0;
  // Nothing to find again: the target is kept as a path (S_OK).
  virtual HRESULT Resolve(HWND window, DWORD flags) = 0;
  virtual HRESULT SetPath(LPCSTR file) = 0;
};

struct IPersist : IUnknown {
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

struct IPersistFile : IPersist {
  virtual HRESULT IsDirty() = 0;
  // Loads the link file (a missing file: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)).
  virtual HRESULT Load(LPCWSTR file, DWORD mode) = 0;
  // Writes the link file whole (a null name: the file last loaded or remembered); with remember
  // TRUE the name becomes the current file. Failures are HRESULT_FROM_WIN32 of the file error.
  virtual HRESULT Save(LPCWSTR file, BOOL remember) = 0;
  virtual HRESULT SaveCompleted(LPCWSTR file) = 0;
  virtual HRESULT GetCurFile(LPWSTR* file) = 0;
};

// The shell's change notices: recorded, one line per notice, never sent to a real shell.
#define SHCNE_RENAMEITEM 0x00000001L
#define SHCNE_CREATE 0x00000002L
#define SHCNE_DELETE 0x00000004L
#define SHCNE_MKDIR 0x00000008L
#define SHCNE_RMDIR 0x00000010L
#define SHCNE_UPDATEDIR 0x00001000L
#define SHCNE_ASSOCCHANGED 0x08000000L
#define SHCNF_IDLIST 0x0000u
#define SHCNF_PATHA 0x0001u
#define SHCNF_PATHW 0x0005u
#define SHCNF_FLUSH 0x1000u
void SHChangeNotify(LONG event, UINT flags, LPCVOID item1, LPCVOID item2);

// The known folder (CSIDL_*, see win32/files.h) as an item id list that the caller frees with
// CoTaskMemFree; E_INVALIDARG for an unknown folder, E_OUTOFMEMORY when the list cannot be made.
HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, PIDLIST_ABSOLUTE* list);

namespace setup {

struct ShellNotice {
  LONG event;
  std::string item1, item2;  // paths (texts of an item id list in path form)
};
std::vector<ShellNotice> RecordedShellNotices();

// What an installed system's shell holds in the registry: the shell folder values that point at
// the known folders (HKEY_LOCAL_MACHINE "Software\Microsoft\Windows\CurrentVersion" ProgramFilesDir
// and CommonFilesDir; its "Explorer\Shell Folders" Common Programs, Common Desktop, Common AppData,
// Common Start Menu; the same key of HKEY_CURRENT_USER with Desktop, AppData, Programs, Start
// Menu, Personal, and of HKEY_USERS ".DEFAULT" with Programs and Desktop), and the shell link
// class in HKEY_CLASSES_ROOT. Written by the machine's set-up (devsetup); FALSE when the registry
// cannot be written.
BOOL RegisterShell();

}  // namespace setup
