// The tool button: its label, sizes, pictures of every kind in its four states (small and large
// icons, the text modes), the navigation arrows, the mouse (commands, clicks that go to the
// parent, hover ending on its timer) and the setting broadcast reaching it through its parent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WynUtil.h"
#include "WynWnd.h"
#include "afx/render.h"
#include "window_fixture.h"

namespace scandemo::test {
namespace {

class Buttons : public WindowTest {
 protected:
  // A button of the view at (x, y), sized as it prefers for the height (its own when -1).
  CWynButton* Make(UINT command, int kind, int textMode = 0, BOOL large = FALSE, HWND parent = nullptr,
                   const char* menu = "") {
    auto b = std::make_unique<CWynButton>();
    EXPECT_TRUE(b->Create(ChildClass(), CWnd::FromHandle(parent != nullptr ? parent : view_), &lng_, font_, command,
                          kind, menu, textMode, large));
    buttons_.push_back(std::move(b));
    return buttons_.back().get();
  }
  static void Place(CWynButton* b, int x, int y, int height = -1) {
    const int h = height < 0 ? b->GetPreferredHeight() : height;
    MoveWindow(b->m_hWnd, x, y, b->GetPreferredWidth(h), h, TRUE);
  }
  // A panel of the view in the button face colour, to take pictures of buttons on.
  HWND Panel(int width, int height) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ScanDemoTestPanel";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassA(&wc);
    return CreateWindowExA(0, "ScanDemoTestPanel", "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, view_, nullptr,
                           nullptr, nullptr);
  }
  static void Hover(CWynButton* b) {
    SendMessageA(b->m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(b->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }

  // Every kind in its four states: normal, hovering, pressed and disabled; drop-down buttons in
  // the three text modes.
  void PictureOfKinds(BOOL large, const std::string& name) {
    struct Row {
      UINT command;
      int kind;
      int textMode;
    };
    const std::vector<Row> rows = {
        {0, kSeparator, 0},      {331, kPushButton, 2},  {151, kDropDownButton, 0}, {151, kDropDownButton, 1},
        {151, kDropDownButton, 2}, {263, kRadioButton, 2}, {212, kStaticImage, 2},   {164, kHoverItem, 2},
    };
    HWND panel = Panel(4 * 90 + 8, static_cast<int>(rows.size()) * 34 + 8);
    for (size_t r = 0; r < rows.size(); ++r) {
      for (int state = 0; state < 4; ++state) {
        CWynButton* b = Make(rows[r].command, rows[r].kind, rows[r].textMode, large, panel, "BarFile");
        Place(b, 4 + state * 90, 4 + static_cast<int>(r) * 34);
        if (rows[r].kind == kSeparator) MoveWindow(b->m_hWnd, 4 + state * 90, 4 + static_cast<int>(r) * 34, 8, 24, TRUE);
        if (state == 1) Hover(b);
        if (state == 2) b->SetPressed(TRUE);
        if (state == 3) b->SetEnabled(FALSE);
      }
    }
    afxtest::ExpectPicture(panel, std::filesystem::path(SCANDEMO_PICTURES) / name, "scandemo_" + name);
  }

  std::vector<std::unique_ptr<CWynButton>> buttons_;
};

TEST_F(Buttons, ADropDownButtonIsLabelledFromItsTextAndOthersHaveNone) {
  CWynButton* file = Make(151, kDropDownButton, 2, FALSE, nullptr, "BarFile");
  CWynButton* push = Make(331, kPushButton, 2);
  CWynButton* radio = Make(263, kRadioButton, 2);
  EXPECT_EQ(afx::sim::Text(file->m_hWnd), "&File");
  EXPECT_EQ(afx::sim::Text(push->m_hWnd), "");
  EXPECT_EQ(afx::sim::Text(radio->m_hWnd), "");
  EXPECT_STREQ(file->GetMenuName(), "BarFile");
  // A new language labels it anew.
  MakeLanguage({.name = "Deutsch", .menuText = "&Deutsch", .extra = {"151,&Datei|Datei (Alt+D)"}});
  CWynLng german;
  ASSERT_TRUE(german.Create(owner_, "Deutsch", 0x10000));
  SendMessageA(file->m_hWnd, WM_WYN_SETTING, kSetLanguage, reinterpret_cast<LPARAM>(&german));
  EXPECT_EQ(afx::sim::Text(file->m_hWnd), "&Datei");
  EXPECT_EQ(file->GetLng(), &german);
}

TEST_F(Buttons, SizesFollowTheKindThePictureAndTheText) {
  CWynButton* separator = Make(0, kSeparator);
  CWynButton* push = Make(331, kPushButton, 0);
  CWynButton* large = Make(331, kPushButton, 0, TRUE);
  CWynButton* labelled = Make(151, kDropDownButton, 2);
  CWynButton* textOnly = Make(151, kDropDownButton, 1);
  CWynButton* arrow = Make(230, kPushButton);
  EXPECT_EQ(separator->GetPreferredHeight(), 0);
  EXPECT_EQ(separator->GetPreferredWidth(-1), 8);
  EXPECT_EQ(push->GetCellWidth(), 16);
  EXPECT_EQ(push->GetPreferredHeight(), 19);
  EXPECT_EQ(push->GetPreferredWidth(-1), 16 + 3);
  EXPECT_EQ(push->GetPreferredWidth(30), 27 + 3);  // the picture's part grows to the height - 3
  EXPECT_EQ(large->GetPreferredHeight(), 27);
  EXPECT_EQ(arrow->GetPreferredHeight(), GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_EQ(arrow->GetPreferredWidth(40), GetSystemMetrics(SM_CXVSCROLL));
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font_);
  TEXTMETRICA tm{};
  GetTextMetricsA(screen, &tm);
  SIZE file{};
  GetTextExtentPoint32A(screen, "File", 4, &file);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(labelled->GetPreferredHeight(), std::max(19, static_cast<int>(tm.tmHeight) + 6));
  EXPECT_EQ(labelled->GetPreferredWidth(-1), 16 + file.cx + 9 + 3);
  EXPECT_EQ(textOnly->GetPreferredWidth(-1), file.cx + 12 + 3);
  push->SetVisible(FALSE);
  EXPECT_EQ(push->GetPreferredHeight(), 0);
  EXPECT_EQ(push->GetPreferredWidth(-1), 0);
}

TEST_F(Buttons, TheArrowGlyphsHaveTheirSizes) {
  struct Case {
    int length;
    CWynButton::Glyph glyph;
  };
  const std::vector<Case> cases = {
      {.length = 24, .glyph = {.base = 11, .height = 6, .bar = 2}},
      {.length = 17, .glyph = {.base = 7, .height = 4, .bar = 2}},
      {.length = 8, .glyph = {.base = 3, .height = 2, .bar = 1}},
      {.length = 3, .glyph = {.base = 3, .height = 2, .bar = 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const CWynButton::Glyph g = CWynButton::GlyphFor(c.length);
    EXPECT_EQ(g.base, c.glyph.base);
    EXPECT_EQ(g.height, c.glyph.height);
    EXPECT_EQ(g.bar, c.glyph.bar);
  }
  // Drawn: 226 at 24 high has two downward triangles of base 11; 230 at 24 wide a left-pointing
  // triangle with its bar; at 8 pixels the smallest glyph; pressed ones sunk by a pixel.
  HWND panel = Panel(8 * 30 + 10, 80);
  const UINT ids[] = {224, 225, 226, 227, 230, 231, 234, 235};
  for (int i = 0; i < 8; ++i) {
    CWynButton* big = Make(ids[i], kPushButton, 0, FALSE, panel);
    MoveWindow(big->m_hWnd, 4 + i * 30, 4, 24, 24, TRUE);
    CWynButton* pressed = Make(ids[i], kPushButton, 0, FALSE, panel);
    MoveWindow(pressed->m_hWnd, 4 + i * 30, 32, 24, 24, TRUE);
    pressed->SetPressed(TRUE);
    CWynButton* small = Make(ids[i], kPushButton, 0, FALSE, panel);
    MoveWindow(small->m_hWnd, 4 + i * 30, 62, 8, 8, TRUE);
  }
  afxtest::ExpectPicture(panel, std::filesystem::path(SCANDEMO_PICTURES) / "button_arrows.png",
                         "scandemo_button_arrows.png");
}

TEST_F(Buttons, EveryKindIsDrawnInItsFourStatesWithSmallIcons) { PictureOfKinds(FALSE, "button_kinds.png"); }

TEST_F(Buttons, EveryKindIsDrawnInItsFourStatesWithLargeIcons) { PictureOfKinds(TRUE, "button_kinds_large.png"); }

TEST_F(Buttons, TheDisplayChoosesTheColourVariantAndAMissingStripLeavesNoImage) {
  // This display has more than 256 colours: the high-colour strip of 267 is drawn, with its own red.
  ASSERT_TRUE(HasManyColors());
  HWND panel = Panel(40, 40);
  CWynButton* b = Make(267, kPushButton, 0, FALSE, panel);
  Place(b, 0, 0);
  HBITMAP picture = afx::RenderWindow(b->m_hWnd);
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  ASSERT_TRUE(afx::ReadBitmapPixels(picture, &width, &height, &pixels));
  DeleteObject(picture);
  bool highColourRed = false, plainRed = false;
  for (COLORREF c : pixels) {
    highColourRed |= c == RGB(0xD2, 0x3C, 0x2D);
    plainRed |= c == RGB(0xFF, 0, 0);
  }
  EXPECT_TRUE(highColourRed);
  EXPECT_FALSE(plainRed);
  b->SetBitmapBase(9999);
  EXPECT_EQ(b->GetCellWidth(), 0);
  EXPECT_EQ(b->GetPreferredHeight(), 0);
  b->SetBitmapBase(200);
  EXPECT_EQ(b->GetCellWidth(), 16);
}

TEST_F(Buttons, AReleaseInsideSendsTheCommandToTheParent) {
  CWynButton* push = Make(331, kPushButton);
  Place(push, 10, 10);
  afx::sim::Click(push->m_hWnd);
  EXPECT_EQ(log_.Commands(), std::vector<UINT>{331});
  EXPECT_FALSE(push->GetPressed());
  // Pressed inside, released outside: nothing.
  log_.messages.clear();
  afx::sim::MouseDown(push->m_hWnd, POINT{5, 5});
  EXPECT_TRUE(push->GetPressed());
  afx::sim::MouseMove(push->m_hWnd, POINT{60, 5}, MK_LBUTTON);
  EXPECT_FALSE(push->GetPressed());
  afx::sim::MouseUp(push->m_hWnd, POINT{60, 5});
  EXPECT_TRUE(log_.Commands().empty());
  // A radio button stays pressed after its command.
  CWynButton* radio = Make(263, kRadioButton);
  Place(radio, 40, 10);
  log_.broadcast = false;
  afx::sim::Click(radio->m_hWnd);
  EXPECT_EQ(log_.Commands(), std::vector<UINT>{263});
  EXPECT_TRUE(radio->GetPressed());
}

TEST_F(Buttons, AClickOnAnInactiveButtonReachesTheParentAtTheOrigin) {
  struct Case {
    const char* name;
    UINT command;
    int kind;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {.name = "disabled push button", .command = 331, .kind = kPushButton, .enabled = false},
      {.name = "disabled drop-down", .command = 151, .kind = kDropDownButton, .enabled = false},
      {.name = "static image", .command = 212, .kind = kStaticImage, .enabled = true},
      {.name = "hover-only item", .command = 164, .kind = kHoverItem, .enabled = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWynButton* b = Make(c.command, c.kind);
    Place(b, 10, 10);
    b->SetEnabled(c.enabled ? TRUE : FALSE);
    log_.messages.clear();
    afx::sim::Click(b->m_hWnd);
    const std::vector<MSG> downs = log_.Only({WM_LBUTTONDOWN, WM_COMMAND});
    for (const MSG& m : log_.Only({WM_WYN_BUTTONSTATE})) EXPECT_EQ(m.wParam, kButtonMouseMoved);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(downs[0].wParam, 0u);
    EXPECT_EQ(downs[0].lParam, 0);
    EXPECT_FALSE(b->GetPressed());
    log_.messages.clear();
    afx::sim::DoubleClick(b->m_hWnd);
    EXPECT_EQ(log_.Only({WM_LBUTTONDBLCLK}).size(), 1u);
    EXPECT_EQ(log_.Only({WM_LBUTTONDBLCLK})[0].lParam, 0);
    DestroyWindow(b->m_hWnd);
  }
}

TEST_F(Buttons, TheHoverEndsOnTheTimerOnceTheCursorHasLeft) {
  CWynButton* push = Make(331, kPushButton);
  Place(push, 10, 10);
  afx::sim::MouseMove(push->m_hWnd, POINT{5, 5});
  EXPECT_TRUE(push->IsHover());
  afx::sim::AdvanceTime(200);  // still over it
  EXPECT_TRUE(push->IsHover());
  SetCursorPos(0, 0);
  afx::sim::AdvanceTime(CWynButton::kHoverTicks);
  EXPECT_FALSE(push->IsHover());
  // A separator or a static image never hovers.
  CWynButton* image = Make(212, kStaticImage);
  Place(image, 40, 10);
  afx::sim::MouseMove(image->m_hWnd, POINT{5, 5});
  EXPECT_FALSE(image->IsHover());
}

TEST_F(Buttons, SettingsReachTheButtonsThroughTheirParent) {
  CWynWnd parent;
  ASSERT_TRUE(parent.Create(0, ChildClass(), "Bar", CWnd::FromHandle(view_), &lng_, "RClickTools", font_, 7));
  auto b = std::make_unique<CWynButton>();
  ASSERT_TRUE(b->Create(ChildClass(), &parent, &lng_, font_, 331, kPushButton, "", 0, FALSE));
  EXPECT_EQ(SendMessageA(parent.m_hWnd, WM_WYN_SETTING, kSetWhatsThis, 1), 1);
  EXPECT_TRUE(b->IsWhatsThisMode());
  EXPECT_TRUE(parent.IsWhatsThisMode());
  SendMessageA(parent.m_hWnd, WM_WYN_SETTING, kSetTextMode, 1);
  EXPECT_EQ(b->GetTextMode(), 1);
  SendMessageA(parent.m_hWnd, WM_WYN_SETTING, kSetLargeIcons, 0);
  EXPECT_TRUE(b->GetLargeIcons());
  EXPECT_EQ(b->GetCellWidth(), 24);
  SendMessageA(parent.m_hWnd, WM_WYN_SETTING, kSetSmallIcons, 0);
  EXPECT_EQ(b->GetCellWidth(), 16);
  HFONT other = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageA(parent.m_hWnd, WM_WYN_SETTING, kSetFont, reinterpret_cast<LPARAM>(other));
  EXPECT_EQ(b->GetTextFont(), other);
  // In What's This? mode the cursor is the help cursor.
  MoveWindow(b->m_hWnd, 0, 0, 20, 20, TRUE);
  SendMessageA(b->m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(b->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(afx::sim::CurrentCursor().find("HELP"), std::string::npos) << afx::sim::CurrentCursor();
  b->DestroyWindow();
  parent.DestroyWindow();
}

TEST_F(Buttons, CommandsClimbToTheParentAndTheRightClickMenuOpens) {
  CWynWnd parent;
  ASSERT_TRUE(parent.Create(0, ChildClass(), "Bar", CWnd::FromHandle(view_), &lng_, "RClickTools", font_, 7));
  MoveWindow(parent.m_hWnd, 0, 0, 200, 30, TRUE);
  log_.broadcast = false;
  afx::sim::ChooseMenuCommand(298);
  afx::sim::RightClickAt(parent.m_hWnd, POINT{10, 10});
  ASSERT_EQ(afx::sim::Menus().size(), 1u);
  EXPECT_EQ(afx::sim::Menus()[0].owner, parent.m_hWnd);
  EXPECT_EQ(afx::sim::Menus()[0].items.size(), 9u);  // "RClickTools"
  EXPECT_EQ(log_.Commands(), std::vector<UINT>{298});
  // Without its menu, or with it turned off, nothing opens.
  parent.EnableRClickMenu(FALSE);
  afx::sim::RightClickAt(parent.m_hWnd, POINT{10, 10});
  EXPECT_EQ(afx::sim::Menus().size(), 1u);
  parent.DestroyWindow();
}

}  // namespace
}  // namespace scandemo::test
