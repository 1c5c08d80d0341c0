// The About box as the user opens it from the settings dialog of a source enabled with its user
// interface: the driver's version and the scanner's model, the picture, and how it closes.
#include <string>

#include "ui_fixture.h"

namespace quenta_ui_test {
namespace {

constexpr int kAboutButton = 11;
constexpr int kModelId = 1015;
constexpr int kVersionId = 1017;

using About = SourceSession;

TEST_F(About, ShowsVersionAndModelAndClosesByOkOrEscape) {
  OpenSource();
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  HWND settings = SettingsDialog();
  ASSERT_NE(settings, nullptr);
  struct Case {
    const char* name;
    std::function<void(HWND)> close;
  };
  const Case cases[] = {
      {"OK", [](HWND d) { afx::sim::Click(GetDlgItem(d, IDOK)); }},
      {"Escape", [](HWND) { afx::sim::PressKey(VK_ESCAPE); }},
  };
  bool pictured = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND about = nullptr;
    std::string version, model;
    bool settingsEnabled = true;
    afx::sim::OnModal([&](HWND d) {
      about = d;
      version = afx::sim::Text(d, kVersionId);
      model = afx::sim::Text(d, kModelId);
      settingsEnabled = afx::sim::Enabled(settings);
      if (!pictured) {
        ExpectPicture(d, "about");
        ExpectDump(d, "about");
        pictured = true;
      }
      c.close(d);
    });
    afx::sim::Click(GetDlgItem(settings, kAboutButton));
    Pump();
    EXPECT_EQ(afx::sim::PendingModalActions(), 0u);
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(IsWindow(about));
    EXPECT_EQ(version, "1. 0. 0. 0");
    EXPECT_EQ(model, "4700");  // the emulated scanner's model string
    EXPECT_FALSE(settingsEnabled);  // modal over the settings dialog
    EXPECT_TRUE(afx::sim::Enabled(settings));
    EXPECT_TRUE(notices_.empty());  // the About box tells the manager nothing
  }
}

}  // namespace
}  // namespace quenta_ui_test
