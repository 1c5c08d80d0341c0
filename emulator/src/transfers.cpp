// READ and SEND: status flags, device strings, colour profiles, image headers and image data;
// the clock, the multifeed settings and the imprinter settings and texts.
#include <algorithm>
#include <cstring>

#include "scanner_state.h"

namespace emulator {

namespace {

constexpr uint32_t kProfilePiece = 8192;
constexpr uint32_t kProfilePieceHeader = 8;

uint32_t ProfileSize(const ScannerConfig& c, int side) { return side == 0 ? c.frontProfileSize : c.backProfileSize; }

// A colour profile as the scanner stores it: an ICC-style head and a pattern from the side.
uint8_t ProfileByte(uint32_t size, int side, uint32_t i) {
  static const uint8_t head[40] = {0, 0, 0, 0, 'Q', 'X', 'N', 'P', 2, 0x10, 0, 0, 's', 'c', 'n', 'r',
                                   'R', 'G', 'B', ' ', 'X', 'Y', 'Z', ' ', 7, 0xE0, 0, 1, 0, 1, 0, 0,
                                   0, 0, 0, 0, 'a', 'c', 's', 'p'};
  if (i < 4) return static_cast<uint8_t>(size >> (24 - 8 * i));
  if (i < sizeof head) return head[i];
  return static_cast<uint8_t>((i * 31 + side * 101) ^ (i >> 8));
}

Outcome StatusFlags(const Scanner::State& s) {
  std::vector<uint8_t> d(32, 0);
  d[0] = 0x1F;
  if (s.sheetsInFeeder > 0) d[4] |= 0x80;  // paper in the feeder
  if (s.attention) d[10] |= 0x80;
  return Outcome::Data(std::move(d));
}

Outcome DeviceString(const Scanner::State& s, uint8_t qualifier) {
  if (qualifier > 5) return Outcome::Check(sense::InvalidField());
  const std::string& text = s.deviceStrings[qualifier];
  return Outcome::Data(std::vector<uint8_t>(text.begin(), text.end()));
}

Outcome Profile(Scanner::State& s, const ScannerConfig& c, const Command& cmd) {
  const uint8_t selector = cmd.cdb[4];
  const int side = (selector & 0x80) ? 1 : 0;
  const uint32_t size = ProfileSize(c, side);
  if (side == 1 && !c.duplex) return Outcome::Check(sense::InvalidField());
  if (selector & 0x40) {  // the probe: the profile's size and piece size
    if (size == 0) return Outcome::Check(sense::InvalidField());
    s.profileOffset[side] = 0;
    std::vector<uint8_t> d(8, 0);
    PutBe32(d.data(), size);
    PutBe16(d.data() + 4, kProfilePiece);
    return Outcome::Data(std::move(d));
  }
  if (s.profileOffset[side] < 0 || size == 0) return Outcome::Check(sense::InvalidSequence());
  const uint32_t offset = static_cast<uint32_t>(s.profileOffset[side]);
  const uint32_t asked = cmd.allocation;
  if (asked <= kProfilePieceHeader) return Outcome::Check(sense::InvalidField());
  const uint32_t chunk = std::min(size - offset, asked - kProfilePieceHeader);
  std::vector<uint8_t> d(kProfilePieceHeader + chunk, 0);
  std::memcpy(d.data(), "QXNP", 4);
  PutBe16(d.data() + 4, static_cast<uint16_t>(offset / (asked - kProfilePieceHeader)));
  PutBe16(d.data() + 6, static_cast<uint16_t>(chunk));
  for (uint32_t i = 0; i < chunk; ++i) d[kProfilePieceHeader + i] = ProfileByte(size, side, offset + i);
  s.profileOffset[side] = offset + chunk;
  if (offset + chunk < size) return Outcome::Data(std::move(d));
  // The last piece ends with a check condition whose sense carries the residue.
  s.profileOffset[side] = -1;
  Outcome o = Outcome::Check(Sense::EndOfPage(asked - static_cast<uint32_t>(d.size())));
  o.data = std::move(d);
  return o;
}

Page* FindPage(Scanner::State& s, uint8_t window) {
  for (Page& p : s.pages)
    if (p.window == window) return &p;
  return nullptr;
}

Outcome ImageHeader(Scanner::State& s, const Command& c, const HeaderFault& fault) {
  Page* page = FindPage(s, c.cdb[5]);
  if (!page) return Outcome::Check(sense::InvalidSequence());
  std::vector<uint8_t> header = page->header;
  if (fault.wrongSignature) std::memcpy(header.data(), "XXXX", 4);
  if (fault.lying) {
    PutBe16(&header[21], fault.pixels);
    PutBe16(&header[25], fault.pixels);
    PutBe16(&header[23], fault.lines);
    PutBe16(&header[27], fault.lines);
  }
  return Outcome::Data(std::move(header));
}

Outcome ImageData(Scanner::State& s, const Command& c) {
  Page* page = FindPage(s, c.cdb[5]);
  if (!page) return Outcome::Check(sense::InvalidSequence());
  const uint32_t asked = c.allocation;
  const size_t left = page->data->size() - page->delivered;
  const size_t n = std::min<size_t>(left, asked);
  Outcome o;
  o.page = page->data;
  o.pageOffset = page->delivered;
  o.pageLength = n;
  page->delivered += n;
  if (n == asked) return o;
  // The page ends within this READ: end of medium with the residue.
  page->done = true;
  o.status = kStatusCheckCondition;
  o.sense = Sense::EndOfPage(asked - static_cast<uint32_t>(n));
  if (std::all_of(s.pages.begin(), s.pages.end(), [](const Page& p) { return p.done; })) {
    s.sheetLoaded = false;  // the sheet leaves the scanner
  }
  return o;
}

}  // namespace

Outcome HandleRead(Scanner::State& s, const ScannerConfig& config, const Command& c, const HeaderFault& headerFault) {
  switch (c.cdb[2]) {
    case 0x00:
      return ImageData(s, c);
    case 0x01:
      return ImageHeader(s, c, headerFault);
    case 0xA4:
      return StatusFlags(s);
    case 0xAD:
      return DeviceString(s, c.cdb[5]);
    case 0xAF:
      return Profile(s, config, c);
    default:
      return Outcome::Check(sense::InvalidField());
  }
}

Outcome HandleSend(Scanner::State& s, const ScannerConfig& config, const Command& c) {
  const uint32_t length = GetBe24(c.cdb.data() + 6);
  const auto& d = c.dataOut;
  if (d.size() < length) return Outcome::Check(sense::InvalidParameter());
  switch (c.cdb[2]) {
    case 0xAE:
      if (c.cdb[5] == 1) {  // the clock
        if (length != 7 || d[1] < 1 || d[1] > 12 || d[2] < 1 || d[2] > 31 || d[3] > 23 || d[4] > 59 || d[5] > 60 ||
            d[6] > 6)
          return Outcome::Check(sense::InvalidParameter());
        s.clock.assign(d.begin(), d.begin() + 7);
        return Outcome::Good();
      }
      if (c.cdb[5] == 2) {  // multifeed detection
        if (length < 5 || d[3] > 7 || length != 5u + 7u * d[3]) return Outcome::Check(sense::InvalidParameter());
        s.multifeed.assign(d.begin(), d.begin() + length);
        return Outcome::Good();
      }
      if (c.cdb[5] == 8) return SendQltMode(s, d, length);
      return Outcome::Check(sense::InvalidField());
    case kFirmwareDataType:
      return SendFirmware(s, c, length);
    case 0xEC:
    case 0xED: {
      const uint8_t sideCode = c.cdb[4];
      if (sideCode != 1 && sideCode != 4) return Outcome::Check(sense::InvalidField());
      const int side = sideCode == 4 ? 1 : 0;
      if (!(side == 0 ? config.frontImprinter : config.backImprinter)) return Outcome::Check(Sense::Triple(4, 0x80, 0x10));
      if (c.cdb[2] == 0xEC) {
        if (length != 76 || d[0] != sideCode) return Outcome::Check(sense::InvalidParameter());
        s.imprinterSettings[side].assign(d.begin(), d.begin() + 76);
        return Outcome::Good();
      }
      if (length < 5 || d[0] != sideCode || d[2] + 5u != length || d[2] > config.imprinterTextMax + 1u)
        return Outcome::Check(sense::InvalidParameter());
      s.imprinterText[side].assign(d.begin() + 4, d.begin() + 4 + d[2]);
      return Outcome::Good();
    }
    default:
      return Outcome::Check(sense::InvalidField());
  }
}

}  // namespace emulator
