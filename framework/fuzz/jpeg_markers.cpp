// Reads arbitrary bytes as the head of a JPEG page from the device: the frame header's sampling
// for a TIFF page, and the JFIF density written into a JFIF file.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../src/transfer_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<BYTE> head(data, data + size);
  uint16_t horizontal = 0, vertical = 0;
  if (Corvane::transfer::JpegSubsampling(head, horizontal, vertical) &&
      (horizontal == 0 || horizontal > 4 || vertical == 0 || vertical > horizontal))
    std::abort();
  const std::vector<BYTE> marked = Corvane::transfer::JfifWithDensity(head, 300.0f, 150.0f);
  // The head comes back whole: patched in place, or with an 18-byte segment behind its first two bytes.
  if (marked.size() != head.size() && marked.size() != head.size() + 18) std::abort();
  return 0;
}
