// The image store's traffic with other folders: the demonstration images, imported files and
// saving the document to a folder. Only what was copied is counted; FALSE from the loading and
// importing means only that the store had no room left.
#include <memory>
#include <string>
#include <vector>

#include "ImageStore.h"
#include "PleaseWaitDialog.h"
#include "ResultFile.h"
#include "WynLng.h"
#include "WynUtil.h"
#include "afx/commdlg.h"
#include "afx/shlobj.h"
#include "com/combase.h"
#include "imagestore_internal.h"
#include "win32/messages.h"

using imagestore::FormatPath;

namespace {

constexpr DWORD kFileNamesSize = 100000;
constexpr UINT kBrowseFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
constexpr UINT kTextImageFiles = 520;
constexpr UINT kTextCannotCopy = 810;
constexpr UINT kTextInvalidFolder = 812;
constexpr UINT kTextChooseFolder = 813;

// The name part of a path (after its last backslash or slash).
const char* NamePart(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != 0; ++p)
    if (*p == '\\' || *p == '/') name = p + 1;
  return name;
}

// The system's text of an error number, without its line end.
void SystemMessage(DWORD error, char (&text)[512]) {
  text[0] = 0;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                           sizeof text, nullptr);
  if (n >= sizeof text) n = sizeof text - 1;
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n')) --n;
  text[n] = 0;
}

}  // namespace

bool CImageStore::AddImage(const char* source, const char* sourceResult, const char* extension) {
  const int number = m_nCount + 1;
  char image[MAX_PATH], result[MAX_PATH];
  if (m_nCount >= kMaxImages || !ImagePath(number, extension, image) || !ResultPath(number, result)) return false;
  if (!CopyFileA(source, image, FALSE)) return false;
  // The new image's result file is its source's, or none: never one left at this number before.
  if (sourceResult == nullptr || !FileExists(sourceResult) || !CopyFileA(sourceResult, result, FALSE))
    RemoveStaleResult(number);
  std::memcpy(m_Extensions[static_cast<size_t>(m_nCount)].data(), extension, 4);
  ++m_nCount;
  return true;
}

BOOL CImageStore::LoadDefaultImages(HWND owner) {
  char folder[MAX_PATH];
  if (m_nDocument == 0 || !FormatPath(folder, "%s\\Default", m_szImagesFolder)) return TRUE;
  auto table = std::make_unique<ExtensionTable>();
  const int highest = ListImages(folder, table.get());
  CPleaseWaitDialog wait(owner, m_pLng);
  for (int k = 1; k <= highest; ++k) {
    const Extension& extension = (*table)[static_cast<size_t>(k) - 1];
    if (extension[0] == 0) continue;
    if (m_nCount >= kMaxImages) return FALSE;
    char image[MAX_PATH], result[MAX_PATH];
    if (!FormatPath(image, "%s\\%08lu.%s", folder, static_cast<unsigned long>(k), extension.data()) ||
        !FormatPath(result, "%s\\%08lu.INI", folder, static_cast<unsigned long>(k)))
      continue;
    // A missing or failing image leaves no gap: the next one takes its number.
    AddImage(image, result, extension.data());
  }
  return TRUE;
}

bool CImageStore::ImportOne(const char* path, const char* fileName) {
  // The extension is what follows the name's last dot; the store keeps three letters or digits.
  const char* dot = std::strrchr(fileName, '.');
  if (std::strlen(path) >= MAX_PATH || dot == nullptr || !imagestore::IsImageExtension(dot + 1)) return false;
  if (!AddImage(path, nullptr, dot + 1)) return false;
  return WriteImageName(GetResultFile(m_nCount - 1), fileName) != FALSE;
}

BOOL CImageStore::ImportFiles(HWND owner) {
  if (m_nCount >= kMaxImages) return FALSE;
  if (m_nDocument == 0) return TRUE;
  char description[256] = "";
  if (m_pLng != nullptr) m_pLng->GetText(kTextImageFiles, description, sizeof description);
  std::string filter = std::string(description) + '\0' + "*.TIF;*.JPG;*.BMP;*.PCX" + '\0' + '\0';
  // Two zeros more than the dialog may fill end every list read from it.
  std::vector<char> names(kFileNamesSize + 2, 0);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = names.data();
  ofn.nMaxFile = kFileNamesSize;
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST |
              OFN_EXPLORER | OFN_DONTADDTORECENT;
  if (!GetOpenFileNameA(&ofn)) return TRUE;
  CPleaseWaitDialog wait(owner, m_pLng);
  const char* first = names.data();
  const char* name = first + std::strlen(first) + 1;
  if (*name == 0) {
    // One file: its full path.
    ImportOne(first, NamePart(first));
    return TRUE;
  }
  // Several files: the folder, then the names.
  const size_t folderLength = std::strlen(first);
  const char* separator = folderLength > 0 && first[folderLength - 1] == '\\' ? "" : "\\";
  for (; *name != 0; name += std::strlen(name) + 1) {
    if (m_nCount >= kMaxImages) return FALSE;
    char path[MAX_PATH];
    if (FormatPath(path, "%s%s%s", first, separator, name)) ImportOne(path, name);
  }
  return TRUE;
}

bool CImageStore::CopyWithRetry(HWND owner, const char* from, const char* to) {
  while (!CopyFileA(from, to, FALSE)) {
    const DWORD error = GetLastError();
    char text[512];
    SystemMessage(error, text);
    MessageBeep(MB_ICONEXCLAMATION);
    if (m_pLng == nullptr || m_pLng->MessageBox(owner, kTextCannotCopy, MB_RETRYCANCEL | MB_ICONEXCLAMATION, to,
                                                static_cast<int>(error), text) != IDRETRY)
      return false;
  }
  return true;
}

BOOL CImageStore::SaveToFolder(HWND owner) {
  char title[1024] = "";
  if (m_pLng != nullptr) m_pLng->GetText(kTextChooseFolder, title, sizeof title);
  char display[MAX_PATH] = "";
  BROWSEINFOA browse{};
  browse.hwndOwner = owner;
  browse.pszDisplayName = display;
  browse.lpszTitle = title;
  browse.ulFlags = kBrowseFlags;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&browse);
  if (chosen == nullptr) return TRUE;
  char folder[MAX_PATH] = "";
  const BOOL hasPath = SHGetPathFromIDListA(chosen, folder);
  CoTaskMemFree(chosen);
  size_t length = std::strlen(folder);
  if (length > 0 && folder[length - 1] == '\\') folder[--length] = 0;
  // The folder must hold the numbered names within a path's 259 characters.
  if (!hasPath || length == 0 || length + imagestore::kNumberedName >= MAX_PATH) {
    if (m_pLng != nullptr) m_pLng->MessageBox(owner, kTextInvalidFolder, MB_OK | MB_ICONERROR);
    return FALSE;
  }
  CPleaseWaitDialog wait(owner, m_pLng);
  for (int i = 0; i < m_nCount; ++i) {
    const unsigned long number = static_cast<unsigned long>(i) + 1;
    const char* extension = m_Extensions[static_cast<size_t>(i)].data();
    char from[MAX_PATH], to[MAX_PATH];
    if (!ImagePath(i + 1, extension, from) || !FormatPath(to, "%s\\%08lu.%s", folder, number, extension) ||
        !CopyWithRetry(wait.GetOwner(), from, to))
      return FALSE;
    // An image without a result file is saved without one.
    if (!ResultPath(i + 1, from) || !FileExists(from)) continue;
    if (!FormatPath(to, "%s\\%08lu.INI", folder, number) || !CopyWithRetry(wait.GetOwner(), from, to)) return FALSE;
  }
  return TRUE;
}
