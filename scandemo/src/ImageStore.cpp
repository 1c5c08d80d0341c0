// The image store's document: opening and packing, the images' paths, appending, deleting and
// moving. A rename never replaces a file, and a failed one leaves every page on disk.
#include "ImageStore.h"

#include <memory>
#include <vector>

#include "PleaseWaitDialog.h"
#include "ResultFile.h"
#include "WynLng.h"
#include "WynUtil.h"
#include "imagestore_internal.h"

using imagestore::FormatPath;

namespace {

// The longest folder below the images folder: "\00000001" (and "\Default").
constexpr size_t kDocumentName = 9;

constexpr UINT kTextPacked = 533;

struct Listing {
  std::array<std::array<char, 4>, CImageStore::kMaxImages>* table;
  int highest;
};

BOOL TakeImage(void* context, const WIN32_FIND_DATAA& entry) {
  auto* listing = static_cast<Listing*>(context);
  // A folder that looks like an image is none.
  if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return TRUE;
  const int number = imagestore::ImageNumber(entry.cFileName, CImageStore::kMaxImages);
  if (number == 0) return TRUE;
  std::memcpy((*listing->table)[number - 1].data(), entry.cFileName + 9, 3);
  (*listing->table)[number - 1][3] = 0;
  if (number > listing->highest) listing->highest = number;
  return TRUE;
}

struct ResultListing {
  int first, last;
  std::vector<int> numbers;
};

BOOL TakeResult(void* context, const WIN32_FIND_DATAA& entry) {
  auto* listing = static_cast<ResultListing*>(context);
  const int number = imagestore::ResultNumber(entry.cFileName);
  if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && number >= listing->first && number <= listing->last)
    listing->numbers.push_back(number);
  return TRUE;
}

}  // namespace

BOOL CImageStore::Open(CWynLng* language, HWND owner, LPCSTR currentDirectory, LPCSTR settingsPath) {
  m_pLng = language;
  m_hOwner = owner;
  m_nDocument = 0;
  m_nCount = 0;
  m_szDocumentFolder[0] = 0;
  if (!FormatPath(m_szSettingsPath, "%s", settingsPath != nullptr ? settingsPath : "")) return FALSE;
  // Every path of the store must fit: the longest is a result file of a document or of "Default".
  if (!FormatPath(m_szImagesFolder, "%s\\Images", currentDirectory != nullptr ? currentDirectory : "") ||
      std::strlen(m_szImagesFolder) + kDocumentName + imagestore::kNumberedName >= MAX_PATH) {
    m_szImagesFolder[0] = 0;
    return FALSE;
  }
  if (!CreateDirectoryA(m_szImagesFolder, nullptr) && !FolderExists(m_szImagesFolder)) {
    m_szImagesFolder[0] = 0;
    return FALSE;
  }
  return TRUE;
}

int CImageStore::OpenDocument(HWND owner, int index) {
  m_nDocument = 0;
  m_nCount = 0;
  m_Extensions = {};
  m_TempExtension = {};
  m_szDocumentFolder[0] = 0;
  if (m_szImagesFolder[0] == 0 || index < 0 || index >= 99999999) return 0;
  FormatPath(m_szDocumentFolder, "%s\\%08lu", m_szImagesFolder, static_cast<unsigned long>(index) + 1);
  if (!CreateDirectoryA(m_szDocumentFolder, nullptr) && !FolderExists(m_szDocumentFolder)) {
    m_szDocumentFolder[0] = 0;
    return 0;
  }
  m_nDocument = index + 1;
  const int highest = ListImages(m_szDocumentFolder, &m_Extensions);
  bool missing = false;
  for (int i = 0; i < highest && !missing; ++i) missing = m_Extensions[static_cast<size_t>(i)][0] == 0;
  Pack(highest);
  if (missing && m_pLng != nullptr) m_pLng->MessageBox(owner, kTextPacked, MB_OK);
  return m_nCount;
}

int CImageStore::ListImages(const char* folder, ExtensionTable* table) {
  char pattern[MAX_PATH];
  if (!FormatPath(pattern, "%s\\????????.???", folder)) return 0;
  Listing listing{table, 0};
  ListFiles(pattern, &listing, TakeImage);
  return listing.highest;
}

bool CImageStore::Pack(int highest) {
  int next = 0;
  bool stopped = false;
  for (int i = 0; i < highest; ++i) {
    if (m_Extensions[static_cast<size_t>(i)][0] == 0) continue;
    if (i != next) {
      RemoveStaleResult(next + 1);
      m_nCount = highest;  // MoveFiles works within the images found
      if (!MoveFiles(i, next)) {
        stopped = true;
        break;
      }
    }
    ++next;
  }
  // The images that did not move stay on disk at their numbers; the next opening finds them.
  for (int i = next; i < highest; ++i) m_Extensions[static_cast<size_t>(i)] = {};
  if (!stopped) RemoveStaleResults(next + 1, highest);
  m_nCount = next;
  return !stopped;
}

bool CImageStore::ImagePath(int number, const char* extension, char (&path)[MAX_PATH]) const {
  if (m_nDocument == 0 || number < 0 || number > kMaxImages) return false;
  return FormatPath(path, "%s\\%08lu.%s", m_szDocumentFolder, static_cast<unsigned long>(number), extension);
}

bool CImageStore::ResultPath(int number, char (&path)[MAX_PATH]) const {
  if (m_nDocument == 0 || number < 0 || number > kMaxImages) return false;
  return FormatPath(path, "%s\\%08lu.INI", m_szDocumentFolder, static_cast<unsigned long>(number));
}

CImageStore::Extension& CImageStore::EntryOf(int index) {
  return index < 0 ? m_TempExtension : m_Extensions[static_cast<size_t>(index)];
}

void CImageStore::RemoveStaleResult(int number) {
  char path[MAX_PATH];
  if (!ResultPath(number, path)) return;
  if (m_pLng != nullptr)
    m_pLng->DeleteFile(m_hOwner, path, FALSE);
  else
    DeleteFileA(path);
}

void CImageStore::RemoveStaleResults(int first, int last) {
  char pattern[MAX_PATH];
  if (first > last || !FormatPath(pattern, "%s\\????????.???", m_szDocumentFolder)) return;
  ResultListing listing{first, last, {}};
  ListFiles(pattern, &listing, TakeResult);
  for (int number : listing.numbers) RemoveStaleResult(number);
}

BOOL CImageStore::GetImage(int index, LPSTR path, LPSTR name, DWORD* size) const {
  if (index < 0 || index >= m_nCount) return FALSE;
  char image[MAX_PATH], result[MAX_PATH];
  if (!ImagePath(index + 1, m_Extensions[static_cast<size_t>(index)].data(), image) || !ResultPath(index + 1, result))
    return FALSE;
  if (path != nullptr) std::memcpy(path, image, std::strlen(image) + 1);
  if (name != nullptr) ReadImageName(result, name);
  if (size != nullptr) *size = ReadImageSize(result);
  return TRUE;
}

BOOL CImageStore::GetExtension(int index, LPSTR extension) const {
  if (index < 0 || index >= m_nCount) return FALSE;
  std::memcpy(extension, m_Extensions[static_cast<size_t>(index)].data(), 4);
  return TRUE;
}

LPCSTR CImageStore::GetResultFile(int index) {
  if (index < 0 || index >= kMaxImages || !ResultPath(index + 1, m_szResultFile)) m_szResultFile[0] = 0;
  return m_szResultFile;
}

BOOL CImageStore::AppendImage(LPSTR path, LPCSTR extension) {
  if (m_nCount >= kMaxImages || m_nDocument == 0 || !imagestore::IsImageExtension(extension)) return FALSE;
  char base[MAX_PATH];
  if (!FormatPath(base, "%s\\%08lu", m_szDocumentFolder, static_cast<unsigned long>(m_nCount) + 1)) return FALSE;
  std::memcpy(m_Extensions[static_cast<size_t>(m_nCount)].data(), extension, 4);
  ++m_nCount;
  std::memcpy(path, base, std::strlen(base) + 1);
  return TRUE;
}

BOOL CImageStore::DeleteFiles(HWND owner, int index, BOOL withImage) {
  if (index < 0 || index >= m_nCount || m_pLng == nullptr) return FALSE;
  char image[MAX_PATH], result[MAX_PATH];
  if (!ImagePath(index + 1, m_Extensions[static_cast<size_t>(index)].data(), image) || !ResultPath(index + 1, result))
    return FALSE;
  BOOL ok = TRUE;
  if (withImage && !m_pLng->DeleteFile(owner, image, TRUE)) {
    // An image that stays keeps its result file.
    if (GetFileAttributesA(image) != INVALID_FILE_ATTRIBUTES) return FALSE;
    ok = FALSE;
  }
  if (!m_pLng->DeleteFile(owner, result, FALSE)) ok = FALSE;
  return ok;
}

BOOL CImageStore::MoveFiles(int from, int to) {
  if (from < -1 || to < -1 || from >= m_nCount || to >= m_nCount) return FALSE;
  if (from == to) return TRUE;
  Extension& source = EntryOf(from);
  if (source[0] == 0) return FALSE;
  char fromImage[MAX_PATH], toImage[MAX_PATH], fromResult[MAX_PATH], toResult[MAX_PATH];
  if (!ImagePath(from + 1, source.data(), fromImage) || !ImagePath(to + 1, source.data(), toImage) ||
      !ResultPath(from + 1, fromResult) || !ResultPath(to + 1, toResult))
    return FALSE;
  if (!MoveFileA(fromImage, toImage)) return FALSE;
  bool moved = true;
  if (GetFileAttributesA(fromResult) != INVALID_FILE_ATTRIBUTES && !MoveFileA(fromResult, toResult)) {
    // The image goes back to its result file; should that fail too, the table follows the image.
    moved = false;
    if (MoveFileA(toImage, fromImage)) return FALSE;
  }
  EntryOf(to) = source;
  source = {};
  return moved;
}

BOOL CImageStore::DeleteImage(HWND owner, int index) {
  if (index < 0 || index >= m_nCount) return FALSE;
  CPleaseWaitDialog wait(owner, m_pLng);
  char image[MAX_PATH];
  if (!ImagePath(index + 1, m_Extensions[static_cast<size_t>(index)].data(), image)) return FALSE;
  BOOL ok = DeleteFiles(wait.GetOwner(), index, TRUE);
  // An image that could not go leaves the document as it was.
  if (!ok && GetFileAttributesA(image) != INVALID_FILE_ATTRIBUTES) return FALSE;
  m_Extensions[static_cast<size_t>(index)] = {};
  for (int i = index + 1; i < m_nCount; ++i) {
    if (!MoveFiles(i, i - 1)) {
      // The gap stays at i - 1: the images before it are counted, the others stay on disk.
      for (int j = i - 1; j < m_nCount; ++j) m_Extensions[static_cast<size_t>(j)] = {};
      m_nCount = i - 1;
      return FALSE;
    }
  }
  --m_nCount;
  return ok;
}

BOOL CImageStore::DeleteAll(HWND owner) {
  CPleaseWaitDialog wait(owner, m_pLng);
  const int highest = m_nCount;
  BOOL ok = TRUE;
  for (int i = highest - 1; i >= 0; --i) {
    char image[MAX_PATH];
    if (!DeleteFiles(wait.GetOwner(), i, TRUE)) ok = FALSE;
    if (!ImagePath(i + 1, m_Extensions[static_cast<size_t>(i)].data(), image) ||
        GetFileAttributesA(image) == INVALID_FILE_ATTRIBUTES)
      m_Extensions[static_cast<size_t>(i)] = {};
  }
  // The images that could not go move down to the first numbers and stay counted.
  Pack(highest);
  return ok;
}

BOOL CImageStore::MoveImage(HWND owner, int from, int to) {
  if (from < 0 || to < 0 || from >= m_nCount || to >= m_nCount) return FALSE;
  if (from == to) return TRUE;
  CPleaseWaitDialog wait(owner, m_pLng);
  // Image `from` waits at the temporary position while the ones between shift towards its place.
  std::vector<std::pair<int, int>> steps;
  steps.emplace_back(from, -1);
  if (to < from)
    for (int i = from - 1; i >= to; --i) steps.emplace_back(i, i + 1);
  else
    for (int i = from + 1; i <= to; ++i) steps.emplace_back(i, i - 1);
  steps.emplace_back(-1, to);
  for (size_t done = 0; done < steps.size(); ++done) {
    if (MoveFiles(steps[done].first, steps[done].second)) continue;
    for (size_t k = done; k-- > 0;) MoveFiles(steps[k].second, steps[k].first);
    return FALSE;
  }
  return TRUE;
}

void CImageStore::OnNotify(UINT code, LPARAM value) {
  if (code == kNotifyLanguage) m_pLng = reinterpret_cast<CWynLng*>(value);
}
