// The English texts of the driver's WIA events and command (string ids 200 to 207), for the
// module's string table.
#pragma once

#include <vector>

#include "win32/modules.h"

void AppendWiaDriverStrings(std::vector<win32::StringEntry>& strings);
