#include "qxn_file.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace qxn {

namespace {

std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

uint32_t GetLe32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool ValidVersion(const std::string& version) {
  if (version.empty() || version.size() > kVersionField) return false;
  for (char c : version)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  crc = ~crc;
  for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

ReadResult ParseFirmware(std::span<const uint8_t> bytes, FirmwareImage* image) {
  if (bytes.size() < kHeaderSize + 1 + kChecksumSize || bytes.size() > kMaxFileSize) return ReadResult::Corrupt;
  const uint8_t* h = bytes.data();
  if (std::memcmp(h, kMagic, sizeof kMagic) != 0 || h[4] != kContainerVersion || h[5] >= kComponentCount || h[6] != 0 ||
      h[7] != 0)
    return ReadResult::Corrupt;
  // The version text: printable characters, then nothing but NULs.
  size_t length = 0;
  while (length < kVersionField && h[8 + length] != 0) ++length;
  for (size_t i = length; i < kVersionField; ++i)
    if (h[8 + i] != 0) return ReadResult::Corrupt;
  std::string version(reinterpret_cast<const char*>(h + 8), length);
  if (!ValidVersion(version)) return ReadResult::Corrupt;
  const uint32_t payload = GetLe32(h + 24);
  if (payload == 0 || payload > kMaxPayload || bytes.size() != kHeaderSize + payload + kChecksumSize)
    return ReadResult::Corrupt;
  const size_t checked = kHeaderSize + payload;
  if (Crc32(bytes.first(checked)) != GetLe32(h + checked)) return ReadResult::Checksum;
  if (image) {
    image->component = h[5];
    image->version = std::move(version);
    image->payload.assign(h + kHeaderSize, h + checked);
  }
  return ReadResult::Ok;
}

ReadResult ReadFirmwareFile(const std::string& path, FirmwareImage* image) {
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!file) return ReadResult::CannotOpen;
  // One byte more than the largest file: a longer file is refused without reading it all.
  std::vector<uint8_t> bytes(kMaxFileSize + 1);
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return ReadResult::CannotOpen;
  bytes.resize(got);
  return ParseFirmware(bytes, image);
}

std::vector<uint8_t> BuildFirmware(const FirmwareImage& image) {
  if (image.component >= kComponentCount || !ValidVersion(image.version) || image.payload.empty() ||
      image.payload.size() > kMaxPayload)
    return {};
  std::vector<uint8_t> bytes(kHeaderSize + image.payload.size() + kChecksumSize, 0);
  std::memcpy(bytes.data(), kMagic, sizeof kMagic);
  bytes[4] = kContainerVersion;
  bytes[5] = image.component;
  std::memcpy(bytes.data() + 8, image.version.data(), image.version.size());
  PutLe32(bytes.data() + 24, static_cast<uint32_t>(image.payload.size()));
  std::memcpy(bytes.data() + kHeaderSize, image.payload.data(), image.payload.size());
  const size_t checked = kHeaderSize + image.payload.size();
  PutLe32(bytes.data() + checked, Crc32(std::span<const uint8_t>(bytes).first(checked)));
  return bytes;
}

}  // namespace qxn
