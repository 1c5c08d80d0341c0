// The emulator daemon: one emulated scanner served over a Unix stream socket, so that several
// processes reach the same scanner. Each connection is one open port, served on a thread of its
// own.
#pragma once

#include <memory>
#include <string>

#include "emulator/scanner.h"

namespace emulatord {

struct Options {
  std::string socketPath;
  emulator::ScannerConfig config;
};

// Parses "--socket PATH [--sheets N] [--seed N] [--simplex] [--qlt] [--vendor TEXT] [--product TEXT]";
// false with a message on error. --qlt starts from the scanner with a QLT module (product and
// version texts), which the other options then change.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

// Serves one connection on its own thread until the peer closes it, sends a malformed request
// or stops within a frame, or the socket is shut down. Each connection is one open port.
void ServeConnection(int fd, std::shared_ptr<emulator::Scanner> scanner);

// Serves until `stopFd` becomes readable (the signal handler writes to it), then closes every
// connection and removes the socket. Returns 0, or 1 when the socket could not be set up.
// `ready` is called once the socket listens.
int Serve(const Options& options, std::shared_ptr<emulator::Scanner> scanner, int stopFd, void (*ready)());

}  // namespace emulatord
