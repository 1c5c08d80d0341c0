// The list box: single, multiple and extended selection, sorted lists, item data. Messages change
// the selection silently; the user's clicks and keys send LBN_SELCHANGE (with LBS_NOTIFY).
#include <algorithm>

#include "../gdi/gdi_internal.h"
#include "../render/painters.h"
#include "itemlist.h"

namespace afx::detail {
namespace {

class ListBox : public Control {
 public:
  ItemList list;
  int cursel = -1;  // single selection
  int caret = 0;
  int anchor = 0;
  int top = 0;
  int itemHeight = 13;
  int horizontalExtent = 0;
};

bool Multi(const Window& w) { return (w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool NoStrings(const Window& w) {
  return (w.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && !(w.style & LBS_HASSTRINGS);
}

void NotifyIf(HWND hwnd, const Window& w, int code) {
  if (w.style & LBS_NOTIFY) NotifyCommand(hwnd, code);
}

void DeleteItemNotice(HWND hwnd, const Window& w, int index, LPARAM data) {
  if (!(w.style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || w.parent == nullptr) return;
  DELETEITEMSTRUCT d{ODT_LISTBOX, static_cast<UINT>(w.id), static_cast<UINT>(index), hwnd,
                     static_cast<ULONG_PTR>(data)};
  SendMessageA(w.parent, WM_DELETEITEM, w.id, reinterpret_cast<LPARAM>(&d));
}

int VisibleRows(HWND hwnd, const ListBox* lb) {
  RECT r = ClientRectOf(hwnd);
  return std::max(1, static_cast<int>(r.bottom) / lb->itemHeight);
}

void EnsureVisible(HWND hwnd, ListBox* lb, int index) {
  int rows = VisibleRows(hwnd, lb);
  if (index < lb->top) lb->top = index;
  else if (index >= lb->top + rows) lb->top = index - rows + 1;
  lb->top = std::max(0, lb->top);
}

// A user's choice of an item in a single-selection list.
void UserSelect(HWND hwnd, Window& w, ListBox* lb, int index) {
  if (!lb->list.Valid(index)) return;
  lb->caret = index;
  EnsureVisible(hwnd, lb, index);
  if (Multi(w)) return;
  if (lb->cursel == index) return;
  lb->cursel = index;
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyIf(hwnd, w, LBN_SELCHANGE);
}

}  // namespace

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(hwnd);
  if (!w) return 0;
  if (message == WM_NCCREATE) w->control = std::make_unique<ListBox>();
  auto* lb = dynamic_cast<ListBox*>(w->control.get());
  if (lb == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  auto& items = lb->list.items;
  const auto index = static_cast<INT_PTR>(static_cast<int>(wParam));
  auto textOf = [&](LPARAM l) { return NoStrings(*w) || l == 0 ? std::string() : std::string(reinterpret_cast<const char*>(l)); };
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: {
      LPARAM data = NoStrings(*w) ? lParam : 0;
      int at = lb->list.Add(textOf(lParam), data, (w->style & LBS_SORT) && !NoStrings(*w));
      if (lb->cursel >= at) ++lb->cursel;
      InvalidateRect(hwnd, nullptr, FALSE);
      return at;
    }
    case LB_INSERTSTRING: {
      LPARAM data = NoStrings(*w) ? lParam : 0;
      int at = lb->list.Insert(index, textOf(lParam), data);
      if (at < 0) return LB_ERR;
      if (lb->cursel >= at) ++lb->cursel;
      InvalidateRect(hwnd, nullptr, FALSE);
      return at;
    }
    case LB_DELETESTRING: {
      if (!lb->list.Valid(index)) return LB_ERR;
      LPARAM data = items[static_cast<size_t>(index)].data;
      items.erase(items.begin() + index);
      if (lb->cursel == index) lb->cursel = -1;
      else if (lb->cursel > index) --lb->cursel;
      lb->caret = std::min(lb->caret, std::max(0, lb->list.Count() - 1));
      lb->top = std::min(lb->top, std::max(0, lb->list.Count() - 1));
      DeleteItemNotice(hwnd, *w, static_cast<int>(index), data);
      InvalidateRect(hwnd, nullptr, FALSE);
      return lb->list.Count();
    }
    case LB_RESETCONTENT: {
      auto old = std::move(items);
      items.clear();
      lb->cursel = -1;
      lb->caret = lb->anchor = lb->top = 0;
      for (size_t i = 0; i < old.size(); ++i) DeleteItemNotice(hwnd, *w, static_cast<int>(i), old[i].data);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case LB_GETCOUNT:
      return lb->list.Count();
    case LB_GETTEXT:
      if (NoStrings(*w)) {
        if (!lb->list.Valid(index)) return LB_ERR;
        if (lParam != 0) *reinterpret_cast<LPARAM*>(lParam) = items[static_cast<size_t>(index)].data;
        return sizeof(LPARAM);
      }
      return lb->list.CopyTo(index, lParam);
    case LB_GETTEXTLEN:
      if (!lb->list.Valid(index)) return LB_ERR;
      return NoStrings(*w) ? static_cast<LRESULT>(sizeof(LPARAM)) : static_cast<LRESULT>(items[static_cast<size_t>(index)].text.size());
    case LB_SETCURSEL:
      if (Multi(*w)) return LB_ERR;
      if (!lb->list.Valid(index)) {
        lb->cursel = -1;
        InvalidateRect(hwnd, nullptr, FALSE);
        return LB_ERR;
      }
      lb->cursel = static_cast<int>(index);
      lb->caret = lb->cursel;
      EnsureVisible(hwnd, lb, lb->cursel);
      InvalidateRect(hwnd, nullptr, FALSE);
      return lb->cursel;
    case LB_GETCURSEL:
      if (Multi(*w)) return lb->list.Count() > 0 ? lb->caret : LB_ERR;
      return lb->cursel;
    case LB_SETSEL: {
      if (!Multi(*w)) return LB_ERR;
      auto i = static_cast<INT_PTR>(static_cast<int>(lParam));
      if (i == -1) {
        for (auto& it : items) it.selected = wParam != 0;
      } else {
        if (!lb->list.Valid(i)) return LB_ERR;
        items[static_cast<size_t>(i)].selected = wParam != 0;
        lb->caret = static_cast<int>(i);
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case LB_GETSEL:
      if (!lb->list.Valid(index)) return LB_ERR;
      if (Multi(*w)) return items[static_cast<size_t>(index)].selected ? 1 : 0;
      return lb->cursel == index ? 1 : 0;
    case LB_GETSELCOUNT:
      if (!Multi(*w)) return LB_ERR;
      return std::count_if(items.begin(), items.end(), [](const ListItem& i) { return i.selected; });
    case LB_GETSELITEMS: {
      if (!Multi(*w)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      for (size_t i = 0; i < items.size() && n < static_cast<int>(wParam); ++i)
        if (items[i].selected) {
          if (out != nullptr) out[n] = static_cast<int>(i);
          ++n;
        }
      return n;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!Multi(*w)) return LB_ERR;
      int first = message == LB_SELITEMRANGE ? LOWORD(lParam) : static_cast<int>(wParam);
      int last = message == LB_SELITEMRANGE ? HIWORD(lParam) : static_cast<int>(lParam);
      bool select = message == LB_SELITEMRANGE ? wParam != 0 : first <= last;
      if (first > last) std::swap(first, last);
      for (int i = std::max(0, first); i <= last && i < lb->list.Count(); ++i) items[static_cast<size_t>(i)].selected = select;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT: {
      if (lParam == 0) return LB_ERR;
      int r = lb->list.Find(index, reinterpret_cast<const char*>(lParam), message == LB_FINDSTRINGEXACT);
      return r < 0 ? LB_ERR : r;
    }
    case LB_SELECTSTRING: {
      if (Multi(*w) || lParam == 0) return LB_ERR;
      int r = lb->list.Find(index, reinterpret_cast<const char*>(lParam), false);
      if (r < 0) return LB_ERR;
      lb->cursel = lb->caret = r;
      EnsureVisible(hwnd, lb, r);
      InvalidateRect(hwnd, nullptr, FALSE);
      return r;
    }
    case LB_GETITEMDATA:
      if (!lb->list.Valid(index)) return LB_ERR;
      return items[static_cast<size_t>(index)].data;
    case LB_SETITEMDATA:
      if (!lb->list.Valid(index)) return LB_ERR;
      items[static_cast<size_t>(index)].data = lParam;
      return TRUE;
    case LB_GETTOPINDEX:
      return lb->top;
    case LB_SETTOPINDEX:
      if (!lb->list.Valid(index) && !(index == 0 && items.empty())) return LB_ERR;
      lb->top = static_cast<int>(index);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_NCPAINT:
      if (w->style & WS_VSCROLL) {
        // The scroll bar shows the rows in view among all of them.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, lb->list.Count() - 1),
                      static_cast<UINT>(VisibleRows(hwnd, lb)), lb->top, 0};
        SetScrollInfo(hwnd, SB_VERT, &si, FALSE);
      }
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_VSCROLL: {
      const int rows = VisibleRows(hwnd, lb), last = std::max(0, lb->list.Count() - rows);
      int top = lb->top;
      switch (LOWORD(wParam)) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= rows; break;
        case SB_PAGEDOWN: top += rows; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: top = HIWORD(wParam); break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = last; break;
        default: return 0;
      }
      top = std::clamp(top, 0, last);
      if (top != lb->top) {
        lb->top = top;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case LB_GETITEMHEIGHT:
      return lb->itemHeight;
    case LB_SETITEMHEIGHT:
      if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
      lb->itemHeight = LOWORD(lParam);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case LB_GETITEMRECT: {
      if (!lb->list.Valid(index) || lParam == 0) return LB_ERR;
      RECT c = ClientRectOf(hwnd);
      int y = (static_cast<int>(index) - lb->top) * lb->itemHeight;
      *reinterpret_cast<RECT*>(lParam) = RECT{0, y, c.right, y + lb->itemHeight};
      return 0;
    }
    case LB_ITEMFROMPOINT: {
      int y = GET_Y_LPARAM(lParam);
      int x = GET_X_LPARAM(lParam);
      RECT c = ClientRectOf(hwnd);
      int i = lb->top + (y < 0 ? -1 : y / lb->itemHeight);
      bool outside = !PtInRect(&c, POINT{x, y}) || !lb->list.Valid(i);
      i = std::clamp(i, 0, std::max(0, lb->list.Count() - 1));
      return MAKELRESULT(static_cast<WORD>(i), outside ? 1 : 0);
    }
    case LB_SETCARETINDEX:
      if (!lb->list.Valid(index)) return LB_ERR;
      lb->caret = static_cast<int>(index);
      EnsureVisible(hwnd, lb, lb->caret);
      return 0;
    case LB_GETCARETINDEX:
      return lb->caret;
    case LB_SETANCHORINDEX:
      if (!lb->list.Valid(index)) return LB_ERR;
      lb->anchor = static_cast<int>(index);
      return 0;
    case LB_GETANCHORINDEX:
      return lb->anchor;
    case LB_SETHORIZONTALEXTENT:
      lb->horizontalExtent = static_cast<int>(wParam);
      return 0;
    case LB_GETHORIZONTALEXTENT:
      return lb->horizontalExtent;
    case LB_SETCOLUMNWIDTH:
    case LB_SETTABSTOPS:
      return TRUE;
    case LB_INITSTORAGE:
      items.reserve(items.size() + wParam);
      return static_cast<LRESULT>(items.capacity());
    case LB_SETCOUNT:
    case LB_DIR:
    case LB_ADDFILE:
      return LB_ERR;
    case LB_SETLOCALE:
    case LB_GETLOCALE:
      return 0x0409;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      if (!IsWindow(hwnd)) return 0;
      int i = lb->top + GET_Y_LPARAM(lParam) / lb->itemHeight;
      if (!lb->list.Valid(i)) return 0;
      if (message == WM_LBUTTONDBLCLK) {
        NotifyIf(hwnd, *w, LBN_DBLCLK);
        return 0;
      }
      if (w->style & LBS_NOSEL) return 0;
      if (w->style & LBS_MULTIPLESEL) {
        items[static_cast<size_t>(i)].selected = !items[static_cast<size_t>(i)].selected;
        lb->caret = i;
        NotifyIf(hwnd, *w, LBN_SELCHANGE);
      } else if (w->style & LBS_EXTENDEDSEL) {
        if (wParam & MK_CONTROL) {
          items[static_cast<size_t>(i)].selected = !items[static_cast<size_t>(i)].selected;
          lb->anchor = i;
        } else if (wParam & MK_SHIFT) {
          for (auto& it : items) it.selected = false;
          for (int k = std::min(lb->anchor, i); k <= std::max(lb->anchor, i); ++k) items[static_cast<size_t>(k)].selected = true;
        } else {
          for (auto& it : items) it.selected = false;
          items[static_cast<size_t>(i)].selected = true;
          lb->anchor = i;
        }
        lb->caret = i;
        NotifyIf(hwnd, *w, LBN_SELCHANGE);
      } else {
        UserSelect(hwnd, *w, lb, i);
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_KEYDOWN: {
      if (w->style & LBS_WANTKEYBOARDINPUT) {
        LRESULT r = w->parent != nullptr ? SendMessageA(w->parent, WM_VKEYTOITEM,
                                                       MAKEWPARAM(static_cast<WORD>(wParam), static_cast<WORD>(lb->caret)),
                                                       reinterpret_cast<LPARAM>(hwnd))
                                         : -1;
        if (r == -2) return 0;
        if (r >= 0) {
          UserSelect(hwnd, *w, lb, static_cast<int>(r));
          return 0;
        }
      }
      if (items.empty()) return 0;
      int at = Multi(*w) ? lb->caret : lb->cursel;
      int rows = VisibleRows(hwnd, lb);
      int to = at;
      switch (wParam) {
        case VK_UP:
        case VK_LEFT: to = at < 0 ? 0 : std::max(0, at - 1); break;
        case VK_DOWN:
        case VK_RIGHT: to = at < 0 ? 0 : std::min(lb->list.Count() - 1, at + 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = lb->list.Count() - 1; break;
        case VK_PRIOR: to = std::max(0, at - rows); break;
        case VK_NEXT: to = std::min(lb->list.Count() - 1, at + rows); break;
        case VK_SPACE:
          if (w->style & LBS_MULTIPLESEL) {
            items[static_cast<size_t>(lb->caret)].selected = !items[static_cast<size_t>(lb->caret)].selected;
            NotifyIf(hwnd, *w, LBN_SELCHANGE);
          }
          return 0;
        default: return 0;
      }
      if (Multi(*w)) {
        lb->caret = to;
        EnsureVisible(hwnd, lb, to);
        if (w->style & LBS_EXTENDEDSEL) {
          for (auto& it : items) it.selected = false;
          items[static_cast<size_t>(to)].selected = true;
          NotifyIf(hwnd, *w, LBN_SELCHANGE);
        }
      } else {
        UserSelect(hwnd, *w, lb, to);
      }
      return 0;
    }
    case WM_CHAR: {
      if (wParam < 0x20 || items.empty() || NoStrings(*w)) return 0;
      char prefix[2] = {static_cast<char>(wParam), 0};
      int r = lb->list.Find(Multi(*w) ? lb->caret : lb->cursel, prefix, false);
      if (r >= 0) UserSelect(hwnd, *w, lb, r);
      return 0;
    }
    default: {
      static const ControlTraits traits{.paint = PaintListBox,
                                        .keepsFont = true,
                                        .tracksFocus = true,
                                        .focusCommands = {LBN_SETFOCUS, LBN_KILLFOCUS}};
      return DefControlProc(hwnd, message, wParam, lParam, traits);
    }
  }
}

// What the painter shows.
bool ListBoxPaintState(HWND hwnd, std::vector<std::pair<std::string, bool>>* rows, int* top, int* itemHeight,
                       int* caret, bool* focused) {
  auto* lb = ControlOf<ListBox>(hwnd);
  auto w = GetQuiet(hwnd);
  if (lb == nullptr || !w) return false;
  rows->clear();
  for (size_t i = 0; i < lb->list.items.size(); ++i)
    rows->emplace_back(lb->list.items[i].text,
                       Multi(*w) ? lb->list.items[i].selected : static_cast<int>(i) == lb->cursel);
  *top = lb->top;
  *itemHeight = lb->itemHeight;
  *caret = lb->caret;
  *focused = lb->focused;
  return true;
}

// The painter, reading the model above.
void PaintListBox(HWND hwnd, HDC hdc) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  RECT r = ClientRectOf(hwnd);
  HGDIOBJ oldFont = SelectWindowFont(hwnd, hdc);
  HBRUSH bg = ControlColors(hwnd, WM_CTLCOLORLISTBOX, hdc);
  FillRect(hdc, &r, bg);
  std::vector<std::pair<std::string, bool>> rows;
  int top = 0, itemHeight = 13, caret = 0;
  bool focused = false;
  ListBoxPaintState(hwnd, &rows, &top, &itemHeight, &caret, &focused);
  const bool ownerDraw = (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  const bool enabled = !(w->style & WS_DISABLED);
  COLORREF textColor = GetTextColor(hdc);
  SetBkMode(hdc, TRANSPARENT);
  for (int i = top, y = 0; i < static_cast<int>(rows.size()) && y < r.bottom; ++i, y += itemHeight) {
    RECT row{0, y, r.right, y + itemHeight};
    const bool selected = rows[static_cast<size_t>(i)].second;
    if (ownerDraw) {
      UINT state = (selected ? ODS_SELECTED : 0) | (focused && i == caret ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      OwnerDraw(hwnd, hdc, ODT_LISTBOX, static_cast<UINT>(i), state, row,
                static_cast<ULONG_PTR>(SendMessageA(hwnd, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
      continue;
    }
    if (selected) Fill(hdc, row, COLOR_HIGHLIGHT);
    SetTextColor(hdc, !enabled ? GetSysColor(COLOR_GRAYTEXT) : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
    RECT text{row.left + 2, row.top, row.right - 2, row.bottom};
    const std::string& t = rows[static_cast<size_t>(i)].first;
    DrawTextA(hdc, t.c_str(), static_cast<int>(t.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (focused && i == caret) DrawFocusRect(hdc, &row);
  }
  SelectObject(hdc, oldFont);
}

}  // namespace afx::detail
