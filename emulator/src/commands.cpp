// The scanner's job commands: MODE SELECT page 27h, SET WINDOW, OBJECT POSITION and SCAN.
#include <algorithm>
#include <optional>

#include "Escape/EscapeRecords.h"
#include "scanner_state.h"

namespace emulator {

namespace {

using Escape::ScanWindowRecord;
constexpr size_t kWindowSize = sizeof(ScanWindowRecord);

// The window descriptor as SET WINDOW carries it: the record's layout with its multi-byte fields
// big-endian.
bool ParseWindow(const uint8_t* w, const ScannerConfig& config, WindowDef* out) {
  WindowDef d;
  d.number = w[offsetof(ScanWindowRecord, number)];
  d.xres = GetBe16(w + offsetof(ScanWindowRecord, xResolution));
  d.yres = GetBe16(w + offsetof(ScanWindowRecord, yResolution));
  d.ulx = GetBe32(w + offsetof(ScanWindowRecord, upperLeftX));
  d.uly = GetBe32(w + offsetof(ScanWindowRecord, upperLeftY));
  d.width = GetBe32(w + offsetof(ScanWindowRecord, width));
  d.length = GetBe32(w + offsetof(ScanWindowRecord, length));
  d.threshold = w[offsetof(ScanWindowRecord, threshold)];
  d.composition = w[offsetof(ScanWindowRecord, composition)];
  d.bitsPerPixel = w[offsetof(ScanWindowRecord, bitsPerPixel)];
  d.reverse = (w[offsetof(ScanWindowRecord, reverseAndPadding)] & 0x80) != 0;
  d.compression = w[offsetof(ScanWindowRecord, compression)];
  d.compressionArgument = w[offsetof(ScanWindowRecord, compressionArgument)];
  d.lengthFromPaper = (w[offsetof(ScanWindowRecord, cropping)] & 0x40) != 0;
  d.turned = (w[offsetof(ScanWindowRecord, deskewRotation)] & 0x01) != 0;
  if (d.number & 0x80) return false;
  if (d.back() && !config.duplex) return false;
  // Colour windows give the bits of one sample (8), as both the data source and the driver send
  // them; the full pixel depth (24) is taken as well.
  const bool pixelOk = (d.composition == 0 && d.bitsPerPixel == 1) || (d.composition == 2 && d.bitsPerPixel == 8) ||
                       (d.composition == 5 && (d.bitsPerPixel == 8 || d.bitsPerPixel == 24) && config.colour);
  if (!pixelOk) return false;
  if (d.xres < 50 || d.xres > 1200 || d.yres < 50 || d.yres > 1200) return false;
  if (d.width == 0 || d.length == 0 || d.ulx >= kMaxWindowWidth || d.uly >= kMaxWindowLength ||
      d.width > kMaxWindowWidth - d.ulx || d.length > kMaxWindowLength - d.uly)
    return false;
  if (d.compression != 0 && d.compression != 0x81 && d.compression != 0x82) return false;
  uint64_t pixels = uint64_t{d.width} * d.xres / 1200 * (uint64_t{d.length} * d.yres / 1200);
  if (pixels * (d.composition == 5 ? 3 : 1) > kMaxPageBytes) return false;
  *out = d;
  return true;
}

Outcome ModeSelect(Scanner::State& s, const Command& c) {
  const auto& d = c.dataOut;
  if (c.cdb[4] != 9 || d.size() < 9 || d[4] != 0x27 || d[5] != 3) return Outcome::Check(sense::InvalidParameter());
  const uint8_t control = d[7];
  switch (control) {
    case 0x20:  // stop feeding
      break;
    case 0x80:  // end the job: the sheet in the scanner goes out
      s.sheetLoaded = false;
      s.sheetScanned = false;
      s.sheetsInJob = false;
      s.pages.clear();
      break;
    case 0x40:  // a job over every sheet in the feeder
    case 0x00:  // a job whose sheets the host counts
      s.allSheets = control == 0x40;
      s.sheetsInJob = false;
      break;
    default:
      return Outcome::Check(sense::InvalidParameter());
  }
  s.lastControl = control;
  return Outcome::Good();
}

Outcome SetWindow(Scanner::State& s, const ScannerConfig& config, const Command& c) {
  const auto& d = c.dataOut;
  uint32_t length = GetBe24(c.cdb.data() + 6);
  if (d.size() < length || length < 8 + kWindowSize || (length - 8) % kWindowSize != 0 ||
      GetBe16(d.data() + 6) != kWindowSize)
    return Outcome::Check(sense::InvalidParameter());
  std::vector<WindowDef> windows;
  for (size_t off = 8; off < length; off += kWindowSize) {
    WindowDef w;
    if (!ParseWindow(d.data() + off, config, &w)) return Outcome::Check(sense::InvalidParameter());
    for (const WindowDef& other : windows)
      if (other.number == w.number) return Outcome::Check(sense::InvalidParameter());
    windows.push_back(w);
  }
  s.windows = std::move(windows);
  return Outcome::Good();
}

// Draws a sheet from the feeder into the scan position.
std::optional<Sense> Feed(Scanner::State& s) {
  if (s.sheetsInFeeder == 0) return s.sheetsInJob ? sense::EndOfJob() : sense::PaperEmpty();
  --s.sheetsInFeeder;
  ++s.sheetsFed;
  s.sheetLoaded = true;
  s.sheetScanned = false;
  s.sheetsInJob = true;
  return std::nullopt;
}

Outcome ObjectPosition(Scanner::State& s, const Command& c) {
  if (c.cdb[1] == 0x01) {
    if (s.sheetLoaded && !s.sheetScanned) return Outcome::Good();
    if (auto problem = Feed(s)) return Outcome::Check(*problem);
    return Outcome::Good();
  }
  // Any other position puts the sheet out.
  s.sheetLoaded = false;
  s.sheetScanned = false;
  return Outcome::Good();
}

Outcome Scan(Scanner::State& s, const ScannerConfig& config, const Command& c) {
  if (s.windows.empty()) return Outcome::Check(sense::InvalidSequence());
  std::vector<uint8_t> list;
  for (size_t i = 0; i < c.cdb[4] && i < c.dataOut.size(); ++i) {
    uint8_t w = c.dataOut[i];
    if (w == 0xFF) continue;
    bool known = std::any_of(s.windows.begin(), s.windows.end(), [&](const WindowDef& d) { return d.number == w; });
    if (!known || std::find(list.begin(), list.end(), w) != list.end()) return Outcome::Check(sense::InvalidParameter());
    list.push_back(w);
  }
  if (list.empty()) return Outcome::Check(sense::InvalidParameter());
  if (!s.sheetLoaded || s.sheetScanned) {
    if (auto problem = Feed(s)) return Outcome::Check(*problem);
  }
  ScanSheet(s, config, list);
  s.sheetScanned = true;
  return Outcome::Good();
}

}  // namespace

void InitCommandSet(Scanner::State& state, const ScannerConfig& config) {
  state.sheetsInFeeder = config.sheets;
  state.deviceStrings = config.deviceStrings;
  InitQlt(state);
}

uint32_t PageOfCommand(const Scanner::State& state, const Command& command) {
  if (command.cdb[0] != 0x28 || command.cdb[2] != 0x00) return 0;
  for (const Page& p : state.pages)
    if (p.window == command.cdb[5]) return p.number;
  return 0;
}

Outcome HandleCommand(Scanner::State& state, const ScannerConfig& config, const Command& command,
                      const HeaderFault& headerFault) {
  switch (command.cdb[0]) {
    case 0x15:
      return ModeSelect(state, command);
    case 0x24:
      return SetWindow(state, config, command);
    case 0x31:
      return ObjectPosition(state, command);
    case 0x1B:
      return Scan(state, config, command);
    case 0x28:
      return HandleRead(state, config, command, headerFault);
    case 0x2A:
      return HandleSend(state, config, command);
    case 0xDD:
    case 0x1D:
    case 0x1C:
      return HandleQlt(state, command);
    default:
      return Outcome::Check(sense::InvalidCommand());
  }
}

}  // namespace emulator
