// Pictures and dumps of the image page (colour, auto colour detection with its tabs, grey) and of
// the auto colour and background pages, each shown for the front main window.
#include <functional>
#include <string>

#include "image_pages_session.h"

namespace quenta_ui_test {
namespace {

using ImagePagePictures = ImagePagesSession;

TEST_F(ImagePagePictures, PagesAsShown) {
  struct Case {
    const char* name;
    TW_UINT16 pixelType;
    bool autoColour;
    int kind;       // the tree item's page
    int controlId;  // a control of that page
  } cases[] = {
      {"image_page_colour", TWPT_RGB, false, kImageSettings, 1085},
      {"image_page_acd", TWPT_RGB, true, kImageSettings, 1085},
      {"image_page_grey", TWPT_GRAY, false, kImageSettings, 1085},
      {"auto_color_page", TWPT_RGB, true, kAutoColour, 1026},
      {"background_page", TWPT_RGB, false, kBackground, 1053},
  };
  emulator::ScannerConfig config;
  config.jpeg = true;
  config.dropouts = 0xE0;
  config.autoColour = 0xD0;
  OpenSource(config);
  ASSERT_EQ(SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY), TWRC_SUCCESS);
  ASSERT_EQ(SetOne(ICAP_AUTOBRIGHT, TWTY_BOOL, 0), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetOne(0x880B, TWTY_UINT8, 3), TWRC_SUCCESS) << SourceCondition();  // automatic background
  ASSERT_EQ(SetOne(0x8807, TWTY_BOOL, 1), TWRC_SUCCESS) << SourceCondition();   // small colour objects
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, c.pixelType), TWRC_SUCCESS) << SourceCondition();
    ASSERT_EQ(SetOne(ICAP_COMPRESSION, TWTY_UINT16, c.pixelType == TWPT_RGB ? TWCP_JPEG : TWCP_NONE), TWRC_SUCCESS)
        << SourceCondition();
    if (c.pixelType == TWPT_RGB) {
      ASSERT_EQ(SetOne(0x8826, TWTY_BOOL, c.autoColour), TWRC_SUCCESS) << SourceCondition();
    }
    ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
    Select(WindowItem(false, 0, c.kind));
    HWND page = Page(c.controlId);
    ASSERT_TRUE(afx::sim::Visible(page));
    ExpectPicture(page, c.name);
    ExpectDump(page, c.name);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
  }
}

}  // namespace
}  // namespace quenta_ui_test
