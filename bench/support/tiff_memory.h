// A TIFF file in memory for the benchmarks' libtiff anchors: libtiff writes through client
// callbacks into a growing byte vector instead of a file.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <vector>

namespace bench {

struct MemoryFile {
  std::vector<uint8_t> bytes;
  uint64_t position = 0;
};

// Opens `file` for writing with libtiff (mode "wl"); close it with TIFFClose.
TIFF* OpenMemoryTiff(MemoryFile* file);

}  // namespace bench
