// Starting a program without a shell, and shutdown requests that are recorded, never carried out.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "process_internal.h"
#include "setup/machine.h"
#include "setup/security.h"
#include "setup/shell.h"
#include "win32/errors.h"
#include "win32/root.h"
#include "win32/system.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

fs::path ShutdownLog() { return win32::SystemRoot() / "setup" / "shutdown.log"; }

HINSTANCE Result(int code) { return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code)); }

}  // namespace

namespace setup {

std::vector<ShutdownRecord> RecordedShutdowns() {
  std::vector<ShutdownRecord> records;
  std::ifstream in(ShutdownLog());
  ShutdownRecord r;
  while (in >> r.flags >> r.reason) records.push_back(r);
  return records;
}

}  // namespace setup

BOOL ExitWindowsEx(UINT flags, DWORD reason) {
  const bool stops = (flags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF)) != 0;
  if (stops && win32::GetOsVersion().platformId == VER_PLATFORM_WIN32_NT && !setup::ShutdownPrivilegeEnabled()) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
  }
  std::error_code ec;
  fs::create_directories(ShutdownLog().parent_path(), ec);
  std::ofstream out(ShutdownLog(), std::ios::app);
  out << flags << ' ' << reason << '\n';
  if (!out.flush()) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return TRUE;
}

namespace {

HINSTANCE StartProgram(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT) {
  if (file == nullptr || file[0] == 0) return Result(SE_ERR_FNF);
  if (verb != nullptr && verb[0] != 0 && strcasecmp(verb, "open") != 0 && strcasecmp(verb, "runas") != 0)
    return Result(SE_ERR_NOASSOC);
  const fs::path program = win32::MapPath(std::string_view(file));
  struct stat st {};
  if (stat(program.c_str(), &st) != 0) return Result(errno == ENOTDIR ? SE_ERR_PNF : SE_ERR_FNF);
  if (S_ISDIR(st.st_mode) || access(program.c_str(), X_OK) != 0) return Result(SE_ERR_NOASSOC);
  std::vector<std::string> words = setup::SplitParameters(parameters != nullptr ? parameters : "");
  std::vector<char*> argv;
  std::string name = program.string();
  argv.push_back(name.data());
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string workFolder;
  if (folder != nullptr && folder[0] != 0) {
    workFolder = win32::MapPath(std::string_view(folder)).string();
    posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
  }
  pid_t pid = 0;
  int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return Result(error == EACCES ? SE_ERR_ACCESSDENIED : SE_ERR_FNF);
  // The program runs on its own; its end is collected so that it leaves no zombie behind.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return Result(42);
}

// Installed when the library is loaded: in a process with this layer ShellExecute starts programs.
struct InstallStarter {
  InstallStarter() { afx::SetShellStarter(&StartProgram); }
} g_installStarter;

}  // namespace
