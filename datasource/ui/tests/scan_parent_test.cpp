// The settings dialog during a scan started with its Scan button, through DS_Entry: the progress
// dialog is made with the settings dialog as its parent and disables it while it is shown, so
// nothing can be changed mid-scan; when the progress dialog goes, the settings dialog takes input
// again.
#include <filesystem>
#include <string>
#include <vector>

#include "afx/sim.h"
#include "settings_support.h"

namespace quenta_ui_test {
namespace {

using ScanParent = SettingsSession;

TEST_F(ScanParent, TheProgressDialogDisablesTheSettingsDialogUntilItGoes) {
  StartBmpScan(2);
  HWND settings = SettingsDialog();
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(afx::sim::Enabled(settings));
  afx::sim::Click(GetDlgItem(settings, IDOK));
  Pump();
  HWND progress = ProgressDialog();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(GetWindow(progress, GW_OWNER), settings) << "the settings dialog owns the progress dialog";
  EXPECT_TRUE(afx::sim::Visible(settings));
  EXPECT_FALSE(afx::sim::Enabled(settings)) << "the settings dialog during the scan";
  // Every page of the scan is transferred with the settings dialog still disabled; the last one
  // ends the scan, and the progress dialog with it.
  int pages = 0;
  for (int pending = 1; pending > 0 && pages < 4;) {
    SCOPED_TRACE("page " + std::to_string(pages + 1));
    std::filesystem::path file;
    ASSERT_EQ(TransferPage(++pages, &file), TWRC_XFERDONE) << SourceCondition();
    pending = EndTransfer();
    if (pending > 0) {
      EXPECT_NE(ProgressDialog(), nullptr);
      EXPECT_FALSE(afx::sim::Enabled(settings));
    }
  }
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(ProgressDialog(), nullptr);
  EXPECT_TRUE(afx::sim::Enabled(settings)) << "the settings dialog after the scan";
  EXPECT_TRUE(afx::sim::Visible(settings));
}

}  // namespace
}  // namespace quenta_ui_test
