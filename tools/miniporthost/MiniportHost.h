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
//   --miniport NAME --adapter KIND [--target ID=disk|cdrom|scanner]...
// KIND is uw2300, uw2500 or uw2700. The report goes to out, usage errors to err.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace miniporthost
