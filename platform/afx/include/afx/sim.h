// Driving windows as a user would, for tests: clicks, typing, keys, choices in lists; scripted
// modal dialogs and message boxes; and reading the windows' state back.
//
// Input goes through the thread's message queue exactly as real input would (so pre-translation,
// dialog keys and the controls' own handling all take part) and is then processed at once by the
// innermost running message loop's pump, so that each call's effect is visible when it returns.
//
// Modal loops (DialogBox, the class library's DoModal, MessageBox) call the script whenever they
// have nothing left to do: a message box takes the next scripted answer (or its default button),
// a dialog runs the next queued action with its window. Inside a Session, a modal loop that goes
// idle with no action left, or a message loop that would wait for ever, reports a failure and
// ends instead of hanging.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "afx/dialogs.h"
#include "afx/wingdi.h"
#include "afx/winuser.h"

namespace afx::sim {

// A scripted test session: clears the scripts and records, sets the failure reporter, and at the
// end destroys every window the thread still has.
class Session {
 public:
  explicit Session(std::function<void(const std::string&)> reportFailure = nullptr);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};
bool InSession();
// Reports a script failure through the session's reporter (stderr outside a session).
void Fail(const std::string& what);

// Modal scripts.
void OnModal(std::function<void(HWND dialog)> action);
size_t PendingModalActions();
void AnswerMessageBox(int button);
size_t PendingMessageBoxAnswers();
struct MessageBoxRecord {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
  int answer;
};
const std::vector<MessageBoxRecord>& MessageBoxes();
void ClearMessageBoxes();

// Popup menus (TrackPopupMenu): each one shown takes the next scripted choice, a command (which
// must be enabled to be chosen; its submenus are opened on the way, and a greyed submenu does not
// open) or 0 to close the menu. An
// unscripted menu closes with nothing chosen. Every menu shown is recorded with its items.
void ChooseMenuCommand(UINT command);
// Runs with the menu's window while it is shown (a test can take its picture) and returns the choice.
void OnMenu(std::function<UINT(HWND menuWindow)> action);
// What the user does while the menu is shown, for an OnMenu action. A menu that one of them ended
// closes when the action returns, whatever the action answers.
// The cursor moves to the screen point: the menu's owner gets WM_ENTERIDLE (MSGF_MENU, the menu's
// window), and a mouse click then waiting in the queue for a window outside the menu (one the
// owner posted, say) ends the menu. False when the menu has ended.
bool MoveCursorInMenu(HWND menuWindow, POINT screen);
// A click at the window's client point, outside the menu: it ends the menu and waits in the
// queue, handled by that window once the menu has closed.
void ClickOutsideMenu(HWND menuWindow, HWND target, POINT client);
// A character typed in the menu: an item whose text has it as mnemonic letter, else the one the
// owner names in its answer to WM_MENUCHAR with MNC_EXECUTE, is chosen (MNC_CLOSE closes the menu).
// The command chosen; 0 when none (a popup item opens its submenu instead).
UINT TypeInMenu(HWND menuWindow, char ch);
size_t PendingMenuChoices();
struct MenuItemRecord {
  UINT id = 0;
  std::string text;
  bool grayed = false;
  bool checked = false;
  bool separator = false;
  bool popup = false;
  bool ownerDrawn = false;
  ULONG_PTR data = 0;
  int level = 0;  // 0 for the menu's own items, 1 for those of its submenus ...
};
struct MenuRecord {
  HWND owner = nullptr;
  POINT position{0, 0};
  std::vector<MenuItemRecord> items;
  UINT chosen = 0;
  UINT refused = 0;  // a scripted command that was greyed or missing
};
const std::vector<MenuRecord>& Menus();
void ClearMenus();
// Picks a command from the window's menu bar as a user would (WM_INITMENU, WM_INITMENUPOPUP,
// then WM_COMMAND) and processes it; false when the command is missing or greyed.
bool MenuCommand(HWND hwnd, UINT command);

// Common dialogs (GetOpenFileName, GetSaveFileName, ChooseFont, SHBrowseForFolder): each one shown
// takes the next scripted answer. An unscripted one inside a session is a failure and is cancelled.
struct CommonDialogAnswer {
  enum Kind { Ok, Cancel, Error } kind = Ok;
  std::vector<std::string> paths;  // the chosen files (several for a multi-select list) or folder
  LOGFONTA font{};
  COLORREF color = 0;
  DWORD error = 0;  // CommDlgExtendedError's code for Error
};
void AnswerFileDialog(std::vector<std::string> paths);
void AnswerFolderDialog(const std::string& path);
void AnswerFontDialog(const LOGFONTA& font, COLORREF color = 0);
void CancelCommonDialog();
void FailCommonDialog(DWORD error);
size_t PendingCommonDialogAnswers();
struct CommonDialogRecord {
  std::string kind;  // "open", "save", "font", "folder"
  HWND owner = nullptr;
  std::string title;
  std::string initialDir;
  std::string initialFile;
  std::string filter;  // a file dialog's filter, its pairs joined with '|'
  DWORD flags = 0;
};
const std::vector<CommonDialogRecord>& CommonDialogs();

// Modifier keys held during a key press.
enum Modifiers : UINT { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };

// Mouse. Points are in the window's client coordinates; the default is the window's centre.
void Click(HWND hwnd);
void ClickAt(HWND hwnd, POINT client, UINT modifiers = None);
void DoubleClick(HWND hwnd);
void DoubleClickAt(HWND hwnd, POINT client);
void RightClick(HWND hwnd);
void RightClickAt(HWND hwnd, POINT client);
void MouseMove(HWND hwnd, POINT client, UINT buttons = 0);
void MouseDown(HWND hwnd, POINT client, bool right = false);
void MouseUp(HWND hwnd, POINT client, bool right = false);
void Drag(HWND hwnd, POINT from, POINT to, int steps = 4);

// Keyboard.
void PressKey(UINT virtualKey, UINT modifiers = None);
// Turns the mouse wheel by `delta` (WHEEL_DELTA a notch, positive away from the user); as on
// Windows the window that has the focus gets it.
void Wheel(int delta);
// Types the characters into the window that has the focus.
void Type(std::string_view text);
// Moves the focus to the window as Tab would (an edit's text becomes selected), then types.
void TypeInto(HWND hwnd, std::string_view text);
// Pastes the text through the clipboard with the edit's own paste command (not the keyboard).
void Paste(HWND hwnd, std::string_view text);
// Moves the focus to the window as Tab would.
void Focus(HWND hwnd);

// Choices.
void ChooseComboItem(HWND combo, int index);
bool ChooseComboText(HWND combo, std::string_view text);
void ChooseListItem(HWND list, int index);
void DoubleClickListItem(HWND list, int index);
// The close box of a top-level window.
void Close(HWND hwnd);

// Processes everything waiting in the queue (timers that are due included).
void Pump();
// Moves the virtual clock on and delivers the timers that become due on the way.
void AdvanceTime(uint32_t ms);

// Reading back.
std::string Text(HWND hwnd);
std::string Text(HWND dialog, int id);
int CheckState(HWND button);
bool Enabled(HWND hwnd);
bool Visible(HWND hwnd);
HWND FocusedWindow();
std::vector<std::pair<std::string, LPARAM>> ComboItems(HWND combo);
int ComboSelection(HWND combo);
std::vector<std::string> ListItems(HWND list);
int ListSelection(HWND list);
// The name of the cursor shape last set ("cursor:arrow", "cursor:wait", ...).
std::string CurrentCursor();
// How many times something beeped (refused input, a disabled default button ...).
int Beeps();
// The first descendant whose text (without '&') equals the text, or null.
HWND FindChildByText(HWND parent, std::string_view text);
// Every top-level window of the thread, in z-order.
std::vector<HWND> TopLevelWindows();
// A textual tree of the window and its descendants (every top-level window when null).
std::string Dump(HWND root = nullptr);

// Records the messages that reach a window's procedure (sent or dispatched).
class Spy {
 public:
  explicit Spy(HWND hwnd);
  ~Spy();
  Spy(const Spy&) = delete;
  Spy& operator=(const Spy&) = delete;
  const std::vector<MSG>& Messages() const { return messages_; }
  // Only the given messages, in order.
  std::vector<MSG> Only(std::initializer_list<UINT> kinds) const;
  void Clear() { messages_.clear(); }

 private:
  HWND hwnd_;
  int token_;
  std::vector<MSG> messages_;
};

}  // namespace afx::sim
