// The auto colour and background pages of a colour window: the two "Enable" boxes that exclude
// each other, the background modes the scanner offers, snap to white only in "Automatic", the
// sensitivity controls disabled in "OFF", and the sliders and edits that store what the user set.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "image_pages_session.h"

namespace quenta_ui_test {
namespace {

constexpr TW_UINT16 kAcdContent = 0x8806, kSmallObjEnable = 0x8807, kSuppressEnable = 0x8809, kBkgSatMode = 0x880B,
                    kBkgSat = 0x880C, kSnapToWhite = 0x880D, kAcdEnable = 0x8826;
constexpr int kContentSlider = 1012, kContentEdit = 1026, kSmallSlider = 1050, kSmallEdit = 1057, kSmallBox = 1054,
              kSuppressSlider = 1052, kSuppressEdit = 1025, kSuppressBox = 1056;
constexpr int kOff = 1089, kBlack = 1091, kWhite = 1090, kAutomatic = 1086, kSnap = 1053, kBkgSlider = 1051,
              kBkgEdit = 1058;
// The scanner's auto colour features: small colour objects, colour suppression, background
// saturation.
constexpr uint8_t kAllFeatures = 0xD0;

class ColourPages : public ImagePagesSession {
 public:
  // For the cases' actions.
  using ImagePagesSession::Control;
  using ImagePagesSession::Current;
  using ImagePagesSession::Select;

 protected:
  void Open(uint8_t features) {
    emulator::ScannerConfig config;
    config.autoColour = features;
    OpenSource(config);
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS) << SourceCondition();
    ASSERT_EQ(SetOne(kAcdEnable, TWTY_BOOL, 1), TWRC_SUCCESS) << SourceCondition();
  }
  // The colour window in auto colour detection, the features off and the case's capabilities
  // set, and the dialog shown.
  void Start(const std::vector<std::pair<TW_UINT16, float>>& caps) {
    std::vector<std::pair<TW_UINT16, float>> all = {
        {kSmallObjEnable, 0}, {kSuppressEnable, 0}, {kBkgSatMode, 0}, {kSnapToWhite, 0}};
    all.insert(all.end(), caps.begin(), caps.end());
    for (const auto& [cap, value] : all) {
      const TW_UINT16 type =
          cap == kSmallObjEnable || cap == kSuppressEnable || cap == kSnapToWhite ? TWTY_BOOL : TWTY_UINT8;
      ASSERT_EQ(SetOne(cap, type, value), TWRC_SUCCESS) << std::hex << cap << " " << SourceCondition();
    }
    ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  }
  void OpenAutoColour() { Select(WindowItem(false, 0, kAutoColour)); }
  void OpenBackground() { Select(WindowItem(false, 0, kBackground)); }
  bool On(int id) { return afx::sim::Enabled(Control(id)); }
  std::string Enabled(const std::vector<int>& ids) {
    std::string out;
    for (int id : ids) out += On(id) ? '1' : '0';
    return out;
  }
};

TEST_F(ColourPages, EdgeCases) {
  struct Case {
    const char* name;
    std::vector<std::pair<TW_UINT16, float>> caps;  // set by the application first
    bool background;                                // which page
    std::function<void(ColourPages&)> act;
    std::vector<std::pair<TW_UINT16, float>> expect;  // stored afterwards
    std::vector<int> ids;                             // controls whose enabled state is checked
    const char* enabled;                              // '1' enabled, '0' disabled, in the order of ids
  } cases[] = {
      {"small colour on while suppression is on",
       {{kSuppressEnable, 1}},
       false,
       [](ColourPages& t) {
         EXPECT_EQ(afx::sim::CheckState(t.Control(kSuppressBox)), BST_CHECKED);
         afx::sim::Click(t.Control(kSmallBox));
       },
       {{kSuppressEnable, 0}, {kSmallObjEnable, 1}},
       {kSmallBox, kSuppressBox, kSmallSlider, kSmallEdit, kSuppressSlider, kSuppressEdit, kContentSlider,
        kContentEdit},
       "11110011"},
      {"suppression on while small colour is on",
       {{kSmallObjEnable, 1}},
       false,
       [](ColourPages& t) { afx::sim::Click(t.Control(kSuppressBox)); },
       {{kSuppressEnable, 1}, {kSmallObjEnable, 0}},
       {kSmallSlider, kSmallEdit, kSuppressSlider, kSuppressEdit},
       "0011"},
      {"small colour off again",
       {{kSmallObjEnable, 1}},
       false,
       [](ColourPages& t) { afx::sim::Click(t.Control(kSmallBox)); },
       {{kSmallObjEnable, 0}, {kSuppressEnable, 0}},
       {kSmallSlider, kSmallEdit, kSuppressSlider, kSuppressEdit},
       "0000"},
      {"colour content from a key and from typing",
       {{kAcdContent, 100}},
       false,
       [](ColourPages& t) {
         EXPECT_EQ(afx::sim::Text(t.Control(kContentEdit)), "100");
         EXPECT_EQ(SendMessageA(t.Control(kContentSlider), TBM_GETPOS, 0, 0), -100);
         afx::sim::Focus(t.Control(kContentSlider));
         afx::sim::PressKey(VK_UP);  // towards the top: one more
         EXPECT_EQ(t.Current(kAcdContent), 101.0f);
         EXPECT_EQ(afx::sim::Text(t.Control(kContentEdit)), "101");
         afx::sim::TypeInto(t.Control(kContentEdit), "300");
         t.Select(WindowItem(false, 0, kBackground));  // leaving the page stores it, clamped
       },
       {{kAcdContent, 255}},
       {},
       ""},
      {"OFF: no sensitivity, no snap to white",
       {{kBkgSatMode, 3}},
       true,
       [](ColourPages& t) { afx::sim::Click(t.Control(kOff)); },
       {{kBkgSatMode, 0}},
       {kOff, kBlack, kWhite, kAutomatic, kSnap, kBkgSlider, kBkgEdit},
       "1111000"},
      {"Automatic: snap to white",
       {},
       true,
       [](ColourPages& t) {
         afx::sim::Click(t.Control(kAutomatic));
         afx::sim::Click(t.Control(kSnap));
       },
       {{kBkgSatMode, 3}, {kSnapToWhite, 1}},
       {kSnap, kBkgSlider, kBkgEdit},
       "111"},
      {"White: the sensitivity without snap to white",
       {{kBkgSatMode, 3}},
       true,
       [](ColourPages& t) { afx::sim::Click(t.Control(kWhite)); },
       {{kBkgSatMode, 2}},
       {kSnap, kBkgSlider, kBkgEdit},
       "011"},
      {"Black, and the sensitivity from a key and the wheel",
       {{kBkgSat, 64}},
       true,
       [](ColourPages& t) {
         afx::sim::Click(t.Control(kBlack));
         afx::sim::Focus(t.Control(kBkgSlider));
         afx::sim::PressKey(VK_RIGHT);  // a horizontal slider holds the value itself
         EXPECT_EQ(t.Current(kBkgSat), 65.0f);
         afx::sim::Wheel(2 * WHEEL_DELTA);
         EXPECT_EQ(afx::sim::Text(t.Control(kBkgEdit)), "63");
       },
       {{kBkgSatMode, 1}, {kBkgSat, 63}},
       {kSnap, kBkgSlider, kBkgEdit},
       "011"},
  };
  Open(kAllFeatures);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.caps);
    if (c.background)
      OpenBackground();
    else
      OpenAutoColour();
    c.act(*this);
    EXPECT_EQ(Enabled(c.ids), c.enabled);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    for (const auto& [cap, value] : c.expect) EXPECT_EQ(Current(cap), value) << std::hex << cap;
  }
}

// A scanner without the auto colour features: the boxes cannot change, and only "OFF" is offered.
TEST_F(ColourPages, WhatTheScannerDoesNotOfferStaysDisabled) {
  Open(0);
  Start({});
  OpenAutoColour();
  EXPECT_EQ(Enabled({kSmallBox, kSuppressBox, kContentSlider, kContentEdit}), "0011");
  // The rows' tips, on the slider and on the edit, and the boxes' tips.
  const std::pair<int, const char*> tips[] = {
      {kContentSlider, "Color Content Aggressiveness"},      {kContentEdit, "Color Content Aggressiveness"},
      {kSmallSlider, "Small Color Object Aggressiveness"},   {kSmallEdit, "Small Color Object Aggressiveness"},
      {kSuppressSlider, "Color Suppression Aggressiveness"}, {kSuppressEdit, "Color Suppression Aggressiveness"},
      {kSmallBox, "Enable Small Color Object Detect"},       {kSuppressBox, "Enable Color Suppression"},
  };
  for (const auto& [id, tip] : tips) EXPECT_EQ(ToolTipText(GetParent(Control(id)), Control(id)), tip) << id;
  OpenBackground();
  EXPECT_EQ(Enabled({kOff, kBlack, kWhite, kAutomatic, kSnap, kBkgSlider, kBkgEdit}), "1000000");
  EXPECT_EQ(afx::sim::CheckState(Control(kOff)), BST_CHECKED);
  EXPECT_EQ(ToolTipText(GetParent(Control(kBkgSlider)), Control(kBkgSlider)),
            "Color Background Saturation Aggressiveness");
  EXPECT_EQ(ToolTipText(GetParent(Control(kBkgEdit)), Control(kBkgEdit)), "Color Background Saturation Aggressiveness");
}

}  // namespace
}  // namespace quenta_ui_test
