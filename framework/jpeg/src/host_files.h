// Files named by Windows paths, for the decoder's stdio source and its BMP output. The names are
// the caller's own (a TWAIN application's file, for one): an absolute host path is taken as it
// stands (MapUserPath). Neither function throws, so both may be called between libjpeg calls.
#pragma once

#include <cstdio>

namespace jpegdecode {

// fopen of the host file behind a Windows path; nullptr when it cannot be opened.
FILE* OpenHostFile(const char* windowsPath, const char* mode) noexcept;
// Removes the file behind a Windows path when it exists.
void DeleteHostFile(const char* windowsPath) noexcept;

}  // namespace jpegdecode
