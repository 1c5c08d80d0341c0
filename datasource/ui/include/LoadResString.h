// String-table texts of the data source, from the current resource module: the language library
// when one is loaded, else the data source's own table.
#pragma once

#include <string>

#include "win32/types.h"

// The text of a string id; empty when the id does not exist.
std::string LoadResString(UINT id);
