// emulatord --socket PATH [--sheets N] [--seed N] [--simplex] [--qlt] [--vendor TEXT] [--product TEXT]
// Serves one emulated scanner on a Unix socket until SIGTERM or SIGINT, then removes the socket.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "daemon.h"

namespace {

int g_stopPipe[2] = {-1, -1};

void OnSignal(int) {
  char c = 1;
  [[maybe_unused]] ssize_t n = ::write(g_stopPipe[1], &c, 1);
}

void Ready() {
  std::printf("ready\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  emulatord::Options options;
  std::string error;
  if (!emulatord::ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr,
                 "emulatord: %s\nusage: emulatord --socket PATH [--sheets N] [--seed N] [--simplex] [--qlt] "
                 "[--vendor TEXT] [--product TEXT]\n",
                 error.c_str());
    return 2;
  }
  if (::pipe2(g_stopPipe, O_CLOEXEC) != 0) return 1;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  auto scanner = std::make_shared<emulator::Scanner>(options.config);
  return emulatord::Serve(options, scanner, g_stopPipe[0], Ready);
}
