// The combo box: drop-down lists, drop-downs with an edit field, and simple combos. Messages
// (CB_SETCURSEL, CB_ADDSTRING ...) notify nobody. A user's choice in the dropped list sends
// CBN_SELENDOK, CBN_CLOSEUP, then CBN_SELCHANGE; arrow keys on a closed list send CBN_SELCHANGE;
// closing the list without a choice sends CBN_SELENDCANCEL, CBN_CLOSEUP.
#include <algorithm>

#include "../gdi/gdi_internal.h"
#include "../render/painters.h"
#include "itemlist.h"

namespace afx::detail {
namespace {

constexpr int kEditId = 1001;

class ComboBox : public Control {
 public:
  ItemList list;
  int cursel = -1;
  int hot = -1;  // the highlighted item of the dropped list
  bool dropped = false;
  bool openingClick = false;
  int itemHeight = 13;
  int fieldHeight = 21;
  int droppedHeight = 0;
  int droppedWidth = 0;
  bool extendedUI = false;
  bool quiet = false;  // the combo itself changes the edit field
  HWND edit = nullptr;
  size_t limit = 0;
};

UINT KindOf(const Window& w) { return w.style & 3u; }
bool HasEdit(const Window& w) { return KindOf(w) == CBS_DROPDOWN || KindOf(w) == CBS_SIMPLE; }
bool NoStrings(const Window& w) {
  return (w.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) && !(w.style & CBS_HASSTRINGS);
}

void ShowSelectionInEdit(ComboBox* cb) {
  if (cb->edit == nullptr) return;
  cb->quiet = true;
  SetWindowTextA(cb->edit, cb->list.Valid(cb->cursel) ? cb->list.items[static_cast<size_t>(cb->cursel)].text.c_str() : "");
  SendMessageA(cb->edit, EM_SETSEL, 0, -1);
  cb->quiet = false;
}

RECT ListRect(HWND hwnd, const ComboBox* cb) {
  RECT c = ClientRectOf(hwnd);
  int width = std::max<int>(c.right, cb->droppedWidth);
  return RECT{0, cb->fieldHeight, width, cb->fieldHeight + std::max(1, cb->list.Count()) * cb->itemHeight + 2};
}

void Drop(HWND hwnd, ComboBox* cb) {
  if (cb->dropped) return;
  NotifyCommand(hwnd, CBN_DROPDOWN);
  if (!IsWindow(hwnd)) return;
  cb->dropped = true;
  cb->hot = cb->cursel;
  SetCapture(hwnd);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Closes the dropped list; with a choice, the chosen item becomes the selection.
void CloseUp(HWND hwnd, ComboBox* cb, bool chosen, int index) {
  if (!cb->dropped) return;
  cb->dropped = false;
  cb->openingClick = false;
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, FALSE);
  if (chosen && cb->list.Valid(index)) {
    cb->cursel = index;
    ShowSelectionInEdit(cb);
    NotifyCommand(hwnd, CBN_SELENDOK);
    if (IsWindow(hwnd)) NotifyCommand(hwnd, CBN_CLOSEUP);
    if (IsWindow(hwnd)) NotifyCommand(hwnd, CBN_SELCHANGE);
  } else {
    NotifyCommand(hwnd, CBN_SELENDCANCEL);
    if (IsWindow(hwnd)) NotifyCommand(hwnd, CBN_CLOSEUP);
  }
}

void KeySelect(HWND hwnd, ComboBox* cb, int index) {
  if (!cb->list.Valid(index) || index == cb->cursel) return;
  cb->cursel = index;
  ShowSelectionInEdit(cb);
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyCommand(hwnd, CBN_SELCHANGE);
}

void DeleteItemNotice(HWND hwnd, const Window& w, int index, LPARAM data) {
  if (!(w.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) || w.parent == nullptr) return;
  DELETEITEMSTRUCT d{ODT_COMBOBOX, static_cast<UINT>(w.id), static_cast<UINT>(index), hwnd,
                     static_cast<ULONG_PTR>(data)};
  SendMessageA(w.parent, WM_DELETEITEM, w.id, reinterpret_cast<LPARAM>(&d));
}

}  // namespace

LRESULT ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(hwnd);
  if (!w) return 0;
  if (message == WM_NCCREATE) {
    auto cb = std::make_unique<ComboBox>();
    if (KindOf(*w) != CBS_SIMPLE) {
      // The window is as high as its selection field; the rest of the template's height is the
      // dropped list's.
      cb->droppedHeight = w->rect.bottom - w->rect.top;
      w->rect.bottom = w->rect.top + cb->fieldHeight;
    }
    w->control = std::move(cb);
  }
  auto* cb = dynamic_cast<ComboBox*>(w->control.get());
  if (cb == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  auto& items = cb->list.items;
  const auto index = static_cast<INT_PTR>(static_cast<int>(wParam));
  auto textOf = [&](LPARAM l) { return NoStrings(*w) || l == 0 ? std::string() : std::string(reinterpret_cast<const char*>(l)); };
  switch (message) {
    case WM_CREATE:
      if (HasEdit(*w)) {
        RECT c = ClientRectOf(hwnd);
        cb->edit = CreateWindowExA(0, WC_EDITA, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0,
                                   c.right - (KindOf(*w) == CBS_SIMPLE ? 0 : 17), cb->fieldHeight, hwnd,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), w->instance, nullptr);
      }
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      if (cb->dropped) code |= DLGC_WANTMESSAGE;
      return code;
    }
    case CB_ADDSTRING: {
      LPARAM data = NoStrings(*w) ? lParam : 0;
      int at = cb->list.Add(textOf(lParam), data, (w->style & CBS_SORT) && !NoStrings(*w));
      if (cb->cursel >= at) ++cb->cursel;
      InvalidateRect(hwnd, nullptr, FALSE);
      return at;
    }
    case CB_INSERTSTRING: {
      LPARAM data = NoStrings(*w) ? lParam : 0;
      int at = cb->list.Insert(index, textOf(lParam), data);
      if (at < 0) return CB_ERR;
      if (cb->cursel >= at) ++cb->cursel;
      InvalidateRect(hwnd, nullptr, FALSE);
      return at;
    }
    case CB_DELETESTRING: {
      if (!cb->list.Valid(index)) return CB_ERR;
      LPARAM data = items[static_cast<size_t>(index)].data;
      items.erase(items.begin() + index);
      if (cb->cursel == index) {
        cb->cursel = -1;
        if (KindOf(*w) == CBS_DROPDOWNLIST) ShowSelectionInEdit(cb);
      } else if (cb->cursel > index) {
        --cb->cursel;
      }
      cb->hot = std::min(cb->hot, cb->list.Count() - 1);
      DeleteItemNotice(hwnd, *w, static_cast<int>(index), data);
      InvalidateRect(hwnd, nullptr, FALSE);
      return cb->list.Count();
    }
    case CB_RESETCONTENT: {
      auto old = std::move(items);
      items.clear();
      cb->cursel = cb->hot = -1;
      if (cb->edit != nullptr) {
        cb->quiet = true;
        SetWindowTextA(cb->edit, "");
        cb->quiet = false;
      }
      for (size_t i = 0; i < old.size(); ++i) DeleteItemNotice(hwnd, *w, static_cast<int>(i), old[i].data);
      InvalidateRect(hwnd, nullptr, FALSE);
      return CB_OKAY;
    }
    case CB_GETCOUNT:
      return cb->list.Count();
    case CB_GETCURSEL:
      return cb->cursel;
    case CB_SETCURSEL:
      if (!cb->list.Valid(index)) {
        cb->cursel = -1;
        ShowSelectionInEdit(cb);
        InvalidateRect(hwnd, nullptr, FALSE);
        return CB_ERR;
      }
      cb->cursel = static_cast<int>(index);
      cb->hot = cb->cursel;
      ShowSelectionInEdit(cb);
      InvalidateRect(hwnd, nullptr, FALSE);
      return cb->cursel;
    case CB_GETLBTEXT:
      if (NoStrings(*w)) {
        if (!cb->list.Valid(index)) return CB_ERR;
        if (lParam != 0) *reinterpret_cast<LPARAM*>(lParam) = items[static_cast<size_t>(index)].data;
        return sizeof(LPARAM);
      }
      return cb->list.CopyTo(index, lParam);
    case CB_GETLBTEXTLEN:
      if (!cb->list.Valid(index)) return CB_ERR;
      return NoStrings(*w) ? static_cast<LRESULT>(sizeof(LPARAM)) : static_cast<LRESULT>(items[static_cast<size_t>(index)].text.size());
    case CB_GETITEMDATA:
      if (!cb->list.Valid(index)) return CB_ERR;
      return items[static_cast<size_t>(index)].data;
    case CB_SETITEMDATA:
      if (!cb->list.Valid(index)) return CB_ERR;
      items[static_cast<size_t>(index)].data = lParam;
      return CB_OKAY;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
      if (lParam == 0) return CB_ERR;
      int r = cb->list.Find(index, reinterpret_cast<const char*>(lParam), message == CB_FINDSTRINGEXACT);
      return r < 0 ? CB_ERR : r;
    }
    case CB_SELECTSTRING: {
      if (lParam == 0) return CB_ERR;
      int r = cb->list.Find(index, reinterpret_cast<const char*>(lParam), false);
      if (r < 0) return CB_ERR;
      cb->cursel = r;
      ShowSelectionInEdit(cb);
      InvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case CB_SHOWDROPDOWN:
      if (wParam) Drop(hwnd, cb);
      else CloseUp(hwnd, cb, false, -1);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return cb->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      if (lParam == 0) return CB_ERR;
      RECT r = WindowRectOnScreen(hwnd);
      RECT list = ListRect(hwnd, cb);
      r.right = std::max(r.right, r.left + list.right);
      r.bottom = r.top + std::max<LONG>(cb->droppedHeight, list.bottom);
      *reinterpret_cast<RECT*>(lParam) = r;
      return CB_OKAY;
    }
    case CB_SETITEMHEIGHT:
      if (static_cast<int>(wParam) == -1) cb->fieldHeight = std::max(1, static_cast<int>(lParam));
      else cb->itemHeight = std::max(1, static_cast<int>(lParam));
      InvalidateRect(hwnd, nullptr, FALSE);
      return CB_OKAY;
    case CB_GETITEMHEIGHT:
      return static_cast<int>(wParam) == -1 ? cb->fieldHeight : cb->itemHeight;
    case CB_SETDROPPEDWIDTH:
      cb->droppedWidth = static_cast<int>(wParam);
      return cb->droppedWidth;
    case CB_GETDROPPEDWIDTH:
      return std::max<LRESULT>(cb->droppedWidth, ClientRectOf(hwnd).right);
    case CB_SETEXTENDEDUI:
      cb->extendedUI = wParam != 0;
      return CB_OKAY;
    case CB_GETEXTENDEDUI:
      return cb->extendedUI ? TRUE : FALSE;
    case CB_LIMITTEXT:
      cb->limit = static_cast<size_t>(wParam);
      if (cb->edit != nullptr) SendMessageA(cb->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case CB_SETEDITSEL:
      if (cb->edit == nullptr) return CB_ERR;
      SendMessageA(cb->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lParam))),
                   static_cast<LPARAM>(static_cast<SHORT>(HIWORD(lParam))));
      return TRUE;
    case CB_GETEDITSEL:
      if (cb->edit == nullptr) return CB_ERR;
      return SendMessageA(cb->edit, EM_GETSEL, wParam, lParam);
    case CB_GETTOPINDEX:
      return 0;
    case CB_SETTOPINDEX:
      return cb->list.Valid(index) ? 0 : CB_ERR;
    case CB_INITSTORAGE:
      items.reserve(items.size() + wParam);
      return static_cast<LRESULT>(items.capacity());
    case CB_SETLOCALE:
    case CB_GETLOCALE:
      return 0x0409;
    case CB_DIR:
    case CB_SETHORIZONTALEXTENT:
    case CB_GETHORIZONTALEXTENT:
      return CB_ERR;
    case WM_SETTEXT:
      if (cb->edit != nullptr) {
        cb->quiet = true;
        SetWindowTextA(cb->edit, lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        cb->quiet = false;
        return TRUE;
      } else {
        int r = lParam != 0 ? cb->list.Find(-1, reinterpret_cast<const char*>(lParam), true) : -1;
        if (r < 0) return CB_ERR;
        cb->cursel = r;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
      }
    case WM_GETTEXT:
      if (cb->edit != nullptr) return SendMessageA(cb->edit, WM_GETTEXT, wParam, lParam);
      if (wParam == 0 || lParam == 0) return 0;
      return CopyText(cb->list.Valid(cb->cursel) ? items[static_cast<size_t>(cb->cursel)].text : std::string(),
                      reinterpret_cast<char*>(lParam), wParam);
    case WM_GETTEXTLENGTH:
      if (cb->edit != nullptr) return SendMessageA(cb->edit, WM_GETTEXTLENGTH, 0, 0);
      return cb->list.Valid(cb->cursel) ? static_cast<LRESULT>(items[static_cast<size_t>(cb->cursel)].text.size()) : 0;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == cb->edit && cb->edit != nullptr) {
        switch (HIWORD(wParam)) {
          case EN_CHANGE:
            if (!cb->quiet) NotifyCommand(hwnd, CBN_EDITCHANGE);
            break;
          case EN_UPDATE:
            if (!cb->quiet) NotifyCommand(hwnd, CBN_EDITUPDATE);
            break;
          case EN_SETFOCUS:
            if (!cb->focused) {
              cb->focused = true;
              NotifyCommand(hwnd, CBN_SETFOCUS);
            }
            break;
          case EN_KILLFOCUS:
            if (cb->focused && GetFocus() != hwnd) {
              cb->focused = false;
              CloseUp(hwnd, cb, false, -1);
              NotifyCommand(hwnd, CBN_KILLFOCUS);
            }
            break;
          default:
            break;
        }
      }
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
      if (w->parent != nullptr) return SendMessageA(w->parent, message, wParam, lParam);
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (!cb->dropped) {
        if (GetFocus() != hwnd && (cb->edit == nullptr || GetFocus() != cb->edit)) SetFocus(hwnd);
        if (!IsWindow(hwnd) || KindOf(*w) == CBS_SIMPLE) return 0;
        cb->openingClick = true;
        Drop(hwnd, cb);
        return 0;
      }
      RECT list = ListRect(hwnd, cb);
      if (PtInRect(&list, p)) return 0;  // the choice is made when the button comes up
      RECT field = ClientRectOf(hwnd);
      if (PtInRect(&field, p)) {
        CloseUp(hwnd, cb, false, -1);
        return 0;
      }
      CloseUp(hwnd, cb, false, -1);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!cb->dropped) return 0;
      if (cb->openingClick) {
        cb->openingClick = false;
        return 0;
      }
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT list = ListRect(hwnd, cb);
      if (PtInRect(&list, p)) {
        int i = (p.y - cb->fieldHeight - 1) / cb->itemHeight;
        if (cb->list.Valid(i)) CloseUp(hwnd, cb, true, i);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (cb->dropped) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT list = ListRect(hwnd, cb);
        if (PtInRect(&list, p)) {
          int i = (p.y - cb->fieldHeight - 1) / cb->itemHeight;
          if (cb->list.Valid(i)) cb->hot = i;
        }
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (cb->dropped && reinterpret_cast<HWND>(lParam) != hwnd) CloseUp(hwnd, cb, false, -1);
      return 0;
    case WM_KEYDOWN: {
      const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
      if (wParam == VK_F4 || (alt && (wParam == VK_DOWN || wParam == VK_UP))) {
        if (KindOf(*w) == CBS_SIMPLE) return 0;
        if (cb->dropped) CloseUp(hwnd, cb, true, cb->hot);
        else Drop(hwnd, cb);
        return 0;
      }
      if (cb->dropped) {
        switch (wParam) {
          case VK_RETURN: CloseUp(hwnd, cb, cb->list.Valid(cb->hot), cb->hot); return 0;
          case VK_ESCAPE: CloseUp(hwnd, cb, false, -1); return 0;
          case VK_UP: cb->hot = std::max(0, cb->hot - 1); return 0;
          case VK_DOWN: cb->hot = std::min(cb->list.Count() - 1, cb->hot + 1); return 0;
          case VK_HOME: cb->hot = 0; return 0;
          case VK_END: cb->hot = cb->list.Count() - 1; return 0;
          default: return 0;
        }
      }
      if (items.empty()) return 0;
      if (cb->extendedUI && wParam == VK_DOWN && KindOf(*w) != CBS_SIMPLE) {
        Drop(hwnd, cb);
        return 0;
      }
      int at = cb->cursel;
      switch (wParam) {
        case VK_UP:
        case VK_LEFT: KeySelect(hwnd, cb, at < 0 ? 0 : std::max(0, at - 1)); break;
        case VK_DOWN:
        case VK_RIGHT: KeySelect(hwnd, cb, at < 0 ? 0 : std::min(cb->list.Count() - 1, at + 1)); break;
        case VK_HOME: KeySelect(hwnd, cb, 0); break;
        case VK_END: KeySelect(hwnd, cb, cb->list.Count() - 1); break;
        case VK_PRIOR: KeySelect(hwnd, cb, std::max(0, at - 8)); break;
        case VK_NEXT: KeySelect(hwnd, cb, std::min(cb->list.Count() - 1, at + 8)); break;
        default: break;
      }
      return 0;
    }
    case WM_CHAR: {
      if (cb->edit != nullptr) return SendMessageA(cb->edit, WM_CHAR, wParam, lParam);
      if (wParam < 0x20 || NoStrings(*w)) return 0;
      char prefix[2] = {static_cast<char>(wParam), 0};
      int r = cb->list.Find(cb->cursel, prefix, false);
      if (r >= 0) {
        if (cb->dropped) cb->hot = r;
        else KeySelect(hwnd, cb, r);
      }
      return 0;
    }
    case WM_SETFOCUS:
      if (cb->edit != nullptr) {
        SetFocus(cb->edit);
        SendMessageA(cb->edit, EM_SETSEL, 0, -1);
        return 0;
      }
      if (!cb->focused) {
        cb->focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyCommand(hwnd, CBN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS: {
      auto to = reinterpret_cast<HWND>(wParam);
      if (cb->edit != nullptr && to == cb->edit) return 0;
      if (cb->focused) {
        cb->focused = false;
        CloseUp(hwnd, cb, false, -1);
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyCommand(hwnd, CBN_KILLFOCUS);
      }
      return 0;
    }
    case WM_ENABLE:
      if (cb->edit != nullptr) EnableWindow(cb->edit, wParam ? TRUE : FALSE);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETFONT:
      w->font = reinterpret_cast<HFONT>(wParam);
      if (cb->edit != nullptr) SendMessageA(cb->edit, WM_SETFONT, wParam, lParam);
      return 0;
    default: {
      // Its own WM_SETFONT passes the font on to the edit field.
      static const ControlTraits traits{.paint = PaintComboBox, .keepsFont = true};
      return DefControlProc(hwnd, message, wParam, lParam, traits);
    }
  }
}

// What the painter and the simulation need.
bool ComboPaintState(HWND hwnd, std::vector<std::string>* texts, int* cursel, int* hot, bool* dropped,
                     int* fieldHeight, int* itemHeight, bool* focused) {
  auto* cb = ControlOf<ComboBox>(hwnd);
  if (cb == nullptr) return false;
  texts->clear();
  for (const auto& i : cb->list.items) texts->push_back(i.text);
  *cursel = cb->cursel;
  *hot = cb->hot;
  *dropped = cb->dropped;
  *fieldHeight = cb->fieldHeight;
  *itemHeight = cb->itemHeight;
  *focused = cb->focused;
  return true;
}

// The painter, reading the model above.
void PaintComboBox(HWND hwnd, HDC hdc) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  std::vector<std::string> texts;
  int cursel, hot, fieldHeight, itemHeight;
  bool dropped, focused;
  if (!ComboPaintState(hwnd, &texts, &cursel, &hot, &dropped, &fieldHeight, &itemHeight, &focused)) return;
  const bool enabled = !(w->style & WS_DISABLED);
  const bool list = (w->style & 3) == CBS_DROPDOWNLIST;
  RECT r = ClientRectOf(hwnd);
  RECT field{0, 0, r.right, std::min<LONG>(r.bottom, fieldHeight)};
  HGDIOBJ oldFont = SelectWindowFont(hwnd, hdc);
  HBRUSH bg = ControlColors(hwnd, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC, hdc);
  FillRect(hdc, &field, bg);
  RECT inner = field;
  DrawEdge(hdc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if ((w->style & 3) != CBS_SIMPLE) {
    RECT button{inner.right - GetSystemMetrics(SM_CXVSCROLL), inner.top, inner.right, inner.bottom};
    DrawFrameControl(hdc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (dropped ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    inner.right = button.left;
  }
  if (list) {
    RECT text{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
    const bool ownerDraw = (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
    if (ownerDraw) {
      UINT state = ODS_COMBOBOXEDIT | (focused && !dropped ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      OwnerDraw(hwnd, hdc, ODT_COMBOBOX, static_cast<UINT>(cursel), state, text,
                static_cast<ULONG_PTR>(SendMessageA(hwnd, CB_GETITEMDATA, static_cast<WPARAM>(cursel), 0)));
    } else {
      if (focused && !dropped) Fill(hdc, text, COLOR_HIGHLIGHT);
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, !enabled ? GetSysColor(COLOR_GRAYTEXT)
                                 : focused && !dropped ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
      if (cursel >= 0 && cursel < static_cast<int>(texts.size())) {
        RECT t = text;
        t.left += 2;
        const std::string& s = texts[static_cast<size_t>(cursel)];
        DrawTextA(hdc, s.c_str(), static_cast<int>(s.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
      if (focused && !dropped) DrawFocusRect(hdc, &text);
    }
  }
  SelectObject(hdc, oldFont);
}

void PaintComboDropList(HWND hwnd, HDC hdc) {
  std::vector<std::string> texts;
  int cursel, hot, fieldHeight, itemHeight;
  bool dropped, focused;
  if (!ComboPaintState(hwnd, &texts, &cursel, &hot, &dropped, &fieldHeight, &itemHeight, &focused) || !dropped) return;
  RECT c = ClientRectOf(hwnd);
  int width = std::max<int>(c.right, static_cast<int>(SendMessageA(hwnd, CB_GETDROPPEDWIDTH, 0, 0)));
  RECT list{0, fieldHeight, width, fieldHeight + std::max(1, static_cast<int>(texts.size())) * itemHeight + 2};
  HGDIOBJ oldFont = SelectWindowFont(hwnd, hdc);
  Fill(hdc, list, COLOR_WINDOW);
  FrameRect(hdc, &list, GetSysColorBrush(COLOR_WINDOWFRAME));
  SetBkMode(hdc, TRANSPARENT);
  for (size_t i = 0; i < texts.size(); ++i) {
    RECT row{1, fieldHeight + 1 + static_cast<int>(i) * itemHeight, width - 1,
             fieldHeight + 1 + static_cast<int>(i + 1) * itemHeight};
    const bool h = static_cast<int>(i) == hot;
    if (h) Fill(hdc, row, COLOR_HIGHLIGHT);
    SetTextColor(hdc, GetSysColor(h ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT t{row.left + 2, row.top, row.right, row.bottom};
    DrawTextA(hdc, texts[i].c_str(), static_cast<int>(texts[i].size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(hdc, oldFont);
}

}  // namespace afx::detail
