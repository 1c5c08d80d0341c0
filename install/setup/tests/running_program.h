// A program started as its own process and kept running until the test lets it go: it holds its
// own file meanwhile, as a running demo holds "ZYXDemo.exe". No clock is involved: the program
// reports that it runs on its standard output, and ends when its standard input is closed.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

extern char** environ;

namespace setuptest {

class RunningProgram {
 public:
  explicit RunningProgram(const std::filesystem::path& program) {
    int in[2], out[2];
    if (pipe(in) != 0) return;
    if (pipe(out) != 0) {
      close(in[0]);
      close(in[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string name = program.string(), hold = "--hold";
    char* argv[] = {name.data(), hold.data(), nullptr};
    if (posix_spawn(&pid_, name.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    // The first line comes once the program runs (and holds its file); end of file if it died.
    char c = 0;
    while (pid_ > 0 && read(out[0], &c, 1) == 1)
      if (c == '\n') {
        started_ = true;
        break;
      }
    close(out[0]);
  }
  ~RunningProgram() {
    if (input_ >= 0) close(input_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  bool Started() const { return started_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  bool started_ = false;
};

}  // namespace setuptest
