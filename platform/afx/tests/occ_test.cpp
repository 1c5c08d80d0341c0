// Control containment: a control created as a child window with its id, style and rectangle;
// dispatch calls of every type with their exceptions; events through the event sink map, their
// arguments by reference; and the control going with its window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "afx/afxocc.h"
#include "afx/afxwin.h"
#include "afxtest/fixture.h"
#include "com/combase.h"
#include "control/test_control.h"
#include "win32/modules.h"

namespace {

constexpr UINT kControlId = 300;

class Container : public CWnd {
 public:
  std::string events;
  bool throwInHandler = false;

  void OnPlain() { events += "1 "; }
  void OnCode(short* code, BSTR* text) {
    events += "2:" + std::to_string(*code) + " ";
    if (throwInHandler) AfxThrowUserException();
    *code = 6;
    SysReAllocString(text, u"six");
  }
  // Declared with a parameter that event 3 does not carry.
  void OnWrongShape(LONG) { events += "3 "; }

  DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(Container, CWnd)
  ON_EVENT(Container, kControlId, 1, OnPlain, VTS_NONE)
  ON_EVENT(Container, kControlId, 2, OnCode, VTS_PI2 VTS_PBSTR)
  ON_EVENT(Container, kControlId, 3, OnWrongShape, VTS_I4)
END_EVENTSINK_MAP()

int LiveControls() {
  HMODULE module = LoadLibraryW(kTestControlModule);
  auto live = module != nullptr ? win32::ProcAs<TestControlLiveFunc>(GetProcAddress(module, "TestControlLive")) : nullptr;
  const int n = live != nullptr ? live() : -1;
  if (module != nullptr) FreeLibrary(module);
  return n;
}

class ContainmentTest : public afxtest::UiTest {
 protected:
  void SetUp() override {
    AfxEnableControlContainer();
    ASSERT_TRUE(AfxOleInit());
    HMODULE module = LoadLibraryW(kTestControlModule);
    ASSERT_NE(module, nullptr);
    auto registerServer = win32::ProcAs<DllRegisterServerFunc>(GetProcAddress(module, "DllRegisterServer"));
    ASSERT_EQ(registerServer(), S_OK);
    FreeLibrary(module);
    container_ = std::make_unique<Container>();
    ASSERT_TRUE(container_->CreateEx(0, AfxRegisterWndClass(0), "container", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                     CRect(0, 0, 300, 200), nullptr, 0));
    ASSERT_TRUE(control_.CreateControl(CLSID_TestControl, "control", WS_CHILD | WS_VISIBLE, CRect(10, 20, 110, 70),
                                       container_.get(), kControlId));
  }
  void TearDown() override {
    control_.DestroyWindow();
    container_.reset();
    CoUninitialize();
  }


  std::unique_ptr<Container> container_;
  CWnd control_;
};

TEST_F(ContainmentTest, ControlIsAChildWithItsIdStyleAndRectangle) {
  HWND hwnd = control_.GetSafeHwnd();
  ASSERT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(GetParent(hwnd), container_->GetSafeHwnd());
  EXPECT_EQ(GetDlgCtrlID(hwnd), static_cast<int>(kControlId));
  EXPECT_TRUE((GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE) != 0);
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, container_->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_EQ(r.right, 110);
  EXPECT_EQ(r.bottom, 70);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &control_);
}

TEST_F(ContainmentTest, AnUnregisteredClassMakesNoControl) {
  CWnd other;
  EXPECT_FALSE(other.CreateControl(com::Guid("{00000000-1111-2222-3333-444444444444}"), "", WS_CHILD, CRect(),
                                   container_.get(), 301));
  EXPECT_EQ(other.GetSafeHwnd(), nullptr);
  EXPECT_EQ(GetDlgItem(container_->GetSafeHwnd(), 301), nullptr);
  EXPECT_FALSE(other.CreateControl(CLSID_TestControl, "", WS_CHILD, CRect(), nullptr, 301));
}

// Every type the wrappers use goes out and comes back as it was.
TEST_F(ContainmentTest, PutsAndGetsOfEveryType) {
  static const BYTE i2[] = VTS_I2, i4[] = VTS_I4, r4[] = VTS_R4, boolean[] = VTS_BOOL, text[] = VTS_BSTR;
  control_.InvokeHelper(1, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, i2, short{-3});
  control_.InvokeHelper(2, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, i4, LONG{0x12345678});
  control_.InvokeHelper(3, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, r4, 2.5f);
  control_.InvokeHelper(4, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, boolean, TRUE);
  control_.InvokeHelper(5, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, text, "caf\xe9");
  short s = 0;
  LONG l = 0;
  float f = 0;
  BOOL b = FALSE;
  CString t;
  control_.InvokeHelper(1, DISPATCH_PROPERTYGET, VT_I2, &s, nullptr);
  control_.InvokeHelper(2, DISPATCH_PROPERTYGET, VT_I4, &l, nullptr);
  control_.InvokeHelper(3, DISPATCH_PROPERTYGET, VT_R4, &f, nullptr);
  control_.InvokeHelper(4, DISPATCH_PROPERTYGET, VT_BOOL, &b, nullptr);
  control_.InvokeHelper(5, DISPATCH_PROPERTYGET, VT_BSTR, &t, nullptr);
  EXPECT_EQ(s, -3);
  EXPECT_EQ(l, 0x12345678);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(b, TRUE);
  EXPECT_EQ(std::string(t), "caf\xe9");
  // A result of another type than asked is a failure, not a reinterpretation.
  try {
    control_.InvokeHelper(5, DISPATCH_PROPERTYGET, VT_I4, &l, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (COleException* e) {
    EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
    e->Delete();
  }
}

TEST_F(ContainmentTest, FailuresBecomeExceptions) {
  struct Case {
    DISPID id;
    WORD flags;
    WORD code;
    HRESULT status;
    std::string text;
  };
  const Case cases[] = {
      {.id = 101, .flags = DISPATCH_METHOD, .code = 7, .status = 0, .text = "seven"},
      {.id = 102, .flags = DISPATCH_METHOD, .code = 0, .status = static_cast<HRESULT>(0x800A4E27u), .text = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    try {
      control_.InvokeHelper(c.id, c.flags, VT_EMPTY, nullptr, nullptr);
      ADD_FAILURE() << "no exception";
    } catch (COleDispatchException* e) {
      EXPECT_EQ(e->m_wCode, c.code);
      EXPECT_EQ(e->m_scError, c.status);
      EXPECT_EQ(std::string(e->m_strDescription), c.text);
      e->Delete();
    }
  }
  try {
    LONG unused = 0;
    control_.InvokeHelper(60, DISPATCH_PROPERTYGET, VT_I4, &unused, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (COleException* e) {
    EXPECT_EQ(e->m_sc, DISP_E_MEMBERNOTFOUND);
    e->Delete();
  }
}

TEST_F(ContainmentTest, EventsReachTheSinkMapInsideTheCall) {
  static const BYTE i4[] = VTS_I4;
  auto raise = [this](LONG event) { control_.InvokeHelper(100, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, i4, event); };
  auto answer = [this] {
    LONG hr = 0;
    control_.InvokeHelper(52, DISPATCH_PROPERTYGET, VT_I4, &hr, nullptr);
    return static_cast<HRESULT>(hr);
  };
  raise(1);
  EXPECT_EQ(container_->events, "1 ");
  EXPECT_EQ(answer(), S_OK);
  // Arguments by reference: the handler's changes reach the control.
  raise(2);
  EXPECT_EQ(container_->events, "1 2:5 ");
  short code = 0;
  CString text;
  control_.InvokeHelper(50, DISPATCH_PROPERTYGET, VT_I2, &code, nullptr);
  control_.InvokeHelper(51, DISPATCH_PROPERTYGET, VT_BSTR, &text, nullptr);
  EXPECT_EQ(code, 6);
  EXPECT_EQ(std::string(text), "six");
  // A handler whose parameters do not match is not called; an event without an entry is refused;
  // a handler's exception stays in the container.
  raise(3);
  EXPECT_EQ(answer(), DISP_E_BADPARAMCOUNT);
  raise(4);
  EXPECT_EQ(answer(), DISP_E_MEMBERNOTFOUND);
  container_->throwInHandler = true;
  raise(2);
  EXPECT_EQ(answer(), DISP_E_EXCEPTION);
  EXPECT_EQ(container_->events, "1 2:5 2:5 ");
}

TEST_F(ContainmentTest, ControlGoesWithTheWrapperOrWithTheParent) {
  EXPECT_EQ(LiveControls(), 1);
  {
    CWnd second;
    ASSERT_TRUE(second.CreateControl(CLSID_TestControl, "", WS_CHILD, CRect(), container_.get(), 302));
    EXPECT_EQ(LiveControls(), 2);
  }
  EXPECT_EQ(LiveControls(), 1);
  EXPECT_EQ(GetDlgItem(container_->GetSafeHwnd(), 302), nullptr);
  container_->DestroyWindow();
  EXPECT_EQ(control_.GetSafeHwnd(), nullptr);
  EXPECT_EQ(LiveControls(), 0);
  // Without its control a wrapper does nothing and reads nothing.
  LONG value = 99;
  control_.InvokeHelper(2, DISPATCH_PROPERTYGET, VT_I4, &value, nullptr);
  EXPECT_EQ(value, 0);
}

}  // namespace
