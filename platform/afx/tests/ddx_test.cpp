// Dialog data exchange as property pages use it: numbers and texts of edits with their refusals,
// check boxes, radio groups, list and combo box choices, trackbars and scroll bars.
#include <functional>
#include <string>
#include <vector>

#include "afx/afxwin.h"
#include "afxtest/fixture.h"

namespace afxtest {
namespace {

enum : int {
  kInt = 1001, kUInt, kByte, kShort, kDouble, kFloat, kText,
  kCheck = 1010, kRadioA, kRadioB, kRadioC, kAfterRadios,
  kCombo = 1020, kList, kSlider, kScroll,
};

const afx::DialogTemplate& Page() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT,
      .cx = 240,
      .cy = 200,
      .caption = u"Exchange",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Edit", u"", kInt, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 50, 12},
          {u"Edit", u"", kUInt, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 22, 50, 12},
          {u"Edit", u"", kByte, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 37, 50, 12},
          {u"Edit", u"", kShort, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 52, 50, 12},
          {u"Edit", u"", kDouble, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 67, 50, 12},
          {u"Edit", u"", kFloat, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 82, 50, 12},
          {u"Edit", u"", kText, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 97, 50, 12},
          {u"Button", u"Check", kCheck, BS_AUTO3STATE | WS_TABSTOP, 70, 7, 60, 10},
          {u"Button", u"A", kRadioA, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 70, 20, 60, 10},
          {u"Button", u"B", kRadioB, BS_AUTORADIOBUTTON, 70, 32, 60, 10},
          {u"Button", u"C", kRadioC, BS_AUTORADIOBUTTON, 70, 44, 60, 10},
          {u"Button", u"Other", kAfterRadios, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 70, 56, 60, 10},
          {u"ComboBox", u"", kCombo, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 140, 7, 80, 60},
          {u"ListBox", u"", kList, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 140, 25, 80, 40},
          {u"msctls_trackbar32", u"", kSlider, TBS_AUTOTICKS | WS_TABSTOP, 140, 70, 80, 20},
          {u"ScrollBar", u"", kScroll, SBS_HORZ, 140, 95, 80, 10},
          {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 183, 180, 50, 14},
      }};
  return t;
}

// The members of a page; each test sets what it starts from and reads what the page gave back.
struct Values {
  int i = 0;
  UINT u = 0;
  BYTE b = 0;
  short s = 0;
  double d = 0;
  float f = 0;
  CString text;
  int check = 0;
  int radio = -1;
  int combo = -1;
  int list = -1;
  CString listText;
  int slider = 0;
  int scroll = 0;
};

class ExchangePage : public CDialog {
 public:
  Values v;
  std::function<void(CDataExchange*)> validate;  // extra checks after the exchange

  ExchangePage() { InitModalIndirect(&Page()); }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kInt, v.i);
    DDV_MinMaxInt(dx, v.i, -50, 50);
    DDX_Text(dx, kUInt, v.u);
    DDX_Text(dx, kByte, v.b);
    DDX_Text(dx, kShort, v.s);
    DDX_Text(dx, kDouble, v.d);
    DDV_MinMaxDouble(dx, v.d, 0.5, 2.5);
    DDX_Text(dx, kFloat, v.f);
    DDX_Text(dx, kText, v.text);
    DDV_MaxChars(dx, v.text, 8);
    DDX_Check(dx, kCheck, v.check);
    DDX_Radio(dx, kRadioA, v.radio);
    DDX_CBIndex(dx, kCombo, v.combo);
    DDX_LBIndex(dx, kList, v.list);
    DDX_LBString(dx, kList, v.listText);
    DDX_Slider(dx, kSlider, v.slider);
    DDV_MinMaxSlider(dx, static_cast<DWORD>(v.slider), 0, 200);
    DDX_Scroll(dx, kScroll, v.scroll);
    if (validate) validate(dx);
  }
  BOOL OnInitDialog() override {
    for (const char* s : {"Low", "Normal", "High"}) {
      SendDlgItemMessage(kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      SendDlgItemMessage(kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    SendDlgItemMessage(kSlider, TBM_SETRANGE, FALSE, MAKELPARAM(0, 200));
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 90, 10, 0, 0};
    ::SetScrollInfo(GetDlgItem(kScroll)->m_hWnd, SB_CTL, &si, FALSE);
    return CDialog::OnInitDialog();
  }
};

using DataExchange = UiTest;

TEST_F(DataExchange, FillsEveryKindOfControlAndReadsItBack) {
  ExchangePage page;
  Values& v = page.v;
  v.i = -7;
  v.u = 4000000000u;
  v.b = 200;
  v.s = -300;
  v.d = 1.25;
  v.f = 0.5f;
  v.text = "Scan";
  v.check = 2;
  v.radio = 2;
  v.combo = 1;
  v.list = 2;
  v.listText = "High";
  v.slider = 120;
  v.scroll = 30;
  afx::sim::OnModal([&](HWND h) {
    EXPECT_EQ(afx::sim::Text(h, kInt), "-7");
    EXPECT_EQ(afx::sim::Text(h, kUInt), "4000000000");
    EXPECT_EQ(afx::sim::Text(h, kByte), "200");
    EXPECT_EQ(afx::sim::Text(h, kShort), "-300");
    EXPECT_EQ(afx::sim::Text(h, kDouble), "1.25");
    EXPECT_EQ(afx::sim::Text(h, kFloat), "0.5");
    EXPECT_EQ(afx::sim::Text(h, kText), "Scan");
    EXPECT_EQ(IsDlgButtonChecked(h, kCheck), static_cast<UINT>(BST_INDETERMINATE));
    EXPECT_EQ(IsDlgButtonChecked(h, kRadioA), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(h, kRadioC), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(h, kAfterRadios), static_cast<UINT>(BST_UNCHECKED));  // past the group
    EXPECT_EQ(afx::sim::ComboSelection(GetDlgItem(h, kCombo)), 1);
    EXPECT_EQ(afx::sim::ListSelection(GetDlgItem(h, kList)), 2);
    EXPECT_EQ(SendDlgItemMessageA(h, kSlider, TBM_GETPOS, 0, 0), 120);
    EXPECT_EQ(GetScrollPos(GetDlgItem(h, kScroll), SB_CTL), 30);

    afx::sim::TypeInto(GetDlgItem(h, kInt), "42");
    afx::sim::TypeInto(GetDlgItem(h, kDouble), " 2.5");
    afx::sim::TypeInto(GetDlgItem(h, kText), "Page");
    afx::sim::Click(GetDlgItem(h, kRadioB));
    afx::sim::ChooseComboItem(GetDlgItem(h, kCombo), 2);
    afx::sim::ChooseListItem(GetDlgItem(h, kList), 0);
    afx::sim::Focus(GetDlgItem(h, kSlider));
    afx::sim::PressKey(VK_END);
    SetScrollPos(GetDlgItem(h, kScroll), SB_CTL, 55, TRUE);
    afx::sim::Click(GetDlgItem(h, IDOK));
  });
  EXPECT_EQ(page.DoModal(), IDOK);
  EXPECT_EQ(page.v.i, 42);
  EXPECT_EQ(page.v.u, 4000000000u);
  EXPECT_EQ(page.v.b, 200);
  EXPECT_EQ(page.v.s, -300);
  EXPECT_DOUBLE_EQ(page.v.d, 2.5);
  EXPECT_FLOAT_EQ(page.v.f, 0.5f);
  EXPECT_EQ(page.v.text, "Page");
  EXPECT_EQ(page.v.check, BST_INDETERMINATE);
  EXPECT_EQ(page.v.radio, 1);
  EXPECT_EQ(page.v.combo, 2);
  EXPECT_EQ(page.v.list, 0);
  EXPECT_EQ(page.v.listText, "Low");
  EXPECT_EQ(page.v.slider, 200);
  EXPECT_EQ(page.v.scroll, 55);
  EXPECT_TRUE(afx::sim::MessageBoxes().empty());
}

TEST_F(DataExchange, NothingChosenReadsAsMinusOne) {
  ExchangePage page;
  page.v.d = 1;  // radio, combo and list stay at -1: nothing is selected
  afx::sim::OnModal([&](HWND h) {
    for (int id : {kRadioA, kRadioB, kRadioC}) EXPECT_EQ(IsDlgButtonChecked(h, id), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(afx::sim::ComboSelection(GetDlgItem(h, kCombo)), -1);
    EXPECT_EQ(afx::sim::ListSelection(GetDlgItem(h, kList)), -1);
    afx::sim::Click(GetDlgItem(h, IDOK));
  });
  page.v.listText = "stale";
  EXPECT_EQ(page.DoModal(), IDOK);
  EXPECT_EQ(page.v.radio, -1);
  EXPECT_EQ(page.v.combo, -1);
  EXPECT_EQ(page.v.list, -1);
  EXPECT_EQ(page.v.listText, "");
}

// Each refused entry: the message the user sees, and the control that gets the focus back with its
// text selected; the dialog stays until the entry is mended.
struct Refusal {
  const char* name;
  int id;
  const char* typed;
  const char* message;
};

const Refusal kRefusals[] = {
    {"not a number", kInt, "12a", "Please enter an integer."},
    {"out of the int range", kInt, "51", "Please enter an integer between -50 and 50."},
    {"negative unsigned", kUInt, "-1", "Please enter a positive integer."},
    {"byte too large", kByte, "256", "Please enter an integer between 0 and 255."},
    {"short too large", kShort, "40000", "Please enter an integer."},
    {"not a real number", kDouble, "1,5", "Please enter a number."},
    {"real out of range", kDouble, "3", "Please enter a number between 0.5 and 2.5."},
    {"text too long", kText, "ninechars", "Please enter no more than 8 characters."},
};

TEST_F(DataExchange, RefusedEntriesKeepTheDialogAndPointAtTheControl) {
  for (const Refusal& r : kRefusals) {
    SCOPED_TRACE(r.name);
    afx::sim::ClearMessageBoxes();
    ExchangePage page;
    page.v.d = 1;
    afx::sim::OnModal([&](HWND h) {
      SetDlgItemTextA(h, r.id, r.typed);  // set, not typed: past any limit the exchange gave the edit
      afx::sim::Click(GetDlgItem(h, IDOK));
    });
    afx::sim::OnModal([&](HWND h) {
      EXPECT_TRUE(IsWindowVisible(h));
      EXPECT_EQ(GetFocus(), GetDlgItem(h, r.id));
      DWORD start = 0, end = 0;
      SendDlgItemMessageA(h, r.id, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      EXPECT_EQ(start, 0u);
      EXPECT_EQ(end, std::string(r.typed).size());
      page.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(page.DoModal(), IDCANCEL);
    const auto& boxes = afx::sim::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, r.message);
  }
}

TEST_F(DataExchange, UpdateDataReportsARefusalToItsCaller) {
  ExchangePage page;
  page.v.d = 1;
  afx::sim::OnModal([&](HWND h) {
    EXPECT_TRUE(page.UpdateData(TRUE));
    page.validate = [](CDataExchange* dx) {
      int value = 0;
      DDX_Text(dx, kInt, value);
      if (dx->m_bSaveAndValidate) {
        AfxMessageBox("Odd values only");
        dx->Fail();
      }
    };
    EXPECT_FALSE(page.UpdateData(TRUE));
    EXPECT_EQ(GetFocus(), GetDlgItem(h, kInt));
    page.validate = nullptr;
    page.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(page.DoModal(), IDCANCEL);
  ASSERT_EQ(afx::sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(afx::sim::MessageBoxes()[0].text, "Odd values only");
}

TEST_F(DataExchange, ASliderTakesItsRangeFromTheValidation) {
  ExchangePage page;
  page.v.d = 1;
  page.v.slider = 150;
  afx::sim::OnModal([&](HWND h) {
    EXPECT_EQ(SendDlgItemMessageA(h, kSlider, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageA(h, kSlider, TBM_GETRANGEMAX, 0, 0), 200);
    EXPECT_EQ(SendDlgItemMessageA(h, kSlider, TBM_GETPOS, 0, 0), 150);
    afx::sim::Focus(GetDlgItem(h, kSlider));
    afx::sim::PressKey(VK_HOME);
    afx::sim::Click(GetDlgItem(h, IDOK));
  });
  EXPECT_EQ(page.DoModal(), IDOK);
  EXPECT_EQ(page.v.slider, 0);
}

}  // namespace
}  // namespace afxtest
