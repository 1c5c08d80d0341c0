// The image store: the pages of the open document as numbered files "Images\<document>\<n>.<ext>"
// (n in eight digits, 1 .. count without gaps, at most 10000) under the program's folder, each
// beside its result file "<n>.INI" (ResultFile.h). The store knows numbers and extensions only;
// the imaging controls write and read the image data.
//
// Opening a document packs the numbering that files removed behind the store's back left open.
// Pages are appended by scans, imported from files, copied from the demonstration images in
// "Images\Default", deleted (the gap closed by renaming), moved, and copied to a folder.
//
// Every path holds at most 259 characters: an operation whose path would not fit fails instead.
// A failed rename never loses a page: the store counts the images before the first gap and the
// others stay on disk, where the next opening finds them again. Messages go through the language
// manager; the long operations show the "Please wait ..." dialog.
#pragma once

#include <array>

#include "afx/windows.h"

class CWynLng;

class CImageStore {
 public:
  static constexpr int kMaxImages = 10000;
  // The notification that hands over a new language manager (as the value).
  static constexpr UINT kNotifyLanguage = 2012;

  CImageStore() = default;
  virtual ~CImageStore() = default;
  CImageStore(const CImageStore&) = delete;
  CImageStore& operator=(const CImageStore&) = delete;

  // Keeps the language manager, the owner and the settings path; forms "<directory>\Images" and
  // makes it. FALSE when the store's paths would not fit or the folder cannot be made.
  virtual BOOL Open(CWynLng* language, HWND owner, LPCSTR currentDirectory, LPCSTR settingsPath);
  // Opens document index + 1 (making its folder), finds its images and packs gaps in their
  // numbering (text 533; text 532 when a rename fails); returns the count.
  int OpenDocument(HWND owner, int index);

  int GetCount() const { return m_nCount; }
  // FALSE when the index is outside 0 .. count - 1. `path` holds 260 bytes; the result file's
  // [Image] Name (31 bytes) and Size when asked.
  BOOL GetImage(int index, LPSTR path, LPSTR name, DWORD* size) const;
  // The three characters and the end (4 bytes).
  BOOL GetExtension(int index, LPSTR extension) const;
  // The result file of image index + 1, in a buffer shared by every caller until the next call;
  // empty outside 0 .. 9999.
  LPCSTR GetResultFile(int index);
  // count + 1 while the store has room, else -1.
  int NextNumber() const { return m_nCount < kMaxImages ? m_nCount + 1 : -1; }
  // Counts a new image with the extension (three letters or digits) and gives its path without
  // extension (260 bytes); FALSE when the store is full or the extension is refused.
  BOOL AppendImage(LPSTR path, LPCSTR extension);

  // Deletes image index + 1 (when asked) and then its result file: a missing image is reported
  // (text 802), a missing result file is no error, a file that cannot go asks Retry or Cancel
  // (text 806). An image that stays keeps its result file.
  BOOL DeleteFiles(HWND owner, int index, BOOL withImage);
  // Renames image from + 1 and its result file to number to + 1 (index -1: the temporary number
  // 0). Both go or neither does; a rename never replaces a file. The extensions follow.
  BOOL MoveFiles(int from, int to);

  // Deletes one image and closes the gap. A failure leaves the images before the gap counted.
  BOOL DeleteImage(HWND owner, int index);
  // Deletes every image; the images that could not go are packed and stay counted.
  BOOL DeleteAll(HWND owner);
  // Moves image `from` to position `to`, the ones between shifting by one. A failed rename undoes
  // the ones done before it.
  BOOL MoveImage(HWND owner, int from, int to);
  // Appends the demonstration images of "Images\Default"; FALSE only when they did not all fit.
  BOOL LoadDefaultImages(HWND owner);
  // Appends the image files the user picks; FALSE only when they did not all fit.
  BOOL ImportFiles(HWND owner);
  // Copies every image and its result file to a folder the user picks; FALSE when the folder is
  // refused or the user cancels a failed copy.
  BOOL SaveToFolder(HWND owner);

  // Code 2012: the language manager (value) replaces the one held.
  void OnNotify(UINT code, LPARAM value);

  LPCSTR GetImagesFolder() const { return m_szImagesFolder; }
  LPCSTR GetDocumentFolder() const { return m_szDocumentFolder; }

 private:
  using Extension = std::array<char, 4>;
  using ExtensionTable = std::array<Extension, kMaxImages>;

  // Paths of number n (0 the temporary position) of the document; false when they do not fit.
  bool ImagePath(int number, const char* extension, char (&path)[MAX_PATH]) const;
  bool ResultPath(int number, char (&path)[MAX_PATH]) const;
  // The extension of index (-1: the temporary position).
  Extension& EntryOf(int index);
  // Finds the numbered images of a folder; the highest number found.
  static int ListImages(const char* folder, ExtensionTable* table);
  // Moves the images of the table down over the empty entries (one pass); a rename that fails
  // ends the pass. The count becomes the number of images before the first that did not move.
  bool Pack(int highest);
  // Removes the image's result file when it is left from an earlier image at that number.
  void RemoveStaleResult(int number);
  // The same for every result file numbered first .. last, found by one listing.
  void RemoveStaleResults(int first, int last);
  // Copies the file and, when the source has one, its result file to a new number of this store.
  bool AddImage(const char* source, const char* sourceResult, const char* extension);
  bool ImportOne(const char* path, const char* fileName);
  bool CopyWithRetry(HWND owner, const char* from, const char* to);

  CWynLng* m_pLng = nullptr;
  HWND m_hOwner = nullptr;
  char m_szSettingsPath[MAX_PATH] = {};
  char m_szImagesFolder[MAX_PATH] = {};
  char m_szDocumentFolder[MAX_PATH] = {};
  char m_szResultFile[MAX_PATH] = {};
  int m_nDocument = 0;  // 1-based; 0 while no document is open
  int m_nCount = 0;
  ExtensionTable m_Extensions{};
  Extension m_TempExtension{};
};
