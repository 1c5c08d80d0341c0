// The settings dialog during a scan started with its Scan button, through DS_Entry: the progress
// dialog is made with the settings dialog as its parent and disables it while it is shown, so
// nothing can be changed mid-scan; when the progress dialog goes, the settings dialog takes input
// again.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "afx/sim.h"
#include "settings_support.h"

namespace quenta_ui_test {
namespace {

class ScanParent : public SettingsSession {
 protected:
  // Page `n` into page<n>.bmp of the root; the pending count after it, -1 when it failed.
  int TransferPage(int n) {
    TW_SETUPFILEXFER setup{};
    const std::filesystem::path file = RootPath() / ("page" + std::to_string(n) + ".bmp");
    std::snprintf(setup.FileName, sizeof setup.FileName, "%s", file.c_str());
    setup.Format = TWFF_BMP;
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    if (Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr) != TWRC_XFERDONE) return -1;
    TW_PENDINGXFERS pending{};
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    return pending.Count;
  }
};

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
    pending = TransferPage(++pages);
    ASSERT_GE(pending, 0) << SourceCondition();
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
