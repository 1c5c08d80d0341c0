// What the program's own window classes share: the module of their resources, the registration
// of their plain window classes and the height of a font.
#pragma once

#include "afx/afxwin.h"

namespace scandemo {

HINSTANCE Program();
// Registers a class with the default window procedure, the arrow cursor (or none) and no
// background; an existing class counts as success.
BOOL RegisterPlainClass(LPCSTR name, UINT style, BOOL arrowCursor = TRUE);
// The font's text height (the device context's own font when null).
int FontHeight(HDC hdc, HFONT font);

}  // namespace scandemo
