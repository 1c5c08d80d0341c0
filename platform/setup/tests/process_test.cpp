// Processes of the root: a program started with its arguments in the same root and folder, held
// until resumed, at the host's lowest priority, its end and exit code through its handle; ".BAT"
// files under the batch runner; the errors of a program that cannot start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "setup/process.h"
#include "win32/windows.h"

namespace {

namespace fs = std::filesystem;

class ProcessTest : public ::testing::Test {
 protected:
  static fs::path Host(const char* name) { return win32::MapPath(std::string_view(name)); }
  static void MakeFolder(const char* name) { fs::create_directories(Host(name)); }
  static void WriteFile(const char* name, const std::string& text) { std::ofstream(Host(name), std::ios::binary) << text; }
  // A shell script as a program of the root.
  static void WriteProgram(const char* name, const std::string& body) {
    WriteFile(name, "#!/bin/sh\n" + body);
    fs::permissions(Host(name), fs::perms::owner_all);
  }
  static std::string ReadFile(const char* name) {
    std::ifstream in(Host(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static PROCESS_INFORMATION Start(std::string commandLine, DWORD flags = 0, const char* folder = nullptr) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr, folder, &startup, &pi))
        << commandLine << ": error " << GetLastError();
    return pi;
  }
  // Waits for the end (a real wait: the program runs on its own) and closes both handles.
  static DWORD Finish(const PROCESS_INFORMATION& pi) {
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return code;
  }
  win32::ScopedSystemRoot root_;
};

TEST_F(ProcessTest, AProgramRunsInTheSameRootWithItsArgumentsAndFolder) {
  MakeFolder("C:\\Tools");
  MakeFolder("C:\\Work Folder");
  WriteProgram("C:\\Tools\\report.sh",
               "printf '%s|%s|%s|%s' \"$PELMO_SYSTEM_ROOT\" \"$1\" \"$2\" \"$(pwd)\" > out.txt\nexit 7\n");
  const PROCESS_INFORMATION pi = Start("\"C:\\Tools\\report.sh\" first \"two words\"", 0, "C:\\Work Folder");
  EXPECT_NE(pi.dwProcessId, 0u);
  EXPECT_EQ(Finish(pi), 7u);
  EXPECT_EQ(ReadFile("C:\\Work Folder\\out.txt"),
            root_.path().string() + "|first|two words|" + Host("C:\\Work Folder").string());
}

TEST_F(ProcessTest, WithoutAFolderTheProgramRunsInTheCallersCurrentFolder) {
  MakeFolder("C:\\Tools");
  MakeFolder("C:\\Here");
  WriteProgram("C:\\Tools\\pwd.sh", "pwd > where.txt\n");
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\Here"));
  EXPECT_EQ(Finish(Start("C:\\Tools\\pwd.sh")), 0u);
  EXPECT_EQ(ReadFile("C:\\Here\\where.txt"), Host("C:\\Here").string() + "\n");
}

TEST_F(ProcessTest, ASuspendedIdleProcessWaitsForResumeAtTheLowestPriority) {
  MakeFolder("C:\\Tools");
  WriteProgram("C:\\Tools\\mark.sh", "echo ran > \"$PELMO_SYSTEM_ROOT/drives/c/marker.txt\"\n");
  const PROCESS_INFORMATION pi = Start("C:\\Tools\\mark.sh", IDLE_PRIORITY_CLASS | CREATE_SUSPENDED);
  EXPECT_EQ(setup::HostNiceOf(pi.dwProcessId), 19);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_TRUE(SetThreadPriority(pi.hThread, THREAD_PRIORITY_IDLE));
  EXPECT_EQ(GetThreadPriority(pi.hThread), THREAD_PRIORITY_IDLE);
  EXPECT_EQ(setup::HostNiceOf(pi.dwProcessId), 19);
  EXPECT_FALSE(fs::exists(Host("C:\\marker.txt")));
  EXPECT_EQ(ResumeThread(pi.hThread), 1u);
  EXPECT_EQ(ResumeThread(pi.hThread), 0u);
  EXPECT_EQ(Finish(pi), 0u);
  EXPECT_EQ(ReadFile("C:\\marker.txt"), "ran\n");
}

TEST_F(ProcessTest, ThreadPriorityIdleLowersABelowNormalProcess) {
  MakeFolder("C:\\Tools");
  WriteProgram("C:\\Tools\\quiet.sh", "exit 0\n");
  const PROCESS_INFORMATION pi = Start("C:\\Tools\\quiet.sh", BELOW_NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED);
  EXPECT_EQ(setup::HostNiceOf(pi.dwProcessId), 10);
  EXPECT_EQ(GetThreadPriority(pi.hThread), THREAD_PRIORITY_NORMAL);
  EXPECT_FALSE(SetThreadPriority(pi.hThread, 5));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(SetThreadPriority(pi.hThread, THREAD_PRIORITY_IDLE));
  EXPECT_EQ(setup::HostNiceOf(pi.dwProcessId), 19);
  ResumeThread(pi.hThread);
  EXPECT_EQ(Finish(pi), 0u);
}

TEST_F(ProcessTest, AHeldProcessWhoseThreadHandleIsClosedEndsWithoutRunning) {
  MakeFolder("C:\\Tools");
  WriteProgram("C:\\Tools\\mark.sh", "echo ran > \"$PELMO_SYSTEM_ROOT/drives/c/marker.txt\"\n");
  const PROCESS_INFORMATION pi = Start("C:\\Tools\\mark.sh", CREATE_SUSPENDED);
  CloseHandle(pi.hThread);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 127u);
  CloseHandle(pi.hProcess);
  EXPECT_FALSE(fs::exists(Host("C:\\marker.txt")));
}

TEST_F(ProcessTest, ABatchFileRunsUnderTheBatchRunner) {
  MakeFolder("C:\\Temp");
  MakeFolder("C:\\Old Folder");
  WriteFile("C:\\Old Folder\\a & b%.txt", "x");
  WriteFile("C:\\Temp\\Job.BAT",
            "del \"C:\\Old Folder\\a & b%.txt\"\r\ncd \"C:\\Old Folder\\..\"\r\nrmdir \"C:\\Old Folder\"\r\n"
            "del \"C:\\Temp\\Job.BAT\"\r\n");
  EXPECT_EQ(Finish(Start("C:\\Temp\\Job.BAT", IDLE_PRIORITY_CLASS)), 0u);
  EXPECT_FALSE(fs::exists(Host("C:\\Old Folder")));
  EXPECT_FALSE(fs::exists(Host("C:\\Temp\\Job.BAT")));
  // A batch of unknown commands is refused whole.
  WriteFile("C:\\Temp\\Bad.bat", "del \"C:\\Temp\\Bad.bat\"\r\necho off\r\n");
  EXPECT_EQ(Finish(Start("C:\\Temp\\Bad.bat")), 2u);
  EXPECT_TRUE(fs::exists(Host("C:\\Temp\\Bad.bat")));
}

TEST_F(ProcessTest, AProgramThatCannotStartFailsWithItsError) {
  MakeFolder("C:\\Tools");
  WriteFile("C:\\Tools\\readme.txt", "text");
  WriteProgram("C:\\Tools\\ok.sh", "exit 0\n");
  struct Case {
    const char* commandLine;
    const char* folder;
    DWORD error;
  } cases[] = {
      {.commandLine = "C:\\Tools\\none.exe", .folder = nullptr, .error = ERROR_FILE_NOT_FOUND},
      {.commandLine = "C:\\Tools\\readme.txt\\x.exe", .folder = nullptr, .error = ERROR_PATH_NOT_FOUND},
      {.commandLine = "C:\\Tools", .folder = nullptr, .error = ERROR_BAD_EXE_FORMAT},
      {.commandLine = "C:\\Tools\\readme.txt", .folder = nullptr, .error = ERROR_BAD_EXE_FORMAT},
      {.commandLine = "C:\\Tools\\none.bat", .folder = nullptr, .error = ERROR_FILE_NOT_FOUND},
      {.commandLine = "", .folder = nullptr, .error = ERROR_INVALID_PARAMETER},
      {.commandLine = "C:\\Tools\\ok.sh", .folder = "C:\\Missing", .error = ERROR_DIRECTORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    std::string line = c.commandLine;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION pi{};
    EXPECT_FALSE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, c.folder, &startup, &pi));
    EXPECT_EQ(GetLastError(), c.error);
  }
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  EXPECT_EQ(ResumeThread(event), static_cast<DWORD>(-1));
  EXPECT_FALSE(SetThreadPriority(event, THREAD_PRIORITY_IDLE));
  EXPECT_EQ(GetThreadPriority(event), THREAD_PRIORITY_ERROR_RETURN);
  DWORD code = 0;
  EXPECT_FALSE(GetExitCodeProcess(event, &code));
  CloseHandle(event);
}

}  // namespace
