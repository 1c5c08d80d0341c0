// Checks of the bitmaps a scan hands out, by outside tools (ImageMagick).
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

// A file name of its own for this process: tests run in parallel processes.
std::string ScratchPath(const std::string& name);

// What ImageMagick's identify says of a BMP: "width height depth xres yres".
std::string Identify(const std::vector<BYTE>& bmp, const std::string& name);

// Whether a BMP shows its page upright: the emulator's documents carry their label and text at
// the top and leave the bottom blank, so the top rows vary and the bottom rows do not.
bool Upright(const std::vector<BYTE>& bmp, const std::string& name);
