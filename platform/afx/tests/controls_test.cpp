// The standard controls: what they answer and which notifications they send, in which order.
#include "afxtest/fixture.h"

namespace afxtest {
namespace {

std::vector<std::pair<int, int>>* g_commands = nullptr;

INT_PTR HostProc(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && g_commands != nullptr) g_commands->emplace_back(LOWORD(wParam), HIWORD(wParam));
  return message == WM_INITDIALOG ? TRUE : (message == WM_COMMAND ? TRUE : FALSE);
}

// A visible modeless dialog that hosts controls and logs their notifications.
class ControlTest : public UiTest {
 protected:
  void SetUp() override {
    g_commands = &commands;
    host_.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
    host_.cx = 300;
    host_.cy = 200;
    host_.caption = u"Host";
    host_.fontFace = u"MS Shell Dlg";
  }
  void TearDown() override {
    if (dialog != nullptr && IsWindow(dialog)) DestroyWindow(dialog);
    g_commands = nullptr;
  }
  void Add(const char16_t* cls, const char16_t* text, int id, DWORD style, short x, short y, short cx, short cy) {
    host_.items.push_back({cls, text, id, style | WS_TABSTOP, x, y, cx, cy});
  }
  HWND Open() {
    dialog = CreateDialogIndirectParamA(nullptr, &host_, nullptr, HostProc, 0);
    SetFocus(nullptr);  // no control starts with the focus
    commands.clear();
    return dialog;
  }
  HWND Item(int id) const { return GetDlgItem(dialog, id); }
  std::vector<int> Codes(int id) const {
    std::vector<int> out;
    for (auto c : commands)
      if (c.first == id) out.push_back(c.second);
    return out;
  }
  std::vector<std::pair<int, int>> commands;
  HWND dialog = nullptr;
  afx::DialogTemplate host_;
};

// ---------------------------------------------------------------------------------------------
// Buttons.

struct ButtonCase {
  const char* name;
  DWORD style;
  std::vector<int> checksAfterClicks;  // the check state after each of three clicks
};

TEST_F(ControlTest, ButtonClicksChangeAutomaticStatesAndAlwaysNotify) {
  const ButtonCase cases[] = {
      {"push", BS_PUSHBUTTON, {0, 0, 0}},       {"check box", BS_CHECKBOX, {0, 0, 0}},
      {"auto check box", BS_AUTOCHECKBOX, {1, 0, 1}}, {"3-state", BS_3STATE, {0, 0, 0}},
      {"auto 3-state", BS_AUTO3STATE, {1, 2, 0}},     {"radio", BS_RADIOBUTTON, {0, 0, 0}},
      {"auto radio", BS_AUTORADIOBUTTON, {1, 1, 1}},
  };
  int id = 10;
  for (const auto& c : cases) {
    Add(u"Button", u"B", id, c.style, 5, static_cast<short>(5 + (id - 10) * 15), 60, 12);
    ++id;
  }
  Open();
  id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND b = Item(id);
    for (int k = 0; k < 3; ++k) {
      afx::sim::Click(b);
      EXPECT_EQ(afx::sim::CheckState(b), c.checksAfterClicks[static_cast<size_t>(k)]) << "click " << k + 1;
    }
    EXPECT_EQ(Codes(id), (std::vector<int>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));
    ++id;
  }
}

TEST_F(ControlTest, SetCheckNotifiesNobody) {
  Add(u"Button", u"C", 10, BS_AUTOCHECKBOX, 5, 5, 60, 12);
  Add(u"Button", u"T", 11, BS_AUTO3STATE, 5, 20, 60, 12);
  Add(u"Button", u"P", 12, BS_PUSHBUTTON, 5, 35, 60, 12);
  Open();
  SendMessageA(Item(10), BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageA(Item(10), BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageA(Item(10), BM_SETCHECK, BST_INDETERMINATE, 0);  // a two-state box becomes checked
  EXPECT_EQ(SendMessageA(Item(10), BM_GETCHECK, 0, 0), BST_CHECKED);
  SendMessageA(Item(11), BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_EQ(SendMessageA(Item(11), BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  SendMessageA(Item(12), BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageA(Item(12), BM_GETCHECK, 0, 0), BST_UNCHECKED);  // push buttons have none
  EXPECT_TRUE(commands.empty());
}

TEST_F(ControlTest, AutoRadioButtonsUncheckTheirGroupOnly) {
  Add(u"Button", u"A", 10, BS_AUTORADIOBUTTON | WS_GROUP, 5, 5, 60, 12);
  Add(u"Button", u"B", 11, BS_AUTORADIOBUTTON, 5, 20, 60, 12);
  Add(u"Button", u"C", 12, BS_AUTORADIOBUTTON | WS_GROUP, 5, 35, 60, 12);
  Open();
  afx::sim::Click(Item(12));
  afx::sim::Click(Item(10));
  afx::sim::Click(Item(11));
  EXPECT_EQ(afx::sim::CheckState(Item(10)), BST_UNCHECKED);
  EXPECT_EQ(afx::sim::CheckState(Item(11)), BST_CHECKED);
  EXPECT_EQ(afx::sim::CheckState(Item(12)), BST_CHECKED);  // another group
  afx::sim::Click(Item(11));  // clicking the checked one notifies again
  EXPECT_EQ(Codes(11), (std::vector<int>{BN_CLICKED, BN_CLICKED}));
}

TEST_F(ControlTest, DisabledButtonsAndGroupBoxesIgnoreClicks) {
  Add(u"Button", u"G", 10, BS_GROUPBOX, 5, 5, 100, 60);
  Add(u"Button", u"C", 11, BS_AUTOCHECKBOX, 110, 5, 60, 12);
  Open();
  EnableWindow(Item(11), FALSE);
  afx::sim::Click(Item(10));
  afx::sim::Click(Item(11));
  SendMessageA(Item(11), BM_CLICK, 0, 0);
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(afx::sim::CheckState(Item(11)), BST_UNCHECKED);
}

TEST_F(ControlTest, SpaceBarAndDoubleClicks) {
  Add(u"Button", u"C", 10, BS_AUTOCHECKBOX, 5, 5, 60, 12);
  Add(u"Button", u"R", 11, BS_AUTORADIOBUTTON, 5, 20, 60, 12);
  Add(u"Button", u"N", 12, BS_PUSHBUTTON | BS_NOTIFY, 5, 35, 60, 12);
  Open();
  afx::sim::Focus(Item(10));
  afx::sim::PressKey(VK_SPACE);
  EXPECT_EQ(afx::sim::CheckState(Item(10)), BST_CHECKED);
  afx::sim::DoubleClick(Item(11));
  EXPECT_EQ(Codes(11), (std::vector<int>{BN_CLICKED, BN_DOUBLECLICKED}));
  afx::sim::Focus(Item(12));
  afx::sim::Focus(Item(10));
  EXPECT_EQ(Codes(12), (std::vector<int>{BN_SETFOCUS, BN_KILLFOCUS}));
  EXPECT_EQ(Codes(10), (std::vector<int>{BN_CLICKED}));  // no focus notices without BS_NOTIFY
}

TEST_F(ControlTest, AClickTakesTheFocusBeforeItNotifies) {
  Add(u"Edit", u"", 10, WS_BORDER, 5, 5, 60, 12);
  Add(u"Button", u"P", 11, BS_PUSHBUTTON, 5, 20, 60, 12);
  Open();
  afx::sim::Focus(Item(10));
  commands.clear();
  afx::sim::Click(Item(11));
  EXPECT_EQ(commands, (std::vector<std::pair<int, int>>{{10, EN_KILLFOCUS}, {11, BN_CLICKED}}));
}

// ---------------------------------------------------------------------------------------------
// Edits.

TEST_F(ControlTest, EditSetTextNotifiesSingleLineOnlyAndIgnoresTheLimit) {
  Add(u"Edit", u"", 10, WS_BORDER, 5, 5, 60, 12);
  Add(u"Edit", u"", 11, WS_BORDER | ES_MULTILINE, 5, 20, 60, 40);
  Open();
  SendMessageA(Item(10), EM_LIMITTEXT, 3, 0);
  SetWindowTextA(Item(10), "longer than three");
  EXPECT_EQ(afx::sim::Text(Item(10)), "longer than three");
  EXPECT_EQ(Codes(10), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
  SetWindowTextA(Item(11), "a\r\nb");
  EXPECT_TRUE(Codes(11).empty());
  EXPECT_EQ(SendMessageA(Item(11), EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(ControlTest, EditTypingNotifiesEachChangeAndStopsAtTheLimit) {
  Add(u"Edit", u"", 10, WS_BORDER, 5, 5, 60, 12);
  Open();
  SendMessageA(Item(10), EM_LIMITTEXT, 3, 0);
  afx::sim::Focus(Item(10));
  commands.clear();
  int beeps = afx::sim::Beeps();
  afx::sim::Type("abcd");
  EXPECT_EQ(afx::sim::Text(Item(10)), "abc");
  EXPECT_EQ(Codes(10), (std::vector<int>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_MAXTEXT}));
  EXPECT_EQ(afx::sim::Beeps(), beeps + 1);
  commands.clear();
  afx::sim::PressKey(VK_BACK);
  EXPECT_EQ(afx::sim::Text(Item(10)), "ab");
  EXPECT_EQ(Codes(10), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
  afx::sim::PressKey(VK_HOME);
  commands.clear();
  afx::sim::PressKey(VK_BACK);  // nothing before the caret
  EXPECT_TRUE(Codes(10).empty());
  afx::sim::PressKey(VK_DELETE);
  EXPECT_EQ(afx::sim::Text(Item(10)), "b");
}

TEST_F(ControlTest, EditSelectionMessages) {
  Add(u"Edit", u"abcdef", 10, WS_BORDER, 5, 5, 60, 12);
  Open();
  HWND e = Item(10);
  SendMessageA(e, EM_SETSEL, 2, -1);
  DWORD s = 0, t = 0;
  LRESULT both = SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
  EXPECT_EQ(s, 2u);
  EXPECT_EQ(t, 6u);
  EXPECT_EQ(both, MAKELRESULT(2, 6));
  SendMessageA(e, EM_SETSEL, 4, 1);  // reversed ends are put in order
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
  EXPECT_EQ(s, 1u);
  EXPECT_EQ(t, 4u);
  SendMessageA(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("XY"));
  EXPECT_EQ(afx::sim::Text(e), "aXYef");
  EXPECT_EQ(Codes(10), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
  SendMessageA(e, EM_SETSEL, 0, 100);
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
  EXPECT_EQ(t, 5u);  // clamped to the text
}

TEST_F(ControlTest, ReadOnlyAndNumberEditsRefuseTyping) {
  Add(u"Edit", u"fixed", 10, WS_BORDER | ES_READONLY, 5, 5, 60, 12);
  Add(u"Edit", u"", 11, WS_BORDER | ES_NUMBER, 5, 20, 60, 12);
  Open();
  afx::sim::TypeInto(Item(10), "x");
  EXPECT_EQ(afx::sim::Text(Item(10)), "fixed");
  afx::sim::Paste(Item(10), "y");
  EXPECT_EQ(afx::sim::Text(Item(10)), "fixed");
  EXPECT_EQ(Codes(10), (std::vector<int>{EN_SETFOCUS}));  // no change was notified
  afx::sim::TypeInto(Item(11), "1a2");
  EXPECT_EQ(afx::sim::Text(Item(11)), "12");
  SendMessageA(Item(10), EM_SETREADONLY, FALSE, 0);
  afx::sim::TypeInto(Item(10), "ok");
  EXPECT_EQ(afx::sim::Text(Item(10)), "ok");
}

TEST_F(ControlTest, EditPasteAndControlKeys) {
  Add(u"Edit", u"", 10, WS_BORDER, 5, 5, 60, 12);
  Add(u"Edit", u"", 11, WS_BORDER | ES_MULTILINE | ES_WANTRETURN, 5, 20, 100, 40);
  Open();
  afx::sim::Paste(Item(10), "first\r\nsecond");
  EXPECT_EQ(afx::sim::Text(Item(10)), "first");  // a single line takes the first line
  afx::sim::Paste(Item(11), "first\r\nsecond");
  EXPECT_EQ(afx::sim::Text(Item(11)), "first\r\nsecond");
  afx::sim::Focus(Item(10));
  afx::sim::PressKey('C', afx::sim::Ctrl);  // copies the selection (all of it after Focus)
  afx::sim::PressKey(VK_END);
  afx::sim::PressKey('V', afx::sim::Ctrl);
  EXPECT_EQ(afx::sim::Text(Item(10)), "firstfirst");
  afx::sim::PressKey('Z', afx::sim::Ctrl);
  EXPECT_EQ(afx::sim::Text(Item(10)), "first");
}

TEST_F(ControlTest, MultiLineEditLines) {
  Add(u"Edit", u"", 10, WS_BORDER | ES_MULTILINE | ES_WANTRETURN, 5, 5, 100, 40);
  Add(u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON, 5, 50, 50, 14);
  Open();
  afx::sim::TypeInto(Item(10), "one\rtwo\rthree");  // Enter goes into an ES_WANTRETURN edit
  HWND e = Item(10);
  EXPECT_EQ(afx::sim::Text(e), "one\r\ntwo\r\nthree");
  EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 1, 0), 5);
  EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, 5, 0), 3);
  EXPECT_EQ(SendMessageA(e, EM_LINEFROMCHAR, 11, 0), 2);
  char buffer[16] = {};
  *reinterpret_cast<WORD*>(buffer) = sizeof buffer;
  EXPECT_EQ(SendMessageA(e, EM_GETLINE, 2, reinterpret_cast<LPARAM>(buffer)), 5);
  EXPECT_EQ(std::string(buffer, 5), "three");
  EXPECT_EQ(SendMessageA(e, EM_GETLINE, 3, reinterpret_cast<LPARAM>(buffer)), 0);
  EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 9, 0), -1);
  EXPECT_TRUE(Codes(IDOK).empty());
}

// ---------------------------------------------------------------------------------------------
// Statics.

TEST_F(ControlTest, StaticImagesAndClicks) {
  Add(u"Static", u"", 10, SS_ICON, 5, 5, 20, 20);
  Add(u"Static", u"text", 11, SS_LEFT, 30, 5, 60, 12);
  Add(u"Static", u"link", 12, SS_LEFT | SS_NOTIFY, 30, 20, 60, 12);
  Open();
  HICON icon = LoadIconA(nullptr, IDI_WARNING);
  EXPECT_EQ(SendMessageA(Item(10), STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)), 0);
  EXPECT_EQ(SendMessageA(Item(10), STM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(icon));
  EXPECT_EQ(SendMessageA(Item(10), STM_SETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(icon));
  EXPECT_EQ(SendMessageA(Item(11), STM_SETIMAGE, IMAGE_BITMAP, 1), 0);  // a text static takes no image
  afx::sim::Spy spy(dialog);
  afx::sim::Click(Item(11));  // a plain static lets the click through to the dialog
  EXPECT_EQ(spy.Only({WM_LBUTTONDOWN}).size(), 1u);
  afx::sim::Click(Item(12));
  EXPECT_EQ(Codes(12), (std::vector<int>{STN_CLICKED}));
}

// ---------------------------------------------------------------------------------------------
// Combo boxes.

TEST_F(ControlTest, ComboMessagesAreSilent) {
  Add(u"ComboBox", u"", 10, CBS_DROPDOWNLIST | CBS_SORT, 5, 5, 80, 100);
  Open();
  HWND c = Item(10);
  EXPECT_EQ(SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("pear")), 0);
  EXPECT_EQ(SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Apple")), 0);
  EXPECT_EQ(SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("banana")), 1);
  EXPECT_EQ(SendMessageA(c, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zucchini")), 0);  // no sorting
  EXPECT_EQ(SendMessageA(c, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), CB_ERR);
  for (int i = 0; i < 4; ++i) SendMessageA(c, CB_SETITEMDATA, i, 100 + i);
  EXPECT_EQ(SendMessageA(c, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(afx::sim::Text(c), "banana");
  EXPECT_EQ(SendMessageA(c, CB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), 1);  // the selection moved with its item
  EXPECT_EQ(afx::sim::ComboItems(c), (std::vector<std::pair<std::string, LPARAM>>{{"Apple", 101}, {"banana", 102}, {"pear", 103}}));
  EXPECT_EQ(SendMessageA(c, CB_DELETESTRING, 1, 0), 2);
  EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(c, CB_GETITEMDATA, 5, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(c, CB_SETITEMDATA, 5, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(c, CB_GETLBTEXTLEN, 5, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(c, CB_SETCURSEL, 7, 0), CB_ERR);
  EXPECT_EQ(SendMessageA(c, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("PE")), 1);
  EXPECT_EQ(SendMessageA(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("pe")), CB_ERR);
  EXPECT_EQ(SendMessageA(c, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("app")), 0);
  SendMessageA(c, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(c, CB_GETCOUNT, 0, 0), 0);
  EXPECT_TRUE(commands.empty());
}

TEST_F(ControlTest, ComboUserChoiceNotifiesInOrder) {
  Add(u"ComboBox", u"", 10, CBS_DROPDOWNLIST, 5, 5, 80, 100);
  Open();
  HWND c = Item(10);
  for (const char* t : {"one", "two", "three"}) SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  afx::sim::ChooseComboItem(c, 2);
  EXPECT_EQ(afx::sim::ComboSelection(c), 2);
  EXPECT_EQ(Codes(10), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
  commands.clear();
  afx::sim::ChooseComboItem(c, 2);  // the same item again is still a choice
  EXPECT_EQ(Codes(10), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
  EXPECT_TRUE(afx::sim::ChooseComboText(c, "one"));
  EXPECT_FALSE(afx::sim::ChooseComboText(c, "four"));
  EXPECT_EQ(afx::sim::Text(c), "one");
}

TEST_F(ControlTest, ComboKeysAndCancelledLists) {
  Add(u"ComboBox", u"", 10, CBS_DROPDOWNLIST, 5, 5, 80, 100);
  Add(u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON, 5, 60, 50, 14);
  Open();
  HWND c = Item(10);
  for (const char* t : {"one", "two", "three"}) SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessageA(c, CB_SETCURSEL, 0, 0);
  afx::sim::Focus(c);
  commands.clear();
  afx::sim::PressKey(VK_DOWN);
  afx::sim::PressKey(VK_DOWN);
  afx::sim::PressKey(VK_DOWN);  // already at the end: nothing
  EXPECT_EQ(Codes(10), (std::vector<int>{CBN_SELCHANGE, CBN_SELCHANGE}));
  afx::sim::Type("o");  // the next item that begins with the letter
  EXPECT_EQ(afx::sim::ComboSelection(c), 0);
  commands.clear();
  afx::sim::PressKey(VK_F4);
  EXPECT_EQ(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  afx::sim::PressKey(VK_ESCAPE);  // closes the list; the dialog is not cancelled
  EXPECT_EQ(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  EXPECT_EQ(commands, (std::vector<std::pair<int, int>>{{10, CBN_DROPDOWN}, {10, CBN_SELENDCANCEL}, {10, CBN_CLOSEUP}}));
  EXPECT_EQ(afx::sim::ComboSelection(c), 0);
}

TEST_F(ControlTest, DropDownComboHasAnEditField) {
  Add(u"ComboBox", u"", 10, CBS_DROPDOWN, 5, 5, 80, 100);
  Open();
  HWND c = Item(10);
  for (const char* t : {"10", "20"}) SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  afx::sim::Focus(c);
  afx::sim::Type("5");
  EXPECT_EQ(afx::sim::Text(c), "5");
  EXPECT_EQ(Codes(10), (std::vector<int>{CBN_SETFOCUS, CBN_EDITUPDATE, CBN_EDITCHANGE}));
  commands.clear();
  SendMessageA(c, CB_SETCURSEL, 1, 0);
  EXPECT_EQ(afx::sim::Text(c), "20");
  EXPECT_TRUE(commands.empty());
}

// ---------------------------------------------------------------------------------------------
// List boxes.

TEST_F(ControlTest, ListBoxSortsAndNotifiesUserChoices) {
  Add(u"ListBox", u"", 10, LBS_SORT | LBS_NOTIFY | WS_BORDER, 5, 5, 80, 60);
  Add(u"ListBox", u"", 11, WS_BORDER, 100, 5, 80, 60);
  Open();
  HWND l = Item(10);
  for (const char* t : {"delta", "Alpha", "charlie"}) SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  EXPECT_EQ(SendMessageA(l, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("bravo")), 1);
  EXPECT_EQ(afx::sim::ListItems(l), (std::vector<std::string>{"Alpha", "bravo", "charlie", "delta"}));
  char text[16];
  EXPECT_EQ(SendMessageA(l, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text)), 7);
  EXPECT_STREQ(text, "charlie");
  EXPECT_EQ(SendMessageA(l, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(text)), LB_ERR);
  EXPECT_EQ(SendMessageA(l, LB_SETCURSEL, 1, 0), 1);
  EXPECT_TRUE(commands.empty());
  afx::sim::ChooseListItem(l, 3);
  afx::sim::ChooseListItem(l, 3);  // no change, no notification
  EXPECT_EQ(afx::sim::ListSelection(l), 3);
  EXPECT_EQ(Codes(10), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE}));
  afx::sim::DoubleClickListItem(l, 0);
  EXPECT_EQ(Codes(10).back(), LBN_DBLCLK);
  // Without LBS_NOTIFY only the focus is reported.
  SendMessageA(Item(11), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
  afx::sim::ChooseListItem(Item(11), 0);
  EXPECT_EQ(Codes(11), (std::vector<int>{LBN_SETFOCUS}));
  EXPECT_EQ(afx::sim::ListSelection(Item(11)), 0);
}

TEST_F(ControlTest, FeedbackListGrowsByInsertion) {
  Add(u"ListBox", u"", 10, WS_BORDER | WS_VSCROLL, 5, 5, 120, 60);
  Open();
  HWND l = Item(10);
  for (int i = 0; i < 30; ++i) {
    std::string line = " line " + std::to_string(i) + " ";
    EXPECT_EQ(SendMessageA(l, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(line.c_str())), i);
  }
  EXPECT_EQ(SendMessageA(l, LB_GETCOUNT, 0, 0), 30);
  afx::sim::ChooseListItem(l, 29);  // scrolled into view first
  EXPECT_EQ(afx::sim::ListSelection(l), 29);
  EXPECT_GT(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 0);
}

}  // namespace
}  // namespace afxtest
