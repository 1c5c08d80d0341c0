// The live display on an X server, through XCB and cairo's XCB surfaces.
//
// Each shown top-level window of the layer (dialogs, frames, menus, tool tips) is an X window at
// the window's place and size, titled with its caption. What is on it is the layer's own picture
// of the window (the painters of render.cpp through WM_NCPAINT, WM_ERASEBKGND and WM_PAINT), so the
// screen shows exactly what a picture shows. A reader thread takes the server's events: input
// becomes the layer's input events in the queue of the window's thread (resolved to their window
// there, as the simulation's are), and exposure, moves, closing and activation are noted for the
// window's thread and wake it. That thread applies them when its message loop has nothing to do
// (DisplayIdle), with its windows' changes and the painting of what changed.
#include <cairo-xcb.h>
#include <cairo.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../gdi/gdi_internal.h"
#include "../render/painters.h"
#include "../user/internal.h"
#include "display.h"
#include "win32/system.h"
#include "win32/time.h"

namespace afx::detail {

namespace {

using Steady = std::chrono::steady_clock;

// How often a shown window is painted again and compared with what the screen has, to catch
// changes no invalidation announced. Seldom: a painting draws the whole window.
constexpr auto kRefresh = std::chrono::milliseconds(5000);
// How soon after a painting a window marked invalid is painted again.
constexpr auto kInvalidInterval = std::chrono::milliseconds(150);
// How long after the last look a peek at an empty queue looks at the display again.
constexpr auto kPeekInterval = std::chrono::milliseconds(30);

enum Atom {
  kWmProtocols, kWmDeleteWindow, kNetWmName, kUtf8String, kNetWmPid, kNetWmWindowType, kTypeNormal, kTypeDialog,
  kTypePopupMenu, kTypeTooltip, kTypeDropdown, kNetWmState, kStateModal, kClipboard, kTargets, kText, kImageBmp,
  kTransfer, kAtomCount
};
constexpr const char* kAtomNames[kAtomCount] = {
    "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP", "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_STATE", "_NET_WM_STATE_MODAL",
    "CLIPBOARD", "TARGETS", "TEXT", "image/bmp", "PELMO_CLIPBOARD"};

// The X side of one top-level window.
struct XWindow {
  HWND hwnd = nullptr;
  DWORD thread = 0;
  xcb_window_t id = 0;
  bool popup = false;  // placed by the program alone (menus, tool tips, lists): override-redirect
  RECT rect{};         // the layer's window rectangle the X window has
  std::string title;
  bool mapped = false;    // asked to be shown
  bool viewable = false;  // shown by the server
  bool focusWhenShown = false;
  bool framed = false;  // a window manager put it into a frame of its own
  cairo_surface_t* surface = nullptr;
  std::vector<uint32_t> pixels;  // what the window shows
  Steady::time_point painted{};
  // Noted by the reader for the window's thread.
  bool exposed = false;
  bool configured = false;
  bool placed = false;  // the configuration gives the place on the screen
  RECT configuredRect{};
  bool activate = false;
};

// The list a combo box drops: an X window of its own over everything, so that the part below its
// dialog's edge shows too. It takes no input: the combo box holds the mouse while its list is
// down, and the pointer grab hands every event to the dialog's window.
struct DroppedList {
  DWORD thread = 0;
  xcb_window_t id = 0;
  RECT rect{};  // on the screen
  cairo_surface_t* surface = nullptr;
  std::vector<uint32_t> pixels;
};

struct Display {
  std::mutex m;
  xcb_connection_t* c = nullptr;
  xcb_screen_t* screen = nullptr;
  xcb_visualtype_t* visual = nullptr;
  xcb_atom_t atoms[kAtomCount] = {};
  std::map<HWND, XWindow> windows;
  // The keyboard mapping: keysyms per keycode.
  uint8_t minKeycode = 8;
  int symsPerCode = 0;
  std::vector<xcb_keysym_t> keysyms;
  // Double clicks.
  uint8_t lastButton = 0;
  xcb_timestamp_t lastPress = 0;
  int lastX = -100, lastY = -100;
  bool lastWasDouble = false;
  // The window that holds the pointer grab for the layer's capture.
  HWND grabbed = nullptr;
  std::map<DWORD, HWND> activeShown;  // per thread: the active window the server was told of
  std::map<HWND, DroppedList> lists;  // by combo box
  std::thread reader;
  int stop[2] = {-1, -1};
  // The clipboard: the window that owns the selection and receives what others hand over.
  xcb_window_t clipWindow = 0;
  bool owning = false;
  std::condition_variable handed;
  bool handedOver = false;   // a SelectionNotify answered the request
  bool handedSomething = false;
};

Display* g_display = nullptr;

XWindow* Find(Display& d, xcb_window_t id) {
  for (auto& [h, xw] : d.windows)
    if (xw.id == id) return &xw;
  return nullptr;
}

xcb_visualtype_t* RootVisual(xcb_screen_t* screen) {
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths))
    for (auto v = xcb_depth_visuals_iterator(depths.data); v.rem; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen->root_visual) return v.data;
  return nullptr;
}

const char* ProgramName() { return program_invocation_short_name; }

// The thread's queue is woken to look at the display (a notification under its lock, so a wait
// that just tested its condition does not miss it).
void Wake(DWORD thread) {
  auto q = QueueOfThread(thread);
  if (!q) return;
  { std::lock_guard<std::mutex> g(q->m); }
  q->cv.notify_all();
}

void PostToThread(DWORD thread, const MSG& msg, InputKind kind) {
  auto q = QueueOfThread(thread);
  if (!q) return;
  {
    std::lock_guard<std::mutex> g(q->m);
    QueuedMessage qm{msg, kind};
    qm.msg.time = static_cast<DWORD>(win32::GetClock().NowMs());
    q->posted.push_back(qm);
  }
  q->cv.notify_all();
}

WPARAM MouseKeys(uint16_t state) {
  WPARAM keys = 0;
  if (state & XCB_MOD_MASK_SHIFT) keys |= MK_SHIFT;
  if (state & XCB_MOD_MASK_CONTROL) keys |= MK_CONTROL;
  if (state & XCB_BUTTON_MASK_1) keys |= MK_LBUTTON;
  if (state & XCB_BUTTON_MASK_2) keys |= MK_MBUTTON;
  if (state & XCB_BUTTON_MASK_3) keys |= MK_RBUTTON;
  return keys;
}

WPARAM ButtonKey(uint8_t button) {
  return button == 1 ? MK_LBUTTON : button == 2 ? MK_MBUTTON : button == 3 ? MK_RBUTTON : 0;
}

// Where an event at (x, y) of the X window lies on the layer's screen; false for a window the
// layer does not know.
bool Locate(Display& d, xcb_window_t id, int x, int y, HWND* hwnd, DWORD* thread, POINT* screen) {
  std::lock_guard<std::mutex> g(d.m);
  XWindow* xw = Find(d, id);
  if (xw == nullptr) return false;
  *hwnd = xw->hwnd;
  *thread = xw->thread;
  *screen = POINT{xw->rect.left + x, xw->rect.top + y};
  return true;
}

void OnButton(Display& d, const xcb_button_press_event_t* e, bool press) {
  HWND hwnd;
  DWORD thread;
  POINT screen;
  if (!Locate(d, e->event, e->event_x, e->event_y, &hwnd, &thread, &screen)) return;
  const WPARAM held = MouseKeys(e->state);
  if (e->detail == 4 || e->detail == 5) {  // the wheel, a notch a press
    if (!press) return;
    const SHORT delta = e->detail == 4 ? WHEEL_DELTA : -WHEEL_DELTA;
    PostToThread(thread,
                 MSG{nullptr, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(held), static_cast<WORD>(delta)),
                     MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)), 0, screen},
                 InputKind::Key);
    return;
  }
  UINT down = e->detail == 1 ? WM_LBUTTONDOWN : e->detail == 2 ? WM_MBUTTONDOWN : e->detail == 3 ? WM_RBUTTONDOWN : 0;
  if (down == 0) return;
  UINT message = press ? down : down + 1;
  if (press) {
    std::lock_guard<std::mutex> g(d.m);
    const bool twice = !d.lastWasDouble && d.lastButton == e->detail && e->time - d.lastPress <= GetDoubleClickTime() &&
                       std::abs(d.lastX - e->root_x) <= 4 && std::abs(d.lastY - e->root_y) <= 4;
    if (twice) message = down + 2;
    d.lastWasDouble = twice;
    d.lastButton = e->detail;
    d.lastPress = e->time;
    d.lastX = e->root_x;
    d.lastY = e->root_y;
  }
  const WPARAM keys = press ? (held | ButtonKey(e->detail)) : (held & ~ButtonKey(e->detail));
  PostToThread(thread, MSG{nullptr, message, keys, 0, 0, screen}, InputKind::Mouse);
}

void OnMotion(Display& d, const xcb_motion_notify_event_t* e) {
  HWND hwnd;
  DWORD thread;
  POINT screen;
  if (!Locate(d, e->event, e->event_x, e->event_y, &hwnd, &thread, &screen)) return;
  PostToThread(thread, MSG{nullptr, WM_MOUSEMOVE, MouseKeys(e->state), 0, 0, screen}, InputKind::Mouse);
}

xcb_keysym_t KeysymOf(Display& d, uint8_t keycode) {
  std::lock_guard<std::mutex> g(d.m);
  if (d.symsPerCode == 0 || keycode < d.minKeycode) return 0;
  const size_t at = static_cast<size_t>(keycode - d.minKeycode) * static_cast<size_t>(d.symsPerCode);
  return at < d.keysyms.size() ? d.keysyms[at] : 0;
}

// Keys as Windows gives them: with Alt held (and not Ctrl) a key is a system key; Alt's own
// release after another key is a plain key-up.
void OnKey(Display& d, const xcb_key_press_event_t* e, bool press) {
  HWND hwnd;
  DWORD thread;
  POINT screen;
  if (!Locate(d, e->event, e->event_x, e->event_y, &hwnd, &thread, &screen)) return;
  BYTE ansi = 0;
  const UINT vk = VirtualKeyOfKeysym(KeysymOf(d, e->detail), &ansi);
  if (vk == 0) return;
  const bool alt = (e->state & XCB_MOD_MASK_1) != 0 || (press && vk == VK_MENU);
  const bool ctrl = (e->state & XCB_MOD_MASK_CONTROL) != 0;
  const bool system = alt && !ctrl && !(vk == VK_MENU && !press);
  constexpr LPARAM kDown = 1, kUp = static_cast<LPARAM>(0xC0000001u);
  constexpr LPARAM kAlt = 1 << 29;
  LPARAM lParam = press ? kDown : kUp;
  if (system) lParam |= kAlt;
  if (vk == VK_PACKET) lParam |= static_cast<LPARAM>(ansi) << 16;
  const UINT message = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  screen = POINT{e->root_x, e->root_y};
  PostToThread(thread, MSG{nullptr, message, vk, lParam, 0, screen}, InputKind::Key);
}

// Notes what the window's thread must apply, and wakes it.
template <typename Fn>
void Note(Display& d, xcb_window_t id, Fn fn) {
  DWORD thread = 0;
  {
    std::lock_guard<std::mutex> g(d.m);
    XWindow* xw = Find(d, id);
    if (xw == nullptr) return;
    fn(*xw);
    thread = xw->thread;
  }
  Wake(thread);
}

[[noreturn]] void ConnectionLost() {
  std::fprintf(stderr, "%s: the connection to the X display was lost; the program ends\n", ProgramName());
  std::fflush(stderr);
  std::_Exit(1);
}

// Another program asks for what this one copied: the text (as UTF-8, Latin-1 or the system's
// code page) or the picture as a BMP file, written to the property it named. What does not fit in
// one request is refused.
void Serve(Display& d, const xcb_selection_request_event_t* e) {
  xcb_atom_t property = e->property != XCB_NONE ? e->property : e->target;
  std::string bytes;
  xcb_atom_t type = e->target;
  uint8_t format = 8;
  std::vector<xcb_atom_t> targets;
  const std::string text = ClipboardText();
  std::vector<uint8_t> dib;
  const bool picture = ClipboardDib(&dib) && dib.size() >= sizeof(BITMAPINFOHEADER);
  if (e->selection != d.atoms[kClipboard]) {
    property = XCB_NONE;
  } else if (e->target == d.atoms[kTargets]) {
    targets = {d.atoms[kTargets], d.atoms[kUtf8String], XCB_ATOM_STRING, d.atoms[kText]};
    if (picture) targets.push_back(d.atoms[kImageBmp]);
    type = XCB_ATOM_ATOM;
    format = 32;
  } else if (e->target == d.atoms[kUtf8String] || e->target == d.atoms[kText]) {
    bytes = win32::AnsiToUtf8(text);
    type = d.atoms[kUtf8String];
  } else if (e->target == XCB_ATOM_STRING) {
    bytes = text;
  } else if (e->target == d.atoms[kImageBmp] && picture) {
    // The file header before the packed picture: its size, and where the pixels start.
    BITMAPINFOHEADER info;
    std::memcpy(&info, dib.data(), sizeof info);
    uint32_t colours = info.biClrUsed != 0 ? info.biClrUsed : (info.biBitCount <= 8 ? 1u << info.biBitCount : 0);
    if (info.biCompression == BI_BITFIELDS) colours = 3;
    const uint32_t offset = 14 + info.biSize + colours * 4;
    const uint32_t size = static_cast<uint32_t>(14 + dib.size());
    const uint8_t header[14] = {'B', 'M', static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                                static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24), 0, 0, 0, 0,
                                static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8),
                                static_cast<uint8_t>(offset >> 16), static_cast<uint8_t>(offset >> 24)};
    bytes.assign(reinterpret_cast<const char*>(header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(dib.data()), dib.size());
  } else {
    property = XCB_NONE;
  }
  const size_t limit = static_cast<size_t>(xcb_get_maximum_request_length(d.c)) * 4 - 64;
  if (property != XCB_NONE && bytes.size() > limit) property = XCB_NONE;
  if (property != XCB_NONE) {
    if (format == 32)
      xcb_change_property(d.c, XCB_PROP_MODE_REPLACE, e->requestor, property, type, 32,
                          static_cast<uint32_t>(targets.size()), targets.data());
    else
      xcb_change_property(d.c, XCB_PROP_MODE_REPLACE, e->requestor, property, type, 8,
                          static_cast<uint32_t>(bytes.size()), bytes.data());
  }
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = e->time;
  notify.requestor = e->requestor;
  notify.selection = e->selection;
  notify.target = e->target;
  notify.property = property;
  xcb_send_event(d.c, 0, e->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
  xcb_flush(d.c);
}

void Handle(Display* d, xcb_generic_event_t* ev) {
  switch (ev->response_type & 0x7F) {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      auto* e = reinterpret_cast<xcb_button_press_event_t*>(ev);
      OnButton(*d, e, (ev->response_type & 0x7F) == XCB_BUTTON_PRESS);
      break;
    }
    case XCB_MOTION_NOTIFY: OnMotion(*d, reinterpret_cast<xcb_motion_notify_event_t*>(ev)); break;
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: {
      auto* e = reinterpret_cast<xcb_key_press_event_t*>(ev);
      OnKey(*d, e, (ev->response_type & 0x7F) == XCB_KEY_PRESS);
      break;
    }
    case XCB_EXPOSE: {
      auto* e = reinterpret_cast<xcb_expose_event_t*>(ev);
      Note(*d, e->window, [](XWindow& xw) { xw.exposed = true; });
      DWORD thread = 0;
      {
        std::lock_guard<std::mutex> g(d->m);
        for (auto& [combo, list] : d->lists)
          if (list.id == e->window) {
            list.pixels.clear();  // painted again at the thread's next look
            thread = list.thread;
          }
      }
      if (thread != 0) Wake(thread);
      break;
    }
    case XCB_CONFIGURE_NOTIFY: {
      auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(ev);
      // A window manager's own notice gives the place on the screen; the server's gives it in
      // the parent, the screen only while the window is not framed.
      const bool synthetic = (ev->response_type & 0x80) != 0;
      Note(*d, e->window, [&](XWindow& xw) {
        xw.configured = true;
        xw.placed = synthetic || !xw.framed;
        xw.configuredRect = RECT{e->x, e->y, e->x + e->width, e->y + e->height};
      });
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(ev);
      std::lock_guard<std::mutex> g(d->m);
      if (XWindow* xw = Find(*d, e->window)) xw->framed = e->parent != d->screen->root;
      break;
    }
    case XCB_MAP_NOTIFY: {
      auto* e = reinterpret_cast<xcb_map_notify_event_t*>(ev);
      std::lock_guard<std::mutex> g(d->m);
      if (XWindow* xw = Find(*d, e->window)) {
        xw->viewable = true;
        if (xw->focusWhenShown) {
          xw->focusWhenShown = false;
          xcb_set_input_focus(d->c, XCB_INPUT_FOCUS_PARENT, xw->id, XCB_CURRENT_TIME);
          xcb_flush(d->c);
        }
      }
      break;
    }
    case XCB_UNMAP_NOTIFY: {
      auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(ev);
      std::lock_guard<std::mutex> g(d->m);
      if (XWindow* xw = Find(*d, e->window)) xw->viewable = false;
      break;
    }
    case XCB_FOCUS_IN: {
      auto* e = reinterpret_cast<xcb_focus_in_event_t*>(ev);
      if (e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB) break;
      if (e->detail == XCB_NOTIFY_DETAIL_INFERIOR || e->detail == XCB_NOTIFY_DETAIL_POINTER) break;
      Note(*d, e->event, [](XWindow& xw) { xw.activate = true; });
      break;
    }
    case XCB_CLIENT_MESSAGE: {
      auto* e = reinterpret_cast<xcb_client_message_event_t*>(ev);
      if (e->type != d->atoms[kWmProtocols] || e->data.data32[0] != d->atoms[kWmDeleteWindow]) break;
      HWND hwnd = nullptr;
      {
        std::lock_guard<std::mutex> g(d->m);
        if (XWindow* xw = Find(*d, e->window)) hwnd = xw->hwnd;
      }
      // The window manager's close button is the window's close box.
      if (hwnd != nullptr) PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    }
    case XCB_SELECTION_REQUEST: Serve(*d, reinterpret_cast<xcb_selection_request_event_t*>(ev)); break;
    case XCB_SELECTION_CLEAR: {
      std::lock_guard<std::mutex> g(d->m);
      d->owning = false;
      break;
    }
    case XCB_SELECTION_NOTIFY: {
      auto* e = reinterpret_cast<xcb_selection_notify_event_t*>(ev);
      {
        std::lock_guard<std::mutex> g(d->m);
        d->handedOver = true;
        d->handedSomething = e->property != XCB_NONE;
      }
      d->handed.notify_all();
      break;
    }
    case XCB_MAPPING_NOTIFY: break;  // the keyboard mapping is read once
    default: break;
  }
}

// The reader: the server's events as they come, until the process ends (the stop pipe). Another
// thread's request may take events off the connection into its queue while the reader waits, so
// the wait is bounded.
void ReadEvents(Display* d) {
  const int fd = xcb_get_file_descriptor(d->c);
  for (;;) {
    while (xcb_generic_event_t* ev = xcb_poll_for_event(d->c)) {
      Handle(d, ev);
      std::free(ev);
    }
    if (xcb_connection_has_error(d->c)) ConnectionLost();
    pollfd fds[2] = {{fd, POLLIN, 0}, {d->stop[0], POLLIN, 0}};
    poll(fds, 2, 50);
    if (fds[1].revents != 0) return;
  }
}

// At the end of the process the reader stops and the connection closes, before the font
// libraries let their caches go (which they do only in a process left with one thread).
void Disconnect() {
  Display* d = g_display;
  if (d == nullptr) return;
  if (write(d->stop[1], "x", 1) != 1) return;
  d->reader.join();
  std::lock_guard<std::mutex> g(d->m);
  for (auto& [h, xw] : d->windows)
    if (xw.surface != nullptr) {
      cairo_surface_finish(xw.surface);
      cairo_surface_destroy(xw.surface);
      xw.surface = nullptr;
    }
  xcb_disconnect(d->c);
}

void ReadKeyboardMapping(Display& d) {
  const xcb_setup_t* setup = xcb_get_setup(d.c);
  d.minKeycode = setup->min_keycode;
  const uint8_t count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  auto* reply = xcb_get_keyboard_mapping_reply(d.c, xcb_get_keyboard_mapping(d.c, setup->min_keycode, count), nullptr);
  if (reply == nullptr) return;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
  const int n = xcb_get_keyboard_mapping_keysyms_length(reply);
  d.symsPerCode = reply->keysyms_per_keycode;
  d.keysyms.assign(syms, syms + n);
  std::free(reply);
}

Display* Connect() {
  const char* choice = std::getenv("PELMO_DISPLAY");
  const std::string wanted = choice != nullptr ? choice : "";
  if (wanted == "none") return nullptr;
  const char* name = std::getenv("DISPLAY");
  if (wanted != "x11" && (name == nullptr || *name == '\0')) return nullptr;
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    std::fprintf(stderr, "%s: the X display %s cannot be opened; windows are not shown\n", ProgramName(),
                 name != nullptr ? name : "(none)");
    return nullptr;
  }
  auto* d = new Display;
  d->c = c;
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
  d->screen = screens.data;
  d->visual = RootVisual(d->screen);
  xcb_intern_atom_cookie_t cookies[kAtomCount];
  for (int i = 0; i < kAtomCount; ++i)
    cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
  for (int i = 0; i < kAtomCount; ++i) {
    if (auto* reply = xcb_intern_atom_reply(c, cookies[i], nullptr)) {
      d->atoms[i] = reply->atom;
      std::free(reply);
    }
  }
  ReadKeyboardMapping(*d);
  d->clipWindow = xcb_generate_id(c);
  const uint32_t clipEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c, 0, d->clipWindow, d->screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &clipEvents);
  if (pipe2(d->stop, O_CLOEXEC) != 0) {
    xcb_disconnect(c);
    delete d;
    return nullptr;
  }
  // The layer's screen is the server's.
  const LONG w = d->screen->width_in_pixels, h = d->screen->height_in_pixels;
  afx::SetScreen(SIZE{w, h}, RECT{0, 0, w, std::max<LONG>(h - 40, h / 2)});
  d->reader = std::thread(ReadEvents, d);
  // The fonts are set up first, so that their libraries' end comes after the display's.
  MeasureText(afx::DefaultGuiFont(), "x");
  std::atexit(&Disconnect);
  return d;
}

// ---------------------------------------------------------------------------------------------
// The window's thread: the layer's windows to the server.

void SetProperty(Display& d, xcb_window_t id, xcb_atom_t property, xcb_atom_t type, uint8_t format, uint32_t count,
                 const void* data) {
  xcb_change_property(d.c, XCB_PROP_MODE_REPLACE, id, property, type, format, count, data);
}

void SetTitle(Display& d, XWindow& xw, const std::string& ansi) {
  const std::string utf8 = win32::AnsiToUtf8(ansi);
  SetProperty(d, xw.id, d.atoms[kNetWmName], d.atoms[kUtf8String], 8, static_cast<uint32_t>(utf8.size()), utf8.data());
  SetProperty(d, xw.id, XCB_ATOM_WM_NAME, d.atoms[kUtf8String], 8, static_cast<uint32_t>(utf8.size()), utf8.data());
  xw.title = ansi;
}

// Where and how big the window manager should put the window: where the program put it, and at
// its size unless its frame lets the user size it.
void SetSizeHints(Display& d, const XWindow& xw, bool sizable) {
  uint32_t hints[18] = {};
  const uint32_t w = static_cast<uint32_t>(xw.rect.right - xw.rect.left);
  const uint32_t h = static_cast<uint32_t>(xw.rect.bottom - xw.rect.top);
  hints[0] = 1 | 2 | 4 | 8;  // USPosition, USSize, PPosition, PSize
  hints[1] = static_cast<uint32_t>(xw.rect.left);
  hints[2] = static_cast<uint32_t>(xw.rect.top);
  hints[3] = w;
  hints[4] = h;
  if (!sizable) {
    hints[0] |= 16 | 32;  // PMinSize, PMaxSize
    hints[5] = hints[7] = w;
    hints[6] = hints[8] = h;
  }
  SetProperty(d, xw.id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
}

// A top-level window as the layer has it, read before the display's lock is taken (the layer's
// own lock is never taken inside it).
struct Shape {
  HWND hwnd;
  RECT rect;
  std::string text, className;
  DWORD style, exStyle;
  HWND owner;      // its owner's top-level window
  bool ownerEnabled;
  bool shown;
};

void Create(Display& d, XWindow& xw, const Shape& s, xcb_window_t owner) {
  const bool menu = s.className == "#32768";
  xw.popup = menu || ((s.style & WS_POPUP) && (s.style & WS_CAPTION) != WS_CAPTION);
  xw.id = xcb_generate_id(d.c);
  const uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
  const uint32_t values[] = {
      d.screen->white_pixel, xw.popup ? 1u : 0u,
      XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_BUTTON_PRESS |
          XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS |
          XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE};
  const int w = std::max<int>(1, s.rect.right - s.rect.left), h = std::max<int>(1, s.rect.bottom - s.rect.top);
  xcb_create_window(d.c, XCB_COPY_FROM_PARENT, xw.id, d.screen->root, static_cast<int16_t>(s.rect.left),
                    static_cast<int16_t>(s.rect.top), static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, d.screen->root_visual, mask, values);
  xw.rect = s.rect;
  SetTitle(d, xw, s.text);
  SetProperty(d, xw.id, d.atoms[kWmProtocols], XCB_ATOM_ATOM, 32, 1, &d.atoms[kWmDeleteWindow]);
  const uint32_t pid = static_cast<uint32_t>(getpid());
  SetProperty(d, xw.id, d.atoms[kNetWmPid], XCB_ATOM_CARDINAL, 32, 1, &pid);
  // WM_CLASS: the instance (the program) and the class (the window's class), each ending in NUL.
  std::string wmClass = std::string(ProgramName()) + '\0' + s.className + '\0';
  SetProperty(d, xw.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<uint32_t>(wmClass.size()), wmClass.data());
  xcb_atom_t type = d.atoms[kTypeNormal];
  if (menu) type = d.atoms[kTypePopupMenu];
  else if (s.className == "tooltips_class32") type = d.atoms[kTypeTooltip];
  else if (xw.popup) type = d.atoms[kTypeDropdown];
  else if (s.owner != nullptr) type = d.atoms[kTypeDialog];
  SetProperty(d, xw.id, d.atoms[kNetWmWindowType], XCB_ATOM_ATOM, 32, 1, &type);
  if (owner != 0) SetProperty(d, xw.id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &owner);
  // A dialog whose owner it disabled is modal.
  if (s.owner != nullptr && !s.ownerEnabled)
    SetProperty(d, xw.id, d.atoms[kNetWmState], XCB_ATOM_ATOM, 32, 1, &d.atoms[kStateModal]);
  SetSizeHints(d, xw, (s.style & WS_THICKFRAME) != 0);
  xw.surface = cairo_xcb_surface_create(d.c, xw.id, d.visual, w, h);
}

void Destroy(Display& d, XWindow& xw) {
  if (xw.surface != nullptr) cairo_surface_destroy(xw.surface);
  xw.surface = nullptr;
  if (d.grabbed == xw.hwnd) {
    xcb_ungrab_pointer(d.c, XCB_CURRENT_TIME);
    d.grabbed = nullptr;
  }
  xcb_destroy_window(d.c, xw.id);
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether a window of the tree asks to be painted; with `take` the marks are taken.
bool Invalid(HWND hwnd, bool take) {
  auto w = GetQuiet(hwnd);
  if (!w) return false;
  std::vector<HWND> children;
  bool invalid = false;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    invalid = w->invalid;
    if (take) w->invalid = false;
    children = w->children;
  }
  for (HWND child : children) {
    invalid |= Invalid(child, take);
    if (invalid && !take) break;
  }
  return invalid;
}

// The window's picture onto the screen when it differs from what the screen shows (always after
// an exposure).
void Paint(Display& d, HWND hwnd, bool exposed) {
  HBITMAP picture = RenderOwnWindow(hwnd);
  if (picture == nullptr) return;
  auto bits = BitmapOf(picture);
  cairo_surface_flush(bits->surface);
  std::vector<uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(bits->width) * static_cast<size_t>(bits->height));
  for (int y = 0; y < bits->height; ++y) pixels.insert(pixels.end(), bits->Row(y), bits->Row(y) + bits->width);
  {
    std::lock_guard<std::mutex> g(d.m);
    auto it = d.windows.find(hwnd);
    if (it != d.windows.end() && it->second.surface != nullptr && (exposed || pixels != it->second.pixels)) {
      XWindow& xw = it->second;
      cairo_t* cr = cairo_create(xw.surface);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(cr, bits->surface, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_flush(xw.surface);
      xw.pixels = std::move(pixels);
    }
  }
  DeleteObject(picture);
}

// The dropped combo boxes of the tree, with their lists' rectangles on the screen.
void FindDroppedLists(HWND hwnd, std::vector<std::pair<HWND, RECT>>* out) {
  auto w = GetQuiet(hwnd);
  if (!w || !(w->style & WS_VISIBLE)) return;
  std::vector<HWND> children;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    children = w->children;
  }
  for (HWND child : children) FindDroppedLists(child, out);
  std::vector<std::string> texts;
  int cursel, hot, fieldHeight, itemHeight;
  bool dropped = false, focused;
  if (!ComboPaintState(hwnd, &texts, &cursel, &hot, &dropped, &fieldHeight, &itemHeight, &focused) || !dropped) return;
  const RECT wr = WindowRectOnScreen(hwnd);
  const RECT client = ClientRectOf(hwnd);
  const int width = std::max<int>(client.right, static_cast<int>(SendMessageA(hwnd, CB_GETDROPPEDWIDTH, 0, 0)));
  const int height = std::max(1, static_cast<int>(texts.size())) * itemHeight + 2;
  out->emplace_back(hwnd, RECT{wr.left, wr.top + fieldHeight, wr.left + width, wr.top + fieldHeight + height});
}

// The thread's dropped lists made, moved, painted and taken away as their combo boxes go.
void ShowDroppedLists(Display& d, const std::vector<HWND>& tops, DWORD me) {
  std::vector<std::pair<HWND, RECT>> dropped;
  for (HWND top : tops) FindDroppedLists(top, &dropped);
  std::vector<std::pair<HWND, std::shared_ptr<BitmapData>>> pictures;
  for (const auto& [combo, rect] : dropped) {
    // The list as the combo box paints it below its field: the picture starts at the list's top.
    auto target = std::make_shared<BitmapData>(rect.right - rect.left, rect.bottom - rect.top, 32);
    const RECT wr = WindowRectOnScreen(combo);
    HDC hdc = MakeDC(OBJ_DC, combo, target, POINT{0, wr.top - rect.top},
                     RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top});
    PaintComboDropList(combo, hdc);
    DeleteDC(hdc);
    pictures.emplace_back(combo, std::move(target));
  }
  std::lock_guard<std::mutex> g(d.m);
  for (auto it = d.lists.begin(); it != d.lists.end();) {
    const bool down = std::any_of(dropped.begin(), dropped.end(), [&](const auto& x) { return x.first == it->first; });
    if (it->second.thread == me && !down) {
      cairo_surface_destroy(it->second.surface);
      xcb_destroy_window(d.c, it->second.id);
      it = d.lists.erase(it);
    } else {
      ++it;
    }
  }
  for (size_t i = 0; i < dropped.size(); ++i) {
    const auto& [combo, rect] = dropped[i];
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    auto it = d.lists.find(combo);
    if (it == d.lists.end()) {
      DroppedList list;
      list.thread = me;
      list.id = xcb_generate_id(d.c);
      const uint32_t values[] = {1u, XCB_EVENT_MASK_EXPOSURE};
      xcb_create_window(d.c, XCB_COPY_FROM_PARENT, list.id, d.screen->root, static_cast<int16_t>(rect.left),
                        static_cast<int16_t>(rect.top), static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0,
                        XCB_WINDOW_CLASS_INPUT_OUTPUT, d.screen->root_visual,
                        XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
      static const char kClass[] = "ComboLBox\0ComboLBox";
      xcb_change_property(d.c, XCB_PROP_MODE_REPLACE, list.id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass,
                          kClass);
      const xcb_atom_t type = d.atoms[kTypeDropdown];
      xcb_change_property(d.c, XCB_PROP_MODE_REPLACE, list.id, d.atoms[kNetWmWindowType], XCB_ATOM_ATOM, 32, 1, &type);
      xcb_map_window(d.c, list.id);
      list.surface = cairo_xcb_surface_create(d.c, list.id, d.visual, w, h);
      list.rect = rect;
      it = d.lists.emplace(combo, std::move(list)).first;
    }
    DroppedList& list = it->second;
    if (!SameRect(list.rect, rect)) {
      const uint32_t values[] = {static_cast<uint32_t>(rect.left), static_cast<uint32_t>(rect.top),
                                 static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
      xcb_configure_window(d.c, list.id,
                           XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                           values);
      cairo_xcb_surface_set_size(list.surface, w, h);
      list.rect = rect;
      list.pixels.clear();
    }
    BitmapData& bits = *pictures[i].second;
    cairo_surface_flush(bits.surface);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < bits.height; ++y) pixels.insert(pixels.end(), bits.Row(y), bits.Row(y) + bits.width);
    if (pixels == list.pixels) continue;
    cairo_t* cr = cairo_create(list.surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, bits.surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(list.surface);
    list.pixels = std::move(pixels);
  }
}

thread_local bool t_inIdle = false;
thread_local Steady::time_point t_lastIdle{};

void Idle() {
  Display& d = *g_display;
  const DWORD me = GetCurrentThreadId();
  const auto now = Steady::now();
  t_lastIdle = now;

  // The thread's top-level windows as the layer has them.
  std::vector<Shape> shapes;
  for (HWND h : TopLevels()) {
    auto w = GetQuiet(h);
    if (!w || w->thread != me || w->state != 0 || !w->cls) continue;
    HWND owner = w->owner != nullptr ? GetAncestor(w->owner, GA_ROOT) : nullptr;
    const RECT rect = WindowRectOnScreen(h);
    // A visible window without area (a popup created at 0 x 0 until it is used) shows nothing:
    // it gets no X window, which would otherwise be painted at every look for a picture that
    // never comes.
    shapes.push_back(Shape{h, rect, w->text, w->cls->name, w->style, w->exStyle, owner,
                           owner != nullptr && IsWindowEnabled(owner) != FALSE,
                           (w->style & WS_VISIBLE) != 0 && !IsIconic(h) && !IsRectEmpty(&rect)});
  }

  struct Applied {
    HWND hwnd;
    RECT rect;
    bool placed;
  };
  std::vector<Applied> moves;
  std::vector<HWND> activations, toPaint, exposedOnes;
  {
    std::lock_guard<std::mutex> g(d.m);
    // Windows gone from the layer leave the screen.
    for (auto it = d.windows.begin(); it != d.windows.end();) {
      const bool alive = std::any_of(shapes.begin(), shapes.end(), [&](const Shape& s) { return s.hwnd == it->first; });
      if (it->second.thread == me && !alive) {
        Destroy(d, it->second);
        it = d.windows.erase(it);
      } else {
        ++it;
      }
    }
    // Owners first, so that a pop-up finds its owner's X window.
    for (auto s = shapes.rbegin(); s != shapes.rend(); ++s) {
      auto it = d.windows.find(s->hwnd);
      if (it == d.windows.end()) {
        if (!s->shown) continue;
        XWindow xw;
        xw.hwnd = s->hwnd;
        xw.thread = me;
        xcb_window_t owner = 0;
        if (s->owner != nullptr) {
          auto o = d.windows.find(s->owner);
          if (o != d.windows.end()) owner = o->second.id;
        }
        Create(d, xw, *s, owner);
        it = d.windows.emplace(s->hwnd, std::move(xw)).first;
      }
      XWindow& xw = it->second;
      if (!SameRect(xw.rect, s->rect)) {
        const uint32_t values[] = {static_cast<uint32_t>(s->rect.left), static_cast<uint32_t>(s->rect.top),
                                   static_cast<uint32_t>(std::max<LONG>(1, s->rect.right - s->rect.left)),
                                   static_cast<uint32_t>(std::max<LONG>(1, s->rect.bottom - s->rect.top))};
        xcb_configure_window(d.c, xw.id,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        cairo_xcb_surface_set_size(xw.surface, static_cast<int>(values[2]), static_cast<int>(values[3]));
        xw.rect = s->rect;
        xw.pixels.clear();
      }
      if (xw.title != s->text) SetTitle(d, xw, s->text);
      if (s->shown && !xw.mapped) {
        xcb_map_window(d.c, xw.id);
        xw.mapped = true;
        xw.pixels.clear();
      } else if (!s->shown && xw.mapped) {
        xcb_unmap_window(d.c, xw.id);
        xw.mapped = false;
        xw.viewable = false;
      }
      // What the server reported.
      if (xw.configured) {
        xw.configured = false;
        moves.push_back(Applied{xw.hwnd, xw.configuredRect, xw.placed});
      }
      if (xw.activate) {
        xw.activate = false;
        activations.push_back(xw.hwnd);
      }
      if (xw.mapped) {
        if (xw.exposed) exposedOnes.push_back(xw.hwnd);
        xw.exposed = false;
        toPaint.push_back(xw.hwnd);
      }
    }
  }

  // Moves and sizes the user made through the window manager.
  for (const Applied& a : moves) {
    RECT now = WindowRectOnScreen(a.hwnd);
    RECT want = a.rect;
    if (!a.placed) OffsetRect(&want, now.left - want.left, now.top - want.top);
    if (SameRect(now, want)) continue;
    SetWindowPos(a.hwnd, nullptr, want.left, want.top, want.right - want.left, want.bottom - want.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | (a.placed ? 0u : static_cast<UINT>(SWP_NOMOVE)));
    const RECT placed = WindowRectOnScreen(a.hwnd);
    std::lock_guard<std::mutex> g(d.m);
    auto it = d.windows.find(a.hwnd);
    if (it != d.windows.end()) it->second.rect = placed;
  }
  // The server gave a window the keyboard: the layer activates it (a window behind a modal dialog
  // stays inactive).
  for (HWND h : activations)
    if (IsWindow(h) && IsWindowEnabled(h) && GetActiveWindow() != h) SetActiveWindow(h);

  // The layer's active window gets the keyboard of the server.
  HWND active = GetActiveWindow();
  HWND capture = GetCapture();
  HWND captureTop = capture != nullptr ? GetAncestor(capture, GA_ROOT) : nullptr;
  {
    std::lock_guard<std::mutex> g(d.m);
    HWND& told = d.activeShown[me];
    if (active != told) {
      auto it = d.windows.find(active);
      if (it != d.windows.end() && it->second.mapped && !it->second.popup) {
        told = active;
        if (it->second.viewable)
          xcb_set_input_focus(d.c, XCB_INPUT_FOCUS_PARENT, it->second.id, XCB_CURRENT_TIME);
        else
          it->second.focusWhenShown = true;
      }
    }
    // The layer's capture holds the pointer: the mouse goes to the capturing window wherever it is.
    auto grab = d.windows.find(captureTop);
    HWND wantGrab = grab != d.windows.end() && grab->second.viewable ? captureTop : nullptr;
    if (wantGrab != d.grabbed && (d.grabbed == nullptr || d.windows.count(d.grabbed) == 0 ||
                                  d.windows[d.grabbed].thread == me)) {
      if (d.grabbed != nullptr) xcb_ungrab_pointer(d.c, XCB_CURRENT_TIME);
      d.grabbed = nullptr;
      if (wantGrab != nullptr) {
        xcb_grab_pointer(d.c, 1, grab->second.id,
                         XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
        d.grabbed = wantGrab;
      }
    }
  }

  {
    std::vector<HWND> mine;
    for (const Shape& shape : shapes)
      if (shape.shown) mine.push_back(shape.hwnd);
    ShowDroppedLists(d, mine, me);
  }

  // Painting: after an exposure, when the layer marked something invalid, and now and then.
  for (HWND h : toPaint) {
    const bool exposed = std::find(exposedOnes.begin(), exposedOnes.end(), h) != exposedOnes.end();
    Steady::time_point painted;
    bool fresh = false;
    {
      std::lock_guard<std::mutex> g(d.m);
      auto it = d.windows.find(h);
      if (it == d.windows.end()) continue;
      fresh = it->second.pixels.empty();
      painted = it->second.painted;
    }
    // A window that keeps being marked (a timer that sets a text again and again) is painted a
    // few times a second at most: each painting draws the whole window.
    const bool due = now - painted >= kRefresh;
    const bool invalid = now - painted >= kInvalidInterval && Invalid(h, false);
    if (!exposed && !fresh && !due && !invalid) continue;
    {
      std::lock_guard<std::mutex> g(d.m);
      auto it = d.windows.find(h);
      if (it != d.windows.end()) it->second.painted = now;
    }
    Invalid(h, true);
    Paint(d, h, exposed || fresh);
    // What the painting itself marked invalid (a control that invalidates as it paints) is not a
    // change to show: otherwise such a window would be painted at every look.
    Invalid(h, true);
  }
  xcb_flush(d.c);
}

}  // namespace

bool DisplayLive() {
  static std::once_flag once;
  std::call_once(once, [] { g_display = Connect(); });
  return g_display != nullptr;
}

void DisplayIdle(bool waiting) {
  if (t_inIdle || !DisplayLive()) return;
  if (!waiting && Steady::now() - t_lastIdle < kPeekInterval) return;
  t_inIdle = true;
  Idle();
  t_inIdle = false;
}

void DisplayClipboardChanged() {
  if (!DisplayLive()) return;
  Display& d = *g_display;
  std::lock_guard<std::mutex> g(d.m);
  xcb_set_selection_owner(d.c, d.clipWindow, d.atoms[kClipboard], XCB_CURRENT_TIME);
  xcb_flush(d.c);
  d.owning = true;
}

void DisplayClipboardFetch() {
  if (!DisplayLive()) return;
  Display& d = *g_display;
  {
    std::lock_guard<std::mutex> g(d.m);
    if (d.owning) return;  // what the clipboard holds is this program's own
    d.handedOver = false;
  }
  xcb_delete_property(d.c, d.clipWindow, d.atoms[kTransfer]);
  xcb_convert_selection(d.c, d.clipWindow, d.atoms[kClipboard], d.atoms[kUtf8String], d.atoms[kTransfer],
                        XCB_CURRENT_TIME);
  xcb_flush(d.c);
  bool something = false;
  {
    // The owner answers at once, or the server does for a selection without one; a program that
    // does not answer is not waited for long.
    std::unique_lock<std::mutex> lk(d.m);
    if (!d.handed.wait_for(lk, std::chrono::milliseconds(500), [&] { return d.handedOver; })) return;
    something = d.handedSomething;
  }
  if (!something) return;
  auto* reply = xcb_get_property_reply(
      d.c, xcb_get_property(d.c, 1, d.clipWindow, d.atoms[kTransfer], XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 22), nullptr);
  if (reply == nullptr) return;
  if (reply->format == 8 && reply->type != XCB_NONE) {
    const std::string bytes(static_cast<const char*>(xcb_get_property_value(reply)),
                            static_cast<size_t>(xcb_get_property_value_length(reply)));
    TakeDisplayClipboardText(reply->type == d.atoms[kUtf8String] ? win32::Utf8ToAnsi(bytes) : bytes);
  }
  std::free(reply);
}

bool DisplayPending() {
  if (!DisplayLive()) return false;
  Display& d = *g_display;
  const DWORD me = GetCurrentThreadId();
  std::lock_guard<std::mutex> g(d.m);
  for (const auto& [h, xw] : d.windows)
    if (xw.thread == me && (xw.exposed || xw.configured || xw.activate)) return true;
  return false;
}

}  // namespace afx::detail
