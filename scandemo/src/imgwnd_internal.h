// What the image window, its overlay and the magnifier share: the view control's creation
// settings, the view of an image window's part, and the dispatch failures they drop.
#pragma once

#include "WynView.h"
#include "afx/afxwin.h"

namespace scandemo {

// The settings every view control gets when it is created, in the control's order: the file
// (empty for a display), no command, the options of a display, the saturation flags, and the
// button-shadow back colour.
void ApplyViewCreationSettings(CWynView& view, LPCSTR file, BOOL option34, BOOL xSaturation, BOOL ySaturation);

// Runs the calls; a dispatch failure inside them is dropped and reported as false.
template <class Calls>
bool TryControl(Calls calls) {
  try {
    calls();
    return true;
  } catch (CException* e) {
    e->Delete();
    return false;
  }
}

// The beep of a refused rectangle.
inline void RefuseBeep() { MessageBeep(0xFFFFFFFF); }

}  // namespace scandemo
