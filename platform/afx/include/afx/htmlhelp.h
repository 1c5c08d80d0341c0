// HTML Help. There is no help viewer here: every call is recorded (afx::HtmlHelpRequests) for
// tests, with what a text popup would show, and nothing is shown.
#pragma once

#include <string>
#include <vector>

#include "afx/wingdi.h"
#include "afx/winuser.h"

#define HH_DISPLAY_TOPIC 0x0000u
#define HH_DISPLAY_TOC 0x0001u
#define HH_DISPLAY_INDEX 0x0002u
#define HH_DISPLAY_SEARCH 0x0003u
#define HH_DISPLAY_TEXT_POPUP 0x000Eu
#define HH_HELP_CONTEXT 0x000Fu
#define HH_CLOSE_ALL 0x0012u

// The description of a text popup (HH_DISPLAY_TEXT_POPUP): a string resource of `hinst` (or of the
// help file when `hinst` is null) or the text itself, at a point of the screen, in two colours
// (-1: the system's), with margins, in a font named "face, size, charset, BOLD ITALIC ...".
struct HH_POPUP {
  int cbStruct;
  HINSTANCE hinst;
  UINT idString;
  LPCSTR pszText;
  POINT pt;
  COLORREF clrForeground;
  COLORREF clrBackground;
  RECT rcMargins;
  LPCSTR pszFont;
};

// The help window would be the result; with no viewer it is null.
HWND HtmlHelpA(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

namespace afx {

struct HtmlHelpRequest {
  HWND caller = nullptr;
  std::string file;  // empty for a null file
  UINT command = 0;
  DWORD_PTR data = 0;  // as passed; for a text popup the fields below are what it pointed to
  bool popup = false;
  HINSTANCE popupInstance = nullptr;
  UINT popupStringId = 0;
  std::string popupText;
  POINT popupPoint{0, 0};
  COLORREF popupForeground = 0, popupBackground = 0;
  RECT popupMargins{0, 0, 0, 0};
  std::string popupFont;
};
std::vector<HtmlHelpRequest> HtmlHelpRequests();
void ClearHtmlHelpRequests();

}  // namespace afx
