// mkqxn COMPONENT VERSION FILE [--size BYTES]
// Writes a firmware file for the firmware-update component: the image of component COMPONENT
// (0 main firmware, 1 boot code, 2 CPLD, 3 imaging FPGA, 4 host FPGA, 5 camera interface FPGA)
// with the version text VERSION, and a payload of BYTES bytes (65536 unless given) made from the
// two. Exits 0 when the file is written, 1 when it cannot be, 2 for a bad command line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qxn_file.h"

namespace {

int Usage(const char* why) {
  std::fprintf(stderr, "mkqxn: %s\nusage: mkqxn COMPONENT VERSION FILE [--size BYTES]\n", why);
  return 2;
}

bool ParseNumber(const char* text, unsigned long max, unsigned long* value) {
  if (!text || !*text || *text == '-') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 10);
  if (errno || *end || v > max) return false;
  *value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) return Usage("wrong number of arguments");
  unsigned long component = 0, size = 65536;
  if (!ParseNumber(argv[1], qxn::kComponentCount - 1, &component)) return Usage("COMPONENT is a number from 0 to 5");
  if (argc == 6 && (std::strcmp(argv[4], "--size") != 0 || !ParseNumber(argv[5], qxn::kMaxPayload, &size) || size == 0))
    return Usage("--size takes a number of bytes from 1 to 4194304");
  qxn::FirmwareImage image;
  image.component = static_cast<uint8_t>(component);
  image.version = argv[2];
  image.payload.resize(size);
  uint32_t seed =
      qxn::Crc32({reinterpret_cast<const uint8_t*>(image.version.data()), image.version.size()}, image.component);
  for (uint8_t& b : image.payload) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  const std::vector<uint8_t> bytes = qxn::BuildFirmware(image);
  if (bytes.empty()) return Usage("VERSION is 1 to 16 printable ASCII characters");
  std::FILE* file = std::fopen(argv[3], "wb");
  if (!file) {
    std::fprintf(stderr, "mkqxn: cannot create %s: %s\n", argv[3], std::strerror(errno));
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "mkqxn: cannot write %s\n", argv[3]);
    std::remove(argv[3]);
    return 1;
  }
  std::printf("%s: component %lu, version %s, %lu bytes of firmware\n", argv[3], component, argv[2], size);
  return 0;
}
