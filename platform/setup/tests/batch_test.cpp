// The batch runner in this process, on a fresh root and the virtual clock: each command, paths
// taken literally, loops bounded in time, and files refused whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "setup/batch.h"
#include "win32/windows.h"

namespace {

namespace fs = std::filesystem;

fs::path Host(const std::string& name) { return win32::MapPath(std::string_view(name)); }

class BatchTest : public ::testing::Test {
 protected:
  void Make(const std::vector<std::string>& folders, const std::vector<std::string>& files) {
    for (const std::string& f : folders) fs::create_directories(Host(f));
    for (const std::string& f : files) std::ofstream(Host(f)) << "x";
  }
  int RunText(const std::string& text, std::string* report = nullptr) {
    std::ostringstream err;
    const setup::batch::Parsed parsed = setup::batch::Parse(text);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    const int code = parsed.ok ? setup::batch::Run(parsed.script, err) : -1;
    if (report != nullptr) *report = err.str();
    return code;
  }
  win32::ScopedSystemRoot root_;
  win32::ScopedVirtualClock clock_;
};

TEST_F(BatchTest, EachCommandActsOnThePathsOfTheRoot) {
  struct Case {
    const char* name;
    std::vector<std::string> folders = {};
    std::vector<std::string> files = {};
    const char* batch = "";
    std::vector<std::string> gone = {};
    std::vector<std::string> kept = {};
    const char* reported = "";
  } cases[] = {
      {.name = "del",
       .folders = {"C:\\A"},
       .files = {"C:\\A\\one.txt", "C:\\A\\two.txt"},
       .batch = "del \"C:\\A\\one.txt\"\r\n",
       .gone = {"C:\\A\\one.txt"},
       .kept = {"C:\\A\\two.txt"}},
      {.name = "del of a missing file goes on",
       .folders = {"C:\\A"},
       .files = {"C:\\A\\two.txt"},
       .batch = "DEL \"C:\\A\\none.txt\"\r\ndel \"C:\\A\\two.txt\"\r\n",
       .gone = {"C:\\A\\two.txt"},
       .reported = "line 1: could not find C:\\A\\none.txt"},
      {.name = "del leaves a folder",
       .folders = {"C:\\A\\Sub"},
       .files = {"C:\\A\\Sub\\in.txt"},
       .batch = "del \"C:\\A\\Sub\"\n",
       .kept = {"C:\\A\\Sub\\in.txt"},
       .reported = "is a folder"},
      {.name = "blanks, percent and ampersand are plain characters",
       .folders = {"C:\\Program Files\\A B"},
       .files = {"C:\\Program Files\\A B\\100% & more.txt", "C:\\Program Files\\A B\\%TEMP%.txt", "C:\\keep.txt"},
       .batch = "del \"C:\\Program Files\\A B\\100% & more.txt\"\r\ndel \"C:\\Program Files\\A B\\%TEMP%.txt\"\r\n",
       .gone = {"C:\\Program Files\\A B\\100% & more.txt", "C:\\Program Files\\A B\\%TEMP%.txt"},
       .kept = {"C:\\keep.txt"}},
      {.name = "if exist jumps over",
       .folders = {"C:\\A"},
       .files = {"C:\\A\\flag", "C:\\A\\one.txt"},
       .batch = "if exist \"C:\\A\\flag\" goto skip\r\ndel \"C:\\A\\one.txt\"\r\n:skip\r\ndel \"C:\\A\\flag\"\r\n",
       .gone = {"C:\\A\\flag"},
       .kept = {"C:\\A\\one.txt"}},
      {.name = "if exist of a missing path goes on",
       .folders = {"C:\\A"},
       .files = {"C:\\A\\one.txt"},
       .batch = "If Exist \"C:\\A\\flag\" GoTo :Skip\r\ndel \"C:\\A\\one.txt\"\r\n:skip\r\n",
       .gone = {"C:\\A\\one.txt"}},
      {.name = "goto forward",
       .folders = {"C:\\A"},
       .files = {"C:\\A\\one.txt"},
       .batch = "goto end\r\ndel \"C:\\A\\one.txt\"\r\n:end\r\n",
       .kept = {"C:\\A\\one.txt"}},
      {.name = "cd then relative paths",
       .folders = {"C:\\Work\\Sub"},
       .files = {"C:\\Work\\x.txt"},
       .batch = "cd \"C:\\Work\\Sub\\..\"\r\ndel \"x.txt\"\r\nrmdir \"Sub\"\r\n",
       .gone = {"C:\\Work\\x.txt", "C:\\Work\\Sub"},
       .kept = {"C:\\Work"}},
      {.name = "rmdir of a folder that is not empty",
       .folders = {"C:\\Full"},
       .files = {"C:\\Full\\user.txt"},
       .batch = "rmdir \"C:\\Full\"\r\n",
       .kept = {"C:\\Full\\user.txt"},
       .reported = "line 1: cannot remove C:\\Full"},
      {.name = "cd to a missing folder",
       .batch = "cd \"C:\\Missing\"\r\n",
       .reported = "line 1: cannot change to C:\\Missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.folders, c.files);
    std::string report;
    EXPECT_EQ(RunText(c.batch, &report), setup::batch::kDone);
    for (const std::string& g : c.gone) EXPECT_FALSE(fs::exists(Host(g))) << g;
    for (const std::string& k : c.kept) EXPECT_TRUE(fs::exists(Host(k))) << k;
    EXPECT_NE(report.find(c.reported), std::string::npos) << report;
    if (c.reported[0] == 0) {
      EXPECT_EQ(report, "");
    }
    SetCurrentDirectoryA("C:\\");
  }
}

TEST_F(BatchTest, ALoopThatNeverEndsStopsAfterAboutAMinuteOfTheClock) {
  const uint64_t start = GetTickCount64();
  std::string report;
  EXPECT_EQ(RunText(":again\r\ngoto again\r\n", &report), setup::batch::kGaveUp);
  const uint64_t waited = GetTickCount64() - start;
  EXPECT_GE(waited, 60000u);
  EXPECT_LT(waited, 61000u);
  EXPECT_GT(clock_.clock().SleepCalls(), 100u);
  EXPECT_NE(report.find("line 2: gave up waiting after 60 s"), std::string::npos) << report;
}

TEST_F(BatchTest, AGivenUpWaitGoesOnAfterItsLoop) {
  // The remover's batch while its program file stays undeletable (here a folder of that name):
  // the wait ends, the batch goes on and removes itself; the folder holding it stays.
  Make({"C:\\Temp", "C:\\Demo\\Dorpel.exe"}, {"C:\\Temp\\ZYXDemoU.BAT"});
  const std::string batch =
      ":delexe\r\ndel \"C:\\Demo\\Dorpel.exe\"\r\nif exist \"C:\\Demo\\Dorpel.exe\" goto delexe\r\n"
      "cd \"C:\\Demo\\..\"\r\nrmdir \"C:\\Demo\"\r\ndel \"C:\\Temp\\ZYXDemoU.BAT\"\r\n";
  const uint64_t start = GetTickCount64();
  std::string report;
  EXPECT_EQ(RunText(batch, &report), setup::batch::kGaveUp);
  EXPECT_GE(GetTickCount64() - start, 60000u);
  EXPECT_TRUE(fs::exists(Host("C:\\Demo\\Dorpel.exe")));
  EXPECT_FALSE(fs::exists(Host("C:\\Temp\\ZYXDemoU.BAT")));
  EXPECT_NE(report.find("line 3: gave up"), std::string::npos) << report;
}

TEST_F(BatchTest, AFileHeldWithoutDeleteSharingKeepsTheLoopWaitingUntilItIsFree) {
  Make({"C:\\Demo"}, {"C:\\Demo\\Dorpel.exe"});
  const std::string batch = ":delexe\r\ndel \"C:\\Demo\\Dorpel.exe\"\r\nif exist \"C:\\Demo\\Dorpel.exe\" goto delexe\r\n";
  HANDLE held = CreateFileA("C:\\Demo\\Dorpel.exe", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::string report;
  EXPECT_EQ(RunText(batch, &report), setup::batch::kGaveUp);
  EXPECT_NE(report.find("line 2: cannot delete C:\\Demo\\Dorpel.exe, error 32"), std::string::npos) << report;
  EXPECT_TRUE(fs::exists(Host("C:\\Demo\\Dorpel.exe")));
  CloseHandle(held);
  EXPECT_EQ(RunText(batch, &report), setup::batch::kDone);
  EXPECT_EQ(report, "");
  EXPECT_FALSE(fs::exists(Host("C:\\Demo\\Dorpel.exe")));
}

TEST_F(BatchTest, AFileWithAnyOtherLineIsRefusedWholeBeforeAnythingRuns) {
  Make({"C:\\A"}, {"C:\\A\\one.txt"});
  const std::string first = "del \"C:\\A\\one.txt\"\r\n";
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {.line = "del C:\\A\\one.txt", .error = "line 2: del needs one path in double quotes"},
      {.line = "del \"\"", .error = "line 2: del needs one path in double quotes"},
      {.line = "del \"C:\\A\\one.txt", .error = "line 2: del needs one path in double quotes"},
      {.line = "del \"a\" & del \"b\"", .error = "line 2: unexpected text after the command"},
      {.line = "del \"a\" \"b\"", .error = "line 2: unexpected text after the command"},
      {.line = "echo off", .error = "line 2: unknown command"},
      {.line = "@del \"a\"", .error = "line 2: unknown command"},
      {.line = "if not exist \"a\" goto x", .error = "line 2: only \"if exist\" is known"},
      {.line = "if exist \"a\" del \"b\"", .error = "line 2: if exist needs \"goto label\""},
      {.line = "goto nowhere", .error = "line 2: no label nowhere"},
      {.line = "goto %LABEL%", .error = "line 2: goto needs a label"},
      {.line = ":a b", .error = "line 2: a label"},
      {.line = "del \"a\"\x1b", .error = "line 2: a control character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const setup::batch::Parsed parsed = setup::batch::Parse(first + c.line + "\r\n");
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
  }
  EXPECT_FALSE(setup::batch::Parse(std::string(setup::batch::kMaxBatchSize + 1, '\n')).ok);
  // Through the file: refused, nothing ran.
  std::ofstream(Host("C:\\A\\job.bat"), std::ios::binary) << first << "echo done\r\n";
  std::ostringstream err;
  EXPECT_EQ(setup::batch::RunFile("C:\\A\\job.bat", err), setup::batch::kRefused);
  EXPECT_TRUE(fs::exists(Host("C:\\A\\one.txt")));
  EXPECT_EQ(setup::batch::RunFile("C:\\A\\none.bat", err), setup::batch::kUnreadable);
}

}  // namespace
