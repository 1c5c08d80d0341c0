// String-table texts of the data source, from the current resource module: the language library
// when one is loaded, else the data source's own table.
#pragma once

#include <string>

#include "win32/types.h"

// The text of a string id; empty when the id does not exist.
std::string LoadResString(UINT id);

// A text that is used as a format with the data source's own arguments: the language library's
// text when its conversions (and their order) are those of the data source's own text of that
// id, else the data source's own text, so that a translation can never ask for arguments that
// the caller does not pass.
std::string LoadFormatString(UINT id);

// The conversions of a format text in order, each as its '*' arguments, length and conversion
// character ("d", "ld", "*s"); a '%' that ends the text counts as a conversion of its own.
std::string FormatConversions(const std::string& format);
