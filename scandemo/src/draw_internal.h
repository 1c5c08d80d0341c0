// Drawing helpers the program's painting code shares.
#pragma once

#include "afx/windows.h"

namespace scandemo {

// A one-pixel solid line from (x1, y1) up to, not including, (x2, y2).
void DrawLine(HDC hdc, int x1, int y1, int x2, int y2, COLORREF color);

}  // namespace scandemo
