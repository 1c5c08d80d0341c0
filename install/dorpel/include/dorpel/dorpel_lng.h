// The remover's reduced build of the demo's language manager: the texts of one language from the
// demo's own language file in the install folder ("Lng0100\<language>\Strings.txt", lines
// "<id>,<text>"), else the remover's string table; message boxes titled with text 130; and the
// demo's file and folder deletion routines reporting through them.
#pragma once

#include <string>

#include "WynFiles.h"
#include "WynLng.h"
#include "afx/windows.h"

namespace dorpel {

class CWynLng {
 public:
  CWynLng() = default;
  ~CWynLng();
  CWynLng(const CWynLng&) = delete;
  CWynLng& operator=(const CWynLng&) = delete;

  // Reads "%s\Lng%02u%02u\%s\Strings.txt" of the install folder, the version's major and minor
  // and the language name; a file that does not open leaves the string table in use.
  void Create(HWND owner, LPCSTR installFolder, LPCSTR language, DWORD version);
  // From the string table while no text was read, else from the file's texts only (a missing id
  // gives an empty text). The length copied, cut to the buffer.
  int GetText(UINT id, LPSTR buffer, int size) const;
  // The text of `id` to use as a format: the file's text only when its conversions are those of
  // the string table's text of the same id, else the string table's.
  std::string GetFormat(UINT id) const;
  // A text read for `id` used as a format in place of `builtIn`, under the same rule.
  std::string FormatOr(UINT id, const char* builtIn) const;
  bool HasTexts() const { return m_pTexts != nullptr; }
  // Title: text 130; body: GetFormat(id) formatted with the arguments (1024 bytes).
  int MessageBox(HWND owner, UINT id, UINT type, ...) const;

  // The message of the deletion routines (WynFiles.h), in this language.
  wynfiles::Ask Ask(HWND owner) const;

 private:
  std::string BuiltIn(UINT id) const;

  HWND m_hOwner = nullptr;
  DWORD m_dwVersion = 0;
  CWynLngText* m_pTexts = nullptr;
};

// The one language manager of the remover, for the control relabelling callback.
extern CWynLng* g_pLng;

}  // namespace dorpel
