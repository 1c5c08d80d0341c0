// Fenmor, the ASPI layer install tool: installs the layer's driver "DaZuze32.sys" and library
// "WnAspi32.dll" from the program's folder into the system folders and runs the driver as the
// automatic-start kernel driver service "DaZuze32", or removes them again. It reports each step
// on the standard output.
#pragma once

#include <ostream>

namespace fenmor {

// The program: the command line as main gets it, the report written to `out`; the exit code
// (0 after a complete install or removal, 1 otherwise).
int Run(int argc, const char* const* argv, std::ostream& out);

}  // namespace fenmor
