// The installer's routines as tables: the command line's switches, the order of version texts,
// version texts of program files, and the test for a file that a running program holds.
#include <gtest/gtest.h>

#include <filesystem>

#include "demosetup/SetupRoutines.h"
#include "fixture.h"
#include "running_program.h"

namespace {

using setupdemo::CompareVersions;
using setupdemo::ScanCommandLine;

TEST(CommandLine, SwitchesAreFoundScanningBackwards) {
  struct Case {
    const char* line;
    bool silent;
    bool desktop;
    bool folderGiven;
    const char* folder;
  } cases[] = {
      {.line = "Setup", .silent = false, .desktop = true, .folderGiven = false, .folder = ""},
      {.line = "Setup /S", .silent = true, .desktop = true, .folderGiven = false, .folder = ""},
      {.line = "Setup -s /n", .silent = true, .desktop = false, .folderGiven = false, .folder = ""},
      {.line = "Setup -n", .silent = false, .desktop = false, .folderGiven = false, .folder = ""},
      {.line = "Setup -n /s", .silent = true, .desktop = false, .folderGiven = false, .folder = ""},
      {.line = "Setup -nx", .silent = false, .desktop = true, .folderGiven = false, .folder = ""},
      {.line = "Setup /sx", .silent = false, .desktop = true, .folderGiven = false, .folder = ""},
      {.line = "Setup /p \"C:\\Demo Dir\" /s", .silent = true, .desktop = true, .folderGiven = true, .folder = "C:\\Demo Dir"},
      {.line = "Setup /pC:\\Demo", .silent = false, .desktop = true, .folderGiven = true, .folder = "C:\\Demo"},
      {.line = "Setup /P C:\\Demo /N", .silent = false, .desktop = false, .folderGiven = true, .folder = "C:\\Demo"},
      {.line = "Setup /P \"C:\\Open Quote /S", .silent = true, .desktop = true, .folderGiven = true, .folder = "C:\\Open Quote /S"},
      {.line = "Setup /P C:\\First /P C:\\Second", .silent = false, .desktop = true, .folderGiven = true, .folder = "C:\\First"},
      {.line = "Setup/S", .silent = false, .desktop = true, .folderGiven = false, .folder = ""},
      {.line = "Setup /X /Q", .silent = false, .desktop = true, .folderGiven = false, .folder = ""},
      {.line = "Setup /", .silent = false, .desktop = true, .folderGiven = false, .folder = ""},
      {.line = "\"C:\\My Medium\\Setup\" /S", .silent = true, .desktop = true, .folderGiven = false, .folder = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const setupdemo::Switches s = ScanCommandLine(c.line);
    EXPECT_EQ(s.silent, c.silent);
    EXPECT_EQ(s.desktop, c.desktop);
    EXPECT_EQ(s.folderGiven, c.folderGiven);
    EXPECT_EQ(s.folder, c.folder);
  }
}

TEST(Versions, CompareTable) {
  struct Case {
    const char* a;
    const char* b;
    int result;
  } cases[] = {
      {.a = "", .b = "2.0.1", .result = -1},
      {.a = "2.0", .b = "2.0.1", .result = -1},
      {.a = "2.1", .b = "2.0.9", .result = 1},
      {.a = "1.2", .b = "1.2.0", .result = -1},
      {.a = "1.2.0", .b = "1.2", .result = 1},
      {.a = "2.0.1", .b = "2.0.1", .result = 0},
      {.a = "10.0", .b = "9.9", .result = 1},
      {.a = "2..1", .b = "2.0.1", .result = 0},
      {.a = "3", .b = "2.9", .result = 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " against " + c.b);
    EXPECT_EQ(CompareVersions(c.a, c.b), c.result);
  }
}

class RoutinesTest : public setuptest::SetupTest {};

TEST_F(RoutinesTest, VersionTextsComeFromTheProgramFilesVersionSection) {
  char file[64], product[64];
  DWORD major = 9, minor = 9;
  ASSERT_TRUE(setupdemo::GetVersionText(".\\Program\\ZYXDemo.exe", file, product, &major, &minor));
  EXPECT_STREQ(product, "2.0.1");
  EXPECT_STREQ(file, "2.0.1");
  EXPECT_EQ(major, 2u);
  EXPECT_EQ(minor, 0u);
  WriteText("C:\\Medium\\plain.exe", "no version");
  EXPECT_FALSE(setupdemo::GetVersionText(".\\plain.exe", file, product, &major, &minor));
  EXPECT_STREQ(product, "");
  EXPECT_EQ(major, 0u);
}

TEST_F(RoutinesTest, AFileIsLockedOnlyWhileARunningProgramHoldsIt) {
  const std::string demo = "C:\\Medium\\Program\\ZYXDemo.exe";
  EXPECT_FALSE(setupdemo::IsFileLocked(demo.c_str()));
  {
    setuptest::RunningProgram running(Host(demo));
    ASSERT_TRUE(running.Started());
    EXPECT_TRUE(setupdemo::IsFileLocked(demo.c_str()));
    // Another copy of the same program is not held.
    EXPECT_FALSE(setupdemo::IsFileLocked("C:\\Medium\\Program\\Dorpel.exe"));
  }
  EXPECT_FALSE(setupdemo::IsFileLocked(demo.c_str()));
  EXPECT_FALSE(setupdemo::IsFileLocked("C:\\Medium\\missing.exe"));
}

TEST(Paths, JoinRefusesWhatDoesNotFitAPathField) {
  std::string out = "untouched";
  EXPECT_TRUE(setupdemo::JoinPath(std::string(200, 'a'), std::string(58, 'b'), &out));
  EXPECT_EQ(out.size(), 259u);
  out = "untouched";
  EXPECT_FALSE(setupdemo::JoinPath(std::string(200, 'a'), std::string(59, 'b'), &out));
  EXPECT_EQ(out, "untouched");
}

}  // namespace
