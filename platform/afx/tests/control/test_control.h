// A control for the containment tests: the in-process module "PelmoAfxTestControl" with one class.
//   any dispid from 1 to 99: a property of any type; a get before the first put is
//     DISP_E_MEMBERNOTFOUND
//   100 (put VT_I4 n): raises event n: events 1 and 3 without arguments, event 2 with a 16-bit
//     code 5 and the text "five" by reference; the sink's answer is kept as property 52 (VT_I4) and
//     the code and text after the event as properties 50 and 51
//   101 (method): fails with the control's own code 7 and the text "seven"
//   102 (method): fails with the status code 0x800A4E27 (its low 16 bits 20007) and no text
// Its events come through the connection point of DIID_TestControlEvents.
#pragma once

#include "com/guid.h"

inline constexpr CLSID CLSID_TestControl = com::Guid("{3C5A8E21-7D4B-4F09-B6A2-91E0C7D35B48}");
inline constexpr IID DIID_TestControlEvents = com::Guid("{3C5A8E22-7D4B-4F09-B6A2-91E0C7D35B48}");
inline constexpr char16_t kTestControlModule[] = u"PelmoAfxTestControl.dll";

// The module's export: the number of its live controls.
using TestControlLiveFunc = int (*)();
