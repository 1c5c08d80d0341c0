// ShellExecute: each request recorded; nothing started without a starter, the file's presence
// told by the result; with a starter the request goes on to it.
#include <filesystem>
#include <fstream>

#include "afx/shellapi.h"
#include "afxtest/fixture.h"
#include "win32/root.h"

namespace afxtest {
namespace {

using ShellExecute = UiTest;

intptr_t Code(HINSTANCE result) { return reinterpret_cast<intptr_t>(result); }

TEST_F(ShellExecute, RecordsEachRequestAndStartsNothing) {
  std::filesystem::create_directories(win32::MapPath(std::string_view("C:\\Help")));
  std::ofstream(win32::MapPath(std::string_view("C:\\Help\\Manual.chm"))) << "help";
  afx::ClearShellRequests();
  struct Case {
    const char* verb;
    const char* file;
    INT show;
    intptr_t result;
  };
  const Case cases[] = {
      {"open", "C:\\Help\\Manual.chm", SW_SHOWNORMAL, 42},
      {"open", "c:\\help\\manual.CHM", SW_SHOW, 42},  // paths are looked up without regard to case
      {nullptr, "C:\\Help\\Missing.chm", SW_SHOWNORMAL, SE_ERR_FNF},
      {"open", "", SW_HIDE, SE_ERR_FNF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, c.verb, c.file, nullptr, nullptr, c.show)), c.result);
  }
  const std::vector<afx::ShellRequest> requests = afx::ShellRequests();
  ASSERT_EQ(requests.size(), std::size(cases));
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].verb, cases[i].verb != nullptr ? cases[i].verb : "");
    EXPECT_EQ(requests[i].file, cases[i].file);
    EXPECT_EQ(requests[i].show, cases[i].show);
  }
  afx::ClearShellRequests();
  EXPECT_TRUE(afx::ShellRequests().empty());
}

TEST_F(ShellExecute, AStarterCarriesTheRequestOut) {
  static std::string started;
  afx::SetShellStarter([](HWND, LPCSTR, LPCSTR file, LPCSTR parameters, LPCSTR, INT) {
    started = std::string(file) + " " + parameters;
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(SE_ERR_NOASSOC));
  });
  afx::ClearShellRequests();
  EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "C:\\Tools\\run.exe", "-x", "C:\\Tools", SW_SHOWNORMAL)),
            SE_ERR_NOASSOC);
  afx::SetShellStarter(nullptr);
  EXPECT_EQ(started, "C:\\Tools\\run.exe -x");
  ASSERT_EQ(afx::ShellRequests().size(), 1u);
  EXPECT_EQ(afx::ShellRequests()[0].parameters, "-x");
  EXPECT_EQ(afx::ShellRequests()[0].folder, "C:\\Tools");
}

}  // namespace
}  // namespace afxtest
