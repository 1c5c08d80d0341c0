// The private window messages that the scan demo's windows exchange, and the setting codes that
// the view broadcasts to every child window with WM_WYN_SETTING (lParam carries the value).
#pragma once

#include "afx/windows.h"

// wParam: a setting code below, or the id of a command just executed (lParam 0); every CWynWnd
// re-sends it to all its descendants.
constexpr UINT WM_WYN_SETTING = 0x465;
// Scan bar -> parent: lParam the new position in the document.
constexpr UINT WM_WYN_NAVIGATE = 0x466;
// Parent -> CWynWnd, re-sent to all descendants: lParam the menu object about to open.
constexpr UINT WM_WYN_INITMENU = 0x467;
// Image window messages: lParam the image window's id unless said otherwise.
constexpr UINT WM_WYN_CAPTIONDBLCLK = 0x468;
constexpr UINT WM_WYN_IMAGEPROPS = 0x469;
constexpr UINT WM_WYN_TOOLCLICK = 0x46a;  // wParam the tool number, lParam the overlay's id
constexpr UINT WM_WYN_DELETEIMAGE = 0x46b;
constexpr UINT WM_WYN_MOVEIMAGE = 0x46c;
constexpr UINT WM_WYN_PRINTIMAGE = 0x46d;
constexpr UINT WM_WYN_SAMEPOSITION = 0x46e;
constexpr UINT WM_WYN_DISPLAYMODE = 0x46f;  // wParam command 200..204 or 207
constexpr UINT WM_WYN_ZOOMRECT = 0x470;     // wParam points to the dragged rectangle
constexpr UINT WM_WYN_COPYRECT = 0x471;     // wParam points to the dragged rectangle
constexpr UINT WM_WYN_SETFIT = 0x472;       // lParam the fit mode
constexpr UINT WM_WYN_ROTATE = 0x477;       // wParam 1, 2, 3: 90, 180, 270 degrees
constexpr UINT WM_WYN_IMAGERECT = 0x478;    // wParam points to a rectangle in image pixels
constexpr UINT WM_WYN_MARKPOS = 0x479;      // wParam x, lParam y in image pixels, or -1
constexpr UINT WM_WYN_IMAGECLICK = 0x47a;
// Tool button -> its bar: wParam a WynButtonState code, lParam the command id (0 for MouseMoved).
constexpr UINT WM_WYN_BUTTONSTATE = 0x52c;

enum WynButtonState : WPARAM {
  kButtonQuery = 0,        // pressed: is this button's own drop-down menu open? (non-zero: yes)
  kButtonDropDown = 1,     // a drop-down button was pressed
  kButtonMouseMoved = 2,   // the mouse moved over a button
};

// Setting codes (wParam of WM_WYN_SETTING).
enum WynSetting : UINT {
  kSetToolBar = 2000,        // tool bar shown (0, 1)
  kSetMenuBar = 2001,        // menu bar shown (0, 1)
  kSetTextMode = 2002,       // text mode of the bar buttons (0 image, 1 text, 2 both)
  kSetFullMenu = 2003,       // full menu (0, 1)
  kSetFont = 2004,           // font handle for texts
  kSetMagnifierPercent = 2005,
  kSetZoom = 2006,           // pointer to the zoom (double)
  kSetScrollPosition = 2007, // pointer to the scroll position (two ints)
  kSetKeyPressed = 2008,
  kSetCaptionFont = 2009,    // font handle for image captions
  kSetMagnifierCorner = 2010,
  kSetMagnifierSquare = 2011,
  kSetLanguage = 2012,       // pointer to the language manager: the language changed
  kSetWhatsThis = 2013,      // What's This? mode on (1) or off (0)
  kSetSmallIcons = 298,
  kSetLargeIcons = 299,
};
