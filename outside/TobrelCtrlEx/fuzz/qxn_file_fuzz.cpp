// The firmware file reader on any bytes: it never reads outside them, and what it accepts it
// writes back byte for byte.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "qxn_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  qxn::FirmwareImage image;
  if (qxn::ParseFirmware(bytes, &image) != qxn::ReadResult::Ok) return 0;
  const std::vector<uint8_t> again = qxn::BuildFirmware(image);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  return 0;
}
