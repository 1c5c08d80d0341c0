// The batch runner: runs the ".BAT" files that programs of the root write and start with
// CreateProcessA (process.h), as the program PelmoBatch in its own process.
//
// It knows exactly these commands (names without regard to case, one per line, lines ended by CR
// LF or LF, blank lines skipped):
//   :label                         a label (letters, digits, '_', '-', '.')
//   goto label                     also "goto :label"
//   del "path"                     deletes a file; a missing file or a failure is reported and the
//                                  batch goes on
//   if exist "path" goto label     jumps when a file or folder of that name exists
//   cd "path"                      changes the current folder of the batch
//   rmdir "path"                   removes an empty folder
// Every path is one in double quotes and is taken literally: no variables ("%"), no command
// separators ("&", "|"), no redirection; it is a Windows path of the system root, mapped and
// checked as the file functions of the root do (so share modes and refused places hold), and a
// relative path is relative to the batch's current folder. A file with any other line, an
// unquoted path or a jump to a missing label is refused whole before anything runs.
//
// A backward jump starts another pass of a loop: the runner pauses between passes and, once the
// loop has run for about a minute, gives up waiting: from then on backward jumps are not taken,
// so the batch goes on after its loop and ends.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace setup::batch {

enum class Op { Label, Goto, Del, IfExistGoto, Cd, Rmdir };

struct Command {
  Op op = Op::Label;
  std::string path;   // Del, IfExistGoto, Cd, Rmdir
  std::string label;  // Label, Goto, IfExistGoto (the label's name as written, compared without case)
  int target = -1;    // Goto, IfExistGoto: the index of the label's command
  int line = 0;       // the line in the file, from 1
};

struct Script {
  std::vector<Command> commands;
};

// The script, or an error naming the line ("line 3: ...").
struct Parsed {
  bool ok = false;
  Script script;
  std::string error;
};
// Files beyond this size are refused, so a hostile file cannot make the runner hold any amount.
constexpr size_t kMaxBatchSize = 64 * 1024;
Parsed Parse(std::string_view text);

struct Limits {
  uint32_t pauseMs = 250;     // between two passes of a loop
  uint32_t giveUpMs = 60000;  // a loop runs at most this long (on the clock of the root)
};

enum ExitCode : int {
  kDone = 0,       // every command ran; failed deletions and removals are only reported
  kGaveUp = 1,     // a loop was given up
  kRefused = 2,    // the file is not a batch of the known commands
  kUnreadable = 3, // the file cannot be read
};

// Runs the script in this process (the root's file functions, clock and current folder);
// reports go to `err`, one line each.
int Run(const Script& script, std::ostream& err, const Limits& limits = {});
// Reads the batch file (a host path or a path of the root) and runs it.
int RunFile(const std::string& path, std::ostream& err, const Limits& limits = {});

}  // namespace setup::batch
