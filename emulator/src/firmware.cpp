// The firmware download: SEND (2Ah) with data type AAh. The data type qualifier (CDB bytes 4-5)
// says what the block is:
//   0000h  the first block, 32 bytes: "QXNW", the component id (0 to 5), three zero bytes, the
//          version text (16 bytes, printable, NUL-padded), the image length (1 to 4 MiB) and the
//          sum of the image's bytes modulo 2^32 (both big-endian). It starts a download anew.
//   0001h  the image itself, in blocks of at most 64 KiB numbered from 1 in order, never more
//   ...    than the length announced.
//   FFFFh  the end, with no data: the scanner checks that the whole image arrived and adds up,
//          writes it to its flash and from then on reports the new version for the component.
// A block out of turn, or any block without a download started, ends with the sense of an
// invalid sequence and drops the download; an image that does not add up, with the checksum
// sense. Nothing of a failed download is kept.
#include <cstring>

#include "scanner_state.h"

namespace emulator {

namespace {

Outcome Refuse(Scanner::State& s, const Sense& why) {
  const uint32_t completed = s.download.completed;
  s.download = FirmwareDownload{};
  s.download.completed = completed;
  return Outcome::Check(why);
}

Outcome Begin(Scanner::State& s, std::span<const uint8_t> d, uint32_t length) {
  if (length != kFirmwareHeaderSize || std::memcmp(d.data(), "QXNW", 4) != 0 || d[4] > 5 || d[5] || d[6] || d[7])
    return Refuse(s, sense::InvalidParameter());
  size_t textLength = 0;
  while (textLength < 16 && d[8 + textLength] != 0) ++textLength;
  if (textLength == 0) return Refuse(s, sense::InvalidParameter());
  for (size_t i = 0; i < 16; ++i) {
    const uint8_t c = d[8 + i];
    if (i < textLength ? (c < 0x20 || c > 0x7E) : c != 0) return Refuse(s, sense::InvalidParameter());
  }
  const uint32_t imageLength = GetBe32(d.data() + 24);
  if (imageLength == 0 || imageLength > kFirmwareImageMax) return Refuse(s, sense::InvalidParameter());
  FirmwareDownload& f = s.download;
  f.active = true;
  f.component = d[4];
  f.version.assign(reinterpret_cast<const char*>(d.data() + 8), textLength);
  f.length = imageLength;
  f.checksum = GetBe32(d.data() + 28);
  f.received = 0;
  f.sum = 0;
  f.nextBlock = 1;
  return Outcome::Good();
}

Outcome Block(Scanner::State& s, uint16_t number, std::span<const uint8_t> d, uint32_t length) {
  FirmwareDownload& f = s.download;
  if (!f.active || number != f.nextBlock) return Refuse(s, sense::InvalidSequence());
  if (length == 0 || length > kFirmwareBlockMax || length > f.length - f.received)
    return Refuse(s, sense::InvalidParameter());
  for (uint32_t i = 0; i < length; ++i) f.sum += d[i];
  f.received += length;
  ++f.nextBlock;
  return Outcome::Good();
}

Outcome End(Scanner::State& s, uint32_t length) {
  FirmwareDownload& f = s.download;
  if (!f.active || length != 0 || f.received != f.length) return Refuse(s, sense::InvalidSequence());
  if (f.sum != f.checksum) return Refuse(s, sense::FirmwareChecksum());
  s.deviceStrings[f.component] = f.version;
  const uint32_t completed = f.completed + 1;
  f = FirmwareDownload{};
  f.completed = completed;
  return Outcome::Good();
}

}  // namespace

Outcome SendFirmware(Scanner::State& s, const Command& c, uint32_t length) {
  const uint16_t qualifier = GetBe16(c.cdb.data() + 4);
  const std::span<const uint8_t> d = c.dataOut.first(length);
  if (qualifier == kFirmwareBegin) return Begin(s, d, length);
  if (qualifier == kFirmwareEnd) return End(s, length);
  return Block(s, qualifier, d, length);
}

}  // namespace emulator
