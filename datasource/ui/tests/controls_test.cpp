// The dialog foundation: the numeric edit, the settings tree's tips, the themed dialog mixin and
// the string loaders, driven as a user drives them.
#include <cfloat>
#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "LoadResString.h"
#include "NumEdit.h"
#include "Themed.h"
#include "TreeCtrlCh.h"
#include "afx/afxwin.h"
#include "afx/commctrl.h"
#include "afxtest/fixture.h"
#include "win32/modules.h"
#include "win32/system.h"

namespace {

enum : int { kEdit = 1001, kTree = 1045 };

const std::u16string& LongTip() {
  static const std::u16string text(120, u'w');
  return text;
}

// The program's own texts stand in for quenta's table; a language module may replace them.
const win32::ModuleResources& OwnTexts() {
  static const win32::ModuleResources resources{
      {{10035, u"Scanning document %d to:"},
       {10037, u"Transfering document %d to:"},
       {10095, u"A checkmark enables the option, = sign uses corresponding Front Side settings"}},
      {},
      nullptr};
  return resources;
}

const afx::DialogTemplate& Page() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
      .cx = 240,
      .cy = 150,
      .caption = u"Foundation",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"SysTreeView32", u"", kTree,
           TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS | WS_BORDER |
               WS_TABSTOP,
           7, 7, 140, 120},
          {u"Edit", u"", kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 160, 7, 70, 12},
          {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 180, 130, 50, 14},
      }};
  return t;
}

class FoundationPage : public CDialog, public CThemed {
 public:
  FoundationPage() { InitModalIndirect(&Page()); }
  CNumEdit m_edit;
  CTreeCtrlCh m_tree;
  CImageList m_states;
  HTREEITEM front = nullptr, back = nullptr;
  BOOL textureResult = FALSE, clearResult = FALSE;

  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, kEdit, m_edit);
    DDX_Control(dx, kTree, m_tree);
  }
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    textureResult = EnableDialogTexture(m_hWnd);
    clearResult = ClearWindowTheme(m_tree.GetSafeHwnd());
    m_states.Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 4);
    CBitmap strip;
    CClientDC screen(nullptr);
    strip.CreateCompatibleBitmap(&screen, 48, 16);
    m_states.Add(&strip, RGB(255, 255, 255));
    m_tree.SetImageList(&m_states, TVSIL_STATE);
    const UINT mask = TVIF_TEXT | TVIF_STATE | TVIF_PARAM;
    front = m_tree.InsertItem(mask, "Front Page", 0, 0, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK,
                              static_cast<LPARAM>(kTreeItemScanWindow), TVI_ROOT, TVI_LAST);
    back = m_tree.InsertItem(mask, "Back Page", 0, 0, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK,
                             static_cast<LPARAM>(kTreeItemScanWindow | kTreeItemBackSide), TVI_ROOT, TVI_LAST);
    return TRUE;
  }
};

class Foundation : public afxtest::UiTest {
 protected:
  void SetUp() override {
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), &OwnTexts());
    afx::theme::SetLibrary(afx::theme::Library::Unthemed);
    afx::theme::ClearCalls();
  }
  void TearDown() override {
    AfxSetResourceHandle(AfxGetInstanceHandle());
    win32::UnregisterBuiltinModule("PelmoResTST");
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr);
    win32::SetUserLocale(0x0409);
    afx::theme::SetLibrary(afx::theme::Library::Unthemed);
  }
  // Runs the page modally with the action and ends it.
  void Run(FoundationPage& page, const std::function<void(FoundationPage&)>& action) {
    afx::sim::OnModal([&](HWND) {
      action(page);
      page.EndDialog(IDOK);
    });
    EXPECT_EQ(page.DoModal(), IDOK);
  }
};

// What the user or the owner does with the edit before the owner reads it back.
struct EditCase {
  const char* name;
  BYTE decimals;
  float minimum, maximum;
  LCID locale;
  std::function<void(CNumEdit&)> act;
  enum Read { None, Float, Int } read;
  const char* shown;  // the text afterwards
  double value;       // what the read returned
};

void Text(CNumEdit& e, const char* text) { e.SetWindowText(text); }
void TypeAtEnd(CNumEdit& e, const char* before, const char* typed) {
  e.SetWindowText(before);
  afx::sim::Focus(e.GetSafeHwnd());
  int end = e.GetWindowTextLength();
  e.SetSel(end, end);
  afx::sim::Type(typed);
}

TEST_F(Foundation, NumericEditEdgeCases) {
  const std::string thirty(30, '9');
  const EditCase cases[] = {
      {"below the range", 2, 1.7f, 12.25f, 0x0409, [](CNumEdit& e) { Text(e, "0.5"); }, EditCase::Float, "1.70", 1.7f},
      {"above the range", 2, 1.7f, 12.25f, 0x0409, [](CNumEdit& e) { Text(e, "99"); }, EditCase::Float, "12.25", 12.25f},
      {"German locale shows a comma", 2, 1.7f, 12.25f, 0x0407, [](CNumEdit& e) { Text(e, "0,5"); }, EditCase::Float,
       "1,70", 1.7f},
      {"German locale reads a comma", 2, 1.7f, 12.25f, 0x0407, [](CNumEdit& e) { Text(e, "3,5"); }, EditCase::Float,
       "3,50", 3.5f},
      {"an int is truncated to the bound", 0, 1.7f, 12.25f, 0x0409, [](CNumEdit& e) { Text(e, "0"); }, EditCase::Int,
       "1", 1},
      {"an empty int reads as the minimum", 0, 3.0f, 9.0f, 0x0409, [](CNumEdit& e) { Text(e, ""); }, EditCase::Int,
       "3", 3},
      {"equal bounds do not clamp", 0, 0.0f, 0.0f, 0x0409, [](CNumEdit& e) { Text(e, "500"); }, EditCase::Int, "500",
       500},
      {"decimals 0 refuse the separator", 0, 0.0f, 0.0f, 0x0409, [](CNumEdit& e) { TypeAtEnd(e, "", "1.5"); },
       EditCase::None, "15", 0},
      {"German locale types a comma, not a point", 2, 0.0f, 0.0f, 0x0407,
       [](CNumEdit& e) { TypeAtEnd(e, "", "1.2,5"); }, EditCase::None, "12,5", 0},
      {"a second separator is refused", 2, 0.0f, 0.0f, 0x0409, [](CNumEdit& e) { TypeAtEnd(e, "1.5", ".2"); },
       EditCase::None, "1.52", 0},
      {"a separator typed over the selected one", 2, 0.0f, 0.0f, 0x0409,
       [](CNumEdit& e) {
         e.SetWindowText("1.5");
         afx::sim::Focus(e.GetSafeHwnd());
         e.SetSel(1, 2);
         afx::sim::Type(".7");
       },
       EditCase::None, "1.75", 0},
      {"minus and letters change nothing", 2, 0.0f, 0.0f, 0x0409, [](CNumEdit& e) { TypeAtEnd(e, "5", "-a Z+"); },
       EditCase::None, "5", 0},
      {"Ctrl+V changes nothing", 0, 0.0f, 0.0f, 0x0409,
       [](CNumEdit& e) {
         afx::sim::Paste(e.GetSafeHwnd(), "77");  // the clipboard holds a number
         TypeAtEnd(e, "5", "");
         afx::sim::PressKey('V', afx::sim::Ctrl);
       },
       EditCase::None, "5", 0},
      {"pasted text that is no number reads as 0, clamped", 0, 2.0f, 10.0f, 0x0409,
       [](CNumEdit& e) {
         e.SetWindowText("");
         afx::sim::Paste(e.GetSafeHwnd(), "abc");
       },
       EditCase::Int, "2", 2},
      {"pasted text that is no number reads as 0", 1, 0.0f, 0.0f, 0x0409,
       [](CNumEdit& e) {
         e.SetWindowText("");
         afx::sim::Paste(e.GetSafeHwnd(), "nan");
       },
       EditCase::Float, "0.0", 0},
      {"30 digits read as the largest int, then clamp", 0, 1.0f, 100.0f, 0x0409,
       [&](CNumEdit& e) { TypeAtEnd(e, "", thirty.c_str()); }, EditCase::Int, "100", 100},
      {"30 digits read as the largest int", 0, 0.0f, 0.0f, 0x0409, [&](CNumEdit& e) { TypeAtEnd(e, "", thirty.c_str()); },
       EditCase::Int, "2147483647", INT_MAX},
      {"30 digits read as the largest float, then clamp", 2, 1.7f, 12.25f, 0x0409,
       [&](CNumEdit& e) { TypeAtEnd(e, "", thirty.c_str()); }, EditCase::Float, "12.25", 12.25f},
      {"a float past the float range reads as the largest float", 0, 0.0f, 0.0f, 0x0409,
       [&](CNumEdit& e) { Text(e, (thirty + thirty).c_str()); }, EditCase::Float,
       "340282346638528859811704183484516925440", FLT_MAX},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    win32::SetUserLocale(c.locale);
    FoundationPage page;
    Run(page, [&](FoundationPage& p) {
      CNumEdit& e = p.m_edit;
      e.m_nDecimals = c.decimals;
      e.m_fMin = c.minimum;
      e.m_fMax = c.maximum;
      c.act(e);
      if (c.read == EditCase::Float) {
        EXPECT_FLOAT_EQ(e.GetFloatValue(), static_cast<float>(c.value));
      }
      if (c.read == EditCase::Int) {
        EXPECT_EQ(e.GetIntValue(), static_cast<int>(c.value));
      }
      EXPECT_EQ(afx::sim::Text(e.GetSafeHwnd()), c.shown);
      EXPECT_TRUE(e.m_strCommitted.empty());  // reading back commits nothing
    });
  }
}

TEST_F(Foundation, CommitIfChangedReportsEachEditOnce) {
  FoundationPage page;
  Run(page, [](FoundationPage& p) {
    CNumEdit& e = p.m_edit;
    e.m_nDecimals = 1;
    e.SetFloatValue(2.5f, true);
    EXPECT_EQ(e.m_strCommitted, "2.5");
    EXPECT_FALSE(e.CommitIfChanged());
    TypeAtEnd(e, "2.5", "1");
    EXPECT_TRUE(e.CommitIfChanged());
    EXPECT_EQ(e.m_strCommitted, "2.51");
    EXPECT_FALSE(e.CommitIfChanged());
    e.SetFloatValue(3.0f, false);  // shown, not committed
    EXPECT_EQ(e.m_strCommitted, "2.51");
    EXPECT_TRUE(e.CommitIfChanged());
    EXPECT_FALSE(e.CommitIfChanged());
    e.SetIntValue(7, true);
    EXPECT_EQ(e.m_strCommitted, "7");
    EXPECT_FALSE(e.CommitIfChanged());
  });
}

HWND FindTip() {
  for (HWND top : afx::sim::TopLevelWindows()) {
    char cls[64] = {};
    ::GetClassNameA(top, cls, sizeof cls);
    if (std::strcmp(cls, TOOLTIPS_CLASSA) == 0) return top;
  }
  return nullptr;
}

// The tip shown after the mouse rested at a point of the tree ("" for none).
std::string TipAt(HWND tree, POINT point) {
  afx::sim::MouseMove(tree, point);
  afx::sim::AdvanceTime(600);
  HWND tip = FindTip();
  if (tip == nullptr || !::IsWindowVisible(tip)) return "";
  return afx::sim::Text(tip);
}

TEST_F(Foundation, TreeTipsOnlyOnBackWindowCheckBoxes) {
  FoundationPage page;
  Run(page, [](FoundationPage& p) {
    HWND tree = p.m_tree.GetSafeHwnd();
    CRect frontLabel, backLabel;
    ASSERT_TRUE(p.m_tree.GetItemRect(p.front, &frontLabel, TRUE));
    ASSERT_TRUE(p.m_tree.GetItemRect(p.back, &backLabel, TRUE));
    EXPECT_EQ(TipAt(tree, CPoint(backLabel.left - 8, backLabel.top + 4)),
              "A checkmark enables the option, = sign uses corresponding Front Side settings");
    EXPECT_EQ(TipAt(tree, CPoint(backLabel.left + 6, backLabel.top + 4)), "");
    EXPECT_EQ(TipAt(tree, CPoint(frontLabel.left - 8, frontLabel.top + 4)), "");
  });
}

TEST_F(Foundation, TipTextsKeepToTheirBuffers) {
  static const win32::ModuleResources lang{{{10095, LongTip().c_str()}}, {}, nullptr};
  AfxSetResourceHandle(win32::RegisterBuiltinModule("PelmoResTST", {}, &lang));
  FoundationPage page;
  Run(page, [](FoundationPage& p) {
    // The notification as the tip sends it, for the back window and for the front window.
    for (HTREEITEM item : {p.back, p.front}) {
      NMTTDISPINFOA narrow{};
      narrow.hdr = {p.m_tree.GetSafeHwnd(), 0, TTN_NEEDTEXTA};
      narrow.hdr.idFrom = reinterpret_cast<UINT_PTR>(item);
      std::memset(narrow.szText, 'x', sizeof narrow.szText);
      NMTTDISPINFOW wide{};
      wide.hdr = {p.m_tree.GetSafeHwnd(), 0, TTN_NEEDTEXTW};
      wide.hdr.idFrom = reinterpret_cast<UINT_PTR>(item);
      for (WCHAR& ch : wide.szText) ch = u'x';
      LRESULT a = p.m_tree.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&narrow));
      LRESULT w = p.m_tree.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&wide));
      (void)a;
      (void)w;
      if (item == p.back) {
        EXPECT_EQ(std::string(narrow.szText), std::string(79, 'w'));
        EXPECT_EQ(std::u16string(wide.szText), std::u16string(79, u'w'));
      } else {
        EXPECT_EQ(narrow.szText[0], 'x');
        EXPECT_EQ(wide.szText[0], u'x');
      }
    }
    // A tip asked for the tree window itself gets no text.
    NMTTDISPINFOA own{};
    own.hdr = {p.m_tree.GetSafeHwnd(), reinterpret_cast<UINT_PTR>(p.m_tree.GetSafeHwnd()), TTN_NEEDTEXTA};
    own.uFlags = TTF_IDISHWND;
    own.szText[0] = 'x';
    p.m_tree.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&own));
    EXPECT_EQ(own.szText[0], 'x');
  });
}

TEST_F(Foundation, VisualStylesOnOffAndAbsent) {
  using afx::theme::Library;
  struct Case {
    Library library;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {Library::Themed, {"IsAppThemed", "EnableThemeDialogTexture", "IsAppThemed", "SetWindowTheme"}},
      {Library::Unthemed, {"IsAppThemed", "IsAppThemed"}},
      {Library::Absent, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.library));
    afx::theme::SetLibrary(c.library);
    afx::theme::ClearCalls();
    FoundationPage page;
    HWND dialog = nullptr, tree = nullptr;
    Run(page, [&](FoundationPage& p) {
      dialog = p.GetSafeHwnd();
      tree = p.m_tree.GetSafeHwnd();
    });
    std::vector<std::string> names;
    for (const auto& call : afx::theme::Calls()) names.push_back(call.function);
    EXPECT_EQ(names, c.calls);
    if (c.library == Library::Themed) {
      const auto& calls = afx::theme::Calls();
      EXPECT_EQ(calls[1].window, dialog);
      EXPECT_EQ(calls[1].flags, ETDT_ENABLE);
      EXPECT_EQ(calls[3].window, tree);
      EXPECT_EQ(calls[3].subAppName, u"");
      EXPECT_EQ(calls[3].subIdList, u"");
      EXPECT_EQ(page.textureResult, FALSE);  // S_OK, passed on as it came
    } else {
      EXPECT_EQ(page.textureResult, TRUE);
      EXPECT_EQ(page.clearResult, TRUE);
    }
  }
}

TEST_F(Foundation, StringAndFormatTexts) {
  EXPECT_EQ(LoadResString(1036), "");
  EXPECT_EQ(LoadResString(10095), "A checkmark enables the option, = sign uses corresponding Front Side settings");
  EXPECT_EQ(LoadFormatString(10035), "Scanning document %d to:");

  EXPECT_EQ(FormatConversions("a %d b %5.2f %% %-*s %ld %"), "d f *s ld ! ");
  EXPECT_EQ(FormatConversions("100%% sure"), "");

  static const std::u16string longText(1023, u'y');
  static const win32::ModuleResources lang{{{10035, u"Dokument %d wird gescannt nach:"},
                                            {10037, u"Dokument %s %d"},
                                            {10095, longText.c_str()}},
                                           {},
                                           nullptr};
  AfxSetResourceHandle(win32::RegisterBuiltinModule("PelmoResTST", {}, &lang));
  EXPECT_EQ(LoadResString(10095), std::string(1023, 'y'));  // a 1023-character text comes whole
  EXPECT_EQ(LoadFormatString(10035), "Dokument %d wird gescannt nach:");
  EXPECT_EQ(LoadFormatString(10037), "Transfering document %d to:");  // other conversions: our own
  EXPECT_EQ(LoadResString(10037), "Dokument %s %d");
}

}  // namespace
