// The user simulation of the tests: scripted modal loops and message boxes, input that goes
// through the queue, and reading the windows back.
#include "afx/sim.h"

#include "afx/script.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "internal.h"
#include "win32/time.h"

namespace afx::detail {
namespace {

struct Script {
  std::mutex m;
  std::deque<std::function<void(HWND)>> actions;
  std::deque<int> answers;
  std::vector<afx::sim::MessageBoxRecord> boxes;
  std::deque<std::function<UINT(HWND)>> menuChoices;
  std::vector<afx::sim::MenuRecord> menus;
  std::deque<afx::sim::CommonDialogAnswer> dialogAnswers;
  std::vector<afx::sim::CommonDialogRecord> dialogs;
  bool session = false;
  std::function<void(const std::string&)> report;
  int spyToken = 0;
};
Script& S() {
  static Script* s = new Script;
  return *s;
}

void PostMouse(UINT message, POINT screen, WPARAM keys) {
  PostInput(MSG{nullptr, message, keys, 0, 0, screen}, InputKind::Mouse);
}

void PostKey(UINT message, UINT vk, LPARAM lParam) {
  POINT cursor;
  GetCursorPos(&cursor);
  PostInput(MSG{nullptr, message, vk, lParam, 0, cursor}, InputKind::Key);
}

constexpr LPARAM kDown = 1;
constexpr LPARAM kUp = static_cast<LPARAM>(0xC0000001u);
constexpr LPARAM kAltDown = 1 | (1 << 29);
constexpr LPARAM kAltUp = static_cast<LPARAM>(0xE0000001u);

void ModifiersDown(UINT mods) {
  if (mods & afx::sim::Ctrl) PostKey(WM_KEYDOWN, VK_CONTROL, kDown);
  if (mods & afx::sim::Shift) PostKey(WM_KEYDOWN, VK_SHIFT, kDown);
  if (mods & afx::sim::Alt) PostKey(WM_SYSKEYDOWN, VK_MENU, kAltDown);
}

void ModifiersUp(UINT mods) {
  if (mods & afx::sim::Alt) PostKey(WM_KEYUP, VK_MENU, kUp);
  if (mods & afx::sim::Shift) PostKey(WM_KEYUP, VK_SHIFT, kUp);
  if (mods & afx::sim::Ctrl) PostKey(WM_KEYUP, VK_CONTROL, kUp);
}

WPARAM MouseKeys(UINT mods) {
  return ((mods & afx::sim::Shift) ? MK_SHIFT : 0u) | ((mods & afx::sim::Ctrl) ? MK_CONTROL : 0u);
}

POINT Centre(HWND hwnd) {
  RECT r = ClientRectOf(hwnd);
  return POINT{r.right / 2, r.bottom / 2};
}

POINT ToScreen(HWND hwnd, POINT client) {
  ClientToScreen(hwnd, &client);
  return client;
}

void CheckTarget(HWND hwnd, const char* what) {
  if (!IsWindow(hwnd)) {
    afx::sim::Fail(std::string(what) + ": no such window");
  } else if (!IsWindowVisible(hwnd)) {
    afx::sim::Fail(std::string(what) + ": the window is hidden");
  }
}

void PumpAll() {
  PumpFn pump = afx::CurrentPump();
  for (int i = 0; HasPendingWork(); ++i) {
    if (i > 100000) {
      afx::sim::Fail("the message queue never empties");
      return;
    }
    if (!pump()) {
      PostQuitMessage(LastQuitCode());
      return;
    }
  }
}

void AnswerMessageBoxNow(HWND box, DialogState* st) {
  int answer = st->defaultButton;
  {
    std::lock_guard<std::mutex> g(S().m);
    if (!S().answers.empty()) {
      answer = S().answers.front();
      S().answers.pop_front();
    }
  }
  HWND button = GetDlgItem(box, answer);
  if (button != nullptr && IsWindowEnabled(button)) {
    afx::sim::Click(button);
  } else if (answer == IDCANCEL) {
    afx::sim::PressKey(VK_ESCAPE);
  } else {
    afx::sim::Fail("the message box has no button " + std::to_string(answer));
    afx::sim::Click(GetDlgItem(box, st->defaultButton));
  }
}

}  // namespace

bool RunIdleScript() {
  ThreadState& ts = Thread();
  if (ts.modal.empty()) return false;
  ModalFrame frame = ts.modal.back();
  HWND h = frame.hwnd;
  if (!IsWindow(h)) return false;
  DialogState* st = DialogOf(h);
  if (st != nullptr && st->ended) {
    // The loop is about to end; one that goes on idling was not told (a class library loop whose
    // dialog was ended with the system's EndDialog) and would never end.
    if (++ts.modal.back().idleAfterEnd < 1000) return true;
    ReportStall("a modal loop goes on after its dialog was ended");
    return false;
  }
  if (frame.kind == ModalKind::MessageBox && st != nullptr) {
    AnswerMessageBoxNow(h, st);
    return true;
  }
  if (frame.kind != ModalKind::Dialog) return false;
  std::function<void(HWND)> action;
  {
    std::lock_guard<std::mutex> g(S().m);
    if (S().actions.empty()) return false;
    action = std::move(S().actions.front());
    S().actions.pop_front();
  }
  action(h);
  return true;
}

bool SessionActive() {
  std::lock_guard<std::mutex> g(S().m);
  return S().session;
}

void ReportStall(const std::string& what) { afx::sim::Fail(what + "; windows:\n" + afx::sim::Dump()); }

size_t RecordMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  std::lock_guard<std::mutex> g(S().m);
  S().boxes.push_back(afx::sim::MessageBoxRecord{owner, text, caption, type, 0});
  return S().boxes.size() - 1;
}

bool RunMenuScript(HWND menuWindow, UINT* command) {
  std::function<UINT(HWND)> choice;
  {
    std::lock_guard<std::mutex> g(S().m);
    if (S().menuChoices.empty()) return false;
    choice = std::move(S().menuChoices.front());
    S().menuChoices.pop_front();
  }
  *command = choice(menuWindow);
  return true;
}

void RecordMenu(afx::sim::MenuRecord record) {
  std::lock_guard<std::mutex> g(S().m);
  S().menus.push_back(std::move(record));
}

bool TakeCommonDialogAnswer(afx::sim::CommonDialogRecord record, afx::sim::CommonDialogAnswer* answer) {
  std::lock_guard<std::mutex> g(S().m);
  S().dialogs.push_back(std::move(record));
  if (S().dialogAnswers.empty()) return false;
  *answer = std::move(S().dialogAnswers.front());
  S().dialogAnswers.pop_front();
  return true;
}

void SetMessageBoxAnswer(size_t index, int answer) {
  std::lock_guard<std::mutex> g(S().m);
  if (index < S().boxes.size()) S().boxes[index].answer = answer;
}

}  // namespace afx::detail

using namespace afx::detail;

namespace afx::sim {

namespace {
struct SavedSession {
  bool session;
  std::function<void(const std::string&)> report;
};
std::vector<SavedSession>& SessionStack() {
  static std::vector<SavedSession>* s = new std::vector<SavedSession>;
  return *s;
}
}  // namespace

Session::Session(std::function<void(const std::string&)> reportFailure) {
  std::lock_guard<std::mutex> g(S().m);
  SessionStack().push_back(SavedSession{S().session, S().report});
  S().actions.clear();
  S().answers.clear();
  S().boxes.clear();
  S().menuChoices.clear();
  S().menus.clear();
  S().dialogAnswers.clear();
  S().dialogs.clear();
  S().session = true;
  S().report = std::move(reportFailure);
}

Session::~Session() {
  afx::script::Stop();
  for (HWND h : TopLevelWindows())
    if (IsWindow(h)) DestroyWindow(h);
  ClearThreadQueue();
  size_t actions, answers, menus, dialogs;
  {
    std::lock_guard<std::mutex> g(S().m);
    actions = S().actions.size();
    answers = S().answers.size();
    menus = S().menuChoices.size();
    dialogs = S().dialogAnswers.size();
  }
  if (actions > 0) Fail(std::to_string(actions) + " scripted dialog action(s) were never run");
  if (answers > 0) Fail(std::to_string(answers) + " scripted message box answer(s) were never used");
  if (menus > 0) Fail(std::to_string(menus) + " scripted menu choice(s) were never used");
  if (dialogs > 0) Fail(std::to_string(dialogs) + " scripted common dialog answer(s) were never used");
  std::lock_guard<std::mutex> g(S().m);
  S().actions.clear();
  S().answers.clear();
  S().menuChoices.clear();
  S().dialogAnswers.clear();
  S().session = false;
  S().report = nullptr;
  if (!SessionStack().empty()) {
    S().session = SessionStack().back().session;
    S().report = SessionStack().back().report;
    SessionStack().pop_back();
  }
}

bool InSession() { return SessionActive(); }

void Fail(const std::string& what) {
  std::function<void(const std::string&)> report;
  {
    std::lock_guard<std::mutex> g(S().m);
    report = S().report;
  }
  if (report) {
    report(what);
  } else {
    std::fprintf(stderr, "afx::sim: %s\n", what.c_str());
  }
}

void OnModal(std::function<void(HWND)> action) {
  std::lock_guard<std::mutex> g(S().m);
  S().actions.push_back(std::move(action));
}

size_t PendingModalActions() {
  std::lock_guard<std::mutex> g(S().m);
  return S().actions.size();
}

void AnswerMessageBox(int button) {
  std::lock_guard<std::mutex> g(S().m);
  S().answers.push_back(button);
}

size_t PendingMessageBoxAnswers() {
  std::lock_guard<std::mutex> g(S().m);
  return S().answers.size();
}

const std::vector<MessageBoxRecord>& MessageBoxes() { return S().boxes; }

void ClearMessageBoxes() {
  std::lock_guard<std::mutex> g(S().m);
  S().boxes.clear();
}

void ChooseMenuCommand(UINT command) {
  OnMenu([command](HWND) { return command; });
}

void OnMenu(std::function<UINT(HWND)> action) {
  std::lock_guard<std::mutex> g(S().m);
  S().menuChoices.push_back(std::move(action));
}

size_t PendingMenuChoices() {
  std::lock_guard<std::mutex> g(S().m);
  return S().menuChoices.size();
}

const std::vector<MenuRecord>& Menus() { return S().menus; }

void ClearMenus() {
  std::lock_guard<std::mutex> g(S().m);
  S().menus.clear();
}

bool MenuCommand(HWND hwnd, UINT command) {
  CheckTarget(hwnd, "menu command");
  bool sent = ChooseFromMenuBar(hwnd, command);
  PumpAll();
  return sent;
}

namespace {
void QueueDialogAnswer(CommonDialogAnswer a) {
  std::lock_guard<std::mutex> g(S().m);
  S().dialogAnswers.push_back(std::move(a));
}
}  // namespace

void AnswerFileDialog(std::vector<std::string> paths) {
  CommonDialogAnswer a;
  a.paths = std::move(paths);
  QueueDialogAnswer(std::move(a));
}

void AnswerFolderDialog(const std::string& path) { AnswerFileDialog({path}); }

void AnswerFontDialog(const LOGFONTA& font, COLORREF color) {
  CommonDialogAnswer a;
  a.font = font;
  a.color = color;
  QueueDialogAnswer(std::move(a));
}

void CancelCommonDialog() {
  CommonDialogAnswer a;
  a.kind = CommonDialogAnswer::Cancel;
  QueueDialogAnswer(std::move(a));
}

void FailCommonDialog(DWORD error) {
  CommonDialogAnswer a;
  a.kind = CommonDialogAnswer::Error;
  a.error = error;
  QueueDialogAnswer(std::move(a));
}

size_t PendingCommonDialogAnswers() {
  std::lock_guard<std::mutex> g(S().m);
  return S().dialogAnswers.size();
}

const std::vector<CommonDialogRecord>& CommonDialogs() { return S().dialogs; }

void ClickAt(HWND hwnd, POINT client, UINT modifiers) {
  CheckTarget(hwnd, "click");
  POINT s = ToScreen(hwnd, client);
  WPARAM keys = MouseKeys(modifiers);
  ModifiersDown(modifiers);
  PostMouse(WM_MOUSEMOVE, s, keys);
  PostMouse(WM_LBUTTONDOWN, s, keys | MK_LBUTTON);
  PostMouse(WM_LBUTTONUP, s, keys);
  ModifiersUp(modifiers);
  PumpAll();
}

void Click(HWND hwnd) { ClickAt(hwnd, Centre(hwnd)); }

void DoubleClickAt(HWND hwnd, POINT client) {
  CheckTarget(hwnd, "double click");
  POINT s = ToScreen(hwnd, client);
  PostMouse(WM_MOUSEMOVE, s, 0);
  PostMouse(WM_LBUTTONDOWN, s, MK_LBUTTON);
  PostMouse(WM_LBUTTONUP, s, 0);
  PostMouse(WM_LBUTTONDBLCLK, s, MK_LBUTTON);
  PostMouse(WM_LBUTTONUP, s, 0);
  PumpAll();
}

void DoubleClick(HWND hwnd) { DoubleClickAt(hwnd, Centre(hwnd)); }

void RightClickAt(HWND hwnd, POINT client) {
  CheckTarget(hwnd, "right click");
  POINT s = ToScreen(hwnd, client);
  PostMouse(WM_MOUSEMOVE, s, 0);
  PostMouse(WM_RBUTTONDOWN, s, MK_RBUTTON);
  PostMouse(WM_RBUTTONUP, s, 0);
  PumpAll();
}

void RightClick(HWND hwnd) { RightClickAt(hwnd, Centre(hwnd)); }

void MouseMove(HWND hwnd, POINT client, UINT buttons) {
  PostMouse(WM_MOUSEMOVE, ToScreen(hwnd, client), buttons);
  PumpAll();
}

void MouseDown(HWND hwnd, POINT client, bool right) {
  PostMouse(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, ToScreen(hwnd, client), right ? MK_RBUTTON : MK_LBUTTON);
  PumpAll();
}

void MouseUp(HWND hwnd, POINT client, bool right) {
  PostMouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, ToScreen(hwnd, client), 0);
  PumpAll();
}

void Drag(HWND hwnd, POINT from, POINT to, int steps) {
  CheckTarget(hwnd, "drag");
  POINT a = ToScreen(hwnd, from);
  POINT b = ToScreen(hwnd, to);
  PostMouse(WM_MOUSEMOVE, a, 0);
  PostMouse(WM_LBUTTONDOWN, a, MK_LBUTTON);
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    POINT p{a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps};
    PostMouse(WM_MOUSEMOVE, p, MK_LBUTTON);
  }
  PostMouse(WM_LBUTTONUP, b, 0);
  PumpAll();
}

void Wheel(int delta) {
  POINT cursor;
  GetCursorPos(&cursor);
  PostInput(MSG{nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<SHORT>(delta))),
                MAKELPARAM(static_cast<WORD>(cursor.x), static_cast<WORD>(cursor.y)), 0, cursor},
            InputKind::Key);
  PumpAll();
}

void PressKey(UINT virtualKey, UINT modifiers) {
  ModifiersDown(modifiers);
  if (modifiers & Alt) {
    PostKey(WM_SYSKEYDOWN, virtualKey, kAltDown);
    PostKey(WM_SYSKEYUP, virtualKey, kAltUp);
  } else {
    PostKey(WM_KEYDOWN, virtualKey, kDown);
    PostKey(WM_KEYUP, virtualKey, kUp);
  }
  ModifiersUp(modifiers);
  PumpAll();
}

void Type(std::string_view text) {
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    SHORT scan = (c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n' || c == '\t' || c == 8 ? VkKeyScanA(ch) : -1;
    if (scan == -1) {
      LPARAM lp = 1 | (static_cast<LPARAM>(c) << 16);
      PostKey(WM_KEYDOWN, VK_PACKET, lp);
      PostKey(WM_KEYUP, VK_PACKET, lp | static_cast<LPARAM>(0xC0000000u));
      continue;
    }
    const bool shift = (scan & 0x100) != 0;
    const UINT vk = static_cast<UINT>(scan & 0xFF);
    if (shift) PostKey(WM_KEYDOWN, VK_SHIFT, kDown);
    PostKey(WM_KEYDOWN, vk, kDown);
    PostKey(WM_KEYUP, vk, kUp);
    if (shift) PostKey(WM_KEYUP, VK_SHIFT, kUp);
  }
  PumpAll();
}

void Focus(HWND hwnd) {
  CheckTarget(hwnd, "focus");
  HWND parent = GetParent(hwnd);
  HWND dialog = parent != nullptr ? DialogAncestor(parent) : nullptr;
  if (dialog != nullptr) {
    DialogSetFocus(dialog, hwnd);
  } else {
    SetFocus(hwnd);
  }
  PumpAll();
}

void TypeInto(HWND hwnd, std::string_view text) {
  Focus(hwnd);
  Type(text);
}

void Paste(HWND hwnd, std::string_view text) {
  Focus(hwnd);
  SetClipboardText(std::string(text));
  SendMessageA(hwnd, WM_PASTE, 0, 0);
  PumpAll();
}

void ChooseComboItem(HWND combo, int index) {
  std::vector<std::string> texts;
  int cursel, hot, fieldHeight, itemHeight;
  bool dropped, focused;
  if (!ComboPaintState(combo, &texts, &cursel, &hot, &dropped, &fieldHeight, &itemHeight, &focused)) {
    Fail("ChooseComboItem: not a combo box");
    return;
  }
  if (index < 0 || static_cast<size_t>(index) >= texts.size()) {
    Fail("ChooseComboItem: the combo box has no item " + std::to_string(index));
    return;
  }
  RECT c = ClientRectOf(combo);
  if (!dropped) ClickAt(combo, POINT{c.right / 2, fieldHeight / 2});
  ComboPaintState(combo, &texts, &cursel, &hot, &dropped, &fieldHeight, &itemHeight, &focused);
  if (!dropped) {
    Fail("ChooseComboItem: the list did not open");
    return;
  }
  ClickAt(combo, POINT{c.right / 2, fieldHeight + 1 + index * itemHeight + itemHeight / 2});
}

bool ChooseComboText(HWND combo, std::string_view text) {
  std::string t(text);
  LRESULT i = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(t.c_str()));
  if (i < 0) return false;
  ChooseComboItem(combo, static_cast<int>(i));
  return true;
}

namespace {
bool ListItemPoint(HWND list, int index, POINT* p) {
  RECT r{};
  if (SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)) == LB_ERR) {
    Fail("the list box has no item " + std::to_string(index));
    return false;
  }
  RECT c = ClientRectOf(list);
  if (r.top < 0 || r.bottom > c.bottom) {
    SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(index), 0);
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  }
  *p = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  return true;
}
}  // namespace

void ChooseListItem(HWND list, int index) {
  POINT p;
  if (ListItemPoint(list, index, &p)) ClickAt(list, p);
}

void DoubleClickListItem(HWND list, int index) {
  POINT p;
  if (ListItemPoint(list, index, &p)) DoubleClickAt(list, p);
}

void Close(HWND hwnd) {
  CheckTarget(hwnd, "close");
  PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  PumpAll();
}

void Pump() { PumpAll(); }

void AdvanceTime(uint32_t ms) {
  auto* clock = dynamic_cast<win32::VirtualClock*>(&win32::GetClock());
  if (clock == nullptr) {
    Fail("AdvanceTime needs the virtual clock");
    return;
  }
  const uint64_t end = clock->NowMs() + ms;
  for (;;) {
    PumpAll();
    uint64_t now = clock->NowMs();
    if (now >= end) break;
    uint64_t due = end;
    if (NextTimerDue(&due)) due = std::max(std::min(due, end), now);
    clock->Advance(std::max<uint64_t>(1, due - now));
  }
  PumpAll();
}

std::string Text(HWND hwnd) {
  int n = GetWindowTextLengthA(hwnd);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  s.resize(static_cast<size_t>(GetWindowTextA(hwnd, s.data(), n + 1)));
  return s;
}

std::string Text(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }

int CheckState(HWND button) { return static_cast<int>(SendMessageA(button, BM_GETCHECK, 0, 0)); }
bool Enabled(HWND hwnd) { return IsWindowEnabled(hwnd) != FALSE; }
bool Visible(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }
HWND FocusedWindow() { return GetFocus(); }

std::vector<std::pair<std::string, LPARAM>> ComboItems(HWND combo) {
  std::vector<std::pair<std::string, LPARAM>> out;
  LRESULT n = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    std::string t(static_cast<size_t>(std::max<LRESULT>(0, SendMessageA(combo, CB_GETLBTEXTLEN, i, 0))) + 1, '\0');
    t.resize(static_cast<size_t>(std::max<LRESULT>(0, SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(t.data())))));
    out.emplace_back(t, SendMessageA(combo, CB_GETITEMDATA, i, 0));
  }
  return out;
}

int ComboSelection(HWND combo) { return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0)); }

std::vector<std::string> ListItems(HWND list) {
  std::vector<std::string> out;
  LRESULT n = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    std::string t(static_cast<size_t>(std::max<LRESULT>(0, SendMessageA(list, LB_GETTEXTLEN, i, 0))) + 1, '\0');
    t.resize(static_cast<size_t>(std::max<LRESULT>(0, SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(t.data())))));
    out.push_back(t);
  }
  return out;
}

int ListSelection(HWND list) { return static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)); }

HWND FindChildByText(HWND parent, std::string_view text) {
  struct Search {
    std::string_view text;
    HWND found = nullptr;
  } search{text};
  EnumChildWindows(
      parent,
      [](HWND h, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        auto w = GetQuiet(h);
        if (w && StripMnemonic(w->text) == s->text) {
          s->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> out;
  DWORD me = GetCurrentThreadId();
  for (HWND h : TopLevels()) {
    auto w = GetQuiet(h);
    if (w && w->thread == me) out.push_back(h);
  }
  return out;
}

Spy::Spy(HWND hwnd) : hwnd_(hwnd) {
  {
    std::lock_guard<std::mutex> g(S().m);
    token_ = ++S().spyToken;
  }
  if (auto w = GetQuiet(hwnd)) w->spies.emplace_back(token_, [this](const MSG& m) { messages_.push_back(m); });
}

Spy::~Spy() {
  if (auto w = GetQuiet(hwnd_)) {
    auto& s = w->spies;
    s.erase(std::remove_if(s.begin(), s.end(), [&](const auto& e) { return e.first == token_; }), s.end());
  }
}

std::vector<MSG> Spy::Only(std::initializer_list<UINT> kinds) const {
  std::vector<MSG> out;
  for (const MSG& m : messages_)
    if (std::find(kinds.begin(), kinds.end(), m.message) != kinds.end()) out.push_back(m);
  return out;
}

}  // namespace afx::sim
