// Window classes and the window table: creation, destruction, text, relations, window longs,
// properties and enumeration.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "internal.h"
#include "win32/sync.h"
#include "win32/system.h"

namespace afx::detail {

Window::~Window() = default;

namespace {

struct Tables {
  std::recursive_mutex m;
  std::unordered_map<uintptr_t, std::shared_ptr<Window>> windows;
  std::vector<HWND> topLevels;
  std::vector<std::shared_ptr<WindowClass>> classes;
  uintptr_t next = 0x10010;
  ATOM nextAtom = 0xC000;
  std::vector<WindowGoneFn> goneListeners;
  HWND desktop = nullptr;
};

Tables& T() {
  static Tables* t = new Tables;  // never destroyed: windows may go during static teardown
  return *t;
}

std::string ClassKey(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = ToUpperAnsi(c);
  return key;
}

std::shared_ptr<WindowClass> FindClassLocked(std::string_view name) {
  for (auto& c : T().classes)
    if (EqualNoCase(c->name, name)) return c;
  return nullptr;
}

std::shared_ptr<WindowClass> FindClassByAtom(ATOM atom) {
  for (auto& c : T().classes)
    if (c->atom == atom) return c;
  return nullptr;
}

std::string ClassArgName(LPCSTR name) {
  if (name == nullptr) return {};
  if (IS_INTRESOURCE(name)) {
    ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    if (atom == 0x8002) return WC_DIALOGNAME;
    std::lock_guard<std::recursive_mutex> g(T().m);
    auto c = FindClassByAtom(atom);
    return c ? c->name : std::string();
  }
  return name;
}

ATOM RegisterClassImpl(const WNDCLASSEXA& wc) {
  RegisterSystemClasses();
  if (wc.lpszClassName == nullptr || wc.lpfnWndProc == nullptr || wc.cbClsExtra < 0 || wc.cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string name = ClassArgName(wc.lpszClassName);
  std::lock_guard<std::recursive_mutex> g(T().m);
  if (auto existing = FindClassLocked(name)) {
    // Registering a class again is success (its first registration stays in force).
    if (!existing->system) return existing->atom;
  }
  auto c = std::make_shared<WindowClass>();
  c->name = name;
  c->atom = T().nextAtom++;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->clsExtra = wc.cbClsExtra;
  c->wndExtra = wc.cbWndExtra;
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->iconSmall = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  if (wc.lpszMenuName != nullptr)
    c->menuName = IS_INTRESOURCE(wc.lpszMenuName)
                      ? NumberedName(wc.lpszMenuName)
                      : std::string(wc.lpszMenuName);
  c->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
  // An application class of the same name as a system class hides it.
  T().classes.insert(T().classes.begin(), c);
  return c->atom;
}

std::vector<WindowGoneFn> GoneListeners() {
  std::lock_guard<std::recursive_mutex> g(T().m);
  return T().goneListeners;
}

void Unlink(const std::shared_ptr<Window>& w) {
  std::lock_guard<std::recursive_mutex> g(T().m);
  if (w->parent != nullptr) {
    if (auto p = GetQuiet(w->parent)) {
      auto& ch = p->children;
      ch.erase(std::remove(ch.begin(), ch.end(), w->hwnd), ch.end());
    }
  } else {
    auto& tl = T().topLevels;
    tl.erase(std::remove(tl.begin(), tl.end(), w->hwnd), tl.end());
  }
  T().windows.erase(reinterpret_cast<uintptr_t>(w->hwnd));
  if (w->cls) --w->cls->windows;
}

// The last step of a window: its handle becomes invalid.
void Finalize(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  ClearThreadTimers(hwnd);
  ThreadState& ts = Thread();
  if (ts.focus == hwnd) ts.focus = nullptr;
  if (ts.capture == hwnd) ts.capture = nullptr;
  if (ts.active == hwnd) ts.active = nullptr;
  Unlink(w);
  ForgetWindowMenus(hwnd);
  if (!(w->style & WS_CHILD) && w->id != 0) DestroyMenu(reinterpret_cast<HMENU>(w->id));
  for (WindowGoneFn fn : GoneListeners()) fn(hwnd);
}

void DestroyTree(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  w->state = 1;
  Send(hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    std::lock_guard<std::recursive_mutex> g(T().m);
    children = w->children;
  }
  for (HWND c : children) DestroyTree(c);
  Send(hwnd, WM_NCDESTROY, 0, 0);
  Finalize(hwnd);
}

bool WithinTree(HWND root, HWND hwnd) {
  for (HWND h = hwnd; h != nullptr;) {
    if (h == root) return true;
    auto w = GetQuiet(h);
    if (!w) return false;
    h = w->parent;
  }
  return false;
}

}  // namespace

std::recursive_mutex& Lock() { return T().m; }

std::shared_ptr<Window> GetQuiet(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  std::lock_guard<std::recursive_mutex> g(T().m);
  auto it = T().windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == T().windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> Get(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

std::vector<HWND> TopLevels() {
  std::lock_guard<std::recursive_mutex> g(T().m);
  return T().topLevels;
}

std::shared_ptr<WindowClass> FindClass(std::string_view name) {
  RegisterSystemClasses();
  std::lock_guard<std::recursive_mutex> g(T().m);
  return FindClassLocked(name);
}

void RegisterBuiltinClass(const char* name, WNDPROC proc, UINT style, int wndExtra, LPCSTR cursor,
                          bool listScrollBars) {
  std::lock_guard<std::recursive_mutex> g(T().m);
  if (FindClassLocked(name)) return;
  auto c = std::make_shared<WindowClass>();
  c->name = name;
  c->listScrollBars = listScrollBars;
  c->atom = T().nextAtom++;
  c->style = style | CS_GLOBALCLASS;
  c->proc = proc;
  c->wndExtra = wndExtra;
  c->cursor = LoadCursorA(nullptr, cursor);
  c->system = true;
  T().classes.push_back(c);
}

DWORD FrameScrollBars(const Window& w) {
  return w.cls != nullptr && w.cls->listScrollBars ? 0 : w.style & (WS_VSCROLL | WS_HSCROLL);
}

HWND DesktopHandle() {
  std::lock_guard<std::recursive_mutex> g(T().m);
  return T().desktop;
}

HWND CreateWindowImpl(const CreateParams& p) {
  RegisterSystemClasses();
  std::string className = ClassArgName(p.className);
  auto cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  HWND parent = p.parent == HWND_MESSAGE ? nullptr : p.parent;
  DWORD style = p.style;
  if (style & WS_CHILD) {
    if (parent == nullptr || !GetQuiet(parent)) {
      SetLastError(parent == nullptr ? ERROR_TLW_WITH_WSCHILD : ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
  } else if (parent != nullptr && !GetQuiet(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const bool child = (style & WS_CHILD) != 0;
  if (!child && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;

  int x = p.x, y = p.y, cx = p.cx, cy = p.cy;
  if (!child && !(style & WS_POPUP)) {
    if (x == CW_USEDEFAULT) x = y = 40;
    if (cx == CW_USEDEFAULT) {
      cx = 640;
      cy = 480;
    }
  }
  if (x == CW_USEDEFAULT) x = y = 0;
  if (cx == CW_USEDEFAULT) cx = cy = 0;
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;

  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->proc = cls->proc;
  w->style = style & ~WS_VISIBLE;
  w->exStyle = p.exStyle;
  w->rect = RECT{x, y, x + cx, y + cy};
  w->normalRect = w->rect;
  w->instance = p.instance;
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  w->thread = GetCurrentThreadId();
  if (child) {
    w->parent = parent;
    w->id = reinterpret_cast<UINT_PTR>(p.menu);
  } else {
    w->owner = parent != nullptr ? GetAncestor(parent, GA_ROOT) : nullptr;
    w->id = reinterpret_cast<UINT_PTR>(p.menu);
    // The class's menu, when the window is given none.
    if (p.menu == nullptr && !cls->menuName.empty()) {
      const std::string& n = cls->menuName;
      HMENU m = n[0] == '#' ? LoadMenuA(p.instance, MAKEINTRESOURCEA(std::stoi(n.substr(1)))) : LoadMenuA(p.instance, n.c_str());
      w->id = reinterpret_cast<UINT_PTR>(m);
    }
  }
  {
    std::lock_guard<std::recursive_mutex> g(T().m);
    w->hwnd = reinterpret_cast<HWND>(T().next);
    T().next += 4;
    T().windows.emplace(reinterpret_cast<uintptr_t>(w->hwnd), w);
    if (child) {
      GetQuiet(parent)->children.push_back(w->hwnd);
    } else {
      T().topLevels.insert(T().topLevels.begin(), w->hwnd);
    }
    ++cls->windows;
  }
  HWND hwnd = w->hwnd;
  if (p.init) p.init(*w);
  if (auto hook = std::move(Thread().createHook)) {
    Thread().createHook = nullptr;
    hook(hwnd);
  }

  CREATESTRUCTA cs{};
  cs.lpCreateParams = p.param;
  cs.hInstance = p.instance;
  cs.hMenu = p.menu;
  cs.hwndParent = parent;
  cs.cx = cx;
  cs.cy = cy;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = p.windowName;
  cs.lpszClass = p.className;
  cs.dwExStyle = p.exStyle;
  if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (GetQuiet(hwnd)) {
      Send(hwnd, WM_NCDESTROY, 0, 0);
      Finalize(hwnd);
    }
    return nullptr;
  }
  if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!GetQuiet(hwnd)) return nullptr;
  RECT client = ClientRectOf(hwnd);
  Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  POINT origin = ClientOriginOnScreen(hwnd);
  if (child) ScreenToClient(parent, &origin);
  Send(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
  if (child && !(p.exStyle & WS_EX_NOPARENTNOTIFY) && GetQuiet(parent))
    Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(w->id)), reinterpret_cast<LPARAM>(hwnd));
  if ((style & WS_VISIBLE) && GetQuiet(hwnd)) {
    int cmd = SW_SHOW;
    if (style & WS_MAXIMIZE) cmd = SW_SHOWMAXIMIZED;
    if (style & WS_MINIMIZE) cmd = SW_SHOWMINIMIZED;
    ShowWindow(hwnd, cmd);
  }
  return GetQuiet(hwnd) ? hwnd : nullptr;
}

void InitDesktop() {
  std::lock_guard<std::recursive_mutex> g(T().m);
  if (T().desktop != nullptr) return;
  auto w = std::make_shared<Window>();
  w->hwnd = reinterpret_cast<HWND>(T().next);
  T().next += 4;
  w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
  SIZE s = ScreenSize();
  w->rect = RECT{0, 0, s.cx, s.cy};
  auto c = std::make_shared<WindowClass>();
  c->name = "#32769";
  c->proc = DefWindowProcA;
  c->system = true;
  w->cls = c;
  w->proc = DefWindowProcA;
  T().windows.emplace(reinterpret_cast<uintptr_t>(w->hwnd), w);
  T().desktop = w->hwnd;
}

void RestackTopLevel(HWND hwnd, HWND after) {
  std::lock_guard<std::recursive_mutex> g(T().m);
  auto& list = T().topLevels;
  auto it = std::find(list.begin(), list.end(), hwnd);
  if (it == list.end()) return;
  list.erase(it);
  if (after == HWND_BOTTOM) {
    list.push_back(hwnd);
  } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    list.insert(list.begin(), hwnd);
  } else {
    auto pos = std::find(list.begin(), list.end(), after);
    list.insert(pos == list.end() ? list.end() : std::next(pos), hwnd);
  }
}

bool IsDesktop(HWND hwnd) { return hwnd != nullptr && hwnd == DesktopHandle(); }

}  // namespace afx::detail

using namespace afx::detail;

namespace afx {

void HookNextWindowCreate(std::function<void(HWND)> hook) { Thread().createHook = std::move(hook); }
void UnhookWindowCreate() { Thread().createHook = nullptr; }

void AddWindowGoneListener(WindowGoneFn fn) {
  std::lock_guard<std::recursive_mutex> g(T().m);
  if (std::find(T().goneListeners.begin(), T().goneListeners.end(), fn) == T().goneListeners.end())
    T().goneListeners.push_back(fn);
}

void RemoveWindowGoneListener(WindowGoneFn fn) {
  std::lock_guard<std::recursive_mutex> g(T().m);
  auto& l = T().goneListeners;
  l.erase(std::remove(l.begin(), l.end(), fn), l.end());
}

}  // namespace afx

// ---------------------------------------------------------------------------------------------
// Window classes.

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return RegisterClassImpl(*wc);
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassImpl(ex);
}

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string name = IS_INTRESOURCE(wc->lpszClassName) ? std::string() : win32::WideToAnsi(wc->lpszClassName);
  std::string menu = wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName) ? win32::WideToAnsi(wc->lpszMenuName) : "";
  WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground,
                 wc->lpszMenuName == nullptr        ? nullptr
                 : IS_INTRESOURCE(wc->lpszMenuName) ? reinterpret_cast<LPCSTR>(wc->lpszMenuName)
                                                    : menu.c_str(),
                 IS_INTRESOURCE(wc->lpszClassName) ? reinterpret_cast<LPCSTR>(wc->lpszClassName) : name.c_str(),
                 wc->hIconSm};
  return RegisterClassImpl(ex);
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

BOOL UnregisterClassA(LPCSTR name, HINSTANCE) {
  std::string n = ClassArgName(name);
  std::lock_guard<std::recursive_mutex> g(T().m);
  auto& cl = T().classes;
  for (auto it = cl.begin(); it != cl.end(); ++it) {
    if (!EqualNoCase((*it)->name, n) || (*it)->system) continue;
    if ((*it)->windows > 0) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    cl.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

BOOL UnregisterClassW(LPCWSTR name, HINSTANCE instance) {
  if (name != nullptr && IS_INTRESOURCE(name)) return UnregisterClassA(reinterpret_cast<LPCSTR>(name), instance);
  std::string n = name ? win32::WideToAnsi(name) : std::string();
  return UnregisterClassA(n.c_str(), instance);
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR name, WNDCLASSEXA* wc) {
  auto c = FindClass(ClassArgName(name));
  if (!c || wc == nullptr) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->clsExtra;
  wc->cbWndExtra = c->wndExtra;
  wc->hInstance = c->instance;
  wc->hIcon = c->icon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  wc->lpszMenuName = nullptr;
  wc->lpszClassName = c->name.c_str();
  wc->hIconSm = c->iconSmall;
  return c->atom;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR name, WNDCLASSA* wc) {
  WNDCLASSEXA ex{};
  BOOL r = GetClassInfoExA(instance, name, &ex);
  if (!r || wc == nullptr) return r;
  *wc = WNDCLASSA{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance, ex.hIcon, ex.hCursor,
                  ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return r;
}

int GetClassNameA(HWND hwnd, LPSTR name, int size) {
  auto w = Get(hwnd);
  if (!w || name == nullptr || size <= 0) return 0;
  return CopyText(w->cls->name, name, static_cast<size_t>(size));
}

int GetClassNameW(HWND hwnd, LPWSTR name, int size) {
  auto w = Get(hwnd);
  if (!w || name == nullptr || size <= 0) return 0;
  std::u16string wide = win32::AnsiToWide(w->cls->name);
  size_t n = std::min(wide.size(), static_cast<size_t>(size - 1));
  std::memcpy(name, wide.data(), n * sizeof(WCHAR));
  name[n] = 0;
  return static_cast<int>(n);
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  auto w = Get(hwnd);
  if (!w) return 0;
  auto& c = *w->cls;
  switch (index) {
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.iconSmall);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.clsExtra);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE: return c.style;
    case GCW_ATOM: return c.atom;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
        ULONG_PTR v;
        std::memcpy(&v, c.extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  auto w = Get(hwnd);
  if (!w) return 0;
  auto& c = *w->cls;
  ULONG_PTR old = GetClassLongPtrA(hwnd, index);
  switch (index) {
    case GCLP_HBRBACKGROUND: c.background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_HCURSOR: c.cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c.icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HICONSM: c.iconSmall = reinterpret_cast<HICON>(value); break;
    case GCLP_WNDPROC: c.proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c.style = static_cast<UINT>(value); break;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(ULONG_PTR) <= c.extra.size()) {
        std::memcpy(c.extra.data() + index, &value, sizeof value);
        break;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
  return old;
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction.

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  CreateParams p;
  p.exStyle = exStyle;
  p.className = className;
  p.windowName = windowName;
  p.style = style;
  p.x = x;
  p.y = y;
  p.cx = width;
  p.cy = height;
  p.parent = parent;
  p.menu = menu;
  p.instance = instance;
  p.param = param;
  return CreateWindowImpl(p);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  std::string cls = className && !IS_INTRESOURCE(className) ? win32::WideToAnsi(className) : std::string();
  std::string name = windowName ? win32::WideToAnsi(windowName) : std::string();
  return CreateWindowExA(exStyle,
                         className && IS_INTRESOURCE(className) ? reinterpret_cast<LPCSTR>(className) : cls.c_str(),
                         windowName ? name.c_str() : nullptr, style, x, y, width, height, parent, menu, instance,
                         param);
}

BOOL DestroyWindow(HWND hwnd) {
  auto w = Get(hwnd);
  if (!w || IsDesktop(hwnd)) {
    if (w) SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (w->thread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (w->state != 0) return TRUE;
  w->state = 1;
  const bool child = (w->style & WS_CHILD) != 0;
  if (child && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && GetQuiet(w->parent))
    Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(w->id)),
         reinterpret_cast<LPARAM>(hwnd));
  if (!child) {
    // Owned windows go first.
    for (HWND other : TopLevels()) {
      auto o = GetQuiet(other);
      if (o && o->owner == hwnd && o->thread == w->thread) DestroyWindow(other);
    }
  }
  DropFocusAndCaptureWithin(hwnd);
  if (w->style & WS_VISIBLE) {
    w->style &= ~WS_VISIBLE;
    if (!child) ActivateAfterLoss(hwnd);
  } else if (!child && Thread().active == hwnd) {
    ActivateAfterLoss(hwnd);
  }
  DestroyTree(hwnd);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return GetQuiet(hwnd) != nullptr; }

BOOL IsWindowUnicode(HWND) { return FALSE; }

// ---------------------------------------------------------------------------------------------
// Text.

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!Get(hwnd)) return FALSE;
  return Send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  std::string narrow = text ? win32::WideToAnsi(text) : std::string();
  return SetWindowTextA(hwnd, text ? narrow.c_str() : nullptr);
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  if (!Get(hwnd)) return 0;
  return static_cast<int>(Send(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = 0;
  int length = GetWindowTextLengthA(hwnd);
  std::string narrow(static_cast<size_t>(length) + 1, '\0');
  int got = GetWindowTextA(hwnd, narrow.data(), length + 1);
  narrow.resize(static_cast<size_t>(got));
  std::u16string wide = win32::AnsiToWide(narrow);
  size_t n = std::min(wide.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, wide.data(), n * sizeof(WCHAR));
  buffer[n] = 0;
  return static_cast<int>(n);
}

int GetWindowTextLengthA(HWND hwnd) {
  if (!Get(hwnd)) return 0;
  return static_cast<int>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

int GetWindowTextLengthW(HWND hwnd) { return GetWindowTextLengthA(hwnd); }

// ---------------------------------------------------------------------------------------------
// Relations.

HWND GetParent(HWND hwnd) {
  auto w = Get(hwnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND SetParent(HWND hwnd, HWND parent) {
  auto w = Get(hwnd);
  if (!w || (parent != nullptr && !Get(parent)) || WithinTree(hwnd, parent)) {
    if (w) SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND old = w->parent != nullptr ? w->parent : DesktopHandle();
  if (parent == DesktopHandle()) parent = nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(T().m);
    if (w->parent != nullptr) {
      auto& ch = GetQuiet(w->parent)->children;
      ch.erase(std::remove(ch.begin(), ch.end(), hwnd), ch.end());
    } else {
      auto& tl = T().topLevels;
      tl.erase(std::remove(tl.begin(), tl.end(), hwnd), tl.end());
    }
    if (parent != nullptr) {
      w->parent = parent;
      GetQuiet(parent)->children.insert(GetQuiet(parent)->children.begin(), hwnd);
    } else {
      w->parent = nullptr;
      T().topLevels.insert(T().topLevels.begin(), hwnd);
    }
  }
  return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  auto w = Get(hwnd);
  if (!w || IsDesktop(hwnd)) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent != nullptr ? w->parent : DesktopHandle();
    case GA_ROOT:
    case GA_ROOTOWNER: {
      HWND h = hwnd;
      for (auto cur = w; cur->parent != nullptr; cur = GetQuiet(cur->parent)) h = cur->parent;
      if (flags == GA_ROOTOWNER) {
        for (auto cur = GetQuiet(h); cur && cur->owner != nullptr; cur = GetQuiet(cur->owner)) h = cur->owner;
      }
      return h;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

BOOL IsChild(HWND parent, HWND hwnd) {
  auto w = GetQuiet(hwnd);
  while (w && (w->style & WS_CHILD) && w->parent != nullptr) {
    if (w->parent == parent) return TRUE;
    w = GetQuiet(w->parent);
  }
  return FALSE;
}

HWND GetDesktopWindow() {
  InitDesktop();
  return DesktopHandle();
}

HWND GetWindow(HWND hwnd, UINT command) {
  auto w = Get(hwnd);
  if (!w) return nullptr;
  std::lock_guard<std::recursive_mutex> g(T().m);
  if (command == GW_CHILD) {
    if (IsDesktop(hwnd)) return T().topLevels.empty() ? nullptr : T().topLevels.front();
    return w->children.empty() ? nullptr : w->children.front();
  }
  if (command == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->owner;
  if (command == GW_ENABLEDPOPUP) {
    for (HWND h : T().topLevels) {
      auto o = GetQuiet(h);
      if (o && o->owner == hwnd && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return h;
    }
    return nullptr;
  }
  const std::vector<HWND>* siblings = nullptr;
  if (w->parent != nullptr) {
    auto p = GetQuiet(w->parent);
    if (!p) return nullptr;
    siblings = &p->children;
  } else {
    siblings = &T().topLevels;
  }
  auto it = std::find(siblings->begin(), siblings->end(), hwnd);
  switch (command) {
    case GW_HWNDFIRST: return siblings->empty() ? nullptr : siblings->front();
    case GW_HWNDLAST: return siblings->empty() ? nullptr : siblings->back();
    case GW_HWNDNEXT:
      if (it == siblings->end() || std::next(it) == siblings->end()) return nullptr;
      return *std::next(it);
    case GW_HWNDPREV:
      if (it == siblings->end() || it == siblings->begin()) return nullptr;
      return *std::prev(it);
    default:
      SetLastError(ERROR_INVALID_GW_COMMAND);
      return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  if (hwnd == nullptr) {
    auto tl = TopLevels();
    return tl.empty() ? nullptr : tl.front();
  }
  return GetWindow(hwnd, GW_CHILD);
}

HWND GetLastActivePopup(HWND hwnd) {
  if (!Get(hwnd)) return nullptr;
  HWND active = Thread().active;
  for (auto a = GetQuiet(active); a; a = GetQuiet(a->owner))
    if (a->owner == hwnd) return active;
  return hwnd;
}

namespace {
bool EnumDescendants(HWND parent, WNDENUMPROC proc, LPARAM param) {
  std::vector<HWND> children;
  {
    auto w = GetQuiet(parent);
    if (!w) return true;
    std::lock_guard<std::recursive_mutex> g(T().m);
    children = w->children;
  }
  for (HWND c : children) {
    if (!GetQuiet(c)) continue;
    if (!proc(c, param)) return false;
    if (!EnumDescendants(c, proc, param)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr) return FALSE;
  if (parent == nullptr || IsDesktop(parent)) return EnumWindows(proc, param);
  if (!Get(parent)) return FALSE;
  return EnumDescendants(parent, proc, param) ? TRUE : FALSE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr) return FALSE;
  for (HWND h : TopLevels()) {
    if (!GetQuiet(h)) continue;
    if (!proc(h, param)) return FALSE;
  }
  return TRUE;
}

BOOL EnumThreadWindows(DWORD thread, WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr) return FALSE;
  for (HWND h : TopLevels()) {
    auto w = GetQuiet(h);
    if (!w || w->thread != thread) continue;
    if (!proc(h, param)) return FALSE;
  }
  return TRUE;
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  std::vector<HWND> list;
  if (parent == nullptr || IsDesktop(parent)) {
    list = TopLevels();
  } else {
    auto p = Get(parent);
    if (!p) return nullptr;
    std::lock_guard<std::recursive_mutex> g(T().m);
    list = p->children;
  }
  std::string cls = className ? ClassArgName(className) : std::string();
  bool started = childAfter == nullptr;
  for (HWND h : list) {
    if (!started) {
      started = h == childAfter;
      continue;
    }
    auto w = GetQuiet(h);
    if (!w) continue;
    if (className != nullptr && !EqualNoCase(w->cls->name, cls)) continue;
    if (windowName != nullptr && w->text != windowName) continue;
    return h;
  }
  return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  HWND own = FindWindowExA(nullptr, nullptr, className, windowName);
  if (own != nullptr) return own;
  std::string cls = className != nullptr ? ClassArgName(className) : std::string();
  return FindForeignWindow(className != nullptr ? cls.c_str() : nullptr, windowName);
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  auto w = Get(hwnd);
  if (!w) return 0;
  if (processId != nullptr) *processId = GetCurrentProcessId();
  return w->thread;
}

int GetDlgCtrlID(HWND hwnd) {
  auto w = Get(hwnd);
  if (!w || !(w->style & WS_CHILD)) return 0;
  return static_cast<int>(w->id);
}

HWND GetDlgItem(HWND dialog, int id) {
  auto w = Get(dialog);
  if (!w) return nullptr;
  std::vector<HWND> children;
  {
    std::lock_guard<std::recursive_mutex> g(T().m);
    children = w->children;
  }
  for (HWND c : children) {
    auto cw = GetQuiet(c);
    if (cw && static_cast<int>(cw->id) == id) return c;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Window longs and properties.

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  auto w = Get(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent != nullptr ? w->parent : w->owner);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
      }
      if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= w->extra.size()) {
        LONG v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  auto w = Get(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtrA(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
      if (!(w->style & WS_CHILD)) w->owner = reinterpret_cast<HWND>(value);
      break;
    case GWLP_ID: w->id = static_cast<UINT_PTR>(value); break;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
      Send(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      if (!GetQuiet(hwnd)) return 0;
      if (index == GWL_STYLE) {
        // The visibility stays under ShowWindow's control.
        w->style = (ss.styleNew & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
      } else {
        w->exStyle = ss.styleNew;
      }
      Send(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
      break;
    }
    case GWLP_USERDATA: w->userData = value; break;
    default:
      if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        break;
      }
      if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= w->extra.size()) {
        LONG v = static_cast<LONG>(value);
        std::memcpy(w->extra.data() + index, &v, sizeof v);
        break;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
  SetLastError(NO_ERROR);
  return old;
}

namespace {
std::string PropKey(LPCSTR name) {
  if (name != nullptr && IS_INTRESOURCE(name)) return NumberedName(name);
  return ClassKey(name ? name : "");
}
}  // namespace

BOOL SetPropA(HWND hwnd, LPCSTR name, HANDLE data) {
  auto w = Get(hwnd);
  if (!w) return FALSE;
  w->props[PropKey(name)] = data;
  return TRUE;
}

HANDLE GetPropA(HWND hwnd, LPCSTR name) {
  auto w = GetQuiet(hwnd);
  if (!w) return nullptr;
  auto it = w->props.find(PropKey(name));
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropA(HWND hwnd, LPCSTR name) {
  auto w = GetQuiet(hwnd);
  if (!w) return nullptr;
  auto it = w->props.find(PropKey(name));
  if (it == w->props.end()) return nullptr;
  HANDLE h = it->second;
  w->props.erase(it);
  return h;
}
