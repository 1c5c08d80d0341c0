// The script player of headless runs: parses the script, plays a line each time the player's
// thread waits for input, closes the active window once the script is used up, and writes the
// message boxes and the script's failures to standard error.
#include "afx/script.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "../display/display.h"
#include "afx/commctrl.h"
#include "afx/render.h"
#include "afx/sim.h"
#include "internal.h"
#include "win32/time.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

enum class Kind { Click, Check, Type, Choose, Select, Key, SysCommand, Command, Answer, File, Folder, Render, Layout, Wait, Close };

struct Action {
  Kind kind = Kind::Close;
  int line = 0;
  std::string source;  // the line as written
  UINT number = 0;     // the control id, the system command or the milliseconds
  int value = 0;       // check state, item index or message box button
  UINT modifiers = 0;  // key
  std::string text;    // typed text or path; empty path for "file cancel"
  bool cancel = false;
};

// How often the player closes a window that stays before it destroys it.
constexpr int kCloseAttempts = 20;

struct Player {
  std::mutex m;
  bool active = false;
  DWORD thread = 0;
  std::vector<Action> actions;
  size_t next = 0;
  int played = 0;
  int exitCode = 0;
  bool failed = false;
  std::string pendingFailure;  // a failure found before play, reported at the first wait
  SteadyClock::time_point waitUntil{};
  bool waiting = false;
  HWND lastClosed = nullptr;
  int closeAttempts = 0;
  std::vector<std::string> notes;
};

Player& P() {
  static Player* p = new Player;
  return *p;
}

void Note(const std::string& text) {
  {
    std::lock_guard<std::mutex> g(P().m);
    P().notes.push_back(text);
  }
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A whole number, decimal or 0x hexadecimal, within the limit.
bool ParseNumber(const std::string& word, unsigned long limit, unsigned long* out) {
  if (word.empty() || word[0] == '-' || word[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long v = std::strtoul(word.c_str(), &end, 0);
  if (errno != 0 || end == word.c_str() || *end != '\0' || v > limit) return false;
  *out = v;
  return true;
}

bool ParseKey(const std::string& name, UINT* vk, UINT* modifiers) {
  std::string rest = Lower(name);
  *modifiers = 0;
  for (;;) {
    size_t plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 == rest.size()) break;
    const std::string mod = rest.substr(0, plus);
    if (mod == "alt")
      *modifiers |= afx::sim::Alt;
    else if (mod == "ctrl")
      *modifiers |= afx::sim::Ctrl;
    else if (mod == "shift")
      *modifiers |= afx::sim::Shift;
    else
      return false;
    rest = rest.substr(plus + 1);
  }
  static const struct {
    const char* name;
    UINT vk;
  } kNames[] = {{"enter", VK_RETURN}, {"esc", VK_ESCAPE}, {"tab", VK_TAB},     {"space", VK_SPACE}, {"up", VK_UP},
                {"down", VK_DOWN},    {"left", VK_LEFT},  {"right", VK_RIGHT}, {"home", VK_HOME},   {"end", VK_END},
                {"pgup", VK_PRIOR},   {"pgdn", VK_NEXT},  {"del", VK_DELETE},  {"back", VK_BACK}};
  for (const auto& k : kNames)
    if (rest == k.name) {
      *vk = k.vk;
      return true;
    }
  if (rest.size() >= 2 && rest[0] == 'f') {
    unsigned long n = 0;
    if (ParseNumber(rest.substr(1), 12, &n) && n >= 1 && rest[1] != '0') {
      *vk = VK_F1 + static_cast<UINT>(n - 1);
      return true;
    }
  }
  if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
    *vk = static_cast<UINT>(std::toupper(static_cast<unsigned char>(rest[0])));
    return true;
  }
  return false;
}

// One line into an action; false with the reason when it cannot be understood.
bool ParseLine(const std::string& line, Action* a, std::string* why) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  auto count = [&](size_t n) {
    if (words.size() == n) return true;
    *why = verb + " takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments");
    return false;
  };
  auto id = [&](unsigned long limit = 0xFFFF) {
    unsigned long v = 0;
    if (!ParseNumber(words[0], limit, &v)) {
      *why = "not a number: " + words[0];
      return false;
    }
    a->number = static_cast<UINT>(v);
    return true;
  };
  if (verb == "click") {
    a->kind = Kind::Click;
    return count(1) && id();
  }
  if (verb == "check") {
    a->kind = Kind::Check;
    if (words.size() < 2) return count(2);
    if (!id()) return false;
    if (words[1] != "0" && words[1] != "1") {
      *why = "a check state is 0 or 1";
      return false;
    }
    a->value = words[1] == "1" ? BST_CHECKED : BST_UNCHECKED;
    // A tree's item: the rest of the line after the state and one blank, kept as written.
    if (words.size() > 2) {
      const size_t state = line.find(words[1], line.find(words[0], line.find(verb) + verb.size()) + words[0].size());
      a->text = line.substr(state + words[1].size() + 1);
    }
    return true;
  }
  if (verb == "type") {
    a->kind = Kind::Type;
    if (words.empty()) return count(2);
    if (!id()) return false;
    // The text is the rest of the line after the id and one blank, kept as written.
    const size_t at = line.find(words[0], line.find(verb) + verb.size()) + words[0].size();
    a->text = at < line.size() ? line.substr(at + 1) : std::string();
    return true;
  }
  if (verb == "choose") {
    a->kind = Kind::Choose;
    if (!count(2) || !id()) return false;
    unsigned long index = 0;
    if (!ParseNumber(words[1], 0x7FFFFFFF, &index)) {
      *why = "not an item index: " + words[1];
      return false;
    }
    a->value = static_cast<int>(index);
    return true;
  }
  if (verb == "select") {
    a->kind = Kind::Select;
    if (words.size() < 2) return count(2);
    if (!id()) return false;
    // The item's text is the rest of the line after the id and one blank, kept as written.
    const size_t at = line.find(words[0], line.find(verb) + verb.size()) + words[0].size();
    a->text = line.substr(at + 1);
    return true;
  }
  if (verb == "key") {
    a->kind = Kind::Key;
    if (!count(1)) return false;
    if (!ParseKey(words[0], &a->number, &a->modifiers)) {
      *why = "no such key: " + words[0];
      return false;
    }
    return true;
  }
  if (verb == "syscommand") {
    a->kind = Kind::SysCommand;
    return count(1) && id();
  }
  if (verb == "command") {
    a->kind = Kind::Command;
    return count(1) && id();
  }
  if (verb == "folder") {
    a->kind = Kind::Folder;
    if (words.empty()) return count(1);
    // A path may hold blanks: the rest of the line; "folder cancel" cancels.
    a->text = Trim(line.substr(line.find(verb) + verb.size()));
    a->cancel = a->text == "cancel";
    return true;
  }
  if (verb == "answer") {
    a->kind = Kind::Answer;
    if (!count(1)) return false;
    static const struct {
      const char* name;
      int button;
    } kAnswers[] = {{"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}, {"retry", IDRETRY}};
    for (const auto& k : kAnswers)
      if (Lower(words[0]) == k.name) {
        a->value = k.button;
        return true;
      }
    *why = "an answer is ok, cancel, yes, no or retry";
    return false;
  }
  if (verb == "file" || verb == "render" || verb == "layout") {
    a->kind = verb == "file" ? Kind::File : verb == "render" ? Kind::Render : Kind::Layout;
    if (words.empty()) return count(1);
    // A path may hold blanks: the rest of the line.
    a->text = Trim(line.substr(line.find(verb) + verb.size()));
    a->cancel = a->kind == Kind::File && a->text == "cancel";
    return true;
  }
  if (verb == "wait") {
    a->kind = Kind::Wait;
    return count(1) && id(24u * 60 * 60 * 1000);
  }
  if (verb == "close") {
    a->kind = Kind::Close;
    return count(0);
  }
  *why = "unknown action " + verb;
  return false;
}

// The window the user works in: the active one, else the topmost shown and enabled top-level
// window of the thread.
HWND ActiveTarget() {
  HWND active = GetActiveWindow();
  if (active != nullptr && IsWindowVisible(active) && IsWindowEnabled(active)) return active;
  for (HWND h : afx::sim::TopLevelWindows())
    if (IsWindowVisible(h) && IsWindowEnabled(h)) return h;
  for (HWND h : afx::sim::TopLevelWindows())
    if (IsWindowVisible(h)) return h;
  return nullptr;
}

// The control with the id among the window's descendants, a shown one first.
HWND FindControl(HWND window, UINT id) {
  struct Search {
    UINT id;
    HWND shown = nullptr;
    HWND any = nullptr;
  } search{id};
  EnumChildWindows(
      window,
      [](HWND h, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (static_cast<UINT>(GetDlgCtrlID(h)) != s->id) return TRUE;
        if (s->any == nullptr) s->any = h;
        if (IsWindowVisible(h)) {
          s->shown = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.shown != nullptr ? search.shown : search.any;
}

std::string ClassOf(HWND h) {
  char name[64] = {};
  GetClassNameA(h, name, sizeof name);
  return Lower(name);
}

// The first item of the tree, in pre-order, whose text is `text`; null when none is.
HTREEITEM FindTreeItem(HWND tree, const std::string& text) {
  std::vector<afx::detail::TreeRow> rows;
  afx::detail::TreeRows(tree, &rows);
  for (const auto& row : rows)
    if (row.text == text) return row.item;
  return nullptr;
}

// The tree item's state box as 0 (its first state image) or 1 (its second); -1 for another.
int TreeBoxState(HWND tree, HTREEITEM item) {
  const auto image = static_cast<UINT>(
      SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK) >> 12);
  return image == 1 ? 0 : image == 2 ? 1 : -1;
}

// The rectangle of the item's label, the item scrolled into view first; false for no item.
bool TreeLabelRect(HWND tree, HTREEITEM item, RECT* r) {
  if (item == nullptr) return false;
  SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  std::memcpy(r, &item, sizeof item);  // TVM_GETITEMRECT takes the item in the rectangle
  return SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(r)) != 0;
}

// Clicks the tree item's state box, as a user does, until it shows the state; false when the
// item has no box or the box does not take the state (a tree may refuse it).
bool CheckTreeItem(HWND tree, HTREEITEM item, int state) {
  for (int click = 0; click < 4 && TreeBoxState(tree, item) != state; ++click) {
    RECT r{};
    if (!TreeLabelRect(tree, item, &r)) return false;
    // The box sits left of the label: the nearest point there that the tree calls its box.
    POINT box{-1, (r.top + r.bottom) / 2};
    for (LONG x = r.left - 1; x >= 0 && box.x < 0; --x) {
      TVHITTESTINFO hit{};
      hit.pt = {x, box.y};
      SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
      if (hit.hItem == item && (hit.flags & TVHT_ONITEMSTATEICON) != 0) box.x = x;
    }
    if (box.x < 0) return false;
    afx::sim::ClickAt(tree, box);
    if (!IsWindow(tree)) return false;
  }
  return TreeBoxState(tree, item) == state;
}

// Ends the run at a bad line.
void FailRun(const Action* a, const std::string& why) {
  if (a != nullptr)
    Note("script: line " + std::to_string(a->line) + ": " + why + ": " + a->source);
  else
    Note("script: " + why);
  {
    std::lock_guard<std::mutex> g(P().m);
    P().failed = true;
    P().exitCode = afx::script::kBadScript;
    P().waiting = false;
  }
  PostQuitMessage(afx::script::kBadScript);
}

// A control of the active window that the user can reach; null after reporting why not.
HWND Reachable(const Action& a, HWND window) {
  if (window == nullptr) {
    FailRun(&a, "no window is active");
    return nullptr;
  }
  HWND control = FindControl(window, a.number);
  const std::string name = "control " + std::to_string(a.number);
  if (control == nullptr) {
    FailRun(&a, "the active window has no " + name);
  } else if (!IsWindowVisible(control)) {
    FailRun(&a, name + " is hidden");
  } else if (!IsWindowEnabled(control)) {
    FailRun(&a, name + " is disabled");
  } else {
    return control;
  }
  return nullptr;
}

// Chooses the combo box's or list box's item of the text, or clicks the tree's item of the text.
void SelectItem(const Action& a, HWND control) {
  const std::string cls = ClassOf(control);
  const std::string name = "control " + std::to_string(a.number);
  if (cls == "systreeview32") {
    RECT r{};
    if (!TreeLabelRect(control, FindTreeItem(control, a.text), &r))
      FailRun(&a, name + " has no item " + a.text);
    else
      afx::sim::ClickAt(control, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    return;
  }
  const bool combo = cls == "combobox";
  if (!combo && cls != "listbox") {
    FailRun(&a, name + " is no combo box, list box or tree");
    return;
  }
  const LRESULT at = SendMessageA(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(a.text.c_str()));
  if (at < 0)
    FailRun(&a, name + " has no item " + a.text);
  else if (combo)
    afx::sim::ChooseComboItem(control, static_cast<int>(at));
  else
    afx::sim::ChooseListItem(control, static_cast<int>(at));
}

// The shown descendants of `window`, a line each: "ID CLASS X Y WIDTH HEIGHT" with the rectangle
// in the window's own coordinates (those of its picture, and of its X window on a live display).
void LayoutLines(HWND parent, const RECT& origin, std::string* out) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT r;
    GetWindowRect(child, &r);
    char cls[64] = {};
    GetClassNameA(child, cls, sizeof cls);
    char line[160];
    std::snprintf(line, sizeof line, "%d %s %d %d %d %d\n", GetDlgCtrlID(child), cls,
                  static_cast<int>(r.left - origin.left), static_cast<int>(r.top - origin.top),
                  static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
    *out += line;
    LayoutLines(child, origin, out);
  }
}

bool WriteLayout(HWND window, const std::string& path) {
  RECT origin;
  GetWindowRect(window, &origin);
  std::string text;
  LayoutLines(window, origin, &text);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

void Run(const Action& a) {
  HWND window = ActiveTarget();
  switch (a.kind) {
    case Kind::Click:
      if (HWND c = Reachable(a, window)) afx::sim::Click(c);
      break;
    case Kind::Check:
      if (HWND c = Reachable(a, window); c != nullptr && !a.text.empty()) {
        HTREEITEM item = ClassOf(c) == "systreeview32" ? FindTreeItem(c, a.text) : nullptr;
        if (item == nullptr)
          FailRun(&a, "control " + std::to_string(a.number) + " has no item " + a.text);
        else if (!CheckTreeItem(c, item, a.value == BST_CHECKED ? 1 : 0))
          FailRun(&a, "the box of " + a.text + " did not take the state");
      } else if (c != nullptr) {
        if (afx::sim::CheckState(c) != a.value) afx::sim::Click(c);
        if (IsWindow(c) && afx::sim::CheckState(c) != a.value)
          FailRun(&a, "control " + std::to_string(a.number) + " did not take the state");
      }
      break;
    case Kind::Type:
      if (HWND c = Reachable(a, window)) afx::sim::TypeInto(c, a.text);
      break;
    case Kind::Choose:
      if (HWND c = Reachable(a, window)) {
        const std::string cls = ClassOf(c);
        const bool combo = cls == "combobox";
        if (!combo && cls != "listbox") {
          FailRun(&a, "control " + std::to_string(a.number) + " is no combo box or list box");
          break;
        }
        const LRESULT n = SendMessageA(c, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        if (a.value >= n) {
          FailRun(&a, "control " + std::to_string(a.number) + " has " + std::to_string(n) + " items");
        } else if (combo) {
          afx::sim::ChooseComboItem(c, a.value);
        } else {
          afx::sim::ChooseListItem(c, a.value);
        }
      }
      break;
    case Kind::Select:
      if (HWND c = Reachable(a, window)) SelectItem(a, c);
      break;
    case Kind::Key:
      afx::sim::PressKey(a.number, a.modifiers);
      break;
    case Kind::SysCommand:
      if (window == nullptr) {
        FailRun(&a, "no window is active");
        break;
      }
      PostMessageA(window, WM_SYSCOMMAND, a.number, 0);
      afx::sim::Pump();
      break;
    case Kind::Command:
      // As a menu item or an accelerator gives it: WM_COMMAND with the id, no control.
      if (window == nullptr) {
        FailRun(&a, "no window is active");
        break;
      }
      PostMessageA(window, WM_COMMAND, MAKEWPARAM(a.number, 0), 0);
      afx::sim::Pump();
      break;
    case Kind::Folder:
      if (a.cancel)
        afx::sim::CancelCommonDialog();
      else
        afx::sim::AnswerFolderDialog(a.text);
      break;
    case Kind::Answer:
      afx::sim::AnswerMessageBox(a.value);
      break;
    case Kind::File:
      if (a.cancel)
        afx::sim::CancelCommonDialog();
      else
        afx::sim::AnswerFileDialog({a.text});
      break;
    case Kind::Render:
      if (window == nullptr)
        FailRun(&a, "no window is active");
      else if (!afx::RenderWindowToPng(window, a.text))
        FailRun(&a, "the picture cannot be written");
      break;
    case Kind::Layout:
      if (window == nullptr)
        FailRun(&a, "no window is active");
      else if (!WriteLayout(window, a.text))
        FailRun(&a, "the layout cannot be written");
      break;
    case Kind::Wait: {
      std::lock_guard<std::mutex> g(P().m);
      P().waitUntil = SteadyClock::now() + std::chrono::milliseconds(a.number);
      P().waiting = true;
      break;
    }
    case Kind::Close:
      if (window == nullptr)
        FailRun(&a, "no window is active");
      else
        afx::sim::Close(window);
      break;
  }
}

// The script is used up: the active window goes as by its close box.
void CloseAtEnd() {
  HWND window = ActiveTarget();
  if (window == nullptr) {
    PostQuitMessage(afx::script::ExitCode());
    return;
  }
  bool destroy = false;
  {
    std::lock_guard<std::mutex> g(P().m);
    if (window == P().lastClosed) {
      destroy = ++P().closeAttempts >= kCloseAttempts;
    } else {
      P().lastClosed = window;
      P().closeAttempts = 1;
    }
  }
  if (destroy) {
    Note("script: the active window does not close; it is destroyed");
    DestroyWindow(window);
    return;
  }
  afx::sim::Close(window);
}

}  // namespace

namespace afx::detail {

ScriptStep PlayScriptLine(uint32_t* waitMs) {
  ThreadState& ts = Thread();
  // Menus and message boxes are answered by the simulation, never by a line.
  if (!ts.modal.empty() && ts.modal.back().kind != ModalKind::Dialog) return ScriptStep::Off;
  std::optional<Action> action;
  std::string pending;
  {
    std::lock_guard<std::mutex> g(P().m);
    Player& p = P();
    if (!p.active || p.thread != GetCurrentThreadId()) return ScriptStep::Off;
    if (p.waiting) {
      const auto now = SteadyClock::now();
      if (now < p.waitUntil) {
        *waitMs =
            static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(p.waitUntil - now).count() + 1);
        return ScriptStep::Waiting;
      }
      p.waiting = false;
    }
    pending.swap(p.pendingFailure);
    if (pending.empty() && !p.failed && p.next < p.actions.size()) {
      action = p.actions[p.next++];
      ++p.played;
    }
  }
  if (!pending.empty()) {
    FailRun(nullptr, pending);
  } else if (action) {
    // A copy: later lines play inside this one, and the script may be stopped meanwhile.
    Run(*action);
  } else {
    CloseAtEnd();
  }
  return ScriptStep::Ran;
}

void NoteMessageBox(const std::string& caption, const std::string& text) {
  if (!afx::script::Active()) return;
  std::string shown;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n')
      shown += "\\n";
    else
      shown += c;
  }
  Note("message: " + caption + ": " + shown);
}

}  // namespace afx::detail

namespace afx::script {

namespace {
void Start(std::vector<Action> actions, std::string failure) {
  win32::SetSleepHook(&afx::detail::PlayScriptAtSleep);
  std::lock_guard<std::mutex> g(P().m);
  Player& p = P();
  p.active = true;
  p.thread = GetCurrentThreadId();
  p.actions = std::move(actions);
  p.next = 0;
  p.played = 0;
  p.exitCode = 0;
  p.failed = false;
  p.pendingFailure = std::move(failure);
  p.waiting = false;
  p.lastClosed = nullptr;
  p.closeAttempts = 0;
  p.notes.clear();
}
}  // namespace

void Play(const std::string& text) {
  std::vector<Action> actions;
  std::istringstream in(text);
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    Action a;
    a.line = number;
    a.source = line;
    std::string why;
    if (!ParseLine(line, &a, &why)) {
      // Nothing plays; the run ends at the first wait.
      Start({}, "line " + std::to_string(number) + ": " + why + ": " + line);
      return;
    }
    actions.push_back(std::move(a));
  }
  Start(std::move(actions), {});
}

void PlayFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Start({}, "cannot read the script " + path);
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  Play(text.str());
}

void StartFromEnvironment() {
  const char* path = std::getenv("PELMO_UI_SCRIPT");
  if (path != nullptr && *path != '\0')
    PlayFile(path);
  else if (afx::detail::DisplayLive())
    Stop();  // the windows are on a screen: the user plays
  else
    Play({});
}

void Stop() {
  std::lock_guard<std::mutex> g(P().m);
  P().active = false;
  P().actions.clear();
  P().next = 0;
  P().waiting = false;
}

bool Active() {
  std::lock_guard<std::mutex> g(P().m);
  return P().active;
}

int ExitCode() {
  std::lock_guard<std::mutex> g(P().m);
  return P().exitCode;
}

int LinesPlayed() {
  std::lock_guard<std::mutex> g(P().m);
  return P().played;
}

std::vector<std::string> Notes() {
  std::lock_guard<std::mutex> g(P().m);
  return P().notes;
}

}  // namespace afx::script
