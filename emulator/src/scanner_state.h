// The scanner's inner state, shared by the command handlers of the emulator's source files.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "emulator/scanner.h"

namespace emulator {

// Big-endian helpers for the wire fields.
inline uint16_t GetBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t GetBe24(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }
inline uint32_t GetBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline void PutBe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

struct FaultSlot {
  Fault fault;
  uint32_t seen = 0;
  uint32_t acted = 0;
};

// The result of a handler: a status, the in-phase and the sense it leaves pending.
struct Outcome {
  uint8_t status = kStatusGood;
  std::vector<uint8_t> data;
  // Image data: a stretch of the drawn page instead of `data` (see Reply::page).
  std::shared_ptr<const std::vector<uint8_t>> page;
  size_t pageOffset = 0;
  size_t pageLength = 0;
  Sense sense;
  size_t InSize() const { return page ? pageLength : data.size(); }
  void Truncate(size_t n) {
    if (page) {
      pageLength = std::min(pageLength, n);
    } else if (data.size() > n) {
      data.resize(n);
    }
  }
  static Outcome Good() { return {}; }
  static Outcome Data(std::vector<uint8_t> bytes) {
    Outcome o;
    o.data = std::move(bytes);
    return o;
  }
  static Outcome Check(const Sense& s) {
    Outcome o;
    o.status = kStatusCheckCondition;
    o.sense = s;
    return o;
  }
};

// What the fault script does to an image header read by the command.
struct HeaderFault {
  bool wrongSignature = false;
  bool lying = false;
  uint16_t pixels = 0;
  uint16_t lines = 0;
};

struct Command {
  Transport transport;
  std::span<const uint8_t> cdb;  // at least 16 bytes, zero-padded
  std::span<const uint8_t> dataOut;
  uint32_t allocation;  // the in-phase length the CDB announces
};

// A scan window as SET WINDOW delivered it (the multi-byte fields in host order).
struct WindowDef {
  uint8_t number = 0;  // bits 0-5 index, bit 6 back side
  uint16_t xres = 0, yres = 0;
  uint32_t ulx = 0, uly = 0, width = 0, length = 0;
  uint8_t threshold = 0;
  uint8_t composition = 0;  // 0 bilevel, 2 gray, 5 colour
  uint8_t bitsPerPixel = 0;
  bool reverse = false;
  uint8_t compression = 0;  // 0 none, 81h/82h JPEG
  uint8_t compressionArgument = 0;
  bool lengthFromPaper = false;  // byte 60 bit 6: the page ends with the paper
  bool turned = false;           // byte 61 bit 0: width and length exchanged
  bool back() const { return (number & 0x40) != 0; }
};

// One page of the sheet being scanned: its data, how much has been read, and its header.
struct Page {
  uint8_t window = 0;
  uint32_t number = 0;  // 1-based count of the pages scanned since power-on
  // The image data, shared with the scanner's other pages drawn from the same document and
  // window (it is never changed once drawn).
  std::shared_ptr<const std::vector<uint8_t>> data;
  size_t delivered = 0;
  bool done = false;
  std::vector<uint8_t> header;  // 241 bytes, big-endian fields
};

struct Scanner::State {
  Sense pending;
  bool unitAttention = false;
  bool connected = true;
  std::vector<FaultSlot> faults;
  std::vector<CommandRecord> records;

  // Job set-up.
  std::vector<WindowDef> windows;
  bool allSheets = false;
  uint8_t lastControl = 0;
  std::vector<uint8_t> clock;
  std::vector<uint8_t> multifeed;
  std::vector<uint8_t> imprinterSettings[2];
  std::vector<uint8_t> imprinterText[2];
  // The feeder and the sheet in the scanner.
  uint32_t sheetsInFeeder = 0;
  uint32_t sheetsFed = 0;       // since power-on: the number drawn on the sheet
  bool sheetLoaded = false;
  bool sheetScanned = false;
  bool sheetsInJob = false;     // a sheet was fed since the job started
  std::vector<Page> pages;      // of the last sheet scanned
  uint32_t pagesScanned = 0;
  // Colour profile reads, per side: the next piece's offset, -1 before a probe.
  int64_t profileOffset[2] = {-1, -1};
  bool attention = false;       // READ data type A4h byte 10 bit 7
  // The QLT module: its test pattern mode, its calibration and the result of its last diagnostic.
  uint8_t qltMode = 0;
  QltCalibration qlt;
  std::vector<uint8_t> diagnosticResult;
  // The version texts, and the firmware download in progress.
  std::array<std::string, 6> deviceStrings;
  FirmwareDownload download;
};

// Handlers of the command groups (one source file each).
void InitCommandSet(Scanner::State& state, const ScannerConfig& config);
// The number of the page a READ of image data asks for, 0 for every other command.
uint32_t PageOfCommand(const Scanner::State& state, const Command& command);
// Every command but TEST UNIT READY, REQUEST SENSE and INQUIRY.
Outcome HandleCommand(Scanner::State& state, const ScannerConfig& config, const Command& command,
                      const HeaderFault& headerFault);
Outcome HandleInquiry(const ScannerConfig& config, const Command& command);
std::vector<uint8_t> InquiryPage(const ScannerConfig& config, uint8_t page);
Outcome HandleRead(Scanner::State& state, const ScannerConfig& config, const Command& command,
                   const HeaderFault& headerFault);
Outcome HandleSend(Scanner::State& state, const ScannerConfig& config, const Command& command);
// The QLT module's commands: the vendor command DDh, SEND DIAGNOSTIC and RECEIVE DIAGNOSTIC
// RESULTS; and SEND of its mode (data type AEh, qualifier 8).
void InitQlt(Scanner::State& state);
Outcome HandleQlt(Scanner::State& state, const Command& command);
Outcome SendQltMode(Scanner::State& state, std::span<const uint8_t> data, uint32_t length);
// SEND of a firmware download block (data type AAh).
Outcome SendFirmware(Scanner::State& state, const Command& command, uint32_t length);
// A page while a test pattern mode is on: the grey level at a point of the paper (1/1200 inch).
uint8_t QltPatternAt(uint8_t mode, uint32_t x, uint32_t y);
// Renders the pages of a sheet for the windows listed by SCAN.
void ScanSheet(Scanner::State& state, const ScannerConfig& config, const std::vector<uint8_t>& windowList);


}  // namespace emulator
