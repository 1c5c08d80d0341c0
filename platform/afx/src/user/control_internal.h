// The standard controls' internals: the state their painters and the simulation read, their
// window procedures, the scroll bar's layout and the clipboard of edit controls.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "afx/commctrl.h"
#include "afx/controls.h"
#include "window_table.h"

namespace afx::detail {

// Clipboard text (edit controls).
std::string ClipboardText();
void SetClipboardText(const std::string& text);
// The CF_DIB picture on the clipboard; false when it holds none.
bool ClipboardDib(std::vector<uint8_t>* dib);
// Text another program of the desktop copied: the clipboard's text from now on, in place of
// what it held.
void TakeDisplayClipboardText(const std::string& text);

// The controls' state as their painters and the simulation read it.
UINT ButtonPaintState(HWND hwnd);
HANDLE ButtonImage(HWND hwnd, UINT* type);
bool EditPaintState(HWND hwnd, size_t* selStart, size_t* selEnd, bool* focused, char* passwordChar);
HANDLE StaticImage(HWND hwnd, UINT* type);
// The static's image was loaded for it from a dialog template: it deletes it when destroyed.
void StaticOwnsImage(HWND hwnd);
bool ListBoxPaintState(HWND hwnd, std::vector<std::pair<std::string, bool>>* rows, int* top, int* itemHeight,
                       int* caret, bool* focused);
bool ComboPaintState(HWND hwnd, std::vector<std::string>* texts, int* cursel, int* hot, bool* dropped,
                     int* fieldHeight, int* itemHeight, bool* focused);
// A tree view's items in pre-order, expanded or not; false for a window that is no tree view.
struct TreeRow {
  HTREEITEM item = nullptr;
  int level = 0;
  std::string text;
  UINT state = 0;  // TVIS_ bits with the state image index
  bool selected = false;
};
bool TreeRows(HWND hwnd, std::vector<TreeRow>* rows);

// Control procedures.
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
void ClickWindowScrollBar(HWND hwnd, int hit, POINT screen);
// Where a scroll bar's parts lie along its length: the arrows' size, the thumb's start and size
// (0 when there is nothing to scroll).
void ScrollBarLayout(const SCROLLINFO& si, int length, int across, int* arrow, int* thumbStart, int* thumb);

// What a control does with the messages every control answers alike, for DefControlProc.
enum class Repaint { None, Invalidate, Erase };
struct ControlTraits {
  void (*paint)(HWND, HDC) = nullptr;  // WM_PAINT, between BeginPaint and EndPaint
  bool keepsFont = false;              // WM_SETFONT and WM_GETFONT keep the font in the window
  bool fontRedraws = true;             // WM_SETFONT with its redraw flag repaints
  bool tracksFocus = false;            // WM_SETFOCUS / WM_KILLFOCUS set Control::focused
  Repaint focusRepaint = Repaint::None;
  int focusCommands[2] = {0, 0};       // WM_COMMAND codes on gaining and losing the focus (0: none)
  bool focusNotifies = false;          // NM_SETFOCUS / NM_KILLFOCUS to the parent
  Repaint enableRepaint = Repaint::None;  // WM_ENABLE; None leaves it to DefWindowProc
};
// The default procedure of the controls: the messages the traits name, then DefWindowProc.
LRESULT DefControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const ControlTraits& traits);

// The common controls (registered with the system classes).
void RegisterCommonControlClasses();

template <class T>
T* ControlOf(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  return w ? dynamic_cast<T*>(w->control.get()) : nullptr;
}

}  // namespace afx::detail
