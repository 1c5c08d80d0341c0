// The tab control: a row of tabs with texts and images over a frame. A user's click on another tab
// sends TCN_SELCHANGING (a non-zero answer keeps the current tab) and TCN_SELCHANGE;
// TCM_SETCURSEL changes the tab silently.
#include <algorithm>

#include "comctl_internal.h"

namespace afx::detail {
namespace {

struct Tab {
  std::string text;
  int image = -1;
  LPARAM param = 0;
  DWORD state = 0;
};

class TabControl : public Control {
 public:
  std::vector<Tab> tabs;
  int cursel = -1;
  int focus = -1;
  HIMAGELIST images = nullptr;
  SIZE fixed{0, 0};
};

TabControl* TabsOf(HWND hwnd) { return ControlOf<TabControl>(hwnd); }

int RowHeight(HWND hwnd, const TabControl* t) {
  int h = TextHeight(ControlFont(hwnd)) + 6;
  if (t->images != nullptr) h = std::max<int>(h, ImageListSize(t->images).cy + 6);
  if (t->fixed.cy > 0) h = t->fixed.cy;
  return h;
}

RECT TabRect(HWND hwnd, const TabControl* t, int index) {
  const int h = RowHeight(hwnd, t);
  int x = 2;
  HFONT font = ControlFont(hwnd);
  for (int i = 0; i <= index && i < static_cast<int>(t->tabs.size()); ++i) {
    const Tab& tab = t->tabs[static_cast<size_t>(i)];
    int w = t->fixed.cx > 0 ? t->fixed.cx : 12;
    if (t->fixed.cx <= 0) {
      if (t->images != nullptr && tab.image >= 0) w += ImageListSize(t->images).cx + (tab.text.empty() ? 0 : 3);
      if (!tab.text.empty()) w += TextWidth(font, StripMnemonic(tab.text));
    }
    if (i == index) return RECT{x, 2, x + w, 2 + h};
    x += w;
  }
  return RECT{0, 0, 0, 0};
}

int HitTest(HWND hwnd, const TabControl* t, POINT p) {
  for (int i = 0; i < static_cast<int>(t->tabs.size()); ++i) {
    RECT r = TabRect(hwnd, t, i);
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

// The user moves to a tab; false when the parent kept the current one.
bool UserSelect(HWND hwnd, TabControl* t, int index) {
  if (index < 0 || index >= static_cast<int>(t->tabs.size()) || index == t->cursel) return false;
  if (Notify(hwnd, TCN_SELCHANGING) != 0) return false;
  if ((t = TabsOf(hwnd)) == nullptr || index >= static_cast<int>(t->tabs.size())) return false;
  t->cursel = index;
  t->focus = index;
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, TCN_SELCHANGE);
  return true;
}

void Paint(HWND hwnd, HDC hdc) {
  TabControl* t = TabsOf(hwnd);
  auto w = GetQuiet(hwnd);
  if (t == nullptr || !w) return;
  RECT c = ClientRectOf(hwnd);
  HBRUSH bg = ControlColors(hwnd, WM_CTLCOLORSTATIC, hdc);
  FillRect(hdc, &c, bg != nullptr ? bg : GetSysColorBrush(COLOR_3DFACE));
  const int h = RowHeight(hwnd, t);
  RECT body{0, h + 2, c.right, c.bottom};
  DrawEdge(hdc, &body, EDGE_RAISED, BF_RECT);
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(hwnd));
  SetBkMode(hdc, TRANSPARENT);
  const bool enabled = !(w->style & WS_DISABLED);
  for (int i = 0; i < static_cast<int>(t->tabs.size()); ++i) {
    RECT r = TabRect(hwnd, t, i);
    const bool selected = i == t->cursel;
    if (selected) InflateRect(&r, 2, 2);
    r.bottom = h + 2 + (selected ? 1 : 0);
    FillRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(hdc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
    const Tab& tab = t->tabs[static_cast<size_t>(i)];
    int x = r.left + 6;
    if (t->images != nullptr && tab.image >= 0) {
      SIZE s = ImageListSize(t->images);
      DrawListImage(t->images, tab.image, hdc, tab.text.empty() ? r.left + (r.right - r.left - s.cx) / 2 : x,
                    r.top + (r.bottom - r.top - s.cy) / 2, ILD_TRANSPARENT);
      x += s.cx + 3;
    }
    if (!tab.text.empty()) {
      RECT text{x, r.top, r.right - 4, r.bottom};
      SetTextColor(hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
      DrawTextA(hdc, tab.text.c_str(), static_cast<int>(tab.text.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    if (selected && t->focused) {
      RECT f = r;
      InflateRect(&f, -3, -3);
      DrawFocusRect(hdc, &f);
    }
  }
  SelectObject(hdc, oldFont);
}

void Apply(Tab& tab, const TCITEMA& v) {
  if (v.mask & TCIF_TEXT) tab.text = v.pszText != nullptr ? v.pszText : "";
  if (v.mask & TCIF_IMAGE) tab.image = v.iImage;
  if (v.mask & TCIF_PARAM) tab.param = v.lParam;
  if (v.mask & TCIF_STATE) tab.state = (tab.state & ~v.dwStateMask) | (v.dwState & v.dwStateMask);
}

}  // namespace

LRESULT TabControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(hwnd);
  if (!w) return 0;
  if (message == WM_NCCREATE) w->control = std::make_unique<TabControl>();
  TabControl* t = TabsOf(hwnd);
  if (t == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  const bool valid = index >= 0 && index < static_cast<int>(t->tabs.size());
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case TCM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(t->images);
    case TCM_SETIMAGELIST: {
      HIMAGELIST old = t->images;
      t->images = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETITEMCOUNT:
      return static_cast<LRESULT>(t->tabs.size());
    case TCM_GETITEMA: {
      auto* v = reinterpret_cast<TCITEMA*>(lParam);
      if (!valid || v == nullptr) return FALSE;
      const Tab& tab = t->tabs[static_cast<size_t>(index)];
      if ((v->mask & TCIF_TEXT) && v->pszText != nullptr && v->cchTextMax > 0)
        CopyText(tab.text, v->pszText, static_cast<size_t>(v->cchTextMax));
      if (v->mask & TCIF_IMAGE) v->iImage = tab.image;
      if (v->mask & TCIF_PARAM) v->lParam = tab.param;
      if (v->mask & TCIF_STATE) v->dwState = tab.state & v->dwStateMask;
      return TRUE;
    }
    case TCM_SETITEMA: {
      auto* v = reinterpret_cast<const TCITEMA*>(lParam);
      if (!valid || v == nullptr) return FALSE;
      Apply(t->tabs[static_cast<size_t>(index)], *v);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_INSERTITEMA: {
      auto* v = reinterpret_cast<const TCITEMA*>(lParam);
      if (v == nullptr || index < 0) return -1;
      Tab tab;
      Apply(tab, *v);
      int at = std::min(index, static_cast<int>(t->tabs.size()));
      t->tabs.insert(t->tabs.begin() + at, tab);
      if (t->cursel < 0) t->cursel = 0;
      else if (at <= t->cursel) ++t->cursel;
      InvalidateRect(hwnd, nullptr, TRUE);
      return at;
    }
    case TCM_DELETEITEM:
      if (!valid) return FALSE;
      t->tabs.erase(t->tabs.begin() + index);
      if (t->cursel == index) t->cursel = -1;
      else if (t->cursel > index) --t->cursel;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_DELETEALLITEMS:
      t->tabs.clear();
      t->cursel = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!valid || r == nullptr) return FALSE;
      *r = TabRect(hwnd, t, index);
      return TRUE;
    }
    case TCM_GETCURSEL:
      return t->cursel;
    case TCM_SETCURSEL: {
      int old = t->cursel;
      if (!valid) return -1;
      t->cursel = index;
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case TCM_GETCURFOCUS:
      return t->focus >= 0 ? t->focus : t->cursel;
    case TCM_SETCURFOCUS:
      if (valid) UserSelect(hwnd, t, index);
      return 0;
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (info == nullptr) return -1;
      int hit = HitTest(hwnd, t, info->pt);
      info->flags = hit < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
      return hit;
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (r == nullptr) return 0;
      const int h = RowHeight(hwnd, t) + 2;
      if (wParam) {
        // Display area to window rectangle.
        r->left -= 4;
        r->right += 4;
        r->top -= h + 4;
        r->bottom += 4;
      } else {
        r->left += 4;
        r->right -= 4;
        r->top += h + 4;
        r->bottom -= 4;
      }
      return 0;
    }
    case TCM_SETITEMSIZE: {
      SIZE old{TabRect(hwnd, t, 0).right - TabRect(hwnd, t, 0).left, RowHeight(hwnd, t)};
      t->fixed = SIZE{LOWORD(lParam), HIWORD(lParam)};
      InvalidateRect(hwnd, nullptr, TRUE);
      return MAKELONG(old.cx, old.cy);
    }
    case TCM_GETROWCOUNT:
      return 1;
    case WM_LBUTTONDOWN: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int hit = HitTest(hwnd, t, p);
      if (hit < 0) return 0;
      if (!(w->style & TCS_FOCUSNEVER)) SetFocus(hwnd);
      if ((t = TabsOf(hwnd)) != nullptr) UserSelect(hwnd, t, hit);
      if (IsWindow(hwnd)) Notify(hwnd, NM_CLICK);
      return 0;
    }
    case WM_RBUTTONUP:
      if (Notify(hwnd, NM_RCLICK) == 0) return DefWindowProcA(hwnd, message, wParam, lParam);
      return 0;
    case WM_KEYDOWN: {
      struct {
        NMHDR hdr;
        WORD wVKey;
        UINT flags;
      } k{};
      k.wVKey = static_cast<WORD>(wParam);
      NotifyWith(hwnd, TCN_KEYDOWN, &k);
      if ((t = TabsOf(hwnd)) == nullptr) return 0;
      if (wParam == VK_LEFT) UserSelect(hwnd, t, t->cursel - 1);
      else if (wParam == VK_RIGHT) UserSelect(hwnd, t, t->cursel + 1);
      return 0;
    }
    default: {
      static const ControlTraits traits{
          .paint = Paint, .keepsFont = true, .tracksFocus = true, .focusRepaint = Repaint::Erase};
      return DefControlProc(hwnd, message, wParam, lParam, traits);
    }
  }
}

}  // namespace afx::detail
