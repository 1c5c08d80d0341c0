// The TWAIN host program's work: its command line, and one session through the data source
// manager: list the sources, or open one, set what is asked (refusing what the source cannot take
// exactly), scan without a user interface or through the source's dialog, and write each page as
// it arrives, with a line per page and a summary.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "twain/twain.h"

namespace twainhost {

enum class Xfer { Native, Memory, File };
enum class Format { Tiff, MultiTiff, Bmp, Jfif };
enum class PixelType { Bilevel, Grey, Colour };

struct Options {
  bool list = false;
  std::string source;  // the source's product name; empty for the manager's default
  std::string outDir;
  Xfer xfer = Xfer::Native;
  Format format = Format::Bmp;
  bool formatGiven = false;
  int resolution = 0;  // 0: the source's default
  PixelType type = PixelType::Bilevel;
  bool typeGiven = false;
  bool duplex = false;
  int sheets = 0;  // 0: every sheet in the feeder
  bool indicators = false;  // the source's progress and error dialogs (they wait for an operator)
  bool ui = false;          // the source's settings dialog, whose Scan starts the job
  bool uiOnly = false;      // the settings dialog alone: its OK ends the session
  bool defaults = false;    // the source's defaults instead of the settings it kept from its last run
  // The sheets in the scanner's feeder now, when the host can see it (the emulated scanner serving
  // in this process); empty, or -1 from it, when only the source can tell.
  std::function<int()> feederSheets;
};

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitScanFailed = 3;
constexpr int kExitNoSource = 4;
constexpr int kExitWriteFailed = 5;
constexpr int kExitCancelled = 6;

extern const char kUsage[];

// The condition codes of a failed scan in words a user acts on.
const char* ConditionWords(TW_UINT16 condition);

// false with a message for an unknown or malformed argument.
bool ParseArguments(int argc, const char* const* argv, Options* options, std::string* error);

// One session with the manager stand-in of this process. With the dialog it runs a message loop
// that hands every message to the source first; the script player ($PELMO_UI_SCRIPT) is the user.
// The exit code.
int Run(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace twainhost
