// The small utilities the scan demo's parts share: locale formatting, work-area and text metrics,
// file tests, the program's own wildcard matcher and file lister, dialog helpers, the relay of a
// message to child windows, and a few drawing routines.
#pragma once

#include "afx/windows.h"

class CException;

// A message sent to every child window by RelayToChildren (the enumeration's parameter points to it).
struct RelayMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
BOOL RelayToChildren(HWND child, LPARAM relayMessage);

// The value with two decimals, the point replaced by the user's decimal separator. `out` holds
// 64 bytes; a longer text is cut.
void FormatDecimal(LPSTR out, double value);
// The value's digits with the user's thousands separator before every group of the user's group
// size, counted from the right; a group size of 0 or an empty separator leaves them plain.
// `out` holds 64 bytes; a longer text is cut.
void FormatThousands(LPSTR out, unsigned long value);

int GetWorkAreaLeft();
int GetWorkAreaTop();
int GetWorkAreaRight();
int GetWorkAreaBottom();
int GetWorkAreaWidth();
int GetWorkAreaHeight();
// The width of the text (length -1: all of it) in the device context's font.
int GetTextWidth(HDC hdc, LPCSTR text, int length);
// More than 256 colours: the screen reports NUMCOLORS as -1.
BOOL HasManyColors();
BOOL IsWindowShownAndEnabled(HWND window);

BOOL FileExists(LPCSTR path);
BOOL FolderExists(LPCSTR path);
void ClearReadOnly(LPCSTR path);
BOOL PointInRect(int x, int y, int left, int top, int right, int bottom);
// The current directory without a trailing backslash.
void GetCurrentDir(LPSTR buffer, DWORD size);
// The 16-bit error code of a dispatch exception (its own code, else the low 16 bits of its status
// code); 0 for any other exception.
WORD GetDispatchErrorCode(const CException* exception);
// "%u.%u.%u" product and file versions and the "%u.%u" short product version from the file's fixed
// version information; FALSE with all three empty when there is none. Each output holds 64 bytes.
BOOL GetFileVersionStrings(LPCSTR file, LPSTR productVersion, LPSTR fileVersion, LPSTR shortProductVersion);
BOOL IsButtonOn(HWND dialog, int id);
// The highest index i from count - 1 down to 1 whose button is set, else 0.
int GetSelectedRadio(HWND dialog, int firstId, int count);
// The position of the first '&' (removed from the text when asked), or -1.
int FindMnemonic(LPSTR text, BOOL remove);
void SwapInts(int* a, int* b);
// Deletes the object when there is one and sets the handle to null.
void DeleteGdiObject(HGDIOBJ* object);

// A dotted blue rectangle drawn with R2_NOTXORPEN: drawing it twice removes it.
void DrawFocusFrame(HWND window, const RECT& rect);
// The text drawn transparently in the colour, the character at `index` (when >= 0) underlined
// one pixel below the font's ascent.
void DrawMnemonicText(HDC hdc, COLORREF color, int x, int y, LPCSTR text, int index);

// "?" matches one character, "*" any run (none included), every other character itself (case
// counts); the whole text must be matched.
BOOL WildcardMatch(LPCSTR pattern, LPCSTR text);
// Calls the callback for each entry of the pattern's folder whose name matches the pattern's file
// part by WildcardMatch, until it returns FALSE.
using ListFilesCallback = BOOL (*)(void* context, const WIN32_FIND_DATAA& entry);
void ListFiles(LPCSTR pattern, void* context, ListFilesCallback callback);
