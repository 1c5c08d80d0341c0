// Drawing helpers the program's painting code shares.
#pragma once

#include "afx/windows.h"

namespace scandemo {

// A one-pixel solid line from (x1, y1) up to, not including, (x2, y2).
void DrawLine(HDC hdc, int x1, int y1, int x2, int y2, COLORREF color);
// The rectangle filled with the colour.
void FillSolid(HDC hdc, const RECT& r, COLORREF color);
// The program's bitmap resource with its four system colours mapped: RGB(128, 0, 0) to the button
// highlight, RGB(128, 128, 0) to `background`, RGB(0, 128, 128) to the button shadow and
// RGB(128, 0, 128) to the 3-D dark shadow; null when the resource is missing.
HBITMAP LoadCommandBitmap(int id, COLORREF background);

}  // namespace scandemo
