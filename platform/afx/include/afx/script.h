// Headless runs of a program from a script: the user's part played through the user simulation
// (afx/sim.h), one action a line, each when the program next waits for input.
//
// A program starts its player with StartFromEnvironment (the class library's AfxWinMain does):
// $PELMO_UI_SCRIPT names the script file; without it the script is empty, unless the windows are
// shown on an X display: then no player runs and the user works the windows. A script plays on a
// live display as it does headless. Lines, with numbers as
// decimal or 0x hexadecimal numbers and ids of the controls of the active window (its own
// descendants at any depth, a button inside a bar inside a view included, and pages of property
// sheets):
//
//   click ID           clicks the control
//   check ID 0|1       clicks the check box or radio button unless it is in that state already
//   check ID 0|1 ITEM  clicks the state box of the tree's item (the first whose text is ITEM, the
//                      rest of the line) until it shows its first (0) or second (1) state image
//   type ID TEXT       moves the focus to the control as Tab would and types TEXT (the rest of
//                      the line after one blank)
//   choose ID INDEX    chooses the item of the combo box or list box
//   select ID TEXT     chooses the item of the combo box or list box whose text is TEXT (the rest
//                      of the line), or clicks the tree's first item of that text
//   key NAME           presses a key: enter, esc, tab, space, up, down, left, right, home, end,
//                      pgup, pgdn, del, back, f1 ... f12, a letter or a digit, each optionally
//                      after alt+, ctrl+ or shift+ (alt+x, ctrl+shift+tab)
//   syscommand ID      the system menu's command ID to the active window (16, 0xF060 ...)
//   command ID         the command ID to the active window as a menu item or an accelerator
//                      gives it (WM_COMMAND, no control)
//   answer ok|cancel|yes|no|retry   queued for the next message box
//   file PATH          queued for the next file dialog: PATH chosen
//   file cancel        queued for the next file dialog: cancelled
//   folder PATH        queued for the next folder browser: PATH chosen
//   folder cancel      queued for the next folder browser: cancelled
//   render FILE.png    a picture of the active window
//   layout FILE        where the active window's shown controls are, a line each:
//                      "ID CLASS X Y WIDTH HEIGHT", the rectangle in the window's own coordinates
//                      (its picture's, and its X window's on a live display)
//   wait MS            lets MS milliseconds of real time pass while the program runs on
//   close              closes the active window as by its close box
//
// Blank lines and lines that begin with "#" are passed over. A message box is answered at once
// (with the queued answer, else its default button), so no line plays while one is shown.
// The program waits for input when its message loop has nothing to do, and also when it looked
// at its queue, found it empty and sleeps (a modal loop that peeks and sleeps): a line plays at
// either wait, so such a loop ends too.
//
// When the script is used up and the program waits for input, its active window is closed as by
// its close box, again at each wait; so a headless run always ends. A window that does not go
// after 20 closes is destroyed; a program that waits with no window left is told to quit.
//
// Each message box shown while a player runs is written to standard error as
// "message: CAPTION: TEXT" (line breaks of the text written as \n). A line that cannot be
// understood or played (an unknown action, a control the active window does not have, a hidden
// or disabled control, a picture that cannot be written) is written as "script: line N: WHY: LINE"
// and ends the run: the thread is told to quit with exit code 2, and the windows left are
// closed at the following waits.
#pragma once

#include <string>
#include <vector>

namespace afx::script {

// The exit code of a run that a bad line (or an unreadable script) ended.
inline constexpr int kBadScript = 2;

// Plays the lines of the text on the calling thread, from its next wait for input on. Every line
// is checked first: a line that cannot be understood ends the run before any line plays.
void Play(const std::string& text);
// Plays the file's lines; a file that cannot be read ends the run.
void PlayFile(const std::string& path);
// What a program does at its start: plays the file $PELMO_UI_SCRIPT names, or an empty script.
void StartFromEnvironment();
// Ends the player: the thread's waits are its own again.
void Stop();

bool Active();
// 0, or kBadScript once a bad line ended the run.
int ExitCode();
// The lines played so far.
int LinesPlayed();
// What the player wrote to standard error, in order.
std::vector<std::string> Notes();

}  // namespace afx::script
