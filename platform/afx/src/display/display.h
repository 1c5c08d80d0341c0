// The display under the window manager. Headless (no screen: pictures and scripts) unless the
// process runs on an X server: then each shown top-level window is an X window of one connection,
// painted by the same painters as the pictures, and X input becomes the layer's input messages.
//
// The choice is made once, at the first question: live when $PELMO_DISPLAY is "x11", or when it
// is unset and $DISPLAY names a display; headless when $PELMO_DISPLAY is "none", without $DISPLAY,
// or when no X server answers.
#pragma once

#include <cstdint>

#include "afx/winuser.h"

namespace afx::detail {

// Whether windows are shown on an X server (connects at the first call).
bool DisplayLive();
// The calling thread's part of the display, run when its message loop has nothing to do: its
// top-level windows made, moved, titled, shown or hidden on the server, what the server reported
// (exposure, moves, closing, activation) applied, and changed windows painted. A thread that only
// peeks at its queue (`waiting` false) does this at most every few tens of milliseconds.
void DisplayIdle(bool waiting);
// Whether the server reported something the calling thread's DisplayIdle must handle. Called with
// the thread's queue locked.
bool DisplayPending();

// The clipboard on a live display (the X selection CLIPBOARD): the program offers what it copied
// (text and CF_DIB pictures) once the clipboard closes, and takes the text another program of the
// desktop copied when it opens the clipboard (waiting a moment at most). Nothing headless.
void DisplayClipboardChanged();
void DisplayClipboardFetch();

// The window's picture with its descendants and dropped lists, without its owned pop-ups: what
// its own X window shows (render.cpp).
HBITMAP RenderOwnWindow(HWND hwnd);

// The virtual key of an X keysym (0 when it has none). A keysym of a character without a key of
// its own gives VK_PACKET with the character in `*ansi`.
UINT VirtualKeyOfKeysym(uint32_t keysym, BYTE* ansi);

}  // namespace afx::detail
