// The built medium as a user runs it: "Setup /S" started as a process in its folder, against a
// system root that the machine's set-up prepared.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.h"
#include "testsupport/tools.h"
#include "win32/windows.h"

namespace {

namespace fs = std::filesystem;

class ProgramTest : public setuptest::SetupTest {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(medium_, ec);
    setuptest::SetupTest::TearDown();
  }
  fs::path medium_;
};

TEST_F(ProgramTest, SilentSetupFromTheBuiltMediumInstallsTheDemo) {
  // The medium copied beside the root, as a disc would lie outside the machine's drives.
  medium_ = win32::SystemRoot().parent_path() / (win32::SystemRoot().filename().string() + "-medium");
  fs::copy(SETUP_MEDIUM, medium_, fs::copy_options::recursive);
  const auto run = pelmo::test::RunCommand("cd " + pelmo::test::ShellQuote(medium_.string()) +
                                           " && PELMO_SYSTEM_ROOT=" + pelmo::test::ShellQuote(win32::SystemRoot().string()) +
                                           " ./Setup /S 2>&1");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string folder = setuptest::kToolkitBin;
  EXPECT_TRUE(Exists(folder + "\\ZYXDemo.exe"));
  EXPECT_TRUE(Exists(folder + "\\Dorpel.exe"));
  const auto defaults = std::distance(fs::directory_iterator(fs::path(SETUP_MEDIUM) / "Program" / "Images" / "Default"),
                                      fs::directory_iterator());
  EXPECT_GT(defaults, 0);
  EXPECT_EQ(Tree(folder + "\\Images\\Default").size(), static_cast<size_t>(defaults));
  EXPECT_EQ(String(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvit Scan Demo",
                   "UninstallString"),
            folder + "\\Dorpel.exe");
  EXPECT_TRUE(LoadLink(std::string(setuptest::kCommonPrograms) + "\\Orvit Scan Demo\\Orvit Scan Demo.lnk").has_value());
  // The medium's "Setup.INI" is left as it was.
  EXPECT_EQ(fs::file_size(medium_ / "Setup.INI"), fs::file_size(fs::path(SETUP_MEDIUM) / "Setup.INI"));
}

}  // namespace
