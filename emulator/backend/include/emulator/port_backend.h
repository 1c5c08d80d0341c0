// The emulator behind the platform's scanner ports: the port backends "emulator" (a scanner in
// this process, one per port) and "daemon" (the emulator daemon at the port's "Socket"). A
// program registers them itself with RegisterPortBackends, or the ports load them from the
// module PelmoScannerEmulator when a port's key names them and nothing in the process has.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "emulator/scanner.h"

namespace emulator {

// Registers the "emulator" and "daemon" backends with the ports of this process; again, it takes
// those names back from whatever was registered under them since.
void RegisterPortBackends();

// The in-process scanner behind a port (made with the default configuration on first use).
std::shared_ptr<Scanner> EmulatorFor(std::u16string_view port);

// Puts a given scanner behind a port of this process (and registers the port and the backends)
// until the object is destroyed.
class ScopedEmulatorPort {
 public:
  ScopedEmulatorPort(std::u16string port, std::shared_ptr<Scanner> scanner);
  ~ScopedEmulatorPort();
  ScopedEmulatorPort(const ScopedEmulatorPort&) = delete;
  ScopedEmulatorPort& operator=(const ScopedEmulatorPort&) = delete;
  Scanner& scanner() { return *scanner_; }

 private:
  std::u16string port_;
  std::shared_ptr<Scanner> scanner_;
};

}  // namespace emulator
