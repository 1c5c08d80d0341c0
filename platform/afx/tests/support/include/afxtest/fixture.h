// The fixture of tests that drive windows and dialogs: a fresh system root, the virtual clock, and
// a scripted session whose failures become test failures; a recording window class that logs the
// messages it gets (a control's parent, to read the control's notifications back) and answers
// chosen notifications, to veto what a control asks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <utility>
#include <vector>

#include "afx/sim.h"
#include "afx/windows.h"
#include "win32/root.h"
#include "win32/time.h"

namespace afxtest {

// What a window of the recording class (RecordingClass) was sent, by window, and the answers it
// gives to WM_NOTIFY codes the test names.
struct Recorder {
  struct Entry {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT code = 0;       // WM_NOTIFY: the notification code, read while the record was live
    UINT_PTR from = 0;   // WM_NOTIFY: the sender's id
  };
  std::vector<Entry> log;
  std::vector<UINT> only;  // messages to record; empty records all
  // WM_NOTIFY answers by notification code (a non-zero answer vetoes a *CHANGING notification).
  std::vector<std::pair<UINT, LRESULT>> answers;

  bool Wants(UINT m) const;
  LRESULT AnswerFor(UINT code) const;
  std::vector<UINT> Messages(HWND hwnd = nullptr) const;
  // WM_COMMAND notification codes in order, as (control id, code).
  std::vector<std::pair<int, int>> Commands() const;
  // WM_NOTIFY codes in order, as (control id, code).
  std::vector<std::pair<int, UINT>> Notifications() const;
  // WM_HSCROLL and WM_VSCROLL in order, as (message, scroll code).
  std::vector<std::pair<UINT, int>> Scrolls() const;
  // Everything controls told their parent (WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL), in
  // order, one line each as Command, Notify, HScroll and VScroll below write them.
  std::vector<std::string> Told() const;
  void Clear() { log.clear(); }
};

// The lines of Recorder::Told.
std::string Command(int code);
std::string Notify(UINT code);
std::string HScroll(int code);
std::string VScroll(int code);

class UiTest : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root_;
  win32::ScopedVirtualClock clock_;
  Recorder rec;  // outlives the windows, which the session destroys at the end
  afx::sim::Session session_{[](const std::string& what) { ADD_FAILURE() << what; }};
};

// Registers "AfxTestWindow": a plain window that records into the recorder passed as the create
// parameter.
const char* RecordingClass();

// A visible top-level recording window (the parent of the controls a test makes).
HWND MakeRecordingParent(Recorder* recorder, int width = 400, int height = 300);

// Whether PELMO_UPDATE_PICTURES=1 asks the tests to store their pictures anew.
bool UpdatingPictures();
// Compares the window's picture with the stored PNG (or stores it when pictures are updated),
// and leaves the picture taken in the temporary folder under the name given.
void ExpectPicture(HWND hwnd, const std::filesystem::path& stored, const std::string& takenName);
// The same for a picture already taken (by a program of its own, say).
void ExpectPictureFile(const std::filesystem::path& taken, const std::filesystem::path& stored);

}  // namespace afxtest
