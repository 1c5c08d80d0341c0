// What the controls' tests and the program's tests share: the module registered in the current
// system root, its script written, and its record of calls read through the module's exports.
#pragma once

#include <string>
#include <vector>

#include "Lumicore.h"
#include "image.h"

namespace lumicore::test {

// Registers the five controls (the module's DllRegisterServer); false on failure.
bool RegisterControls();
// Writes the script (an ini text) into the root and names it under kLumicoreKey.
bool WriteScript(const std::string& content);
// Registers the info object and creates a File Import source in it (COM initialised).
bool RegisterSource(const std::u16string& name);
// The calls recorded by the module since the last ClearCalls, and the files printed.
std::vector<RecordedCall> Calls();
void ClearCalls();
std::string Printed();
// The 24-bit CF_DIB picture on the clipboard; an empty image when there is none.
Image ClipboardPicture();

}  // namespace lumicore::test
