// Processes of the same system root: a program file started as a host process (fork and exec,
// held before exec on a pipe while suspended), its handles, its priority as the host's nice value.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "process_internal.h"
#include "setup/process.h"
#include "setup/security.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/modules.h"
#include "win32/root.h"
#include "win32/sync.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kLowestNice = 19;

// What the process handle and the thread handle of one started process share.
struct Child {
  pid_t pid = 0;
  std::atomic<bool> ended{false};
  std::atomic<DWORD> exitCode{STILL_ACTIVE};
  std::mutex lock;
  int gate = -1;       // write end of the pipe that holds a suspended child; -1 once resumed
  int classNice = 0;   // the nice value of the priority class
  int priority = THREAD_PRIORITY_NORMAL;
};

class ProcessObject : public win32::KernelObject {
 public:
  explicit ProcessObject(std::shared_ptr<Child> child) : child_(std::move(child)) {}
  bool Waitable() const override { return child_->ended.load(); }
  Child& child() { return *child_; }

 private:
  std::shared_ptr<Child> child_;
};

class ThreadObject : public win32::KernelObject {
 public:
  explicit ThreadObject(std::shared_ptr<Child> child) : child_(std::move(child)) {}
  // A held process that nobody can resume any more ends without running its program.
  void OnClose() override {
    std::lock_guard<std::mutex> g(child_->lock);
    if (child_->gate >= 0) close(child_->gate);
    child_->gate = -1;
  }
  Child& child() { return *child_; }

 private:
  std::shared_ptr<Child> child_;
};

bool EndsWithNoCase(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

int ClassNice(DWORD flags) {
  if (flags & IDLE_PRIORITY_CLASS) return kLowestNice;
  if (flags & BELOW_NORMAL_PRIORITY_CLASS) return 10;
  return 0;  // normal; classes above it run at normal, which needs no privilege
}

// The host's nice value for a thread priority within its class.
int ThreadNice(int classNice, int priority) {
  if (priority == THREAD_PRIORITY_IDLE) return kLowestNice;
  if (priority == THREAD_PRIORITY_TIME_CRITICAL) return std::max(-20, classNice - 10);
  return std::clamp(classNice - 2 * priority, -20, kLowestNice);
}

bool ValidPriority(int priority) {
  return priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL ||
         (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST);
}

// The environment of the caller with its system root.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    if (std::strncmp(*e, "PELMO_SYSTEM_ROOT=", 18) != 0) env.emplace_back(*e);
  env.push_back("PELMO_SYSTEM_ROOT=" + win32::SystemRoot().string());
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> out;
  for (std::string& w : words) out.push_back(w.data());
  out.push_back(nullptr);
  return out;
}

// The program file's error, or 0 when it can be started.
DWORD CheckProgram(const fs::path& program) {
  struct stat st {};
  if (stat(program.c_str(), &st) != 0) return errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
  if (S_ISDIR(st.st_mode) || access(program.c_str(), X_OK) != 0) return ERROR_BAD_EXE_FORMAT;
  return 0;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The child's side between fork and exec: only calls that are safe there.
[[noreturn]] void RunChild(int gateRead, int gateWrite, const char* folder, int nice, const char* program, char* const* argv,
                           char* const* envp) {
  if (nice != 0) setpriority(PRIO_PROCESS, 0, nice);
  // Only the starter may hold the gate open: its closing without a resume ends this process.
  if (gateWrite >= 0) close(gateWrite);
  if (gateRead >= 0) {
    char go = 0;
    if (read(gateRead, &go, 1) != 1) _exit(127);
    close(gateRead);
  }
  if (folder != nullptr && chdir(folder) != 0) _exit(127);
  execve(program, argv, envp);
  _exit(127);
}

}  // namespace

namespace setup {

std::vector<std::string> SplitParameters(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

int HostNiceOf(DWORD processId) {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(processId));
  return errno != 0 ? -100 : nice;
}

std::string BatchRunnerPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&BatchRunnerPath), &info) == 0 || info.dli_fname == nullptr) return {};
  return (fs::path(info.dli_fname).parent_path().parent_path() / "bin" / "PelmoBatch").string();
}

}  // namespace setup

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD creationFlags, LPVOID, LPCSTR currentDirectory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION processInformation) {
  if (processInformation == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::vector<std::string> words = setup::SplitParameters(commandLine != nullptr ? commandLine : "");
  std::string file = applicationName != nullptr && applicationName[0] != 0 ? applicationName : "";
  if (file.empty()) {
    if (words.empty()) return Fail(ERROR_INVALID_PARAMETER);
    file = words.front();
  }
  if (words.empty()) words.push_back(file);
  if (file.empty()) return Fail(ERROR_INVALID_PARAMETER);

  fs::path program = win32::MapPath(std::string_view(file));
  if (DWORD error = CheckProgram(program); error != 0 && !EndsWithNoCase(file, ".bat") && !EndsWithNoCase(file, ".cmd"))
    return Fail(error);
  std::vector<std::string> argv;
  if (EndsWithNoCase(file, ".bat") || EndsWithNoCase(file, ".cmd")) {
    struct stat st {};
    if (stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Fail(ERROR_FILE_NOT_FOUND);
    const std::string batch = program.string();
    program = setup::BatchRunnerPath();
    if (CheckProgram(program) != 0) return Fail(ERROR_FILE_NOT_FOUND);
    argv = {program.string(), batch};
  } else {
    argv = {program.string()};
    argv.insert(argv.end(), words.begin() + 1, words.end());
  }

  std::string folder;
  if (currentDirectory != nullptr && currentDirectory[0] != 0) {
    folder = win32::MapPath(std::string_view(currentDirectory)).string();
    if (!fs::is_directory(folder)) return Fail(ERROR_DIRECTORY);
  } else {
    char current[MAX_PATH * 4] = {};
    const DWORD n = GetCurrentDirectoryA(sizeof current, current);
    if (n > 0 && n < sizeof current) folder = win32::MapPath(std::string_view(current)).string();
    if (!fs::is_directory(folder)) folder.clear();
  }

  auto child = std::make_shared<Child>();
  child->classNice = ClassNice(creationFlags);
  const bool suspended = (creationFlags & CREATE_SUSPENDED) != 0;
  int gate[2] = {-1, -1};
  if (suspended && pipe2(gate, O_CLOEXEC) != 0) return Fail(ERROR_NOT_ENOUGH_MEMORY);

  std::vector<std::string> env = ChildEnvironment();
  std::vector<char*> argp = Pointers(argv), envp = Pointers(env);
  const std::string programText = program.string();
  const pid_t pid = fork();
  if (pid == 0)
    RunChild(gate[0], gate[1], folder.empty() ? nullptr : folder.c_str(), child->classNice, programText.c_str(), argp.data(),
             envp.data());
  if (gate[0] >= 0) close(gate[0]);
  if (pid < 0) {
    if (gate[1] >= 0) close(gate[1]);
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  child->pid = pid;
  child->gate = gate[1];
  // Set from here as well, so that the class holds as soon as the call returns.
  if (child->classNice != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(pid), child->classNice);
  // The process's end is collected so that it leaves no zombie, and its handle is signalled.
  std::thread([child] {
    int status = 0;
    while (waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
    }
    child->exitCode = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : 1u;
    child->ended = true;
    win32::NotifyWaiters();
  }).detach();

  processInformation->hProcess = win32::InsertHandle(std::make_shared<ProcessObject>(child));
  processInformation->hThread = win32::InsertHandle(std::make_shared<ThreadObject>(child));
  processInformation->dwProcessId = static_cast<DWORD>(pid);
  processInformation->dwThreadId = static_cast<DWORD>(pid);
  return TRUE;
}

DWORD ResumeThread(HANDLE thread) {
  auto object = win32::LookupHandleAs<ThreadObject>(thread);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  Child& child = object->child();
  std::lock_guard<std::mutex> g(child.lock);
  if (child.gate < 0) return 0;
  const char go = 1;
  const bool sent = write(child.gate, &go, 1) == 1;
  close(child.gate);
  child.gate = -1;
  if (!sent) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  return 1;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  auto object = win32::LookupHandleAs<ThreadObject>(thread);
  if (!object) return Fail(ERROR_INVALID_HANDLE);
  if (!ValidPriority(priority)) return Fail(ERROR_INVALID_PARAMETER);
  Child& child = object->child();
  if (child.ended) return Fail(ERROR_INVALID_HANDLE);
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(child.pid), ThreadNice(child.classNice, priority)) != 0)
    return Fail(errno == ESRCH ? ERROR_INVALID_HANDLE : ERROR_PRIVILEGE_NOT_HELD);
  std::lock_guard<std::mutex> g(child.lock);
  child.priority = priority;
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  auto object = win32::LookupHandleAs<ThreadObject>(thread);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  std::lock_guard<std::mutex> g(object->child().lock);
  return object->child().priority;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  auto object = win32::LookupHandleAs<ProcessObject>(process);
  if (!object || exitCode == nullptr) return Fail(ERROR_INVALID_HANDLE);
  *exitCode = object->child().exitCode.load();
  return TRUE;
}
