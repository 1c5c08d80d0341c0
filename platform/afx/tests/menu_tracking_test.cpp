// What a user does while a popup menu is tracked: moving the cursor (the owner idles with
// MSGF_MENU), clicking outside the menu (which ends it, the click handled afterwards), and typing a
// letter (an item's own mnemonic, or the owner's WM_MENUCHAR answer).
#include "afx/menus.h"
#include "afxtest/fixture.h"

namespace afxtest {
namespace {

enum : UINT { kCopy = 10, kPaste = 11, kDrawn = 12 };

// The owner of the menus: records what it gets, in order, and answers WM_MENUCHAR as told; on
// WM_ENTERIDLE it can post a click to itself, as a bar does to end its open menu.
struct Owner {
  std::vector<std::string> log;
  LRESULT menuCharAnswer = 0;
  bool clickOnIdle = false;
};
Owner* g_owner = nullptr;

LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Owner* o = g_owner;
  switch (message) {
    case WM_ENTERIDLE:
      o->log.push_back("idle " + std::to_string(wParam));
      if (o->clickOnIdle) {
        PostMessageA(hwnd, WM_LBUTTONDOWN, 0, 0);
        PostMessageA(hwnd, WM_LBUTTONUP, 0, 0);
      }
      return 0;
    case WM_MENUCHAR:
      o->log.push_back(std::string("menuchar ") + static_cast<char>(LOWORD(wParam)));
      return o->menuCharAnswer;
    case WM_EXITMENULOOP:
      o->log.push_back("exit menu");
      return 0;
    case WM_LBUTTONDOWN:
      o->log.push_back("button down");
      return 0;
    case WM_COMMAND:
      o->log.push_back("command " + std::to_string(LOWORD(wParam)));
      return 0;
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      m->itemWidth = 40;
      m->itemHeight = 16;
      return TRUE;
    }
    case WM_DRAWITEM:
      return TRUE;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

class MenuTracking : public UiTest {
 protected:
  void SetUp() override {
    g_owner = &owner_;
    WNDCLASSA wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "MenuTrackingOwner";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "MenuTrackingOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
    other_ = CreateWindowExA(0, "MenuTrackingOwner", "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 400, 200, 100,
                             nullptr, nullptr, nullptr, nullptr);
    menu_ = CreatePopupMenu();
    AppendMenuA(menu_, MF_STRING, kCopy, "&Copy");
    AppendMenuA(menu_, MF_STRING | MF_GRAYED, kPaste, "&Paste");
    AppendMenuA(menu_, MF_OWNERDRAW, kDrawn, nullptr);
  }
  void TearDown() override {
    DestroyMenu(menu_);
    g_owner = nullptr;
  }
  // Tracks the menu at (10, 10) of the screen with the action, then handles what is queued.
  void Track(std::function<UINT(HWND)> action) {
    afx::sim::OnMenu(std::move(action));
    TrackPopupMenuEx(menu_, TPM_LEFTALIGN, 10, 10, window_, nullptr);
    afx::sim::Pump();
  }

  Owner owner_;
  HWND window_ = nullptr;
  HWND other_ = nullptr;
  HMENU menu_ = nullptr;
};

TEST_F(MenuTracking, MovingTheCursorIdlesTheOwnerWithTheMenu) {
  Track([&](HWND menuWindow) -> UINT {
    EXPECT_TRUE(afx::sim::MoveCursorInMenu(menuWindow, POINT{400, 300}));
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 400);
    EXPECT_EQ(cursor.y, 300);
    return kCopy;
  });
  EXPECT_EQ(owner_.log, (std::vector<std::string>{"idle 2", "exit menu", "command 10"}));
  ASSERT_EQ(afx::sim::Menus().size(), 1u);
  EXPECT_EQ(afx::sim::Menus()[0].chosen, static_cast<UINT>(kCopy));
}

TEST_F(MenuTracking, AClickTheOwnerPostsWhileIdlingEndsTheMenuAndIsHandledAfterIt) {
  owner_.clickOnIdle = true;
  Track([&](HWND menuWindow) -> UINT {
    EXPECT_FALSE(afx::sim::MoveCursorInMenu(menuWindow, POINT{400, 300}));
    EXPECT_FALSE(afx::sim::MoveCursorInMenu(menuWindow, POINT{410, 300}));  // ended: no more idling
    return kCopy;  // too late: the menu has ended
  });
  EXPECT_EQ(owner_.log, (std::vector<std::string>{"idle 2", "exit menu", "button down"}));
  EXPECT_EQ(afx::sim::Menus()[0].chosen, 0u);
}

TEST_F(MenuTracking, AClickOutsideEndsTheMenuAndReachesItsWindowAfterwards) {
  Track([&](HWND menuWindow) -> UINT {
    afx::sim::ClickOutsideMenu(menuWindow, other_, POINT{20, 20});
    return kCopy;
  });
  EXPECT_EQ(owner_.log, (std::vector<std::string>{"exit menu", "button down"}));
  EXPECT_EQ(afx::sim::Menus()[0].chosen, 0u);
}

TEST_F(MenuTracking, ATypedLetterChoosesAnItem) {
  struct Case {
    const char* name;
    char typed;
    LRESULT answer;  // the owner's answer to WM_MENUCHAR
    UINT chosen;     // what TypeInMenu gives
    std::vector<std::string> log;
  };
  const std::vector<Case> cases = {
      {.name = "an item's own mnemonic", .typed = 'c', .answer = 0, .chosen = kCopy,
       .log = {"exit menu", "command 10"}},
      {.name = "the owner executes an owner-drawn item", .typed = 'd', .answer = MAKELRESULT(2, MNC_EXECUTE),
       .chosen = kDrawn, .log = {"menuchar d", "exit menu", "command 12"}},
      {.name = "the owner names a greyed item", .typed = 'q', .answer = MAKELRESULT(1, MNC_EXECUTE), .chosen = 0,
       .log = {"menuchar q", "exit menu"}},
      {.name = "the owner closes the menu", .typed = 'z', .answer = MAKELRESULT(0, MNC_CLOSE), .chosen = 0,
       .log = {"menuchar z", "exit menu"}},
      {.name = "the owner ignores the letter", .typed = 'z', .answer = 0, .chosen = 0,
       .log = {"menuchar z", "exit menu"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner_.log.clear();
    owner_.menuCharAnswer = c.answer;
    const int beeps = afx::sim::Beeps();
    UINT chosen = 99;
    Track([&](HWND menuWindow) -> UINT {
      chosen = afx::sim::TypeInMenu(menuWindow, c.typed);
      return 0;
    });
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(owner_.log, c.log);
    EXPECT_EQ(afx::sim::Beeps() - beeps, c.answer == 0 && c.chosen == 0 ? 1 : 0);
  }
}

TEST_F(MenuTracking, AnEndedMenuTakesNoMoreInput) {
  Track([&](HWND menuWindow) -> UINT {
    afx::sim::ClickOutsideMenu(menuWindow, other_, POINT{20, 20});
    EXPECT_EQ(afx::sim::TypeInMenu(menuWindow, 'c'), 0u);
    return 0;
  });
  EXPECT_EQ(owner_.log, (std::vector<std::string>{"exit menu", "button down"}));
}

}  // namespace
}  // namespace afxtest
