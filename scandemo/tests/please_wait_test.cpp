// The "Please wait ..." dialog: its text in the current language, the hidden cursor, and its end
// when it loses activation.
#include <gtest/gtest.h>

#include "PleaseWaitDialog.h"
#include "WynLng.h"
#include "ZYXResources.h"
#include "scandemo_fixture.h"

namespace scandemo::test {
namespace {

class PleaseWait : public ScanDemoTest {};

TEST_F(PleaseWait, ShowsCentredWithTheCursorHiddenUntilItEnds) {
  CWynLng lng;
  ASSERT_TRUE(lng.Create(owner_, "English", 0x10000));
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  rec.Clear();
  {
    CPleaseWaitDialog wait(owner_, &lng);
    HWND dialog = wait.GetWindow();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(wait.GetOwner(), owner_);
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner_);
    EXPECT_TRUE(afx::sim::Visible(dialog));
    EXPECT_EQ(afx::sim::Text(dialog, IDC_PLEASE_WAIT_TEXT), "Please wait ...");
    EXPECT_NE(afx::sim::CurrentCursor(), "cursor:arrow");
    RECT r, work;
    GetWindowRect(dialog, &r);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_LE(std::abs((r.left + r.right) - (work.left + work.right)), 1);
    EXPECT_LE(std::abs((r.top + r.bottom) - (work.top + work.bottom)), 1);
    afxtest::ExpectPicture(dialog, std::filesystem::path(SCANDEMO_PICTURES) / "please_wait.png",
                           "scandemo_please_wait.png");
  }
  EXPECT_EQ(afx::sim::CurrentCursor(), "cursor:arrow");
  bool activated = false;
  for (const auto& e : rec.log)
    if (e.message == WM_ACTIVATE && e.wParam == WA_ACTIVE) activated = true;
  EXPECT_TRUE(activated);
}

TEST_F(PleaseWait, TakesItsTextFromTheLanguageAndEndsOnLosingActivation) {
  MakeLanguage({.name = "Deutsch", .menuText = "&Deutsch", .extra = {"2550,Bitte warten ..."}});
  CWynLng lng;
  ASSERT_TRUE(lng.Create(owner_, "Deutsch", 0x10000));
  CPleaseWaitDialog wait(owner_, &lng);
  HWND dialog = wait.GetWindow();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(afx::sim::Text(dialog, IDC_PLEASE_WAIT_TEXT), "Bitte warten ...");
  SendMessageA(dialog, WM_NCACTIVATE, FALSE, 0);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(wait.GetWindow(), nullptr);
}

}  // namespace
}  // namespace scandemo::test
