// The class library: CString, message maps and routing, subclassing, data exchange, modal and
// modeless dialogs, the application object and the module's resource handle.
#include <cstring>

#include "afx/afxwin.h"
#include "afxtest/fixture.h"
#include "win32/modules.h"

namespace afxtest {
namespace {

enum : int {
  kEdit = 100,
  kNumber = 101,
  kCheck = 102,
  kRadio1 = 103,
  kRadio2 = 104,
  kCombo = 105,
  kApply = 106,
  kStatus = 107,
};
constexpr UINT kPageId = 200;

afx::DialogTemplate MakePage(const char16_t* caption) {
  return afx::DialogTemplate{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
      .cx = 220,
      .cy = 120,
      .caption = caption,
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Edit", u"", kEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 7, 100, 12},
          {u"Edit", u"", kNumber, WS_BORDER | WS_TABSTOP, 7, 22, 100, 12},
          {u"Button", u"&Check", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 37, 60, 10},
          {u"Button", u"One", kRadio1, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 50, 40, 10},
          {u"Button", u"Two", kRadio2, BS_AUTORADIOBUTTON, 50, 50, 40, 10},
          {u"ComboBox", u"", kCombo, CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, 7, 65, 100, 60},
          {u"Button", u"&Apply", kApply, BS_PUSHBUTTON | WS_TABSTOP, 120, 7, 50, 14},
          {u"Static", u"status", kStatus, SS_LEFT | SS_NOTIFY, 120, 30, 90, 8},
          {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 110, 100, 50, 14},
          {u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 165, 100, 50, 14},
      }};
}

const afx::DialogTemplate& Page() {
  static const afx::DialogTemplate t = MakePage(u"Page");
  return t;
}

// The program's resources: the page and a few texts.
class ClassLibrary : public UiTest {
 protected:
  void SetUp() override { win32::RegisterModuleResources(GetModuleHandleA(nullptr), &resources_); }
  void TearDown() override {
    AfxSetResourceHandle(GetModuleHandleA(nullptr));
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr);
  }
  win32::ModuleResources resources_{{{5, u"Hello"}, {6, u"Only here"}, {AFX_IDS_APP_TITLE, u"Pelmo Test"}},
                                    {{RT_DIALOG, kPageId, &Page(), sizeof(afx::DialogTemplate)}},
                                    nullptr};
};

// ---------------------------------------------------------------------------------------------
// CString.

TEST(CStringTest, BasicOperations) {
  CString s("  Hello, World  ");
  s.Trim();
  EXPECT_EQ(s, "Hello, World");
  EXPECT_EQ(s.GetLength(), 12);
  EXPECT_EQ(s.Find(','), 5);
  EXPECT_EQ(s.Find("World"), 7);
  EXPECT_EQ(s.Find('x'), -1);
  EXPECT_EQ(s.ReverseFind('o'), 8);
  EXPECT_EQ(s.Left(5), "Hello");
  EXPECT_EQ(s.Right(5), "World");
  EXPECT_EQ(s.Mid(7, 3), "Wor");
  EXPECT_EQ(s.Mid(20), "");
  EXPECT_EQ(s.Left(-3), "");
  EXPECT_EQ(s.CompareNoCase("hello, world"), 0);
  EXPECT_LT(s.Compare("Jello"), 0);
  CString copy = s;
  EXPECT_EQ(copy.MakeUpper(), "HELLO, WORLD");
  EXPECT_EQ(s.Replace("l", "L"), 3);
  EXPECT_EQ(s, "HeLLo, WorLd");
  EXPECT_EQ(s.Remove('L'), 3);
  EXPECT_EQ(CString("a;b;;c").SpanExcluding(";"), "a");
  int pos = 0;
  std::vector<std::string> tokens;
  CString list("a;b;;c");
  for (CString t = list.Tokenize(";", pos); pos != -1; t = list.Tokenize(";", pos)) tokens.push_back(t.GetString());
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "b", "c"}));
  CString path("C:\\dir\\file.txt");
  EXPECT_EQ(path.Mid(path.ReverseFind('\\') + 1), "file.txt");
  EXPECT_EQ(CString(u"\u00e9\u20ac"), "\xe9\x80");  // code page 1252
  EXPECT_EQ(CString("x") + 'y' + "z" + CString("!"), "xyz!");
  EXPECT_EQ(CString("\xe9t\xe9").CompareNoCase("\xc9T\xc9"), 0);
}

TEST(CStringTest, FormatTakesStringsDirectly) {
  CString name("scanner");
  CString s;
  s.Format("%s has %d pages, %.2f%%", name, 3, 12.345);
  EXPECT_EQ(s, "scanner has 3 pages, 12.35%");
  s.AppendFormat(" [%s]", static_cast<LPCTSTR>(name));
  EXPECT_EQ(s, "scanner has 3 pages, 12.35% [scanner]");
  CString format;
  format.Format("%%.%df", 2);  // as a numeric edit builds its format
  CString number;
  number.Format(format, 1.7);
  EXPECT_EQ(number, "1.70");
  CString big;
  big.Format("%s", std::string(5000, 'x').c_str());
  EXPECT_EQ(big.GetLength(), 5000);
}

TEST(CStringTest, Buffers) {
  CString s;
  char* p = s.GetBuffer(16);
  std::strcpy(p, "abc");
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 3);
  s.GetBufferSetLength(2);
  s.ReleaseBuffer(2);
  EXPECT_EQ(s, "ab");
}

TEST_F(ClassLibrary, LoadStringReadsTheResourceModule) {
  static const std::u16string longText(1023, u'y');
  static const win32::ModuleResources more{{{7, longText.c_str()}}, {}, nullptr};
  HMODULE lang = win32::RegisterBuiltinModule("PelmoResTST", {}, &more);
  CString t;
  EXPECT_TRUE(t.LoadString(5));
  EXPECT_EQ(t, "Hello");
  EXPECT_FALSE(t.LoadString(1036));
  AfxSetResourceHandle(lang);
  EXPECT_TRUE(t.LoadString(7));
  EXPECT_EQ(t.GetLength(), 1023);
  EXPECT_FALSE(t.LoadString(5));  // only the current resource module counts
  win32::UnregisterBuiltinModule("PelmoResTST");
}

// ---------------------------------------------------------------------------------------------
// A control class that filters typing, as a numeric edit does, and watches its own changes.

class CDigitsEdit : public CEdit {
 public:
  std::vector<UINT> seen;
  int reflectedChanges = 0;

 protected:
  afx_msg void OnChar(UINT ch, UINT repeat, UINT flags) {
    seen.push_back(ch);
    if ((ch >= '0' && ch <= '9') || ch == 8) CEdit::OnChar(ch, repeat, flags);
  }
  afx_msg BOOL OnChangeReflect() {
    ++reflectedChanges;
    return FALSE;  // the parent hears of it too
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDigitsEdit, CEdit)
  ON_WM_CHAR()
  ON_CONTROL_REFLECT_EX(EN_CHANGE, OnChangeReflect)
END_MESSAGE_MAP()

class CPageDlg : public CDialog {
 public:
  explicit CPageDlg(CWnd* parent = nullptr) : CDialog(kPageId, parent) {}
  CString m_text;
  int m_number = 0;
  int m_check = 0;
  int m_radio = 0;
  int m_comboIndex = -1;
  CDigitsEdit m_digits;
  std::vector<std::string> events;
  std::function<void(CPageDlg*)> onInit;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kNumber, m_digits);
    DDX_Text(dx, kEdit, m_text);
    DDV_MaxChars(dx, m_text, 10);
    DDX_Text(dx, kNumber, m_number);
    DDX_Check(dx, kCheck, m_check);
    DDX_Radio(dx, kRadio1, m_radio);
    DDX_CBIndex(dx, kCombo, m_comboIndex);
  }
  BOOL OnInitDialog() override {
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kCombo));
    combo->AddString("A");
    combo->AddString("B");
    if (onInit) onInit(this);
    return CDialog::OnInitDialog();
  }
  afx_msg void OnApply() { events.push_back("apply"); }
  afx_msg void OnEditChange() { events.push_back("change"); }
  afx_msg void OnNumberChange() { events.push_back("number"); }
  afx_msg void OnEditKillFocus() { events.push_back("killfocus"); }
  afx_msg void OnComboChange() { events.push_back("combo"); }
  afx_msg LRESULT OnPrivate(WPARAM w, LPARAM l) {
    events.push_back("private");
    return static_cast<LRESULT>(w) + l;
  }
  afx_msg void OnStatusClick(NMHDR*, LRESULT* result) {
    events.push_back("notify");
    *result = 5;
  }
  afx_msg BOOL OnAnyClick(UINT id, NMHDR*, LRESULT*) {
    events.push_back("any " + std::to_string(id));
    return FALSE;  // let the next handler have it
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPageDlg, CDialog)
  ON_BN_CLICKED(kApply, OnApply)
  ON_EN_CHANGE(kEdit, OnEditChange)
  ON_EN_CHANGE(kNumber, OnNumberChange)
  ON_EN_KILLFOCUS(kEdit, OnEditKillFocus)
  ON_CBN_SELCHANGE(kCombo, OnComboChange)
  ON_MESSAGE(WM_APP + 1, OnPrivate)
  ON_NOTIFY_EX_RANGE(NM_CLICK, 0, 0xFFFF, OnAnyClick)
  ON_NOTIFY(NM_CLICK, kStatus, OnStatusClick)
END_MESSAGE_MAP()

TEST_F(ClassLibrary, ModalDialogExchangesDataBothWays) {
  CPageDlg dlg;
  dlg.m_text = "start";
  dlg.m_number = 7;
  dlg.m_check = 1;
  dlg.m_radio = 1;
  dlg.m_comboIndex = 1;
  afx::sim::OnModal([&](HWND h) {
    EXPECT_EQ(afx::sim::Text(h), "Page");
    EXPECT_EQ(afx::sim::Text(h, kEdit), "start");
    EXPECT_EQ(afx::sim::Text(h, kNumber), "7");
    EXPECT_EQ(IsDlgButtonChecked(h, kCheck), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(h, kRadio2), BST_CHECKED);
    EXPECT_EQ(afx::sim::Text(h, kCombo), "B");
    EXPECT_TRUE(dlg.events.empty());  // filling the controls notified no handler
    afx::sim::TypeInto(GetDlgItem(h, kEdit), "new");
    afx::sim::TypeInto(GetDlgItem(h, kNumber), "4x2");
    afx::sim::Click(GetDlgItem(h, kCheck));
    afx::sim::Click(GetDlgItem(h, kRadio1));
    afx::sim::ChooseComboItem(GetDlgItem(h, kCombo), 0);
    afx::sim::Click(GetDlgItem(h, IDOK));
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_text, "new");
  EXPECT_EQ(dlg.m_number, 42);
  EXPECT_EQ(dlg.m_check, 0);
  EXPECT_EQ(dlg.m_radio, 0);
  EXPECT_EQ(dlg.m_comboIndex, 0);
  EXPECT_EQ(dlg.m_digits.seen, (std::vector<UINT>{'4', 'x', '2'}));
  EXPECT_EQ(dlg.m_digits.reflectedChanges, 2);
  EXPECT_EQ(dlg.events, (std::vector<std::string>{"change", "change", "change", "killfocus", "number", "number", "combo"}));
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(dlg.m_digits.m_hWnd, nullptr);
}

TEST_F(ClassLibrary, InvalidInputIsRefusedAndTheDialogStays) {
  CPageDlg dlg;
  afx::sim::OnModal([&](HWND h) {
    afx::sim::Paste(GetDlgItem(h, kNumber), "12a");  // pasted, not typed: the filter does not see it
    afx::sim::Click(GetDlgItem(h, IDOK));
  });
  afx::sim::OnModal([&](HWND h) {
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetFocus(), GetDlgItem(h, kNumber));
    EXPECT_EQ(SendDlgItemMessageA(h, kEdit, EM_GETLIMITTEXT, 0, 0), 10);  // the exchange set the limit
    SetDlgItemTextA(h, kEdit, "longer than ten");
    afx::sim::TypeInto(GetDlgItem(h, kNumber), "5");
    afx::sim::Click(GetDlgItem(h, IDOK));
  });
  afx::sim::OnModal([&](HWND h) {
    EXPECT_EQ(GetFocus(), GetDlgItem(h, kEdit));
    afx::sim::TypeInto(GetDlgItem(h, kEdit), "short");
    afx::sim::PressKey(VK_RETURN);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_number, 5);
  EXPECT_EQ(dlg.m_text, "short");
  const auto& boxes = afx::sim::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Please enter an integer.");
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes[1].text, "Please enter no more than 10 characters.");
}

TEST_F(ClassLibrary, ModalDialogDisablesItsParentAndGivesTheActivationBack) {
  HWND owner = CreateWindowExA(0, RecordingClass(), "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400,
                               nullptr, nullptr, nullptr, &rec);
  CPageDlg dlg(CWnd::FromHandle(owner));
  afx::sim::OnModal([&](HWND h) {
    EXPECT_FALSE(IsWindowEnabled(owner));
    EXPECT_EQ(GetWindow(h, GW_OWNER), owner);
    afx::sim::Close(h);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(ClassLibrary, MessagesAndNotificationsRouteThroughTheMaps) {
  CPageDlg dlg;
  ASSERT_TRUE(dlg.Create(kPageId));
  EXPECT_EQ(dlg.SendMessage(WM_APP + 1, 2, 3), 5);
  HWND status = ::GetDlgItem(dlg.m_hWnd, kStatus);
  NMHDR header{status, static_cast<UINT_PTR>(kStatus), NM_CLICK};
  EXPECT_EQ(::SendMessageA(dlg.m_hWnd, WM_NOTIFY, kStatus, reinterpret_cast<LPARAM>(&header)), 5);
  EXPECT_EQ(dlg.events, (std::vector<std::string>{"private", "any 107", "notify"}));
  dlg.ShowWindow(SW_SHOW);
  afx::sim::Click(::GetDlgItem(dlg.m_hWnd, kApply));
  EXPECT_EQ(dlg.events.back(), "apply");
  // The default Cancel ends a modeless dialog by hiding it.
  afx::sim::PressKey(VK_ESCAPE);
  EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
  EXPECT_FALSE(dlg.IsWindowVisible());
  dlg.DestroyWindow();
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

class CScanDlg : public CPageDlg {
 public:
  int scans = 0;
  int oks = 0;

 protected:
  void OnOK() override { ++oks; }
  afx_msg void OnScan() { ++scans; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CScanDlg, CPageDlg)
  ON_BN_CLICKED(IDOK, OnScan)
END_MESSAGE_MAP()

TEST_F(ClassLibrary, ADerivedMapWinsOverItsBase) {
  CScanDlg dlg;
  ASSERT_TRUE(dlg.Create(kPageId));
  dlg.ShowWindow(SW_SHOW);
  afx::sim::PressKey(VK_RETURN);  // button 1 is Scan here
  afx::sim::Click(::GetDlgItem(dlg.m_hWnd, IDOK));
  EXPECT_EQ(dlg.scans, 2);
  EXPECT_EQ(dlg.oks, 0);
  afx::sim::Click(::GetDlgItem(dlg.m_hWnd, kApply));  // the base's entries still work
  EXPECT_EQ(dlg.events.back(), "apply");
}

TEST_F(ClassLibrary, ASubclassedControlSeesItsMessagesFirst) {
  HWND dialog = CreateDialogIndirectParamA(nullptr, &Page(), nullptr,
                                           [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; }, 0);
  ShowWindow(dialog, SW_SHOW);
  HWND edit = GetDlgItem(dialog, kNumber);
  auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC));
  CDigitsEdit digits;
  CWnd* parent = CWnd::FromHandle(dialog);
  ASSERT_TRUE(digits.SubclassDlgItem(kNumber, parent));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC)), &AfxWndProc);
  EXPECT_EQ(CWnd::FromHandlePermanent(edit), &digits);
  EXPECT_FALSE(CDigitsEdit().SubclassWindow(edit));  // one object per window
  afx::sim::TypeInto(edit, "1-2.3");
  EXPECT_EQ(afx::sim::Text(edit), "123");
  EXPECT_EQ(digits.UnsubclassWindow(), edit);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC)), original);
  afx::sim::Type("-");
  EXPECT_EQ(afx::sim::Text(edit), "123-");
  DestroyWindow(dialog);
}

TEST_F(ClassLibrary, TemporaryObjectsHaveTheirControlsClass) {
  CPageDlg dlg;
  ASSERT_TRUE(dlg.Create(kPageId));
  EXPECT_NE(dynamic_cast<CComboBox*>(dlg.GetDlgItem(kCombo)), nullptr);
  EXPECT_NE(dynamic_cast<CButton*>(dlg.GetDlgItem(kCheck)), nullptr);
  EXPECT_NE(dynamic_cast<CStatic*>(dlg.GetDlgItem(kStatus)), nullptr);
  EXPECT_EQ(dlg.GetDlgItem(kNumber), &dlg.m_digits);  // a permanent object is found as it is
  EXPECT_EQ(dlg.GetDlgItem(999), nullptr);
  EXPECT_EQ(CWnd::FromHandle(::GetDlgItem(dlg.m_hWnd, kCombo)), dlg.GetDlgItem(kCombo));
}

// The progress dialog's way with keys: Escape and Alt+C cancel, the dialog stays.
class CProgressDlg : public CDialog {
 public:
  explicit CProgressDlg(CWnd* parent) : CDialog(kPageId, parent) {}
  bool cancelled = false;
  BOOL DestroyWindow() override {
    if (m_pParentWnd != nullptr) m_pParentWnd->EnableWindow(TRUE);
    return CDialog::DestroyWindow();
  }

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (m_pParentWnd != nullptr) m_pParentWnd->EnableWindow(FALSE);
    CenterWindow();
    return TRUE;
  }
  void OnCancel() override { cancelled = true; }
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
      OnCancel();
      return TRUE;
    }
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == 'C' && (msg->lParam & (1 << 29)) &&
        ::GetActiveWindow() == m_hWnd) {
      OnCancel();
      return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
  }
};

TEST_F(ClassLibrary, PreTranslationWalksFromTheControlToItsDialog) {
  HWND owner = CreateWindowExA(0, RecordingClass(), "Settings", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 500,
                               nullptr, nullptr, nullptr, &rec);
  CProgressDlg dlg(CWnd::FromHandle(owner));
  ASSERT_TRUE(dlg.Create(kPageId, CWnd::FromHandle(owner)));
  dlg.ShowWindow(SW_SHOW);
  EXPECT_FALSE(IsWindowEnabled(owner));
  RECT o, d;
  GetWindowRect(owner, &o);
  GetWindowRect(dlg.m_hWnd, &d);
  EXPECT_EQ((d.left + d.right) / 2, (o.left + o.right) / 2);  // centred on its owner
  afx::sim::PressKey('C');
  EXPECT_FALSE(dlg.cancelled);
  afx::sim::PressKey('C', afx::sim::Alt);
  EXPECT_TRUE(dlg.cancelled);
  dlg.cancelled = false;
  afx::sim::Focus(::GetDlgItem(dlg.m_hWnd, kEdit));
  afx::sim::PressKey(VK_ESCAPE);  // seen by the dialog before the edit
  EXPECT_TRUE(dlg.cancelled);
  dlg.cancelled = false;
  afx::sim::Click(::GetDlgItem(dlg.m_hWnd, IDCANCEL));
  EXPECT_TRUE(dlg.cancelled);
  EXPECT_TRUE(dlg.IsWindowVisible());
  afx::sim::Click(owner);  // the owner takes no clicks meanwhile
  EXPECT_EQ(GetActiveWindow(), dlg.m_hWnd);
  dlg.DestroyWindow();
  EXPECT_TRUE(IsWindowEnabled(owner));
}

// ---------------------------------------------------------------------------------------------
// Plain windows of the class library.

class CCountingWnd : public CWnd {
 public:
  std::vector<std::string>* events = nullptr;
  bool deleteOnDestroy = false;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    events->push_back("create");
    return CWnd::OnCreate(cs);
  }
  afx_msg void OnDestroy() {
    events->push_back("destroy");
    CWnd::OnDestroy();
  }
  afx_msg void OnTimer(UINT_PTR id) { events->push_back("timer " + std::to_string(id)); }
  afx_msg void OnChar(UINT ch, UINT, UINT) { events->push_back(std::string("char ") + static_cast<char>(ch)); }
  void PostNcDestroy() override {
    events->push_back("post");
    if (deleteOnDestroy) delete this;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_CHAR()
END_MESSAGE_MAP()

TEST_F(ClassLibrary, WindowObjectsFollowTheirWindowsLife) {
  std::vector<std::string> events;
  auto* wnd = new CCountingWnd;
  wnd->events = &events;
  wnd->deleteOnDestroy = true;
  ASSERT_TRUE(wnd->CreateEx(0, nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  HWND h = wnd->m_hWnd;
  EXPECT_EQ(CWnd::FromHandlePermanent(h), wnd);
  wnd->SetTimer(3, 50);
  afx::sim::AdvanceTime(50);
  wnd->SetFocus();
  afx::sim::Type("q");
  wnd->DestroyWindow();  // deletes the object in PostNcDestroy
  EXPECT_EQ(events, (std::vector<std::string>{"create", "timer 3", "char q", "destroy", "post"}));
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  EXPECT_FALSE(IsWindow(h));

  // An object that goes first takes its window with it.
  events.clear();
  {
    CCountingWnd local;
    local.events = &events;
    local.CreateEx(0, nullptr, "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    h = local.m_hWnd;
  }
  EXPECT_FALSE(IsWindow(h));
}

TEST_F(ClassLibrary, FontsOfControls) {
  CPageDlg dlg;
  ASSERT_TRUE(dlg.Create(kPageId));
  CWnd* status = dlg.GetDlgItem(kStatus);
  size_t before = afx::LiveGdiObjects();
  {
    CFont bold;
    LOGFONT lf{};
    ASSERT_NE(status->GetFont(), nullptr);
    status->GetFont()->GetLogFont(&lf);
    EXPECT_STREQ(lf.lfFaceName, "MS Shell Dlg");
    lf.lfWeight = FW_BOLD;
    ASSERT_TRUE(bold.CreateFontIndirect(&lf));
    status->SetFont(&bold);
    LOGFONT back{};
    status->GetFont()->GetLogFont(&back);
    EXPECT_EQ(back.lfWeight, FW_BOLD);
    EXPECT_EQ(afx::LiveGdiObjects(), before + 1);
  }
  EXPECT_EQ(afx::LiveGdiObjects(), before);
}

// ---------------------------------------------------------------------------------------------
// The application object.

class CTestApp : public CWinApp {
 public:
  INT_PTR result = 0;
  int exits = 0;
  BOOL InitInstance() override {
    CPageDlg dlg;
    m_pMainWnd = &dlg;
    result = dlg.DoModal();
    return FALSE;
  }
  int ExitInstance() override {
    ++exits;
    return 3;
  }
};

TEST_F(ClassLibrary, TheApplicationRunsItsDialogAndEnds) {
  CTestApp app;
  EXPECT_EQ(AfxGetApp(), &app);
  afx::sim::OnModal([](HWND h) {
    EXPECT_EQ(AfxMessageBox("Note this"), IDOK);
    afx::sim::Click(GetDlgItem(h, IDCANCEL));
  });
  EXPECT_EQ(AfxWinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL), 3);
  EXPECT_EQ(app.result, IDCANCEL);
  EXPECT_EQ(app.exits, 1);
  EXPECT_STREQ(AfxGetAppName(), "Pelmo Test");  // from the string table
  ASSERT_EQ(afx::sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(afx::sim::MessageBoxes()[0].caption, "Pelmo Test");
  EXPECT_EQ(afx::sim::MessageBoxes()[0].type, MB_OK | MB_ICONEXCLAMATION);
  EXPECT_EQ(app.m_pMainWnd, nullptr);
  MSG m;  // the main window's end ended the thread's loop
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
}

// A dialog-based program that was told nothing ends with 0, however its dialog was closed (the
// system command of a close box or a window manager carries SC_CLOSE as its parameter).
TEST_F(ClassLibrary, ADialogBasedProgramEndsWithZero) {
  class CDialogApp : public CWinApp {
   public:
    BOOL InitInstance() override {
      CPageDlg dlg;
      dlg.DoModal();
      return FALSE;
    }
  } app;
  // The dialog's own loop takes the command, as it takes a window manager's.
  afx::sim::OnModal([](HWND h) { PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0); });
  EXPECT_EQ(AfxWinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL), 0);
}

TEST_F(ClassLibrary, WaitCursorShowsAndRestores) {
  CTestApp app;
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  {
    CWaitCursor wait;
    EXPECT_EQ(afx::sim::CurrentCursor(), "cursor:wait");
    {
      CWaitCursor nested;
    }
    EXPECT_EQ(afx::sim::CurrentCursor(), "cursor:wait");
  }
  EXPECT_EQ(afx::sim::CurrentCursor(), "cursor:arrow");
}

TEST_F(ClassLibrary, ALanguageModuleReplacesTextsAndTemplates) {
  static const afx::DialogTemplate german = MakePage(u"Seite");
  static const win32::ModuleResources lang{{{5, u"Hallo"}}, {{RT_DIALOG, kPageId, &german, sizeof german}}, nullptr};
  HMODULE module = win32::RegisterBuiltinModule("PelmoResDEU", {}, &lang);
  AfxSetResourceHandle(module);
  CString s;
  EXPECT_TRUE(s.LoadString(5));
  EXPECT_EQ(s, "Hallo");
  CPageDlg dlg;
  afx::sim::OnModal([](HWND h) {
    EXPECT_EQ(afx::sim::Text(h), "Seite");
    afx::sim::PressKey(VK_ESCAPE);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  win32::UnregisterBuiltinModule("PelmoResDEU");
}

}  // namespace
}  // namespace afxtest
