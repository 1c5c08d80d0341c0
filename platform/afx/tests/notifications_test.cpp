// What each control tells its parent for each thing a user or a program does to it, and how a
// parent's answer vetoes a change: one table of cases, one control each.
#include <functional>
#include <string>
#include <vector>

#include "afxtest/fixture.h"

namespace afxtest {
namespace {

constexpr int kId = 100;

struct Case {
  const char* name;
  const char* className;
  DWORD style;
  std::function<void(HWND)> setup;   // before the recording starts
  std::vector<std::pair<UINT, LRESULT>> answers;  // the parent's answers to notifications
  std::function<void(HWND)> act;
  std::vector<std::string> told;     // what the parent hears, in order
  std::function<void(HWND)> check;   // the control's state afterwards
};

void AddItems(HWND tree, HTREEITEM* first, HTREEITEM* second) {
  TVINSERTSTRUCTA in{};
  in.hParent = TVI_ROOT;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT;
  in.item.pszText = const_cast<char*>("First");
  *first = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
  in.item.pszText = const_cast<char*>("Second");
  *second = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
}

HTREEITEM SelectedTreeItem(HWND tree) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

void SelectSecondTreeItem(HWND tree) {
  HTREEITEM first, second;
  AddItems(tree, &first, &second);
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
}

void AddListRows(HWND list) {
  LVCOLUMNA col{};
  col.mask = LVCF_TEXT | LVCF_WIDTH;
  col.cx = 100;
  col.pszText = const_cast<char*>("Name");
  SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
  for (const char* text : {"One", "Two"}) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = 99;
    item.pszText = const_cast<char*>(text);
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
}

void SelectListRow(HWND list, int row) {
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

void AddTabs(HWND tab) {
  for (const char* text : {"Colour", "Grey"}) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(text);
    SendMessageA(tab, TCM_INSERTITEMA, 99, reinterpret_cast<LPARAM>(&item));
  }
}

void ClickSecondTab(HWND tab) {
  RECT r{};
  SendMessageA(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  afx::sim::ClickAt(tab, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

void SetUpDown(HWND spin) {
  SendMessageA(spin, UDM_SETRANGE32, 0, 10);
  SendMessageA(spin, UDM_SETPOS32, 0, 5);
}

void ClickUpArrow(HWND spin) {
  RECT r;
  GetClientRect(spin, &r);
  afx::sim::ClickAt(spin, POINT{r.right / 2, r.bottom / 4});
}

int UpDownPos(HWND spin) { return static_cast<int>(SendMessageA(spin, UDM_GETPOS32, 0, 0)); }

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"push button clicked", "Button", BS_PUSHBUTTON, nullptr, {}, [](HWND h) { afx::sim::Click(h); },
       {Command(BN_CLICKED)}, nullptr},
      {"check box clicked", "Button", BS_AUTOCHECKBOX, nullptr, {}, [](HWND h) { afx::sim::Click(h); },
       {Command(BN_CLICKED)}, [](HWND h) { EXPECT_EQ(SendMessageA(h, BM_GETCHECK, 0, 0), BST_CHECKED); }},
      {"check set by the program", "Button", BS_AUTOCHECKBOX, nullptr, {},
       [](HWND h) { SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0); }, {}, nullptr},
      {"edit typed into", "Edit", ES_AUTOHSCROLL | WS_BORDER, [](HWND h) { SetFocus(h); }, {},
       [](HWND) { afx::sim::Type("ab"); },
       {Command(EN_UPDATE), Command(EN_CHANGE), Command(EN_UPDATE), Command(EN_CHANGE)},
       [](HWND h) { EXPECT_EQ(afx::sim::Text(h), "ab"); }},
      {"edit text set by the program", "Edit", ES_AUTOHSCROLL | WS_BORDER, nullptr, {},
       [](HWND h) { SetWindowTextA(h, "x"); }, {Command(EN_UPDATE), Command(EN_CHANGE)}, nullptr},
      {"edit over its limit", "Edit", ES_AUTOHSCROLL | WS_BORDER,
       [](HWND h) {
         SendMessageA(h, EM_LIMITTEXT, 1, 0);
         SetFocus(h);
       },
       {}, [](HWND) { afx::sim::Type("ab"); },
       {Command(EN_UPDATE), Command(EN_CHANGE), Command(EN_MAXTEXT)},
       [](HWND h) { EXPECT_EQ(afx::sim::Text(h), "a"); }},
      {"list box item chosen", "ListBox", LBS_NOTIFY | WS_BORDER,
       [](HWND h) {
         SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
         SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
         SetFocus(h);
       },
       {}, [](HWND h) { afx::sim::ChooseListItem(h, 1); }, {Command(LBN_SELCHANGE)},
       [](HWND h) { EXPECT_EQ(afx::sim::ListSelection(h), 1); }},
      {"list box without LBS_NOTIFY", "ListBox", WS_BORDER,
       [](HWND h) { SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one")); }, {},
       [](HWND h) { afx::sim::ChooseListItem(h, 0); }, {}, [](HWND h) { EXPECT_EQ(afx::sim::ListSelection(h), 0); }},
      {"trackbar moved by a key", "msctls_trackbar32", 0, [](HWND h) { SetFocus(h); }, {},
       [](HWND) { afx::sim::PressKey(VK_RIGHT); }, {HScroll(TB_LINEDOWN), HScroll(TB_ENDTRACK)},
       [](HWND h) { EXPECT_EQ(SendMessageA(h, TBM_GETPOS, 0, 0), 1); }},
      {"trackbar turned by the wheel", "msctls_trackbar32", 0, [](HWND h) { SetFocus(h); }, {},
       [](HWND h) {
         PostMessageA(h, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
         afx::sim::Pump();
       },
       {HScroll(TB_LINEDOWN), HScroll(TB_ENDTRACK)}, [](HWND h) { EXPECT_EQ(SendMessageA(h, TBM_GETPOS, 0, 0), 2); }},
      {"trackbar set by the program", "msctls_trackbar32", 0, nullptr, {},
       [](HWND h) { SendMessageA(h, TBM_SETPOS, TRUE, 40); }, {},
       [](HWND h) { EXPECT_EQ(SendMessageA(h, TBM_GETPOS, 0, 0), 40); }},
      {"vertical trackbar paged", "msctls_trackbar32", TBS_VERT, [](HWND h) { SetFocus(h); }, {},
       [](HWND) { afx::sim::PressKey(VK_NEXT); }, {VScroll(TB_PAGEDOWN), VScroll(TB_ENDTRACK)},
       [](HWND h) { EXPECT_EQ(SendMessageA(h, TBM_GETPOS, 0, 0), 20); }},
      {"spin arrow clicked", "msctls_updown32", 0, SetUpDown, {}, ClickUpArrow,
       {Notify(UDN_DELTAPOS), VScroll(SB_THUMBPOSITION), VScroll(SB_ENDSCROLL)},
       [](HWND h) { EXPECT_EQ(UpDownPos(h), 6); }},
      {"spin step vetoed", "msctls_updown32", 0, SetUpDown, {{UDN_DELTAPOS, 1}}, ClickUpArrow,
       {Notify(UDN_DELTAPOS)}, [](HWND h) { EXPECT_EQ(UpDownPos(h), 5); }},
      {"tab clicked", "SysTabControl32", 0, AddTabs, {}, ClickSecondTab,
       {Notify(TCN_SELCHANGING), Notify(TCN_SELCHANGE), Notify(NM_CLICK)},
       [](HWND h) { EXPECT_EQ(SendMessageA(h, TCM_GETCURSEL, 0, 0), 1); }},
      {"tab change vetoed", "SysTabControl32", 0, AddTabs, {{TCN_SELCHANGING, 1}}, ClickSecondTab,
       {Notify(TCN_SELCHANGING), Notify(NM_CLICK)}, [](HWND h) { EXPECT_EQ(SendMessageA(h, TCM_GETCURSEL, 0, 0), 0); }},
      {"tab selected by the program", "SysTabControl32", 0, AddTabs, {},
       [](HWND h) { SendMessageA(h, TCM_SETCURSEL, 1, 0); }, {},
       [](HWND h) { EXPECT_EQ(SendMessageA(h, TCM_GETCURSEL, 0, 0), 1); }},
      {"tree item selected", "SysTreeView32", TVS_SHOWSELALWAYS, SelectSecondTreeItem, {},
       [](HWND h) { SendMessageA(h, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(
                                     SendMessageA(h, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(SelectedTreeItem(h))))); },
       {Notify(TVN_SELCHANGING), Notify(TVN_SELCHANGED)},
       [](HWND h) { EXPECT_EQ(SendMessageA(h, TVM_GETNEXTITEM, TVGN_PREVIOUS, reinterpret_cast<LPARAM>(SelectedTreeItem(h))) != 0, true); }},
      {"tree selection vetoed", "SysTreeView32", TVS_SHOWSELALWAYS, SelectSecondTreeItem, {{TVN_SELCHANGING, 1}},
       [](HWND h) { SendMessageA(h, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(
                                     SendMessageA(h, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(SelectedTreeItem(h))))); },
       {Notify(TVN_SELCHANGING)},
       [](HWND h) { EXPECT_EQ(SendMessageA(h, TVM_GETNEXTITEM, TVGN_PREVIOUS, reinterpret_cast<LPARAM>(SelectedTreeItem(h))), 0); }},
      {"list view row selected", "SysListView32", LVS_REPORT | LVS_SINGLESEL, AddListRows, {},
       [](HWND h) { SelectListRow(h, 1); }, {Notify(LVN_ITEMCHANGING), Notify(LVN_ITEMCHANGED)},
       [](HWND h) { EXPECT_EQ(SendMessageA(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1); }},
      {"list view selection vetoed", "SysListView32", LVS_REPORT | LVS_SINGLESEL, AddListRows, {{LVN_ITEMCHANGING, 1}},
       [](HWND h) { SelectListRow(h, 1); }, {Notify(LVN_ITEMCHANGING)},
       [](HWND h) { EXPECT_EQ(SendMessageA(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1); }},
      {"progress bar stepped", "msctls_progress32", 0, nullptr, {}, [](HWND h) { SendMessageA(h, PBM_STEPIT, 0, 0); },
       {}, [](HWND h) { EXPECT_EQ(SendMessageA(h, PBM_GETPOS, 0, 0), 10); }},
  };
  return cases;
}

using ControlNotifications = UiTest;

TEST_F(ControlNotifications, EachControlTellsItsParentInWindowsOrder) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Recorder parentLog;
    parentLog.only = {WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL};
    HWND parent = MakeRecordingParent(&parentLog);
    HWND control = CreateWindowExA(0, c.className, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | c.style, 10, 10, 160, 80,
                                   parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kId)), nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    if (c.setup) c.setup(control);
    afx::sim::Pump();
    parentLog.Clear();
    parentLog.answers = c.answers;
    c.act(control);
    afx::sim::Pump();
    // Focus and custom-draw chatter is not what these cases are about.
    std::vector<std::string> told;
    for (const auto& line : parentLog.Told())
      if (line != Notify(NM_CUSTOMDRAW) && line != Notify(NM_SETFOCUS) && line != Notify(NM_KILLFOCUS) &&
          line != Notify(NM_RELEASEDCAPTURE) && line != Command(EN_SETFOCUS) && line != Command(EN_KILLFOCUS) &&
          line != Command(LBN_SETFOCUS) && line != Command(LBN_KILLFOCUS))
        told.push_back(line);
    EXPECT_EQ(told, c.told);
    for (const auto& e : parentLog.log) {
      if (e.message == WM_NOTIFY) {
        EXPECT_EQ(e.from, static_cast<UINT_PTR>(kId));
      }
    }
    if (c.check) c.check(control);
    DestroyWindow(parent);
  }
}

}  // namespace
}  // namespace afxtest
