// Where the window manager meets the simulation of a user (sim.cpp): the scripting hooks of the
// message loops, the records tests read (beeps, message boxes, menus, common dialogs), and menus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "afx/menus.h"
#include "afx/sim.h"
#include "window_table.h"

namespace afx::detail {

// The scripting hooks of the message loop (sim.cpp).
// Called when a GetMessage would wait: runs a script step and returns true when it did anything.
bool RunIdleScript();
bool SessionActive();
void ReportStall(const std::string& what);

// The script player of headless runs (script.cpp): called when the thread would wait, after the
// simulation's own script had nothing to do. Waiting: a "wait" line runs, for `waitMs` more.
enum class ScriptStep { Off, Ran, Waiting };
ScriptStep PlayScriptLine(uint32_t* waitMs);
// The script player's hook of Sleep (message.cpp): a thread whose last look at its queue found
// nothing and that now sleeps waits for input, as a modal loop that peeks and sleeps does; the
// player plays its next step there, once per look.
void PlayScriptAtSleep(DWORD milliseconds);
// Writes a message box shown to standard error while a player runs.
void NoteMessageBox(const std::string& caption, const std::string& text);

// Records for the tests: beeps, message boxes.
void RecordBeep();
void RecordMenu(afx::sim::MenuRecord record);
// The next scripted common dialog answer, the dialog recorded; false when none is queued.
bool TakeCommonDialogAnswer(afx::sim::CommonDialogRecord record, afx::sim::CommonDialogAnswer* answer);
size_t RecordMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
void SetMessageBoxAnswer(size_t index, int answer);
std::string CursorNameOf(HCURSOR cursor);

// Menus.
void RegisterMenuClass();
void ForgetWindowMenus(HWND hwnd);
// As a user picks the command from the window's menu bar: the menu messages, then WM_COMMAND
// posted; false when the command is not there or greyed.
bool ChooseFromMenuBar(HWND hwnd, UINT command);
// A window's menu bar worked on a live display: the drop-down of the bar item at the screen point
// (a click on the bar), or of the item with the mnemonic letter (Alt and the letter), tracked until
// the user chooses or leaves it; a bar item without a drop-down sends its command at once. False
// when nothing was there to open, or the display is headless.
bool TrackMenuBarAt(HWND hwnd, POINT screen);
bool TrackMenuBarKey(HWND hwnd, char ch);
// The scripted choice for a popup menu being shown (0 closes it); false when nothing is scripted.
bool RunMenuScript(HWND menuWindow, UINT* command);

}  // namespace afx::detail
