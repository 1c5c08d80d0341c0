// Message boxes: a modal dialog made from the text, the icon and the buttons of the box type.
// What was shown is recorded; the answer comes from the test's script or is the default button.
#include <algorithm>

#include "internal.h"
#include "win32/system.h"

using namespace afx::detail;

namespace {

struct ButtonSpec {
  int id;
  const char16_t* text;
};

std::vector<ButtonSpec> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    case MB_CANCELTRYCONTINUE: return {{IDCANCEL, u"Cancel"}, {IDTRYAGAIN, u"&Try Again"}, {IDCONTINUE, u"&Continue"}};
    default: return {{IDOK, u"OK"}};
  }
}

LPCSTR IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_ERROR;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_WARNING;
    case MB_ICONASTERISK: return IDI_INFORMATION;
    default: return nullptr;
  }
}

constexpr int kIconId = 20;
constexpr int kTextId = 0xFFFF;

INT_PTR MessageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      DialogState* st = DialogOf(dialog);
      auto type = static_cast<UINT>(lParam);
      if (LPCSTR icon = IconOf(type))
        SendDlgItemMessageA(dialog, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, icon)), 0);
      SetWindowLongPtrA(dialog, DWLP_USER, static_cast<LONG_PTR>(type));
      if (st != nullptr) {
        SendMessageA(dialog, DM_SETDEFID, static_cast<WPARAM>(st->defaultButton), 0);
        if (HWND def = GetDlgItem(dialog, st->defaultButton)) {
          DialogSetFocus(dialog, def);
          return FALSE;
        }
      }
      return TRUE;
    }
    case WM_COMMAND: {
      DialogState* st = DialogOf(dialog);
      if (st == nullptr || HIWORD(wParam) != BN_CLICKED) return FALSE;
      int id = LOWORD(wParam);
      if (id == IDHELP) {
        HWND owner = GetWindow(dialog, GW_OWNER);
        HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, 0, dialog, 0, POINT{0, 0}};
        if (owner != nullptr) SendMessageA(owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return TRUE;
      }
      bool has = std::find(st->buttons.begin(), st->buttons.end(), id) != st->buttons.end();
      if (!has && id == IDCANCEL) {
        // Escape and the close box: only a box with a single OK button answers them (with OK).
        if (st->buttons.size() == 1 && st->buttons[0] == IDOK) EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (has) EndDialog(dialog, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::string body = text != nullptr ? text : "";
  std::string title = caption != nullptr ? caption : "Error";
  size_t record = RecordMessageBox(owner, body, title, type);
  NoteMessageBox(title, body);
  if (owner != nullptr && !IsWindow(owner)) owner = nullptr;

  std::vector<ButtonSpec> buttons = ButtonsOf(type);
  if (type & MB_HELP) buttons.push_back({IDHELP, u"Help"});
  size_t defIndex = std::min<size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);

  // Layout in dialog units: an icon, the text, a row of buttons.
  std::vector<std::string> lines;
  {
    size_t start = 0;
    for (size_t i = 0; i <= body.size(); ++i) {
      if (i == body.size() || body[i] == '\n') {
        std::string line = body.substr(start, i - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = i + 1;
      }
    }
  }
  int textLines = 0;
  size_t widest = 0;
  for (const auto& l : lines) {
    size_t shown = std::min<size_t>(l.size(), 70);
    widest = std::max(widest, shown);
    textLines += l.empty() ? 1 : static_cast<int>((l.size() + 69) / 70);
  }
  const bool icon = IconOf(type) != nullptr;
  const short iconW = icon ? 30 : 0;
  const short textW = static_cast<short>(std::max<size_t>(widest * 4 + 4, 40));
  const short textH = static_cast<short>(std::max(textLines * 8, icon ? 20 : 8));
  const short buttonsW = static_cast<short>(buttons.size() * 50 + (buttons.size() - 1) * 4);
  const short width = static_cast<short>(std::max<int>(7 + iconW + textW + 7, 7 + buttonsW + 7));
  const short height = static_cast<short>(7 + textH + 7 + 14 + 7);

  std::u16string wideTitle = win32::AnsiToWide(title);
  std::u16string wideBody = win32::AnsiToWide(body);
  afx::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.cx = width;
  t.cy = height;
  t.caption = wideTitle.c_str();
  if (icon) t.items.push_back({u"Static", u"", kIconId, SS_ICON, 7, 7, 21, 20});
  t.items.push_back({u"Static", wideBody.c_str(), kTextId, SS_LEFT | SS_NOPREFIX, static_cast<short>(7 + iconW), 7,
                     textW, textH});
  short x = static_cast<short>(width - 7 - buttonsW);
  for (size_t i = 0; i < buttons.size(); ++i) {
    t.items.push_back({u"Button", buttons[i].text, buttons[i].id,
                       static_cast<DWORD>((i == defIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP |
                                          (i == 0 ? WS_GROUP : 0u)),
                       x, static_cast<short>(7 + textH + 7), 50, 14});
    x = static_cast<short>(x + 54);
  }

  // The dialog state knows its buttons before WM_INITDIALOG runs.
  afx::HookNextWindowCreate([&](HWND dialog) {
    if (DialogState* st = DialogOf(dialog)) {
      for (const auto& b : buttons) st->buttons.push_back(b.id);
      st->defaultButton = buttons[defIndex].id;
    }
  });
  INT_PTR r = DialogBoxImpl(nullptr, t, owner, &MessageBoxProc, static_cast<LPARAM>(type), ModalKind::MessageBox);
  afx::UnhookWindowCreate();
  int answer = r < 0 ? 0 : static_cast<int>(r);
  SetMessageBoxAnswer(record, answer);
  return answer;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  std::string t = text ? win32::WideToAnsi(text) : std::string();
  std::string c = caption ? win32::WideToAnsi(caption) : std::string();
  return MessageBoxA(owner, text ? t.c_str() : nullptr, caption ? c.c_str() : nullptr, type);
}

int MessageBoxExA(HWND owner, LPCSTR text, LPCSTR caption, UINT type, WORD) {
  return MessageBoxA(owner, text, caption, type);
}
