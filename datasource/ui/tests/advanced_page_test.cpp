// The advanced options page as a user meets it in the settings dialog, with what it sets read
// back through DS_Entry as an application reads it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "option_pages.h"

namespace quenta_ui_test {
namespace {

constexpr TW_UINT16 kMFDaction = 0x880E;
constexpr TW_UINT16 kMFDSensorEnable = 0x880F;
constexpr TW_UINT16 kMFDignoreBySize = 0x8810;
constexpr TW_UINT16 kDocIgnoreHole = 0x8811;
constexpr TW_UINT16 kDocMode = 0x8812;
constexpr TW_UINT16 kDocHighSkew = 0x8814;
constexpr TW_UINT16 kHandleScannerErrors = 0x882A;
constexpr TW_UINT16 kHandleOutOfPaper = 0x882B;

enum : int {
  kLeft = 1001,
  kCenter = 1003,
  kBySizeEdit = 1004,
  kRight = 1007,
  kDocModeList = 1013,
  kLargeSkew = 1015,
  kScannerErrors = 1016,
  kOutOfPaper = 1017,
  kHoleEdit = 1020,
  kUnitsList = 1025,
  kBySizeRange = 1064,
  kOff = 1074,
  kStop = 1075,
  kNotify = 1076,
  kHoleSpin = 1093,
  kBySizeSpin = 1094,
  kHoleRange = 1095,
};

// The scanner lets holes up to 1.7 inches be ignored and a large skew be allowed.
emulator::ScannerConfig AdvancedScanner() {
  emulator::ScannerConfig config;
  config.ignoreHoleTenths = 17;
  config.largeSkew = true;
  return config;
}

class AdvancedPage : public PageSession {
 protected:
  // Opens the source (in `units`), enables it (for settings only, or for a scan) and shows the
  // page through its tree item.
  HWND Open(TW_UINT16 units = TWUN_INCHES, bool uiOnly = true) {
    OpenSource(AdvancedScanner());
    if (!uiOnly) {
      // The scan takes the emulated scanner's letter page.
      TW_FRAME letter;
      MakeFrame(letter, 0, 0, 8.5f, 11);
      auto* container = static_cast<BYTE*>(std::calloc(1, 2 + sizeof letter));
      const TW_UINT16 type = TWTY_FRAME;
      std::memcpy(container, &type, 2);
      std::memcpy(container + 2, &letter, sizeof letter);
      TW_CAPABILITY capability{ICAP_FRAMES, TWON_ONEVALUE, container};
      const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
      std::free(container);
      EXPECT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << SourceCondition();
    }
    if (units != TWUN_INCHES) {
      EXPECT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, units), TWRC_SUCCESS) << SourceCondition();
    }
    EXPECT_EQ(Enable(true, uiOnly), TWRC_SUCCESS) << SourceCondition();
    page_ = SelectPage("Scanner Properties", "Document Setup");
    return page_;
  }
  std::string Text(int id) const { return afx::sim::Text(page_, id); }
  // One step of a spin control: its upper arrow, or its lower one.
  void Spin(int id, bool up) {
    HWND spin = Control(page_, id);
    RECT r;
    GetClientRect(spin, &r);
    afx::sim::ClickAt(spin, POINT{r.right / 2, up ? 2 : r.bottom - 2});
  }
  // Types into the edit and leaves it for the units list.
  void TypeLength(int id, const char* text) {
    afx::sim::TypeInto(Control(page_, id), text);
    afx::sim::Focus(Control(page_, kUnitsList));
  }

  HWND page_ = nullptr;
};

TEST_F(AdvancedPage, ShowsTheOptionsInInchesAndMillimetres) {
  ASSERT_NE(Open(), nullptr);
  ExpectPicture(page_, "advanced_page_inches");
  ExpectDump(page_, "advanced_page_inches");
  afx::sim::ChooseComboItem(Control(page_, kUnitsList), 1);
  ExpectPicture(page_, "advanced_page_mm");
  ExpectDump(page_, "advanced_page_mm");
}

// The units list converts both lengths and their range labels; the lengths themselves, kept in
// inches, do not change.
TEST_F(AdvancedPage, UnitsConvertTheLengthsOnly) {
  ASSERT_NE(Open(), nullptr);
  TypeLength(kHoleEdit, "0.8");
  const float hole = CurrentFix32(kDocIgnoreHole);
  const float bySize = CurrentFix32(kMFDignoreBySize);
  EXPECT_NEAR(hole, 0.8f, 0.001f);
  EXPECT_NEAR(bySize, 1.0f, 0.001f);
  struct Step {
    int item;
    TW_UINT16 units;
    const char* holeText;
    const char* bySizeText;
    const char* holeRange;
    const char* bySizeRange;
    float perInch;
  };
  const Step steps[] = {
      {1, TWUN_MILLIMETERS, "20", "25", "Range: 0 to 43 mm", "Range: 25 to 647 mm", 25.4f},
      {0, TWUN_INCHES, "0.8", "1.0", "Range: 0.0 to 1.7 inches", "Range: 1.0 to 25.5 inches", 1.0f},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.units);
    afx::sim::ChooseComboItem(Control(page_, kUnitsList), step.item);
    EXPECT_EQ(CurrentOne(ICAP_UNITS) & 0xFFFF, step.units);
    EXPECT_EQ(Text(kHoleEdit), step.holeText);
    EXPECT_EQ(Text(kBySizeEdit), step.bySizeText);
    EXPECT_EQ(Text(kHoleRange), step.holeRange);
    EXPECT_EQ(Text(kBySizeRange), step.bySizeRange);
    EXPECT_NEAR(CurrentFix32(kDocIgnoreHole) / step.perInch, hole, 0.001f);
    EXPECT_NEAR(CurrentFix32(kMFDignoreBySize) / step.perInch, bySize, 0.001f);
  }
  EXPECT_EQ(CurrentFix32(kDocIgnoreHole), hole);
  EXPECT_EQ(CurrentFix32(kMFDignoreBySize), bySize);
}

// Multifeed detection Off, Notify and Stop, and the sensors in use, as the application reads
// them; the size limit and the sensors are usable only while detection is on.
TEST_F(AdvancedPage, MultifeedModeAndSensors) {
  ASSERT_NE(Open(), nullptr);
  struct Step {
    int click;
    int action;
    std::vector<int> sensors;
  };
  const Step steps[] = {
      {kNotify, 1, {0, 1, 2}}, {kLeft, 1, {1, 2}}, {kRight, 1, {1}},   {kLeft, 1, {1, 0}},
      {kStop, 2, {1, 0}},      {kRight, 2, {1, 0, 2}}, {kOff, 0, {1, 0, 2}},
  };
  EXPECT_EQ(CurrentOne(kMFDaction) & 0xFF, 0u);
  EXPECT_FALSE(afx::sim::Enabled(Control(page_, kBySizeEdit)));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.click);
    afx::sim::Click(Control(page_, step.click));
    EXPECT_EQ(static_cast<int>(CurrentOne(kMFDaction) & 0xFF), step.action);
    EXPECT_EQ(CurrentArray(kMFDSensorEnable), step.sensors);
    const int radios[] = {kOff, kNotify, kStop};
    for (int a = 0; a < 3; ++a)
      EXPECT_EQ(afx::sim::CheckState(Control(page_, radios[a])), a == step.action ? BST_CHECKED : BST_UNCHECKED);
    for (int id : {kBySizeEdit, kLeft, kCenter, kRight}) EXPECT_EQ(afx::sim::Enabled(Control(page_, id)), step.action != 0);
  }
}

// "Handle Scanner Errors" chooses the choices of "Handle Out of Paper"; the page follows at once.
TEST_F(AdvancedPage, ScannerErrorsDecideOutOfPaper) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(afx::sim::CheckState(Control(page_, kScannerErrors)), BST_CHECKED);
  EXPECT_TRUE(afx::sim::Enabled(Control(page_, kOutOfPaper)));
  afx::sim::Click(Control(page_, kOutOfPaper));
  EXPECT_EQ(CurrentOne(kHandleOutOfPaper) & 0xFFFF, 1u);
  afx::sim::Click(Control(page_, kScannerErrors));
  EXPECT_EQ(CurrentOne(kHandleScannerErrors) & 0xFFFF, 0u);
  EXPECT_FALSE(afx::sim::Enabled(Control(page_, kOutOfPaper)));
  EXPECT_EQ(afx::sim::CheckState(Control(page_, kOutOfPaper)), BST_UNCHECKED);
  afx::sim::Click(Control(page_, kScannerErrors));
  EXPECT_TRUE(afx::sim::Enabled(Control(page_, kOutOfPaper)));
}

// Spin steps: inside the range the value one step on is stored; past its end the end is stored
// while the edit keeps the value asked for.
TEST_F(AdvancedPage, SpinStepsAndTheEndsOfTheRange) {
  ASSERT_NE(Open(), nullptr);
  afx::sim::Click(Control(page_, kNotify));
  struct Step {
    const char* name;
    int unitsItem;
    int edit;
    const char* typed;  // typed first, or null
    int spin;
    bool up;
    const char* shown;
    TW_UINT16 cap;
    float stored;  // in the unit of the step
  };
  const Step steps[] = {
      {"one step up", 0, kHoleEdit, nullptr, kHoleSpin, true, "0.1", kDocIgnoreHole, 0.1f},
      {"below the start", 0, kHoleEdit, "0.0", kHoleSpin, false, "-0.1", kDocIgnoreHole, 0.0f},
      {"past the end", 0, kHoleEdit, "1.7", kHoleSpin, true, "1.8", kDocIgnoreHole, 1.7f},
      {"size one step down", 0, kBySizeEdit, "2.0", kBySizeSpin, false, "1.9", kMFDignoreBySize, 1.9f},
      {"millimetres past the end", 1, kBySizeEdit, "647", kBySizeSpin, true, "648", kMFDignoreBySize, 647.68f},
      {"millimetres one step", 1, kBySizeEdit, "100", kBySizeSpin, true, "101", kMFDignoreBySize, 101.0f},
      {"millimetres, a coarse step", 1, kHoleEdit, "20", kHoleSpin, true, "21", kDocIgnoreHole, 20.32f},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    afx::sim::ChooseComboItem(Control(page_, kUnitsList), step.unitsItem);
    if (step.typed != nullptr) TypeLength(step.edit, step.typed);
    Spin(step.spin, step.up);
    EXPECT_EQ(Text(step.edit), step.shown);
    EXPECT_NEAR(CurrentFix32(step.cap), step.stored, step.unitsItem == 1 ? 0.1f : 0.001f);
  }
}

// Lengths typed and left, by leaving the field or the page, are stored.
TEST_F(AdvancedPage, TypedLengthsAreStoredWhenThePageIsLeft) {
  ASSERT_NE(Open(), nullptr);
  afx::sim::Click(Control(page_, kStop));
  TypeLength(kBySizeEdit, "12.5");
  EXPECT_NEAR(CurrentFix32(kMFDignoreBySize), 12.5f, 0.001f);
  EXPECT_EQ(Text(kBySizeEdit), "12.5");
  TypeLength(kBySizeEdit, "99");  // above the range: its end
  EXPECT_NEAR(CurrentFix32(kMFDignoreBySize), 25.5f, 0.001f);
  EXPECT_EQ(Text(kBySizeEdit), "25.5");
  // Typed and left with the page: the edit still has the focus when another page is chosen.
  afx::sim::TypeInto(Control(page_, kHoleEdit), "0.6");
  afx::sim::TypeInto(Control(page_, kBySizeEdit), "3.3");
  SendMessageA(page_, WM_SHOWWINDOW, FALSE, 0);
  EXPECT_NEAR(CurrentFix32(kMFDignoreBySize), 3.3f, 0.001f);
  afx::sim::TypeInto(Control(page_, kHoleEdit), "0.6");
  ClickLabel("Front Page");
  EXPECT_FALSE(afx::sim::Visible(page_));
  EXPECT_NEAR(CurrentFix32(kDocIgnoreHole), 0.6f, 0.001f);
}

// The document mode and the large skew reach the scanner in the window it is sent at Scan.
TEST_F(AdvancedPage, DocumentModeReachesTheScanner) {
  ASSERT_NE(Open(TWUN_INCHES, false), nullptr);
  EXPECT_EQ(afx::sim::ComboItems(Control(page_, kDocModeList)).size(), 4u);
  ASSERT_TRUE(afx::sim::ChooseComboText(Control(page_, kDocModeList), "Trifold"));
  afx::sim::Click(Control(page_, kLargeSkew));
  EXPECT_EQ(CurrentOne(kDocMode) & 0xFF, 3u);
  EXPECT_EQ(CurrentOne(kDocHighSkew) & 0xFFFF, 1u);
  Scanner().ClearCommands();
  afx::sim::Click(GetDlgItem(SettingsDialog(), IDOK));
  Pump();
  const emulator::CommandRecord* window = nullptr;
  const auto commands = Scanner().Commands();
  for (const auto& command : commands)
    if (command.opcode() == 0x24) window = &command;
  ASSERT_NE(window, nullptr) << "no SET WINDOW after Scan";
  ASSERT_GT(window->dataOut.size(), 8u + 68u);
  EXPECT_EQ(window->dataOut[8 + 68], 0x80 | 3);
  TW_PENDINGXFERS pending{};
  Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
}

}  // namespace
}  // namespace quenta_ui_test
