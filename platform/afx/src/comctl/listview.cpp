// The list view, laid out as a report: one row per item, the sub-items in columns. Every change
// of an item's state, by the user or by a message, first sends LVN_ITEMCHANGING (a non-zero answer
// refuses the change) and then LVN_ITEMCHANGED. A left click changes the selection when the
// button goes down and sends NM_CLICK when it is released; labels are edited in a child edit
// control between LVN_BEGINLABELEDIT and LVN_ENDLABELEDIT.
#include <algorithm>

#include "comctl_internal.h"

namespace afx::detail {
namespace {

struct Column {
  int fmt = LVCFMT_LEFT;
  int cx = 50;
  std::string text;
  int subItem = 0;
  int image = -1;
};

struct Item {
  std::vector<std::string> texts;  // [0] the label, then the sub-items
  bool textCallback = false;
  int image = 0;
  LPARAM param = 0;
  UINT state = 0;
  int indent = 0;
};

class ListView : public Control {
 public:
  std::vector<Column> columns;
  std::vector<Item> items;
  HIMAGELIST normal = nullptr, small = nullptr, stateImages = nullptr;
  DWORD exStyle = 0;
  int top = 0;
  int selectionMark = -1;
  bool pressed = false;
  HWND editor = nullptr;
  COLORREF bk = CLR_DEFAULT, textColor = CLR_DEFAULT, textBk = CLR_DEFAULT;
};

ListView* ListOf(HWND hwnd) { return ControlOf<ListView>(hwnd); }

bool Valid(const ListView* l, WPARAM i) { return static_cast<size_t>(i) < l->items.size(); }

int RowHeight(HWND hwnd, const ListView* l) {
  int h = TextHeight(ControlFont(hwnd)) + 4;
  if (l->small != nullptr) h = std::max<int>(h, ImageListSize(l->small).cy + 1);
  return std::max(h, 14);
}

int HeaderHeight(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  if (!w || (w->style & LVS_NOCOLUMNHEADER) || (w->style & LVS_TYPEMASK) != LVS_REPORT) return 0;
  return TextHeight(ControlFont(hwnd)) + 6;
}

int RowsPerPage(HWND hwnd, const ListView* l) {
  RECT c = ClientRectOf(hwnd);
  return std::max(1, static_cast<int>(c.bottom - HeaderHeight(hwnd)) / RowHeight(hwnd, l));
}

int TotalWidth(const ListView* l) {
  int w = 0;
  for (const Column& c : l->columns) w += c.cx;
  return w;
}

// The rectangle of an item's row (or of one sub-item's cell), in client coordinates.
RECT CellRect(HWND hwnd, const ListView* l, int index, int column) {
  const int h = RowHeight(hwnd, l);
  const int y = HeaderHeight(hwnd) + (index - l->top) * h;
  if (column < 0) {
    int width = std::max(TotalWidth(l), l->columns.empty() ? static_cast<int>(ClientRectOf(hwnd).right) : 0);
    return RECT{0, y, width, y + h};
  }
  int x = 0;
  for (int c = 0; c < column && c < static_cast<int>(l->columns.size()); ++c) x += l->columns[static_cast<size_t>(c)].cx;
  int cx = column < static_cast<int>(l->columns.size()) ? l->columns[static_cast<size_t>(column)].cx : ClientRectOf(hwnd).right;
  return RECT{x, y, x + cx, y + h};
}

std::string TextOf(HWND hwnd, ListView* l, int index, int sub) {
  Item& it = l->items[static_cast<size_t>(index)];
  if (it.textCallback && sub == 0) {
    NMLVDISPINFOA d{};
    char buffer[260] = {};
    d.item.mask = LVIF_TEXT;
    d.item.iItem = index;
    d.item.lParam = it.param;
    d.item.pszText = buffer;
    d.item.cchTextMax = sizeof buffer;
    NotifyWith(hwnd, LVN_GETDISPINFOA, &d);
    if (d.item.pszText == nullptr) return std::string();
    if (d.item.pszText == buffer) buffer[sizeof buffer - 1] = 0;
    return d.item.pszText;
  }
  return static_cast<size_t>(sub) < it.texts.size() ? it.texts[static_cast<size_t>(sub)] : std::string();
}

// Changes an item's state as asked; false when the parent refused or nothing was to change.
bool ChangeState(HWND hwnd, ListView* l, int index, UINT state, UINT mask) {
  if (!Valid(l, static_cast<WPARAM>(index))) return false;
  Item& it = l->items[static_cast<size_t>(index)];
  const UINT old = it.state;
  const UINT now = (old & ~mask) | (state & mask);
  if (now == old) return false;
  auto w = GetQuiet(hwnd);
  NMLISTVIEW nm{};
  nm.iItem = index;
  nm.uNewState = now;
  nm.uOldState = old;
  nm.uChanged = LVIF_STATE;
  nm.lParam = it.param;
  nm.ptAction = POINT{0, 0};
  if (NotifyWith(hwnd, LVN_ITEMCHANGING, &nm) != 0) return false;
  if (!IsWindow(hwnd) || (l = ListOf(hwnd)) == nullptr || !Valid(l, static_cast<WPARAM>(index))) return false;
  l->items[static_cast<size_t>(index)].state = now;
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyWith(hwnd, LVN_ITEMCHANGED, &nm);
  (void)w;
  return true;
}

void EnsureVisible(HWND hwnd, ListView* l, int index);

void UpdateScroll(HWND hwnd, ListView* l) {
  auto w = GetQuiet(hwnd);
  if (!w || (w->style & LVS_NOSCROLL)) return;
  const int rows = RowsPerPage(hwnd, l);
  const int total = static_cast<int>(l->items.size());
  l->top = std::clamp(l->top, 0, std::max(0, total - rows));
  const bool need = total > rows;
  if (need != ((w->style & WS_VSCROLL) != 0)) ShowScrollBar(hwnd, SB_VERT, need);
  if (need) {
    SCROLLINFO si{sizeof si, SIF_ALL, 0, total - 1, static_cast<UINT>(RowsPerPage(hwnd, l)), l->top, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, FALSE);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

void EnsureVisible(HWND hwnd, ListView* l, int index) {
  const int rows = RowsPerPage(hwnd, l);
  if (index < l->top) l->top = index;
  else if (index >= l->top + rows) l->top = index - rows + 1;
  UpdateScroll(hwnd, l);
}

int Focused(const ListView* l) {
  for (size_t i = 0; i < l->items.size(); ++i)
    if (l->items[i].state & LVIS_FOCUSED) return static_cast<int>(i);
  return -1;
}

// The user picks an item: the others lose their selection, the item takes focus and selection.
void UserSelect(HWND hwnd, ListView* l, int index, bool additive) {
  auto w = GetQuiet(hwnd);
  const bool single = w && (w->style & LVS_SINGLESEL);
  if (!additive || single) {
    for (size_t i = 0; i < l->items.size(); ++i) {
      if (static_cast<int>(i) == index) continue;
      if ((l = ListOf(hwnd)) == nullptr || i >= l->items.size()) return;
      if (l->items[i].state & LVIS_SELECTED) ChangeState(hwnd, l, static_cast<int>(i), 0, LVIS_SELECTED);
    }
  }
  if ((l = ListOf(hwnd)) == nullptr) return;
  int focus = Focused(l);
  if (focus >= 0 && focus != index) ChangeState(hwnd, l, focus, 0, LVIS_FOCUSED);
  if ((l = ListOf(hwnd)) == nullptr || index < 0 || !Valid(l, static_cast<WPARAM>(index))) return;
  UINT want = LVIS_FOCUSED | LVIS_SELECTED;
  if (additive && !single && (l->items[static_cast<size_t>(index)].state & LVIS_SELECTED)) want = LVIS_FOCUSED;
  ChangeState(hwnd, l, index, want, LVIS_FOCUSED | LVIS_SELECTED);
  if ((l = ListOf(hwnd)) != nullptr) {
    l->selectionMark = index;
    EnsureVisible(hwnd, l, index);
  }
}

int HitTest(HWND hwnd, ListView* l, POINT p, UINT* flags, int* sub) {
  RECT c = ClientRectOf(hwnd);
  *flags = 0;
  if (sub != nullptr) *sub = 0;
  if (p.y < HeaderHeight(hwnd)) *flags |= LVHT_ABOVE;
  if (p.y >= c.bottom) *flags |= LVHT_BELOW;
  if (p.x < 0) *flags |= LVHT_TOLEFT;
  if (p.x >= c.right) *flags |= LVHT_TORIGHT;
  if (*flags != 0) return -1;
  const int index = l->top + (p.y - HeaderHeight(hwnd)) / RowHeight(hwnd, l);
  if (!Valid(l, static_cast<WPARAM>(index))) {
    *flags = LVHT_NOWHERE;
    return -1;
  }
  int x = 0, column = -1;
  for (size_t ci = 0; ci < l->columns.size(); ++ci) {
    if (p.x >= x && p.x < x + l->columns[ci].cx) column = static_cast<int>(ci);
    x += l->columns[ci].cx;
  }
  if (sub != nullptr) *sub = std::max(column, 0);
  const bool full = (l->exStyle & LVS_EX_FULLROWSELECT) != 0;
  if (column > 0 && !full) {
    *flags = LVHT_NOWHERE;
    return full ? index : -1;
  }
  if (column < 0 && p.x >= x && !full) {
    *flags = LVHT_NOWHERE;
    return -1;
  }
  int iconRight = l->small != nullptr ? ImageListSize(l->small).cx + 2 : 0;
  if (column == 0 && l->small != nullptr && p.x < iconRight) *flags = LVHT_ONITEMICON;
  else if (column == 0 && !full) {
    // Outside the label's text there is nothing to hit.
    int textRight = iconRight + 4 + TextWidth(ControlFont(hwnd), TextOf(hwnd, l, index, 0)) + 4;
    *flags = p.x < textRight ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
    if (*flags == LVHT_NOWHERE) return -1;
  } else {
    *flags = LVHT_ONITEMLABEL;
  }
  return index;
}

int InsertItem(HWND hwnd, ListView* l, const LVITEMA* v) {
  if (v == nullptr || v->iSubItem != 0) return -1;
  auto w = GetQuiet(hwnd);
  Item it;
  it.texts.assign(std::max<size_t>(1, l->columns.size()), std::string());
  if (v->mask & LVIF_TEXT) {
    it.textCallback = v->pszText == LPSTR_TEXTCALLBACKA;
    if (!it.textCallback && v->pszText != nullptr) it.texts[0] = v->pszText;
  }
  if (v->mask & LVIF_IMAGE) it.image = v->iImage;
  if (v->mask & LVIF_PARAM) it.param = v->lParam;
  if (v->mask & LVIF_INDENT) it.indent = v->iIndent;
  UINT wantedState = (v->mask & LVIF_STATE) ? (v->state & v->stateMask) : 0;
  int index = std::clamp(v->iItem, 0, static_cast<int>(l->items.size()));
  if (w && (w->style & (LVS_SORTASCENDING | LVS_SORTDESCENDING))) {
    const bool up = (w->style & LVS_SORTASCENDING) != 0;
    index = 0;
    while (index < static_cast<int>(l->items.size())) {
      int cmp = CompareNoCase(l->items[static_cast<size_t>(index)].texts[0], it.texts[0]);
      if (up ? cmp > 0 : cmp < 0) break;
      ++index;
    }
  }
  l->items.insert(l->items.begin() + index, std::move(it));
  if (l->selectionMark >= index) ++l->selectionMark;
  NMLISTVIEW nm{};
  nm.iItem = index;
  nm.lParam = l->items[static_cast<size_t>(index)].param;
  UpdateScroll(hwnd, l);
  NotifyWith(hwnd, LVN_INSERTITEM, &nm);
  if (wantedState != 0 && (l = ListOf(hwnd)) != nullptr) ChangeState(hwnd, l, index, wantedState, v->stateMask);
  return index;
}

bool SetItem(HWND hwnd, ListView* l, const LVITEMA* v) {
  if (v == nullptr || !Valid(l, static_cast<WPARAM>(v->iItem))) return false;
  Item& it = l->items[static_cast<size_t>(v->iItem)];
  if (v->iSubItem < 0 || (v->iSubItem > 0 && static_cast<size_t>(v->iSubItem) >= std::max<size_t>(1, l->columns.size())))
    return false;
  if (v->mask & LVIF_TEXT) {
    if (it.texts.size() <= static_cast<size_t>(v->iSubItem)) it.texts.resize(static_cast<size_t>(v->iSubItem) + 1);
    if (v->iSubItem == 0) it.textCallback = v->pszText == LPSTR_TEXTCALLBACKA;
    it.texts[static_cast<size_t>(v->iSubItem)] =
        v->pszText == nullptr || v->pszText == LPSTR_TEXTCALLBACKA ? std::string() : std::string(v->pszText);
  }
  if (v->iSubItem == 0) {
    if (v->mask & LVIF_IMAGE) it.image = v->iImage;
    if (v->mask & LVIF_PARAM) it.param = v->lParam;
    if (v->mask & LVIF_INDENT) it.indent = v->iIndent;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  if (v->iSubItem == 0 && (v->mask & LVIF_STATE)) {
    int index = v->iItem;
    if (l->items[static_cast<size_t>(index)].state != ((l->items[static_cast<size_t>(index)].state & ~v->stateMask) | (v->state & v->stateMask)))
      return ChangeState(hwnd, l, index, v->state, v->stateMask);
  }
  return true;
}

bool GetItem(HWND hwnd, ListView* l, LVITEMA* v) {
  if (v == nullptr || !Valid(l, static_cast<WPARAM>(v->iItem))) return false;
  Item& it = l->items[static_cast<size_t>(v->iItem)];
  if (v->mask & LVIF_TEXT) {
    if (v->pszText != nullptr && v->cchTextMax > 0)
      CopyText(TextOf(hwnd, l, v->iItem, v->iSubItem), v->pszText, static_cast<size_t>(v->cchTextMax));
  }
  if (v->mask & LVIF_IMAGE) v->iImage = it.image;
  if (v->mask & LVIF_PARAM) v->lParam = it.param;
  if (v->mask & LVIF_INDENT) v->iIndent = it.indent;
  if (v->mask & LVIF_STATE) v->state = it.state & v->stateMask;
  return true;
}

bool DeleteItem(HWND hwnd, ListView* l, int index) {
  if (!Valid(l, static_cast<WPARAM>(index))) return false;
  NMLISTVIEW nm{};
  nm.iItem = index;
  nm.lParam = l->items[static_cast<size_t>(index)].param;
  NotifyWith(hwnd, LVN_DELETEITEM, &nm);
  if ((l = ListOf(hwnd)) == nullptr || !Valid(l, static_cast<WPARAM>(index))) return false;
  l->items.erase(l->items.begin() + index);
  if (l->selectionMark == index) l->selectionMark = -1;
  else if (l->selectionMark > index) --l->selectionMark;
  UpdateScroll(hwnd, l);
  return true;
}

void StartEdit(HWND hwnd, ListView* l, int index) {
  if (!Valid(l, static_cast<WPARAM>(index))) return;
  if (l->editor != nullptr) EndLabelEdit(l->editor, false);
  if ((l = ListOf(hwnd)) == nullptr || !Valid(l, static_cast<WPARAM>(index))) return;
  SetFocus(hwnd);
  NMLVDISPINFOA d{};
  std::string text = TextOf(hwnd, l, index, 0);
  d.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
  d.item.iItem = index;
  d.item.pszText = text.data();
  d.item.lParam = l->items[static_cast<size_t>(index)].param;
  d.item.state = l->items[static_cast<size_t>(index)].state;
  if (NotifyWith(hwnd, LVN_BEGINLABELEDITA, &d) != 0) return;
  if ((l = ListOf(hwnd)) == nullptr || !Valid(l, static_cast<WPARAM>(index))) return;
  EnsureVisible(hwnd, l, index);
  RECT r = CellRect(hwnd, l, index, l->columns.empty() ? -1 : 0);
  if (l->small != nullptr) r.left += ImageListSize(l->small).cx + 2;
  r.right = std::max<LONG>(r.right, r.left + 60);
  // The item is followed by its parameter, so that the end finds it even when others move.
  LPARAM param = l->items[static_cast<size_t>(index)].param;
  l->editor = StartLabelEdit(hwnd, r, text, [hwnd, index, param](bool ok, const std::string& typed) {
    ListView* list = ListOf(hwnd);
    if (list == nullptr) return;
    list->editor = nullptr;
    int at = index;
    if (!Valid(list, static_cast<WPARAM>(at)) || list->items[static_cast<size_t>(at)].param != param) {
      at = -1;
      for (size_t i = 0; i < list->items.size(); ++i)
        if (list->items[i].param == param) at = static_cast<int>(i);
    }
    NMLVDISPINFOA e{};
    std::string copy = typed;
    e.item.mask = LVIF_TEXT | LVIF_PARAM;
    e.item.iItem = at;
    e.item.lParam = param;
    e.item.pszText = ok ? copy.data() : nullptr;
    e.item.cchTextMax = ok ? static_cast<int>(copy.size()) + 1 : 0;
    LRESULT take = NotifyWith(hwnd, LVN_ENDLABELEDITA, &e);
    if ((list = ListOf(hwnd)) == nullptr) return;
    if (take != 0 && ok && Valid(list, static_cast<WPARAM>(at)) && list->items[static_cast<size_t>(at)].param == param) {
      list->items[static_cast<size_t>(at)].texts[0] = typed;
      list->items[static_cast<size_t>(at)].textCallback = false;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
  });
}

void Paint(HWND hwnd, HDC hdc) {
  ListView* l = ListOf(hwnd);
  auto w = GetQuiet(hwnd);
  if (l == nullptr || !w) return;
  RECT c = ClientRectOf(hwnd);
  HBRUSH own = l->bk != CLR_DEFAULT && l->bk != CLR_NONE ? CreateSolidBrush(l->bk) : nullptr;
  FillRect(hdc, &c, own != nullptr ? own : GetSysColorBrush(COLOR_WINDOW));
  if (own != nullptr) DeleteObject(own);
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(hwnd));
  SetBkMode(hdc, TRANSPARENT);
  const bool enabled = !(w->style & WS_DISABLED);
  const int header = HeaderHeight(hwnd);
  if (header > 0) {
    int x = 0;
    for (const Column& col : l->columns) {
      RECT r{x, 0, x + col.cx, header};
      DrawFrameControl(hdc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
      RECT t{r.left + 6, r.top, r.right - 6, r.bottom};
      SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
      UINT align = (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? DT_RIGHT : (col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
      DrawTextA(hdc, col.text.c_str(), static_cast<int>(col.text.size()), &t, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
      x += col.cx;
    }
    if (x < c.right) {
      RECT rest{x, 0, c.right, header};
      DrawFrameControl(hdc, &rest, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
  }
  IntersectClipRect(hdc, 0, header, c.right, c.bottom);
  const int h = RowHeight(hwnd, l);
  const bool full = (l->exStyle & LVS_EX_FULLROWSELECT) != 0;
  const size_t columns = std::max<size_t>(1, l->columns.size());
  for (int i = l->top; i < static_cast<int>(l->items.size()); ++i) {
    RECT row = CellRect(hwnd, l, i, -1);
    if (row.top >= c.bottom) break;
    const Item& it = l->items[static_cast<size_t>(i)];
    const bool marked = (it.state & LVIS_DROPHILITED) || ((it.state & LVIS_SELECTED) && (l->focused || (w->style & LVS_SHOWSELALWAYS)));
    const bool strong = (it.state & LVIS_DROPHILITED) || l->focused;
    for (size_t col = 0; col < columns; ++col) {
      RECT cell = l->columns.empty() ? row : CellRect(hwnd, l, i, static_cast<int>(col));
      RECT text{cell.left + 6, cell.top, cell.right - 6, cell.bottom};
      if (col == 0 && l->small != nullptr) {
        DrawListImage(l->small, it.image, hdc, cell.left + 2, cell.top + (h - ImageListSize(l->small).cy) / 2,
                      marked && strong ? ILD_SELECTED : ILD_TRANSPARENT);
        text.left = cell.left + ImageListSize(l->small).cx + 6;
      }
      std::string s = TextOf(hwnd, l, i, static_cast<int>(col));
      COLORREF color = enabled ? (l->textColor != CLR_DEFAULT ? l->textColor : GetSysColor(COLOR_WINDOWTEXT)) : GetSysColor(COLOR_GRAYTEXT);
      if (marked && (col == 0 || full)) {
        RECT hl = cell;
        if (col == 0 && !full) hl.right = std::min<LONG>(cell.right, text.left + TextWidth(ControlFont(hwnd), s) + 6);
        if (col == 0 && l->small != nullptr) hl.left = text.left - 2;
        FillRect(hdc, &hl, GetSysColorBrush(strong ? COLOR_HIGHLIGHT : COLOR_3DFACE));
        if (strong) color = GetSysColor(COLOR_HIGHLIGHTTEXT);
      }
      SetTextColor(hdc, color);
      const int fmt = l->columns.empty() ? LVCFMT_LEFT : l->columns[col].fmt & LVCFMT_JUSTIFYMASK;
      UINT align = fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
      DrawTextA(hdc, s.c_str(), static_cast<int>(s.size()), &text, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (l->focused && (it.state & LVIS_FOCUSED)) {
      RECT f = full ? row : CellRect(hwnd, l, i, l->columns.empty() ? -1 : 0);
      DrawFocusRect(hdc, &f);
    }
  }
  if (l->exStyle & LVS_EX_GRIDLINES) {
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DLIGHT));
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    const int width = std::max(TotalWidth(l), static_cast<int>(c.right));
    for (int y = header + h - 1; y < c.bottom; y += h) {
      MoveToEx(hdc, 0, y, nullptr);
      LineTo(hdc, width, y);
    }
    int x = 0;
    for (const Column& col : l->columns) {
      x += col.cx;
      MoveToEx(hdc, x - 1, header, nullptr);
      LineTo(hdc, x - 1, c.bottom);
    }
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
  }
  SelectObject(hdc, oldFont);
}

// ---- the messages, one handler each ----

LRESULT SetColour(HWND hwnd, COLORREF* slot, LPARAM lParam, bool repaint) {
  *slot = static_cast<COLORREF>(lParam);
  if (repaint) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT SetImageList(HWND hwnd, ListView* l, WPARAM kind, LPARAM lParam) {
  HIMAGELIST* slot = kind == LVSIL_NORMAL ? &l->normal : kind == LVSIL_SMALL ? &l->small : &l->stateImages;
  HIMAGELIST old = *slot;
  *slot = reinterpret_cast<HIMAGELIST>(lParam);
  UpdateScroll(hwnd, l);
  return reinterpret_cast<LRESULT>(old);
}

// Ends a label edit and tells the parent that every item goes: LVN_DELETEALLITEMS, then
// LVN_DELETEITEM for each item unless the parent answered TRUE. The list afterwards, null when it
// went away meanwhile.
ListView* NotifyAllDeleted(HWND hwnd, ListView* l) {
  if (l->editor != nullptr) EndLabelEdit(l->editor, true);
  if ((l = ListOf(hwnd)) == nullptr) return nullptr;
  NMLISTVIEW nm{};
  nm.iItem = -1;
  const bool each = NotifyWith(hwnd, LVN_DELETEALLITEMS, &nm) == 0;
  if ((l = ListOf(hwnd)) == nullptr) return nullptr;
  if (!each) return l;
  for (size_t i = 0; i < l->items.size(); ++i) {
    NMLISTVIEW d{};
    d.iItem = static_cast<int>(i);
    d.lParam = l->items[i].param;
    NotifyWith(hwnd, LVN_DELETEITEM, &d);
    if ((l = ListOf(hwnd)) == nullptr) return nullptr;
  }
  return l;
}

LRESULT DeleteAllItems(HWND hwnd, ListView* l) {
  if ((l = NotifyAllDeleted(hwnd, l)) == nullptr) return FALSE;
  l->items.clear();
  l->top = 0;
  l->selectionMark = -1;
  UpdateScroll(hwnd, l);
  return TRUE;
}

LRESULT GetNextItem(const ListView* l, int index, LPARAM lParam) {
  const UINT flags = static_cast<UINT>(lParam);
  const UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED);
  const bool up = (flags & (LVNI_ABOVE | LVNI_TOLEFT)) != 0;
  const int n = static_cast<int>(l->items.size());
  for (int i = up ? index - 1 : index + 1; i >= 0 && i < n; i += up ? -1 : 1)
    if ((l->items[static_cast<size_t>(i)].state & want) == want) return i;
  return -1;
}

LRESULT FindItem(const ListView* l, int index, LPARAM lParam) {
  auto* f = reinterpret_cast<const LVFINDINFOA*>(lParam);
  if (f == nullptr) return -1;
  const int n = static_cast<int>(l->items.size());
  for (int k = 0; k < n; ++k) {
    int i = (index + 1 + k) % n;
    if (!(f->flags & LVFI_WRAP) && i <= index) continue;
    const Item& it = l->items[static_cast<size_t>(i)];
    if ((f->flags & LVFI_PARAM) && it.param == f->lParam) return i;
    if ((f->flags & LVFI_STRING) && f->psz != nullptr) {
      std::string s = it.texts[0];
      std::string q = f->psz;
      if ((f->flags & (LVFI_PARTIAL | LVFI_SUBSTRING)) ? CompareNoCase(s.substr(0, q.size()), q) == 0
                                                       : CompareNoCase(s, q) == 0)
        return i;
    }
  }
  return -1;
}

LRESULT GetItemRect(HWND hwnd, ListView* l, WPARAM wParam, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (r == nullptr || !Valid(l, wParam)) return FALSE;
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  const int code = r->left;
  RECT row = CellRect(hwnd, l, index, l->columns.empty() ? -1 : 0);
  if (code == LVIR_BOUNDS) {
    row.right = std::max(TotalWidth(l), static_cast<int>(row.right));
    *r = row;
  } else if (code == LVIR_ICON) {
    *r = RECT{row.left, row.top, row.left + (l->small != nullptr ? ImageListSize(l->small).cx + 2 : 0), row.bottom};
  } else {
    if (l->small != nullptr) row.left += ImageListSize(l->small).cx + 2;
    if (code == LVIR_SELECTBOUNDS && (l->exStyle & LVS_EX_FULLROWSELECT))
      row.right = std::max(TotalWidth(l), static_cast<int>(row.right));
    *r = row;
  }
  return TRUE;
}

LRESULT GetSubItemRect(HWND hwnd, ListView* l, WPARAM wParam, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  if (r == nullptr || !Valid(l, wParam) || r->top < 0 ||
      static_cast<size_t>(r->top) >= std::max<size_t>(1, l->columns.size()))
    return FALSE;
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  *r = r->top == 0 && r->left == LVIR_BOUNDS ? CellRect(hwnd, l, index, -1) : CellRect(hwnd, l, index, r->top);
  return TRUE;
}

LRESULT StringWidth(HWND hwnd, LPARAM lParam) {
  auto* text = reinterpret_cast<LPCSTR>(lParam);
  return text == nullptr ? 0 : TextWidth(ControlFont(hwnd), text);
}

LRESULT HitTestMessage(HWND hwnd, ListView* l, bool subItems, LPARAM lParam) {
  auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
  if (info == nullptr) return -1;
  info->iItem = HitTest(hwnd, l, info->pt, &info->flags, subItems ? &info->iSubItem : nullptr);
  return info->iItem;
}

LRESULT EnsureVisibleMessage(HWND hwnd, ListView* l, WPARAM wParam) {
  if (!Valid(l, wParam)) return FALSE;
  EnsureVisible(hwnd, l, static_cast<int>(static_cast<INT_PTR>(wParam)));
  return TRUE;
}

LRESULT ScrollBy(HWND hwnd, ListView* l, LPARAM pixels) {
  l->top += static_cast<int>(pixels) / RowHeight(hwnd, l);
  UpdateScroll(hwnd, l);
  return TRUE;
}

LRESULT RedrawAll(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// Starts editing an item's label (a negative index ends the edit in progress); the editor.
LRESULT EditLabel(HWND hwnd, ListView* l, int index) {
  if (index < 0) {
    if (l->editor != nullptr) EndLabelEdit(l->editor, true);
    return 0;
  }
  StartEdit(hwnd, l, index);
  return reinterpret_cast<LRESULT>((l = ListOf(hwnd)) != nullptr ? l->editor : nullptr);
}

LRESULT GetColumn(const ListView* l, WPARAM wParam, LPARAM lParam) {
  auto* c = reinterpret_cast<LVCOLUMNA*>(lParam);
  if (c == nullptr || !(static_cast<size_t>(wParam) < l->columns.size())) return FALSE;
  const Column& col = l->columns[static_cast<size_t>(wParam)];
  if (c->mask & LVCF_FMT) c->fmt = col.fmt;
  if (c->mask & LVCF_WIDTH) c->cx = col.cx;
  if ((c->mask & LVCF_TEXT) && c->pszText != nullptr && c->cchTextMax > 0)
    CopyText(col.text, c->pszText, static_cast<size_t>(c->cchTextMax));
  if (c->mask & LVCF_SUBITEM) c->iSubItem = col.subItem;
  if (c->mask & LVCF_IMAGE) c->iImage = col.image;
  if (c->mask & LVCF_ORDER) c->iOrder = static_cast<int>(wParam);
  return TRUE;
}

// LVM_SETCOLUMNA changes a column; LVM_INSERTCOLUMNA inserts one, its sub-item texts moving with
// the columns.
LRESULT SetOrInsertColumn(HWND hwnd, ListView* l, bool insert, WPARAM wParam, LPARAM lParam) {
  auto* c = reinterpret_cast<const LVCOLUMNA*>(lParam);
  if (c == nullptr) return insert ? -1 : FALSE;
  Column col;
  size_t at = std::min(static_cast<size_t>(wParam), l->columns.size());
  if (!insert) {
    if (!(static_cast<size_t>(wParam) < l->columns.size())) return FALSE;
    col = l->columns[at];
  } else {
    col.subItem = static_cast<int>(at);
  }
  if (c->mask & LVCF_FMT) col.fmt = c->fmt;
  if (c->mask & LVCF_WIDTH) col.cx = std::max(c->cx, 0);
  if (c->mask & LVCF_TEXT) col.text = c->pszText != nullptr ? c->pszText : "";
  if (c->mask & LVCF_SUBITEM) col.subItem = c->iSubItem;
  if (c->mask & LVCF_IMAGE) col.image = c->iImage;
  if (!insert) {
    l->columns[at] = col;
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
  }
  l->columns.insert(l->columns.begin() + static_cast<std::ptrdiff_t>(at), col);
  // The first column holds the labels; sub-item texts move with their columns.
  for (Item& it : l->items)
    if (at > 0 || l->columns.size() > 1) {
      if (it.texts.size() < l->columns.size()) it.texts.resize(l->columns.size());
      if (at > 0 && at < it.texts.size()) {
        it.texts.insert(it.texts.begin() + static_cast<std::ptrdiff_t>(at), std::string());
        it.texts.resize(l->columns.size());
      }
    }
  InvalidateRect(hwnd, nullptr, TRUE);
  return static_cast<LRESULT>(at);
}

LRESULT DeleteColumn(HWND hwnd, ListView* l, WPARAM wParam) {
  if (!(static_cast<size_t>(wParam) < l->columns.size())) return FALSE;
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  l->columns.erase(l->columns.begin() + index);
  for (Item& it : l->items)
    if (index > 0 && static_cast<size_t>(index) < it.texts.size()) it.texts.erase(it.texts.begin() + index);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// A width, or the one that fits the column's texts (and its header, and for the last column the
// rest of the client area).
LRESULT SetColumnWidth(HWND hwnd, ListView* l, WPARAM wParam, LPARAM lParam) {
  if (!(static_cast<size_t>(wParam) < l->columns.size())) return FALSE;
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  int cx = static_cast<int>(static_cast<short>(LOWORD(lParam)));
  Column& col = l->columns[static_cast<size_t>(wParam)];
  if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) {
    HFONT font = ControlFont(hwnd);
    int widest = 0;
    for (int i = 0; i < static_cast<int>(l->items.size()); ++i)
      widest = std::max(widest, TextWidth(font, TextOf(hwnd, l, i, index)));
    widest += 12;
    if (index == 0 && l->small != nullptr) widest += ImageListSize(l->small).cx + 2;
    if (cx == LVSCW_AUTOSIZE_USEHEADER) {
      widest = std::max(widest, TextWidth(font, col.text) + 12);
      if (static_cast<size_t>(wParam) + 1 == l->columns.size()) {
        int rest = static_cast<int>(ClientRectOf(hwnd).right) - (TotalWidth(l) - col.cx);
        widest = std::max(widest, rest);
      }
    }
    cx = widest;
  }
  col.cx = std::max(cx, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// One item's state, or every item's for index -1.
LRESULT SetItemState(HWND hwnd, ListView* l, WPARAM wParam, LPARAM lParam) {
  auto* v = reinterpret_cast<const LVITEMA*>(lParam);
  if (v == nullptr) return FALSE;
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  if (index == -1) {
    for (size_t i = 0; i < l->items.size(); ++i) {
      if ((l = ListOf(hwnd)) == nullptr || i >= l->items.size()) break;
      ChangeState(hwnd, l, static_cast<int>(i), v->state, v->stateMask);
    }
    return TRUE;
  }
  if (!Valid(l, wParam)) return FALSE;
  ChangeState(hwnd, l, index, v->state, v->stateMask);
  return TRUE;
}

LRESULT GetItemText(HWND hwnd, ListView* l, WPARAM wParam, LPARAM lParam) {
  auto* v = reinterpret_cast<LVITEMA*>(lParam);
  if (v == nullptr || !Valid(l, wParam) || v->pszText == nullptr || v->cchTextMax <= 0) return 0;
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  return CopyText(TextOf(hwnd, l, index, v->iSubItem), v->pszText, static_cast<size_t>(v->cchTextMax));
}

LRESULT SetItemText(HWND hwnd, ListView* l, int index, LPARAM lParam) {
  auto* v = reinterpret_cast<const LVITEMA*>(lParam);
  if (v == nullptr) return FALSE;
  LVITEMA copy = *v;
  copy.mask = LVIF_TEXT;
  copy.iItem = index;
  return SetItem(hwnd, l, &copy) ? TRUE : FALSE;
}

LRESULT ReserveItems(ListView* l, WPARAM count) {
  l->items.reserve(std::min<size_t>(static_cast<size_t>(count), 100000));
  return TRUE;
}

LRESULT SortItems(HWND hwnd, ListView* l, WPARAM wParam, LPARAM lParam) {
  auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
  if (compare == nullptr) return FALSE;
  const LPARAM data = static_cast<LPARAM>(wParam);
  std::stable_sort(l->items.begin(), l->items.end(),
                   [&](const Item& a, const Item& b) { return compare(a.param, b.param, data) < 0; });
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

LRESULT SelectedCount(const ListView* l) {
  return std::count_if(l->items.begin(), l->items.end(), [](const Item& i) { return (i.state & LVIS_SELECTED) != 0; });
}

LRESULT SetExtendedStyle(HWND hwnd, ListView* l, WPARAM wParam, LPARAM lParam) {
  DWORD old = l->exStyle;
  DWORD mask = wParam == 0 ? 0xFFFFFFFFu : static_cast<DWORD>(wParam);
  l->exStyle = (l->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
  InvalidateRect(hwnd, nullptr, TRUE);
  return static_cast<LRESULT>(old);
}

LRESULT SetSelectionMark(ListView* l, LPARAM lParam) {
  int old = l->selectionMark;
  l->selectionMark = static_cast<int>(lParam);
  return old;
}

// A button goes down: the selection changes (a click on empty space clears it); the right button
// then asks for the context menu, the left one is pressed, and a second click on the focused,
// selected label starts editing.
LRESULT OnButtonDown(HWND hwnd, const Window& w, ListView* l, UINT message, WPARAM wParam, LPARAM lParam) {
  if (l->editor != nullptr) EndLabelEdit(l->editor, false);
  SetFocus(hwnd);
  if (!IsWindow(hwnd) || (l = ListOf(hwnd)) == nullptr) return 0;
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  UINT flags = 0;
  int hit = HitTest(hwnd, l, p, &flags, nullptr);
  const bool ctrl = (wParam & MK_CONTROL) != 0;
  const int before = Focused(l);
  if (hit >= 0) {
    UserSelect(hwnd, l, hit, ctrl);
  } else if (!ctrl && message == WM_LBUTTONDOWN) {
    // A click on empty space clears the selection.
    for (size_t i = 0; (l = ListOf(hwnd)) != nullptr && i < l->items.size(); ++i)
      if (l->items[i].state & LVIS_SELECTED) ChangeState(hwnd, l, static_cast<int>(i), 0, LVIS_SELECTED);
  }
  if ((l = ListOf(hwnd)) == nullptr) return 0;
  if (message == WM_RBUTTONDOWN) {
    NMITEMACTIVATE a{};
    a.iItem = hit;
    a.ptAction = p;
    if (NotifyWith(hwnd, NM_RCLICK, &a) == 0 && IsWindow(hwnd)) {
      POINT s = p;
      ClientToScreen(hwnd, &s);
      SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(s.x, s.y));
    }
    return 0;
  }
  l->pressed = true;
  // A second click on the focused, selected label starts editing.
  if (hit >= 0 && hit == before && (flags & LVHT_ONITEMLABEL) && (w.style & LVS_EDITLABELS) &&
      (l->items[static_cast<size_t>(hit)].state & LVIS_SELECTED) && !ctrl) {
    l->pressed = false;
    StartEdit(hwnd, l, hit);
  }
  return 0;
}

// The left button comes up after it went down on the list: NM_CLICK with the item and keys.
LRESULT OnLeftButtonUp(HWND hwnd, ListView* l, LPARAM lParam) {
  if (!l->pressed) return 0;
  l->pressed = false;
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  UINT flags = 0;
  int sub = 0;
  NMITEMACTIVATE a{};
  a.iItem = HitTest(hwnd, l, p, &flags, &sub);
  a.iSubItem = sub;
  a.ptAction = p;
  if (GetKeyState(VK_CONTROL) < 0) a.uKeyFlags |= LVKF_CONTROL;
  if (GetKeyState(VK_SHIFT) < 0) a.uKeyFlags |= LVKF_SHIFT;
  NotifyWith(hwnd, NM_CLICK, &a);
  return 0;
}

// NM_DBLCLK, and LVN_ITEMACTIVATE when it was on an item.
LRESULT OnLeftButtonDoubleClick(HWND hwnd, ListView* l, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  UINT flags = 0;
  NMITEMACTIVATE a{};
  a.iItem = HitTest(hwnd, l, p, &flags, &a.iSubItem);
  a.ptAction = p;
  NotifyWith(hwnd, NM_DBLCLK, &a);
  if (a.iItem >= 0 && IsWindow(hwnd)) {
    NMITEMACTIVATE act = a;
    NotifyWith(hwnd, LVN_ITEMACTIVATE, &act);
  }
  return 0;
}

// LVN_KEYDOWN, then the arrows, Home, End and the page keys move the selection; F2 edits the
// focused label and Return activates the focused item.
LRESULT OnKeyDown(HWND hwnd, const Window& w, ListView* l, WPARAM key) {
  NMLVKEYDOWN k{};
  k.wVKey = static_cast<WORD>(key);
  NotifyWith(hwnd, LVN_KEYDOWN, &k);
  if (!IsWindow(hwnd) || (l = ListOf(hwnd)) == nullptr || l->items.empty()) return 0;
  int cur = Focused(l);
  const int last = static_cast<int>(l->items.size()) - 1;
  const int page = RowsPerPage(hwnd, l);
  int next = cur;
  switch (key) {
    case VK_UP:
      next = cur < 0 ? 0 : cur - 1;
      break;
    case VK_DOWN:
      next = cur < 0 ? 0 : cur + 1;
      break;
    case VK_HOME:
      next = 0;
      break;
    case VK_END:
      next = last;
      break;
    case VK_PRIOR:
      next = cur - page;
      break;
    case VK_NEXT:
      next = cur + page;
      break;
    case VK_F2:
      if (cur >= 0 && (w.style & LVS_EDITLABELS)) StartEdit(hwnd, l, cur);
      return 0;
    case VK_RETURN:
      Notify(hwnd, NM_RETURN);
      if (cur >= 0 && IsWindow(hwnd)) {
        NMITEMACTIVATE act{};
        act.iItem = cur;
        NotifyWith(hwnd, LVN_ITEMACTIVATE, &act);
      }
      return 0;
    default:
      return 0;
  }
  next = std::clamp(next, 0, last);
  if (next != cur) UserSelect(hwnd, l, next, false);
  return 0;
}

LRESULT OnVerticalScroll(HWND hwnd, ListView* l, WPARAM wParam) {
  l->top = ScrolledTop(wParam, l->top, RowsPerPage(hwnd, l));
  UpdateScroll(hwnd, l);
  return 0;
}

LRESULT OnSize(HWND hwnd, ListView* l) {
  UpdateScroll(hwnd, l);
  return 0;
}

// The window goes: its items go with the notifications of a deletion of all items.
LRESULT OnDestroy(HWND hwnd, ListView* l) {
  if ((l = NotifyAllDeleted(hwnd, l)) != nullptr) l->items.clear();
  return 0;
}

}  // namespace

LRESULT ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(hwnd);
  if (!w) return 0;
  if (message == WM_NCCREATE) w->control = std::make_unique<ListView>();
  ListView* l = ListOf(hwnd);
  if (l == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LVM_GETBKCOLOR:
      return static_cast<LRESULT>(l->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : l->bk);
    case LVM_SETBKCOLOR:
      return SetColour(hwnd, &l->bk, lParam, true);
    case LVM_GETTEXTCOLOR:
      return static_cast<LRESULT>(l->textColor == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : l->textColor);
    case LVM_SETTEXTCOLOR:
      return SetColour(hwnd, &l->textColor, lParam, true);
    case LVM_GETTEXTBKCOLOR:
      return static_cast<LRESULT>(l->textBk);
    case LVM_SETTEXTBKCOLOR:
      return SetColour(hwnd, &l->textBk, lParam, false);
    case LVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wParam == LVSIL_NORMAL ? l->normal : wParam == LVSIL_SMALL ? l->small : l->stateImages);
    case LVM_SETIMAGELIST:
      return SetImageList(hwnd, l, wParam, lParam);
    case LVM_GETITEMCOUNT:
      return static_cast<LRESULT>(l->items.size());
    case LVM_GETITEMA:
      return GetItem(hwnd, l, reinterpret_cast<LVITEMA*>(lParam)) ? TRUE : FALSE;
    case LVM_SETITEMA:
      return SetItem(hwnd, l, reinterpret_cast<const LVITEMA*>(lParam)) ? TRUE : FALSE;
    case LVM_INSERTITEMA:
      return InsertItem(hwnd, l, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_DELETEITEM:
      return DeleteItem(hwnd, l, index) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS:
      return DeleteAllItems(hwnd, l);
    case LVM_GETNEXTITEM:
      return GetNextItem(l, index, lParam);
    case LVM_FINDITEMA:
      return FindItem(l, index, lParam);
    case LVM_GETITEMRECT:
      return GetItemRect(hwnd, l, wParam, lParam);
    case LVM_GETSUBITEMRECT:
      return GetSubItemRect(hwnd, l, wParam, lParam);
    case LVM_GETSTRINGWIDTHA:
      return StringWidth(hwnd, lParam);
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
      return HitTestMessage(hwnd, l, message == LVM_SUBITEMHITTEST, lParam);
    case LVM_ENSUREVISIBLE:
      return EnsureVisibleMessage(hwnd, l, wParam);
    case LVM_SCROLL:
      return ScrollBy(hwnd, l, lParam);
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
      return RedrawAll(hwnd);
    case LVM_EDITLABELA:
      return EditLabel(hwnd, l, index);
    case LVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(l->editor);
    case LVM_GETCOLUMNA:
      return GetColumn(l, wParam, lParam);
    case LVM_SETCOLUMNA:
    case LVM_INSERTCOLUMNA:
      return SetOrInsertColumn(hwnd, l, message == LVM_INSERTCOLUMNA, wParam, lParam);
    case LVM_DELETECOLUMN:
      return DeleteColumn(hwnd, l, wParam);
    case LVM_GETCOLUMNWIDTH:
      return static_cast<size_t>(wParam) < l->columns.size() ? l->columns[static_cast<size_t>(wParam)].cx : 0;
    case LVM_SETCOLUMNWIDTH:
      return SetColumnWidth(hwnd, l, wParam, lParam);
    case LVM_GETHEADER:
      return 0;
    case LVM_GETTOPINDEX:
      return l->top;
    case LVM_GETCOUNTPERPAGE:
      return RowsPerPage(hwnd, l);
    case LVM_SETITEMSTATE:
      return SetItemState(hwnd, l, wParam, lParam);
    case LVM_GETITEMSTATE:
      return Valid(l, wParam) ? static_cast<LRESULT>(l->items[static_cast<size_t>(index)].state & static_cast<UINT>(lParam)) : 0;
    case LVM_GETITEMTEXTA:
      return GetItemText(hwnd, l, wParam, lParam);
    case LVM_SETITEMTEXTA:
      return SetItemText(hwnd, l, index, lParam);
    case LVM_SETITEMCOUNT:
      return ReserveItems(l, wParam);
    case LVM_SORTITEMS:
      return SortItems(hwnd, l, wParam, lParam);
    case LVM_GETSELECTEDCOUNT:
      return SelectedCount(l);
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
      return SetExtendedStyle(hwnd, l, wParam, lParam);
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return static_cast<LRESULT>(l->exStyle);
    case LVM_GETSELECTIONMARK:
      return l->selectionMark;
    case LVM_SETSELECTIONMARK:
      return SetSelectionMark(l, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      return OnButtonDown(hwnd, *w, l, message, wParam, lParam);
    case WM_LBUTTONUP:
      return OnLeftButtonUp(hwnd, l, lParam);
    case WM_LBUTTONDBLCLK:
      return OnLeftButtonDoubleClick(hwnd, l, lParam);
    case WM_KEYDOWN:
      return OnKeyDown(hwnd, *w, l, wParam);
    case WM_VSCROLL:
      return OnVerticalScroll(hwnd, l, wParam);
    case WM_SIZE:
      return OnSize(hwnd, l);
    case WM_DESTROY:
      return OnDestroy(hwnd, l);
    default: {
      static const ControlTraits traits = ViewTraits(Paint);
      return DefControlProc(hwnd, message, wParam, lParam, traits);
    }
  }
}

}  // namespace afx::detail
