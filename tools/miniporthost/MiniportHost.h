// The miniport host: builds a machine with one emulated SCSI host adapter and its targets, loads
// a miniport through the SCSI port library stand-in, and reports what the driver found.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace miniporthost {

// Exit codes.
constexpr int kStarted = 0;     // an adapter started
constexpr int kNoAdapter = 1;   // none did
constexpr int kBadCommand = 2;  // the command line was wrong

// Runs one session with the arguments after the program name:
//   --miniport NAME --adapter KIND [--target ID=disk|widedisk|cdrom|scanner]... [--tags]
// KIND is an Ultra-Wide (uw2300, uw2500, uw2700) or Fast SCSI (fsisa ... fsultra) adapter. The
// report goes to out; a bad command line (a target at the adapter's own id 7 or beyond the bus's
// ids), a miniport that cannot be loaded or finds no adapter of the kind, and an adapter that does
// not start are reported on err.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace miniporthost
