// The scanner's side of its SCSI command set: one object per emulated scanner, shared by every
// port that reaches it. It answers each command block with a status (good, check condition,
// busy), the data of the command's in-phase and pending sense data; a fault script can change
// any answer, and every command is recorded so that tests can assert the exact bytes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emulator/sense.h"

namespace emulator {

constexpr uint8_t kStatusGood = 0x00;
constexpr uint8_t kStatusCheckCondition = 0x02;
constexpr uint8_t kStatusBusy = 0x08;
// In the command record: the device vanished before it answered.
constexpr uint8_t kNoAnswer = 0xFF;

enum class Transport : uint8_t { Usb, Scsi };

// The data phase a command block announces; the USB command block carries no length, so the
// device derives it from the CDB as a real one does.
enum class Phase : uint8_t { None, In, Out };
struct DataPhase {
  Phase phase = Phase::None;
  uint32_t length = 0;
};
DataPhase DataPhaseOf(std::span<const uint8_t> cdb);

// What a fault does to the answer of the commands it matches.
enum class FaultKind : uint8_t {
  Busy,                // status 8, the command is not carried out
  CheckCondition,      // status 2 with the given sense, the command is not carried out
  ShortData,           // the in-phase delivers at most `length` bytes
  BadStatusSignature,  // USB: the status block's signature is wrong
  StatusLength,        // USB: the status block has `length` bytes (a short or long block)
  Disconnect,          // the device vanishes (see DisconnectPoint)
  WrongHeader,         // the image header of the page comes without its signature
  LyingHeader,         // the image header claims `headerPixels` per line and `headerLines` lines
};

// When a disconnect strikes: at the command block (nothing of the command arrives), after the
// command block (the data phase never comes), or after the data phase (the status never comes).
enum class DisconnectPoint : uint8_t { AtCommand, BeforeData, BeforeStatus };

struct Fault {
  FaultKind kind = FaultKind::Busy;
  int opcode = -1;     // only commands with this operation code; -1 any command
  int dataType = -1;   // READ/SEND only: only this data type code (CDB byte 2); -1 any
  int page = -1;       // READ of image data only: only while delivering this page (1-based count)
  uint32_t skip = 0;   // matching commands let through before the fault acts
  uint32_t times = 1;  // matching commands the fault acts on
  Sense sense;         // CheckCondition
  uint32_t length = 0; // ShortData, StatusLength
  DisconnectPoint point = DisconnectPoint::AtCommand;
  uint16_t headerPixels = 0;  // LyingHeader: both pixels-per-line fields
  uint16_t headerLines = 0;   // LyingHeader: both line counts
};

// The answer of one command as the transports frame it.
struct Reply {
  uint8_t status = kStatusGood;
  std::vector<uint8_t> data;  // the in-phase
  // Image data asked for with `shareData` comes instead as a stretch of the drawn page, which
  // is never changed once drawn; `page` keeps it alive. In() is the in-phase either way.
  std::shared_ptr<const std::vector<uint8_t>> page;
  size_t pageOffset = 0;
  size_t pageLength = 0;
  std::span<const uint8_t> In() const {
    return page ? std::span<const uint8_t>(page->data() + pageOffset, pageLength) : std::span<const uint8_t>(data);
  }
  bool badStatusSignature = false;
  uint32_t statusLength = 13;
  std::optional<DisconnectPoint> disconnect;
};

// One command as the scanner received it.
struct CommandRecord {
  Transport transport = Transport::Usb;
  std::vector<uint8_t> cdb;
  std::vector<uint8_t> dataOut;
  uint32_t dataIn = 0;  // bytes delivered in the in-phase
  uint8_t status = kStatusGood;  // kNoAnswer when the device vanished before answering
  Sense sense;          // pending after the command
  uint8_t opcode() const { return cdb.empty() ? 0xFF : cdb[0]; }
};

struct ScannerConfig {
  // INQUIRY identity (padded with spaces on the wire).
  std::string vendor = "PELMO";
  std::string product = "4700";
  std::string revision = "1.02";
  bool duplex = true;               // page F1h byte 4 bit 6
  bool colour = true;               // page D0h byte 16 bit 7
  // JPEG in the scanner (page D0h byte 17 bit 5) with a choice of subsampling (byte 18 bit 7):
  // the data source then offers JPEG compression and JFIF files.
  bool jpeg = true;
  bool headerAfterFirstPiece = false;  // page D0h byte 13 bit 7
  uint8_t windowCounts = 0x11;      // page D0h byte 30: front and back window counts
  uint8_t multifeedSensors = 3;     // page F1h byte 10 bits 4-6
  bool veryLong = false;            // page F1h byte 9 bit 1: very long documents
  bool negative = false;            // page F1h byte 28 bit 0: the cameras' negative images
  bool frontImprinter = true;       // page D4h byte 4 bit 7
  bool backImprinter = false;       // page D4h byte 4 bit 4
  uint8_t imprinterTextMax = 40;    // page D4h byte 87 is this plus 1
  // Image features of page D0h, none by default: the colour dropouts (byte 21 bits 7, 6, 5: red,
  // green, blue), the sRGB camera mode (byte 22 bit 0) and the auto colour features (byte 26:
  // bit 7 small colour objects, bit 4 with bit 7 colour suppression, bit 6 background
  // saturation).
  uint8_t dropouts = 0;
  bool srgb = false;
  uint8_t autoColour = 0;
  // The imprinters' other features (page D4h): text rotations offered besides 0 degrees (byte 5:
  // bit 1 90, bit 2 180, bit 3 270), the counts of font heights and widths (bytes 7 and 8), the
  // page counter (byte 10 bit 7) with its fewest and most digits (bytes 12 and 13), and whether
  // the offset from the top of the page can be set (byte 62 bit 7, its reach in bytes 64-65).
  uint8_t imprinterRotations = 0;
  uint8_t imprinterFontHeights = 1;
  uint8_t imprinterFontWidths = 1;
  bool imprinterCounter = false;
  uint8_t counterDigitsFirst = 1;
  uint8_t counterDigitsLast = 1;
  bool imprinterOffset = false;
  // Page F1h: the largest holes and ragged edges that can be ignored, in tenths of an inch (byte 28
  // bit 1 and byte 30; 0: not offered), and whether a large skew can be allowed (byte 39 bit 6).
  uint8_t ignoreHoleTenths = 0;
  bool largeSkew = false;
  // READ data type ADh, qualifiers 0 to 5: the versions of the firmware, the boot code, the CPLD,
  // the imaging FPGA, the host FPGA and the camera interface FPGA.
  std::array<std::string, 6> deviceStrings = {"2.14.0907", "B1.05", "C1.2", "FI 2.3.1", "FH 1.4", "CI 1.1"};
  // Colour profiles (READ data type AFh); 0 for none.
  uint32_t frontProfileSize = 20000;
  uint32_t backProfileSize = 20000;
  // The feeder: sheets loaded and the seed of the synthetic documents.
  uint32_t sheets = 3;
  uint32_t seed = 1;
  // Every sheet shows the first sheet's document, drawn once and then served as it is, however
  // large (benchmarks of what the host side does with a page).
  bool sameDocument = false;
  // The paper of every sheet, 1/1200 inch (US letter by default).
  uint32_t paperWidth = 10200;
  uint32_t paperLength = 13200;
  // Page 00h: 0 for its true page length; otherwise the length byte it claims, the page padded
  // with zero codes up to 255 bytes.
  uint8_t supportedPagesClaim = 0;
  // A unit attention (power reset) is pending at power-on.
  bool powerOnReset = false;
  // What the QLT image-processing module offers, as the calibration tool reads it from bytes the
  // driver and the data source pass over: page D0h byte 14 bits 7 and 6 (front and back camera
  // calibration), page F1h byte 4 bits 1 to 3 (test patterns of the QLT module, the scanner
  // front end and the camera) and page F1h byte 5 bit 4 (the clock can be set).
  bool qltCalibration = true;
  uint8_t qltTestPatterns = 0x07;  // bit 0 QLT, bit 1 front end, bit 2 camera
  bool qltClock = true;
  // Bits set in addition in the vital product data pages, as (page, byte, bits): what the default
  // scanner does not offer (deskew, dark background detection, rotations, very long documents).
  struct PageBits {
    uint8_t page;
    uint8_t byte;
    uint8_t bits;
  };
  std::vector<PageBits> extraPageBits;
};

// A scanner with a QLT module as the calibration tool knows it: a product it names and version
// texts of at most 10 bytes for the firmware, boot code, CPLD, FPGA image and FPGA host.
ScannerConfig QltScannerConfig();

// The QLT module's test pattern modes (SEND data type AEh, qualifier 8).
constexpr uint8_t kQltModeNormal = 0x00;
constexpr uint8_t kQltModeCamera = 0x01;
constexpr uint8_t kQltModeFrontEnd = 0x02;
constexpr uint8_t kQltModeQlt = 0xFF;

// The QLT module's calibration values: slope, horizontal, vertical and width offsets (the last
// three in 1/1200 inch), and whether width adjustment is off.
struct QltCalibration {
  int32_t slope = 0;
  int32_t horizontal = 0;
  int32_t vertical = 0;
  int32_t width = 0;
  bool widthAdjustmentDisabled = false;
};

// The colour patches of every synthetic document, left to right across the chart: red, green,
// blue, cyan, magenta, yellow. Each is a rectangle on the paper (1/1200 inch from its top left
// corner); a page sampled anywhere inside one shows its colour, up to the scanner's JPEG loss.
struct ColourPatch {
  const char* name;
  uint8_t r, g, b;
  uint32_t left, top, right, bottom;  // right and bottom exclusive
  uint32_t centreX() const { return (left + right) / 2; }
  uint32_t centreY() const { return (top + bottom) / 2; }
};
const std::array<ColourPatch, 6>& ColourPatches();

// A firmware download in progress (SEND data type AAh; see firmware.cpp): the image announced by
// its first block, and what has arrived of it.
struct FirmwareDownload {
  bool active = false;
  uint8_t component = 0;
  std::string version;
  uint32_t length = 0;    // payload bytes announced
  uint32_t checksum = 0;  // their sum, modulo 2^32, as announced
  uint32_t received = 0;
  uint32_t sum = 0;
  uint16_t nextBlock = 1;
  uint32_t completed = 0;  // downloads installed since power-on
};
inline constexpr uint8_t kFirmwareDataType = 0xAA;
inline constexpr uint16_t kFirmwareBegin = 0x0000;
inline constexpr uint16_t kFirmwareEnd = 0xFFFF;
inline constexpr uint32_t kFirmwareBlockMax = 65536;
inline constexpr uint32_t kFirmwareImageMax = 4u << 20;
inline constexpr size_t kFirmwareHeaderSize = 32;

// The largest window the scanner takes, 1/1200 inch (12.25 by 40 inches, as page F1h reports it),
// and the largest page it renders.
constexpr uint32_t kMaxWindowWidth = 14700;
constexpr uint32_t kMaxWindowLength = 48000;
constexpr size_t kMaxPageBytes = 128u << 20;

class Scanner {
 public:
  explicit Scanner(ScannerConfig config = {});
  ~Scanner();
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // Carries out one command. `inLimit` bounds the in-phase (the host's buffer on the SCSI path).
  // With `shareData` image data is handed out without a copy (see Reply::page).
  Reply Execute(Transport transport, std::span<const uint8_t> cdb, std::span<const uint8_t> dataOut,
                uint32_t inLimit = UINT32_MAX, bool shareData = false);
  // The SCSI class driver's autosense: hands over the pending sense and clears it.
  Sense TakeSense();

  // Fault script.
  void AddFault(const Fault& fault);
  void ClearFaults();
  // Makes the next command of any kind answer with this sense (a sense triple on demand).
  void QueueCheckCondition(const Sense& sense) {
    Fault f;
    f.kind = FaultKind::CheckCondition;
    f.sense = sense;
    AddFault(f);
  }
  void QueueBusy(uint32_t answers) {
    Fault f;
    f.kind = FaultKind::Busy;
    f.times = answers;
    AddFault(f);
  }

  // The device's presence: a disconnect fault clears it; every port I/O fails while it is clear.
  bool Connected() const;
  void Disconnect();
  void Reconnect();

  // The record of every command received.
  std::vector<CommandRecord> Commands() const;
  void ClearCommands();

  Sense PendingSense() const;

  // The feeder: sheets put in, and sheets still there.
  void LoadSheets(uint32_t sheets);
  // The feeder holds exactly `sheets` sheets.
  void SetSheetsInFeeder(uint32_t sheets);
  uint32_t SheetsInFeeder() const;
  // The attention flag the scanner reports in its status flags (READ data type A4h).
  void SetAttention(bool on);
  // The QLT module's state: its test pattern mode and its calibration.
  uint8_t QltMode() const;
  QltCalibration QltState() const;
  // The version texts the scanner reports (READ data type ADh, qualifiers 0 to 5): the
  // configuration's, until a firmware download replaces one.
  std::array<std::string, 6> DeviceStrings() const;
  FirmwareDownload Download() const;
  const ScannerConfig& config() const { return config_; }

  struct State;

 private:
  ScannerConfig config_;
  mutable std::mutex lock_;
  State* state_;
};

}  // namespace emulator
