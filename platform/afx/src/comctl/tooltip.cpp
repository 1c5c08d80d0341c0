// The tool tip control: tools are windows or rectangles of windows; mouse messages relayed to it
// (TTM_RELAYEVENT, or seen directly with TTF_SUBCLASS) start a timer on the thread's clock, and
// when the mouse rests on a tool the tip shows its text: a fixed text, a string resource, or the
// answer to TTN_NEEDTEXT (TTN_GETDISPINFO) from the tool's window. The answer may point to its
// own text or fill the 80-character buffer of the notification, which is always read as a
// terminated string of at most 79 characters. A window that answers WM_NOTIFYFORMAT with
// NFR_UNICODE gets the wide form of the notification.
#include <algorithm>
#include <cstring>

#include "../gdi/gdi_internal.h"
#include "comctl_internal.h"
#include "win32/system.h"

namespace afx::detail {
namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;

struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE instance = nullptr;
  std::string text;
  bool callback = false;
  LPARAM param = 0;
  int spyToken = 0;
};

class ToolTip : public Control {
 public:
  std::vector<Tool> tools;
  bool active = true;
  int current = -1;  // the tool under the mouse
  bool shown = false;
  int delayInitial = 500, delayAutoPop = 5000, delayReshow = 100;
  int maxWidth = -1;
  COLORREF bk = CLR_DEFAULT, fg = CLR_DEFAULT;
  std::string shownText;
};

ToolTip* TipOf(HWND hwnd) { return ControlOf<ToolTip>(hwnd); }

int FindTool(const ToolTip* t, HWND hwnd, UINT_PTR id) {
  for (size_t i = 0; i < t->tools.size(); ++i)
    if (t->tools[i].hwnd == hwnd && t->tools[i].id == id) return static_cast<int>(i);
  return -1;
}

bool Fits(const TOOLINFOA* ti) { return ti != nullptr && ti->cbSize >= TTTOOLINFOA_V1_SIZE; }

void ReadInfo(Tool& tool, const TOOLINFOA& ti) {
  tool.flags = ti.uFlags;
  tool.hwnd = ti.hwnd;
  tool.id = ti.uId;
  tool.rect = ti.rect;
  tool.instance = ti.hinst;
  tool.callback = ti.lpszText == LPSTR_TEXTCALLBACKA;
  tool.text.clear();
  if (!tool.callback && ti.lpszText != nullptr) {
    if (IS_INTRESOURCE(ti.lpszText)) {
      char buffer[256] = {};
      LoadStringA(ti.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(ti.lpszText)), buffer, sizeof buffer);
      tool.text = buffer;
    } else {
      tool.text = ti.lpszText;
    }
  }
  if (ti.cbSize >= TTTOOLINFOA_V2_SIZE) tool.param = ti.lParam;
}

void WriteInfo(const Tool& tool, TOOLINFOA* ti) {
  ti->uFlags = tool.flags;
  ti->hwnd = tool.hwnd;
  ti->uId = tool.id;
  ti->rect = tool.rect;
  ti->hinst = tool.instance;
  if (ti->cbSize >= TTTOOLINFOA_V2_SIZE) ti->lParam = tool.param;
  // The text goes into the caller's buffer (of at least 80 characters, as the class library
  // supplies) only when it points to one.
  if (ti->lpszText != nullptr && ti->lpszText != LPSTR_TEXTCALLBACKA && !IS_INTRESOURCE(ti->lpszText))
    CopyText(tool.callback ? std::string() : tool.text, ti->lpszText, 80);
}

// The text of a tool: its own, or the one its window gives for TTN_NEEDTEXT.
std::string TextOf(HWND tip, const Tool& tool) {
  if (!tool.callback) return tool.text;
  HWND target = tool.hwnd;
  if (target == nullptr || !IsWindow(target)) return std::string();
  const bool wide = SendMessageA(target, WM_NOTIFYFORMAT, reinterpret_cast<WPARAM>(tip), NF_QUERY) == NFR_UNICODE;
  if (wide) {
    NMTTDISPINFOW d{};
    d.hdr = NMHDR{tip, tool.id, TTN_GETDISPINFOW};
    d.uFlags = tool.flags;
    d.lParam = tool.param;
    d.szText[0] = 0;
    SendMessageA(target, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&d));
    d.szText[79] = 0;
    if (d.lpszText == nullptr) return std::string();
    if (IS_INTRESOURCE(d.lpszText)) {
      char buffer[256] = {};
      LoadStringA(d.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(d.lpszText)), buffer, sizeof buffer);
      return buffer;
    }
    return win32::WideToAnsi(d.lpszText);
  }
  NMTTDISPINFOA d{};
  d.hdr = NMHDR{tip, tool.id, TTN_GETDISPINFOA};
  d.uFlags = tool.flags;
  d.lParam = tool.param;
  d.lpszText = d.szText;
  SendMessageA(target, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&d));
  // Whatever the window wrote, the buffer is read as a terminated string within its bounds.
  d.szText[79] = 0;
  if (d.lpszText == nullptr) return std::string();
  if (IS_INTRESOURCE(d.lpszText)) {
    char buffer[256] = {};
    LoadStringA(d.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(d.lpszText)), buffer, sizeof buffer);
    return buffer;
  }
  std::string text = d.lpszText;
  if (d.uFlags & TTF_DI_SETITEM) {
    if (ToolTip* t = TipOf(tip)) {
      int i = FindTool(t, tool.hwnd, tool.id);
      if (i >= 0) {
        t->tools[static_cast<size_t>(i)].text = text;
        t->tools[static_cast<size_t>(i)].callback = false;
      }
    }
  }
  return text;
}

// The tool under a screen point, or -1.
int ToolAt(const ToolTip* t, HWND window, POINT screen) {
  for (size_t i = 0; i < t->tools.size(); ++i) {
    const Tool& tool = t->tools[i];
    if (tool.flags & TTF_IDISHWND) {
      auto h = reinterpret_cast<HWND>(tool.id);
      if (h == window || (window != nullptr && IsChild(h, window))) return static_cast<int>(i);
      RECT r;
      if (window == nullptr && IsWindowVisible(h) && GetWindowRect(h, &r) && PtInRect(&r, screen)) return static_cast<int>(i);
    } else if (tool.hwnd == window || window == nullptr) {
      POINT p = screen;
      ScreenToClient(tool.hwnd, &p);
      if (PtInRect(&tool.rect, p)) return static_cast<int>(i);
    }
  }
  return -1;
}

void Pop(HWND hwnd, ToolTip* t) {
  KillTimer(hwnd, kShowTimer);
  KillTimer(hwnd, kPopTimer);
  if (!t->shown) return;
  t->shown = false;
  ShowWindow(hwnd, SW_HIDE);
  if (t->current >= 0 && static_cast<size_t>(t->current) < t->tools.size()) {
    const Tool& tool = t->tools[static_cast<size_t>(t->current)];
    NMHDR h{hwnd, tool.id, TTN_POP};
    if (tool.hwnd != nullptr) SendMessageA(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&h));
  }
}

SIZE TipSize(HWND hwnd, const std::string& text) {
  HFONT font = ControlFont(hwnd);
  SIZE s = MeasureText(font, text);
  return SIZE{s.cx + 8, s.cy + 4};
}

void Show(HWND hwnd, ToolTip* t) {
  if (t->current < 0 || static_cast<size_t>(t->current) >= t->tools.size()) return;
  Tool tool = t->tools[static_cast<size_t>(t->current)];
  std::string text = TextOf(hwnd, tool);
  if ((t = TipOf(hwnd)) == nullptr || text.empty()) return;
  t->shownText = text;
  SetWindowTextA(hwnd, text.c_str());
  POINT cursor;
  GetCursorPos(&cursor);
  SIZE s = TipSize(hwnd, text);
  SetWindowPos(hwnd, HWND_TOPMOST, cursor.x, cursor.y + 20, s.cx, s.cy, SWP_NOACTIVATE);
  NMHDR h{hwnd, tool.id, TTN_SHOW};
  if (tool.hwnd != nullptr && SendMessageA(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&h)) != 0) {
    // The window placed the tip itself.
  }
  if ((t = TipOf(hwnd)) == nullptr) return;
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  t->shown = true;
  SetTimer(hwnd, kPopTimer, static_cast<UINT>(t->delayAutoPop), nullptr);
}

void Relay(HWND hwnd, ToolTip* t, const MSG& m) {
  if (!t->active) return;
  switch (m.message) {
    case WM_MOUSEMOVE: {
      POINT screen{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
      ClientToScreen(m.hwnd, &screen);
      int tool = ToolAt(t, m.hwnd, screen);
      if (tool == t->current) return;
      const bool wasShown = t->shown;
      Pop(hwnd, t);
      t->current = tool;
      if (tool >= 0) SetTimer(hwnd, kShowTimer, static_cast<UINT>(wasShown ? t->delayReshow : t->delayInitial), nullptr);
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_NCMOUSEMOVE:
      Pop(hwnd, t);
      t->current = -1;
      return;
    default:
      return;
  }
}

void Watch(HWND tip, Tool& tool) {
  auto w = GetQuiet((tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd);
  if (!w) return;
  static int nextToken = 0x7000;
  tool.spyToken = ++nextToken;
  w->spies.emplace_back(tool.spyToken, [tip](const MSG& m) {
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
      if (ToolTip* t = TipOf(tip)) Relay(tip, t, m);
  });
}

void Unwatch(Tool& tool) {
  if (tool.spyToken == 0) return;
  auto w = GetQuiet((tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd);
  if (w) {
    auto& s = w->spies;
    s.erase(std::remove_if(s.begin(), s.end(), [&](const auto& e) { return e.first == tool.spyToken; }), s.end());
  }
  tool.spyToken = 0;
}

void Paint(HWND hwnd, HDC hdc) {
  ToolTip* t = TipOf(hwnd);
  if (t == nullptr) return;
  RECT c = ClientRectOf(hwnd);
  HBRUSH bg = CreateSolidBrush(t->bk != CLR_DEFAULT ? t->bk : GetSysColor(COLOR_INFOBK));
  FillRect(hdc, &c, bg);
  DeleteObject(bg);
  HGDIOBJ old = SelectObject(hdc, ControlFont(hwnd));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, t->fg != CLR_DEFAULT ? t->fg : GetSysColor(COLOR_INFOTEXT));
  RECT text{c.left + 4, c.top + 2, c.right - 4, c.bottom - 2};
  DrawTextA(hdc, t->shownText.c_str(), static_cast<int>(t->shownText.size()), &text, DT_LEFT | DT_TOP | DT_NOPREFIX);
  SelectObject(hdc, old);
}

}  // namespace

LRESULT ToolTipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(hwnd);
  if (!w) return 0;
  if (message == WM_NCCREATE) {
    w->control = std::make_unique<ToolTip>();
    // A tip is a bordered popup that never takes the activation.
    if (!(w->style & WS_CHILD)) w->style |= WS_POPUP | WS_BORDER;
    w->exStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  }
  ToolTip* t = TipOf(hwnd);
  if (t == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  auto* ti = reinterpret_cast<TOOLINFOA*>(lParam);
  switch (message) {
    case TTM_ACTIVATE:
      t->active = wParam != 0;
      if (!t->active) Pop(hwnd, t);
      return 0;
    case TTM_SETDELAYTIME: {
      int v = static_cast<short>(LOWORD(lParam));
      switch (wParam) {
        case TTDT_INITIAL: t->delayInitial = v < 0 ? 500 : v; break;
        case TTDT_AUTOPOP: t->delayAutoPop = v < 0 ? 5000 : v; break;
        case TTDT_RESHOW: t->delayReshow = v < 0 ? 100 : v; break;
        default:
          t->delayInitial = v < 0 ? 500 : v;
          t->delayAutoPop = v < 0 ? 5000 : v * 10;
          t->delayReshow = v < 0 ? 100 : v / 5;
          break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      return wParam == TTDT_AUTOPOP ? t->delayAutoPop : wParam == TTDT_RESHOW ? t->delayReshow : t->delayInitial;
    case TTM_ADDTOOLA: {
      if (!Fits(ti)) return FALSE;
      Tool tool;
      ReadInfo(tool, *ti);
      int existing = FindTool(t, tool.hwnd, tool.id);
      if (existing >= 0) {
        Unwatch(t->tools[static_cast<size_t>(existing)]);
        t->tools.erase(t->tools.begin() + existing);
      }
      if (tool.flags & TTF_SUBCLASS) Watch(hwnd, tool);
      t->tools.push_back(tool);
      return TRUE;
    }
    case TTM_DELTOOLA: {
      if (!Fits(ti)) return 0;
      int i = FindTool(t, ti->hwnd, ti->uId);
      if (i < 0) return 0;
      if (i == t->current) {
        Pop(hwnd, t);
        t->current = -1;
      } else if (i < t->current) {
        --t->current;
      }
      Unwatch(t->tools[static_cast<size_t>(i)]);
      t->tools.erase(t->tools.begin() + i);
      return 0;
    }
    case TTM_NEWTOOLRECTA: {
      if (!Fits(ti)) return 0;
      int i = FindTool(t, ti->hwnd, ti->uId);
      if (i >= 0) t->tools[static_cast<size_t>(i)].rect = ti->rect;
      return 0;
    }
    case TTM_UPDATETIPTEXTA: {
      if (!Fits(ti)) return 0;
      int i = FindTool(t, ti->hwnd, ti->uId);
      if (i < 0) return 0;
      Tool& tool = t->tools[static_cast<size_t>(i)];
      tool.instance = ti->hinst;
      tool.callback = ti->lpszText == LPSTR_TEXTCALLBACKA;
      Tool read = tool;
      ReadInfo(read, *ti);
      tool.text = read.text;
      if (t->shown && i == t->current) {
        t->shownText = TextOf(hwnd, tool);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    case TTM_GETTOOLINFOA:
    case TTM_SETTOOLINFOA: {
      if (!Fits(ti)) return FALSE;
      int i = FindTool(t, ti->hwnd, ti->uId);
      if (i < 0) return FALSE;
      if (message == TTM_GETTOOLINFOA) {
        WriteInfo(t->tools[static_cast<size_t>(i)], ti);
      } else {
        Tool& tool = t->tools[static_cast<size_t>(i)];
        int token = tool.spyToken;
        ReadInfo(tool, *ti);
        tool.spyToken = token;
      }
      return TRUE;
    }
    case TTM_GETTEXTA: {
      if (!Fits(ti) || ti->lpszText == nullptr) return 0;
      int i = FindTool(t, ti->hwnd, ti->uId);
      std::string text = i >= 0 ? TextOf(hwnd, t->tools[static_cast<size_t>(i)]) : std::string();
      CopyText(text, ti->lpszText, wParam != 0 ? static_cast<size_t>(wParam) : 80);
      return 0;
    }
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(t->tools.size());
    case TTM_ENUMTOOLSA:
      if (!Fits(ti) || static_cast<size_t>(wParam) >= t->tools.size()) return FALSE;
      WriteInfo(t->tools[static_cast<size_t>(wParam)], ti);
      return TRUE;
    case TTM_GETCURRENTTOOLA:
      if (t->current < 0 || !t->shown) return FALSE;
      if (Fits(ti)) WriteInfo(t->tools[static_cast<size_t>(t->current)], ti);
      return TRUE;
    case TTM_HITTESTA: {
      auto* h = reinterpret_cast<TTHITTESTINFOA*>(lParam);
      if (h == nullptr) return FALSE;
      POINT screen = h->pt;
      ClientToScreen(h->hwnd, &screen);
      int i = ToolAt(t, h->hwnd, screen);
      if (i < 0) return FALSE;
      if (h->ti.cbSize >= TTTOOLINFOA_V1_SIZE) WriteInfo(t->tools[static_cast<size_t>(i)], &h->ti);
      return TRUE;
    }
    case TTM_RELAYEVENT:
      if (lParam != 0) Relay(hwnd, t, *reinterpret_cast<const MSG*>(lParam));
      return 0;
    case TTM_POP:
      Pop(hwnd, t);
      return 0;
    case TTM_UPDATE:
      if (t->shown) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TTM_SETTIPBKCOLOR:
      t->bk = static_cast<COLORREF>(wParam);
      return 0;
    case TTM_SETTIPTEXTCOLOR:
      t->fg = static_cast<COLORREF>(wParam);
      return 0;
    case TTM_GETTIPBKCOLOR:
      return static_cast<LRESULT>(t->bk != CLR_DEFAULT ? t->bk : GetSysColor(COLOR_INFOBK));
    case TTM_GETTIPTEXTCOLOR:
      return static_cast<LRESULT>(t->fg != CLR_DEFAULT ? t->fg : GetSysColor(COLOR_INFOTEXT));
    case TTM_SETMAXTIPWIDTH: {
      int old = t->maxWidth;
      t->maxWidth = static_cast<int>(lParam);
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return t->maxWidth;
    case TTM_WINDOWFROMPOINT:
      return reinterpret_cast<LRESULT>(WindowFromPoint(*reinterpret_cast<const POINT*>(lParam)));
    case WM_TIMER:
      if (wParam == kShowTimer) {
        KillTimer(hwnd, kShowTimer);
        Show(hwnd, t);
      } else if (wParam == kPopTimer) {
        Pop(hwnd, t);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_DESTROY:
      for (Tool& tool : t->tools) Unwatch(tool);
      return 0;
    default: {
      static const ControlTraits traits{.paint = Paint, .keepsFont = true, .fontRedraws = false};
      return DefControlProc(hwnd, message, wParam, lParam, traits);
    }
  }
}

}  // namespace afx::detail
