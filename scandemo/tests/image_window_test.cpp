// The image window against the toolkit's view control: zoom fractions and fit modes, scroll limits,
// captions, the mouse tools reaching the view, zoom and copy on a rectangle, What's This? clicks,
// the magnifier and the scroll drag, and pictures of the window and the magnifier.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "WynImgWnd.h"
#include "WynMessages.h"
#include "WynUtil.h"
#include "afx/afxdisp.h"
#include "afx/hooks.h"
#include "afx/render.h"
#include "afxtest/fixture.h"
#include "image.h"
#include "lumicore_rig.h"
#include "win32/root.h"
#include "win32/system.h"
#include "window_fixture.h"

namespace scandemo::test {
namespace {

constexpr UINT kCaptionId = 2261;
constexpr UINT kWindowId = 2221;
constexpr const char* kWide = "C:\\Pages\\wide.tif";  // 800 x 400, black and white, G4
constexpr const char* kTall = "C:\\Pages\\tall.jpg";  // 400 x 800, colour, JPEG
constexpr const char* kBroken = "C:\\Pages\\broken.tif";

// Asymmetric pages: a black-and-white one of bars and a frame, a colour one of gradients.
lumicore::Image WidePage() {
  lumicore::Image page = lumicore::BlankImage(800, 400, 1);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 800; ++x) {
      const bool black = x < 6 || y < 6 || (x / 40 + y / 50) % 3 == 0 || (x > 600 && y > 300);
      for (int c = 0; c < 3; ++c) page.rgb[(static_cast<size_t>(y) * 800 + static_cast<size_t>(x)) * 3 + c] = black ? 0 : 255;
    }
  return page;
}

lumicore::Image TallPage() {
  lumicore::Image page = lumicore::BlankImage(400, 800, 24);
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 400; ++x) {
      uint8_t* p = page.rgb.data() + (static_cast<size_t>(y) * 400 + static_cast<size_t>(x)) * 3;
      p[0] = static_cast<uint8_t>(x * 255 / 400);
      p[1] = static_cast<uint8_t>(y * 255 / 800);
      p[2] = static_cast<uint8_t>(y < 100 ? 255 : 60);
    }
  return page;
}

class ImageWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    AfxEnableControlContainer();
    ASSERT_TRUE(AfxOleInit());
    ASSERT_TRUE(lumicore::test::RegisterControls());
    win32::SetUserLocaleOverride(LOCALE_STHOUSAND, u",");
    win32::SetUserLocaleOverride(LOCALE_SGROUPING, u"3;0");
    captionFont_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    std::filesystem::create_directories(Host("C:\\Pages"));
    std::string error;
    ASSERT_TRUE(lumicore::WriteImageFile(Host(kWide).string(), WidePage(), lumicore::kCompressionG4, &error)) << error;
    ASSERT_TRUE(lumicore::WriteImageFile(Host(kTall).string(), TallPage(), lumicore::kCompressionJpeg, &error)) << error;
    WriteFile(kBroken, "II*");
    MoveWindow(view_, 20, 20, 700, 500, TRUE);
  }
  void TearDown() override {
    wnd_.reset();
    afx::SetScreen(SIZE{1280, 1024}, RECT{0, 0, 1280, 984});
    CoUninitialize();
    WindowTest::TearDown();
  }
  void Make(int fit = 0, double zoom = 1.0, int corner = 4, BOOL square = TRUE, int percent = 150) {
    wnd_ = std::make_unique<CWynImgWnd>();
    ASSERT_TRUE(wnd_->Create(ChildClass(), CWnd::FromHandle(view_), &lng_, font_, captionFont_, kCaptionId, kWindowId,
                             fit, zoom, 0, 0, percent, corner, square, "C:\\none.ini"));
    MoveWindow(wnd_->m_hWnd, 10, 10, 300, 240, TRUE);
  }
  void Show(const char* path, int fit, int index = 0) { wnd_->ShowImage(index, path, TRUE, "Page", 4096, fit); }
  void Setting(UINT code, LPARAM value = 0) { SendMessageA(wnd_->m_hWnd, WM_WYN_SETTING, code, value); }
  SIZE ViewClient() {
    RECT r;
    GetClientRect(wnd_->GetView().m_hWnd, &r);
    return SIZE{r.right, r.bottom};
  }
  std::pair<int, int> Shown() {
    return {wnd_->GetView().GetZoomNumerator(), wnd_->GetView().GetZoomDenominator()};
  }
  HWND Overlay() { return wnd_->GetMouse().m_hWnd; }
  // The view's messages of these kinds as "message:wParam:lParam".
  std::vector<std::string> ToView(std::initializer_list<UINT> kinds) {
    std::vector<std::string> out;
    for (const MSG& m : log_.Only(kinds))
      out.push_back(std::to_string(m.message) + ":" + std::to_string(static_cast<long long>(m.wParam)) + ":" +
                    std::to_string(static_cast<long long>(m.lParam)));
    return out;
  }
  static std::string Msg(UINT message, long long wParam, long long lParam) {
    return std::to_string(message) + ":" + std::to_string(wParam) + ":" + std::to_string(lParam);
  }

  HFONT captionFont_ = nullptr;
  std::unique_ptr<CWynImgWnd> wnd_;
};

TEST_F(ImageWindow, ZoomFractionsLieJustBelowTheWantedZoom) {
  struct Case {
    const char* name;
    double stored;
    UINT setting;  // 0 none, 210 zoom in, 211 zoom out
    double kept;
    int numerator, denominator;
  } const cases[] = {
      {.name = "1.0", .stored = 1.0, .setting = 0, .kept = 1.0, .numerator = 253, .denominator = 254},
      {.name = "0.5", .stored = 0.5, .setting = 0, .kept = 0.5, .numerator = 126, .denominator = 253},
      {.name = "2.3 zoomed in", .stored = 2.3, .setting = 210, .kept = 2.55, .numerator = 232, .denominator = 91},
      {.name = "0.01", .stored = 0.01, .setting = 0, .kept = 0.01, .numerator = 10, .denominator = 251},
      {.name = "0.045 zoomed out", .stored = 0.045, .setting = 211, .kept = 0.04, .numerator = 10, .denominator = 251},
  };
  Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Setting(kSetZoom, reinterpret_cast<LPARAM>(&c.stored));
    if (c.setting != 0) Setting(c.setting);
    EXPECT_DOUBLE_EQ(wnd_->GetZoom(), c.kept);
    Show(kWide, 0);
    EXPECT_EQ(Shown(), std::make_pair(c.numerator, c.denominator));
    EXPECT_DOUBLE_EQ(wnd_->GetZoom(), static_cast<double>(c.numerator) / c.denominator);
  }
  // The fraction shown is always below the wanted zoom, and the nearest such.
  for (double z = 0.04; z <= 2.55; z += 0.0173) {
    int i = 0, j = 0;
    CWynImgWnd::ZoomFraction(z, &i, &j);
    EXPECT_LT(static_cast<double>(i) / j, z) << z;
    EXPECT_GT(static_cast<double>(i) / j, z - 1.0 / 254) << z;
  }
}

TEST_F(ImageWindow, FitModesOnAWideAndATallPage) {
  Make();
  const SIZE c = ViewClient();
  ASSERT_GT(c.cx, 0);
  ASSERT_GT(c.cy, 0);
  struct Case {
    const char* page;
    int fit;
    double wanted;
  } const cases[] = {
      {kWide, 0, 0.5},
      {kWide, 1, c.cx / 800.0},
      {kWide, 2, c.cy / 400.0},
      {kWide, 3, std::min(c.cx / 800.0, c.cy / 400.0)},
      {kTall, 0, 0.5},
      {kTall, 1, c.cx / 400.0},
      {kTall, 2, c.cy / 800.0},
      {kTall, 3, std::min(c.cx / 400.0, c.cy / 800.0)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.page) + " fit " + std::to_string(k.fit));
    const double half = 0.5;
    Setting(kSetZoom, reinterpret_cast<LPARAM>(&half));
    Show(k.page, k.fit);
    int i = 0, j = 0;
    CWynImgWnd::ZoomFraction(k.wanted, &i, &j);
    EXPECT_EQ(Shown(), std::make_pair(i, j));
    EXPECT_EQ(wnd_->GetFitMode(), k.fit);
    // Page fit leaves the whole page inside the view.
    if (k.fit == 3) {
      EXPECT_LE(wnd_->GetView().GetDisplayWidth(), c.cx);
      EXPECT_LE(wnd_->GetView().GetDisplayHeight(), c.cy);
    }
  }
}

// A file the control cannot read reports a size of 0: fitting it keeps the zoom.
TEST_F(ImageWindow, FittingAnUnreadableImageKeepsTheZoom) {
  Make();
  const double zoom = 0.75;
  Setting(kSetZoom, reinterpret_cast<LPARAM>(&zoom));
  for (int fit = 1; fit <= 3; ++fit) {
    SCOPED_TRACE(fit);
    Show(kBroken, fit);
    EXPECT_DOUBLE_EQ(wnd_->GetZoom(), 0.75);
    EXPECT_EQ(wnd_->GetFitMode(), fit);
    SendMessageA(wnd_->m_hWnd, WM_WYN_SETFIT, 0, fit);
    EXPECT_DOUBLE_EQ(wnd_->GetZoom(), 0.75);
  }
}

TEST_F(ImageWindow, ScrollPositionsAreLimitedToTheZoomedImage) {
  Make();
  const SIZE c = ViewClient();
  struct Case {
    const char* name;
    int x, y;
    UINT setting;  // applied after the position
    int wantX, wantY;
  } const cases[] = {
      {.name = "inside", .x = 100, .y = 50, .setting = 0, .wantX = 100, .wantY = 50},
      {.name = "beyond", .x = 5000, .y = 5000, .setting = 0, .wantX = 796 - c.cx, .wantY = 398 - c.cy},
      {.name = "negative", .x = -30, .y = -1, .setting = 0, .wantX = 0, .wantY = 0},
      {.name = "right", .x = 10, .y = 20, .setting = 240, .wantX = 796 - c.cx, .wantY = 20},
      {.name = "bottom", .x = 10, .y = 20, .setting = 239, .wantX = 10, .wantY = 398 - c.cy},
      {.name = "top", .x = 10, .y = 20, .setting = 237, .wantX = 10, .wantY = 0},
      {.name = "step right", .x = 10, .y = 20, .setting = 244, .wantX = 30, .wantY = 20},
      {.name = "step up", .x = 10, .y = 20, .setting = 241, .wantX = 10, .wantY = 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const double one = 1.0;
    Setting(kSetZoom, reinterpret_cast<LPARAM>(&one));
    const int position[2] = {k.x, k.y};
    Setting(kSetScrollPosition, reinterpret_cast<LPARAM>(position));
    Show(kWide, 0);  // 253/254: 796 x 398 on the screen
    if (k.setting != 0) {
      Setting(k.setting);
      Show(kWide, 0);
    }
    EXPECT_EQ(wnd_->GetScroll().x, k.wantX);
    EXPECT_EQ(wnd_->GetScroll().y, k.wantY);
  }
  // A page smaller than the view scrolls nowhere.
  const int far[2] = {300, 300};
  Setting(kSetScrollPosition, reinterpret_cast<LPARAM>(far));
  Show(kWide, 3);
  EXPECT_EQ(wnd_->GetScroll().x, 0);
  EXPECT_EQ(wnd_->GetScroll().y, 0);
}

TEST_F(ImageWindow, CaptionsWithThousandsSeparators) {
  Make();
  struct Case {
    int index;
    const char* name;
    DWORD size;
    const char* caption;
    bool menus;
  } const cases[] = {
      {4, "Invoice", 12345, "5 : Invoice - 12,345 bytes", true},
      {4, "", 12345, "5 : 12,345 bytes", true},
      {4, "Invoice", 0, "5 : Invoice", true},
      {0, "", 0, "1", true},
      {-1, "Invoice", 12345, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    wnd_->ShowImage(c.index, c.index == -1 ? "" : kWide, FALSE, c.name, c.size, 0);
    EXPECT_EQ(afx::sim::Text(wnd_->GetCaption().m_hWnd), c.caption);
    afx::sim::ClearMenus();
    afx::sim::RightClick(wnd_->GetCaption().m_hWnd);
    afx::sim::RightClick(Overlay());
    ASSERT_EQ(afx::sim::Menus().size(), c.menus ? 2u : 0u);
    // The tools are ignored without an image.
    log_.messages.clear();
    wnd_->SetTool(7);
    afx::sim::Click(Overlay());
    EXPECT_EQ(ToView({WM_WYN_DELETEIMAGE, WM_WYN_IMAGECLICK}).size(), c.menus ? 1u : 0u);
  }
}

TEST_F(ImageWindow, RightClickMenusOfCaptionAndImage) {
  Make();
  Show(kWide, 3);
  afx::sim::ClearMenus();
  afx::sim::RightClick(wnd_->GetCaption().m_hWnd);
  afx::sim::RightClick(Overlay());
  ASSERT_EQ(afx::sim::Menus().size(), 2u);
  auto ids = [](const afx::sim::MenuRecord& menu) {
    std::vector<UINT> out;
    for (const auto& item : menu.items)
      if (!item.separator) out.push_back(item.id);
    return out;
  };
  EXPECT_EQ(ids(afx::sim::Menus()[0]), (std::vector<UINT>{330, 200, 201, 202, 203, 204, 207}));
  EXPECT_EQ(ids(afx::sim::Menus()[1]),
            (std::vector<UINT>{260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270, 330, 245}));
  // Image Properties from either reaches the view with the window's id; Same Position is posted.
  log_.messages.clear();
  SendMessageA(wnd_->GetCaption().m_hWnd, WM_COMMAND, 330, 0);
  SendMessageA(Overlay(), WM_COMMAND, 330, 0);
  SendMessageA(Overlay(), WM_COMMAND, 245, 0);
  SendMessageA(wnd_->m_hWnd, WM_COMMAND, 203, 0);
  Pump();
  EXPECT_EQ(ToView({WM_WYN_IMAGEPROPS, WM_WYN_SAMEPOSITION, WM_WYN_DISPLAYMODE}),
            (std::vector<std::string>{Msg(WM_WYN_IMAGEPROPS, 0, kWindowId), Msg(WM_WYN_IMAGEPROPS, 0, kWindowId),
                                      Msg(WM_WYN_DISPLAYMODE, 203, kWindowId), Msg(WM_WYN_SAMEPOSITION, 0, kWindowId)}));
}

TEST_F(ImageWindow, ToolClicksReachTheView) {
  Make();
  Show(kWide, 3);
  struct Case {
    int tool;
    std::vector<std::string> messages;
  } const cases[] = {
      {0, {Msg(WM_WYN_IMAGECLICK, 0, 0), Msg(WM_WYN_ROTATE, 1, kWindowId)}},
      {1, {Msg(WM_WYN_IMAGECLICK, 0, 0), Msg(WM_WYN_ROTATE, 2, kWindowId)}},
      {2, {Msg(WM_WYN_IMAGECLICK, 0, 0), Msg(WM_WYN_ROTATE, 3, kWindowId)}},
      {6, {Msg(WM_WYN_MOVEIMAGE, 0, kWindowId)}},
      {7, {Msg(WM_WYN_DELETEIMAGE, 0, kWindowId)}},
      {8, {Msg(WM_WYN_PRINTIMAGE, 0, kWindowId)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    wnd_->SetTool(c.tool);
    afx::sim::Spy spy(view_);
    afx::sim::Click(Overlay());
    std::vector<std::string> got;
    for (const MSG& m : spy.Only({WM_WYN_IMAGECLICK, WM_WYN_ROTATE, WM_WYN_MOVEIMAGE, WM_WYN_DELETEIMAGE,
                                  WM_WYN_PRINTIMAGE}))
      got.push_back(Msg(m.message, static_cast<long long>(m.wParam), static_cast<long long>(m.lParam)));
    EXPECT_EQ(got, c.messages);
    EXPECT_EQ(afx::sim::FocusedWindow(), view_);
  }
}

TEST_F(ImageWindow, ASmallZoomRectangleBeepsAndKeepsTheZoom) {
  Make();
  Show(kWide, 3);
  const auto before = Shown();
  const int beeps = afx::sim::Beeps();
  wnd_->SetTool(3);
  afx::sim::Drag(Overlay(), POINT{20, 20}, POINT{28, 29});
  EXPECT_EQ(afx::sim::Beeps(), beeps + 1);
  EXPECT_EQ(Shown(), before);
  EXPECT_FALSE(wnd_->GetMouse().IsDragging());
}

TEST_F(ImageWindow, AZoomRectangleIsZoomedAndCentred) {
  Make();
  Show(kWide, 3);
  const SIZE c = ViewClient();
  const double zoom = wnd_->GetZoom();
  wnd_->SetTool(3);
  log_.messages.clear();
  afx::sim::Drag(Overlay(), POINT{30, 40}, POINT{130, 100});  // 100 x 60 on the screen
  // In image pixels: width and height divided by the zoom, corners from the scroll position 0.
  const int w = static_cast<int>(100 / zoom + 0.5), h = static_cast<int>(60 / zoom + 0.5);
  const int left = static_cast<int>(30 / zoom + 0.5), top = static_cast<int>(40 / zoom + 0.5);
  int i = 0, j = 0;
  CWynImgWnd::ZoomFraction(std::min(static_cast<double>(c.cx) / w, static_cast<double>(c.cy) / h), &i, &j);
  EXPECT_EQ(Shown(), std::make_pair(i, j));
  const double z = static_cast<double>(i) / j;
  EXPECT_EQ(wnd_->GetScroll().x, static_cast<int>(left * z - (c.cx - z * w) / 2));
  EXPECT_EQ(wnd_->GetScroll().y, static_cast<int>(top * z - (c.cy - z * h) / 2));
  EXPECT_EQ(wnd_->GetFitMode(), 0);
  EXPECT_EQ(log_.Commands(), (std::vector<UINT>{213}));  // fixed zoom, after the release
  // A double click in zoom mode asks for page fit.
  afx::sim::DoubleClick(Overlay());
  EXPECT_EQ(wnd_->GetFitMode(), 3);
  int pi = 0, pj = 0;
  CWynImgWnd::ZoomFraction(std::min(c.cx / 800.0, c.cy / 400.0), &pi, &pj);
  EXPECT_EQ(Shown(), std::make_pair(pi, pj));
}

TEST_F(ImageWindow, CopyOfAnAreaAndOfTheWholeImageOnTheClipboard) {
  Make();
  Show(kWide, 3);
  const double zoom = wnd_->GetZoom();
  wnd_->SetTool(10);
  afx::sim::Drag(Overlay(), POINT{20, 30}, POINT{120, 90});
  const int left = static_cast<int>(20 / zoom + 0.5), top = static_cast<int>(30 / zoom + 0.5);
  const int w = static_cast<int>(100 / zoom + 0.5), h = static_cast<int>(60 / zoom + 0.5);
  const lumicore::Image area = lumicore::test::ClipboardPicture();
  lumicore::Image expected;
  ASSERT_TRUE(lumicore::Cut(WidePage(), left, top, w + 1, h + 1, &expected));
  EXPECT_EQ(area.width, w + 1);
  EXPECT_EQ(area.height, h + 1);
  EXPECT_TRUE(area.rgb == expected.rgb);
  // The temporary view is gone.
  EXPECT_EQ(GetDlgItem(wnd_->m_hWnd, CWynImgWnd::kCopyViewId), nullptr);
  // A small area beeps and copies nothing new.
  const int beeps = afx::sim::Beeps();
  afx::sim::Drag(Overlay(), POINT{20, 30}, POINT{25, 35});
  EXPECT_EQ(afx::sim::Beeps(), beeps + 1);
  // Tool 9 copies the whole image.
  wnd_->SetTool(9);
  afx::sim::Click(Overlay());
  const lumicore::Image whole = lumicore::test::ClipboardPicture();
  EXPECT_EQ(whole.width, 800);
  EXPECT_EQ(whole.height, 400);
  EXPECT_TRUE(whole.rgb == WidePage().rgb);
}

TEST_F(ImageWindow, WhatsThisClicksPostTheWindowsIds) {
  Make();
  Show(kWide, 3);
  Setting(kSetWhatsThis, 1);
  wnd_->SetTool(7);
  log_.messages.clear();
  log_.broadcast = false;
  afx::sim::Click(Overlay());
  afx::sim::Click(wnd_->GetCaption().m_hWnd);
  EXPECT_EQ(log_.Commands(), (std::vector<UINT>{kWindowId, kCaptionId}));
  EXPECT_TRUE(log_.Only({WM_WYN_DELETEIMAGE}).empty());
  // The overlay shows the help cursor.
  afx::sim::MouseMove(Overlay(), POINT{40, 40});
  const std::string help = afx::sim::CurrentCursor();
  Setting(kSetWhatsThis, 0);
  afx::sim::MouseMove(Overlay(), POINT{41, 40});
  EXPECT_NE(afx::sim::CurrentCursor(), help);
}

TEST_F(ImageWindow, CaptionDoubleClickReachesTheView) {
  Make();
  Show(kWide, 3);
  log_.messages.clear();
  afx::sim::DoubleClick(wnd_->GetCaption().m_hWnd);
  EXPECT_EQ(ToView({WM_WYN_CAPTIONDBLCLK}), (std::vector<std::string>{Msg(WM_WYN_CAPTIONDBLCLK, 0, kWindowId)}));
}

TEST_F(ImageWindow, TheMagnifierIsSizedKeptInsideTheWorkAreaAndResetWhenTheCaptureEnds) {
  afx::SetScreen(SIZE{1024, 768}, RECT{0, 0, 1024, 768});
  Make(0, 1.0, 4, TRUE, 150);
  Show(kWide, 0);
  wnd_->SetTool(4);
  log_.messages.clear();
  afx::sim::MouseDown(Overlay(), POINT{60, 50});
  EXPECT_EQ(ToView({WM_WYN_IMAGECLICK}).size(), 1u);
  ASSERT_EQ(wnd_->GetDragMode(), CWynImgWnd::kMagnifierDrag);
  EXPECT_EQ(GetCapture(), wnd_->m_hWnd);
  RECT r;
  GetWindowRect(wnd_->GetMagnify().m_hWnd, &r);
  EXPECT_EQ(r.bottom - r.top, 265);  // 256 down to 255, a multiple of 3, plus 10
  EXPECT_EQ(r.right - r.left, 265);  // square
  EXPECT_TRUE(IsWindowVisible(wnd_->GetMagnify().m_hWnd));
  // Near the top left corner of the screen it stays inside the work area.
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  // It shows the file at 150 % centred on the image point under the cursor.
  CWynView& magnified = wnd_->GetMagnify().GetView();
  EXPECT_EQ(std::string(magnified.GetImageFile()), kWide);
  EXPECT_DOUBLE_EQ(wnd_->GetMagnify().GetFactor(), 1.5);
  afx::sim::MouseMove(wnd_->m_hWnd, POINT{200, 150}, MK_LBUTTON);
  const int caption = wnd_->GetCaption().GetHeight();
  RECT inner;
  GetClientRect(magnified.m_hWnd, &inner);
  const double zoom = wnd_->GetZoom();
  const int x = static_cast<int>(200 / zoom * 1.5 - inner.right / 2.0);
  const int y = static_cast<int>((150 - caption) / zoom * 1.5 - inner.bottom / 2.0);
  EXPECT_EQ(magnified.GetScrollX(), std::max(0, std::min(x, magnified.GetDisplayWidth() - inner.right)));
  EXPECT_EQ(magnified.GetScrollY(), std::max(0, std::min(y, magnified.GetDisplayHeight() - inner.bottom)));
  // A release ends it: reset to no file at 100 % and no size.
  afx::sim::MouseUp(wnd_->m_hWnd, POINT{200, 150});
  EXPECT_EQ(wnd_->GetDragMode(), CWynImgWnd::kNoDrag);
  GetWindowRect(wnd_->GetMagnify().m_hWnd, &r);
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_EQ(r.bottom - r.top, 0);
  EXPECT_EQ(std::string(magnified.GetImageFile()), "");
  EXPECT_EQ(magnified.GetZoomNumerator(), 100);
  EXPECT_EQ(wnd_->GetMagnify().GetCorner(), 0);
}

TEST_F(ImageWindow, AWideMagnifierAtTheWorkAreasBottomRight) {
  afx::SetScreen(SIZE{1024, 768}, RECT{0, 0, 1024, 728});
  Make(0, 1.0, 1, FALSE, 250);
  MoveWindow(view_, 700, 480, 320, 280, TRUE);
  MoveWindow(wnd_->m_hWnd, 0, 0, 300, 240, TRUE);
  Show(kWide, 0);
  wnd_->SetTool(4);
  afx::sim::MouseDown(Overlay(), POINT{280, 200});
  RECT r;
  GetWindowRect(wnd_->GetMagnify().m_hWnd, &r);
  EXPECT_EQ(r.bottom - r.top, 728 / 3 / 5 * 5 + 10);
  EXPECT_EQ(r.right - r.left, 1024 / 3 / 5 * 5 + 10);
  EXPECT_EQ(r.right, 1024);
  EXPECT_EQ(r.bottom, 728);
  // A setting broadcast ends the drag.
  Setting(kSetMagnifierCorner, 2);
  EXPECT_EQ(wnd_->GetDragMode(), CWynImgWnd::kNoDrag);
  EXPECT_NE(GetCapture(), wnd_->m_hWnd);
}

TEST_F(ImageWindow, TheRoundMagnifierTakesTheMouseOnlyInsideItsShape) {
  afx::SetScreen(SIZE{1024, 768}, RECT{0, 0, 1024, 768});
  Make(0, 1.0, 4, TRUE, 150);
  Show(kWide, 0);
  wnd_->SetTool(4);
  afx::sim::MouseDown(Overlay(), POINT{200, 150});
  HWND magnifier = wnd_->GetMagnify().m_hWnd;
  RECT r;
  GetWindowRect(magnifier, &r);
  ASSERT_EQ(r.right - r.left, 265);
  // Corner index 4 with the square flag: a circle. Its centre is the magnifier's, a corner is not.
  HWND centre = WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  EXPECT_TRUE(centre == magnifier || IsChild(magnifier, centre));
  HWND corner = WindowFromPoint(POINT{r.left + 3, r.top + 3});
  EXPECT_NE(corner, magnifier);
  EXPECT_FALSE(IsChild(magnifier, corner));
  afxtest::ExpectPicture(magnifier, std::filesystem::path(SCANDEMO_PICTURES) / "magnifier_round.png",
                         "scandemo_magnifier_round.png");
  afx::sim::MouseUp(wnd_->m_hWnd, POINT{200, 150});
}

TEST_F(ImageWindow, TheScrollDragFollowsTheMouse) {
  Make();
  Show(kWide, 0);  // 253/254 of 800 x 400: larger than the view
  wnd_->SetTool(5);
  afx::sim::MouseDown(Overlay(), POINT{150, 120});
  ASSERT_EQ(wnd_->GetDragMode(), CWynImgWnd::kScrollDrag);
  const int caption = wnd_->GetCaption().GetHeight();
  afx::sim::MouseMove(wnd_->m_hWnd, POINT{120, 100 + caption}, MK_LBUTTON);
  EXPECT_EQ(wnd_->GetScroll().x, 30);
  EXPECT_EQ(wnd_->GetScroll().y, 20);
  afx::sim::MouseMove(wnd_->m_hWnd, POINT{130, 110 + caption}, MK_LBUTTON);
  EXPECT_EQ(wnd_->GetScroll().x, 20);
  EXPECT_EQ(wnd_->GetScroll().y, 10);
  afx::sim::MouseMove(wnd_->m_hWnd, POINT{400, 400 + caption}, MK_LBUTTON);  // limited at 0
  EXPECT_EQ(wnd_->GetScroll().x, 0);
  EXPECT_EQ(wnd_->GetScroll().y, 0);
  afx::sim::MouseUp(wnd_->m_hWnd, POINT{400, 400});
  EXPECT_EQ(wnd_->GetDragMode(), CWynImgWnd::kNoDrag);
  // Later moves scroll nothing.
  afx::sim::MouseMove(wnd_->m_hWnd, POINT{10, 10});
  EXPECT_EQ(wnd_->GetScroll().x, 0);
}

TEST_F(ImageWindow, ACaptionTooNarrowForItsTextShowsItInAPopup) {
  Make();
  MoveWindow(wnd_->m_hWnd, 10, 10, 90, 120, TRUE);
  wnd_->ShowImage(4, kWide, TRUE, "A long name of an invoice", 1234567, 3);
  EXPECT_GT(wnd_->GetCaption().GetOverflowWidth(), 0);
  afx::sim::MouseMove(wnd_->GetCaption().m_hWnd, POINT{30, 5});
  afx::sim::AdvanceTime(100);
  ASSERT_TRUE(wnd_->GetCaption().IsPopupShown());
  EXPECT_EQ(afx::sim::Text(wnd_->GetCaption().Popup().m_hWnd), "5 : A long name of an invoice - 1,234,567 bytes");
  // A text that fits shows none.
  wnd_->ShowImage(0, kWide, FALSE, "", 0, 3);
  EXPECT_EQ(wnd_->GetCaption().GetOverflowWidth(), 0);
  afx::sim::MouseMove(wnd_->GetCaption().m_hWnd, POINT{31, 6});
  afx::sim::AdvanceTime(100);
  EXPECT_FALSE(wnd_->GetCaption().IsPopupShown());
}

// Without the toolkit's view control the window is not made, and says why.
TEST_F(WindowTest, AnImageWindowWithoutItsViewControlFails) {
  CWynImgWnd wnd;
  EXPECT_FALSE(wnd.Create(ChildClass(), CWnd::FromHandle(view_), &lng_, font_, font_, kCaptionId, kWindowId, 3, 1.0, 0,
                          0, 100, 0, FALSE, "C:\\none.ini"));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Error: ImgWnd.WynView.Create failed"}));
}

TEST_F(ImageWindow, PicturesOfABlackAndWhiteAndAJpegPage) {
  Make();
  wnd_->ShowImage(4, kWide, TRUE, "Invoice", 12345, 1);
  wnd_->ActivateCaption();
  afxtest::ExpectPicture(wnd_->m_hWnd, std::filesystem::path(SCANDEMO_PICTURES) / "image_window_tiff.png",
                         "scandemo_image_window_tiff.png");
  wnd_->DeactivateCaption();
  wnd_->ShowImage(11, kTall, TRUE, "", 54321, 3);
  afxtest::ExpectPicture(wnd_->m_hWnd, std::filesystem::path(SCANDEMO_PICTURES) / "image_window_jpeg.png",
                         "scandemo_image_window_jpeg.png");
}

}  // namespace
}  // namespace scandemo::test
