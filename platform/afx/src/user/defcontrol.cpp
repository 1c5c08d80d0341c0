// The default procedure of the controls: the font, the focus, being enabled and painting, which
// every control answers alike but for what its traits say.
#include "../render/painters.h"
#include "internal.h"

namespace afx::detail {
namespace {

void Invalidate(HWND hwnd, Repaint repaint) {
  if (repaint != Repaint::None) InvalidateRect(hwnd, nullptr, repaint == Repaint::Erase);
}

}  // namespace

LRESULT DefControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const ControlTraits& traits) {
  switch (message) {
    case WM_SETFONT:
      if (!traits.keepsFont) break;
      if (auto w = GetQuiet(hwnd)) w->font = reinterpret_cast<HFONT>(wParam);
      if (lParam && traits.fontRedraws) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      if (!traits.keepsFont) break;
      if (auto w = GetQuiet(hwnd)) return reinterpret_cast<LRESULT>(w->font);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      if (!traits.tracksFocus) break;
      const bool gained = message == WM_SETFOCUS;
      if (auto* c = ControlOf<Control>(hwnd)) c->focused = gained;
      Invalidate(hwnd, traits.focusRepaint);
      if (int code = traits.focusCommands[gained ? 0 : 1]; code != 0) NotifyCommand(hwnd, code);
      if (traits.focusNotifies) {
        NMHDR h{nullptr, 0, static_cast<UINT>(gained ? NM_SETFOCUS : NM_KILLFOCUS)};
        NotifyParent(hwnd, &h);
      }
      return 0;
    }
    case WM_ENABLE:
      if (traits.enableRepaint == Repaint::None) break;
      Invalidate(hwnd, traits.enableRepaint);
      return 0;
    case WM_PAINT:
      if (traits.paint == nullptr) break;
      PaintWith(hwnd, traits.paint);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace afx::detail
