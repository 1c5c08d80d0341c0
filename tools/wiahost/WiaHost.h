// The WIA host program's work: its command line, the Feeder item's properties it sets, and one
// acquisition whose pages it writes as BMP files, with a line per page and a summary.
#pragma once

#include <iosfwd>
#include <string>

#include "wia/service.h"
#include "win32/types.h"

namespace wiahost {

enum class DataType { Bilevel, Grey, Colour };

struct Options {
  std::string outDir;
  LONG resolution = 100;
  DataType type = DataType::Bilevel;
  bool duplex = false;
  LONG sheets = 0;  // 0: every sheet in the feeder
};

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitScanFailed = 3;
constexpr int kExitNoDevice = 4;
constexpr int kExitWriteFailed = 5;

extern const char kUsage[];

// false with a message for an unknown or malformed argument.
bool ParseArguments(int argc, const char* const* argv, Options* options, std::string* error);

// What a user reads for a failed acquisition.
std::string FailureText(HRESULT hr);

// Sets the Feeder's properties for the generation: resolution, data type, duplex and the page
// count (sheets times sides).
HRESULT SetScanProperties(wia::Device& device, wia::Generation generation, const Options& options);

// Acquires, writes page-001.bmp ... into the output folder and prints a line per page and a
// summary to `out`, failures to `err`. The exit code.
int Scan(wia::Device& device, wia::Generation generation, const Options& options, std::ostream& out,
         std::ostream& err);

}  // namespace wiahost
