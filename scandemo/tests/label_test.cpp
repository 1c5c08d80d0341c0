// The label's popup text on the virtual clock: shown after the delay below the cursor (above it
// at the bottom of the work area, shifted left at its right edge), hidden after 200 ticks or as
// soon as the cursor leaves, none for an empty text.
#include <gtest/gtest.h>

#include "WynUtil.h"
#include "WynWnd.h"
#include "window_fixture.h"

namespace scandemo::test {
namespace {

constexpr int kDelayMs = 500;  // 11 ticks of 50 ms

// Every test moves the mouse to points of its own: a move to the last point any label saw does not
// count as a move.
class Labels : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    second_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  // A label of the view at the point of its client area, with the text.
  void Make(const char* text, POINT at, SIZE size = SIZE{120, 18}, BOOL useFirstFont = TRUE) {
    ASSERT_TRUE(label_.Create(ChildClass(), CWnd::FromHandle(view_), &lng_, "", font_, second_, 2300, kDelayMs,
                              useFirstFont));
    SetWindowTextA(label_.m_hWnd, text);
    MoveWindow(label_.m_hWnd, at.x, at.y, size.cx, size.cy, TRUE);
  }
  // The popup's rectangle on the screen.
  RECT Popup() {
    RECT r;
    GetWindowRect(label_.Popup().m_hWnd, &r);
    return r;
  }
  int PopupWidth(const char* text, HFONT font) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(screen, &tm);
    const int width = GetTextWidth(screen, text, -1) + 2 * ((tm.tmHeight + 6) / 4) + 2;
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return width;
  }
  POINT Cursor() {
    POINT p;
    GetCursorPos(&p);
    return p;
  }

  CWynLabel label_;
  HFONT second_ = nullptr;
};

TEST_F(Labels, ThePopupShowsTheTextAfterTheDelayBelowTheCursor) {
  Make("Page 3 of 12, 300 dpi", POINT{40, 30});
  afx::sim::MouseMove(label_.m_hWnd, POINT{21, 5});
  afx::sim::AdvanceTime(50 * 10);
  EXPECT_FALSE(label_.IsPopupShown());
  afx::sim::AdvanceTime(50);
  ASSERT_TRUE(label_.IsPopupShown());
  EXPECT_TRUE(IsWindowVisible(label_.Popup().m_hWnd));
  EXPECT_EQ(afx::sim::Text(label_.Popup().m_hWnd), "Page 3 of 12, 300 dpi");
  const POINT cursor = Cursor();
  const RECT r = Popup();
  EXPECT_EQ(r.left, cursor.x);
  EXPECT_EQ(r.top, cursor.y + 21);
  EXPECT_EQ(r.right - r.left, PopupWidth("Page 3 of 12, 300 dpi", font_));
  EXPECT_EQ(r.bottom - r.top, 18);  // the label's height
  afxtest::ExpectPicture(label_.Popup().m_hWnd, std::filesystem::path(SCANDEMO_PICTURES) / "label_popup.png",
                         "scandemo_label_popup.png");
}

TEST_F(Labels, TheSecondFontServesWhenTheFirstIsNotWanted) {
  Make("Caption", POINT{40, 30}, SIZE{120, 18}, FALSE);
  afx::sim::MouseMove(label_.m_hWnd, POINT{22, 5});
  afx::sim::AdvanceTime(kDelayMs + 50);
  ASSERT_TRUE(label_.IsPopupShown());
  EXPECT_EQ(Popup().right - Popup().left, PopupWidth("Caption", second_));
}

TEST_F(Labels, AtTheWorkAreasBottomAndRightEdgeThePopupStaysInside) {
  // The view's bottom right corner at the work area's.
  MoveWindow(view_, GetWorkAreaRight() - 300, GetWorkAreaBottom() - 100, 300, 100, TRUE);
  RECT client;
  GetClientRect(view_, &client);
  Make("A text long enough to pass the right edge of the work area", POINT{client.right - 60, client.bottom - 18},
       SIZE{60, 18});
  afx::sim::MouseMove(label_.m_hWnd, POINT{23, 10});
  afx::sim::AdvanceTime(kDelayMs + 50);
  ASSERT_TRUE(label_.IsPopupShown());
  const POINT cursor = Cursor();
  const RECT r = Popup();
  EXPECT_EQ(r.bottom, cursor.y);  // above the cursor
  EXPECT_EQ(r.top, cursor.y - 18);
  EXPECT_EQ(r.right, GetWorkAreaRight());  // ends at the edge
  EXPECT_LT(r.left, cursor.x);
}

TEST_F(Labels, ThePopupGoesAfterTwoHundredTicks) {
  Make("Resolution", POINT{40, 30});
  afx::sim::MouseMove(label_.m_hWnd, POINT{24, 5});
  afx::sim::AdvanceTime(kDelayMs + 50);
  ASSERT_TRUE(label_.IsPopupShown());
  afx::sim::AdvanceTime(50 * 199);
  EXPECT_TRUE(label_.IsPopupShown());
  afx::sim::AdvanceTime(50);
  EXPECT_FALSE(label_.IsPopupShown());
  EXPECT_FALSE(IsWindowVisible(label_.Popup().m_hWnd));
  // It does not come back while the mouse rests.
  afx::sim::AdvanceTime(kDelayMs * 2);
  EXPECT_FALSE(label_.IsPopupShown());
}

TEST_F(Labels, ThePopupGoesAsSoonAsTheCursorLeaves) {
  Make("Resolution", POINT{40, 30});
  afx::sim::MouseMove(label_.m_hWnd, POINT{25, 5});
  afx::sim::AdvanceTime(kDelayMs + 50);
  ASSERT_TRUE(label_.IsPopupShown());
  afx::sim::MouseMove(view_, POINT{300, 200});
  afx::sim::AdvanceTime(50);
  EXPECT_FALSE(label_.IsPopupShown());
  RECT r = Popup();
  EXPECT_EQ(r.right - r.left, 0);
}

TEST_F(Labels, NoPopupForAnEmptyTextAMovingButtonOrACursorThatLeftEarly) {
  Make("", POINT{40, 30});
  afx::sim::MouseMove(label_.m_hWnd, POINT{26, 5});
  afx::sim::AdvanceTime(kDelayMs * 2);
  EXPECT_FALSE(label_.IsPopupShown());
  SetWindowTextA(label_.m_hWnd, "Text");
  afx::sim::MouseMove(label_.m_hWnd, POINT{27, 5}, MK_LBUTTON);  // a drag: no popup
  afx::sim::AdvanceTime(kDelayMs * 2);
  EXPECT_FALSE(label_.IsPopupShown());
  afx::sim::MouseMove(label_.m_hWnd, POINT{28, 5});
  afx::sim::MouseMove(view_, POINT{300, 200});
  afx::sim::AdvanceTime(kDelayMs * 2);
  EXPECT_FALSE(label_.IsPopupShown());
  // The owner hides it at any time.
  afx::sim::MouseMove(label_.m_hWnd, POINT{29, 5});
  afx::sim::AdvanceTime(kDelayMs + 50);
  ASSERT_TRUE(label_.IsPopupShown());
  label_.HidePopup();
  EXPECT_FALSE(label_.IsPopupShown());
}

}  // namespace
}  // namespace scandemo::test
