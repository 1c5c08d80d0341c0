// The common dialogs and the folder browser, answered by the test's script. Each dialog is
// recorded with what the caller asked for; its answer is checked as the real dialog checks what a
// user picks (a file that must exist, a file that would be overwritten), and a refused pick takes
// the next scripted answer, as a user picks again.
#include <cstring>

#include "afx/commdlg.h"
#include "afx/shlobj.h"
#include "com/combase.h"
#include "comctl_internal.h"
#include "win32/files.h"

namespace afx::detail {
namespace {

thread_local DWORD t_dialogError = 0;

bool SizeIs(DWORD size, std::initializer_list<size_t> allowed) {
  for (size_t a : allowed)
    if (size == a) return true;
  return false;
}

// The filter's pairs ("Text\0*.ext\0...\0\0") as one line, joined with '|'.
std::string FilterText(LPCSTR filter) {
  std::string out;
  if (filter == nullptr) return out;
  for (const char* p = filter; *p != 0; p += std::strlen(p) + 1) {
    if (!out.empty()) out += '|';
    out += p;
  }
  return out;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool FolderOf(const std::string& path) {
  size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return true;
  std::string folder = path.substr(0, slash);
  if (folder.empty() || (folder.size() == 2 && folder[1] == ':')) return true;
  DWORD a = GetFileAttributesA(folder.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string WithDefaultExtension(const std::string& path, LPCSTR ext) {
  if (ext == nullptr || *ext == 0) return path;
  size_t slash = path.find_last_of("\\/");
  size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path;
  return path + "." + ext;
}

// A user's check of the picked files: false when a message box refused them.
bool Acceptable(HWND owner, const std::vector<std::string>& paths, DWORD flags, bool save) {
  for (const std::string& p : paths) {
    if ((flags & OFN_PATHMUSTEXIST) && !FolderOf(p)) {
      MessageBoxA(owner, (p + "\nPath does not exist.\nCheck the path and try again.").c_str(), save ? "Save As" : "Open",
                  MB_OK | MB_ICONWARNING);
      return false;
    }
    if ((flags & OFN_FILEMUSTEXIST) && !Exists(p)) {
      MessageBoxA(owner, (p + "\nFile not found.\nCheck the file name and try again.").c_str(), "Open",
                  MB_OK | MB_ICONWARNING);
      return false;
    }
    if (save && (flags & OFN_OVERWRITEPROMPT) && Exists(p) &&
        MessageBoxA(owner, (p + " already exists.\nDo you want to replace it?").c_str(), "Confirm Save As",
                    MB_YESNO | MB_ICONWARNING) != IDYES)
      return false;
  }
  return true;
}

BOOL FileDialog(LPOPENFILENAMEA ofn, bool save) {
  t_dialogError = 0;
  if (ofn == nullptr || !SizeIs(ofn->lStructSize, {sizeof(OPENFILENAMEA), OPENFILENAME_SIZE_VERSION_400A, 76, 88})) {
    t_dialogError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) {
    t_dialogError = CDERR_INITIALIZATION;
    return FALSE;
  }
  afx::sim::CommonDialogRecord record;
  record.kind = save ? "save" : "open";
  record.owner = ofn->hwndOwner;
  record.title = ofn->lpstrTitle != nullptr ? ofn->lpstrTitle : "";
  record.initialDir = ofn->lpstrInitialDir != nullptr ? ofn->lpstrInitialDir : "";
  // The initial name is read within the buffer, terminated or not.
  record.initialFile.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  record.filter = FilterText(ofn->lpstrFilter);
  record.flags = ofn->Flags;
  for (;;) {
    afx::sim::CommonDialogAnswer answer;
    if (!TakeCommonDialogAnswer(record, &answer)) {
      if (SessionActive()) ReportStall(std::string("a ") + record.kind + " file dialog was not scripted");
      return FALSE;
    }
    if (answer.kind == afx::sim::CommonDialogAnswer::Cancel) return FALSE;
    if (answer.kind == afx::sim::CommonDialogAnswer::Error) {
      t_dialogError = answer.error;
      return FALSE;
    }
    std::vector<std::string> paths = answer.paths;
    if (paths.empty()) return FALSE;
    if (!(ofn->Flags & OFN_ALLOWMULTISELECT)) paths.resize(1);
    for (std::string& p : paths) p = WithDefaultExtension(p, ofn->lpstrDefExt);
    if (!(ofn->Flags & OFN_NOVALIDATE) && !Acceptable(ofn->hwndOwner, paths, ofn->Flags, save)) continue;

    std::string result;
    WORD fileOffset = 0, extOffset = 0;
    if (paths.size() == 1) {
      result = paths[0];
      result.push_back('\0');
      size_t slash = paths[0].find_last_of("\\/");
      fileOffset = static_cast<WORD>(slash == std::string::npos ? 0 : slash + 1);
      size_t dot = paths[0].find_last_of('.');
      extOffset = static_cast<WORD>(dot != std::string::npos && dot >= fileOffset ? dot + 1 : 0);
    } else {
      // Several files: the folder, then each name, each ended by a zero, and a last zero.
      size_t slash = paths[0].find_last_of("\\/");
      std::string folder = slash == std::string::npos ? std::string() : paths[0].substr(0, slash);
      result = folder;
      result.push_back('\0');
      fileOffset = static_cast<WORD>(result.size());
      for (const std::string& p : paths) {
        size_t s = p.find_last_of("\\/");
        result += s == std::string::npos ? p : p.substr(s + 1);
        result.push_back('\0');
      }
    }
    result.push_back('\0');
    if (result.size() > ofn->nMaxFile) {
      // The first two bytes tell the size the buffer needs.
      if (ofn->nMaxFile >= 2) {
        WORD need = static_cast<WORD>(std::min<size_t>(result.size(), 0xFFFF));
        std::memcpy(ofn->lpstrFile, &need, sizeof need);
      }
      t_dialogError = FNERR_BUFFERTOOSMALL;
      return FALSE;
    }
    std::memcpy(ofn->lpstrFile, result.data(), result.size());
    ofn->nFileOffset = fileOffset;
    ofn->nFileExtension = extOffset;
    if (ofn->lpstrFileTitle != nullptr && ofn->nMaxFileTitle > 0)
      CopyText(paths[0].substr(fileOffset <= paths[0].size() ? fileOffset : 0), ofn->lpstrFileTitle, ofn->nMaxFileTitle);
    return TRUE;
  }
}

}  // namespace
}  // namespace afx::detail

using namespace afx::detail;

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) { return FileDialog(ofn, false); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return FileDialog(ofn, true); }

short GetFileTitleA(LPCSTR file, LPSTR title, WORD size) {
  if (file == nullptr) return -1;
  std::string f = file;
  size_t slash = f.find_last_of("\\/:");
  std::string t = slash == std::string::npos ? f : f.substr(slash + 1);
  if (title == nullptr || size < t.size() + 1) return static_cast<short>(t.size() + 1);
  CopyText(t, title, size);
  return 0;
}

DWORD CommDlgExtendedError() { return t_dialogError; }

BOOL ChooseFontA(LPCHOOSEFONTA choose) {
  t_dialogError = 0;
  if (choose == nullptr || (choose->lStructSize != sizeof(CHOOSEFONTA) && choose->lStructSize != 60)) {
    t_dialogError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (choose->lpLogFont == nullptr) {
    t_dialogError = CDERR_INITIALIZATION;
    return FALSE;
  }
  afx::sim::CommonDialogRecord record;
  record.kind = "font";
  record.owner = choose->hwndOwner;
  if (choose->Flags & CF_INITTOLOGFONTSTRUCT) record.initialFile = choose->lpLogFont->lfFaceName;
  record.flags = choose->Flags;
  afx::sim::CommonDialogAnswer answer;
  if (!TakeCommonDialogAnswer(record, &answer)) {
    if (SessionActive()) ReportStall("a font dialog was not scripted");
    return FALSE;
  }
  if (answer.kind == afx::sim::CommonDialogAnswer::Cancel) return FALSE;
  if (answer.kind == afx::sim::CommonDialogAnswer::Error) {
    t_dialogError = answer.error;
    return FALSE;
  }
  *choose->lpLogFont = answer.font;
  if (choose->Flags & CF_EFFECTS) choose->rgbColors = answer.color;
  // Points at 96 dots per inch, in tenths.
  const LONG height = answer.font.lfHeight < 0 ? -answer.font.lfHeight : answer.font.lfHeight;
  choose->iPointSize = static_cast<INT>((height * 720 + 48) / 96);
  choose->nFontType = SCREEN_FONTTYPE;
  return TRUE;
}

namespace {
// An item id list that holds a file-system path: one item with the path's bytes, then the end.
constexpr BYTE kPathMark = 0x5A;
}  // namespace

PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA info) {
  if (info == nullptr) return nullptr;
  afx::sim::CommonDialogRecord record;
  record.kind = "folder";
  record.owner = info->hwndOwner;
  record.title = info->lpszTitle != nullptr ? info->lpszTitle : "";
  record.flags = info->ulFlags;
  // The browser's callback sees a window of its own that takes the initial selection.
  std::string initial;
  if (info->lpfn != nullptr) {
    HWND browser = CreateWindowExA(0, WC_STATICA, record.title.c_str(), WS_POPUP, 0, 0, 10, 10, info->hwndOwner,
                                   nullptr, nullptr, nullptr);
    auto w = GetQuiet(browser);
    int token = 0x6A00;
    if (w) {
      w->spies.emplace_back(token, [&initial](const MSG& m) {
        if (m.message == BFFM_SETSELECTIONA && m.wParam && m.lParam != 0) initial = reinterpret_cast<LPCSTR>(m.lParam);
      });
    }
    info->lpfn(browser, BFFM_INITIALIZED, 0, info->lParam);
    if (IsWindow(browser)) DestroyWindow(browser);
    record.initialDir = initial;
  }
  afx::sim::CommonDialogAnswer answer;
  if (!TakeCommonDialogAnswer(record, &answer)) {
    if (SessionActive()) ReportStall("a folder browser was not scripted");
    return nullptr;
  }
  if (answer.kind != afx::sim::CommonDialogAnswer::Ok || answer.paths.empty()) return nullptr;
  const std::string& path = answer.paths.front();
  if (info->pszDisplayName != nullptr) {
    size_t slash = path.find_last_of("\\/");
    CopyText(slash == std::string::npos ? path : path.substr(slash + 1), info->pszDisplayName, MAX_PATH);
  }
  return afx::MakePathItemList(path);
}

PIDLIST_ABSOLUTE afx::MakePathItemList(const std::string& path) {
  const size_t itemSize = sizeof(WORD) + 1 + path.size() + 1;
  if (itemSize > 0xFFFF) return nullptr;
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(itemSize + sizeof(WORD)));
  if (block == nullptr) return nullptr;
  const WORD cb = static_cast<WORD>(itemSize);
  std::memcpy(block, &cb, sizeof cb);
  block[2] = kPathMark;
  std::memcpy(block + 3, path.c_str(), path.size() + 1);
  const WORD end = 0;
  std::memcpy(block + itemSize, &end, sizeof end);
  return reinterpret_cast<PIDLIST_ABSOLUTE>(block);
}

BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, LPSTR path) {
  if (path == nullptr) return FALSE;
  path[0] = 0;
  if (list == nullptr) return FALSE;
  const auto* bytes = reinterpret_cast<const BYTE*>(list);
  WORD cb = 0;
  std::memcpy(&cb, bytes, sizeof cb);
  if (cb < 4 || bytes[2] != kPathMark) return FALSE;
  const char* text = reinterpret_cast<const char*>(bytes + 3);
  size_t length = strnlen(text, cb - 3);
  if (length == 0 || length >= MAX_PATH) return FALSE;
  std::memcpy(path, text, length);
  path[length] = 0;
  return TRUE;
}
