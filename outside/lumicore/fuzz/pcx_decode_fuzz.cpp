// The PCX reader on any bytes: it never crashes, and a picture it accepts has the pixels its size
// says.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumicore::Image image;
  std::string error;
  if (!lumicore::DecodePcx(data, size, &image, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (image.width <= 0 || image.height <= 0 ||
      image.rgb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3)
    std::abort();
  return 0;
}
