// The dialog manager: a dialog window's state, creating dialogs from templates, modal dialogs,
// dialog units, focus and default buttons.
#pragma once

#include <vector>

#include "afx/dialogs.h"
#include "message_queue.h"
#include "window_table.h"

namespace afx::detail {

// The dialog manager's state of a dialog window.
struct DialogState {
  HWND savedFocus = nullptr;
  UINT defId = IDOK;
  HFONT font = nullptr;
  bool ownsFont = false;
  bool ended = false;
  INT_PTR result = 0;
  HWND disabledOwner = nullptr;  // owner that the modal loop disabled; EndDialog enables it again
  int baseX = 6;
  int baseY = 13;
  bool messageBox = false;
  std::vector<int> buttons;  // a message box's buttons, and the one pressed by default
  int defaultButton = IDOK;
};

// Dialog manager internals.
DialogState* DialogOf(HWND hwnd);
HWND CreateDialogImpl(HINSTANCE instance, const afx::DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                      bool messageBox);
INT_PTR DialogBoxImpl(HINSTANCE instance, const afx::DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                      ModalKind kind);
// The nearest ancestor (or the window itself) that is a dialog, or null.
HWND DialogAncestor(HWND hwnd);
int MulDivRound(int a, int b, int c);
void DialogSetFocus(HWND dialog, HWND control);
bool IsPushButton(HWND hwnd);
void CheckDefaultButtons(HWND dialog, HWND newFocus);

}  // namespace afx::detail
