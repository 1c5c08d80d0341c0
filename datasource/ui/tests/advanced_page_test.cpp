// The advanced options page as a user meets it in the settings dialog, with what it sets read
// back through DS_Entry as an application reads it.
#include <cmath>
#include <cstdio>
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

enum : int {
  kLeft = 1001,
  kCenter = 1003,
  kBySizeEdit = 1004,
  kRight = 1007,
  kDocModeList = 1013,
  kLargeSkew = 1015,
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

class AdvancedPage : public PageSession {
 protected:
  // Opens the source, enables it for settings and shows the page.
  HWND Open(TW_UINT16 units = TWUN_INCHES) {
    OpenSource();
    if (units != TWUN_INCHES) {
      EXPECT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, units), TWRC_SUCCESS) << SourceCondition();
    }
    EXPECT_EQ(Enable(true, true), TWRC_SUCCESS) << SourceCondition();
    HWND page = PageWith("Document Setup");
    if (page == nullptr) {
      ADD_FAILURE() << "no advanced options page";
      return nullptr;
    }
    ShowWindow(page, SW_SHOW);
    Pump();
    return page;
  }
  // One step of a spin control: its upper arrow, or its lower one.
  void Spin(HWND spin, bool up) {
    RECT r;
    GetClientRect(spin, &r);
    afx::sim::ClickAt(spin, POINT{r.right / 2, up ? 2 : r.bottom - 2});
  }
};

TEST_F(AdvancedPage, ShowsTheOptionsInInchesAndMillimetres) {
  HWND page = Open();
  ASSERT_NE(page, nullptr);
  ExpectPicture(page, "advanced_page_inches");
  ExpectDump(page, "advanced_page_inches");
  afx::sim::ChooseComboItem(Item(page, kUnitsList), 1);
  ExpectPicture(page, "advanced_page_mm");
  ExpectDump(page, "advanced_page_mm");
}

}  // namespace
}  // namespace quenta_ui_test
