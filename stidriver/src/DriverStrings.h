// The driver module's string table: the scanner status messages (ids 300 to 358).
#pragma once

#include <string>

#include "win32/modules.h"

const win32::ModuleResources& DriverResources();
// The message of a status code from the module's string table: "Unknown Error" for a code not
// in the table, an empty text when the string cannot be loaded.
std::u16string ScannerStatusMessage(HINSTANCE module, int32_t code);
