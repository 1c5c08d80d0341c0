// The hyperlink static: which link it takes (stored, string table by control id, window text),
// that a click opens only web addresses, its hand cursor and its underlined transparent text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HyperLink.h"
#include "afx/shellapi.h"
#include "window_fixture.h"

namespace scandemo::test {
namespace {

class HyperLinks : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    afx::ClearShellRequests();
  }
  // A static of the view subclassed as a hyperlink.
  HWND Make(CHyperLink* link, UINT id, const char* text, DWORD style = SS_LEFT) {
    HWND s = CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 16, view_,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    EXPECT_TRUE(link->SubclassWindow(s));
    return s;
  }
};

TEST_F(HyperLinks, TheLinkIsTheStoredOneElseTheTextNumberedLikeTheControlElseItsOwnText) {
  struct Case {
    const char* name;
    UINT id;
    const char* windowText;
    const char* stored;
    const char* link;
  };
  const std::vector<Case> cases = {
      {.name = "string 10", .id = 10, .windowText = "Home page", .stored = "", .link = "http://www.orvit.example"},
      {.name = "stored", .id = 10, .windowText = "Home page", .stored = "https://s.example/x",
       .link = "https://s.example/x"},
      {.name = "no string", .id = 4711, .windowText = "www.orvit.example", .stored = "", .link = "www.orvit.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHyperLink link;
    HWND s = Make(&link, c.id, c.windowText);
    if (c.stored[0] != 0) link.SetLink(c.stored);
    EXPECT_STREQ(link.GetLink(), c.link);
    DestroyWindow(s);
  }
}

TEST_F(HyperLinks, AClickOpensOnlyAWebAddress) {
  struct Case {
    const char* link;
    const char* opened;  // empty: nothing is opened
  };
  const std::vector<Case> cases = {
      {.link = "http://www.orvit.example/scan", .opened = "http://www.orvit.example/scan"},
      {.link = "https://orvit.example", .opened = "https://orvit.example"},
      {.link = "HTTPS://ORVIT.EXAMPLE", .opened = "HTTPS://ORVIT.EXAMPLE"},
      {.link = "www.orvit.example", .opened = "http://www.orvit.example"},
      {.link = "C:\\Windows\\notepad.exe", .opened = ""},
      {.link = "cmd.exe /c del C:\\*.*", .opened = ""},
      {.link = "file:///C:/Windows/notepad.exe", .opened = ""},
      {.link = "mailto:scan@orvit.example", .opened = ""},
      {.link = "httpx://orvit.example", .opened = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    afx::ClearShellRequests();
    CHyperLink link;
    HWND s = Make(&link, 4711, "Link");
    link.SetLink(c.link);
    afx::sim::Click(s);
    const auto requests = afx::ShellRequests();
    if (c.opened[0] == 0) {
      EXPECT_TRUE(requests.empty());
    } else {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].verb, "open");
      EXPECT_EQ(requests[0].file, c.opened);
      EXPECT_EQ(requests[0].show, SW_SHOWNORMAL);
    }
    DestroyWindow(s);
  }
}

TEST_F(HyperLinks, TheStringTableLinkIsOpenedWhenNoneIsStored) {
  CHyperLink link;
  HWND s = Make(&link, 10, "Orvit on the web");
  afx::sim::Click(s);
  ASSERT_EQ(afx::ShellRequests().size(), 1u);
  EXPECT_EQ(afx::ShellRequests()[0].file, "http://www.orvit.example");
}

TEST_F(HyperLinks, TheCursorIsAHand) {
  CHyperLink link;
  HWND s = Make(&link, 10, "Link");
  EXPECT_EQ(SendMessageA(s, WM_SETCURSOR, reinterpret_cast<WPARAM>(s), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
  EXPECT_NE(afx::sim::CurrentCursor().find("URL"), std::string::npos) << afx::sim::CurrentCursor();
}

TEST_F(HyperLinks, ATextStaticIsDrawnUnderlinedAndTransparent) {
  CWnd host;  // the view as a window of the class library, which reflects the colour message
  ASSERT_TRUE(host.SubclassWindow(view_));
  CHyperLink link;
  HWND s = Make(&link, 10, "www.orvit.example");
  SendMessageA(s, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  HDC hdc = GetDC(s);
  const LRESULT brush = SendMessageA(view_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(s));
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(brush), GetStockObject(NULL_BRUSH));
  LOGFONTA used{};
  GetObjectA(GetCurrentObject(hdc, OBJ_FONT), sizeof used, &used);
  EXPECT_TRUE(used.lfUnderline);
  LOGFONTA own{};
  GetObjectA(font_, sizeof own, &own);
  EXPECT_STREQ(used.lfFaceName, own.lfFaceName);
  EXPECT_EQ(GetBkMode(hdc), TRANSPARENT);
  ReleaseDC(s, hdc);
  afxtest::ExpectPicture(s, std::filesystem::path(SCANDEMO_PICTURES) / "hyperlink.png", "scandemo_hyperlink.png");
  // An icon static is left as it is.
  CHyperLink icon;
  HWND i = Make(&icon, 11, "", SS_ICON);
  hdc = GetDC(i);
  const LRESULT other = SendMessageA(view_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(i));
  EXPECT_NE(reinterpret_cast<HGDIOBJ>(other), GetStockObject(NULL_BRUSH));
  ReleaseDC(i, hdc);
  host.UnsubclassWindow();
}

}  // namespace
}  // namespace scandemo::test
