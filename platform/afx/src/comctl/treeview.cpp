// The tree view. Items are kept in a table by handle, so that a stale handle is refused instead of
// being followed. Selection changes send TVN_SELCHANGING (a non-zero answer vetoes, except when the
// selected item is deleted) and TVN_SELCHANGED, for the user's choice and for TVM_SELECTITEM
// alike. The user's expansions send TVN_ITEMEXPANDING (a non-zero answer vetoes) and
// TVN_ITEMEXPANDED; TVM_EXPAND sends them only the first time an item is expanded. A click sends
// NM_CLICK when the button is released and then, unless the parent answered non-zero, selects
// the item under the mouse.
#include <algorithm>
#include <atomic>
#include <map>

#include "comctl_internal.h"

namespace afx::detail {
namespace {

constexpr int kDefaultIndent = 19;
constexpr int kDefaultItemHeight = 16;

struct Item {
  HTREEITEM handle = nullptr;
  HTREEITEM parent = nullptr;
  std::vector<HTREEITEM> kids;
  std::string text;
  bool textCallback = false;
  int image = 0;
  int selectedImage = 0;
  int children = 0;  // cChildren as set: 0, 1 or I_CHILDRENCALLBACK
  bool childrenSet = false;
  LPARAM param = 0;
  UINT state = 0;
};

std::atomic<uintptr_t> g_nextHandle{0x100000};

class Tree : public Control {
 public:
  std::map<HTREEITEM, Item> items;
  std::vector<HTREEITEM> roots;
  HTREEITEM caret = nullptr;
  HTREEITEM dropHilite = nullptr;
  HIMAGELIST normal = nullptr;
  HIMAGELIST stateImages = nullptr;
  HIMAGELIST ownStateImages = nullptr;  // TVS_CHECKBOXES
  int indent = kDefaultIndent;
  int itemHeight = kDefaultItemHeight;
  int top = 0;  // the first visible row
  HWND editor = nullptr;
  HTREEITEM editing = nullptr;
  HTREEITEM pressed = nullptr;  // the item under a left button press, until it is released
  bool pressedValid = false;
  COLORREF bk = CLR_NONE;
  COLORREF textColor = CLR_NONE;
  ~Tree() override {
    if (ownStateImages != nullptr) ImageList_Destroy(ownStateImages);
  }

  Item* Find(HTREEITEM h) {
    auto it = items.find(h);
    return it == items.end() ? nullptr : &it->second;
  }
  std::vector<HTREEITEM>& Siblings(HTREEITEM parent) { return parent == nullptr ? roots : items[parent].kids; }
  bool HasKids(const Item& i) const { return !i.kids.empty() || (i.childrenSet && i.children != 0); }
  int Level(HTREEITEM h) {
    int level = 0;
    for (Item* i = Find(h); i != nullptr && i->parent != nullptr; i = Find(i->parent)) ++level;
    return level;
  }
  // An item is visible when every ancestor is expanded.
  bool Shown(HTREEITEM h) {
    Item* i = Find(h);
    if (i == nullptr) return false;
    for (Item* p = Find(i->parent); p != nullptr; p = Find(p->parent))
      if (!(p->state & TVIS_EXPANDED)) return false;
    return true;
  }
  void CollectVisible(const std::vector<HTREEITEM>& level, std::vector<HTREEITEM>* out) {
    for (HTREEITEM h : level) {
      out->push_back(h);
      Item& i = items[h];
      if (i.state & TVIS_EXPANDED) CollectVisible(i.kids, out);
    }
  }
  std::vector<HTREEITEM> Visible() {
    std::vector<HTREEITEM> out;
    CollectVisible(roots, &out);
    return out;
  }
  int Row(HTREEITEM h) {
    auto v = Visible();
    auto it = std::find(v.begin(), v.end(), h);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
  }
  bool IsAncestor(HTREEITEM ancestor, HTREEITEM h) {
    for (Item* i = Find(h); i != nullptr; i = Find(i->parent))
      if (i->parent == ancestor) return true;
    return false;
  }
};

Tree* TreeOf(HWND hwnd) { return ControlOf<Tree>(hwnd); }

std::string TextOf(HWND hwnd, Tree* t, Item& i) {
  if (!i.textCallback) return i.text;
  NMTVDISPINFOA d{};
  char buffer[260] = {};
  d.item.mask = TVIF_TEXT;
  d.item.hItem = i.handle;
  d.item.lParam = i.param;
  d.item.state = i.state;
  d.item.pszText = buffer;
  d.item.cchTextMax = sizeof buffer;
  NotifyWith(hwnd, TVN_GETDISPINFOA, &d);
  (void)t;
  if (d.item.pszText == nullptr) return std::string();
  if (d.item.pszText == buffer) buffer[sizeof buffer - 1] = 0;
  return d.item.pszText;
}

TVITEMA Describe(const Item* i) {
  TVITEMA v{};
  if (i == nullptr) return v;
  v.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
  v.hItem = i->handle;
  v.state = i->state;
  v.stateMask = 0xFFFF;
  v.lParam = i->param;
  v.iImage = i->image;
  v.iSelectedImage = i->selectedImage;
  v.cChildren = !i->kids.empty() ? 1 : i->children;
  return v;
}

void UpdateScroll(HWND hwnd, Tree* t) {
  auto w = GetQuiet(hwnd);
  if (!w || (w->style & TVS_NOSCROLL)) return;
  RECT c = ClientRectOf(hwnd);
  const int rows = std::max(1, static_cast<int>(c.bottom) / t->itemHeight);
  const int total = static_cast<int>(t->Visible().size());
  t->top = std::clamp(t->top, 0, std::max(0, total - rows));
  const bool need = total > rows;
  if (need != ((w->style & WS_VSCROLL) != 0)) ShowScrollBar(hwnd, SB_VERT, need);
  if (need) {
    c = ClientRectOf(hwnd);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, total - 1, static_cast<UINT>(std::max(1, static_cast<int>(c.bottom) / t->itemHeight)), t->top, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, FALSE);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

void EnsureVisible(HWND hwnd, Tree* t, HTREEITEM h);

// The parts of an item's row, in client coordinates.
struct RowLayout {
  RECT row;
  int buttonLeft;  // the item's own level indent, where its button sits
  RECT state;      // empty without a state image
  RECT icon;       // empty without an image list
  RECT label;
};

RowLayout LayoutOf(HWND hwnd, Tree* t, HTREEITEM h, int row) {
  auto w = GetQuiet(hwnd);
  RowLayout l{};
  RECT c = ClientRectOf(hwnd);
  const int y = (row - t->top) * t->itemHeight;
  l.row = RECT{0, y, c.right, y + t->itemHeight};
  const bool rootLines = w && (w->style & TVS_LINESATROOT) && (w->style & (TVS_HASLINES | TVS_HASBUTTONS));
  int x = (t->Level(h) + (rootLines ? 1 : 0)) * t->indent;
  l.buttonLeft = x - t->indent;
  Item& i = t->items[h];
  if (t->stateImages != nullptr && (i.state & TVIS_STATEIMAGEMASK) != 0) {
    SIZE s = ImageListSize(t->stateImages);
    l.state = RECT{x, y + (t->itemHeight - s.cy) / 2, x + s.cx, y + (t->itemHeight - s.cy) / 2 + s.cy};
    x += s.cx;
  } else {
    l.state = RECT{x, y, x, y};
  }
  if (t->normal != nullptr) {
    SIZE s = ImageListSize(t->normal);
    l.icon = RECT{x, y + (t->itemHeight - s.cy) / 2, x + s.cx, y + (t->itemHeight - s.cy) / 2 + s.cy};
    x += s.cx + 3;
  } else {
    l.icon = RECT{x, y, x, y};
  }
  HFONT font = ControlFont(hwnd);
  int textWidth = TextWidth(font, TextOf(hwnd, t, i));
  l.label = RECT{x, y, x + textWidth + 4, y + t->itemHeight};
  return l;
}

UINT HitTest(HWND hwnd, Tree* t, POINT p, HTREEITEM* hit) {
  *hit = nullptr;
  RECT c = ClientRectOf(hwnd);
  UINT flags = 0;
  if (p.x < 0) flags |= TVHT_TOLEFT;
  if (p.x >= c.right) flags |= TVHT_TORIGHT;
  if (p.y < 0) flags |= TVHT_ABOVE;
  if (p.y >= c.bottom) flags |= TVHT_BELOW;
  if (flags != 0) return flags;
  auto visible = t->Visible();
  const int row = t->top + p.y / t->itemHeight;
  if (row < 0 || row >= static_cast<int>(visible.size())) return TVHT_NOWHERE;
  HTREEITEM h = visible[static_cast<size_t>(row)];
  *hit = h;
  RowLayout l = LayoutOf(hwnd, t, h, row);
  auto w = GetQuiet(hwnd);
  if (p.x < l.state.left) {
    if (w && (w->style & TVS_HASBUTTONS) && t->HasKids(t->items[h]) && p.x >= l.buttonLeft && l.buttonLeft >= 0)
      return TVHT_ONITEMBUTTON;
    return TVHT_ONITEMINDENT;
  }
  if (p.x < l.state.right) return TVHT_ONITEMSTATEICON;
  if (p.x < l.icon.right) return TVHT_ONITEMICON;
  if (p.x < l.label.right) return TVHT_ONITEMLABEL;
  return TVHT_ONITEMRIGHT;
}

// Moves the selection; false when the parent vetoed it.
bool Select(HWND hwnd, Tree* t, HTREEITEM h, UINT action, bool vetoable = true) {
  if (h == t->caret) return true;
  Item* oldItem = t->Find(t->caret);
  Item* newItem = t->Find(h);
  NMTREEVIEWA nm{};
  nm.action = action;
  nm.itemOld = Describe(oldItem);
  nm.itemNew = Describe(newItem);
  nm.ptDrag = CursorInClient(hwnd);
  if (NotifyWith(hwnd, TVN_SELCHANGINGA, &nm) != 0 && vetoable) return false;
  if (!IsWindow(hwnd) || (h != nullptr && t->Find(h) == nullptr)) return false;
  if ((oldItem = t->Find(t->caret)) != nullptr) oldItem->state &= ~TVIS_SELECTED;
  HTREEITEM old = t->caret;
  t->caret = h;
  if ((newItem = t->Find(h)) != nullptr) {
    newItem->state |= TVIS_SELECTED;
    EnsureVisible(hwnd, t, h);
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  nm = NMTREEVIEWA{};
  nm.action = action;
  nm.itemOld = Describe(t->Find(old));
  if (nm.itemOld.hItem == nullptr && old != nullptr) nm.itemOld.hItem = old;
  nm.itemNew = Describe(t->Find(h));
  nm.ptDrag = CursorInClient(hwnd);
  NotifyWith(hwnd, TVN_SELCHANGEDA, &nm);
  return true;
}

// Expands or collapses; `notify` sends TVN_ITEMEXPANDING (which may veto) and TVN_ITEMEXPANDED.
bool Expand(HWND hwnd, Tree* t, HTREEITEM h, UINT code, bool notify) {
  Item* i = t->Find(h);
  if (i == nullptr) return false;
  code &= 0x3;
  const bool expanded = (i->state & TVIS_EXPANDED) != 0;
  bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !expanded);
  if (code != TVE_EXPAND && code != TVE_COLLAPSE && code != TVE_TOGGLE) return false;
  if (expand == expanded) return true;
  if (expand && !t->HasKids(*i)) return false;
  UINT action = expand ? TVE_EXPAND : TVE_COLLAPSE;
  if (notify) {
    NMTREEVIEWA nm{};
    nm.action = action;
    nm.itemNew = Describe(i);
    nm.ptDrag = CursorInClient(hwnd);
    if (NotifyWith(hwnd, TVN_ITEMEXPANDINGA, &nm) != 0) return false;
    if ((i = t->Find(h)) == nullptr) return false;
  }
  if (expand) {
    i->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  } else {
    i->state &= ~TVIS_EXPANDED;
    // A selection inside the collapsed part moves up to the item.
    if (t->caret != nullptr && t->IsAncestor(h, t->caret)) Select(hwnd, t, h, TVC_UNKNOWN, false);
  }
  UpdateScroll(hwnd, t);
  if (notify) {
    NMTREEVIEWA nm{};
    nm.action = action;
    nm.itemNew = Describe(t->Find(h));
    nm.ptDrag = CursorInClient(hwnd);
    NotifyWith(hwnd, TVN_ITEMEXPANDEDA, &nm);
  }
  return true;
}

void EnsureVisible(HWND hwnd, Tree* t, HTREEITEM h) {
  for (Item* p = t->Find(t->Find(h) ? t->Find(h)->parent : nullptr); p != nullptr; p = t->Find(p->parent))
    if (!(p->state & TVIS_EXPANDED)) Expand(hwnd, t, p->handle, TVE_EXPAND, !(p->state & TVIS_EXPANDEDONCE));
  int row = t->Row(h);
  RECT c = ClientRectOf(hwnd);
  const int rows = std::max(1, static_cast<int>(c.bottom) / t->itemHeight);
  if (row < 0) return;
  if (row < t->top) t->top = row;
  else if (row >= t->top + rows) t->top = row - rows + 1;
  UpdateScroll(hwnd, t);
}

void ApplyItem(Tree* t, Item& i, const TVITEMA& v) {
  if (v.mask & TVIF_TEXT) {
    i.textCallback = v.pszText == LPSTR_TEXTCALLBACKA;
    i.text = i.textCallback || v.pszText == nullptr ? std::string() : std::string(v.pszText);
  }
  if (v.mask & TVIF_IMAGE) i.image = v.iImage;
  if (v.mask & TVIF_SELECTEDIMAGE) i.selectedImage = v.iSelectedImage;
  if (v.mask & TVIF_PARAM) i.param = v.lParam;
  if (v.mask & TVIF_CHILDREN) {
    i.children = v.cChildren;
    i.childrenSet = true;
  }
  if (v.mask & TVIF_STATE) {
    // The selection is the tree's own: TVIS_SELECTED follows the caret.
    UINT mask = v.stateMask & ~TVIS_SELECTED;
    i.state = (i.state & ~mask) | (v.state & mask);
  }
  (void)t;
}

HTREEITEM InsertItem(HWND hwnd, Tree* t, const TVINSERTSTRUCTA* ins) {
  if (ins == nullptr) return nullptr;
  HTREEITEM parent = ins->hParent == TVI_ROOT ? nullptr : ins->hParent;
  if (parent != nullptr && t->Find(parent) == nullptr) return nullptr;
  Item item;
  item.handle = reinterpret_cast<HTREEITEM>(g_nextHandle.fetch_add(0x10));
  item.parent = parent;
  ApplyItem(t, item, ins->item);
  auto w = GetQuiet(hwnd);
  if (w && (w->style & TVS_CHECKBOXES) && !(ins->item.mask & TVIF_STATE && ins->item.stateMask & TVIS_STATEIMAGEMASK))
    item.state = (item.state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(1);
  HTREEITEM h = item.handle;
  std::string sortText = item.text;
  t->items.emplace(h, std::move(item));
  auto& siblings = t->Siblings(parent);
  HTREEITEM after = ins->hInsertAfter;
  if (after == TVI_FIRST) {
    siblings.insert(siblings.begin(), h);
  } else if (after == TVI_SORT) {
    auto pos = std::find_if(siblings.begin(), siblings.end(), [&](HTREEITEM s) {
      return CompareNoCase(t->items[s].text, sortText) > 0;
    });
    siblings.insert(pos, h);
  } else {
    auto pos = std::find(siblings.begin(), siblings.end(), after);
    if (after == TVI_LAST || after == nullptr || pos == siblings.end()) siblings.push_back(h);
    else siblings.insert(std::next(pos), h);
  }
  UpdateScroll(hwnd, t);
  return h;
}

void EraseSubtree(HWND hwnd, Tree* t, HTREEITEM h) {
  Item* i = t->Find(h);
  if (i == nullptr) return;
  std::vector<HTREEITEM> kids = i->kids;
  for (HTREEITEM k : kids) EraseSubtree(hwnd, t, k);
  if ((i = t->Find(h)) == nullptr) return;
  NMTREEVIEWA nm{};
  nm.action = TVC_UNKNOWN;
  nm.itemOld = Describe(i);
  NotifyWith(hwnd, TVN_DELETEITEMA, &nm);
  if ((i = t->Find(h)) == nullptr) return;
  auto& siblings = t->Siblings(i->parent);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), h), siblings.end());
  if (t->dropHilite == h) t->dropHilite = nullptr;
  t->items.erase(h);
}

bool DeleteItem(HWND hwnd, Tree* t, HTREEITEM h) {
  if (t->editor != nullptr && (h == nullptr || h == TVI_ROOT || h == t->editing || t->IsAncestor(h, t->editing)))
    EndLabelEdit(t->editor, true);
  if (h == nullptr || h == TVI_ROOT) {
    if (t->caret != nullptr) Select(hwnd, t, nullptr, TVC_UNKNOWN, false);
    std::vector<HTREEITEM> roots = t->roots;
    for (HTREEITEM r : roots) EraseSubtree(hwnd, t, r);
    t->top = 0;
    UpdateScroll(hwnd, t);
    return true;
  }
  Item* i = t->Find(h);
  if (i == nullptr) return false;
  if (t->caret == h || t->IsAncestor(h, t->caret)) {
    // The selection moves to the next sibling, else the previous one, else the parent.
    auto& siblings = t->Siblings(i->parent);
    auto pos = std::find(siblings.begin(), siblings.end(), h);
    HTREEITEM next = nullptr;
    if (pos != siblings.end() && std::next(pos) != siblings.end()) next = *std::next(pos);
    else if (pos != siblings.begin() && pos != siblings.end()) next = *std::prev(pos);
    else next = i->parent;
    Select(hwnd, t, next, TVC_UNKNOWN, false);
  }
  EraseSubtree(hwnd, t, h);
  UpdateScroll(hwnd, t);
  return true;
}

HTREEITEM NextItem(HWND hwnd, Tree* t, UINT code, HTREEITEM h) {
  (void)hwnd;
  switch (code) {
    case TVGN_ROOT: return t->roots.empty() ? nullptr : t->roots.front();
    case TVGN_CARET: return t->caret;
    case TVGN_DROPHILITE: return t->dropHilite;
    case TVGN_FIRSTVISIBLE: {
      auto v = t->Visible();
      return t->top < static_cast<int>(v.size()) ? v[static_cast<size_t>(t->top)] : nullptr;
    }
    case TVGN_LASTVISIBLE: {
      auto v = t->Visible();
      return v.empty() ? nullptr : v.back();
    }
    default: break;
  }
  if (code == TVGN_CHILD && (h == nullptr || h == TVI_ROOT)) return t->roots.empty() ? nullptr : t->roots.front();
  Item* i = t->Find(h);
  if (i == nullptr) return nullptr;
  switch (code) {
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      auto& s = t->Siblings(i->parent);
      auto pos = std::find(s.begin(), s.end(), h);
      if (pos == s.end()) return nullptr;
      if (code == TVGN_NEXT) return std::next(pos) == s.end() ? nullptr : *std::next(pos);
      return pos == s.begin() ? nullptr : *std::prev(pos);
    }
    case TVGN_PARENT: return i->parent;
    case TVGN_CHILD: return i->kids.empty() ? nullptr : i->kids.front();
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      auto v = t->Visible();
      auto pos = std::find(v.begin(), v.end(), h);
      if (pos == v.end()) return nullptr;
      if (code == TVGN_NEXTVISIBLE) return std::next(pos) == v.end() ? nullptr : *std::next(pos);
      return pos == v.begin() ? nullptr : *std::prev(pos);
    }
    default: return nullptr;
  }
}

bool GetItem(HWND hwnd, Tree* t, TVITEMA* v) {
  if (v == nullptr) return false;
  Item* i = t->Find(v->hItem);
  if (i == nullptr) return false;
  if (v->mask & TVIF_TEXT) {
    if (v->pszText != nullptr && v->cchTextMax > 0) CopyText(TextOf(hwnd, t, *i), v->pszText, static_cast<size_t>(v->cchTextMax));
  }
  if (v->mask & TVIF_IMAGE) v->iImage = i->image;
  if (v->mask & TVIF_SELECTEDIMAGE) v->iSelectedImage = i->selectedImage;
  if (v->mask & TVIF_PARAM) v->lParam = i->param;
  if (v->mask & TVIF_CHILDREN) v->cChildren = !i->kids.empty() ? 1 : i->children;
  if (v->mask & TVIF_STATE) v->state = i->state & v->stateMask;
  return true;
}

void StartEdit(HWND hwnd, Tree* t, HTREEITEM h) {
  Item* i = t->Find(h);
  if (i == nullptr) return;
  if (t->editor != nullptr) EndLabelEdit(t->editor, false);
  NMTVDISPINFOA d{};
  d.item = Describe(i);
  d.item.mask |= TVIF_TEXT;
  std::string text = TextOf(hwnd, t, *i);
  d.item.pszText = text.data();
  if (NotifyWith(hwnd, TVN_BEGINLABELEDITA, &d) != 0 || t->Find(h) == nullptr) return;
  int row = t->Row(h);
  if (row < 0) return;
  RowLayout l = LayoutOf(hwnd, t, h, row);
  RECT r = l.label;
  r.right = std::max<LONG>(r.right + 20, r.left + 60);
  t->editing = h;
  t->editor = StartLabelEdit(hwnd, r, text, [hwnd, h](bool ok, const std::string& typed) {
    Tree* tree = TreeOf(hwnd);
    if (tree == nullptr) return;
    tree->editor = nullptr;
    tree->editing = nullptr;
    Item* item = tree->Find(h);
    if (item == nullptr) return;
    NMTVDISPINFOA e{};
    e.item = Describe(item);
    std::string copy = typed;
    e.item.mask = TVIF_TEXT | TVIF_HANDLE | TVIF_PARAM;
    e.item.pszText = ok ? copy.data() : nullptr;
    e.item.cchTextMax = ok ? static_cast<int>(copy.size()) + 1 : 0;
    if (NotifyWith(hwnd, TVN_ENDLABELEDITA, &e) != 0 && ok && (item = tree->Find(h)) != nullptr) {
      item->text = typed;
      item->textCallback = false;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
  });
}

// Whether the item has a sibling after it (the tree's lines go on below it), or before it.
bool HasSiblingAfter(Tree* t, HTREEITEM h) {
  const auto& siblings = t->Siblings(t->items[h].parent);
  auto at = std::find(siblings.begin(), siblings.end(), h);
  return at != siblings.end() && at + 1 != siblings.end();
}
bool IsFirstRoot(Tree* t, HTREEITEM h) { return !t->roots.empty() && t->roots.front() == h; }

// A dotted line, every other pixel, as the tree's lines are drawn.
void DottedLine(HDC hdc, int x0, int y0, int x1, int y1, COLORREF colour) {
  if (x0 == x1) {
    for (int y = y0 + ((x0 + y0) & 1); y < y1; y += 2) SetPixel(hdc, x0, y, colour);
  } else {
    for (int x = x0 + ((x0 + y0) & 1); x < x1; x += 2) SetPixel(hdc, x, y0, colour);
  }
}

// TVS_HASLINES: the item's line from its parent's line (or, with TVS_LINESATROOT, from the root
// column) to its label, and the lines of its ancestors that go on past its row.
void PaintLines(HWND hwnd, HDC hdc, Tree* t, HTREEITEM h, const RowLayout& l, bool rootLines) {
  const COLORREF colour = GetSysColor(COLOR_GRAYTEXT);
  const int mid = (l.row.top + l.row.bottom) / 2;
  const int shift = rootLines ? 1 : 0;
  if (l.buttonLeft >= 0) {
    const int cx = l.buttonLeft + t->indent / 2;
    DottedLine(hdc, cx, mid, l.state.left, mid, colour);
    const bool parentAbove = t->items[h].parent != nullptr || !IsFirstRoot(t, h);
    DottedLine(hdc, cx, parentAbove ? l.row.top : mid, cx, HasSiblingAfter(t, h) ? l.row.bottom : mid + 1, colour);
  }
  // The ancestors' lines that continue below this row.
  for (HTREEITEM a = t->items[h].parent; a != nullptr; a = t->items[a].parent) {
    const int level = t->Level(a) + shift;
    if (level < 1 || !HasSiblingAfter(t, a)) continue;
    const int cx = (level - 1) * t->indent + t->indent / 2;
    DottedLine(hdc, cx, l.row.top, cx, l.row.bottom, colour);
  }
  (void)hwnd;
}

void Paint(HWND hwnd, HDC hdc) {
  Tree* t = TreeOf(hwnd);
  auto w = GetQuiet(hwnd);
  if (t == nullptr || !w) return;
  RECT c = ClientRectOf(hwnd);
  HBRUSH bg = t->bk != CLR_NONE ? CreateSolidBrush(t->bk) : nullptr;
  FillRect(hdc, &c, bg != nullptr ? bg : GetSysColorBrush(COLOR_WINDOW));
  if (bg != nullptr) DeleteObject(bg);
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(hwnd));
  SetBkMode(hdc, TRANSPARENT);
  const bool enabled = !(w->style & WS_DISABLED);
  auto visible = t->Visible();
  for (int row = t->top; row < static_cast<int>(visible.size()); ++row) {
    if ((row - t->top) * t->itemHeight >= c.bottom) break;
    HTREEITEM h = visible[static_cast<size_t>(row)];
    Item& i = t->items[h];
    RowLayout l = LayoutOf(hwnd, t, h, row);
    if (w->style & TVS_HASLINES) PaintLines(hwnd, hdc, t, h, l, (w->style & TVS_LINESATROOT) != 0);
    if ((w->style & TVS_HASBUTTONS) && t->HasKids(i) && l.buttonLeft >= 0) {
      RECT b{l.buttonLeft + (t->indent - 9) / 2, l.row.top + (t->itemHeight - 9) / 2, 0, 0};
      b.right = b.left + 9;
      b.bottom = b.top + 9;
      // The button covers the lines under it.
      HBRUSH face = t->bk != CLR_NONE ? CreateSolidBrush(t->bk) : nullptr;
      FillRect(hdc, &b, face != nullptr ? face : GetSysColorBrush(COLOR_WINDOW));
      if (face != nullptr) DeleteObject(face);
      FrameRect(hdc, &b, GetSysColorBrush(COLOR_3DSHADOW));
      HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
      HGDIOBJ oldPen = SelectObject(hdc, pen);
      MoveToEx(hdc, b.left + 2, b.top + 4, nullptr);
      LineTo(hdc, b.right - 2, b.top + 4);
      if (!(i.state & TVIS_EXPANDED)) {
        MoveToEx(hdc, b.left + 4, b.top + 2, nullptr);
        LineTo(hdc, b.left + 4, b.bottom - 2);
      }
      SelectObject(hdc, oldPen);
      DeleteObject(pen);
    }
    if (t->stateImages != nullptr && (i.state & TVIS_STATEIMAGEMASK) != 0)
      DrawListImage(t->stateImages, static_cast<int>((i.state & TVIS_STATEIMAGEMASK) >> 12), hdc, l.state.left,
                    l.state.top, ILD_TRANSPARENT);
    const bool selected = h == t->caret || h == t->dropHilite || (i.state & (TVIS_SELECTED | TVIS_DROPHILITED)) != 0;
    if (t->normal != nullptr) DrawListImage(t->normal, selected ? i.selectedImage : i.image, hdc, l.icon.left, l.icon.top, ILD_TRANSPARENT);
    const bool showSelection = selected && (t->focused || h == t->dropHilite || (w->style & TVS_SHOWSELALWAYS));
    COLORREF textColor = !enabled ? GetSysColor(COLOR_GRAYTEXT)
                         : t->textColor != CLR_NONE ? t->textColor : GetSysColor(COLOR_WINDOWTEXT);
    if (showSelection) {
      const bool strong = t->focused || h == t->dropHilite;
      FillRect(hdc, &l.label, GetSysColorBrush(strong ? COLOR_HIGHLIGHT : COLOR_3DFACE));
      if (strong) textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    SetTextColor(hdc, textColor);
    RECT text = l.label;
    text.left += 2;
    std::string s = TextOf(hwnd, t, i);
    DrawTextA(hdc, s.c_str(), static_cast<int>(s.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (h == t->caret && t->focused) DrawFocusRect(hdc, &l.label);
  }
  SelectObject(hdc, oldFont);
}

void ToggleCheckBox(HWND hwnd, Tree* t, HTREEITEM h) {
  Item* i = t->Find(h);
  if (i == nullptr) return;
  UINT image = (i->state & TVIS_STATEIMAGEMASK) >> 12;
  i->state = (i->state & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(image == 2 ? 1 : 2);
  InvalidateRect(hwnd, nullptr, TRUE);
}

}  // namespace

bool TreeRows(HWND hwnd, std::vector<TreeRow>* rows) {
  Tree* t = TreeOf(hwnd);
  if (t == nullptr) return false;
  rows->clear();
  // Pre-order with an explicit stack; each item is met once, so the walk ends with the items.
  std::vector<std::pair<HTREEITEM, int>> stack;
  for (auto it = t->roots.rbegin(); it != t->roots.rend(); ++it) stack.emplace_back(*it, 0);
  while (!stack.empty()) {
    const auto [h, level] = stack.back();
    stack.pop_back();
    Item* i = t->Find(h);
    if (i == nullptr) continue;
    rows->push_back(TreeRow{h, level, TextOf(hwnd, t, *i), i->state, h == t->caret});
    for (auto it = i->kids.rbegin(); it != i->kids.rend(); ++it) stack.emplace_back(*it, level + 1);
  }
  return true;
}

LRESULT TreeViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(hwnd);
  if (!w) return 0;
  if (message == WM_NCCREATE) w->control = std::make_unique<Tree>();
  Tree* t = TreeOf(hwnd);
  if (t == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      if (w->style & TVS_CHECKBOXES) {
        // Two state images: an empty box and a checked one.
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP strip = CreateCompatibleBitmap(dc, 26, 13);
        HGDIOBJ old = SelectObject(dc, strip);
        RECT a{0, 0, 13, 13}, b{13, 0, 26, 13};
        DrawFrameControl(dc, &a, DFC_BUTTON, DFCS_BUTTONCHECK);
        DrawFrameControl(dc, &b, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
        SelectObject(dc, old);
        DeleteDC(dc);
        HIMAGELIST list = ImageList_Create(13, 13, ILC_COLOR24, 3, 1);
        // Image 0 is unused: state image indexes start at 1.
        HBITMAP blank = CreateBitmap(13, 13, 1, 32, nullptr);
        ImageList_Add(list, blank, nullptr);
        ImageList_Add(list, strip, nullptr);
        DeleteObject(blank);
        DeleteObject(strip);
        t->ownStateImages = list;
        t->stateImages = list;
      }
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case TVM_INSERTITEMA:
      return reinterpret_cast<LRESULT>(InsertItem(hwnd, t, reinterpret_cast<const TVINSERTSTRUCTA*>(lParam)));
    case TVM_DELETEITEM:
      return DeleteItem(hwnd, t, reinterpret_cast<HTREEITEM>(lParam)) ? TRUE : FALSE;
    case TVM_EXPAND: {
      auto h = reinterpret_cast<HTREEITEM>(lParam);
      Item* i = t->Find(h);
      if (i == nullptr) return FALSE;
      const bool notify = (wParam & 3) != TVE_COLLAPSE && !(i->state & TVIS_EXPANDEDONCE);
      bool ok = Expand(hwnd, t, h, static_cast<UINT>(wParam), notify);
      if (ok && (wParam & TVE_COLLAPSERESET) && (i = t->Find(h)) != nullptr) {
        i->state &= ~TVIS_EXPANDEDONCE;
        std::vector<HTREEITEM> kids = i->kids;
        for (HTREEITEM k : kids) DeleteItem(hwnd, t, k);
      }
      return ok ? TRUE : FALSE;
    }
    case TVM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r == nullptr) return FALSE;
      HTREEITEM h = *reinterpret_cast<HTREEITEM*>(r);
      int row = t->Row(h);
      if (row < 0) return FALSE;
      RowLayout l = LayoutOf(hwnd, t, h, row);
      *r = wParam ? l.label : l.row;
      return TRUE;
    }
    case TVM_GETCOUNT:
      return static_cast<LRESULT>(t->items.size());
    case TVM_GETINDENT:
      return t->indent;
    case TVM_SETINDENT:
      t->indent = std::max(static_cast<int>(wParam), 4);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? t->stateImages : t->normal);
    case TVM_SETIMAGELIST: {
      auto list = reinterpret_cast<HIMAGELIST>(lParam);
      HIMAGELIST old;
      if (wParam == TVSIL_STATE) {
        old = t->stateImages;
        t->stateImages = list;
      } else {
        old = t->normal;
        t->normal = list;
      }
      SIZE s = ImageListSize(list);
      if (s.cy > t->itemHeight) t->itemHeight = s.cy;
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(NextItem(hwnd, t, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
      auto h = reinterpret_cast<HTREEITEM>(lParam);
      if (h != nullptr && t->Find(h) == nullptr) return FALSE;
      switch (wParam & 0xFF) {
        case TVGN_CARET: return Select(hwnd, t, h, TVC_UNKNOWN) ? TRUE : FALSE;
        case TVGN_DROPHILITE:
          if (Item* old = t->Find(t->dropHilite)) old->state &= ~TVIS_DROPHILITED;
          t->dropHilite = h;
          if (Item* i = t->Find(h)) i->state |= TVIS_DROPHILITED;
          InvalidateRect(hwnd, nullptr, TRUE);
          return TRUE;
        case TVGN_FIRSTVISIBLE: {
          int row = t->Row(h);
          if (row < 0) return FALSE;
          t->top = row;
          UpdateScroll(hwnd, t);
          return TRUE;
        }
        default: return FALSE;
      }
    }
    case TVM_GETITEMA:
      return GetItem(hwnd, t, reinterpret_cast<TVITEMA*>(lParam)) ? TRUE : FALSE;
    case TVM_SETITEMA: {
      auto* v = reinterpret_cast<const TVITEMA*>(lParam);
      Item* i = v != nullptr ? t->Find(v->hItem) : nullptr;
      if (i == nullptr) return FALSE;
      ApplyItem(t, *i, *v);
      UpdateScroll(hwnd, t);
      return TRUE;
    }
    case TVM_GETITEMSTATE: {
      Item* i = t->Find(reinterpret_cast<HTREEITEM>(wParam));
      return i != nullptr ? static_cast<LRESULT>(i->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_EDITLABELA:
      StartEdit(hwnd, t, reinterpret_cast<HTREEITEM>(lParam));
      return reinterpret_cast<LRESULT>(t->editor);
    case TVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(t->editor);
    case TVM_ENDEDITLABELNOW:
      if (t->editor == nullptr) return FALSE;
      EndLabelEdit(t->editor, wParam != 0);
      return TRUE;
    case TVM_GETVISIBLECOUNT:
      return std::max(1, static_cast<int>(ClientRectOf(hwnd).bottom) / t->itemHeight);
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (info == nullptr) return 0;
      info->flags = HitTest(hwnd, t, info->pt, &info->hItem);
      return (info->flags & TVHT_ONITEM) ? reinterpret_cast<LRESULT>(info->hItem) : 0;
    }
    case TVM_SORTCHILDREN: {
      auto h = reinterpret_cast<HTREEITEM>(lParam);
      if (h != nullptr && h != TVI_ROOT && t->Find(h) == nullptr) return FALSE;
      auto& kids = t->Siblings(h == TVI_ROOT ? nullptr : h);
      std::stable_sort(kids.begin(), kids.end(), [&](HTREEITEM a, HTREEITEM b) {
        return CompareNoCase(t->items[a].text, t->items[b].text) < 0;
      });
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
      auto h = reinterpret_cast<HTREEITEM>(lParam);
      if (t->Find(h) == nullptr) return FALSE;
      EnsureVisible(hwnd, t, h);
      return TRUE;
    }
    case TVM_SETITEMHEIGHT: {
      int old = t->itemHeight;
      t->itemHeight = static_cast<int>(static_cast<short>(wParam)) <= 0 ? kDefaultItemHeight : static_cast<int>(wParam);
      UpdateScroll(hwnd, t);
      return old;
    }
    case TVM_GETITEMHEIGHT:
      return t->itemHeight;
    case TVM_SETBKCOLOR: {
      COLORREF old = t->bk;
      t->bk = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case TVM_SETTEXTCOLOR: {
      COLORREF old = t->textColor;
      t->textColor = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(old);
    }
    case TVM_GETBKCOLOR:
      return static_cast<LRESULT>(t->bk);
    case TVM_GETTEXTCOLOR:
      return static_cast<LRESULT>(t->textColor);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      SetFocus(hwnd);
      if (!IsWindow(hwnd)) return 0;
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      HTREEITEM h = nullptr;
      UINT flags = HitTest(hwnd, t, p, &h);
      if (message == WM_RBUTTONDOWN) {
        if (Notify(hwnd, NM_RCLICK) == 0 && IsWindow(hwnd)) {
          POINT s = p;
          ClientToScreen(hwnd, &s);
          SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(s.x, s.y));
        }
        return 0;
      }
      if (flags & TVHT_ONITEMBUTTON) {
        Expand(hwnd, t, h, TVE_TOGGLE, true);
        t->pressedValid = false;
        return 0;
      }
      t->pressed = h;
      t->pressedValid = true;
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!t->pressedValid) return 0;
      t->pressedValid = false;
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      HTREEITEM h = nullptr;
      UINT flags = HitTest(hwnd, t, p, &h);
      if (Notify(hwnd, NM_CLICK) != 0 || !IsWindow(hwnd) || (t = TreeOf(hwnd)) == nullptr) return 0;
      if (h == nullptr || h != t->pressed || t->Find(h) == nullptr) return 0;
      if ((flags & TVHT_ONITEMSTATEICON) && (w->style & TVS_CHECKBOXES)) ToggleCheckBox(hwnd, t, h);
      const bool full = (w->style & TVS_FULLROWSELECT) != 0;
      if ((flags & TVHT_ONITEM) || (full && (flags & (TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT)))) {
        const bool wasSelected = h == t->caret;
        Select(hwnd, t, h, TVC_BYMOUSE);
        if (wasSelected && (flags & TVHT_ONITEMLABEL) && (w->style & TVS_EDITLABELS)) StartEdit(hwnd, t, h);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      HTREEITEM h = nullptr;
      UINT flags = HitTest(hwnd, t, p, &h);
      if (flags & TVHT_ONITEMBUTTON) {
        Expand(hwnd, t, h, TVE_TOGGLE, true);
        return 0;
      }
      if (Notify(hwnd, NM_DBLCLK) != 0 || !IsWindow(hwnd) || (t = TreeOf(hwnd)) == nullptr) return 0;
      if (h != nullptr && (flags & TVHT_ONITEM)) Expand(hwnd, t, h, TVE_TOGGLE, true);
      return 0;
    }
    case WM_KEYDOWN: {
      NMTVKEYDOWN k{};
      k.wVKey = static_cast<WORD>(wParam);
      NotifyWith(hwnd, TVN_KEYDOWN, &k);
      if (!IsWindow(hwnd) || (t = TreeOf(hwnd)) == nullptr) return 0;
      auto visible = t->Visible();
      int row = t->Row(t->caret);
      auto selectRow = [&](int r) {
        if (visible.empty()) return;
        r = std::clamp(r, 0, static_cast<int>(visible.size()) - 1);
        Select(hwnd, t, visible[static_cast<size_t>(r)], TVC_BYKEYBOARD);
      };
      RECT c = ClientRectOf(hwnd);
      const int page = std::max(1, static_cast<int>(c.bottom) / t->itemHeight - 1);
      Item* cur = t->Find(t->caret);
      switch (wParam) {
        case VK_UP: selectRow(row < 0 ? 0 : row - 1); break;
        case VK_DOWN: selectRow(row < 0 ? 0 : row + 1); break;
        case VK_HOME: selectRow(0); break;
        case VK_END: selectRow(static_cast<int>(visible.size()) - 1); break;
        case VK_PRIOR: selectRow(row - page); break;
        case VK_NEXT: selectRow(row + page); break;
        case VK_LEFT:
          if (cur != nullptr && (cur->state & TVIS_EXPANDED)) Expand(hwnd, t, cur->handle, TVE_COLLAPSE, true);
          else if (cur != nullptr && cur->parent != nullptr) Select(hwnd, t, cur->parent, TVC_BYKEYBOARD);
          break;
        case VK_RIGHT:
          if (cur != nullptr && !(cur->state & TVIS_EXPANDED) && t->HasKids(*cur)) Expand(hwnd, t, cur->handle, TVE_EXPAND, true);
          else if (cur != nullptr && !cur->kids.empty()) Select(hwnd, t, cur->kids.front(), TVC_BYKEYBOARD);
          break;
        case VK_ADD:
          if (cur != nullptr) Expand(hwnd, t, cur->handle, TVE_EXPAND, true);
          break;
        case VK_SUBTRACT:
          if (cur != nullptr) Expand(hwnd, t, cur->handle, TVE_COLLAPSE, true);
          break;
        case VK_SPACE:
          if (cur != nullptr && (w->style & TVS_CHECKBOXES)) ToggleCheckBox(hwnd, t, cur->handle);
          break;
        case VK_F2:
          if (cur != nullptr && (w->style & TVS_EDITLABELS)) StartEdit(hwnd, t, cur->handle);
          break;
        case VK_RETURN:
          Notify(hwnd, NM_RETURN);
          break;
        default: break;
      }
      return 0;
    }
    case WM_VSCROLL:
      t->top = ScrolledTop(wParam, t->top, std::max(1, static_cast<int>(ClientRectOf(hwnd).bottom) / t->itemHeight));
      UpdateScroll(hwnd, t);
      return 0;
    case WM_SIZE:
      UpdateScroll(hwnd, t);
      return 0;
    case WM_DESTROY: {
      // Every item is deleted with its notification while the window still exists.
      if (t->editor != nullptr) EndLabelEdit(t->editor, true);
      t->caret = nullptr;
      std::vector<HTREEITEM> roots = t->roots;
      for (HTREEITEM r : roots) EraseSubtree(hwnd, t, r);
      return 0;
    }
    default: {
      static const ControlTraits traits = ViewTraits(Paint);
      return DefControlProc(hwnd, message, wParam, lParam, traits);
    }
  }
}

}  // namespace afx::detail
