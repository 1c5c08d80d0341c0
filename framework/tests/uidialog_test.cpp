// The framework's dialogs over the class library: the dialog that tells the manager how the user
// ended it, and the modeless dialog window that the protocol core shows, hides, destroys and
// offers the application's messages to.
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "DataSource/CorvaneExceptions.h"
#include "DataSource/CorvaneUIDialog.h"
#include "afxtest/fixture.h"
#include "fake_device.h"

namespace {

using pelmo::test::Session;

TEST(UIDialogWrap, OkAndCloseTellTheManager) {
  enum Operation { Ok, Cancel, Close };
  struct Case {
    const char* name;
    bool uiOnly;
    Operation operation;
    std::vector<bool> prepared;  // what the device's scan preparation answers
    std::vector<TW_UINT16> notices;
    TW_INT32 state;
  };
  const Case cases[] = {
      {"scan", false, Ok, {true}, {MSG_XFERREADY}, 6},
      {"scan that cannot be prepared", false, Ok, {false}, {}, 5},
      {"settings only", true, Ok, {}, {MSG_CLOSEDSOK}, 5},
      {"cancel", false, Cancel, {}, {MSG_CLOSEDSREQ}, 5},
      {"close", true, Close, {}, {MSG_CLOSEDSREQ}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session session;
    session.source.script.prepareResults = c.prepared;
    session.GoToState(5);
    Corvane::CTWAINUIDialogWrap wrap;  // no window, as the dialogs use it
    wrap.m_pDataSource = &session.source;
    wrap.m_bUIOnly = c.uiOnly;
    if (c.operation == Ok) wrap.OnOK();
    if (c.operation == Cancel) wrap.OnCancel();
    if (c.operation == Close) wrap.OnClose();
    EXPECT_EQ(session.dsm.Notifications(), c.notices);
    EXPECT_EQ(session.source.GetTwainState(), c.state);
    if (session.source.GetTwainState() == 6) {
      TW_PENDINGXFERS pending{};
      session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    }
  }
}

constexpr int kEdit = 1002;

const afx::DialogTemplate& FormTemplate() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT,
      .cx = 160,
      .cy = 80,
      .caption = u"Modeless",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Edit", u"", kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 80, 12},
          {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 60, 50, 14},
      }};
  return t;
}

// A modeless dialog whose OK runs the test's action.
class Form : public Corvane::CTWAINModelessDialog {
 public:
  explicit Form(int* deleted) : m_deleted(deleted) {}
  ~Form() override { ++*m_deleted; }
  std::function<void()> onOk;
  int oks = 0;
  void OnOK() override {
    ++oks;
    if (onOk) onOk();
    ++oks;  // the handler goes on after the action: the object must still be there
  }

 private:
  int* m_deleted;
};

class ModelessDialog : public afxtest::UiTest {};

TEST_F(ModelessDialog, ShownHiddenOfferedMessagesAndDestroyed) {
  int deleted = 0;
  auto* form = new Form(&deleted);
  ASSERT_TRUE(form->CreateIndirect(&FormTemplate(), nullptr));
  auto window = std::make_unique<Corvane::CTWAINDialogWindow<>>(form);
  HWND dialog = form->GetSafeHwnd();
  EXPECT_FALSE(IsWindowVisible(dialog));
  window->ShowWindow(true);
  EXPECT_TRUE(IsWindowVisible(dialog));
  window->ShowWindow(false);
  EXPECT_FALSE(IsWindowVisible(dialog));
  window->ShowWindow(true);

  // Enter in the dialog's edit is the dialog's: taken, and it reaches OK.
  HWND edit = GetDlgItem(dialog, kEdit);
  SetFocus(edit);
  MSG enter{edit, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_TRUE(window->PreTranslateMessage(&enter));
  EXPECT_EQ(form->oks, 2);
  // A message of another window is not.
  HWND other = afxtest::MakeRecordingParent(&rec);
  MSG foreign{other, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  EXPECT_FALSE(window->PreTranslateMessage(&foreign));
  EXPECT_FALSE(window->PreTranslateMessage(nullptr));
  EXPECT_EQ(form->oks, 2);

  window->DestroyWindow();
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(deleted, 0);
  window.reset();
  EXPECT_EQ(deleted, 1);
}

TEST_F(ModelessDialog, LetGoFromInsideItsOwnHandlerItIsDeletedAfterwards) {
  int deleted = 0;
  auto* form = new Form(&deleted);
  ASSERT_TRUE(form->CreateIndirect(&FormTemplate(), nullptr));
  auto window = std::make_unique<Corvane::CTWAINDialogWindow<>>(form);
  HWND dialog = form->GetSafeHwnd();
  window->ShowWindow(true);
  int deletedInside = -1;
  form->onOk = [&] {
    window.reset();  // an application that disables the source from its callback
    deletedInside = deleted;
  };
  afx::sim::Click(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(deletedInside, 0);  // the window went at once, the object after the handler
  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(IsWindow(dialog));

  // The same through the application's input offered to the dialog.
  deleted = 0;
  form = new Form(&deleted);
  ASSERT_TRUE(form->CreateIndirect(&FormTemplate(), nullptr));
  window = std::make_unique<Corvane::CTWAINDialogWindow<>>(form);
  dialog = form->GetSafeHwnd();
  window->ShowWindow(true);
  form->onOk = [&] { window.reset(); };
  HWND edit = GetDlgItem(dialog, kEdit);
  SetFocus(edit);
  MSG enter{edit, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
  Corvane::CTWAINUIWindow* offered = window.get();
  EXPECT_TRUE(offered->PreTranslateMessage(&enter));
  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(ModelessDialog, NoExceptionLeavesItsWindowProcedure) {
  int deleted = 0;
  auto* form = new Form(&deleted);
  ASSERT_TRUE(form->CreateIndirect(&FormTemplate(), nullptr));
  Corvane::CTWAINDialogWindow<> window(form);
  HWND dialog = form->GetSafeHwnd();
  window.ShowWindow(true);
  form->onOk = [] {
    throw Corvane::CTWAINFailureException(nullptr, TWRC_FAILURE, DG_CONTROL, DAT_NULL, MSG_NULL, TWCC_BUMMER, 0);
  };
  afx::sim::Click(GetDlgItem(dialog, IDOK));
  EXPECT_EQ(form->oks, 1);  // the rest of the handler was left
  form->onOk = [] { throw std::runtime_error("from the standard library"); };
  EXPECT_EQ(SendMessageA(dialog, WM_COMMAND, IDOK, 0), 0);
  EXPECT_EQ(form->oks, 2);
  EXPECT_TRUE(IsWindow(dialog));
}

TEST_F(ModelessDialog, WindowIdsAreThoseOfTheWindows) {
  int deleted = 0;
  auto* form = new Form(&deleted);
  ASSERT_TRUE(form->CreateIndirect(&FormTemplate(), nullptr));
  Corvane::CTWAINDialogWindow<> window(form);
  Corvane::UseWindowIdsOfWindows();
  EXPECT_EQ(Corvane::GetWindowId(GetDlgItem(form->GetSafeHwnd(), kEdit)), kEdit);
  EXPECT_EQ(Corvane::GetWindowId(form->GetSafeHwnd()), 0);  // a top-level window without a menu
  EXPECT_EQ(Corvane::GetWindowId(nullptr), 0);
  Corvane::SetWindowIdLookup(nullptr);
  EXPECT_EQ(Corvane::GetWindowId(form->GetSafeHwnd()), 1);
}

}  // namespace
