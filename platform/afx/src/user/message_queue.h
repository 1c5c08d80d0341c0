// Messages and the per-thread state of the window manager: sending, notifications, the queues
// with their timers, modal loops, focus and activation.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "afx/hooks.h"
#include "win32/sync.h"
#include "window_table.h"

namespace afx::detail {

// Messages. Send is SendMessageA; Notify* send a control's notification to its parent.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void NotifyCommand(HWND control, int code);
LRESULT NotifyParent(HWND control, NMHDR* header);
void Spied(Window& w, UINT message, WPARAM wParam, LPARAM lParam);

// Per-thread state.
struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  uint64_t due;
};
enum class InputKind { Posted, Mouse, Key };
struct QueuedMessage {
  MSG msg;
  InputKind kind;
};
struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
};
struct Queue {
  std::mutex m;
  std::condition_variable cv;
  std::deque<QueuedMessage> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  DWORD thread = 0;
};
enum class ModalKind { Dialog, MessageBox, Menu };
struct ModalFrame {
  HWND hwnd;
  ModalKind kind;
  PumpFn pump;
  bool scriptRan = false;
  int idleAfterEnd = 0;  // idle moments after the dialog was ended
};
struct ThreadState {
  DWORD id = 0;
  std::shared_ptr<Queue> queue;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  BYTE keys[256] = {};
  MSG last{};
  std::vector<ModalFrame> modal;
  std::function<void(HWND)> createHook;
  PumpFn pump = nullptr;
  int sendDepth = 0;
};
ThreadState& Thread();
std::shared_ptr<Queue> QueueOfThread(DWORD thread);
void ClearThreadTimers(HWND hwnd);
// Input events for the simulation: resolved to their window when they are taken from the queue.
void PostInput(const MSG& msg, InputKind kind);
bool HasPendingWork();
// The earliest due time of the thread's timers; false when it has none.
bool NextTimerDue(uint64_t* due);
void ClearThreadQueue();
int LastQuitCode();

// Focus and activation internals.
void DropFocusAndCaptureWithin(HWND hwnd);
void ActivateAfterLoss(HWND gone);

}  // namespace afx::detail
