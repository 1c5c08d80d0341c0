// What the class library (and the scripting of tests) needs of the window manager beyond the
// Windows interface: a hook on the next window created, notice of windows that are gone, and the
// registration of running message loops.
#pragma once

#include <functional>

#include "afx/winuser.h"

namespace afx {

// Runs `hook` with the next window the thread creates, before it receives any message.
void HookNextWindowCreate(std::function<void(HWND)> hook);
void UnhookWindowCreate();

// Called with every window after its WM_NCDESTROY, when its handle becomes invalid.
using WindowGoneFn = void (*)(HWND);
void AddWindowGoneListener(WindowGoneFn fn);
void RemoveWindowGoneListener(WindowGoneFn fn);

// Retrieves and processes one message of the thread's queue as a message loop does; returns
// FALSE when it took WM_QUIT.
using PumpFn = BOOL (*)();
// The loop that processes input outside of modal loops (the application's own loop). The default
// gives dialogs their keyboard interface (IsDialogMessage) and translates and dispatches the rest.
void SetThreadPump(PumpFn pump);
PumpFn ThreadPump();
BOOL DefaultPump();

// A modal loop announces itself for as long as it runs, so that scripted input is processed by its
// pump and its idle moments can run the test's script.
class ModalLoopScope {
 public:
  ModalLoopScope(HWND hwnd, PumpFn pump);
  ~ModalLoopScope();
  ModalLoopScope(const ModalLoopScope&) = delete;
  ModalLoopScope& operator=(const ModalLoopScope&) = delete;
};

// The pump of the innermost running modal loop, else the thread pump.
PumpFn CurrentPump();

// The screen: its size and its work area (default 1280 x 1024 with a 40-pixel task bar).
void SetScreen(SIZE size, RECT workArea);

}  // namespace afx
