// Pictures of windows. A window tree is painted as it would appear on screen: the standard and
// common controls with painters of their own, owner-drawn items through WM_DRAWITEM, and every
// other window through WM_ERASEBKGND and WM_PAINT with the GDI calls it makes.
#pragma once

#include <string>

#include "afx/wingdi.h"
#include "afx/winuser.h"

namespace afx {

// The window with its descendants, its visible owned popups (menus, tool tips) and dropped lists,
// as a new bitmap of the window's size. A window that is not shown is painted as if it were.
HBITMAP RenderWindow(HWND hwnd);
// The screen with every visible top-level window.
HBITMAP RenderScreen();

bool SavePng(HBITMAP bitmap, const std::string& path);
HBITMAP LoadPng(const std::string& path);
bool RenderWindowToPng(HWND hwnd, const std::string& path);

// The share of pixels (0..1) whose colour channels differ by more than `tolerance`; 1 when the
// sizes differ or a bitmap is missing.
double PictureDifference(HBITMAP a, HBITMAP b, int tolerance);

}  // namespace afx
