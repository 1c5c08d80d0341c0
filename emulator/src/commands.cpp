// The scanner's command set beyond identification.
#include "scanner_state.h"

namespace emulator {

void InitCommandSet(Scanner::State&, const ScannerConfig&) {}

uint32_t CurrentPage(const Scanner::State&) { return 0; }

Outcome HandleCommand(Scanner::State&, const ScannerConfig&, const Command&, bool) {
  return Outcome::Check(sense::InvalidCommand());
}

}  // namespace emulator
