// The controls' own small dialogs: a settings page of check boxes, and a choice from a list (the
// scanner selection, the output file format). Both are modal on the control's window.
#include <string>
#include <vector>

#include "afx/dialogs.h"
#include "afx/winuser.h"
#include "control_internal.h"

namespace lumicore {

namespace {

constexpr int kFirstCheck = 100;
constexpr int kList = 200;
constexpr short kRowHeight = 14;

struct CheckState {
  std::vector<SettingCheck>* checks;
};

struct ListState {
  const std::vector<std::string>* items;
  std::string* chosen;
};

afx::DialogTemplate Frame(const char16_t* caption, short height) {
  afx::DialogTemplate t;
  t.style = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.cx = 200;
  t.cy = static_cast<short>(height + 28);
  t.caption = caption;
  t.items.push_back({u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 88, static_cast<short>(height + 8), 50, 14});
  t.items.push_back({u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 144, static_cast<short>(height + 8), 50, 14});
  return t;
}

INT_PTR CheckProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    auto* state = reinterpret_cast<CheckState*>(lParam);
    for (size_t i = 0; i < state->checks->size(); ++i)
      CheckDlgButton(dialog, kFirstCheck + static_cast<int>(i), (*state->checks)[i].on ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  if (id == IDOK) {
    auto* state = reinterpret_cast<CheckState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    for (size_t i = 0; i < state->checks->size(); ++i)
      (*state->checks)[i].on = IsDlgButtonChecked(dialog, kFirstCheck + static_cast<int>(i)) == BST_CHECKED;
  }
  if (id == IDOK || id == IDCANCEL) {
    EndDialog(dialog, id);
    return TRUE;
  }
  return FALSE;
}

INT_PTR ListProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    auto* state = reinterpret_cast<ListState*>(lParam);
    HWND list = GetDlgItem(dialog, kList);
    for (const std::string& item : *state->items) {
      const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      if (item == *state->chosen) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wParam);
  if (id == IDOK) {
    auto* state = reinterpret_cast<ListState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    HWND list = GetDlgItem(dialog, kList);
    const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (at >= 0 && static_cast<size_t>(at) < state->items->size()) {
      char text[256] = {};
      if (SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0) < static_cast<LRESULT>(sizeof text)) {
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        *state->chosen = text;
      }
    }
  }
  if (id == IDOK || id == IDCANCEL) {
    EndDialog(dialog, id);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

bool ShowSettingsPage(HWND owner, const char16_t* caption, std::vector<SettingCheck>* checks) {
  const auto rows = static_cast<short>(checks->size() * kRowHeight);
  afx::DialogTemplate t = Frame(caption, static_cast<short>(rows + 8));
  std::vector<std::u16string> texts;
  texts.reserve(checks->size());
  for (size_t i = 0; i < checks->size(); ++i) {
    texts.push_back(Wide((*checks)[i].text));
    t.items.push_back({u"Button", texts.back().c_str(), kFirstCheck + static_cast<int>(i),
                       BS_AUTOCHECKBOX | WS_TABSTOP, 8, static_cast<short>(8 + i * kRowHeight), 184, 10});
  }
  CheckState state{checks};
  return DialogBoxIndirectParamA(nullptr, &t, owner, &CheckProc, reinterpret_cast<LPARAM>(&state)) == IDOK;
}

bool ShowChoice(HWND owner, const char16_t* caption, const std::vector<std::string>& items, std::string* chosen) {
  afx::DialogTemplate t = Frame(caption, 80);
  t.items.push_back({u"ListBox", u"", kList, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 8, 8, 184, 72});
  ListState state{&items, chosen};
  return DialogBoxIndirectParamA(nullptr, &t, owner, &ListProc, reinterpret_cast<LPARAM>(&state)) == IDOK;
}

}  // namespace lumicore
