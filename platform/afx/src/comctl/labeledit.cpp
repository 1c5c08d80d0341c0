// The label editor of the tree and list views: a child edit control over the item's label.
#include <map>

#include "comctl_internal.h"

namespace afx::detail {
namespace {

struct Editor {
  WNDPROC original = nullptr;
  std::function<void(bool, const std::string&)> done;
  bool ending = false;
};
std::map<HWND, Editor>& Editors() {
  static auto* m = new std::map<HWND, Editor>;
  return *m;
}

void Finish(HWND edit, bool ok) {
  auto it = Editors().find(edit);
  if (it == Editors().end() || it->second.ending) return;
  it->second.ending = true;
  auto done = std::move(it->second.done);
  std::string text;
  if (ok) {
    int n = GetWindowTextLengthA(edit);
    text.resize(static_cast<size_t>(n) + 1);
    GetWindowTextA(edit, text.data(), n + 1);
    text.resize(static_cast<size_t>(n));
  }
  // The editor goes away before the owner hears of the result, which may open message boxes
  // or delete the item.
  DestroyWindow(edit);
  if (done) done(ok, text);
}

LRESULT LabelEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = Editors().find(hwnd);
  if (it == Editors().end()) return DefWindowProcA(hwnd, message, wParam, lParam);
  WNDPROC original = it->second.original;
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS | CallWindowProcA(original, hwnd, message, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        Finish(hwnd, wParam == VK_RETURN);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == '\r' || wParam == 27) return 0;
      break;
    case WM_KILLFOCUS: {
      LRESULT r = CallWindowProcA(original, hwnd, message, wParam, lParam);
      Finish(hwnd, true);
      return r;
    }
    case WM_NCDESTROY: {
      LRESULT r = CallWindowProcA(original, hwnd, message, wParam, lParam);
      Editors().erase(hwnd);
      return r;
    }
    default:
      break;
  }
  return CallWindowProcA(original, hwnd, message, wParam, lParam);
}

}  // namespace

HWND StartLabelEdit(HWND owner, RECT r, const std::string& text, std::function<void(bool, const std::string&)> done) {
  HWND edit = CreateWindowExA(0, WC_EDITA, text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, owner, reinterpret_cast<HMENU>(1), nullptr, nullptr);
  if (edit == nullptr) return nullptr;
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(owner)), FALSE);
  Editor e;
  e.original = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LabelEditProc)));
  e.done = std::move(done);
  Editors()[edit] = std::move(e);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  ShowWindow(edit, SW_SHOW);
  SetFocus(edit);
  return edit;
}

void EndLabelEdit(HWND edit, bool cancel) { Finish(edit, !cancel); }

}  // namespace afx::detail
