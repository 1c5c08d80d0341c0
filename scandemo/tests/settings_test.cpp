// The settings file: each typed value as Python's configparser reads it back, values written by
// hand (or by another program) as the routines read them, and the main window's placement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZYXSettings.h"
#include "python_reader.h"
#include "scandemo_fixture.h"

namespace scandemo::test {
namespace {

constexpr const char* kIni = "C:\\ProgramData\\Orvit\\ScanDemo\\ZYXDemo.ini";

class Settings : public ScanDemoTest {
 protected:
  void SetUp() override {
    ScanDemoTest::SetUp();
    std::filesystem::create_directories(Host("C:\\ProgramData\\Orvit\\ScanDemo"));
  }
};

TEST_F(Settings, WrittenValuesReadBackInTheirFormats) {
  LOGFONTA font{};
  font.lfHeight = -13;
  font.lfWeight = 700;
  font.lfCharSet = 128;
  font.lfPitchAndFamily = 34;
  std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "Arial");
  WINDOWPLACEMENT placement{sizeof placement, 0, SW_SHOWMAXIMIZED, {-1, -1}, {-8, -8}, {10, 20, 610, 420}};
  ASSERT_TRUE(WriteSettingInt("Screen", "Display", 4, kIni));
  ASSERT_TRUE(WriteSettingDouble("Screen", "Scale6", 0.2, kIni));
  ASSERT_TRUE(WriteSettingPair("Screen", "Offset6", -5, 17, kIni));
  ASSERT_TRUE(WriteSettingFont("Screen", "Font", font, kIni));
  ASSERT_TRUE(WriteSettingPlacement("WindowPos", "Main", placement, kIni));
  ASSERT_TRUE(WriteSettingInt("screen", "DISPLAY", 5, kIni));  // names without regard to case
  const auto ini = utilities::test::ReadIniWithPython(Host(kIni));
  ASSERT_TRUE(ini.has_value());
  const auto& screen = ini->at("Screen");
  EXPECT_EQ(screen.size(), 4u);
  EXPECT_EQ(screen.at("display"), "5");
  EXPECT_EQ(screen.at("scale6"), "2.000000e-01");
  EXPECT_EQ(screen.at("offset6"), "-5,17");
  EXPECT_EQ(screen.at("font"), "-13,0,0,700,0,0,0,128,0,0,0,34,Arial");
  EXPECT_EQ(ini->at("WindowPos").at("main"), "0,3,-1,-1,-8,-8,10,20,610,420");

  EXPECT_EQ(ReadSettingInt("SCREEN", "display", 3, kIni), 5);
  EXPECT_DOUBLE_EQ(ReadSettingDouble("Screen", "Scale6", 1.0, kIni), 0.2);
  POINT pair;
  ReadSettingPair("Screen", "Offset6", 0, 0, kIni, &pair);
  EXPECT_EQ(pair.x, -5);
  EXPECT_EQ(pair.y, 17);
  LOGFONTA read;
  ReadSettingFont("Screen", "Font", kDefaultProgramFont, kIni, &read);
  EXPECT_EQ(read.lfHeight, -13);
  EXPECT_EQ(read.lfWeight, 700);
  EXPECT_EQ(read.lfCharSet, 128);
  EXPECT_STREQ(read.lfFaceName, "Arial");
  WINDOWPLACEMENT back{};
  ASSERT_TRUE(ReadSettingPlacement("WindowPos", "Main", &back, kIni));
  EXPECT_EQ(back.length, sizeof back);
  EXPECT_EQ(back.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  EXPECT_EQ(back.rcNormalPosition.right, 610);
  // A missing file reads as defaults everywhere.
  EXPECT_EQ(ReadSettingInt("Screen", "Display", 3, "C:\\none.ini"), 3);
  char text[8];
  EXPECT_EQ(ReadSettingString("Screen", "Language", "English", text, sizeof text, "C:\\none.ini"), 7u);
  EXPECT_STREQ(text, "English");
}

TEST_F(Settings, StoredTextsReadAsTheirValues) {
  WriteFile(kIni,
            "[Screen]\r\nScale1=1.500000e+000\r\nScale2=abc\r\nScale4=\r\nOffSet1=10,20,30\r\nOffset2=7\r\n"
            "Font1=-13\r\nFont2=-13,,,700\r\nFont3=10,0,0,400,0,0,0,0,1,2,1,34,Courier New,ignored\r\n"
            "Font4=,,,,,,,,,,,,\r\nFont5=-12,0,0,400,0,0,0,300,1,2,1,34,\r\n");
  struct DoubleCase {
    const char* key;
    double expected;
  };
  for (const DoubleCase& c : std::vector<DoubleCase>{{"Scale1", 1.5}, {"Scale2", 0.0}, {"Scale4", 0.0}, {"Scale6", 0.2}}) {
    SCOPED_TRACE(c.key);
    EXPECT_DOUBLE_EQ(ReadSettingDouble("Screen", c.key, 0.2, kIni), c.expected);
  }
  struct PairCase {
    const char* key;
    LONG x, y;
  };
  for (const PairCase& c : std::vector<PairCase>{{"Offset1", 10, 30}, {"Offset2", 7, -1}, {"Offset3", -2, -1}}) {
    SCOPED_TRACE(c.key);
    POINT p;
    ReadSettingPair("Screen", c.key, -2, -1, kIni, &p);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
  struct FontCase {
    const char* key;
    LONG height, escapement, weight;
    BYTE charSet, quality;
    const char* face;
  };
  const std::vector<FontCase> fonts = {
      {.key = "Font1", .height = -13, .escapement = 0, .weight = 400, .charSet = 0, .quality = 1, .face = "Arial"},
      {.key = "Font2", .height = -13, .escapement = 700, .weight = 400, .charSet = 0, .quality = 1, .face = "Arial"},
      {.key = "Font3", .height = 10, .escapement = 0, .weight = 400, .charSet = 0, .quality = 1, .face = "Courier New"},
      {.key = "Font4", .height = -19, .escapement = 0, .weight = 400, .charSet = 0, .quality = 1, .face = "Arial"},
      // Byte fields keep their low byte; an empty face name leaves the default's.
      {.key = "Font5", .height = -12, .escapement = 0, .weight = 400, .charSet = 44, .quality = 1, .face = "Arial"},
      {.key = "Missing", .height = -19, .escapement = 0, .weight = 400, .charSet = 0, .quality = 1, .face = "Arial"},
  };
  for (const FontCase& c : fonts) {
    SCOPED_TRACE(c.key);
    LOGFONTA f;
    ReadSettingFont("Screen", c.key, kDefaultImageFont, kIni, &f);
    EXPECT_EQ(f.lfHeight, c.height);
    EXPECT_EQ(f.lfWidth, 0);
    EXPECT_EQ(f.lfEscapement, c.escapement);
    EXPECT_EQ(f.lfWeight, c.weight);
    EXPECT_EQ(f.lfCharSet, c.charSet);
    EXPECT_EQ(f.lfQuality, c.quality);
    EXPECT_STREQ(f.lfFaceName, c.face);
  }
}

TEST_F(Settings, APositiveFontHeightIsInPoints) {
  WriteFile(kIni, "[Screen]\r\nPoints=10,0,0,400,0,0,0,0,1,2,1,34,Arial\r\nPixels=-10,0,0,400,0,0,0,0,1,2,1,34,Arial\r\n");
  HDC screen = GetDC(nullptr);
  const int perInch = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  struct Case {
    const char* key;
    LONG height;
  };
  for (const Case& c : std::vector<Case>{{"Points", -(10 * perInch + 36) / 72}, {"Pixels", -10}}) {
    SCOPED_TRACE(c.key);
    HFONT font = CreateFontFromSettings("Screen", c.key, kDefaultProgramFont, kIni);
    ASSERT_NE(font, nullptr);
    LOGFONTA f{};
    GetObjectA(font, sizeof f, &f);
    EXPECT_EQ(f.lfHeight, c.height);
    DeleteObject(font);
  }
}

TEST_F(Settings, TheMainWindowComesBackAsStored) {
  HWND frame = CreateWindowExA(0, afxtest::RecordingClass(), "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                               200, nullptr, nullptr, nullptr, &rec);
  struct Case {
    const char* name;
    const char* stored;
    bool zoomed;
    RECT rect;  // the window's rectangle afterwards
  };
  RECT work{0, 0, 0, 0};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const std::vector<Case> cases = {
      {.name = "normal", .stored = "0,1,-1,-1,-1,-1,20,30,520,430", .zoomed = false, .rect = {20, 30, 520, 430}},
      {.name = "minimized", .stored = "0,2,-1,-1,-1,-1,40,50,540,450", .zoomed = false, .rect = {40, 50, 540, 450}},
      {.name = "maximized", .stored = "2,3,-1,-1,-8,-8,40,50,540,450", .zoomed = true, .rect = {}},
      {.name = "nine numbers", .stored = "0,1,-1,-1,-1,-1,20,30,520", .zoomed = false, .rect = work},
      {.name = "missing", .stored = nullptr, .zoomed = false, .rect = work},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowWindow(frame, SW_RESTORE);
    MoveWindow(frame, 5, 5, 100, 100, TRUE);
    WriteFile(kIni, c.stored != nullptr ? std::string("[WindowPos]\r\nMain=") + c.stored + "\r\n" : "");
    RestoreWindowPlacement(frame, kIni);
    EXPECT_FALSE(IsIconic(frame));
    EXPECT_EQ(IsZoomed(frame) != FALSE, c.zoomed);
    if (!c.zoomed) {
      RECT r;
      GetWindowRect(frame, &r);
      EXPECT_EQ(r.left, c.rect.left);
      EXPECT_EQ(r.top, c.rect.top);
      EXPECT_EQ(r.right, c.rect.right);
      EXPECT_EQ(r.bottom, c.rect.bottom);
    }
  }
  // Saving writes the placement that restoring reads.
  ShowWindow(frame, SW_RESTORE);
  MoveWindow(frame, 11, 12, 400, 300, TRUE);
  SaveWindowPlacement(frame, kIni);
  WINDOWPLACEMENT p{};
  ASSERT_TRUE(ReadSettingPlacement("WindowPos", "Main", &p, kIni));
  EXPECT_EQ(p.rcNormalPosition.left, 11);
  EXPECT_EQ(p.rcNormalPosition.bottom, 312);
  EXPECT_EQ(p.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
}

}  // namespace
}  // namespace scandemo::test
