// Shared state of the window manager: window classes, windows, per-thread queues and modal loops.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "afx/controls.h"
#include "afx/dialogs.h"
#include "afx/hooks.h"
#include "afx/menus.h"
#include "afx/sim.h"
#include "afx/wingdi.h"
#include "afx/winuser.h"
#include "win32/sync.h"

namespace afx::detail {

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;
  std::vector<BYTE> extra;
  bool system = false;
  int windows = 0;
};

// The state a control keeps beside its window; each control's procedure owns its kind.
class Control {
 public:
  virtual ~Control() = default;
};

// The dialog manager's state of a dialog window.
struct DialogState {
  HWND savedFocus = nullptr;
  UINT defId = IDOK;
  HFONT font = nullptr;
  bool ownsFont = false;
  bool ended = false;
  INT_PTR result = 0;
  HWND disabledOwner = nullptr;  // owner that the modal loop disabled; EndDialog enables it again
  int baseX = 6;
  int baseY = 13;
  bool messageBox = false;
  std::vector<int> buttons;  // a message box's buttons, and the one pressed by default
  int defaultButton = IDOK;
};

struct Window {
  HWND hwnd = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string text;
  HWND parent = nullptr;  // only for WS_CHILD windows
  HWND owner = nullptr;   // only for top-level windows
  std::vector<HWND> children;  // z-order, topmost first
  RECT rect{};                 // in the parent's client coordinates, or the screen's
  UINT_PTR id = 0;             // control id of a child, menu of a top-level window
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  DWORD thread = 0;
  HFONT font = nullptr;
  HICON iconBig = nullptr;
  HICON iconSmall = nullptr;
  HRGN region = nullptr;
  bool redraw = true;
  bool invalid = true;
  RECT normalRect{};  // placement before minimising or maximising
  int state = 0;      // 0 live, 1 being destroyed
  std::unique_ptr<Control> control;
  std::unique_ptr<DialogState> dialog;
  std::map<std::string, HANDLE> props;
  std::vector<std::pair<int, std::function<void(const MSG&)>>> spies;
  std::shared_ptr<void> scroll;  // scroll bar state of WS_HSCROLL / WS_VSCROLL windows
};

std::recursive_mutex& Lock();
// The window, live or being destroyed; null for anything else (sets ERROR_INVALID_WINDOW_HANDLE).
std::shared_ptr<Window> Get(HWND hwnd);
std::shared_ptr<Window> GetQuiet(HWND hwnd);
std::vector<HWND> TopLevels();  // z-order, topmost first
std::shared_ptr<WindowClass> FindClass(std::string_view name);
void RegisterSystemClasses();
void RegisterBuiltinClass(const char* name, WNDPROC proc, UINT style, int wndExtra, LPCSTR cursor);
void InitDesktop();
bool IsDesktop(HWND hwnd);
HWND DesktopHandle();

struct CreateParams {
  DWORD exStyle = 0;
  LPCSTR className = nullptr;
  LPCSTR windowName = nullptr;
  DWORD style = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  HWND parent = nullptr;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  LPVOID param = nullptr;
  // Runs on the new window before its first message.
  std::function<void(Window&)> init;
};
HWND CreateWindowImpl(const CreateParams& params);

// Geometry.
RECT NonClientInsets(const Window& w);
POINT ClientOriginOnScreen(HWND hwnd);
RECT WindowRectOnScreen(HWND hwnd);
RECT ClientRectOf(HWND hwnd);  // (0, 0, width, height)
RECT WorkArea();
SIZE ScreenSize();
void RestackTopLevel(HWND hwnd, HWND after);
// The window that a mouse event at a screen point goes to (disabled children pass it on to their
// parent), or null.
HWND HitWindow(POINT screen);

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

// Dialog manager internals.
DialogState* DialogOf(HWND hwnd);
HWND CreateDialogImpl(HINSTANCE instance, const afx::DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                      bool messageBox);
INT_PTR DialogBoxImpl(HINSTANCE instance, const afx::DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                      ModalKind kind);
// The nearest ancestor (or the window itself) that is a dialog, or null.
HWND DialogAncestor(HWND hwnd);
int MulDivRound(int a, int b, int c);
void DialogSetFocus(HWND dialog, HWND control);
bool IsPushButton(HWND hwnd);
void CheckDefaultButtons(HWND dialog, HWND newFocus);

// The scripting hooks of the message loop (sim.cpp).
// Called when a GetMessage would wait: runs a script step and returns true when it did anything.
bool RunIdleScript();
bool SessionActive();
void ReportStall(const std::string& what);

// Text helpers.
int CopyText(const std::string& text, char* buffer, size_t size);
bool EqualNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);
std::string StripMnemonic(std::string_view text);
char MnemonicOf(std::string_view text);
char ToUpperAnsi(char c);

// Records for the tests: beeps, message boxes.
void RecordBeep();
void RecordMenu(afx::sim::MenuRecord record);
// The next scripted common dialog answer, the dialog recorded; false when none is queued.
bool TakeCommonDialogAnswer(afx::sim::CommonDialogRecord record, afx::sim::CommonDialogAnswer* answer);
size_t RecordMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
void SetMessageBoxAnswer(size_t index, int answer);
std::string CursorNameOf(HCURSOR cursor);

// Clipboard text (edit controls).
std::string ClipboardText();
void SetClipboardText(const std::string& text);

// The controls' state as their painters and the simulation read it.
UINT ButtonPaintState(HWND hwnd);
HANDLE ButtonImage(HWND hwnd, UINT* type);
bool EditPaintState(HWND hwnd, size_t* selStart, size_t* selEnd, bool* focused, char* passwordChar);
HANDLE StaticImage(HWND hwnd, UINT* type);
// The static's image was loaded for it from a dialog template: it deletes it when destroyed.
void StaticOwnsImage(HWND hwnd);
bool ListBoxPaintState(HWND hwnd, std::vector<std::pair<std::string, bool>>* rows, int* top, int* itemHeight,
                       int* caret, bool* focused);
bool ComboPaintState(HWND hwnd, std::vector<std::string>* texts, int* cursel, int* hot, bool* dropped,
                     int* fieldHeight, int* itemHeight, bool* focused);

// Control procedures.
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);
void ClickWindowScrollBar(HWND hwnd, int hit, POINT screen);
// Where a scroll bar's parts lie along its length: the arrows' size, the thumb's start and size
// (0 when there is nothing to scroll).
void ScrollBarLayout(const SCROLLINFO& si, int length, int across, int* arrow, int* thumbStart, int* thumb);

// Menus.
void RegisterMenuClass();
void ForgetWindowMenus(HWND hwnd);
// As a user picks the command from the window's menu bar: the menu messages, then WM_COMMAND
// posted; false when the command is not there or greyed.
bool ChooseFromMenuBar(HWND hwnd, UINT command);
// The scripted choice for a popup menu being shown (0 closes it); false when nothing is scripted.
bool RunMenuScript(HWND menuWindow, UINT* command);

// The common controls (registered with the system classes).
void RegisterCommonControlClasses();

template <class T>
T* ControlOf(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  return w ? dynamic_cast<T*>(w->control.get()) : nullptr;
}

}  // namespace afx::detail
