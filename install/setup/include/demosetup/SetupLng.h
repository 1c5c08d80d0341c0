// The installer's reduced language manager: texts by id from a language section of ".\Setup.INI"
// (current folder) or, when the section has no text "1", from the program's string table;
// message boxes whose title and body come through the same lookup; and the file and folder
// deletion routines, which clear the hidden and read-only attributes before they delete and ask
// Retry or Cancel (texts 806, 807) when a deletion fails.
//
// A text from "Setup.INI" serves as a format (message boxes, the dialog's lines) only when its
// conversions are those of the built-in text of the same id; otherwise the built-in text is used,
// so that a translation can never make the formatting read arguments that are not there.
#pragma once

#include <cstdarg>
#include <string>

#include "afx/windows.h"

class CWynLngText;

namespace setupdemo {

class CWynLng {
 public:
  // The section "<language>_<major>_<minor>" of ".\Setup.INI" (major and minor two digits each,
  // from the high and low 16 bits of the version). A section without a non-empty key "1" loads
  // nothing (and is left in the file, empty when it was missing).
  CWynLng(HWND owner, LPCSTR language, DWORD version);
  ~CWynLng();
  CWynLng(const CWynLng&) = delete;
  CWynLng& operator=(const CWynLng&) = delete;

  void SetOwner(HWND owner) { m_hOwner = owner; }
  // The language version: major in the high 16 bits, minor in the low 16 bits.
  DWORD Version() const { return m_dwVersion; }
  // Whether texts were loaded from "Setup.INI".
  bool HasTexts() const { return m_pTexts != nullptr; }
  // The text's length; 0 with an empty text when there is none (with texts loaded, an id that
  // none of them has is empty: there is no fallback to the string table then).
  int GetText(UINT id, LPSTR buffer, int size) const;
  // The text of `id` to use as a format: the loaded text when its conversions are the built-in
  // text's (or when it is empty), else the built-in text.
  int GetFormat(UINT id, LPSTR buffer, int size) const;
  // Title text 128, body GetFormat(id) formatted with the arguments (at most 1024 bytes).
  int MessageBox(UINT id, UINT type, ...) const;
  // Asks Retry or Cancel with the message; true for Retry. `tries` counts the Retries of one
  // failure: after kMaxRetries of them the next failure counts as Cancel, so that a run nobody
  // answers (a silent one) never retries for ever.
  static constexpr int kMaxRetries = 20;
  bool AskRetry(int* tries, UINT id, ...) const;

  // TRUE when the file is gone (a missing file counts as gone); FALSE after Cancel.
  BOOL DeleteFile(LPCSTR path) const;
  // The same for an empty folder; `silent` gives up at once, without a message.
  BOOL RemoveFolder(LPCSTR path, BOOL silent) const;
  // Deletes the folder's files (never one named "Dorpel.exe"), with `removeSubfolders` its
  // sub-folders too, and with both flags the folder itself; stops at the first failure. A link
  // goes as an entry of its own; what it points to is never walked nor touched.
  BOOL DeleteFolderTree(LPCSTR folder, BOOL removeFolder, BOOL removeSubfolders) const;

 private:
  void LoadTexts(const std::string& section);
  int MessageBoxV(UINT id, UINT type, va_list args) const;

  HWND m_hOwner;
  DWORD m_dwVersion;
  CWynLngText* m_pTexts = nullptr;
};

}  // namespace setupdemo
