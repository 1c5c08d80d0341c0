// Pictures of windows: a dialog with standard and common controls (a closed combo box whose
// style names a scroll bar for its list, a tree with lines, a disabled track bar) rendered to a
// bitmap and compared with a stored picture. With PELMO_UPDATE_PICTURES=1 the stored picture is written anew;
// every run leaves the picture it took in the test's temporary folder for a person to look at.
#include <cstdlib>
#include <filesystem>

#include "afx/commctrl.h"
#include "afx/render.h"
#include "afx/sim.h"
#include "afxtest/fixture.h"

namespace afxtest {
namespace {

using Render = UiTest;

enum : int { kName = 100, kNameLabel = 101, kList = 102, kCombo = 103, kCheck = 104, kRadio1 = 105, kRadio2 = 106,
             kGroup = 107, kMulti = 108, kTree = 109, kView = 110, kTab = 111, kSlider = 112, kSpinEdit = 113,
             kSpin = 114, kProgress = 115, kDisabledSlider = 116 };

const afx::DialogTemplate& Sample() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
      .x = 0,
      .y = 0,
      .cx = 330,
      .cy = 200,
      .caption = u"Sample settings",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Static", u"&Name:", kNameLabel, SS_LEFT, 7, 9, 30, 8},
          {u"Edit", u"Scanner 1", kName, ES_AUTOHSCROLL | WS_TABSTOP, 40, 7, 100, 12, WS_EX_CLIENTEDGE},
          {u"ListBox", u"", kList, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, 7, 24, 70, 50, WS_EX_CLIENTEDGE},
          // A combo box's WS_VSCROLL is its drop-down list's: the closed box shows none.
          {u"ComboBox", u"", kCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 85, 24, 60, 60},
          {u"Button", u"Options", kGroup, BS_GROUPBOX, 150, 4, 63, 60},
          {u"Button", u"&Duplex", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 156, 16, 50, 10},
          {u"Button", u"Colour", kRadio1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 156, 30, 50, 10},
          {u"Button", u"Grey", kRadio2, BS_AUTORADIOBUTTON, 156, 44, 50, 10},
          {u"Edit", u"line one\r\nline two", kMulti, ES_MULTILINE | WS_TABSTOP | WS_DISABLED, 85, 44, 60, 30, WS_EX_CLIENTEDGE},
          {u"SysTreeView32", u"", kTree, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_TABSTOP,
           220, 4, 103, 70, WS_EX_CLIENTEDGE},
          {u"SysListView32", u"", kView, LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, 7, 80, 140, 50, WS_EX_CLIENTEDGE},
          {u"SysTabControl32", u"", kTab, WS_TABSTOP, 155, 80, 168, 50},
          {u"msctls_trackbar32", u"", kSlider, TBS_AUTOTICKS | WS_TABSTOP, 7, 136, 140, 20},
          {u"msctls_trackbar32", u"", kDisabledSlider, TBS_AUTOTICKS | WS_DISABLED, 7, 158, 140, 20},
          {u"Edit", u"", kSpinEdit, ES_AUTOHSCROLL | WS_TABSTOP, 155, 138, 40, 12, WS_EX_CLIENTEDGE},
          {u"msctls_updown32", u"", kSpin, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, 0, 10, 12},
          {u"msctls_progress32", u"", kProgress, 0, 205, 138, 118, 12},
          {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 218, 180, 50, 14},
          {u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 273, 180, 50, 14},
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
    HWND tree = GetDlgItem(dialog, kTree);
    TVINSERTSTRUCTA ins{};
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<char*>("Scanner Properties");
    auto root = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
    for (const char* s : {"Front Page", "Back Page", "Profiles"}) {
      ins.hParent = root;
      ins.item.pszText = const_cast<char*>(s);
      auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
      if (std::string(s) == "Back Page") SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    }
    ins.hParent = TVI_ROOT;
    ins.item.pszText = const_cast<char*>("About");
    SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins));
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    HWND view = GetDlgItem(dialog, kView);
    LVCOLUMNA col{LVCF_TEXT | LVCF_WIDTH, 0, 90, const_cast<char*>("Profile"), 0, 0, 0, 0};
    SendMessageA(view, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
    col.pszText = const_cast<char*>("Size");
    col.cx = 60;
    SendMessageA(view, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&col));
    int row = 0;
    for (const char* s : {"Default Profile", "Office"}) {
      LVITEMA item{LVIF_TEXT, row++, 0, 0, 0, const_cast<char*>(s), 0, 0, 0, 0};
      SendMessageA(view, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    LVITEMA mark{};
    mark.state = mark.stateMask = LVIS_DROPHILITED;
    SendMessageA(view, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&mark));
    HWND tab = GetDlgItem(dialog, kTab);
    for (const char* s : {"Image", "Camera"}) {
      TCITEMA t{TCIF_TEXT, 0, 0, const_cast<char*>(s), 0, -1, 0};
      SendMessageA(tab, TCM_INSERTITEMA, 9, reinterpret_cast<LPARAM>(&t));
    }
    SendDlgItemMessageA(dialog, kSlider, TBM_SETRANGEMIN, FALSE, -100);
    SendDlgItemMessageA(dialog, kSlider, TBM_SETRANGEMAX, FALSE, 0);
    SendDlgItemMessageA(dialog, kSlider, TBM_SETTICFREQ, 10, 0);
    SendDlgItemMessageA(dialog, kSlider, TBM_SETPOS, TRUE, -30);
    SendDlgItemMessageA(dialog, kDisabledSlider, TBM_SETRANGEMAX, FALSE, 10);
    SendDlgItemMessageA(dialog, kDisabledSlider, TBM_SETPOS, TRUE, 4);
    SendDlgItemMessageA(dialog, kSpin, UDM_SETRANGE32, 1, 100);
    SendDlgItemMessageA(dialog, kSpin, UDM_SETPOS32, 0, 75);
    SendDlgItemMessageA(dialog, kProgress, PBM_SETPOS, 60, 0);
    return TRUE;
  }
  return FALSE;
}

void ExpectPicture(HWND hwnd, const std::string& name) {
  afxtest::ExpectPicture(hwnd, std::filesystem::path(AFX_TEST_PICTURES) / (name + ".png"), "afx-" + name + ".png");
}

TEST_F(Render, DialogWithStandardAndCommonControls) {
  HWND dialog = CreateDialogIndirectParamA(nullptr, &Sample(), nullptr, SampleProc, 0);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  ExpectPicture(dialog, "sample_dialog");
}

TEST_F(Render, WindowRegionsShapeThePicture) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "RoundWindow";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClassA(&wc);
  HWND round = CreateWindowExA(0, "RoundWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(SetWindowRgn(round, CreateRoundRectRgn(0, 0, 41, 41, 20, 20), TRUE));
  HBITMAP picture = afx::RenderWindow(round);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, picture);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));  // cut off by the region
  EXPECT_EQ(GetPixel(dc, 20, 20), RGB(0, 0, 0));
  DeleteDC(dc);
  DeleteObject(picture);
}

// The textual picture lists a tree's items below it, and its texts are UTF-8 (window texts are
// code page 1252 bytes).
TEST_F(Render, DumpsListTreeItemsInUtf8) {
  HWND dialog = CreateDialogIndirectParamA(nullptr, &Sample(), nullptr, SampleProc, 0);
  ASSERT_NE(dialog, nullptr);
  SetDlgItemTextA(dialog, kName, "Caf\xE9 \x93" "A4\x94");
  const std::string dump = afx::sim::Dump(dialog);
  EXPECT_NE(dump.find("\"Caf\xC3\xA9 \xE2\x80\x9C" "A4\xE2\x80\x9D\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("    item \"Scanner Properties\" expanded\n"
                      "      item \"Front Page\"\n"
                      "      item \"Back Page\" selected\n"
                      "      item \"Profiles\"\n"
                      "    item \"About\"\n"),
            std::string::npos)
      << dump;
  DestroyWindow(dialog);
}

TEST_F(Render, PicturesOfHiddenWindowsAndDifferences) {
  HWND dialog = CreateDialogIndirectParamA(nullptr, &Sample(), nullptr, SampleProc, 0);
  ASSERT_NE(dialog, nullptr);
  HBITMAP a = afx::RenderWindow(dialog);  // not shown: painted as if it were
  HBITMAP b = afx::RenderWindow(dialog);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(afx::PictureDifference(a, b, 0), 0.0);
  CheckDlgButton(dialog, kCheck, BST_UNCHECKED);
  HBITMAP c = afx::RenderWindow(dialog);
  EXPECT_GT(afx::PictureDifference(a, c, 0), 0.0);
  EXPECT_LT(afx::PictureDifference(a, c, 0), 0.01);
  HBITMAP screen = afx::RenderScreen();
  EXPECT_EQ(afx::PictureDifference(a, screen, 0), 1.0);  // sizes differ
  for (HBITMAP h : {a, b, c, screen}) DeleteObject(h);
  EXPECT_EQ(afx::LoadPng("/no/such/picture.png"), nullptr);
}

}  // namespace
}  // namespace afxtest
