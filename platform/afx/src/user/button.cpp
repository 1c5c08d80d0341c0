// The button control: push buttons, check boxes, 3-state boxes, radio buttons, group boxes and
// owner-drawn buttons. BM_SETCHECK and BM_GETCHECK notify nobody; a click (mouse, space bar,
// BM_CLICK, a mnemonic) changes an automatic button's state first and then sends BN_CLICKED.
#include "../gdi/gdi_internal.h"
#include "../render/painters.h"
#include "internal.h"

namespace afx::detail {
namespace {

class Button : public Control {
 public:
  UINT check = BST_UNCHECKED;
  bool pushed = false;    // the highlight of a pressed button
  bool tracking = false;  // mouse button held down over it
  bool spaceDown = false;
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

UINT TypeOf(HWND hwnd) { return static_cast<UINT>(GetWindowLongA(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

bool IsCheckType(UINT t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool IsRadioType(UINT t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

void Notify(HWND hwnd, int code) {
  UINT style = static_cast<UINT>(GetWindowLongA(hwnd, GWL_STYLE));
  const bool always = code == BN_CLICKED || code == BN_DOUBLECLICKED;
  if (always || (style & BS_NOTIFY) || TypeOf(hwnd) == BS_OWNERDRAW) NotifyCommand(hwnd, code);
}

// The other automatic radio buttons of the group lose their check.
void UncheckGroup(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (parent == nullptr) return;
  std::vector<HWND> siblings;
  for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) siblings.push_back(c);
  size_t at = 0;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i] == hwnd) at = i;
  size_t first = at;
  while (first > 0 && !(GetWindowLongA(siblings[first], GWL_STYLE) & WS_GROUP)) --first;
  for (size_t i = first; i < siblings.size(); ++i) {
    if (i > first && (GetWindowLongA(siblings[i], GWL_STYLE) & WS_GROUP)) break;
    HWND s = siblings[i];
    if (s == hwnd) continue;
    if (TypeOf(s) == BS_AUTORADIOBUTTON && ControlOf<Button>(s) != nullptr) SendMessageA(s, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void Click(HWND hwnd, Button* b) {
  switch (TypeOf(hwnd)) {
    case BS_AUTOCHECKBOX: SendMessageA(hwnd, BM_SETCHECK, b->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0); break;
    case BS_AUTO3STATE: SendMessageA(hwnd, BM_SETCHECK, (b->check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
      SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      UncheckGroup(hwnd);
      break;
    default: break;
  }
  if (IsWindow(hwnd)) Notify(hwnd, BN_CLICKED);
}

void SetPushed(HWND hwnd, Button* b, bool pushed) {
  if (b->pushed == pushed) return;
  b->pushed = pushed;
  InvalidateRect(hwnd, nullptr, FALSE);
  Notify(hwnd, pushed ? BN_HILITE : BN_UNHILITE);
}

bool Inside(HWND hwnd, LPARAM lParam) {
  RECT r;
  GetClientRect(hwnd, &r);
  return PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
}

}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(hwnd);
  if (!w) return 0;
  if (message == WM_NCCREATE) w->control = std::make_unique<Button>();
  auto* b = dynamic_cast<Button*>(w->control.get());
  if (b == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  const UINT type = w->style & BS_TYPEMASK;
  const bool enabled = !(w->style & WS_DISABLED);
  switch (message) {
    case WM_GETDLGCODE:
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON || type == BS_PUSHBOX) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (IsRadioType(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    case WM_NCHITTEST:
      if (type == BS_GROUPBOX) return HTTRANSPARENT;
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case BM_GETCHECK:
      return IsCheckType(type) || IsRadioType(type) ? b->check : BST_UNCHECKED;
    case BM_SETCHECK: {
      UINT v = static_cast<UINT>(wParam);
      if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) v = BST_CHECKED;
      if (v > BST_INDETERMINATE) v = BST_CHECKED;
      if (IsCheckType(type) || IsRadioType(type)) {
        if (b->check != v) InvalidateRect(hwnd, nullptr, FALSE);
        b->check = v;
      }
      return 0;
    }
    case BM_GETSTATE:
      return (IsCheckType(type) || IsRadioType(type) ? b->check : 0) | (b->pushed ? BST_PUSHED : 0) |
             (b->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(hwnd, b, wParam != 0);
      return 0;
    case BM_SETSTYLE:
      // The type is replaced; other button styles of the word are added.
      w->style = (w->style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & 0xFFFFu);
      if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case BM_CLICK:
      if (!enabled) return 0;
      SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_SETIMAGE: {
      HANDLE old = b->image;
      b->image = reinterpret_cast<HANDLE>(lParam);
      b->imageType = static_cast<UINT>(wParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(b->image);
    case WM_LBUTTONDBLCLK:
      if (type == BS_OWNERDRAW || IsRadioType(type) || (w->style & BS_NOTIFY)) {
        Notify(hwnd, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX || !enabled) return 0;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!IsWindow(hwnd)) return 0;
      SetCapture(hwnd);
      b->tracking = true;
      SetPushed(hwnd, b, true);
      return 0;
    case WM_MOUSEMOVE:
      if (b->tracking) SetPushed(hwnd, b, Inside(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP: {
      if (!b->tracking) return 0;
      b->tracking = false;
      const bool click = b->pushed;
      SetPushed(hwnd, b, false);
      if (GetCapture() == hwnd) ReleaseCapture();
      if (click && IsWindow(hwnd)) Click(hwnd, b);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (b->tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
        b->tracking = false;
        SetPushed(hwnd, b, false);
      }
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && enabled && type != BS_GROUPBOX) {
        b->spaceDown = true;
        SetPushed(hwnd, b, true);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && b->spaceDown) {
        b->spaceDown = false;
        SetPushed(hwnd, b, false);
        Click(hwnd, b);
      }
      return 0;
    case WM_CHAR:
      // The space bar works through WM_KEYDOWN / WM_KEYUP; '+' and '-' set a plain check box.
      if ((wParam == '+' || wParam == '=') && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)) {
        if (b->check != BST_CHECKED) Click(hwnd, b);
      } else if (wParam == '-' && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)) {
        if (b->check != BST_UNCHECKED) Click(hwnd, b);
      }
      return 0;
    case WM_SETFOCUS:
      b->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      Notify(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      b->focused = false;
      if (b->spaceDown) {
        b->spaceDown = false;
        SetPushed(hwnd, b, false);
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      Notify(hwnd, BN_KILLFOCUS);
      return 0;
    default: {
      static const ControlTraits traits{
          .paint = PaintButton, .keepsFont = true, .enableRepaint = Repaint::Invalidate};
      return DefControlProc(hwnd, message, wParam, lParam, traits);
    }
  }
}

// The state the painters read.
UINT ButtonPaintState(HWND hwnd) {
  auto* b = ControlOf<Button>(hwnd);
  if (b == nullptr) return 0;
  return b->check | (b->pushed ? BST_PUSHED : 0) | (b->focused ? BST_FOCUS : 0);
}

HANDLE ButtonImage(HWND hwnd, UINT* type) {
  auto* b = ControlOf<Button>(hwnd);
  if (b == nullptr) return nullptr;
  if (type != nullptr) *type = b->imageType;
  return b->image;
}

// The painter, reading the model above.
void PaintButton(HWND hwnd, HDC hdc) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  const UINT type = w->style & BS_TYPEMASK;
  const UINT state = ButtonPaintState(hwnd);
  const bool enabled = !(w->style & WS_DISABLED);
  const bool pushed = (state & BST_PUSHED) != 0;
  const bool focused = (state & BST_FOCUS) != 0;
  RECT r = ClientRectOf(hwnd);
  if (type == BS_OWNERDRAW) {
    UINT s = (pushed ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    OwnerDraw(hwnd, hdc, ODT_BUTTON, 0, s, r, 0);
    return;
  }
  HGDIOBJ oldFont = SelectWindowFont(hwnd, hdc);
  HBRUSH bg = ControlColors(hwnd, WM_CTLCOLORBTN, hdc);
  UINT imageType = IMAGE_BITMAP;
  HANDLE image = ButtonImage(hwnd, &imageType);
  std::string text = w->text;
  const bool pushLike = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX ||
                        ((w->style & BS_PUSHLIKE) && type != BS_GROUPBOX);
  if (pushLike) {
    const bool down = pushed || ((w->style & BS_PUSHLIKE) && (state & 3) != 0);
    RECT face = r;
    if (type == BS_DEFPUSHBUTTON) {
      FrameRect(hdc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
      InflateRect(&face, -1, -1);
    }
    DrawFrameControl(hdc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
    RECT content = face;
    InflateRect(&content, -3, -3);
    if (down) OffsetRect(&content, 1, 1);
    if (image != nullptr && imageType == IMAGE_BITMAP && (w->style & BS_BITMAP)) {
      SIZE s = BitmapSize(static_cast<HBITMAP>(image));
      DrawBitmapAt(hdc, static_cast<HBITMAP>(image), content.left + (content.right - content.left - s.cx) / 2,
                   content.top + (content.bottom - content.top - s.cy) / 2);
    } else if (image != nullptr && (w->style & BS_ICON)) {
      DrawIconEx(hdc, content.left + (content.right - content.left - 16) / 2,
                 content.top + (content.bottom - content.top - 16) / 2, static_cast<HICON>(image), 16, 16, 0, nullptr,
                 DI_NORMAL);
    } else {
      SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
      UINT format = DT_CENTER | DT_VCENTER | ((w->style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
      DrawLabel(hdc, text, content, format, enabled);
    }
    if (focused) {
      RECT f = face;
      InflateRect(&f, -3, -3);
      DrawFocusRect(hdc, &f);
    }
  } else if (type == BS_GROUPBOX) {
    TEXTMETRICA tm;
    GetTextMetricsA(hdc, &tm);
    RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text.empty()) {
      SIZE s;
      std::string shown = StripMnemonic(text);
      GetTextExtentPoint32A(hdc, shown.c_str(), static_cast<int>(shown.size()), &s);
      RECT label{r.left + 6, r.top, r.left + 6 + s.cx + 4, r.top + tm.tmHeight};
      FillRect(hdc, &label, bg);
      label.left += 2;
      DrawLabel(hdc, text, label, DT_LEFT | DT_TOP | DT_SINGLELINE, enabled);
    }
  } else {
    FillRect(hdc, &r, bg);
    const int box = 13;
    const bool right = (w->style & BS_LEFTTEXT) != 0;
    RECT b{right ? r.right - box : r.left, r.top + (r.bottom - r.top - box) / 2, 0, 0};
    b.right = b.left + box;
    b.bottom = b.top + box;
    UINT s = (enabled ? 0 : DFCS_INACTIVE) | (pushed ? DFCS_PUSHED : 0);
    if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
      s |= DFCS_BUTTONRADIO | ((state & 3) == BST_CHECKED ? DFCS_CHECKED : 0);
    } else {
      s |= DFCS_BUTTONCHECK;
      if ((state & 3) == BST_CHECKED) s |= DFCS_CHECKED;
      if ((state & 3) == BST_INDETERMINATE) s |= DFCS_CHECKED | DFCS_BUTTON3STATE;
    }
    DrawFrameControl(hdc, &b, DFC_BUTTON, s);
    RECT label = right ? RECT{r.left, r.top, b.left - 4, r.bottom} : RECT{b.right + 4, r.top, r.right, r.bottom};
    UINT format = DT_VCENTER | ((w->style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
    DrawLabel(hdc, text, label, format, enabled);
    if (focused && !text.empty()) {
      RECT calc = label;
      std::string shown = StripMnemonic(text);
      DrawTextA(hdc, shown.c_str(), static_cast<int>(shown.size()), &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
      int h = calc.bottom - calc.top;
      RECT f{label.left - 1, label.top + (label.bottom - label.top - h) / 2 - 1, calc.right + 1, 0};
      f.bottom = f.top + h + 2;
      DrawFocusRect(hdc, &f);
    }
  }
  SelectObject(hdc, oldFont);
}

}  // namespace afx::detail
