// The capability report "scannerCaps.csv": comma-separated lines of three fields. The start-up
// flow writes its scanner part (the functions below), the capability record its image
// processing part (CapabilityRecord::WriteCapabilityReport).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "win32/types.h"

// Its name, in the current directory.
inline constexpr char kCapabilityReportName[] = "scannerCaps.csv";

// A text as one CSV field: as it stands, or in double quotes with its quotes doubled when it
// holds a comma, a double quote or a line break.
std::string CsvField(std::string_view text);

// The heading and the make, model and firmware version lines (an empty or missing text gives an
// empty field); nothing without a file.
void WriteReportScanner(std::FILE* report, const char* vendor, const char* product, const char* firmwareVersion);

// The line of one more version, by its version qualifier (1 boot code, 2 CPLD, 3 FPGA image,
// 4 FPGA host): only when the version was read and is not empty.
void WriteReportVersion(std::FILE* report, BYTE qualifier, const char* version);
