// Headless runs from a script: each action of a script against a dialog, the end of a run when
// the script is used up, bad lines, and a program started with $PELMO_UI_SCRIPT.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "afx/afxwin.h"
#include "afx/commctrl.h"
#include "afx/render.h"
#include "afx/script.h"
#include "afxtest/fixture.h"

namespace afxtest {
namespace {

enum : int {
  kName = 100,
  kApply = 102,
  kBrowse = 103,
  kHidden = 104,
  kDisabled = 105,
  kRadio1 = 110,
  kRadio2 = 111,
  kCheck = 120,
  kCombo = 130,
  kList = 131,
  kAboutCommand = 16,
};

afx::DialogTemplate MakeForm(const char16_t* caption) {
  return afx::DialogTemplate{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
      .x = 10,
      .y = 10,
      .cx = 220,
      .cy = 130,
      .caption = caption,
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Edit", u"", kName, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 5, 100, 12},
          {u"Button", u"&Apply", kApply, BS_PUSHBUTTON | WS_TABSTOP, 115, 5, 45, 14},
          {u"Button", u"&Browse", kBrowse, BS_PUSHBUTTON | WS_TABSTOP, 165, 5, 45, 14},
          {u"Button", u"Hidden", kHidden, BS_PUSHBUTTON, 115, 22, 45, 14},
          {u"Button", u"Disabled", kDisabled, BS_PUSHBUTTON | WS_DISABLED, 165, 22, 45, 14},
          {u"Button", u"One", kRadio1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 25, 50, 10},
          {u"Button", u"Two", kRadio2, BS_AUTORADIOBUTTON, 7, 37, 50, 10},
          {u"Button", u"Check", kCheck, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 60, 25, 50, 10},
          {u"ComboBox", u"", kCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 7, 52, 80, 60},
          {u"ListBox", nullptr, kList, LBS_NOTIFY | WS_BORDER | WS_TABSTOP, 100, 52, 80, 40},
          {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 110, 110, 50, 14},
          {u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 165, 110, 50, 14},
      }};
}

const afx::DialogTemplate& Form() {
  static const afx::DialogTemplate t = MakeForm(u"Form");
  return t;
}

const afx::DialogTemplate& About() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
      .cx = 120,
      .cy = 40,
      .caption = u"About Form",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {{u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 60, 20, 50, 14}}};
  return t;
}

// What the dialogs did.
struct FormLog {
  std::vector<std::string> events;
  std::vector<int> answers;        // of the Apply button's message boxes
  std::vector<std::string> files;  // chosen with Browse, "-" for a cancelled dialog
  bool refuseClose = false;
};
FormLog* g_form = nullptr;

INT_PTR AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    g_form->events.push_back("about " + std::to_string(LOWORD(wParam)));
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

// The form's controls, as the form ends.
std::string Snapshot(HWND d) {
  return "name=" + afx::sim::Text(d, kName) + " check=" + std::to_string(afx::sim::CheckState(GetDlgItem(d, kCheck))) +
         " radio2=" + std::to_string(afx::sim::CheckState(GetDlgItem(d, kRadio2))) +
         " combo=" + std::to_string(afx::sim::ComboSelection(GetDlgItem(d, kCombo))) +
         " list=" + std::to_string(afx::sim::ListSelection(GetDlgItem(d, kList)));
}

INT_PTR FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      for (const char* item : {"Red", "Green", "Blue"}) {
        SendDlgItemMessageA(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendDlgItemMessageA(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      }
      ShowWindow(GetDlgItem(dialog, kHidden), SW_HIDE);
      return TRUE;
    case WM_SYSCOMMAND:
      if (wParam == kAboutCommand) {
        DialogBoxIndirectParamA(nullptr, &About(), dialog, AboutProc, 0);
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kApply:
          g_form->answers.push_back(MessageBoxA(dialog, "Apply the changes?\nAll of them", "Form", MB_OKCANCEL));
          return TRUE;
        case kBrowse: {
          char path[MAX_PATH] = {};
          OPENFILENAMEA ofn{};
          ofn.lStructSize = sizeof ofn;
          ofn.hwndOwner = dialog;
          ofn.lpstrFile = path;
          ofn.nMaxFile = MAX_PATH;
          ofn.Flags = OFN_NOVALIDATE;
          g_form->files.push_back(GetOpenFileNameA(&ofn) ? path : "-");
          return TRUE;
        }
        case IDOK:
        case IDCANCEL:
          g_form->events.push_back("form " + std::to_string(LOWORD(wParam)) + " " + Snapshot(dialog));
          if (!g_form->refuseClose) EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

class ScriptTest : public UiTest {
 protected:
  void SetUp() override { g_form = &log_; }
  void TearDown() override {
    afx::script::Stop();
    g_form = nullptr;
  }

  INT_PTR RunForm(const std::string& script) {
    afx::script::Play(script);
    return DialogBoxIndirectParamA(nullptr, &Form(), nullptr, FormProc, 0);
  }
  bool NoteHas(const std::string& text) const {
    for (const auto& n : afx::script::Notes())
      if (n == text) return true;
    return false;
  }

  FormLog log_;
};

TEST_F(ScriptTest, EachActionPlaysWhenTheProgramWaitsAndTheEndClosesTheForm) {
  const std::filesystem::path picture = std::filesystem::temp_directory_path() / "script_about.png";
  std::filesystem::remove(picture);
  const std::string script =
      "# fill in the form\n"
      "type 100 hello world\n"
      "check 120 1\n"
      "check 111 1\n"
      "check 120 1\n"
      "choose 130 1\n"
      "select 130 Blue\n"
      "choose 131 1\n"
      "\n"
      "answer cancel\n"
      "click 102\n"
      "click 102\n"
      "file /tmp/chosen file.txt\n"
      "click 0x67\n"
      "file cancel\n"
      "key alt+b\n"
      "syscommand 16\n"
      "render " +
      picture.string() +
      "\n"
      "key enter\n"
      "wait 40\n";
  const auto start = std::chrono::steady_clock::now();
  const INT_PTR result = RunForm(script);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  // After the last line the form was closed as by its close box.
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(log_.events,
            (std::vector<std::string>{"about 1", "form 2 name=hello world check=1 radio2=1 combo=2 list=1"}));
  EXPECT_EQ(afx::script::ExitCode(), 0);
  EXPECT_EQ(afx::script::LinesPlayed(), 18);
  EXPECT_GE(elapsed, std::chrono::milliseconds(40));
  // Two message boxes: the first takes the queued Cancel, the second its default button; each is
  // written out.
  EXPECT_EQ(log_.answers, (std::vector<int>{IDCANCEL, IDOK}));
  EXPECT_EQ(afx::script::Notes(), (std::vector<std::string>{"message: Form: Apply the changes?\\nAll of them",
                                                            "message: Form: Apply the changes?\\nAll of them"}));
  // The file dialogs: the chosen path (blanks and all), then alt+b's Browse cancelled.
  EXPECT_EQ(log_.files, (std::vector<std::string>{"/tmp/chosen file.txt", "-"}));
  // The picture is the about box's, the active window when the line played.
  HBITMAP about = afx::LoadPng(picture.string());
  ASSERT_NE(about, nullptr);
  BITMAP bm{};
  GetObjectA(about, sizeof bm, &bm);
  DeleteObject(about);
  RECT r{0, 0, 120, 40};
  HWND probe = CreateDialogIndirectParamA(nullptr, &About(), nullptr, AboutProc, 0);
  GetWindowRect(probe, &r);
  DestroyWindow(probe);
  EXPECT_EQ(bm.bmWidth, r.right - r.left);
  EXPECT_EQ(bm.bmHeight, r.bottom - r.top);
}

TEST_F(ScriptTest, WithoutLinesTheActiveWindowIsClosedAtEachWaitInnermostFirst) {
  // The about box opens from the script's only line; then both windows go, the about box first.
  EXPECT_EQ(RunForm("syscommand 16"), IDCANCEL);
  EXPECT_EQ(log_.events.size(), 2u);
  EXPECT_EQ(log_.events[0], "about 2");
  EXPECT_EQ(log_.events[1].substr(0, 6), "form 2");
  EXPECT_EQ(afx::script::LinesPlayed(), 1);

  // An empty script closes the form at its first wait.
  log_.events.clear();
  EXPECT_EQ(RunForm(""), IDCANCEL);
  EXPECT_EQ(log_.events.size(), 1u);
  EXPECT_EQ(afx::script::ExitCode(), 0);
}

TEST_F(ScriptTest, AWindowThatWillNotCloseIsDestroyedInTheEnd) {
  log_.refuseClose = true;
  EXPECT_EQ(RunForm(""), -1);
  // Closed 19 times as by its close box, then destroyed.
  EXPECT_EQ(log_.events.size(), 19u);
  EXPECT_EQ(afx::script::Notes(),
            (std::vector<std::string>{"script: the active window does not close; it is destroyed"}));
}

TEST_F(ScriptTest, ABadLineEndsTheRunWithItsNumber) {
  struct Case {
    const char* script;
    const char* note;
    const char* name;  // the edit's text when the run ended: lines before a bad line played, or not
  } cases[] = {
      // Lines that cannot be understood end the run before any line plays.
      {"type 100 abc\nfrobnicate 3\n", "script: line 2: unknown action frobnicate: frobnicate 3", ""},
      {"type 100 abc\ncheck 120 2\n", "script: line 2: a check state is 0 or 1: check 120 2", ""},
      {"type 100 abc\nclick\n", "script: line 2: click takes 1 argument: click", ""},
      {"type 100 abc\nclick twelve\n", "script: line 2: not a number: twelve: click twelve", ""},
      {"type 100 abc\nkey hyper+x\n", "script: line 2: no such key: hyper+x: key hyper+x", ""},
      {"type 100 abc\nanswer maybe\n", "script: line 2: an answer is ok, cancel, yes, no or retry: answer maybe", ""},
      {"type 100 abc\nclose now\n", "script: line 2: close takes 0 arguments: close now", ""},
      // Lines that cannot be played end the run where they stand.
      {"type 100 abc\n\nclick 999\n", "script: line 3: the active window has no control 999: click 999", "abc"},
      {"type 100 abc\nclick 104\n", "script: line 2: control 104 is hidden: click 104", "abc"},
      {"type 100 abc\nclick 105\n", "script: line 2: control 105 is disabled: click 105", "abc"},
      {"type 100 abc\nchoose 102 0\n", "script: line 2: control 102 is no combo box or list box: choose 102 0", "abc"},
      {"type 100 abc\nchoose 130 3\n", "script: line 2: control 130 has 3 items: choose 130 3", "abc"},
      {"type 100 abc\nselect 130 Purple\n", "script: line 2: control 130 has no item Purple: select 130 Purple", "abc"},
      {"type 100 abc\ncheck 111 1\ncheck 111 0\n", "script: line 3: control 111 did not take the state: check 111 0",
       "abc"},
      {"type 100 abc\nrender /nonexistent/folder/x.png\n",
       "script: line 2: the picture cannot be written: render /nonexistent/folder/x.png", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    log_.events.clear();
    afx::script::Play(c.script);
    // The thread is told to quit, which ends the modal loop; the form reads its edit as it goes.
    const INT_PTR r = DialogBoxIndirectParamA(
        nullptr, &Form(), nullptr,
        [](HWND d, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
          if (m == WM_DESTROY) g_form->events.push_back("destroyed name=" + afx::sim::Text(d, kName));
          return FormProc(d, m, w, l);
        },
        0);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(afx::script::ExitCode(), afx::script::kBadScript);
    EXPECT_EQ(afx::script::Notes(), (std::vector<std::string>{c.note}));
    EXPECT_EQ(log_.events, (std::vector<std::string>{std::string("destroyed name=") + c.name}));
    // The quit message that ended the run.
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(afx::script::kBadScript));
  }
}

TEST_F(ScriptTest, AnUnreadableScriptEndsTheRun) {
  afx::script::PlayFile("/nonexistent/script.txt");
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &Form(), nullptr, FormProc, 0), -1);
  EXPECT_EQ(afx::script::Notes(), (std::vector<std::string>{"script: cannot read the script /nonexistent/script.txt"}));
  EXPECT_EQ(afx::script::ExitCode(), afx::script::kBadScript);
}

// A program of the class library: its application runs the form; AfxWinMain plays the script
// that $PELMO_UI_SCRIPT names.
class CFormApp : public CWinApp {
 public:
  INT_PTR result = 0;
  BOOL InitInstance() override {
    result = DialogBoxIndirectParamA(nullptr, &Form(), nullptr, FormProc, 0);
    return FALSE;
  }
  int ExitInstance() override { return 7; }
};

TEST_F(ScriptTest, AProgramPlaysTheScriptItsEnvironmentNames) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "script_test_program.txt";
  struct Case {
    const char* script;
    int exitCode;
    INT_PTR result;
    size_t events;
  } cases[] = {
      {"type 100 from the environment\nclick 1\n", 7, IDOK, 1},
      {"type 100 from the environment\nclick 4711\n", afx::script::kBadScript, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    log_.events.clear();
    std::ofstream(file) << c.script;
    ASSERT_EQ(setenv("PELMO_UI_SCRIPT", file.c_str(), 1), 0);
    CFormApp app;
    const int code = AfxWinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
    unsetenv("PELMO_UI_SCRIPT");
    EXPECT_EQ(code, c.exitCode);
    EXPECT_EQ(app.result, c.result);
    EXPECT_EQ(log_.events.size(), c.events);
    if (c.events == 1) {
      EXPECT_EQ(log_.events[0], "form 1 name=from the environment check=0 radio2=0 combo=-1 list=-1");
    }
    EXPECT_FALSE(afx::script::Active());  // the program's end ends its player
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  std::filesystem::remove(file);
}

// A window that waits as an error message does: shown modeless, with a loop that looks at the
// queue, handles what is there and sleeps, until the window is hidden. The loop is bounded by five
// seconds of real time so that a failure ends the test. Whether the window was hidden.
bool WaitWhileShown(HWND window) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (IsWindow(window) && IsWindowVisible(window)) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      if (m.message == WM_QUIT) return false;
      GetMessageA(&m, nullptr, 0, 0);
      if (!IsDialogMessageA(window, &m)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
    }
    Sleep(10);
  }
  return true;
}

INT_PTR HidingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    g_form->events.push_back("hidden by " + std::to_string(LOWORD(wParam)));
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
  }
  return FALSE;
}

TEST_F(ScriptTest, ALoopThatPeeksAndSleepsPlaysTheLinesAndEnds) {
  struct Case {
    const char* script;
    const char* event;
  } cases[] = {
      {"click 1\n", "hidden by 1"},
      {"wait 20\nkey esc\n", "hidden by 2"},
      {"", "hidden by 2"},  // the script used up: closed as by its close box
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    log_.events.clear();
    afx::script::Play(c.script);
    HWND waiting = CreateDialogIndirectParamA(nullptr, &About(), nullptr, HidingProc, 0);
    ASSERT_NE(waiting, nullptr);
    ShowWindow(waiting, SW_SHOW);
    EXPECT_TRUE(WaitWhileShown(waiting));
    EXPECT_EQ(log_.events, (std::vector<std::string>{c.event}));
    EXPECT_EQ(afx::script::ExitCode(), 0);
    DestroyWindow(waiting);
  }
  // A sleep that follows a message, not an empty look at the queue, plays nothing.
  afx::script::Play("click 1\n");
  PostMessageA(nullptr, WM_NULL, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  Sleep(10);
  EXPECT_EQ(afx::script::LinesPlayed(), 0);
}

enum : int { kTree = 200 };

const afx::DialogTemplate& TreeForm() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
      .cx = 160,
      .cy = 100,
      .caption = u"Tree",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {{u"SysTreeView32", u"", kTree,
                 TVS_CHECKBOXES | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP, 7, 7,
                 146, 70},
                {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 103, 80, 50, 14}}};
  return t;
}

std::string TreeChecks(HWND tree) {
  std::string checks;
  for (auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item != nullptr;
       item = reinterpret_cast<HTREEITEM>(
           SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item))))
    checks += std::to_string(SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_STATEIMAGEMASK) >> 12);
  return checks;
}

INT_PTR TreeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    HWND tree = GetDlgItem(dialog, kTree);
    TVINSERTSTRUCTA insert{};
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    char front[] = "Front", image[] = "Image Settings", back[] = "Back";
    insert.item.pszText = front;
    auto parent = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    insert.hParent = parent;
    insert.item.pszText = image;
    SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    insert.hParent = TVI_ROOT;
    insert.item.pszText = back;
    SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert));
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    HWND tree = GetDlgItem(dialog, kTree);
    char text[64] = {};
    TVITEMA selected{};
    selected.mask = TVIF_TEXT;
    selected.hItem = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    selected.pszText = text;
    selected.cchTextMax = sizeof text;
    if (selected.hItem != nullptr) SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&selected));
    g_form->events.push_back(TreeChecks(tree) + " " + text);
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

TEST_F(ScriptTest, ATreesBoxesAreCheckedByTheirItemsText) {
  struct Case {
    const char* script;
    const char* checks;  // the state image of each item as the dialog ends
    const char* note;
  } cases[] = {
      {"check 200 1 Image Settings\ncheck 200 1 Back\ncheck 200 0 Back\ncheck 200 1 Front\nselect 200 Image Settings\n"
       "click 1\n",
       "221 Image Settings", nullptr},
      {"check 200 1 Sides\n", "111", "script: line 1: control 200 has no item Sides: check 200 1 Sides"},
      {"check 1 1 Front\n", "111", "script: line 1: control 1 has no item Front: check 1 1 Front"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    log_.events.clear();
    afx::script::Play(c.script);
    DialogBoxIndirectParamA(nullptr, &TreeForm(), nullptr, TreeProc, 0);
    if (c.note == nullptr) {
      EXPECT_EQ(log_.events, (std::vector<std::string>{c.checks}));
      EXPECT_TRUE(afx::script::Notes().empty());
    } else {
      EXPECT_EQ(afx::script::Notes(), (std::vector<std::string>{c.note}));
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      }
    }
  }
}

}  // namespace
}  // namespace afxtest
