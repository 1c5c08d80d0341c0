// The image properties page as a user meets it in the settings dialog: the scales of its sliders
// and edits, its enabling rules, the second tab of auto colour detection, the same-as-front back
// window, and what a scan then carries.
#include <cmath>
#include <string>
#include <vector>

#include "image_pages_session.h"
#include "testsupport/tools.h"

namespace quenta_ui_test {
namespace {

constexpr int kTabs = 1085, kAutoBright = 1018, kNegative = 1012, kDropout = 1005, kQuality = 1013, kSubSampling = 1008,
              kQualityValue = 1002, kGammaMode = 1077, kICCMode = 1078;
constexpr int kBrightnessSlider = 1006, kBrightnessEdit = 1004, kContrastSlider = 1009, kContrastEdit = 1011,
              kGammaSlider = 1010, kGammaEdit = 1024;
constexpr TW_UINT16 kCamMode = 0x8816, kCamGamma = 0x8817, kCamInverse = 0x881C, kDocVeryLong = 0x8813,
                    kAcdEnable = 0x8826, kAdvancedFrames = 0x8801, kAdvWndEnable = 0x8827, kAdvWndId = 0x8828;

class ImagePage : public ImagePagesSession {
 protected:
  ImagePage() { trace_ = quenta_test::TraceLog::On; }
  HWND Open(bool back = false, int number = 0) {
    // A back window that uses the front window's settings (the "=" box) cannot be opened: its box
    // goes round to on (off, then on) first.
    if (back && StateImage(WindowItem(true, number, kFrameSettings)) == 3)
      ClickBox(WindowItem(true, number, kFrameSettings));
    if (back && StateImage(WindowItem(true, number, kFrameSettings)) == 1)
      ClickBox(WindowItem(true, number, kFrameSettings));
    Select(WindowItem(back, number, kImageSettings));
    HWND page = Page(kTabs);
    EXPECT_TRUE(afx::sim::Visible(page));
    return page;
  }
  int SliderPos(int id) { return static_cast<int>(SendMessageA(Control(id), TBM_GETPOS, 0, 0)); }
  // Leaves an edit as a user does: the focus goes to another control of the page.
  void TypeAndLeave(int edit, const std::string& text) {
    afx::sim::TypeInto(Control(edit), text);
    afx::sim::Focus(Control(kNegative));
  }
  static std::string Text(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
  }
};

// Brightness and contrast: the capability's range and value on the page's 0..100 scale, the
// vertical slider negated; and back from the slider (keys, wheel and mouse) and from typing.
TEST_F(ImagePage, ToneScalesFollowTheCapabilityRange) {
  struct Case {
    const char* name;
    TW_UINT16 cap;
    int slider, edit;
    float minimum, maximum, value;
    int sliderMin, sliderMax, tick, position;
    const char* text;
    const char* typed;
    float typedValue;  // stored from the typed number (clamped into the capability's range)
  } cases[] = {
      {"brightness, full range", ICAP_BRIGHTNESS, kBrightnessSlider, kBrightnessEdit, -1000, 1000, 10, -100, 0, 10, -50,
       "50", "30", -400},
      {"contrast, uneven range", ICAP_CONTRAST, kContrastSlider, kContrastEdit, -990, 730, -500, -86, 0, 8, -25, "25",
       "0", -990},
      {"brightness, narrow range", ICAP_BRIGHTNESS, kBrightnessSlider, kBrightnessEdit, -100, 100, -100, -55, -45, 1,
       -45, "45", "70", 100},
  };
  OpenSource();
  ASSERT_EQ(SetOne(ICAP_AUTOBRIGHT, TWTY_BOOL, 0), TWRC_SUCCESS) << SourceCondition();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(SetRange(c.cap, TWTY_FIX32, c.minimum, c.maximum, 1, c.value), TWRC_SUCCESS) << SourceCondition();
    ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
    Open();
    HWND slider = Control(c.slider);
    ASSERT_TRUE(afx::sim::Enabled(slider));
    EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), c.sliderMin);
    EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), c.sliderMax);
    if (c.sliderMax - c.sliderMin > c.tick) {
      EXPECT_EQ(SendMessageA(slider, TBM_GETTIC, 0, 0), c.sliderMin + c.tick);
    }
    EXPECT_EQ(SliderPos(c.slider), c.position);
    EXPECT_EQ(afx::sim::Text(Control(c.edit)), c.text);

    // A key moves the slider a line up (towards the top, the largest value): stored once.
    MarkTrace();
    afx::sim::Focus(slider);
    afx::sim::PressKey(VK_UP);
    int p = SliderPos(c.slider);
    EXPECT_EQ(p, std::max(c.position - 1, c.sliderMin));
    EXPECT_EQ(Current(c.cap), static_cast<float>(-20 * p - 1000));
    EXPECT_EQ(afx::sim::Text(Control(c.edit)), std::to_string(-p));
    const char* setter = c.cap == ICAP_BRIGHTNESS ? "SetIBrightness" : "SetIContrast";
    EXPECT_EQ(quenta_test::Count(TraceSinceMark(), setter), p == c.position ? 0u : 1u);
    // The wheel, a notch towards the user: a line down.
    afx::sim::Wheel(-WHEEL_DELTA);
    p = SliderPos(c.slider);
    EXPECT_EQ(Current(c.cap), static_cast<float>(-20 * p - 1000));
    // The mouse: a drag of the thumb, stored when it is let go.
    RECT thumb{};
    SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    MarkTrace();
    afx::sim::Drag(slider, from, POINT{from.x, from.y + 12});
    p = SliderPos(c.slider);
    EXPECT_EQ(Current(c.cap), static_cast<float>(-20 * p - 1000));
    EXPECT_EQ(afx::sim::Text(Control(c.edit)), std::to_string(-p));
    EXPECT_LE(quenta_test::Count(TraceSinceMark(), setter), 1u);

    // A typed number moves the slider and is stored when the edit is left.
    TypeAndLeave(c.edit, c.typed);
    EXPECT_EQ(Current(c.cap), c.typedValue);
    EXPECT_EQ(SliderPos(c.slider), -std::atoi(c.typed) < c.sliderMin ? c.sliderMin : -std::atoi(c.typed));
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
  }
}

// Gamma: one decimal in the edit, tenths on the negated slider; a value the camera refuses goes
// to the nearer end of its range, an adjusted one stands.
TEST_F(ImagePage, GammaScaleAndTheCameraRange) {
  struct Case {
    const char* name;
    float gamma;       // set by the application
    const char* text;  // shown
    int position;
    UINT key;               // then a key on the slider
    float afterKey;         // the stored gamma
    const char* typed;      // then typed into the edit
    const char* typedText;  // shown afterwards, from the stored value
  } cases[] = {
      {"top key to 2.5, above the range's 2.4999", 2.1f, "2.1", -21, VK_HOME, 2.4999f, "1.75", "1.8"},
      {"bottom key to 1.0", 1.5f, "1.5", -15, VK_END, 1.0f, "9", "2.5"},
      {"a step down", 1.3f, "1.3", -13, VK_DOWN, 1.2f, "1.05", "1.1"},
  };
  OpenSource();
  SelectCameraSide(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TW_UINT16 rc = SetOne(kCamGamma, TWTY_FIX32, c.gamma);
    ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << SourceCondition();
    ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
    Open();
    HWND slider = Control(kGammaSlider);
    EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), -25);
    EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), -10);
    EXPECT_EQ(SendMessageA(slider, TBM_GETTIC, 0, 0), -24) << "a tick every tenth";
    EXPECT_EQ(SliderPos(kGammaSlider), c.position);
    EXPECT_EQ(afx::sim::Text(Control(kGammaEdit)), c.text);
    afx::sim::Focus(slider);
    afx::sim::PressKey(c.key);
    EXPECT_NEAR(Current(kCamGamma), c.afterKey, 0.001f);
    TypeAndLeave(kGammaEdit, c.typed);
    EXPECT_EQ(afx::sim::Text(Control(kGammaEdit)), c.typedText);
    EXPECT_NEAR(Current(kCamGamma), std::atof(c.typedText), 0.001f);
    EXPECT_EQ(SliderPos(kGammaSlider), -static_cast<int>(std::atof(c.typedText) * 10 + 0.5));
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
  }
}

// A value that the page's scale cannot show exactly stays as the application set it while the
// user only looks; a typed value is stored when the user goes to another page.
TEST_F(ImagePage, OnlyWhatTheUserChangesIsStored) {
  OpenSource();
  ASSERT_EQ(SetOne(ICAP_AUTOBRIGHT, TWTY_BOOL, 0), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetOne(ICAP_BRIGHTNESS, TWTY_FIX32, 10), TWRC_SUCCESS) << SourceCondition();
  SelectCameraSide(1);
  const TW_UINT16 rc = SetOne(kCamGamma, TWTY_FIX32, 2.25f);
  ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << SourceCondition();
  const float gamma = Current(kCamGamma);
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  const std::vector<std::uint8_t> before = CustomData();
  MarkTrace();
  Open();
  EXPECT_EQ(afx::sim::Text(Control(kBrightnessEdit)), "50");
  Select(WindowItem(false, 0, kFrameSettings));
  Open();
  afx::sim::Focus(Control(kBrightnessEdit));
  afx::sim::Focus(Control(kGammaEdit));
  afx::sim::Focus(Control(kNegative));
  Select(WindowItem(false, 0, kFrameSettings));
  EXPECT_EQ(Current(ICAP_BRIGHTNESS), 10.0f);
  EXPECT_EQ(Current(kCamGamma), gamma);
  EXPECT_EQ(CustomData(), before) << "the profile would count as changed";
  const std::string trace = TraceSinceMark();
  EXPECT_EQ(trace.find("SetIBrightness"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("SetPelmo_CamGamma"), std::string::npos) << trace;

  // Typed, and the page left without leaving the edit first.
  Open();
  afx::sim::TypeInto(Control(kBrightnessEdit), "60");
  Select(WindowItem(false, 0, kFrameSettings));
  EXPECT_EQ(Current(ICAP_BRIGHTNESS), 200.0f);

  // A box the capability refuses (this scanner has no negative images) shows its value again.
  Open();
  afx::sim::Click(Control(kNegative));
  EXPECT_EQ(afx::sim::CheckState(Control(kNegative)), BST_UNCHECKED);

  // Enter on this page starts no scan; Escape cancels.
  Open();
  notices_.clear();
  afx::sim::Focus(Control(kContrastEdit));
  afx::sim::PressKey(VK_RETURN);
  EXPECT_TRUE(notices_.empty());
  afx::sim::PressKey(VK_ESCAPE);
  EXPECT_EQ(notices_, std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
}

// Which controls the page enables, by the window's pixel type, the tab, the camera mode, auto
// brightness, very long documents, the window and the compression of grey and colour images.
TEST_F(ImagePage, EnablingRules) {
  struct Case {
    const char* name;
    TW_UINT16 pixelType;
    bool autoColour, secondTab;
    int cameraMode;
    bool autoBright, veryLong, back;
    int number;  // the window number: 0 the side's main window, 1 its first sub-window
    bool jpeg;
    const char* enabled;  // in the order of `ids` below
  } cases[] = {
      {"black and white", TWPT_BW, false, false, 0, false, false, false, 0, false, "111111100011"},
      {"black and white, auto brightness", TWPT_BW, false, false, 0, true, false, false, 0, false, "111110100011"},
      {"grey, auto brightness", TWPT_GRAY, false, false, 0, true, false, false, 0, false, "111110000011"},
      {"grey, JPEG", TWPT_GRAY, false, false, 0, false, false, false, 0, true, "111111111011"},
      {"colour, JPEG, auto brightness", TWPT_RGB, false, false, 0, true, false, false, 0, true, "110001111111"},
      {"auto colour, second tab, auto brightness", TWPT_RGB, true, true, 0, true, false, false, 0, false,
       "111000100011"},
      {"ICC camera mode", TWPT_BW, false, false, 2, false, false, false, 0, false, "000110000011"},
      {"sRGB camera mode", TWPT_BW, false, false, 1, false, false, false, 0, false, "000110000011"},
      {"very long documents, auto brightness", TWPT_BW, false, false, 0, true, true, false, 0, false, "110111100011"},
      {"the back main window, grey, JPEG", TWPT_GRAY, false, false, 0, false, false, true, 0, true, "111111100000"},
      {"a front sub-window, grey, JPEG", TWPT_GRAY, false, false, 0, false, false, false, 1, true, "001001100000"},
  };
  const int ids[] = {kGammaSlider,    kGammaEdit, kAutoBright,   kNegative,    kDropout,   kBrightnessSlider,
                     kContrastSlider, kQuality,   kQualityValue, kSubSampling, kGammaMode, kICCMode};
  emulator::ScannerConfig config;
  config.jpeg = true;
  config.veryLong = true;
  config.srgb = true;
  config.windowCounts = 0x22;
  OpenSource(config);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Advanced frames with window 1 of the front side on show the sub-windows; what follows is
    // set for that window.
    if (c.number != 0) {
      ASSERT_EQ(SetOne(kAdvancedFrames, TWTY_BOOL, 1), TWRC_SUCCESS) << SourceCondition();
      ASSERT_EQ(SetOne(kAdvWndId, TWTY_UINT8, static_cast<float>(c.number)), TWRC_SUCCESS) << SourceCondition();
      ASSERT_EQ(SetOne(kAdvWndEnable, TWTY_BOOL, 1), TWRC_SUCCESS) << SourceCondition();
    }
    ASSERT_EQ(SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE), TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, c.pixelType), TWRC_SUCCESS) << SourceCondition();
    if (c.jpeg) {  // a JFIF file: grey and colour images go as JPEG
      ASSERT_EQ(SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE), TWRC_SUCCESS);
      ASSERT_EQ(SetOne(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_JFIF), TWRC_SUCCESS) << SourceCondition();
      ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, c.pixelType), TWRC_SUCCESS) << SourceCondition();
    }
    if (c.pixelType == TWPT_RGB) {
      ASSERT_EQ(SetOne(kAcdEnable, TWTY_BOOL, c.autoColour), TWRC_SUCCESS) << SourceCondition();
    }
    ASSERT_EQ(SetOne(kCamMode, TWTY_UINT8, static_cast<float>(c.cameraMode)), TWRC_SUCCESS) << SourceCondition();
    ASSERT_EQ(SetOne(ICAP_AUTOBRIGHT, TWTY_BOOL, c.autoBright), TWRC_SUCCESS) << SourceCondition();
    ASSERT_EQ(SetOne(kDocVeryLong, TWTY_BOOL, c.veryLong), TWRC_SUCCESS) << SourceCondition();
    ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
    Open(c.back, c.number);
    EXPECT_EQ(afx::sim::Visible(Control(kTabs)), c.autoColour);
    if (c.secondTab) {
      RECT tab{};
      SendMessageA(Control(kTabs), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
      afx::sim::ClickAt(Control(kTabs), POINT{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
      EXPECT_EQ(SendMessageA(Control(kTabs), TCM_GETCURSEL, 0, 0), 1);
    }
    std::string enabled;
    for (int id : ids) enabled += afx::sim::Enabled(Control(id)) ? '1' : '0';
    EXPECT_EQ(enabled, c.enabled);
    // Each edit follows its slider.
    EXPECT_EQ(afx::sim::Enabled(Control(kBrightnessEdit)), afx::sim::Enabled(Control(kBrightnessSlider)));
    EXPECT_EQ(afx::sim::Enabled(Control(kContrastEdit)), afx::sim::Enabled(Control(kContrastSlider)));
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
  }
}

// In auto colour detection the second tab edits the black-and-white image made beside the colour
// one: brightness and contrast of pixel type 0 of the same window.
TEST_F(ImagePage, SecondTabEditsTheBlackAndWhiteImage) {
  OpenSource();
  ASSERT_EQ(SetOne(ICAP_AUTOBRIGHT, TWTY_BOOL, 0), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetOne(ICAP_BRIGHTNESS, TWTY_FIX32, -200), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetOne(ICAP_BRIGHTNESS, TWTY_FIX32, 400), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetOne(kAcdEnable, TWTY_BOOL, 1), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  Open();
  HWND tabs = Control(kTabs);
  ASSERT_TRUE(afx::sim::Visible(tabs));
  EXPECT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(tabs, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(afx::sim::Text(Control(kBrightnessEdit)), "70") << "the colour image's 400";
  EXPECT_FALSE(afx::sim::Enabled(Control(kNegative)));
  // Typed on the first tab, then the second tab chosen: the colour image's value.
  afx::sim::TypeInto(Control(kBrightnessEdit), "80");
  RECT second{};
  SendMessageA(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  afx::sim::ClickAt(tabs, POINT{(second.left + second.right) / 2, (second.top + second.bottom) / 2});
  EXPECT_EQ(afx::sim::Text(Control(kBrightnessEdit)), "40") << "the black-and-white image's -200";
  EXPECT_TRUE(afx::sim::Enabled(Control(kAutoBright)));
  MarkTrace();
  afx::sim::Focus(Control(kBrightnessSlider));
  afx::sim::PressKey(VK_UP);
  EXPECT_EQ(afx::sim::Text(Control(kBrightnessEdit)), "41");
  EXPECT_NE(TraceSinceMark().find(" CPelmo4700DataSource::SetIBrightness Param1=0xFFFFFF4C, Param3=0x0, Param3=0x0"),
            std::string::npos)
      << "-180 for window 0, black and white";
  // The tab stays while the window stays in auto colour detection.
  Select(WindowItem(false, 0, kFrameSettings));
  Open();
  EXPECT_EQ(SendMessageA(Control(kTabs), TCM_GETCURSEL, 0, 0), 1);
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  EXPECT_EQ(Current(ICAP_BRIGHTNESS), 600.0f) << "the colour image's, typed on the first tab";
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW), TWRC_SUCCESS) << SourceCondition();
  EXPECT_EQ(Current(ICAP_BRIGHTNESS), -180.0f);
}

// A back window that uses its front window's settings shows the front window's values with the
// back camera's gamma, negative and dropout; brightness typed there is the back window's own.
TEST_F(ImagePage, SameAsFrontBackWindow) {
  emulator::ScannerConfig config;
  config.dropouts = 0x80;  // red
  config.negative = true;
  OpenSource(config);
  ASSERT_EQ(SetOne(ICAP_AUTOBRIGHT, TWTY_BOOL, 0), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetOne(ICAP_BRIGHTNESS, TWTY_FIX32, 200), TWRC_SUCCESS) << SourceCondition();
  const struct {
    TW_UINT16 side;
    float gamma;
    bool negative;
    TW_UINT16 filter;
  } sides[] = {{1, 1.5f, false, 3}, {2, 2.0f, true, 0}};
  for (const auto& side : sides) {
    SelectCameraSide(side.side);
    const TW_UINT16 rc = SetOne(kCamGamma, TWTY_FIX32, side.gamma);
    ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << SourceCondition();
    ASSERT_EQ(SetOne(kCamInverse, TWTY_BOOL, side.negative), TWRC_SUCCESS) << SourceCondition();
    ASSERT_EQ(SetOne(ICAP_FILTER, TWTY_UINT16, side.filter), TWRC_SUCCESS) << SourceCondition();
  }
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(StateImage(WindowItem(true, 0, kFrameSettings)), 3) << "the back side uses the front's settings";
  // Its items are closed to the user; the tree itself can select them.
  SendMessageA(GetDlgItem(SettingsDialog(), 1045), TVM_SELECTITEM, TVGN_CARET,
               reinterpret_cast<LPARAM>(TreeItem(WindowItem(true, 0, kImageSettings))));
  Pump();
  ASSERT_TRUE(afx::sim::Visible(Page(kTabs)));
  EXPECT_EQ(afx::sim::Text(Control(kBrightnessEdit)), "60") << "the front window's 200";
  EXPECT_EQ(afx::sim::Text(Control(kGammaEdit)), "2.0") << "the back camera's";
  EXPECT_EQ(afx::sim::CheckState(Control(kNegative)), BST_CHECKED);
  EXPECT_EQ(afx::sim::ComboSelection(Control(kDropout)), 1);
  EXPECT_EQ(afx::sim::ComboItems(Control(kDropout))[1].first, "Red");
  EXPECT_FALSE(afx::sim::Enabled(Control(kGammaMode))) << "camera modes only on the front main window";
  MarkTrace();
  TypeAndLeave(kBrightnessEdit, "70");
  EXPECT_NE(TraceSinceMark().find(" CPelmo4700DataSource::SetIBrightness Param1=0x190, Param3=0x1, Param3=0x0"),
            std::string::npos)
      << "400 for window 1, black and white";
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  EXPECT_EQ(Current(ICAP_BRIGHTNESS), 200.0f) << "the front window's is unchanged";
}

// What the user sets on the pages reaches the scanner in the window record of the scan the
// Scan button starts, and the page comes back as a file that outside tools read.
TEST_F(ImagePage, ScanCarriesWhatThePagesSet) {
  emulator::ScannerConfig config;
  config.jpeg = true;
  config.dropouts = 0xE0;
  config.negative = true;
  config.autoColour = 0xD0;
  OpenSource(config);
  ASSERT_EQ(UseLetterFrame(), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_FILE), TWRC_SUCCESS);
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetOne(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_JFIF), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetOne(ICAP_AUTOBRIGHT, TWTY_BOOL, 0), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  Open();
  TypeAndLeave(kBrightnessEdit, "75");  // 500
  afx::sim::Focus(Control(kContrastSlider));
  afx::sim::PressKey(VK_DOWN);  // 50 to 49: -20
  TypeAndLeave(kGammaEdit, "2.2");
  afx::sim::Click(Control(kNegative));
  ASSERT_TRUE(afx::sim::ChooseComboText(Control(kDropout), "Red"));
  ASSERT_TRUE(afx::sim::ChooseComboText(Control(kQuality), "Better"));
  EXPECT_EQ(afx::sim::ComboSelection(Control(kSubSampling)), -1) << "a preset shows no sub-sampling";
  const std::string file = ScanToFile(TWFF_JFIF, "grey.jpg");
  ASSERT_FALSE(file.empty()) << SourceCondition();
  const std::vector<std::uint8_t> r = LastWindowRecord(0);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[65], 192) << "brightness 500";
  EXPECT_EQ(r[66], 126) << "contrast -20";
  EXPECT_EQ(r[95], 22) << "gamma 2.2 in tenths";
  EXPECT_EQ(r[69] & 0x01, 0x01) << "negative";
  EXPECT_EQ(r[54], 0x80) << "red dropout";
  EXPECT_EQ(r[32], 0x82) << "JPEG 4:2:2";
  EXPECT_EQ(r[33], 43 * 7 / 100 + 1) << "quality 43";
  const std::string answer = pelmo::test::RunCommand("identify " + pelmo::test::ShellQuote(file)).output;
  EXPECT_NE(answer.find("JPEG"), std::string::npos) << answer;
  EXPECT_NE(answer.find("Gray"), std::string::npos) << answer;
  ASSERT_EQ(Disable(), TWRC_SUCCESS);

  // A colour window in auto colour detection, its sensitivities from the colour pages.
  ASSERT_EQ(SetOne(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_TIFF), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetOne(kAcdEnable, TWTY_BOOL, 1), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  Select(WindowItem(false, 0, kAutoColour));
  afx::sim::Click(Control(1054));  // small colour objects on
  TypeAndLeave(1057, "40");
  afx::sim::TypeInto(Control(1026), "200");
  Select(WindowItem(false, 0, kBackground));  // leaving the page stores the colour content
  afx::sim::Click(Control(1090));             // white
  afx::sim::TypeInto(Control(1058), "99");
  const std::string colour = ScanToFile(TWFF_TIFF, "colour.tif");
  ASSERT_FALSE(colour.empty()) << SourceCondition();
  const std::vector<std::uint8_t> c = LastWindowRecord(0);
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c[71], 200) << "colour content";
  EXPECT_EQ(c[72], 40) << "small colour objects";
  EXPECT_EQ(c[73], 99) << "background sensitivity, stored by the Scan button's click";
  EXPECT_EQ(c[75], 0x80 | 0x40 | 0x20 | 2 * 4) << "auto colour, small objects, white background";
  const std::string colourAnswer = pelmo::test::RunCommand("identify " + pelmo::test::ShellQuote(colour)).output;
  EXPECT_NE(colourAnswer.find("TIFF"), std::string::npos) << colourAnswer;
  EXPECT_NE(colourAnswer.find("sRGB"), std::string::npos) << colourAnswer;
}

}  // namespace
}  // namespace quenta_ui_test
