// The dialog manager's keyboard interface: Tab and arrow navigation, Enter and Escape, mnemonics.
#include "internal.h"

using namespace afx::detail;

namespace {

// The dialog's controls in tab order; child windows with WS_EX_CONTROLPARENT are entered.
void Flatten(HWND parent, std::vector<HWND>* out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    auto w = GetQuiet(c);
    if (!w) continue;
    if ((w->exStyle & WS_EX_CONTROLPARENT) && (w->style & WS_CHILD)) {
      if ((w->style & WS_VISIBLE) && !(w->style & WS_DISABLED)) Flatten(c, out);
      continue;
    }
    out->push_back(c);
  }
}

// The control's own state counts, so that a dialog that is not shown yet has its tab order.
bool Usable(HWND hwnd) {
  DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

bool Tabbable(HWND hwnd) { return Usable(hwnd) && (GetWindowLongA(hwnd, GWL_STYLE) & WS_TABSTOP); }

std::string TextOf(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  return w ? w->text : std::string();
}

bool HandleMnemonic(HWND dialog, char ch) {
  ch = ToUpperAnsi(ch);
  if (ch == 0) return false;
  std::vector<HWND> list;
  Flatten(dialog, &list);
  if (list.empty()) return false;
  HWND focus = GetFocus();
  size_t start = 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == focus) start = i + 1;
  for (size_t k = 0; k < list.size(); ++k) {
    size_t i = (start + k) % list.size();
    HWND c = list[i];
    if (!Usable(c)) continue;
    LRESULT code = SendMessageA(c, WM_GETDLGCODE, 0, 0);
    if (!(code & (DLGC_STATIC | DLGC_BUTTON))) continue;
    if ((code & DLGC_STATIC) && (GetWindowLongA(c, GWL_STYLE) & SS_NOPREFIX) &&
        (GetWindowLongA(c, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX)
      continue;
    if (MnemonicOf(TextOf(c)) != ch) continue;
    if (code & DLGC_STATIC) {
      // A label or group box passes the focus to the next control that takes it.
      for (size_t j = 1; j < list.size(); ++j) {
        HWND next = list[(i + j) % list.size()];
        if (Tabbable(next)) {
          DialogSetFocus(dialog, next);
          break;
        }
      }
      return true;
    }
    if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) DialogSetFocus(dialog, c);
    SendMessageA(c, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) return nullptr;
  std::vector<HWND> list;
  Flatten(dialog, &list);
  if (list.empty()) return nullptr;
  const size_t n = list.size();
  size_t at = n;
  for (size_t i = 0; i < n; ++i)
    if (list[i] == control) at = i;
  for (size_t k = 1; k <= n; ++k) {
    size_t i;
    if (at == n) {
      i = previous ? n - k : k - 1;
    } else {
      i = previous ? (at + n - k) % n : (at + k) % n;
    }
    if (Tabbable(list[i])) return list[i];
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) return nullptr;
  std::vector<HWND> list;
  Flatten(dialog, &list);
  size_t at = list.size();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == control) at = i;
  if (at == list.size()) return control;
  auto isGroupStart = [&](size_t i) { return (GetWindowLongA(list[i], GWL_STYLE) & WS_GROUP) != 0; };
  size_t first = at;
  while (first > 0 && !isGroupStart(first)) --first;
  size_t last = at + 1;
  while (last < list.size() && !isGroupStart(last)) ++last;
  const size_t n = last - first;
  for (size_t k = 1; k < n; ++k) {
    size_t rel = at - first;
    size_t i = first + (previous ? (rel + n - k) % n : (rel + k) % n);
    if (Usable(list[i])) return list[i];
  }
  return control;
}

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
  if (msg == nullptr || dialog == nullptr || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  switch (msg->message) {
    case WM_KEYDOWN: {
      LRESULT code = SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
      if (code & DLGC_WANTALLKEYS) break;
      switch (msg->wParam) {
        case VK_TAB: {
          if (code & DLGC_WANTTAB) break;
          HWND focus = GetFocus();
          if (focus != nullptr && !IsChild(dialog, focus)) focus = nullptr;
          HWND next = GetNextDlgTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0);
          if (next != nullptr) DialogSetFocus(dialog, next);
          return TRUE;
        }
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          HWND focus = GetFocus();
          HWND next = GetNextDlgGroupItem(dialog, focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
          if (next != nullptr && next != focus) {
            LRESULT nc = SendMessageA(next, WM_GETDLGCODE, 0, 0);
            DialogSetFocus(dialog, next);
            if ((nc & DLGC_RADIOBUTTON) &&
                (GetWindowLongA(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                SendMessageA(next, BM_GETCHECK, 0, 0) != BST_CHECKED)
              SendMessageA(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        case VK_RETURN: {
          HWND focus = GetFocus();
          int id = 0;
          HWND button = nullptr;
          if (focus != nullptr && IsChild(dialog, focus) && IsPushButton(focus) && IsWindowEnabled(focus)) {
            id = GetDlgCtrlID(focus);
            button = focus;
          } else {
            LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
            id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
            button = GetDlgItem(dialog, id);
            if (button != nullptr && !IsWindowEnabled(button)) {
              MessageBeep(0);
              return TRUE;
            }
          }
          SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                       reinterpret_cast<LPARAM>(button));
          return TRUE;
        }
        case VK_ESCAPE: {
          HWND cancel = GetDlgItem(dialog, IDCANCEL);
          if (cancel != nullptr && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return TRUE;
          }
          SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
          return TRUE;
        }
        default:
          break;
      }
      break;
    }
    case WM_CHAR: {
      LRESULT code = SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
      if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
      if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B) return TRUE;
      if (HandleMnemonic(dialog, static_cast<char>(msg->wParam))) return TRUE;
      break;
    }
    case WM_SYSCHAR:
      if (HandleMnemonic(dialog, static_cast<char>(msg->wParam))) return TRUE;
      break;
    default:
      break;
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) { return IsDialogMessageA(dialog, msg); }
