// The language manager: the languages installed in folders beside the program, the texts of the
// chosen one by number (English from the program's string table), its keyboard shortcut letters,
// help files per language, owner-drawn menus whose texts come from it, message boxes with its
// texts, and the file and folder deletion routines that report in its language.
//
// A language folder "Lng<major><minor>\<name>" of the current directory holds "Strings.txt" (lines
// "<id>,<text>", complete with 317 lines, line 129 the name shown in the language menu), the flag
// pictures "16Small.bmp", "256Small.bmp", "16Large.bmp", "256Large.bmp" and the help file
// "ZYXDemo<name>.chm". A folder whose file is incomplete or lacks a 16-colour flag is not offered.
// Only an offered language's folder is ever read, so a name from the settings file never becomes
// a path. A language's text is used as a format only when its conversions are those of the
// English text of the same number; otherwise the English text is used.
#pragma once

#include <string>

#include "afx/windows.h"

// One text of the current language, in a singly linked list (new texts in front).
class CWynLngText {
 public:
  // The text as written in "Strings.txt": "\n", "\r" and "\\" become a line feed, a carriage
  // return and one backslash; a backslash before anything else stays.
  CWynLngText(CWynLngText* next, DWORD id, const char* escapedText);
  static std::string Unescape(const char* text);

  CWynLngText* m_pNext;
  DWORD m_dwId;
  std::string m_Text;
};

// Whether a translated text may serve as a format in place of the built-in one: its conversions
// ("%s", "%lu", "%*d" ...) are those of the built-in text, in the same order.
bool SameConversions(const char* text, const char* builtIn);

class CWynLng {
 public:
  static constexpr int kMaxLanguages = 30;
  static constexpr int kMaxMenuEntries = 200;
  static constexpr int kMenuTextSize = 100;  // 99 characters and the end
  static constexpr UINT kFirstLanguageCommand = 340;
  static constexpr UINT kListBoxId = 2218;

  CWynLng();
  ~CWynLng();
  CWynLng(const CWynLng&) = delete;
  CWynLng& operator=(const CWynLng&) = delete;

  // Collects the languages and selects the named one (version 0x10000 reads "Lng0100"); FALSE
  // only when the hidden list box that sorts the folder names cannot be made.
  BOOL Create(HWND owner, LPCSTR language, DWORD version);
  // Makes the offered language with that folder name (without regard to case) current, English
  // when none has it; loads its texts and shortcuts and sets its help path.
  void SetLanguage(LPCSTR folder);
  // Language `index` becomes current; its folder name (for [Screen] Language) goes to `folder`,
  // which holds 260 bytes.
  void SelectLanguage(int index, LPSTR folder);
  // The text's length; 0 (and an empty text) when there is none. Ids 340..369 are the languages'
  // menu texts.
  int GetText(UINT id, LPSTR buffer, int size);
  // The text of `id` to use as a format with the arguments of the English text.
  int GetFormat(UINT id, LPSTR buffer, int size);
  // Flag kind 0 16Small, 1 256Small, 2 16Large, 3 256Large of the current language; null when
  // there is none.
  HBITMAP GetFlagBitmap(int kind) const;
  int GetLanguageCount() const { return m_nCount; }
  int GetLanguageIndex() const { return m_nCurrent; }
  LPCSTR GetFolderName(int index) const;
  // index = kind * 26 + letter (kind 0 letter alone, 1 Ctrl, 2 Alt): WM_COMMAND with the command
  // registered for that key, sent to the owner.
  void SendShortcut(int index);
  UINT GetShortcutCommand(int index) const;
  // Title: string 128 of the program; text: GetFormat(id) formatted with the arguments (1024 bytes).
  int MessageBox(HWND owner, UINT id, UINT type, ...);

  // The help file of the current language (260 bytes); FALSE when there is none. A missing file
  // asks (text 814) whether the English help should be used instead.
  BOOL GetHelpFile(LPSTR path);
  void ShowHelpTopic(HWND window);
  void ShowHelpContents(HWND window);
  void ShowHelpIndex(HWND window);
  void ShowContextHelp(UINT command);
  void ShowPopupHelp(HWND control, UINT stringId);

  // Makes every item of the menu (and of its submenus) owner-drawn, its item data the index of a
  // table entry holding its command (popup items: firstPopupId counting up) and its text.
  void PrepareMenu(HWND window, HMENU menu, UINT firstPopupId);
  // Shows the named menu resource as an owner-drawn popup menu; `openMenu` holds it while it is
  // shown and `iconColumnWidth` is reset for its measuring.
  void TrackMenu(LPCSTR name, int x, int y, HWND window, HMENU* openMenu, int* iconColumnWidth, UINT firstPopupId,
                 LPTPMPARAMS params);
  // Reports mnemonic letters used twice on one level of the menu.
  void CheckMenuShortcuts(HMENU menu);
  void MeasureItem(HWND window, HFONT font, int* iconColumnWidth, MEASUREITEMSTRUCT* item, UINT referenceCommand,
                   int iconSize);
  void DrawMenuItem(HWND window, HFONT font, int iconColumnWidth, DRAWITEMSTRUCT* item);
  UINT GetMenuItemCommand(int index) const;
  int GetMenuEntryCount() const { return m_nMenuEntries; }
  LPCSTR GetMenuEntryText(int index) const;

  // Clears the read-only attribute and deletes the file, asking Retry or Cancel (text 806) on
  // failure. A missing file is reported (text 802, FALSE) only when asked, else it is TRUE.
  BOOL DeleteFile(HWND owner, LPCSTR path, BOOL reportMissing);
  // The same for an empty folder (texts 803 and 807); `silent` returns FALSE at once on failure.
  BOOL RemoveFolder(HWND owner, LPCSTR path, BOOL reportMissing, BOOL silent);
  // Deletes the folder's files (never one named "Dorpel.exe"), with `removeSubfolders` its
  // sub-folders, and with both flags the folder itself; stops at the first failure. A link is
  // deleted as an entry of its own; what it points to is left alone.
  BOOL DeleteFolderTree(HWND owner, LPCSTR folder, BOOL removeFolder, BOOL removeSubfolders);

 private:
  struct Language {
    char menuText[260];
    char folder[260];
    char sortKey[260];
    HBITMAP flags[4];
  };
  struct MenuEntry {
    UINT command;
    HMENU menu;
    char text[kMenuTextSize];
  };

  void CollectLanguages();
  bool ReadLanguageFile(int slot);
  void LoadFlags(int slot);
  void SortLanguages();
  void FreeTexts();
  void LoadTexts();
  void RegisterShortcut(const char* text, int row, UINT id);
  void SetHelpPath();
  void LanguageFolderPath(LPSTR out, LPCSTR folder, LPCSTR file) const;
  void CallHelp(HWND window, UINT command, DWORD_PTR data);
  bool PrepareItems(HMENU menu, UINT* nextPopupId);
  void CheckLevel(HMENU menu);
  HBITMAP ItemPicture(const DRAWITEMSTRUCT& item, int iconColumnWidth, bool* isFlag, bool* owned) const;

  HWND m_hOwner = nullptr;
  DWORD m_dwVersion = 0;
  HWND m_hList = nullptr;
  Language m_Languages[kMaxLanguages] = {};
  int m_nCount = 0;
  int m_nCurrent = 0;
  CWynLngText* m_pTexts = nullptr;
  UINT m_Shortcuts[3][26] = {};
  char m_szHelpFolder[260] = {};
  char m_szHelpFile[260] = {};
  bool m_bHelpFits = true;  // the help path fits a path's 259 characters
  MenuEntry m_Menu[kMaxMenuEntries] = {};
  int m_nMenuEntries = 0;
  HWND m_hMenuWindow = nullptr;
};
