// Menus: the menu objects, menu bars and system menus, popup menus shown by TrackPopupMenu (as a
// window of the menu class while the test's script decides what is chosen), menu resources and
// keyboard accelerators.
#include "afx/menus.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

#include "../display/display.h"
#include "../render/painters.h"
#include "afx/sim.h"
#include "internal.h"
#include "win32/system.h"

namespace afx::detail {
namespace {

struct MenuItem {
  UINT type = MFT_STRING;
  UINT state = 0;
  UINT id = 0;
  HMENU submenu = nullptr;
  std::string text;
  ULONG_PTR data = 0;
  HBITMAP checked = nullptr;
  HBITMAP unchecked = nullptr;
  HBITMAP bitmap = nullptr;
  SIZE measured{0, 0};  // owner-drawn items: what WM_MEASUREITEM answered
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
  HWND window = nullptr;  // the window whose bar or system menu this is
};

struct Menus {
  std::mutex m;
  std::map<uintptr_t, std::shared_ptr<Menu>> all;
  std::map<HWND, HMENU> systemMenus;
  uintptr_t next = 0x40000;
};
Menus& M() {
  static Menus* m = new Menus;
  return *m;
}

std::shared_ptr<Menu> MenuOf(HMENU menu) {
  std::lock_guard<std::mutex> g(M().m);
  auto it = M().all.find(reinterpret_cast<uintptr_t>(menu));
  if (it == M().all.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return it->second;
}

HMENU NewMenu(bool popup) {
  auto m = std::make_shared<Menu>();
  m->popup = popup;
  std::lock_guard<std::mutex> g(M().m);
  uintptr_t h = M().next;
  M().next += 4;
  M().all[h] = std::move(m);
  return reinterpret_cast<HMENU>(h);
}

// The item that `item` names: by position, or by command searched in submenus too. Gives the
// menu that holds it.
MenuItem* FindItem(HMENU menu, UINT item, UINT flags, std::shared_ptr<Menu>* holder, size_t* index = nullptr) {
  auto m = MenuOf(menu);
  if (!m) return nullptr;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) return nullptr;
    *holder = m;
    if (index != nullptr) *index = item;
    return &m->items[item];
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (it.submenu == nullptr && it.id == item && !(it.type & MFT_SEPARATOR)) {
      *holder = m;
      if (index != nullptr) *index = i;
      return &it;
    }
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    if (it.submenu != nullptr) {
      if (MenuItem* found = FindItem(it.submenu, item, flags, holder, index)) return found;
      // A popup item is found by its submenu handle as the command.
      if (reinterpret_cast<UINT_PTR>(it.submenu) == item) {
        *holder = m;
        if (index != nullptr) *index = i;
        return &it;
      }
    }
  }
  return nullptr;
}

void SetFromFlags(MenuItem& it, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  it.type = flags & (MFT_BITMAP | MFT_OWNERDRAW | MFT_SEPARATOR | MFT_MENUBARBREAK | MFT_MENUBREAK | MFT_RIGHTJUSTIFY);
  it.state = flags & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  if (flags & MF_POPUP) {
    it.submenu = reinterpret_cast<HMENU>(idOrPopup);
    it.id = static_cast<UINT>(idOrPopup);
  } else {
    it.submenu = nullptr;
    it.id = static_cast<UINT>(idOrPopup);
  }
  it.text.clear();
  it.data = 0;
  it.bitmap = nullptr;
  if (flags & MF_OWNERDRAW) it.data = reinterpret_cast<ULONG_PTR>(text);
  else if (flags & MF_BITMAP) it.bitmap = reinterpret_cast<HBITMAP>(const_cast<char*>(text));
  else if (!(flags & MF_SEPARATOR) && text != nullptr) it.text = text;
  if ((flags & MF_SEPARATOR) || (text == nullptr && !(flags & (MF_OWNERDRAW | MF_BITMAP | MF_POPUP))))
    if (flags & MF_SEPARATOR) it.type |= MFT_SEPARATOR;
}

bool Insert(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  auto m = MenuOf(menu);
  if (!m) return false;
  if ((flags & MF_POPUP) && !MenuOf(reinterpret_cast<HMENU>(idOrPopup))) return false;
  MenuItem it;
  SetFromFlags(it, flags, idOrPopup, text);
  std::shared_ptr<Menu> holder = m;
  size_t index = m->items.size();
  if (position != static_cast<UINT>(-1)) {
    if (flags & MF_BYPOSITION) {
      index = std::min<size_t>(position, m->items.size());
    } else if (!FindItem(menu, position, MF_BYCOMMAND, &holder, &index)) {
      holder = m;
      index = m->items.size();
    }
  }
  holder->items.insert(holder->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(it));
  return true;
}

void DestroyTree(HMENU menu) {
  std::shared_ptr<Menu> m;
  {
    std::lock_guard<std::mutex> g(M().m);
    auto it = M().all.find(reinterpret_cast<uintptr_t>(menu));
    if (it == M().all.end()) return;
    m = it->second;
    M().all.erase(it);
  }
  for (const MenuItem& i : m->items)
    if (i.submenu != nullptr) DestroyTree(i.submenu);
}

HMENU BuildFromTemplate(const afx::MenuTemplateItem* items, size_t count, size_t* at, bool popup) {
  HMENU menu = NewMenu(popup);
  while (*at < count) {
    const afx::MenuTemplateItem& t = items[(*at)++];
    const bool last = (t.flags & MF_END) != 0;
    const UINT flags = t.flags & ~MF_END;
    if (flags & MF_POPUP) {
      HMENU sub = BuildFromTemplate(items, count, at, true);
      AppendMenuA(menu, flags, reinterpret_cast<UINT_PTR>(sub), t.text);
    } else if ((flags & MF_SEPARATOR) || (t.text == nullptr && t.id == 0)) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(menu, flags, t.id, t.text != nullptr ? t.text : "");
    }
    if (last) break;
  }
  return menu;
}

// ---------------------------------------------------------------------------------------------
// Layout and painting.

constexpr int kCheckWidth = 16;
constexpr int kItemHeight = 19;
constexpr int kSeparatorHeight = 8;

struct ItemBox {
  RECT r;
  size_t index;
};

HWND OwnerForMeasure(HWND owner) { return owner; }

std::vector<ItemBox> LayoutPopup(HMENU menu, HWND owner, HDC measureDC, SIZE* total) {
  std::vector<ItemBox> boxes;
  auto m = MenuOf(menu);
  if (!m) return boxes;
  int textWidth = 0, acceleratorWidth = 0, y = 2;
  for (size_t i = 0; i < m->items.size(); ++i) {
    MenuItem& it = m->items[i];
    int h = kItemHeight, w = 0;
    if (it.type & MFT_SEPARATOR) {
      h = kSeparatorHeight;
    } else if (it.type & MFT_OWNERDRAW) {
      if (it.measured.cx == 0 && it.measured.cy == 0 && owner != nullptr) {
        MEASUREITEMSTRUCT mis{ODT_MENU, 0, it.id, 0, 0, it.data};
        SendMessageA(OwnerForMeasure(owner), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
        it.measured = SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
      }
      h = std::max<int>(1, it.measured.cy);
      w = it.measured.cx;
    } else if ((it.type & MFT_BITMAP) && it.bitmap != nullptr) {
      BITMAP bm{};
      GetObjectA(it.bitmap, sizeof bm, &bm);
      h = std::max<int>(kItemHeight, bm.bmHeight + 2);
      w = bm.bmWidth;
    } else {
      std::string label = it.text, accelerator;
      size_t tab = label.find('\t');
      if (tab != std::string::npos) {
        accelerator = label.substr(tab + 1);
        label.resize(tab);
      }
      std::string shown = StripMnemonic(label);
      SIZE s{0, 0};
      GetTextExtentPoint32A(measureDC, shown.c_str(), static_cast<int>(shown.size()), &s);
      w = s.cx;
      if (!accelerator.empty()) {
        GetTextExtentPoint32A(measureDC, accelerator.c_str(), static_cast<int>(accelerator.size()), &s);
        acceleratorWidth = std::max<int>(acceleratorWidth, s.cx);
      }
    }
    textWidth = std::max(textWidth, w);
    boxes.push_back(ItemBox{RECT{2, y, 0, y + h}, i});
    y += h;
  }
  int width = 2 + kCheckWidth + textWidth + (acceleratorWidth > 0 ? 24 + acceleratorWidth : 0) + kCheckWidth + 2;
  width = std::max(width, 60);
  for (ItemBox& b : boxes) b.r.right = width - 2;
  *total = SIZE{width, y + 2};
  return boxes;
}

void PaintItemText(HDC hdc, const MenuItem& it, RECT r, bool selected) {
  const bool grayed = (it.state & MFS_GRAYED) != 0;
  std::string label = it.text, accelerator;
  size_t tab = label.find('\t');
  if (tab != std::string::npos) {
    accelerator = label.substr(tab + 1);
    label.resize(tab);
  }
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, GetSysColor(grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  DrawTextA(hdc, label.c_str(), static_cast<int>(label.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (!accelerator.empty()) {
    RECT a{r.left, r.top, r.right - kCheckWidth, r.bottom};
    DrawTextA(hdc, accelerator.c_str(), static_cast<int>(accelerator.size()), &a, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
}

class MenuWindow : public Control {
 public:
  HMENU menu = nullptr;
  HWND owner = nullptr;
  int selected = -1;
  bool ended = false;  // a click outside ended the menu, or a typed letter closed it
  UINT executed = 0;   // the command a typed letter chose
  int opens = -1;      // the popup item a typed letter named: its submenu opens
};

LRESULT MenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(hwnd);
  if (!w) return 0;
  if (message == WM_NCCREATE) w->control = std::make_unique<MenuWindow>();
  auto* mw = dynamic_cast<MenuWindow*>(w->control.get());
  if (mw == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      if (hdc != nullptr) {
        PaintMenuPopup(mw->menu, mw->owner, hdc, ClientRectOf(hwnd), mw->selected);
        EndPaint(hwnd, &ps);
      }
      return 0;
    }
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

// ---------------------------------------------------------------------------------------------
// Tracking.

std::atomic<bool> g_endMenu{false};

void CollectRecord(HMENU menu, int level, std::vector<afx::sim::MenuItemRecord>* out) {
  auto m = MenuOf(menu);
  if (!m) return;
  for (const MenuItem& it : m->items) {
    afx::sim::MenuItemRecord r;
    r.id = it.submenu != nullptr ? 0 : it.id;
    r.text = it.text;
    r.grayed = (it.state & MFS_GRAYED) != 0;
    r.checked = (it.state & MFS_CHECKED) != 0;
    r.separator = (it.type & MFT_SEPARATOR) != 0;
    r.popup = it.submenu != nullptr;
    r.ownerDrawn = (it.type & MFT_OWNERDRAW) != 0;
    r.data = it.data;
    r.level = level;
    out->push_back(r);
    if (it.submenu != nullptr) CollectRecord(it.submenu, level + 1, out);
  }
}

// The chain of submenus (with their positions) down to the item with the command.
bool PathTo(HMENU menu, UINT command, std::vector<std::pair<HMENU, int>>* path, MenuItem* found) {
  auto m = MenuOf(menu);
  if (!m) return false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (it.submenu == nullptr && !(it.type & MFT_SEPARATOR) && it.id == command) {
      *found = it;
      return true;
    }
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (it.submenu == nullptr) continue;
    path->emplace_back(it.submenu, static_cast<int>(i));
    if (PathTo(it.submenu, command, path, found)) return true;
    path->pop_back();
  }
  return false;
}

// The items a user can choose: not separators, greyed items or submenus.
bool Choosable(const MenuItem& it) {
  return !(it.type & MFT_SEPARATOR) && !(it.state & MFS_GRAYED) && it.submenu == nullptr;
}

// The item whose text has the mnemonic letter (the letter after '&'), -1 when none has.
int MnemonicIndex(HMENU menu, char ch) {
  auto m = MenuOf(menu);
  if (!m) return -1;
  const int typed = std::toupper(static_cast<unsigned char>(ch));
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (it.type & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP)) continue;
    const size_t amp = it.text.find('&');
    if (amp != std::string::npos && amp + 1 < it.text.size() &&
        std::toupper(static_cast<unsigned char>(it.text[amp + 1])) == typed)
      return static_cast<int>(i);
  }
  return -1;
}

// The items the keyboard's highlight stops at: not separators or greyed items.
bool Selectable(const MenuItem& it) { return !(it.type & MFT_SEPARATOR) && !(it.state & MFS_GRAYED); }

// The menu's size as its window shows it (with the window's border).
SIZE MenuWindowSize(HMENU menu, HWND owner) {
  HDC measure = CreateCompatibleDC(nullptr);
  HGDIOBJ oldFont = SelectObject(measure, afx::DefaultGuiFont());
  SIZE size{0, 0};
  LayoutPopup(menu, owner, measure, &size);
  SelectObject(measure, oldFont);
  DeleteDC(measure);
  return SIZE{size.cx + 2, size.cy + 2};
}

// A window of the menu class showing the menu at (x, y) of the screen, kept on the screen.
HWND ShowMenuWindow(HMENU menu, HWND owner, int x, int y) {
  const SIZE size = MenuWindowSize(menu, owner);
  const SIZE screen = ScreenSize();
  x = std::clamp(x, 0, std::max(0, static_cast<int>(screen.cx - size.cx)));
  y = std::clamp(y, 0, std::max(0, static_cast<int>(screen.cy - size.cy)));
  HWND popup = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WC_MENUCLASS, "", WS_POPUP | WS_BORDER, x, y, size.cx,
                               size.cy, owner, nullptr, nullptr, nullptr);
  if (auto* mw = ControlOf<MenuWindow>(popup)) {
    mw->menu = menu;
    mw->owner = owner;
  }
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  return popup;
}

// The drop-down of a window's menu bar being tracked: which bar item is down, and where the user
// moved to (another item of the bar by the arrow keys or the pointer), -1 when the menu just ends.
struct BarTracking {
  HWND frame = nullptr;
  HMENU bar = nullptr;
  int index = -1;
  int switchTo = -1;
};
thread_local BarTracking* t_bar = nullptr;

// The bar items of a window's menu bar on the screen (GetMenuItemRect's places); empty for a
// separator.
std::vector<RECT> BarItemRects(HWND frame, HMENU bar) {
  std::vector<RECT> rects;
  auto m = MenuOf(bar);
  if (!m) return rects;
  for (size_t i = 0; i < m->items.size(); ++i) {
    RECT r{0, 0, 0, 0};
    if (!(m->items[i].type & MFT_SEPARATOR)) GetMenuItemRect(frame, bar, static_cast<UINT>(i), &r);
    rects.push_back(r);
  }
  return rects;
}

// One shown level of a menu being tracked: the root popup, then each open submenu.
struct MenuLevel {
  HWND window = nullptr;
  MenuWindow* mw = nullptr;
  std::vector<ItemBox> boxes;
  int opener = -1;  // the parent level's item whose submenu this is
};

// A menu shown on a live display waits for its user: the pointer highlights the item under it and
// opens the submenu of a popup item, a click on an item chooses it, a click elsewhere, Escape (on
// the first level) or Alt closes the menu. Up and Down move the highlight, Right and Enter open
// the highlighted submenu as its own window (its first item highlighted), Left and Escape close
// the deepest one, Enter chooses an item, a letter chooses the item of that mnemonic or opens its
// submenu. On a menu bar's drop-down, Left and Right at the first level and the pointer on another
// bar item move to the neighbouring drop-down. The menu holds the mouse meanwhile. A message that
// ends the program ends the menu and stays for the program's loop.
void TrackOnDisplay(HWND popup) {
  auto* root = ControlOf<MenuWindow>(popup);
  if (root == nullptr) return;
  const HWND owner = root->owner;
  std::vector<MenuLevel> levels;
  auto boxesOf = [&](HMENU menu) {
    HDC measure = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(measure, afx::DefaultGuiFont());
    SIZE size{0, 0};
    std::vector<ItemBox> boxes = LayoutPopup(menu, owner, measure, &size);
    SelectObject(measure, oldFont);
    DeleteDC(measure);
    return boxes;
  };
  levels.push_back(MenuLevel{popup, root, boxesOf(root->menu), -1});
  auto select = [&](MenuLevel& level, int index) {
    if (index == level.mw->selected) return;
    level.mw->selected = index;
    InvalidateRect(level.window, nullptr, FALSE);
  };
  auto itemOf = [&](const MenuLevel& level, int index) -> const MenuItem* {
    auto m = MenuOf(level.mw->menu);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size()) return nullptr;
    return &m->items[static_cast<size_t>(index)];
  };
  // Closes the levels below `keep` (their windows destroyed, their owner told).
  auto closeBelow = [&](size_t keep) {
    while (levels.size() > keep + 1) {
      const MenuLevel level = levels.back();
      levels.pop_back();
      SendMessageA(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(level.mw->menu), 0);
      DestroyWindow(level.window);
    }
  };
  // Opens the submenu of the level's item beside it (left of it when the screen ends on the
  // right), after its owner prepared it.
  auto open = [&](size_t at, int index, bool highlightFirst) {
    closeBelow(at);
    const MenuItem* it = itemOf(levels[at], index);
    if (it == nullptr || it->submenu == nullptr || (it->state & MFS_GRAYED)) return;
    const HMENU sub = it->submenu;
    SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(static_cast<WORD>(index), 0));
    RECT parent = WindowRectOnScreen(levels[at].window);
    int top = parent.top;
    for (const ItemBox& b : levels[at].boxes)
      if (static_cast<int>(b.index) == index) top += b.r.top - 2;
    const SIZE size = MenuWindowSize(sub, owner);
    int x = parent.right - 3;
    if (x + size.cx > ScreenSize().cx) x = parent.left - size.cx + 3;
    HWND window = ShowMenuWindow(sub, owner, x, top);
    auto* mw = ControlOf<MenuWindow>(window);
    if (mw == nullptr) return;
    levels.push_back(MenuLevel{window, mw, boxesOf(sub), index});
    if (highlightFirst) {
      auto m = MenuOf(sub);
      for (size_t i = 0; m && i < m->items.size(); ++i)
        if (Selectable(m->items[i])) {
          select(levels.back(), static_cast<int>(i));
          break;
        }
    }
  };
  auto choose = [&](size_t at, int index) {
    const MenuItem* it = itemOf(levels[at], index);
    if (it == nullptr) return;
    if (it->submenu != nullptr) {
      if (levels.size() <= at + 1 || levels[at + 1].opener != index) open(at, index, true);
      return;
    }
    if (!Choosable(*it)) return;
    root->executed = it->id;
    root->ended = true;
  };
  // The next item the highlight stops at, from the highlight in the direction, round the menu.
  auto step = [&](MenuLevel& level, int direction) {
    auto m = MenuOf(level.mw->menu);
    if (!m || m->items.empty()) return;
    const int n = static_cast<int>(m->items.size());
    int at = level.mw->selected;
    for (int i = 0; i < n; ++i) {
      at = at < 0 ? (direction > 0 ? 0 : n - 1) : (at + direction + n) % n;
      if (Selectable(m->items[static_cast<size_t>(at)])) {
        select(level, at);
        return;
      }
    }
  };
  // Another drop-down of the menu bar: this one ends, the bar's tracking opens the other.
  auto switchBar = [&](int index) {
    if (t_bar == nullptr || index == t_bar->index) return;
    t_bar->switchTo = index;
    root->ended = true;
  };
  auto barItemAt = [&](POINT screen) {
    if (t_bar == nullptr) return -1;
    const std::vector<RECT> rects = BarItemRects(t_bar->frame, t_bar->bar);
    for (size_t i = 0; i < rects.size(); ++i)
      if (PtInRect(&rects[i], screen)) return static_cast<int>(i);
    return -1;
  };
  SetCapture(popup);
  while (IsWindow(popup) && !root->ended && !g_endMenu) {
    MSG m;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) continue;
    if (m.message == WM_QUIT) break;
    PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST && m.hwnd == popup) {
      POINT screen{static_cast<SHORT>(LOWORD(m.lParam)), static_cast<SHORT>(HIWORD(m.lParam))};
      ClientToScreen(popup, &screen);
      // The deepest level under the pointer, and its item there.
      int at = -1, item = -1;
      for (int i = static_cast<int>(levels.size()) - 1; i >= 0 && at < 0; --i) {
        RECT r = WindowRectOnScreen(levels[static_cast<size_t>(i)].window);
        if (!PtInRect(&r, screen)) continue;
        at = i;
        POINT p = screen;
        ScreenToClient(levels[static_cast<size_t>(i)].window, &p);
        for (const ItemBox& b : levels[static_cast<size_t>(i)].boxes)
          if (PtInRect(&b.r, p)) item = static_cast<int>(b.index);
      }
      if (at < 0) {
        // Outside the menu: the pointer on another bar item drops that one down; a press ends
        // the menu (a press on the open bar item too), unless it is on another bar item.
        const int bar = barItemAt(screen);
        const bool press = m.message != WM_MOUSEMOVE && m.message != WM_MOUSEWHEEL && m.message != WM_LBUTTONUP &&
                           m.message != WM_RBUTTONUP && m.message != WM_MBUTTONUP;
        if (bar >= 0 && (m.message == WM_MOUSEMOVE || press) && bar != t_bar->index) switchBar(bar);
        else if (press) root->ended = true;
        continue;
      }
      MenuLevel& level = levels[static_cast<size_t>(at)];
      if (m.message == WM_MOUSEMOVE) {
        if (item < 0) continue;
        select(level, item);
        const MenuItem* it = itemOf(level, item);
        const bool opened = levels.size() > static_cast<size_t>(at) + 1 && levels[static_cast<size_t>(at) + 1].opener == item;
        if (it != nullptr && it->submenu != nullptr) {
          if (!opened) open(static_cast<size_t>(at), item, false);
        } else {
          closeBelow(static_cast<size_t>(at));
        }
      } else if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP) {
        choose(static_cast<size_t>(at), item);
      }
      continue;
    }
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      MenuLevel& active = levels.back();
      const size_t depth = levels.size() - 1;
      switch (m.wParam) {
        case VK_MENU: root->ended = true; break;
        case VK_ESCAPE:
          if (depth > 0) closeBelow(depth - 1);
          else root->ended = true;
          break;
        case VK_UP: step(active, -1); break;
        case VK_DOWN: step(active, 1); break;
        case VK_RIGHT: {
          const MenuItem* it = itemOf(active, active.mw->selected);
          if (it != nullptr && it->submenu != nullptr) open(depth, active.mw->selected, true);
          else if (t_bar != nullptr) switchBar((t_bar->index + 1) % std::max<int>(1, static_cast<int>(BarItemRects(t_bar->frame, t_bar->bar).size())));
          break;
        }
        case VK_LEFT:
          if (depth > 0) {
            closeBelow(depth - 1);
          } else if (t_bar != nullptr) {
            const int n = std::max<int>(1, static_cast<int>(BarItemRects(t_bar->frame, t_bar->bar).size()));
            switchBar((t_bar->index + n - 1) % n);
          }
          break;
        case VK_RETURN: choose(depth, active.mw->selected); break;
        default: TranslateMessage(&m); break;
      }
      continue;
    }
    if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
      MenuLevel& active = levels.back();
      // A popup item's mnemonic opens its submenu; another item's is the menu's choice.
      active.mw->opens = -1;
      afx::sim::TypeInMenu(active.window, static_cast<char>(m.wParam));
      if (const int index = active.mw->opens; index >= 0) {
        active.mw->opens = -1;
        select(active, index);
        open(levels.size() - 1, index, true);
      } else if (active.mw->ended) {
        root->executed = active.mw->executed;
        root->ended = true;
      }
      continue;
    }
    if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) continue;
    DispatchMessageA(&m);
  }
  closeBelow(0);
  if (GetCapture() == popup) ReleaseCapture();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void RegisterMenuClass() {
  RegisterBuiltinClass(WC_MENUCLASS, MenuWindowProc, CS_SAVEBITS | CS_DBLCLKS, 0, IDC_ARROW);
}

void ForgetWindowMenus(HWND hwnd) {
  HMENU system = nullptr;
  {
    std::lock_guard<std::mutex> g(M().m);
    auto it = M().systemMenus.find(hwnd);
    if (it != M().systemMenus.end()) {
      system = it->second;
      M().systemMenus.erase(it);
    }
  }
  if (system != nullptr) DestroyTree(system);
}

void PaintMenuPopup(HMENU menu, HWND owner, HDC hdc, RECT client, int selected) {
  FillRect(hdc, &client, GetSysColorBrush(COLOR_MENU));
  HGDIOBJ oldFont = SelectObject(hdc, afx::DefaultGuiFont());
  SIZE total;
  std::vector<ItemBox> boxes = LayoutPopup(menu, owner, hdc, &total);
  auto m = MenuOf(menu);
  if (!m) return;
  for (const ItemBox& b : boxes) {
    const MenuItem& it = m->items[b.index];
    const bool isSelected = static_cast<int>(b.index) == selected || (it.state & MFS_HILITE);
    RECT r = b.r;
    if (it.type & MFT_SEPARATOR) {
      RECT line{r.left + 1, r.top + 3, r.right - 1, r.top + 5};
      DrawEdge(hdc, &line, EDGE_ETCHED, BF_TOP);
      continue;
    }
    if (it.type & MFT_OWNERDRAW) {
      UINT state = (isSelected ? ODS_SELECTED : 0) | ((it.state & MFS_GRAYED) ? ODS_GRAYED | ODS_DISABLED : 0) |
                   ((it.state & MFS_CHECKED) ? ODS_CHECKED : 0);
      DRAWITEMSTRUCT dis{ODT_MENU, 0, it.id, ODA_DRAWENTIRE, state, reinterpret_cast<HWND>(menu), hdc, r, it.data};
      if (owner != nullptr) SendMessageA(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
      // The system adds the arrow of a submenu after its owner's drawing.
      if (it.submenu != nullptr) {
        RECT arrow{r.right - kCheckWidth, r.top + (r.bottom - r.top - kCheckWidth) / 2, r.right, 0};
        arrow.bottom = arrow.top + kCheckWidth;
        DrawFrameControl(hdc, &arrow, DFC_MENU, DFCS_MENUARROW);
      }
      continue;
    }
    if (isSelected) FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    if (it.state & MFS_CHECKED) {
      HBITMAP mark = it.checked;
      RECT c{r.left, r.top + (r.bottom - r.top - kCheckWidth) / 2, r.left + kCheckWidth, 0};
      c.bottom = c.top + kCheckWidth;
      if (mark != nullptr) {
        HDC mem = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(mem, mark);
        BitBlt(hdc, c.left, c.top, kCheckWidth, kCheckWidth, mem, 0, 0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
      } else {
        DrawFrameControl(hdc, &c, DFC_MENU, (it.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK);
      }
    }
    RECT text{r.left + kCheckWidth + 2, r.top, r.right, r.bottom};
    if ((it.type & MFT_BITMAP) && it.bitmap != nullptr) {
      HDC mem = CreateCompatibleDC(hdc);
      HGDIOBJ old = SelectObject(mem, it.bitmap);
      BITMAP bm{};
      GetObjectA(it.bitmap, sizeof bm, &bm);
      BitBlt(hdc, text.left, r.top + 1, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
    } else {
      PaintItemText(hdc, it, text, isSelected);
    }
    if (it.submenu != nullptr) {
      RECT arrow{r.right - kCheckWidth, r.top + (r.bottom - r.top - kCheckWidth) / 2, r.right, 0};
      arrow.bottom = arrow.top + kCheckWidth;
      DrawFrameControl(hdc, &arrow, DFC_MENU, DFCS_MENUARROW);
    }
  }
  SelectObject(hdc, oldFont);
}

void PaintMenuBar(HWND hwnd, HDC hdc, RECT bar) {
  FillRect(hdc, &bar, GetSysColorBrush(COLOR_MENU));
  HMENU menu = GetMenu(hwnd);
  auto m = MenuOf(menu);
  if (!m) return;
  HGDIOBJ oldFont = SelectObject(hdc, afx::DefaultGuiFont());
  int x = bar.left;
  for (const MenuItem& it : m->items) {
    if (it.type & MFT_SEPARATOR) continue;
    std::string shown = StripMnemonic(it.text);
    SIZE s{0, 0};
    GetTextExtentPoint32A(hdc, shown.c_str(), static_cast<int>(shown.size()), &s);
    RECT r{x, bar.top, x + s.cx + 14, bar.bottom};
    RECT text{r.left + 7, r.top, r.right, r.bottom};
    PaintItemText(hdc, it, text, false);
    x = r.right;
  }
  SelectObject(hdc, oldFont);
}

bool ChooseFromMenuBar(HWND hwnd, UINT command) {
  HMENU bar = GetMenu(hwnd);
  if (!MenuOf(bar)) return false;
  std::vector<std::pair<HMENU, int>> path;
  MenuItem found;
  if (!PathTo(bar, command, &path, &found)) return false;
  SendMessageA(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  for (const auto& [sub, pos] : path)
    SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(static_cast<WORD>(pos), 0));
  // The handlers may have changed the item: read it again.
  std::shared_ptr<Menu> holder;
  MenuItem* now = FindItem(bar, command, MF_BYCOMMAND, &holder);
  const bool enabled = now != nullptr && !(now->state & MFS_GRAYED);
  if (enabled) {
    SendMessageA(hwnd, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(command), static_cast<WORD>(now->state)),
                 reinterpret_cast<LPARAM>(path.empty() ? bar : path.back().first));
  }
  SendMessageA(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  for (auto it = path.rbegin(); it != path.rend(); ++it)
    SendMessageA(hwnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(it->first), 0);
  SendMessageA(hwnd, WM_EXITMENULOOP, FALSE, 0);
  if (!enabled) return false;
  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
  return true;
}

}  // namespace afx::detail

using namespace afx::detail;

namespace afx {
HMENU LoadMenuTemplate(const MenuTemplate& t) {
  size_t at = 0;
  return BuildFromTemplate(t.items, t.count, &at, false);
}
}  // namespace afx

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  if (!MenuOf(menu)) return FALSE;
  DestroyTree(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  std::lock_guard<std::mutex> g(M().m);
  return M().all.count(reinterpret_cast<uintptr_t>(menu)) != 0 ? TRUE : FALSE;
}

HMENU LoadMenuA(HINSTANCE instance, LPCSTR name) {
  HRSRC res = FindResourceA(instance, name, MAKEINTRESOURCEA(RT_MENU));
  if (res == nullptr) return nullptr;
  const auto* t = static_cast<const afx::MenuTemplate*>(LockResource(LoadResource(instance, res)));
  if (t == nullptr) return nullptr;
  return afx::LoadMenuTemplate(*t);
}

HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name) {
  if (name == nullptr || IS_INTRESOURCE(name)) return LoadMenuA(instance, reinterpret_cast<LPCSTR>(name));
  std::string n = win32::WideToAnsi(name);
  return LoadMenuA(instance, n.c_str());
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR item) {
  return Insert(menu, static_cast<UINT>(-1), flags, idOrPopup, item) ? TRUE : FALSE;
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR item) {
  return Insert(menu, position, flags, idOrPopup, item) ? TRUE : FALSE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR item) {
  std::shared_ptr<Menu> holder;
  MenuItem* it = FindItem(menu, position, flags, &holder);
  if (it == nullptr) return FALSE;
  HBITMAP checked = it->checked, unchecked = it->unchecked;
  SetFromFlags(*it, flags, idOrPopup, item);
  it->checked = checked;
  it->unchecked = unchecked;
  it->measured = SIZE{0, 0};
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  std::shared_ptr<Menu> holder;
  size_t index = 0;
  if (FindItem(menu, position, flags, &holder, &index) == nullptr) return FALSE;
  holder->items.erase(holder->items.begin() + static_cast<std::ptrdiff_t>(index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  std::shared_ptr<Menu> holder;
  size_t index = 0;
  MenuItem* it = FindItem(menu, position, flags, &holder, &index);
  if (it == nullptr) return FALSE;
  HMENU sub = it->submenu;
  holder->items.erase(holder->items.begin() + static_cast<std::ptrdiff_t>(index));
  if (sub != nullptr) DestroyTree(sub);
  return TRUE;
}

namespace {
void ApplyInfo(MenuItem& it, const MENUITEMINFOA& info) {
  if (info.fMask & MIIM_TYPE) {
    it.type = info.fType;
    it.text.clear();
    it.bitmap = nullptr;
    if (info.fType & MFT_BITMAP) it.bitmap = reinterpret_cast<HBITMAP>(info.dwTypeData);
    else if (!(info.fType & (MFT_SEPARATOR | MFT_OWNERDRAW)) && info.dwTypeData != nullptr) it.text = info.dwTypeData;
  }
  if (info.fMask & MIIM_FTYPE) it.type = (it.type & MFT_BITMAP) | (info.fType & ~MFT_BITMAP);
  if ((info.fMask & MIIM_STRING)) it.text = info.dwTypeData != nullptr ? info.dwTypeData : "";
  if (info.fMask & MIIM_BITMAP) it.bitmap = info.hbmpItem;
  if (info.fMask & MIIM_STATE) it.state = info.fState & (MFS_GRAYED | MFS_CHECKED | MFS_HILITE | MFS_DEFAULT);
  if (info.fMask & MIIM_ID) it.id = info.wID;
  if (info.fMask & MIIM_SUBMENU) it.submenu = info.hSubMenu;
  if (info.fMask & MIIM_CHECKMARKS) {
    it.checked = info.hbmpChecked;
    it.unchecked = info.hbmpUnchecked;
  }
  if (info.fMask & MIIM_DATA) it.data = info.dwItemData;
  it.measured = SIZE{0, 0};
}
}  // namespace

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
  auto m = MenuOf(menu);
  if (!m || info == nullptr) return FALSE;
  MenuItem it;
  ApplyInfo(it, *info);
  std::shared_ptr<Menu> holder = m;
  size_t index = m->items.size();
  if (byPosition) index = std::min<size_t>(item, m->items.size());
  else if (!FindItem(menu, item, MF_BYCOMMAND, &holder, &index)) holder = m;
  holder->items.insert(holder->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(it));
  return TRUE;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info) {
  std::shared_ptr<Menu> holder;
  MenuItem* it = FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &holder);
  if (it == nullptr || info == nullptr) return FALSE;
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it->type;
  if (info->fMask & MIIM_STATE) info->fState = it->state;
  if (info->fMask & MIIM_ID) info->wID = it->id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it->submenu;
  if (info->fMask & MIIM_CHECKMARKS) {
    info->hbmpChecked = it->checked;
    info->hbmpUnchecked = it->unchecked;
  }
  if (info->fMask & MIIM_DATA) info->dwItemData = it->data;
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = it->bitmap;
  if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
    if ((info->fMask & MIIM_TYPE) && (it->type & (MFT_BITMAP | MFT_OWNERDRAW | MFT_SEPARATOR))) {
      info->dwTypeData = (it->type & MFT_BITMAP) ? reinterpret_cast<LPSTR>(it->bitmap)
                         : (it->type & MFT_OWNERDRAW) ? reinterpret_cast<LPSTR>(it->data) : nullptr;
    } else if (info->dwTypeData == nullptr || info->cch == 0) {
      info->cch = static_cast<UINT>(it->text.size());
    } else {
      info->cch = static_cast<UINT>(CopyText(it->text, info->dwTypeData, info->cch));
    }
  }
  return TRUE;
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
  std::shared_ptr<Menu> holder;
  MenuItem* it = FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &holder);
  if (it == nullptr || info == nullptr) return FALSE;
  ApplyInfo(*it, *info);
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
  auto m = MenuOf(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  return m->items[static_cast<size_t>(position)].submenu;
}

int GetMenuItemCount(HMENU menu) {
  auto m = MenuOf(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  auto m = MenuOf(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItem& it = m->items[static_cast<size_t>(position)];
  if (it.submenu != nullptr) return static_cast<UINT>(-1);
  return (it.type & MFT_SEPARATOR) ? 0 : it.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  std::shared_ptr<Menu> holder;
  MenuItem* it = FindItem(menu, item, flags, &holder);
  if (it == nullptr) return static_cast<UINT>(-1);
  UINT state = it->type | it->state;
  if (it->submenu != nullptr) {
    state |= MF_POPUP;
    state |= static_cast<UINT>(std::max(GetMenuItemCount(it->submenu), 0) & 0xFF) << 8;
  }
  return state;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  std::shared_ptr<Menu> holder;
  MenuItem* it = FindItem(menu, item, flags, &holder);
  if (it == nullptr) return 0;
  if (buffer == nullptr || size <= 0) return static_cast<int>(it->text.size());
  return CopyText(it->text, buffer, static_cast<size_t>(size));
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  std::shared_ptr<Menu> holder;
  MenuItem* it = FindItem(menu, item, check, &holder);
  if (it == nullptr) return static_cast<DWORD>(-1);
  DWORD old = it->state & MFS_CHECKED;
  it->state = (it->state & ~MFS_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  std::shared_ptr<Menu> holder;
  size_t a = 0, b = 0, c = 0;
  if (flags & MF_BYPOSITION) {
    auto m = MenuOf(menu);
    if (!m || first > last || last >= m->items.size() || check < first || check > last) return FALSE;
    holder = m;
    a = first;
    b = last;
    c = check;
  } else {
    std::shared_ptr<Menu> h1, h2, h3;
    if (!FindItem(menu, first, MF_BYCOMMAND, &h1, &a) || !FindItem(menu, last, MF_BYCOMMAND, &h2, &b) ||
        !FindItem(menu, check, MF_BYCOMMAND, &h3, &c) || h1 != h2 || h1 != h3)
      return FALSE;
    holder = h1;
    if (a > b) std::swap(a, b);
  }
  for (size_t i = a; i <= b; ++i) {
    MenuItem& it = holder->items[i];
    if (it.type & MFT_SEPARATOR) continue;
    if (i == c) {
      it.state |= MFS_CHECKED;
      it.type |= MFT_RADIOCHECK;
    } else {
      it.state &= ~MFS_CHECKED;
    }
  }
  return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  std::shared_ptr<Menu> holder;
  MenuItem* it = FindItem(menu, item, enable, &holder);
  if (it == nullptr) return -1;
  UINT old = it->state & MFS_GRAYED;
  it->state = (it->state & ~MFS_GRAYED) | (enable & MFS_GRAYED);
  // A window's menu bar is painted again at once (the system menu's close box follows SC_CLOSE).
  return static_cast<BOOL>(old);
}

BOOL HiliteMenuItem(HWND, HMENU menu, UINT item, UINT hilite) {
  std::shared_ptr<Menu> holder;
  MenuItem* it = FindItem(menu, item, hilite, &holder);
  if (it == nullptr) return FALSE;
  it->state = (it->state & ~MFS_HILITE) | (hilite & MF_HILITE);
  return TRUE;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  auto m = MenuOf(menu);
  if (!m) return FALSE;
  for (MenuItem& it : m->items) it.state &= ~MFS_DEFAULT;
  if (item == static_cast<UINT>(-1)) return TRUE;
  std::shared_ptr<Menu> holder;
  MenuItem* it = FindItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &holder);
  if (it == nullptr || holder != m) return FALSE;
  it->state |= MFS_DEFAULT;
  return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT) {
  auto m = MenuOf(menu);
  if (!m) return static_cast<UINT>(-1);
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].state & MFS_DEFAULT) return byPosition ? static_cast<UINT>(i) : m->items[i].id;
  return static_cast<UINT>(-1);
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  std::shared_ptr<Menu> holder;
  MenuItem* it = FindItem(menu, position, flags, &holder);
  if (it == nullptr) return FALSE;
  it->checked = checked;
  it->unchecked = unchecked;
  return TRUE;
}

LONG GetMenuCheckMarkDimensions() { return MAKELONG(kCheckWidth - 3, kCheckWidth - 3); }

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  if (!IsWindow(hwnd)) return nullptr;
  if (revert) {
    ForgetWindowMenus(hwnd);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> g(M().m);
    auto it = M().systemMenus.find(hwnd);
    if (it != M().systemMenus.end()) return it->second;
  }
  HMENU menu = NewMenu(true);
  AppendMenuA(menu, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenuA(menu, MF_STRING, SC_MOVE, "&Move");
  AppendMenuA(menu, MF_STRING, SC_SIZE, "&Size");
  AppendMenuA(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenuA(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
  LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
  if (!(style & WS_THICKFRAME)) EnableMenuItem(menu, SC_SIZE, MF_GRAYED);
  if (!(style & WS_MINIMIZEBOX)) EnableMenuItem(menu, SC_MINIMIZE, MF_GRAYED);
  if (!(style & WS_MAXIMIZEBOX)) EnableMenuItem(menu, SC_MAXIMIZE, MF_GRAYED);
  if (!IsIconic(hwnd) && !IsZoomed(hwnd)) EnableMenuItem(menu, SC_RESTORE, MF_GRAYED);
  std::lock_guard<std::mutex> g(M().m);
  M().systemMenus[hwnd] = menu;
  return menu;
}

HMENU GetMenu(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  if (!w || (w->style & WS_CHILD)) return nullptr;
  return reinterpret_cast<HMENU>(w->id);
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  auto w = Get(hwnd);
  if (!w || (w->style & WS_CHILD)) return FALSE;
  if (menu != nullptr && !MenuOf(menu)) return FALSE;
  w->id = reinterpret_cast<UINT_PTR>(menu);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect) {
  auto m = MenuOf(menu);
  if (!m || rect == nullptr || item >= m->items.size()) return FALSE;
  HDC hdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, afx::DefaultGuiFont());
  bool found = false;
  if (hwnd != nullptr && GetMenu(hwnd) == menu) {
    RECT wr = WindowRectOnScreen(hwnd);
    POINT o = ClientOriginOnScreen(hwnd);
    int x = o.x;
    for (size_t i = 0; i < m->items.size(); ++i) {
      std::string shown = StripMnemonic(m->items[i].text);
      SIZE s{0, 0};
      GetTextExtentPoint32A(hdc, shown.c_str(), static_cast<int>(shown.size()), &s);
      if (i == item) {
        *rect = RECT{x, o.y - GetSystemMetrics(SM_CYMENU), x + s.cx + 14, o.y};
        found = true;
        break;
      }
      x += s.cx + 14;
    }
    (void)wr;
  }
  SelectObject(hdc, old);
  DeleteDC(hdc);
  return found ? TRUE : FALSE;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, LPTPMPARAMS) {
  if (!MenuOf(menu) || !IsWindow(hwnd)) {
    if (IsWindow(hwnd)) SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  const bool notify = !(flags & TPM_NONOTIFY);
  g_endMenu = false;
  if (notify) {
    SendMessageA(hwnd, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  }
  // The menu as a window, so that a picture of the screen shows it while the script decides.
  const SIZE size = MenuWindowSize(menu, hwnd);
  if (flags & TPM_RIGHTALIGN) x -= size.cx;
  else if (flags & TPM_CENTERALIGN) x -= size.cx / 2;
  if (flags & TPM_BOTTOMALIGN) y -= size.cy;
  else if (flags & TPM_VCENTERALIGN) y -= size.cy / 2;
  HWND popup = ShowMenuWindow(menu, hwnd, x, y);
  if (popup != nullptr) {
    const RECT shown = WindowRectOnScreen(popup);
    x = shown.left;
    y = shown.top;
  }

  afx::sim::MenuRecord record;
  record.owner = hwnd;
  record.position = POINT{x, y};
  CollectRecord(menu, 0, &record.items);
  UINT command = 0;
  if (!RunMenuScript(popup, &command) && DisplayLive()) TrackOnDisplay(popup);
  if (g_endMenu) command = 0;
  if (auto* mw = ControlOf<MenuWindow>(popup)) {
    if (mw->executed != 0) command = mw->executed;
    else if (mw->ended) command = 0;
  }

  UINT chosen = 0;
  if (command != 0) {
    std::vector<std::pair<HMENU, int>> path;
    MenuItem found;
    // A greyed submenu does not open: the commands inside it cannot be reached.
    bool reachable = PathTo(menu, command, &path, &found);
    HMENU parent = menu;
    for (const auto& [sub, pos] : path) {
      auto pm = MenuOf(parent);
      if (reachable && pm && static_cast<size_t>(pos) < pm->items.size() && (pm->items[pos].state & MFS_GRAYED))
        reachable = false;
      parent = sub;
    }
    if (reachable) {
      if (notify)
        for (const auto& [sub, pos] : path)
          SendMessageA(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(static_cast<WORD>(pos), 0));
      std::shared_ptr<Menu> holder;
      MenuItem* now = FindItem(menu, command, MF_BYCOMMAND, &holder);
      if (now != nullptr && !(now->state & MFS_GRAYED)) {
        chosen = command;
        if (notify)
          SendMessageA(hwnd, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(command), static_cast<WORD>(now->state)),
                       reinterpret_cast<LPARAM>(path.empty() ? menu : path.back().first));
      } else {
        record.refused = command;
      }
    } else {
      record.refused = command;
    }
  }
  record.chosen = chosen;
  RecordMenu(std::move(record));
  if (IsWindow(popup)) DestroyWindow(popup);
  if (notify) {
    SendMessageA(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessageA(hwnd, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    SendMessageA(hwnd, WM_EXITMENULOOP, TRUE, 0);
  }
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen == 0) return FALSE;
  PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  return TRUE;
}

namespace afx::detail {
namespace {

// Drops down the bar item's menu under it, then the neighbour the user moved to, until a choice
// or the end.
bool TrackMenuBarFrom(HWND frame, int index) {
  HMENU bar = GetMenu(frame);
  auto m = MenuOf(bar);
  if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size()) return false;
  const size_t count = m->items.size();
  // Each move to another bar item drops down a new menu that waits for the user again; the moves
  // are bounded all the same.
  for (int moves = 0; moves < 1000; ++moves) {
    m = MenuOf(bar);
    if (!m || static_cast<size_t>(index) >= m->items.size() || m->items.size() != count) return true;
    const MenuItem item = m->items[static_cast<size_t>(index)];
    if (item.state & MFS_GRAYED) return true;
    if (item.submenu == nullptr) {
      if (!(item.type & MFT_SEPARATOR)) PostMessageA(frame, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(item.id), 0), 0);
      return true;
    }
    RECT r{0, 0, 0, 0};
    if (!GetMenuItemRect(frame, bar, static_cast<UINT>(index), &r)) return true;
    BarTracking tracking{frame, bar, index, -1};
    BarTracking* outer = t_bar;
    t_bar = &tracking;
    TrackPopupMenuEx(item.submenu, TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.bottom, frame, nullptr);
    t_bar = outer;
    if (tracking.switchTo < 0) return true;
    index = tracking.switchTo;
  }
  return true;
}

}  // namespace

bool TrackMenuBarAt(HWND hwnd, POINT screen) {
  if (!DisplayLive()) return false;
  const std::vector<RECT> rects = BarItemRects(hwnd, GetMenu(hwnd));
  for (size_t i = 0; i < rects.size(); ++i)
    if (PtInRect(&rects[i], screen)) return TrackMenuBarFrom(hwnd, static_cast<int>(i));
  return false;
}

bool TrackMenuBarKey(HWND hwnd, char ch) {
  if (!DisplayLive()) return false;
  const int index = MnemonicIndex(GetMenu(hwnd), ch);
  return index >= 0 && TrackMenuBarFrom(hwnd, index);
}

}  // namespace afx::detail

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, hwnd, nullptr);
}

BOOL EndMenu() {
  g_endMenu = true;
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Accelerators.

namespace {
struct Accelerators {
  std::mutex m;
  std::map<uintptr_t, std::vector<ACCEL>> tables;
  uintptr_t next = 0x50000;
};
Accelerators& A() {
  static Accelerators* a = new Accelerators;
  return *a;
}
}  // namespace

HACCEL CreateAcceleratorTableA(LPACCEL entries, int count) {
  if (entries == nullptr || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> g(A().m);
  uintptr_t h = A().next;
  A().next += 4;
  A().tables[h] = std::vector<ACCEL>(entries, entries + count);
  return reinterpret_cast<HACCEL>(h);
}

HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR name) {
  HRSRC res = FindResourceA(instance, name, MAKEINTRESOURCEA(RT_ACCELERATOR));
  if (res == nullptr) return nullptr;
  const auto* t = static_cast<const afx::AcceleratorTable*>(LockResource(LoadResource(instance, res)));
  if (t == nullptr || t->count == 0) return nullptr;
  std::vector<ACCEL> copy(t->entries, t->entries + t->count);
  return CreateAcceleratorTableA(copy.data(), static_cast<int>(copy.size()));
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  std::lock_guard<std::mutex> g(A().m);
  return A().tables.erase(reinterpret_cast<uintptr_t>(table)) != 0 ? TRUE : FALSE;
}

int CopyAcceleratorTableA(HACCEL table, LPACCEL entries, int count) {
  std::lock_guard<std::mutex> g(A().m);
  auto it = A().tables.find(reinterpret_cast<uintptr_t>(table));
  if (it == A().tables.end()) return 0;
  if (entries == nullptr) return static_cast<int>(it->second.size());
  int n = std::min(count, static_cast<int>(it->second.size()));
  std::copy(it->second.begin(), it->second.begin() + n, entries);
  return n;
}

int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg) {
  if (msg == nullptr || hwnd == nullptr) return 0;
  const UINT m = msg->message;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_CHAR && m != WM_SYSCHAR) return 0;
  std::vector<ACCEL> entries;
  {
    std::lock_guard<std::mutex> g(A().m);
    auto it = A().tables.find(reinterpret_cast<uintptr_t>(table));
    if (it == A().tables.end()) {
      SetLastError(ERROR_INVALID_ACCEL_HANDLE);
      return 0;
    }
    entries = it->second;
  }
  const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
  for (const ACCEL& a : entries) {
    if (a.fVirt & FVIRTKEY) {
      if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) continue;
      if (msg->wParam != a.key) continue;
      if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl || ((a.fVirt & FALT) != 0) != alt)
        continue;
    } else {
      if (m != WM_CHAR && m != WM_SYSCHAR) continue;
      if (msg->wParam != a.key) continue;
      if (((a.fVirt & FALT) != 0) != alt) continue;
    }
    // A command that the window's menu greys out is swallowed without a WM_COMMAND.
    HMENU bar = GetMenu(hwnd);
    if (bar != nullptr) {
      SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
      std::shared_ptr<Menu> holder;
      MenuItem* it = FindItem(bar, a.cmd, MF_BYCOMMAND, &holder);
      if (it != nullptr && (it->state & MFS_GRAYED)) return 1;
    }
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// What a user does while a popup menu is shown (inside a test's OnMenu action).

namespace afx::detail {
namespace {

MenuWindow* ShownMenu(HWND menuWindow) {
  auto* mw = afx::detail::ControlOf<MenuWindow>(menuWindow);
  return mw != nullptr && !mw->ended ? mw : nullptr;
}

// The menu's loop looks at the mouse buttons waiting in the queue: one for a window outside the
// menu ends the menu and stays in the queue, to be handled once the menu has closed.
void EndOnOutsideClick(HWND menuWindow, MenuWindow* mw) {
  MSG m;
  if (PeekMessageA(&m, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_NOREMOVE) && m.hwnd != menuWindow) mw->ended = true;
}

}  // namespace
}  // namespace afx::detail

namespace afx::sim {

bool MoveCursorInMenu(HWND menuWindow, POINT screen) {
  auto* mw = afx::detail::ShownMenu(menuWindow);
  if (mw == nullptr) return false;
  SetCursorPos(screen.x, screen.y);
  SendMessageA(mw->owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(menuWindow));
  afx::detail::EndOnOutsideClick(menuWindow, mw);
  return !mw->ended;
}

void ClickOutsideMenu(HWND menuWindow, HWND target, POINT client) {
  auto* mw = afx::detail::ShownMenu(menuWindow);
  if (mw == nullptr) {
    Fail("click outside a menu: no menu is shown");
    return;
  }
  POINT screen = client;
  ClientToScreen(target, &screen);
  SetCursorPos(screen.x, screen.y);
  using afx::detail::InputKind;
  afx::detail::PostInput(MSG{nullptr, WM_LBUTTONDOWN, MK_LBUTTON, 0, 0, screen}, InputKind::Mouse);
  afx::detail::PostInput(MSG{nullptr, WM_LBUTTONUP, 0, 0, 0, screen}, InputKind::Mouse);
  afx::detail::EndOnOutsideClick(menuWindow, mw);
}

UINT TypeInMenu(HWND menuWindow, char ch) {
  using namespace afx::detail;
  auto* mw = ShownMenu(menuWindow);
  if (mw == nullptr) return 0;
  auto m = MenuOf(mw->menu);
  if (!m) return 0;
  // An item's own text with that mnemonic letter is chosen without asking the owner.
  int index = MnemonicIndex(mw->menu, ch);
  if (index < 0) {
    const LRESULT answer = SendMessageA(mw->owner, WM_MENUCHAR, MAKEWPARAM(static_cast<BYTE>(ch), MF_POPUP),
                                        reinterpret_cast<LPARAM>(mw->menu));
    if (HIWORD(answer) == MNC_CLOSE) mw->ended = true;
    if (HIWORD(answer) != MNC_EXECUTE) {
      if (HIWORD(answer) == MNC_IGNORE) MessageBeep(0);
      return 0;
    }
    index = LOWORD(answer);
  }
  m = MenuOf(mw->menu);
  if (!m || static_cast<size_t>(index) >= m->items.size()) return 0;
  const MenuItem& it = m->items[static_cast<size_t>(index)];
  // A popup item opens its submenu; a greyed or separator item is not chosen.
  if (it.submenu != nullptr && !(it.state & MFS_GRAYED)) mw->opens = index;
  if (it.submenu != nullptr || (it.type & MFT_SEPARATOR) || (it.state & MFS_GRAYED)) return 0;
  mw->executed = it.id;
  mw->ended = true;
  return it.id;
}

}  // namespace afx::sim
