// The feeder of the built-in emulated scanner as the hosts fill it: `--sheets N` puts in what is
// missing for N sheets, as a user fills the tray. A daemon's or a real scanner's feeder is left
// to its owner.
#pragma once

#include <string>

namespace devsetup {

// The port of a still-image device, as its key names it; empty when it cannot be read.
std::u16string PortOf(const std::u16string& internalName);

// Whether a port's backend is the in-process scanner emulator (the default of a port whose key
// names none).
bool IsInProcessEmulator(const std::u16string& port);

// Puts sheets into the feeder of the scanner of `internalName` until it holds `sheets`, when that
// scanner is the emulator serving in this process. Nothing for `sheets` 0 or below.
void LoadEmulatedFeeder(const std::u16string& internalName, int sheets);

}  // namespace devsetup
