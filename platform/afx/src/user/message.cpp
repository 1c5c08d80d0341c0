// Messages: one queue per thread, sending (also across threads), posting, retrieving with the
// input resolution of mouse and keyboard events, translation to characters, dispatching, timers
// on the injectable clock, and the pumps that message loops and scripted input use.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>

#include "internal.h"
#include "win32/sync.h"
#include "win32/system.h"
#include "win32/time.h"

namespace afx::detail {
namespace {

struct Registry {
  std::mutex m;
  std::map<DWORD, std::weak_ptr<Queue>> queues;
  POINT cursor{640, 512};
  std::map<std::string, UINT> registeredMessages;
  UINT nextMessage = 0xC000;
  UINT_PTR nextThreadTimer = 0x7FFF0000;
};
Registry& Reg() {
  static Registry* r = new Registry;
  return *r;
}

struct ThreadHolder {
  ThreadState ts;
  ThreadHolder() {
    ts.id = GetCurrentThreadId();
    ts.queue = std::make_shared<Queue>();
    ts.queue->thread = ts.id;
    std::lock_guard<std::mutex> g(Reg().m);
    Reg().queues[ts.id] = ts.queue;
  }
  ~ThreadHolder() {
    std::lock_guard<std::mutex> g(Reg().m);
    Reg().queues.erase(ts.id);
  }
};

// Virtual time that the idle loop moved on for timers since the last real event.
thread_local uint64_t t_idleAdvance = 0;
thread_local int t_inSend = 0;
thread_local int t_quitCode = 0;
// The thread's last look at its queue (for any window) found nothing to do.
thread_local bool t_peekedEmpty = false;

uint64_t NowMs() { return win32::GetClock().NowMs(); }

bool InRange(UINT message, UINT min, UINT max) {
  if (min == 0 && max == 0) return true;
  return message >= min && message <= max;
}

bool MatchesWindow(HWND msgHwnd, HWND filter) {
  if (filter == nullptr) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return msgHwnd == nullptr;
  return msgHwnd == filter || IsChild(filter, msgHwnd);
}

void SetKey(ThreadState& ts, int vk, bool down) {
  auto apply = [&](int k) {
    if (k <= 0 || k > 255) return;
    if (down) {
      if (!(ts.keys[k] & 0x80)) ts.keys[k] ^= 1;
      ts.keys[k] |= 0x80;
    } else {
      ts.keys[k] &= static_cast<BYTE>(~0x80);
    }
  };
  apply(vk);
  if (vk == VK_SHIFT) apply(VK_LSHIFT);
  if (vk == VK_CONTROL) apply(VK_LCONTROL);
  if (vk == VK_MENU) apply(VK_LMENU);
}

void UpdateInputState(ThreadState& ts, const MSG& m) {
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: SetKey(ts, static_cast<int>(m.wParam), true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: SetKey(ts, static_cast<int>(m.wParam), false); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: SetKey(ts, VK_LBUTTON, true); break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: SetKey(ts, VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN: SetKey(ts, VK_RBUTTON, true); break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP: SetKey(ts, VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: SetKey(ts, VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetKey(ts, VK_MBUTTON, false); break;
    default: break;
  }
}

bool IsButtonDown(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_LBUTTONDBLCLK ||
         m == WM_RBUTTONDBLCLK || m == WM_MBUTTONDBLCLK;
}

// What an input event turns into when it reaches the head of the queue.
struct Resolved {
  MSG msg{};
  LRESULT hit = HTCLIENT;
  bool captured = false;
};

bool ResolveInput(const QueuedMessage& qm, Resolved* r) {
  ThreadState& ts = Thread();
  r->msg = qm.msg;
  if (qm.kind == InputKind::Key) {
    HWND target = GetFocus();
    if (target == nullptr) target = GetActiveWindow();
    if (target == nullptr) return false;
    r->msg.hwnd = target;
    return true;
  }
  POINT screen = qm.msg.pt;
  HWND target = ts.capture != nullptr && GetQuiet(ts.capture) ? ts.capture : nullptr;
  r->captured = target != nullptr;
  if (target == nullptr) {
    target = HitWindow(screen);
    if (target == nullptr) return false;
    if (!IsWindowEnabled(GetAncestor(target, GA_ROOT))) return false;  // behind a modal window
    r->hit = Send(target, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    if (!GetQuiet(target)) return false;
  }
  UINT message = qm.msg.message;
  auto w = GetQuiet(target);
  if ((message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK) &&
      !(w->cls->style & CS_DBLCLKS))
    message -= 2;  // the class does not want double clicks: a second button-down
  r->msg.hwnd = target;
  if (r->hit == HTCLIENT || r->captured) {
    POINT client = screen;
    ScreenToClient(target, &client);
    r->msg.message = message;
    r->msg.lParam = MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y));
  } else {
    r->msg.message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
    r->msg.wParam = static_cast<WPARAM>(r->hit);
    r->msg.lParam = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
  }
  return true;
}

// Side effects of taking a mouse event from the queue; false when the event is eaten.
bool ApplyMouseEffects(const Resolved& r) {
  {
    std::lock_guard<std::mutex> g(Reg().m);
    Reg().cursor = r.msg.pt;
  }
  HWND target = r.msg.hwnd;
  UINT original = r.msg.message >= WM_MOUSEFIRST ? r.msg.message : r.msg.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
  if (r.captured) return true;
  if (IsButtonDown(original)) {
    HWND top = GetAncestor(target, GA_ROOT);
    if (top != GetActiveWindow()) {
      LRESULT ma = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                        MAKELPARAM(static_cast<WORD>(r.hit), static_cast<WORD>(original)));
      if (ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT && GetQuiet(top)) SetActiveWindow(top);
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return false;
    }
  }
  if (GetQuiet(target))
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
         MAKELPARAM(static_cast<WORD>(r.hit), static_cast<WORD>(original)));
  return GetQuiet(target) != nullptr;
}

void ProcessIncomingSent(ThreadState& ts) {
  for (;;) {
    std::shared_ptr<SentMessage> sm;
    {
      std::lock_guard<std::mutex> g(ts.queue->m);
      if (ts.queue->sent.empty()) return;
      sm = ts.queue->sent.front();
      ts.queue->sent.pop_front();
    }
    ++t_inSend;
    LRESULT r = Send(sm->hwnd, sm->message, sm->wParam, sm->lParam);
    --t_inSend;
    {
      std::lock_guard<std::mutex> g(ts.queue->m);
      sm->result = r;
      sm->done = true;
    }
    ts.queue->cv.notify_all();
  }
}

// Takes (or looks at) the first posted message or input event that passes the filter.
bool TakePosted(ThreadState& ts, MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  Queue& q = *ts.queue;
  for (;;) {
    QueuedMessage qm;
    size_t index = 0;
    bool found = false;
    Resolved res;
    {
      std::unique_lock<std::mutex> lk(q.m);
      for (index = 0; index < q.posted.size(); ++index) {
        qm = q.posted[index];
        if (qm.kind == InputKind::Posted) {
          if (MatchesWindow(qm.msg.hwnd, filter) && InRange(qm.msg.message, min, max)) {
            found = true;
            break;
          }
          continue;
        }
        lk.unlock();
        bool ok = ResolveInput(qm, &res);
        lk.lock();
        if (index >= q.posted.size()) break;
        if (!ok) {
          q.posted.erase(q.posted.begin() + static_cast<ptrdiff_t>(index));
          --index;
          continue;
        }
        if (MatchesWindow(res.msg.hwnd, filter) && InRange(res.msg.message, min, max)) {
          found = true;
          break;
        }
      }
      if (!found) return false;
      if (remove) q.posted.erase(q.posted.begin() + static_cast<ptrdiff_t>(index));
    }
    if (qm.kind == InputKind::Posted) {
      *out = qm.msg;
    } else {
      *out = res.msg;
      if (remove && qm.kind == InputKind::Mouse && !ApplyMouseEffects(res)) continue;
    }
    if (remove) {
      UpdateInputState(ts, *out);
      if (out->message != WM_TIMER) t_idleAdvance = 0;
    }
    return true;
  }
}

bool TakeTimer(ThreadState& ts, MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  if (!InRange(WM_TIMER, min, max)) return false;
  uint64_t now = NowMs();
  std::lock_guard<std::mutex> g(ts.queue->m);
  Timer* best = nullptr;
  for (Timer& t : ts.queue->timers) {
    if (t.due > now || !MatchesWindow(t.hwnd, filter)) continue;
    if (best == nullptr || t.due < best->due) best = &t;
  }
  if (best == nullptr) return false;
  *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now),
             Reg().cursor};
  if (remove) best->due = now + best->elapse;
  return true;
}

enum class Idle { Retry, ScriptRan };

Idle WaitForWork(ThreadState& ts) {
  PublishWindowsOnIdle();
  if (RunIdleScript()) {
    t_idleAdvance = 0;
    return Idle::ScriptRan;
  }
  uint32_t scriptWait = 0;
  switch (PlayScriptLine(&scriptWait)) {
    case ScriptStep::Ran:
      t_idleAdvance = 0;
      return Idle::ScriptRan;
    case ScriptStep::Waiting: {
      // A script's wait passes in real time while the thread goes on with its messages.
      std::unique_lock<std::mutex> lk(ts.queue->m);
      ts.queue->cv.wait_for(lk, std::chrono::milliseconds(std::min<uint32_t>(scriptWait, 10)),
                            [&] { return !ts.queue->posted.empty() || !ts.queue->sent.empty() || ts.queue->quit; });
      return Idle::Retry;
    }
    case ScriptStep::Off:
      break;
  }
  win32::Clock& clock = win32::GetClock();
  uint64_t now = clock.NowMs();
  bool haveTimer = false;
  uint64_t nextDue = 0;
  {
    std::lock_guard<std::mutex> g(ts.queue->m);
    for (const Timer& t : ts.queue->timers) {
      if (!haveTimer || t.due < nextDue) nextDue = t.due;
      haveTimer = true;
    }
  }
  constexpr uint64_t kIdleAdvanceLimit = 10 * 60 * 1000;
  if (clock.IsVirtual() && haveTimer && !(SessionActive() && t_idleAdvance > kIdleAdvanceLimit)) {
    if (nextDue > now) {
      if (auto* v = dynamic_cast<win32::VirtualClock*>(&clock)) v->Advance(nextDue - now);
      t_idleAdvance += nextDue - now;
    }
    return Idle::Retry;
  }
  std::unique_lock<std::mutex> lk(ts.queue->m);
  auto hasWork = [&] { return !ts.queue->posted.empty() || !ts.queue->sent.empty() || ts.queue->quit; };
  if (hasWork()) return Idle::Retry;
  if (SessionActive()) {
    // Other threads may still post; then nothing will ever come.
    if (ts.queue->cv.wait_for(lk, std::chrono::milliseconds(200), hasWork)) return Idle::Retry;
    lk.unlock();
    ReportStall(haveTimer ? "a message loop ran its timers for ten virtual minutes without any input"
                          : "a message loop waits for input that no script gives");
    PostQuitMessage(0);
    return Idle::Retry;
  }
  if (haveTimer && !clock.IsVirtual()) {
    ts.queue->cv.wait_for(lk, std::chrono::milliseconds(nextDue > now ? nextDue - now : 0), hasWork);
  } else {
    ts.queue->cv.wait_for(lk, std::chrono::milliseconds(50), hasWork);
  }
  return Idle::Retry;
}

BOOL Retrieve(MSG* out, HWND filter, UINT min, UINT max, UINT flags, bool wait) {
  if (out == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (filter != nullptr && filter != reinterpret_cast<HWND>(-1) && !Get(filter)) return -1;
  ThreadState& ts = Thread();
  const bool remove = (flags & PM_REMOVE) != 0 || wait;
  for (;;) {
    ProcessIncomingSent(ts);
    if (TakePosted(ts, out, filter, min, max, remove)) {
      if (remove) ts.last = *out;
      t_peekedEmpty = false;
      return TRUE;
    }
    {
      std::lock_guard<std::mutex> g(ts.queue->m);
      if (ts.queue->quit && (filter == nullptr || filter == reinterpret_cast<HWND>(-1))) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(ts.queue->quitCode), 0, static_cast<DWORD>(NowMs()),
                   Reg().cursor};
        if (remove) {
          ts.queue->quit = false;
          t_quitCode = ts.queue->quitCode;
        }
        t_peekedEmpty = false;
        return TRUE;
      }
    }
    if (TakeTimer(ts, out, filter, min, max, remove)) {
      if (remove) ts.last = *out;
      t_peekedEmpty = false;
      return TRUE;
    }
    if (!wait) {
      t_peekedEmpty = filter == nullptr || filter == reinterpret_cast<HWND>(-1);
      return FALSE;
    }
    if (WaitForWork(ts) == Idle::ScriptRan) {
      *out = MSG{nullptr, WM_NULL, 0, 0, static_cast<DWORD>(NowMs()), Reg().cursor};
      t_peekedEmpty = false;
      return TRUE;
    }
  }
}

}  // namespace

void PlayScriptAtSleep(DWORD) {
  if (!t_peekedEmpty) return;
  t_peekedEmpty = false;
  uint32_t waitMs = 0;
  // A "wait" line passes while the thread sleeps on; a line that ran is the user's input.
  PlayScriptLine(&waitMs);
}

namespace {

LRESULT SendAcrossThreads(const std::shared_ptr<Window>& w, UINT message, WPARAM wParam, LPARAM lParam) {
  auto target = QueueOfThread(w->thread);
  if (!target) return 0;
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = w->hwnd;
  sm->message = message;
  sm->wParam = wParam;
  sm->lParam = lParam;
  {
    std::lock_guard<std::mutex> g(target->m);
    target->sent.push_back(sm);
  }
  target->cv.notify_all();
  ThreadState& ts = Thread();
  for (;;) {
    ProcessIncomingSent(ts);
    std::unique_lock<std::mutex> lk(target->m);
    if (target->cv.wait_for(lk, std::chrono::milliseconds(1), [&] { return sm->done; })) return sm->result;
    if (!GetQuiet(w->hwnd)) return 0;
  }
}

// Text conversions of the "W" forms: which argument carries text, and in which direction.
enum class TextArg { None, InL, OutWL, InWParamOutL };
TextArg TextArgOf(UINT message) {
  switch (message) {
    case WM_SETTEXT:
    case EM_REPLACESEL:
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: return TextArg::InL;
    case WM_GETTEXT: return TextArg::OutWL;
    case CB_GETLBTEXT:
    case LB_GETTEXT: return TextArg::InWParamOutL;
    default: return TextArg::None;
  }
}

}  // namespace

ThreadState& Thread() {
  thread_local ThreadHolder holder;
  return holder.ts;
}

std::shared_ptr<Queue> QueueOfThread(DWORD thread) {
  std::lock_guard<std::mutex> g(Reg().m);
  auto it = Reg().queues.find(thread);
  return it == Reg().queues.end() ? nullptr : it->second.lock();
}

void ClearThreadTimers(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  auto q = w ? QueueOfThread(w->thread) : Thread().queue;
  if (!q) return;
  std::lock_guard<std::mutex> g(q->m);
  auto& t = q->timers;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd; }), t.end());
}

void Spied(Window& w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (w.spies.empty()) return;
  MSG m{w.hwnd, message, wParam, lParam, static_cast<DWORD>(NowMs()), Reg().cursor};
  auto spies = w.spies;
  for (auto& s : spies) s.second(m);
}

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : TopLevels()) Send(h, message, wParam, lParam);
    return 0;
  }
  auto w = Get(hwnd);
  if (!w) return 0;
  if (w->thread != GetCurrentThreadId()) return SendAcrossThreads(w, message, wParam, lParam);
  Spied(*w, message, wParam, lParam);
  WNDPROC proc = w->proc;
  return proc != nullptr ? proc(hwnd, message, wParam, lParam) : 0;
}

void NotifyCommand(HWND control, int code) {
  auto w = GetQuiet(control);
  if (!w || w->parent == nullptr) return;
  Send(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), static_cast<WORD>(code)),
       reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParent(HWND control, NMHDR* header) {
  auto w = GetQuiet(control);
  if (!w) return 0;
  HWND parent = w->parent != nullptr ? w->parent : w->owner;
  if (parent == nullptr) return 0;
  header->hwndFrom = control;
  header->idFrom = w->id;
  return Send(parent, WM_NOTIFY, w->id, reinterpret_cast<LPARAM>(header));
}

void PostInput(const MSG& msg, InputKind kind) {
  ThreadState& ts = Thread();
  {
    std::lock_guard<std::mutex> g(ts.queue->m);
    QueuedMessage qm{msg, kind};
    qm.msg.time = static_cast<DWORD>(NowMs());
    ts.queue->posted.push_back(qm);
  }
  ts.queue->cv.notify_all();
}

bool NextTimerDue(uint64_t* due) {
  ThreadState& ts = Thread();
  std::lock_guard<std::mutex> g(ts.queue->m);
  bool any = false;
  for (const Timer& t : ts.queue->timers) {
    if (!any || t.due < *due) *due = t.due;
    any = true;
  }
  return any;
}

bool HasPendingWork() {
  MSG m;
  return PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
}

void ClearThreadQueue() {
  ThreadState& ts = Thread();
  std::lock_guard<std::mutex> g(ts.queue->m);
  ts.queue->posted.clear();
  ts.queue->timers.clear();
  ts.queue->quit = false;
  ts.capture = nullptr;
  std::memset(ts.keys, 0, sizeof ts.keys);
}

int LastQuitCode() { return t_quitCode; }

}  // namespace afx::detail

using namespace afx::detail;

// ---------------------------------------------------------------------------------------------

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return Send(hwnd, message, wParam, lParam);
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (TextArgOf(message)) {
    case TextArg::None: return Send(hwnd, message, wParam, lParam);
    case TextArg::InL: {
      if (lParam == 0) return Send(hwnd, message, wParam, 0);
      std::string narrow = win32::WideToAnsi(reinterpret_cast<LPCWSTR>(lParam));
      return Send(hwnd, message, wParam, reinterpret_cast<LPARAM>(narrow.c_str()));
    }
    case TextArg::OutWL: {
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      if (out == nullptr || wParam == 0) return 0;
      std::string narrow(static_cast<size_t>(Send(hwnd, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
      LRESULT n = Send(hwnd, WM_GETTEXT, narrow.size(), reinterpret_cast<LPARAM>(narrow.data()));
      std::u16string wide = win32::AnsiToWide(std::string_view(narrow.data(), static_cast<size_t>(std::max<LRESULT>(0, n))));
      size_t count = std::min(wide.size(), static_cast<size_t>(wParam - 1));
      std::memcpy(out, wide.data(), count * sizeof(WCHAR));
      out[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case TextArg::InWParamOutL: {
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      UINT lenMsg = message == CB_GETLBTEXT ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
      LRESULT len = Send(hwnd, lenMsg, wParam, 0);
      if (len < 0 || out == nullptr) return len;
      std::string narrow(static_cast<size_t>(len) + 1, '\0');
      LRESULT n = Send(hwnd, message, wParam, reinterpret_cast<LPARAM>(narrow.data()));
      if (n < 0) return n;
      std::u16string wide = win32::AnsiToWide(std::string_view(narrow.data(), static_cast<size_t>(n)));
      std::memcpy(out, wide.data(), wide.size() * sizeof(WCHAR));
      out[wide.size()] = 0;
      return static_cast<LRESULT>(wide.size());
    }
  }
  return 0;
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT, PDWORD_PTR result) {
  if (!Get(hwnd)) return 0;
  LRESULT r = Send(hwnd, message, wParam, lParam);
  if (result != nullptr) *result = static_cast<DWORD_PTR>(r);
  return 1;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = Get(hwnd);
  if (!w) return FALSE;
  if (w->thread == GetCurrentThreadId()) {
    Send(hwnd, message, wParam, lParam);
    return TRUE;
  }
  return PostMessageA(hwnd, message, wParam, lParam);
}

BOOL PostThreadMessageA(DWORD thread, UINT message, WPARAM wParam, LPARAM lParam) {
  auto q = QueueOfThread(thread);
  if (!q) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> g(q->m);
    POINT cursor;
    GetCursorPos(&cursor);
    q->posted.push_back(QueuedMessage{MSG{nullptr, message, wParam, lParam, static_cast<DWORD>(NowMs()), cursor},
                                      InputKind::Posted});
  }
  q->cv.notify_all();
  return TRUE;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd == nullptr) return PostThreadMessageA(GetCurrentThreadId(), message, wParam, lParam);
  if (hwnd == HWND_BROADCAST) {
    for (HWND h : TopLevels()) PostMessageA(h, message, wParam, lParam);
    return TRUE;
  }
  auto w = Get(hwnd);
  if (!w) return FALSE;
  auto q = QueueOfThread(w->thread);
  if (!q) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> g(q->m);
    POINT cursor;
    GetCursorPos(&cursor);
    q->posted.push_back(
        QueuedMessage{MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(NowMs()), cursor}, InputKind::Posted});
  }
  q->cv.notify_all();
  return TRUE;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessageA(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  ThreadState& ts = Thread();
  {
    std::lock_guard<std::mutex> g(ts.queue->m);
    ts.queue->quit = true;
    ts.queue->quitCode = exitCode;
  }
  ts.queue->cv.notify_all();
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  BOOL r = Retrieve(msg, hwnd, filterMin, filterMax, PM_REMOVE, true);
  if (r == -1) return -1;
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  return GetMessageA(msg, hwnd, filterMin, filterMax);
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
  BOOL r = Retrieve(msg, hwnd, filterMin, filterMax, remove, false);
  return r == TRUE ? TRUE : FALSE;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
  return PeekMessageA(msg, hwnd, filterMin, filterMax, remove);
}

BOOL WaitMessage() {
  ThreadState& ts = Thread();
  MSG m;
  while (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
    if (WaitForWork(ts) == afx::detail::Idle::ScriptRan) return TRUE;
  }
  return TRUE;
}

DWORD GetQueueStatus(UINT flags) {
  ThreadState& ts = Thread();
  DWORD status = 0;
  {
    std::lock_guard<std::mutex> g(ts.queue->m);
    for (const auto& qm : ts.queue->posted) {
      if (qm.kind == InputKind::Key) status |= QS_KEY;
      else if (qm.kind == InputKind::Mouse)
        status |= qm.msg.message == WM_MOUSEMOVE ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
      else status |= QS_POSTMESSAGE;
    }
    if (!ts.queue->sent.empty()) status |= QS_SENDMESSAGE;
    uint64_t now = NowMs();
    for (const auto& t : ts.queue->timers)
      if (t.due <= now) status |= QS_TIMER;
  }
  status &= flags;
  return MAKELONG(static_cast<WORD>(status), static_cast<WORD>(status));
}

BOOL InSendMessage() { return t_inSend > 0 ? TRUE : FALSE; }
DWORD GetMessageTime() { return Thread().last.time; }
DWORD GetMessagePos() {
  const POINT& p = Thread().last.pt;
  return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}
LPARAM GetMessageExtraInfo() { return 0; }

namespace {

int CharOfKey(UINT vk, bool shift, bool ctrl, LPARAM lParam) {
  if (vk == VK_PACKET) return static_cast<int>((lParam >> 16) & 0xFF);
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return static_cast<int>(vk - 'A' + 1);
    bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    return (shift != caps) ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
  }
  if (ctrl) {
    if (vk == VK_RETURN) return '\n';
    if (vk == VK_BACK) return 0x7F;
    return -1;
  }
  static const char kShiftedDigits[] = ")!@#$%^&*(";
  if (vk >= '0' && vk <= '9') return shift ? kShiftedDigits[vk - '0'] : static_cast<int>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<int>('0' + (vk - VK_NUMPAD0));
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 8;
    case VK_TAB: return '\t';
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return -1;
  }
}

}  // namespace

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  bool alt = msg->message == WM_SYSKEYDOWN;
  if (msg->wParam == VK_F1 && !alt && !ctrl && !shift) {
    // F1 asks for help: WM_KEYF1, which the default procedure turns into WM_HELP.
    PostMessageA(msg->hwnd, WM_KEYF1, 0, 0);
    return TRUE;
  }
  int ch = CharOfKey(static_cast<UINT>(msg->wParam), shift, ctrl && !alt, msg->lParam);
  if (ch < 0) return FALSE;
  if (alt && ch >= 'A' && ch <= 'Z' && !shift) ch = ch - 'A' + 'a';
  ThreadState& ts = Thread();
  {
    std::lock_guard<std::mutex> g(ts.queue->m);
    MSG c = *msg;
    c.message = alt ? WM_SYSCHAR : WM_CHAR;
    c.wParam = static_cast<WPARAM>(static_cast<BYTE>(ch));
    ts.queue->posted.push_front(QueuedMessage{c, InputKind::Posted});
  }
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr) return 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(NowMs()));
    return 0;
  }
  if (msg->hwnd == nullptr) return 0;
  auto w = Get(msg->hwnd);
  if (!w) return 0;
  if (w->thread != GetCurrentThreadId()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return 0;
  }
  Spied(*w, msg->message, msg->wParam, msg->lParam);
  WNDPROC proc = w->proc;
  return proc != nullptr ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

LRESULT DispatchMessageW(const MSG* msg) { return DispatchMessageA(msg); }

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (proc == nullptr) return 0;
  return proc(hwnd, message, wParam, lParam);
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcA(proc, hwnd, message, wParam, lParam);
}

UINT RegisterWindowMessageA(LPCSTR name) {
  if (name == nullptr || *name == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string key(name);
  for (char& c : key) c = ToUpperAnsi(c);
  std::lock_guard<std::mutex> g(Reg().m);
  auto it = Reg().registeredMessages.find(key);
  if (it != Reg().registeredMessages.end()) return it->second;
  UINT id = Reg().nextMessage++;
  Reg().registeredMessages.emplace(key, id);
  return id;
}

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (name == nullptr) return RegisterWindowMessageA(nullptr);
  std::string narrow = win32::WideToAnsi(name);
  return RegisterWindowMessageA(narrow.c_str());
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
  uint64_t start = NowMs();
  for (;;) {
    if (GetQueueStatus(wakeMask) & 0xFFFF) return WAIT_OBJECT_0 + count;
    DWORD slice = milliseconds == INFINITE ? 10 : std::min<DWORD>(10, milliseconds);
    if (count > 0) {
      DWORD r = WaitForMultipleObjects(count, handles, waitAll, slice);
      if (r != WAIT_TIMEOUT) return r;
    } else {
      Sleep(slice);
    }
    if (milliseconds != INFINITE && NowMs() - start >= milliseconds) return WAIT_TIMEOUT;
  }
}

// ---------------------------------------------------------------------------------------------
// Timers.

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  std::shared_ptr<Queue> q;
  if (hwnd != nullptr) {
    auto w = Get(hwnd);
    if (!w) return 0;
    q = QueueOfThread(w->thread);
  } else {
    q = Thread().queue;
  }
  if (!q) return 0;
  elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
  std::lock_guard<std::mutex> g(q->m);
  if (hwnd == nullptr) {
    bool known = false;
    for (const Timer& t : q->timers) known |= t.hwnd == nullptr && t.id == id && id != 0;
    if (!known) {
      std::lock_guard<std::mutex> rg(Reg().m);
      id = Reg().nextThreadTimer++;
    }
  }
  uint64_t due = NowMs() + elapse;
  for (Timer& t : q->timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapse;
      t.proc = proc;
      t.due = due;
      return hwnd != nullptr ? (id != 0 ? id : 1) : id;
    }
  }
  q->timers.push_back(Timer{hwnd, id, elapse, proc, due});
  return hwnd != nullptr ? (id != 0 ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<Queue> q;
  if (hwnd != nullptr) {
    auto w = GetQuiet(hwnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    q = QueueOfThread(w->thread);
  } else {
    q = Thread().queue;
  }
  if (!q) return FALSE;
  std::lock_guard<std::mutex> g(q->m);
  auto& t = q->timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
  if (it == t.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t.erase(it);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Keyboard and mouse state.

SHORT GetKeyState(int virtualKey) {
  if (virtualKey <= 0 || virtualKey > 255) return 0;
  BYTE k = Thread().keys[virtualKey];
  return static_cast<SHORT>(((k & 0x80) ? 0xFF80 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int virtualKey) {
  return static_cast<SHORT>(GetKeyState(virtualKey) & 0x8000 ? 0x8000 : 0);
}

BOOL GetKeyboardState(PBYTE state) {
  if (state == nullptr) return FALSE;
  std::memcpy(state, Thread().keys, 256);
  return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
  if (point == nullptr) return FALSE;
  std::lock_guard<std::mutex> g(Reg().m);
  *point = Reg().cursor;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  std::lock_guard<std::mutex> g(Reg().m);
  Reg().cursor = POINT{x, y};
  return TRUE;
}

UINT GetDoubleClickTime() { return 500; }

UINT MapVirtualKeyA(UINT code, UINT mapType) {
  if (mapType == MAPVK_VK_TO_CHAR) {
    int ch = CharOfKey(code, false, false, 0);
    return ch < 0 ? 0 : static_cast<UINT>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
  }
  return code;
}

SHORT VkKeyScanA(CHAR ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<SHORT>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<SHORT>(0x100 | c);
  if (c >= '0' && c <= '9') return c;
  static const char kShiftedDigits[] = ")!@#$%^&*(";
  for (int i = 0; i < 10; ++i)
    if (kShiftedDigits[i] == ch) return static_cast<SHORT>(0x100 | ('0' + i));
  struct Oem {
    char plain, shifted;
    UINT vk;
  };
  static const Oem kOem[] = {{';', ':', VK_OEM_1},  {'=', '+', VK_OEM_PLUS},   {',', '<', VK_OEM_COMMA},
                             {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},
                             {'`', '~', VK_OEM_3},  {'[', '{', VK_OEM_4},    {'\\', '|', VK_OEM_5},
                             {']', '}', VK_OEM_6},  {'\'', '"', VK_OEM_7}};
  for (const Oem& o : kOem) {
    if (o.plain == ch) return static_cast<SHORT>(o.vk);
    if (o.shifted == ch) return static_cast<SHORT>(0x100 | o.vk);
  }
  switch (c) {
    case ' ': return VK_SPACE;
    case '\r':
    case '\n': return VK_RETURN;
    case '\t': return VK_TAB;
    case 8: return VK_BACK;
    case 0x1B: return VK_ESCAPE;
    default: return -1;
  }
}

// ---------------------------------------------------------------------------------------------
// Pumps.

namespace afx {

void SetThreadPump(PumpFn pump) { Thread().pump = pump; }
PumpFn ThreadPump() { return Thread().pump != nullptr ? Thread().pump : &DefaultPump; }

BOOL DefaultPump() {
  MSG m;
  if (!GetMessageA(&m, nullptr, 0, 0)) return FALSE;
  HWND top = m.hwnd != nullptr ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
  if (top != nullptr && DialogOf(top) != nullptr && IsDialogMessageA(top, &m)) return TRUE;
  TranslateMessage(&m);
  DispatchMessageA(&m);
  return TRUE;
}

ModalLoopScope::ModalLoopScope(HWND hwnd, PumpFn pump) {
  Thread().modal.push_back(ModalFrame{hwnd, ModalKind::Dialog, pump});
}

ModalLoopScope::~ModalLoopScope() {
  auto& m = Thread().modal;
  if (!m.empty()) m.pop_back();
}

PumpFn CurrentPump() {
  ThreadState& ts = Thread();
  if (!ts.modal.empty() && ts.modal.back().pump != nullptr) return ts.modal.back().pump;
  return ThreadPump();
}

}  // namespace afx
