// Dialogs: templates in dialog units, modal loops run by script, modeless dialogs, the dialog
// manager's keys, message boxes, and templates found in module resources.
#include "afxtest/fixture.h"
#include "win32/modules.h"

namespace afxtest {
namespace {

using Dialogs = UiTest;

enum : int { kName = 100, kNameLabel = 101, kApply = 102, kRadio1 = 110, kRadio2 = 111, kRadio3 = 112, kCheck = 120 };

const afx::DialogTemplate& Form() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
      .x = 10,
      .y = 10,
      .cx = 200,
      .cy = 100,
      .caption = u"Form",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Static", u"&Name:", kNameLabel, SS_LEFT, 7, 7, 40, 8},
          {u"Edit", u"", kName, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 50, 5, 80, 12},
          {u"Button", u"&Apply", kApply, BS_PUSHBUTTON | WS_TABSTOP, 140, 5, 50, 14},
          {u"Button", u"One", kRadio1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 30, 50, 10},
          {u"Button", u"Two", kRadio2, BS_AUTORADIOBUTTON, 7, 42, 50, 10},
          {u"Button", u"Three", kRadio3, BS_AUTORADIOBUTTON, 7, 54, 50, 10},
          {u"Button", u"Check", kCheck, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 70, 30, 50, 10},
          {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 90, 80, 50, 14},
          {u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 145, 80, 50, 14},
      }};
  return t;
}

// What the dialog procedure saw.
struct DialogLog {
  std::vector<std::pair<int, int>> commands;
  int initDialogs = 0;
  LPARAM initParam = 0;
  bool endOnCommand = true;
  bool initReturnsFalse = false;
};
DialogLog* g_log = nullptr;

INT_PTR FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      ++g_log->initDialogs;
      g_log->initParam = lParam;
      return g_log->initReturnsFalse ? FALSE : TRUE;
    case WM_COMMAND:
      g_log->commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
      if (g_log->endOnCommand && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

class DialogTest : public UiTest {
 protected:
  void SetUp() override { g_log = &log_; }
  void TearDown() override { g_log = nullptr; }
  DialogLog log_;
  HWND Owner() {
    if (owner_ == nullptr)
      owner_ = CreateWindowExA(0, RecordingClass(), "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 600, 400,
                               nullptr, nullptr, nullptr, &rec);
    return owner_;
  }
  HWND owner_ = nullptr;
};

TEST_F(DialogTest, TemplateGeometryIsInDialogUnits) {
  HWND dialog = CreateDialogIndirectParamA(nullptr, &Form(), nullptr, FormProc, 42);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(log_.initDialogs, 1);
  EXPECT_EQ(log_.initParam, 42);
  RECT client;
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, 300);   // 200 units of 6/4 pixels
  EXPECT_EQ(client.bottom, 163);  // 100 units of 13/8 pixels, rounded
  RECT r;
  GetWindowRect(GetDlgItem(dialog, kName), &r);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  EXPECT_EQ(r.left - origin.x, 75);
  EXPECT_EQ(r.top - origin.y, 8);
  EXPECT_EQ(r.right - r.left, 120);
  EXPECT_EQ(r.bottom - r.top, 20);
  RECT units{4, 8, 8, 16};
  ASSERT_TRUE(MapDialogRect(dialog, &units));
  EXPECT_EQ(units.left, 6);
  EXPECT_EQ(units.top, 13);
  EXPECT_EQ(units.right, 12);
  EXPECT_EQ(units.bottom, 26);
  EXPECT_EQ(afx::sim::Text(dialog), "Form");
  // WM_INITDIALOG answered TRUE: the first control with a tab stop has the focus.
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kName));
  LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
  EXPECT_EQ(HIWORD(def), DC_HASDEFID);
  EXPECT_EQ(LOWORD(def), IDOK);
  EXPECT_NE(SendMessageA(dialog, WM_GETFONT, 0, 0), 0);
  DestroyWindow(dialog);
}

TEST_F(DialogTest, ModalDialogRunsByScriptAndGivesItsOwnerBack) {
  HWND owner = Owner();
  bool ownerWasDisabled = false;
  afx::sim::OnModal([&](HWND dialog) {
    ownerWasDisabled = !IsWindowEnabled(owner);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(GetActiveWindow(), dialog);
    afx::sim::TypeInto(GetDlgItem(dialog, kName), "Hello");
    EXPECT_EQ(afx::sim::Text(dialog, kName), "Hello");
    afx::sim::Click(GetDlgItem(dialog, IDOK));
  });
  INT_PTR r = DialogBoxIndirectParamA(nullptr, &Form(), owner, FormProc, 0);
  EXPECT_EQ(r, IDOK);
  EXPECT_TRUE(ownerWasDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(afx::sim::TopLevelWindows(), std::vector<HWND>{owner});  // the dialog is gone
  EXPECT_EQ(log_.commands.back(), (std::pair<int, int>{IDOK, BN_CLICKED}));
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
  afx::sim::OnModal([](HWND) { afx::sim::PressKey(VK_RETURN); });
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &Form(), Owner(), FormProc, 0), IDOK);
  afx::sim::OnModal([](HWND) { afx::sim::PressKey(VK_ESCAPE); });
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &Form(), Owner(), FormProc, 0), IDCANCEL);
  // Enter on a focused push button presses that button, not the default one.
  log_.endOnCommand = false;
  afx::sim::OnModal([](HWND dialog) {
    afx::sim::Focus(GetDlgItem(dialog, kApply));
    EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, kApply), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongA(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    afx::sim::PressKey(VK_RETURN);
    EndDialog(dialog, 5);
  });
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &Form(), Owner(), FormProc, 0), 5);
  EXPECT_EQ(log_.commands.back(), (std::pair<int, int>{kApply, BN_CLICKED}));
}

TEST_F(DialogTest, DisabledDefaultAndCancelButtonsRefuseTheirKeys) {
  log_.endOnCommand = false;
  afx::sim::OnModal([&](HWND dialog) {
    EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
    int beeps = afx::sim::Beeps();
    afx::sim::PressKey(VK_RETURN);
    afx::sim::PressKey(VK_ESCAPE);
    EXPECT_EQ(afx::sim::Beeps(), beeps + 2);
    log_.commands.clear();
    // DM_SETDEFID moves Enter to another button.
    SendMessageA(dialog, DM_SETDEFID, kApply, 0);
    afx::sim::Focus(GetDlgItem(dialog, kName));
    afx::sim::PressKey(VK_RETURN);
    EndDialog(dialog, 0);
  });
  DialogBoxIndirectParamA(nullptr, &Form(), Owner(), FormProc, 0);
  std::vector<std::pair<int, int>> clicks;
  for (auto c : log_.commands)
    if (c.second == BN_CLICKED) clicks.push_back(c);
  EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{kApply, BN_CLICKED}}));
}

TEST_F(DialogTest, TabMovesThroughTabStopsAndSelectsEditText) {
  log_.endOnCommand = false;
  afx::sim::OnModal([](HWND dialog) {
    SetDlgItemTextA(dialog, kName, "abc");
    EnableWindow(GetDlgItem(dialog, kApply), FALSE);  // skipped
    afx::sim::Focus(GetDlgItem(dialog, kName));
    DWORD start = 9, end = 9;
    SendDlgItemMessageA(dialog, kName, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);
    afx::sim::PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kRadio1));
    afx::sim::PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kCheck));
    afx::sim::PressKey(VK_TAB);
    afx::sim::PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
    afx::sim::PressKey(VK_TAB);  // wraps around
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kName));
    afx::sim::PressKey(VK_TAB, afx::sim::Shift);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));
    EndDialog(dialog, 0);
  });
  DialogBoxIndirectParamA(nullptr, &Form(), Owner(), FormProc, 0);
}

TEST_F(DialogTest, ArrowKeysMoveAndCheckWithinARadioGroup) {
  log_.endOnCommand = false;
  afx::sim::OnModal([&](HWND dialog) {
    CheckRadioButton(dialog, kRadio1, kRadio3, kRadio1);
    afx::sim::Focus(GetDlgItem(dialog, kRadio1));
    afx::sim::PressKey(VK_DOWN);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kRadio2));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kRadio2), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kRadio1), BST_UNCHECKED);
    afx::sim::PressKey(VK_DOWN);
    afx::sim::PressKey(VK_DOWN);  // the group wraps; the check box is another group
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kRadio1));
    EXPECT_EQ(IsDlgButtonChecked(dialog, kRadio1), BST_CHECKED);
    EndDialog(dialog, 0);
  });
  DialogBoxIndirectParamA(nullptr, &Form(), Owner(), FormProc, 0);
  EXPECT_EQ(std::count(log_.commands.begin(), log_.commands.end(), std::pair<int, int>{kRadio2, BN_CLICKED}), 1);
}

TEST_F(DialogTest, AltLetterActsOnTheMnemonic) {
  log_.endOnCommand = false;
  afx::sim::OnModal([&](HWND dialog) {
    afx::sim::Focus(GetDlgItem(dialog, kCheck));
    afx::sim::PressKey('A', afx::sim::Alt);  // "&Apply"
    EXPECT_EQ(log_.commands.back(), (std::pair<int, int>{kApply, BN_CLICKED}));
    afx::sim::PressKey('N', afx::sim::Alt);  // the label "&Name:" gives the focus to the edit after it
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kName));
    int beeps = afx::sim::Beeps();
    afx::sim::PressKey('Q', afx::sim::Alt);  // no such mnemonic
    EXPECT_EQ(afx::sim::Beeps(), beeps + 1);
    EndDialog(dialog, 0);
  });
  DialogBoxIndirectParamA(nullptr, &Form(), Owner(), FormProc, 0);
}

TEST_F(DialogTest, CloseBoxCancels) {
  afx::sim::OnModal([](HWND dialog) { afx::sim::Close(dialog); });
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &Form(), Owner(), FormProc, 0), IDCANCEL);
}

TEST_F(DialogTest, EndDialogDuringInitialisationNeverShowsTheDialog) {
  static bool shown;
  shown = false;
  DLGPROC proc = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_INITDIALOG) EndDialog(dialog, 77);
    if (message == WM_SHOWWINDOW) shown = true;
    return FALSE;
  };
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &Form(), Owner(), proc, 0), 77);
  EXPECT_FALSE(shown);
  EXPECT_TRUE(IsWindowEnabled(Owner()));
}

TEST_F(DialogTest, NestedModalDialogsKeepTheirOwnersDisabled) {
  HWND owner = Owner();
  afx::sim::OnModal([&](HWND outer) {
    afx::sim::OnModal([&](HWND inner) {
      EXPECT_FALSE(IsWindowEnabled(owner));
      EXPECT_FALSE(IsWindowEnabled(outer));
      EXPECT_EQ(GetWindow(inner, GW_OWNER), outer);
      afx::sim::Click(GetDlgItem(inner, IDCANCEL));
    });
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &Form(), outer, FormProc, 0), IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(outer));
    EXPECT_EQ(GetActiveWindow(), outer);
    afx::sim::PressKey(VK_RETURN);
  });
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, &Form(), owner, FormProc, 0), IDOK);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, AnOwnerDisabledBeforeStaysDisabledAfter) {
  HWND owner = Owner();
  EnableWindow(owner, FALSE);
  afx::sim::OnModal([](HWND) { afx::sim::PressKey(VK_ESCAPE); });
  DialogBoxIndirectParamA(nullptr, &Form(), owner, FormProc, 0);
  EXPECT_FALSE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, ModelessDialogPumpedByPeekMessage) {
  log_.endOnCommand = false;
  afx::DialogTemplate t = Form();
  t.style |= WS_VISIBLE;
  HWND dialog = CreateDialogIndirectParamA(nullptr, &t, Owner(), FormProc, 0);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_TRUE(IsWindowEnabled(Owner()));  // modeless: the owner stays usable
  HWND edit = GetDlgItem(dialog, kName);
  SetFocus(edit);
  PostMessageA(edit, WM_CHAR, 'x', 1);
  PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 1);
  MSG m;
  int n = 0;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    ++n;
    if (!IsDialogMessageA(dialog, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  EXPECT_EQ(n, 2);
  EXPECT_EQ(afx::sim::Text(edit), "x");
  EXPECT_EQ(log_.commands.back(), (std::pair<int, int>{IDOK, BN_CLICKED}));
  // EndDialog on a modeless dialog hides it.
  EndDialog(dialog, IDOK);
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_FALSE(IsWindowVisible(dialog));
  DestroyWindow(dialog);
}

TEST_F(DialogTest, DialogTemplatesComeFromTheModulesResources) {
  static const win32::ModuleResources resources{{}, {{RT_DIALOG, 200, &Form(), sizeof(afx::DialogTemplate)}}, nullptr};
  HMODULE program = GetModuleHandleA(nullptr);
  win32::RegisterModuleResources(program, &resources);
  afx::sim::OnModal([](HWND) { afx::sim::PressKey(VK_RETURN); });
  EXPECT_EQ(DialogBoxParamA(program, MAKEINTRESOURCEA(200), Owner(), FormProc, 0), IDOK);
  EXPECT_EQ(DialogBoxParamA(program, MAKEINTRESOURCEA(201), Owner(), FormProc, 0), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(CreateDialogParamA(program, MAKEINTRESOURCEA(201), Owner(), FormProc, 0), nullptr);
  win32::RegisterModuleResources(program, nullptr);
}

TEST_F(DialogTest, DialogItemHelpers) {
  HWND dialog = CreateDialogIndirectParamA(nullptr, &Form(), nullptr, FormProc, 0);
  EXPECT_TRUE(SetDlgItemInt(dialog, kName, static_cast<UINT>(-42), TRUE));
  BOOL ok = FALSE;
  EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, kName, &ok, TRUE)), -42);
  EXPECT_TRUE(ok);
  SetDlgItemTextA(dialog, kName, " 12 ");
  EXPECT_EQ(GetDlgItemInt(dialog, kName, &ok, FALSE), 12u);
  EXPECT_TRUE(ok);
  SetDlgItemTextA(dialog, kName, "12x");
  EXPECT_EQ(GetDlgItemInt(dialog, kName, &ok, FALSE), 0u);
  EXPECT_FALSE(ok);
  SetDlgItemTextA(dialog, kName, "-1");
  GetDlgItemInt(dialog, kName, &ok, FALSE);
  EXPECT_FALSE(ok);
  char buffer[8];
  SetDlgItemTextA(dialog, kName, "truncated");
  EXPECT_EQ(GetDlgItemTextA(dialog, kName, buffer, sizeof buffer), 7u);
  EXPECT_STREQ(buffer, "truncat");
  EXPECT_EQ(GetDlgItemTextA(dialog, 999, buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
  DestroyWindow(dialog);
}

// ---------------------------------------------------------------------------------------------
// Message boxes.

TEST_F(Dialogs, MessageBoxAnswersAreScriptedAndRecorded) {
  afx::sim::AnswerMessageBox(IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "Save the changes?", "Profiles", MB_YESNO | MB_ICONQUESTION), IDNO);
  // Unscripted: the default button.
  EXPECT_EQ(MessageBoxA(nullptr, "Try again?", "Scanner", MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "Done", nullptr, MB_OK), IDOK);
  // Escape on a box with only OK answers OK.
  afx::sim::AnswerMessageBox(IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "Done", "x", MB_OK), IDOK);
  const auto& boxes = afx::sim::MessageBoxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].text, "Save the changes?");
  EXPECT_EQ(boxes[0].caption, "Profiles");
  EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(boxes[0].answer, IDNO);
  EXPECT_EQ(boxes[1].answer, IDCANCEL);
  EXPECT_EQ(boxes[2].caption, "Error");
  EXPECT_TRUE(afx::sim::TopLevelWindows().empty());
}

TEST_F(Dialogs, MessageBoxIsModalToItsOwner) {
  HWND owner = CreateWindowExA(0, RecordingClass(), "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300,
                               nullptr, nullptr, nullptr, &rec);
  rec.only = {WM_ENABLE};
  rec.log.clear();
  afx::sim::AnswerMessageBox(IDOK);
  EXPECT_EQ(MessageBoxA(owner, "Text", "Caption", MB_OKCANCEL), IDOK);
  ASSERT_EQ(rec.log.size(), 2u);  // disabled while the box was up, enabled again
  EXPECT_EQ(rec.log[0].wParam, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(rec.log[1].wParam, static_cast<WPARAM>(TRUE));
  EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(Dialogs, AnAnswerTheBoxDoesNotHaveIsAFailure) {
  std::vector<std::string> failures;
  {
    afx::sim::Session inner([&](const std::string& what) { failures.push_back(what); });
    afx::sim::AnswerMessageBox(IDRETRY);
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_YESNO), IDYES);
  }
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("no button 4"), std::string::npos);
}

TEST_F(DialogTest, AModalDialogWithoutAScriptIsReportedAndEnded) {
  std::vector<std::string> failures;
  INT_PTR r = 0;
  {
    afx::sim::Session inner([&](const std::string& what) { failures.push_back(what); });
    r = DialogBoxIndirectParamA(nullptr, &Form(), nullptr, FormProc, 0);
  }
  EXPECT_EQ(r, -1);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("Form"), std::string::npos);  // the report shows the windows
}

}  // namespace
}  // namespace afxtest

namespace afxtest {
namespace {

TEST_F(DialogTest, DumpShowsTheWindowTree) {
  HWND dialog = CreateDialogIndirectParamA(nullptr, &Form(), nullptr, FormProc, 0);
  CheckDlgButton(dialog, kCheck, BST_CHECKED);
  EnableWindow(GetDlgItem(dialog, kApply), FALSE);
  std::string dump = afx::sim::Dump(dialog);
  EXPECT_NE(dump.find("#32770 \"Form\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("  Button #120 \"Check\" (105,49 75x16) checked"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Button #102 \"&Apply\" (210,8 75x23) disabled"), std::string::npos) << dump;
  EXPECT_NE(dump.find("Edit #100 \"\" (75,8 120x20) focus"), std::string::npos) << dump;
  EXPECT_NE(dump.find("hidden"), std::string::npos) << dump;  // the dialog was not shown
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace afxtest
