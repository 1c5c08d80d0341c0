// The feeder of the built-in emulated scanner as the hosts fill it: `--sheets N` leaves exactly N
// sheets in it, whatever it held before. A daemon's or a real scanner's feeder is left
// to its owner.
#pragma once

#include <string>

namespace devsetup {

// The port of a still-image device, as its key names it; empty when it cannot be read.
std::u16string PortOf(const std::u16string& internalName);

// Whether a port's backend is the in-process scanner emulator (the default of a port whose key
// names none).
bool IsInProcessEmulator(const std::u16string& port);

// The feeder of the scanner of `internalName` holds `sheets` sheets, when that scanner is the
// emulator serving in this process. Nothing for `sheets` 0 or below.
void LoadEmulatedFeeder(const std::u16string& internalName, int sheets);

// The sheets in that feeder when the scanner is the emulator serving in this process; -1 when the
// feeder is not the host's to see.
int EmulatedSheets(const std::u16string& internalName);

}  // namespace devsetup
