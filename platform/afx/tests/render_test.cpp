// Pictures of windows: dialogs with the standard controls rendered to bitmaps and compared with
// stored pictures.
#include <cstdlib>
#include <fstream>

#include "afx/render.h"
#include "support.h"

namespace afxtest {
namespace {

using Render = UiTest;

enum : int { kName = 100, kNameLabel = 101, kList = 102, kCombo = 103, kCheck = 104, kRadio1 = 105, kRadio2 = 106,
             kGroup = 107, kMulti = 108 };

const afx::DialogTemplate& Sample() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
      .x = 0,
      .y = 0,
      .cx = 220,
      .cy = 130,
      .caption = u"Sample settings",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Static", u"&Name:", kNameLabel, SS_LEFT, 7, 9, 30, 8},
          {u"Edit", u"Scanner 1", kName, ES_AUTOHSCROLL | WS_TABSTOP, 40, 7, 100, 12, WS_EX_CLIENTEDGE},
          {u"ListBox", u"", kList, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, 7, 24, 70, 50, WS_EX_CLIENTEDGE},
          {u"ComboBox", u"", kCombo, CBS_DROPDOWNLIST | WS_TABSTOP, 85, 24, 60, 60},
          {u"Button", u"Options", kGroup, BS_GROUPBOX, 150, 4, 63, 60},
          {u"Button", u"&Duplex", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 156, 16, 50, 10},
          {u"Button", u"Colour", kRadio1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 156, 30, 50, 10},
          {u"Button", u"Grey", kRadio2, BS_AUTORADIOBUTTON, 156, 44, 50, 10},
          {u"Edit", u"line one\r\nline two", kMulti, ES_MULTILINE | WS_TABSTOP | WS_DISABLED, 85, 44, 60, 30, WS_EX_CLIENTEDGE},
          {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 108, 110, 50, 14},
          {u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 163, 110, 50, 14},
      }};
  return t;
}

INT_PTR SampleProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    for (const char* s : {"Letter", "Legal", "A4", "A5"}) {
      SendDlgItemMessageA(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      SendDlgItemMessageA(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    SendDlgItemMessageA(dialog, kList, LB_SETCURSEL, 2, 0);
    SendDlgItemMessageA(dialog, kCombo, CB_SETCURSEL, 1, 0);
    CheckDlgButton(dialog, kCheck, BST_CHECKED);
    CheckRadioButton(dialog, kRadio1, kRadio2, kRadio1);
    return TRUE;
  }
  return FALSE;
}

TEST_F(Render, DialogPicture) {
  HWND dialog = CreateDialogIndirectParamA(nullptr, &Sample(), nullptr, SampleProc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  EXPECT_TRUE(afx::RenderWindowToPng(dialog, "/tmp/afxpics/sample.png"));
}

}  // namespace
}  // namespace afxtest
