// Named mutexes shared by two processes of one system root (the second made with fork()).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "win32/errors.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/time.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kScanMutex = "Global\\Pelmo4700 Scan named mutex";

class NamedMutex : public ::testing::Test {
 protected:
  NamedMutex() { win32::SetVirtualWaitGrace(0); }
  ~NamedMutex() override { win32::SetVirtualWaitGrace(100); }

  // Runs `body` in a child process and returns its result (0-255), or -1 when it did not exit.
  static int InChild(const std::function<int()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
      int code = 99;
      try {
        code = body();
      } catch (...) {
      }
      _exit(code);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  win32::ScopedSystemRoot root_;
  win32::ScopedVirtualClock clock_;
};

TEST_F(NamedMutex, SecondProcessTimesOutWhileTheFirstHoldsIt) {
  HANDLE m = CreateMutexA(nullptr, FALSE, kScanMutex);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  int child = InChild([] {
    HANDLE h = CreateMutexA(nullptr, FALSE, kScanMutex);
    if (!h) return 1;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return 2;
    if (WaitForSingleObject(h, 0) != WAIT_TIMEOUT) return 3;
    if (WaitForSingleObject(h, 1000) != WAIT_TIMEOUT) return 4;
    return 0;
  });
  EXPECT_EQ(child, 0);
  ASSERT_TRUE(ReleaseMutex(m));
  child = InChild([] {
    HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, kScanMutex);
    if (!h) return 1;
    if (WaitForSingleObject(h, 0) != WAIT_OBJECT_0) return 2;
    if (!ReleaseMutex(h)) return 3;
    return 0;
  });
  EXPECT_EQ(child, 0);
  // Released cleanly by the child: not abandoned.
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  ReleaseMutex(m);
  CloseHandle(m);
}

TEST_F(NamedMutex, HolderThatDiesLeavesItAbandoned) {
  int child = InChild([] {
    HANDLE h = CreateMutexW(nullptr, TRUE, u"Global\\Pelmo4700 Scan named mutex");
    return h ? 0 : 1;  // ends while holding it
  });
  ASSERT_EQ(child, 0);
  HANDLE m = CreateMutexA(nullptr, FALSE, kScanMutex);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED);
  // The new owner really owns it, and the next taker sees a clean mutex.
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
}

TEST_F(NamedMutex, WaiterGetsItWhenTheOtherProcessReleases) {
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  pid_t pid = fork();
  if (pid == 0) {
    HANDLE h = CreateMutexA(nullptr, TRUE, kScanMutex);
    char c = h ? 'h' : 'x';
    if (write(fromChild[1], &c, 1) != 1 || read(toChild[0], &c, 1) != 1) _exit(2);
    _exit(ReleaseMutex(h) ? 0 : 1);
  }
  ASSERT_GT(pid, 0);
  char c = 0;
  ASSERT_EQ(read(fromChild[0], &c, 1), 1);
  ASSERT_EQ(c, 'h');
  HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, kScanMutex);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_TIMEOUT);
  ASSERT_EQ(write(toChild[1], "g", 1), 1);
  EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
}

TEST_F(NamedMutex, WaitForAllGivesBackWhatItTookWhenAnotherProcessHoldsOne) {
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  HANDLE m = CreateMutexA(nullptr, FALSE, kScanMutex);
  HANDLE e = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, kScanMutex);
    char c = h && WaitForSingleObject(h, 0) == WAIT_OBJECT_0 ? 'h' : 'x';
    if (write(fromChild[1], &c, 1) != 1 || read(toChild[0], &c, 1) != 1) _exit(2);
    _exit(ReleaseMutex(h) ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(read(fromChild[0], &c, 1), 1);
  ASSERT_EQ(c, 'h');
  HANDLE both[] = {e, m};
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 500), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);  // still signalled
  SetEvent(e);
  ASSERT_EQ(write(toChild[1], "g", 1), 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, INFINITE), WAIT_OBJECT_0);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
  CloseHandle(e);
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
}

TEST_F(NamedMutex, ExistsOnlyWhileSomeProcessHasItOpen) {
  int child = InChild([] {
    HANDLE h = CreateMutexA(nullptr, FALSE, "Pelmo test mutex");
    if (!h || GetLastError() != ERROR_SUCCESS) return 1;
    return 0;  // the mutex ends with the process
  });
  ASSERT_EQ(child, 0);
  EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "Pelmo test mutex"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  HANDLE m = CreateMutexA(nullptr, FALSE, "Local\\Pelmo test mutex");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  child = InChild([] {
    HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, "Pelmo test mutex");
    return h ? 0 : 1;
  });
  EXPECT_EQ(child, 0);
  CloseHandle(m);
}

TEST_F(NamedMutex, LockFilesArePrivateAndStayInTheLocksFolder) {
  const std::string longName(300, 'x');
  const char* names[] = {kScanMutex,    "..\\..\\escape", "../../escape",  "/etc/passwd",
                         "a/b\\c:d*e?", "\xe9t\xe9",      longName.c_str()};
  std::vector<HANDLE> handles;
  for (const char* name : names) {
    HANDLE h = CreateMutexA(nullptr, FALSE, name);
    ASSERT_NE(h, nullptr) << name;
    handles.push_back(h);
  }
  fs::path locks = root_.path() / "locks";
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root_.path())) {
    if (entry.is_directory()) continue;
    ++files;
    EXPECT_EQ(entry.path().parent_path(), locks) << entry.path();
    EXPECT_LT(entry.path().filename().string().size(), 256u);
    struct stat st {};
    ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << entry.path();
    EXPECT_EQ(st.st_mode & 07777, 0600u) << entry.path();
  }
  EXPECT_EQ(files, 2 * std::size(names));  // a lock file and a users file per name
  EXPECT_TRUE(fs::exists(locks / "mutex-Global%5CPelmo4700 Scan named mutex.lock"));
  for (HANDLE h : handles) CloseHandle(h);
}

TEST_F(NamedMutex, SymlinkPlantedAtTheLockFileIsNotFollowed) {
  fs::path locks = root_.path() / "locks";
  fs::path target = root_.path() / "victim";
  for (const char* suffix : {".lock", ".users"}) {
    fs::remove_all(locks);
    fs::create_directories(locks);
    fs::path planted = locks / (std::string("mutex-Planted") + suffix);
    fs::create_symlink(target, planted);
    SetLastError(0);
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "Planted"), nullptr) << suffix;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << suffix;
    EXPECT_FALSE(fs::exists(target)) << suffix;
    fs::remove(planted);
  }
  HANDLE h = CreateMutexA(nullptr, FALSE, "Planted");
  EXPECT_NE(h, nullptr);
  CloseHandle(h);
}

}  // namespace
