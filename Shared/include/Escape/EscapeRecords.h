// The escape protocol between the data source and the still-image driver: the escape codes of
// IStiUSD::Escape and their byte-packed records. Multi-byte fields are little-endian (host order
// on every supported host), the records carry no pointers and are the same in 32- and 64-bit
// builds. Read and write fields through the Load/Store helpers when a record sits at an
// arbitrary offset in a buffer.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the escape records are little-endian");

namespace Escape {

enum EscapeCode : uint32_t {
  RawCommand = 1,
  GetScannerCaps = 2,
  GetScannerSettings = 3,
  SetScannerSettings = 4,
  Scan = 5,
  GetImage = 6,
  GetImageHeader = 7,
  GetScannerStatus = 8,
  GetICC = 9,
};

// The value IStiUSD::Escape returns while a scan session is active (not an HRESULT).
constexpr int32_t kSessionActive = 776;

template <class T>
inline T Load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
inline void Store(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

#pragma pack(push, 1)

// Input of codes 5, 6, 8 and 9.
struct EscapeParamBlock {
  uint16_t reserved;  // read by nobody (the data source puts 3 there for code 8)
  uint8_t param;      // scan mode, window number, status kind or side
};
static_assert(sizeof(EscapeParamBlock) == 3);
static_assert(offsetof(EscapeParamBlock, param) == 2);

// Input of code 1: this head, then the data to write.
struct RawCommandBlock {
  uint8_t reserved0[2];
  uint8_t direction;  // 0 data from the device, anything else data to the device
  uint8_t reserved3[5];
  uint8_t cdb[12];
  uint32_t cdbLength;
  uint32_t timeoutMs;  // USB only; 0 means 10 ms
  uint32_t dataLength;
};
static_assert(sizeof(RawCommandBlock) == 32);
static_assert(offsetof(RawCommandBlock, direction) == 2);
static_assert(offsetof(RawCommandBlock, cdb) == 8);
static_assert(offsetof(RawCommandBlock, cdbLength) == 20);
static_assert(offsetof(RawCommandBlock, timeoutMs) == 24);
static_assert(offsetof(RawCommandBlock, dataLength) == 28);

// Output of code 1: this head, then the data read.
struct RawCommandReply {
  uint8_t reserved0[8];
  int32_t result;  // the command's DeviceResult: 0, 2 or 8
  uint8_t reserved12[4];
};
static_assert(sizeof(RawCommandReply) == 16);
static_assert(offsetof(RawCommandReply, result) == 8);

// Output of code 2: this head, then nine NUL-terminated UTF-16 strings back to back.
struct ScannerCapsBlock {
  uint16_t size;  // kScannerCapsFixedSize
  uint8_t pageD0[64];
  uint8_t pageF1[56];
  uint8_t pageD4[255];
  uint16_t stringBytes;  // what all nine strings need, terminators included
};
static_assert(sizeof(ScannerCapsBlock) == 379);
static_assert(offsetof(ScannerCapsBlock, pageD0) == 2);
static_assert(offsetof(ScannerCapsBlock, pageF1) == 66);
static_assert(offsetof(ScannerCapsBlock, pageD4) == 122);
static_assert(offsetof(ScannerCapsBlock, stringBytes) == 377);
constexpr uint32_t kScannerCapsFixedSize = 381;
constexpr uint32_t kScannerCapsStringCount = 9;

// The bytes of the three pages that the driver or the data source interprets, as offsets in
// ScannerCapsBlock (the page and its own byte number beside each). Multi-byte values are in host
// order. PageByte gives a byte's place in its own page, for a side that keeps the pages apart.
namespace Caps {
constexpr size_t kD0 = offsetof(ScannerCapsBlock, pageD0);
constexpr size_t kF1 = offsetof(ScannerCapsBlock, pageF1);
constexpr size_t kD4 = offsetof(ScannerCapsBlock, pageD4);
constexpr size_t kAutoDeskew = kD0 + 5;         // bit 7 automatic deskew
constexpr size_t kImageHeaderFirst = kD0 + 13;  // bit 7 image header after a page's first piece
constexpr size_t kRotations = kD0 + 12;         // bits 2, 1, 0: rotation by 90, 180, 270
constexpr size_t kDarkDocument = kD0 + 14;      // bit 3 dark-document detection
constexpr size_t kColour = kD0 + 16;            // bit 7 colour
constexpr size_t kJpeg = kD0 + 17;              // bit 5 scanner JPEG
constexpr size_t kProfileOptions = kD0 + 18;    // bit 0 colour profile, bit 7 JPEG subsampling
constexpr size_t kDropoutColours = kD0 + 21;    // bits 7, 6, 5: red, green, blue dropout
constexpr size_t kCameraModes = kD0 + 22;       // bit 0 camera mode 1
constexpr size_t kColourDetection = kD0 + 26;   // bit 7 small objects, 7 and 4 suppression, 6 saturation
constexpr size_t kWindowCounts = kD0 + 30;      // a window count in each nibble
constexpr size_t kDuplex = kF1 + 4;             // bit 6 the back camera
constexpr size_t kVeryLong = kF1 + 9;           // bit 1 very-long-document detection
constexpr size_t kMultifeedSensors = kF1 + 10;  // bits 4-6 number of multifeed sensors
constexpr size_t kAutoFeedSwitch = kF1 + 11;    // mask 28h automatic feeding can be switched
constexpr size_t kMaxWidth = kF1 + 12;          // uint32 widest scan, 1/1200 inch
constexpr size_t kCameraOptions = kF1 + 28;     // bit 0 camera negative, bit 1 hole ignoring
constexpr size_t kLargestHole = kF1 + 30;       // largest hole ignored, tenths of an inch
constexpr size_t kHighSkew = kF1 + 39;          // bit 6 high-skew detection
constexpr size_t kResolutionsHigh = kF1 + 40;   // bits 0-3: 500, 600, 960, 1200 dpi
constexpr size_t kResolutionsLow = kF1 + 41;    // bits 0-7: 75, 100, 150, 200, 240, 300, 400, 480 dpi
constexpr size_t kImprinters = kD4 + 4;         // bit 7 front imprinter, bit 4 back imprinter
constexpr size_t kImprintRotations = kD4 + 5;   // bits 1, 2, 3: 90, 180, 270
constexpr size_t kImprinterFonts = kD4 + 6;     // counts
constexpr size_t kImprinterSizes = kD4 + 7;
constexpr size_t kImprinterSpacings = kD4 + 8;
constexpr size_t kImprinterCounter = kD4 + 10;  // bit 7 the counter can be switched on
constexpr size_t kCounterDigitsMin = kD4 + 12;
constexpr size_t kCounterDigitsMax = kD4 + 13;
constexpr size_t kCounterSteps = kD4 + 18;       // uint16
constexpr size_t kImprintTimeDate = kD4 + 60;    // uint16
constexpr size_t kImprintOffset = kD4 + 62;      // bit 7 vertical imprint offset
constexpr size_t kImprintOffsetMax = kD4 + 64;   // uint16, 1/1200 inch
constexpr size_t kImprinterCapacity = kD4 + 87;  // longest imprinter text plus one
// A block byte's place in its own page.
constexpr size_t PageByte(size_t blockOffset) {
  return blockOffset >= kD4 ? blockOffset - kD4 : blockOffset >= kF1 ? blockOffset - kF1 : blockOffset - kD0;
}
}  // namespace Caps
static_assert(Caps::kDuplex == 70 && Caps::kMaxWidth == 78 && Caps::kImprinters == 126);
static_assert(Caps::kCounterSteps == 140 && Caps::kImprintTimeDate == 182 && Caps::kImprinterCapacity == 209);
static_assert(Caps::PageByte(Caps::kDuplex) == 4 && Caps::PageByte(Caps::kColour) == 16);

// The imprinter settings of one side (SEND data type ECh).
struct SideSettingsBlock {
  uint8_t sideCode;   // 1 front, 4 back
  uint8_t printerOn;  // 80h the imprinter prints
  uint8_t font;
  uint8_t fontSize;
  uint8_t rotation;  // 1 for 0 degrees, 2 for 90, 4 for 180, 8 for 270
  uint8_t spacing;
  uint8_t counterOn;  // 80h the counter is printed
  uint8_t bytes7[2];
  uint8_t counterDigits;
  uint8_t bytes10[2];
  uint16_t counterStep;
  uint8_t bytes14[4];
  uint32_t counterStart;
  uint32_t dword22;
  uint8_t bytes26[8];
  uint16_t word34;
  uint8_t bytes36[4];
  uint32_t dword40;
  uint32_t dword44;
  uint8_t bytes48[8];
  uint16_t word56;
  uint8_t bytes58[4];
  uint32_t dword62;
  uint32_t dword66;
  uint8_t bytes70[2];
  int16_t verticalOffset;  // 1/1200 inch
  uint8_t bytes74[2];
};
static_assert(sizeof(SideSettingsBlock) == 76);
static_assert(offsetof(SideSettingsBlock, printerOn) == 1);
static_assert(offsetof(SideSettingsBlock, rotation) == 4);
static_assert(offsetof(SideSettingsBlock, counterOn) == 6);
static_assert(offsetof(SideSettingsBlock, counterDigits) == 9);
static_assert(offsetof(SideSettingsBlock, counterStep) == 12);
static_assert(offsetof(SideSettingsBlock, counterStart) == 18);
static_assert(offsetof(SideSettingsBlock, dword22) == 22);
static_assert(offsetof(SideSettingsBlock, word34) == 34);
static_assert(offsetof(SideSettingsBlock, dword40) == 40);
static_assert(offsetof(SideSettingsBlock, dword44) == 44);
static_assert(offsetof(SideSettingsBlock, word56) == 56);
static_assert(offsetof(SideSettingsBlock, dword62) == 62);
static_assert(offsetof(SideSettingsBlock, dword66) == 66);
static_assert(offsetof(SideSettingsBlock, verticalOffset) == 72);

// One scan window; bytes 0-39 follow the SCSI-2 window descriptor, 40-135 are vendor-unique.
struct ScanWindowRecord {
  uint8_t number;  // bits 0-5 index, bit 6 back side
  uint8_t autoBit;
  uint16_t xResolution;
  uint16_t yResolution;
  uint32_t upperLeftX;  // 1/1200 inch
  uint32_t upperLeftY;
  uint32_t width;
  uint32_t length;
  uint8_t brightness;
  uint8_t threshold;
  uint8_t contrast;
  uint8_t composition;  // 0 bilevel, 2 gray, 5 colour
  uint8_t bitsPerPixel;
  uint8_t halftone[2];
  uint8_t reverseAndPadding;      // bit 7 reverse image, bits 0-2 padding type
  uint8_t requestedCompression;   // driver-owned: what the client asked for
  uint8_t clientCompression;      // 3: the driver encodes CCITT group 4 itself
  uint8_t compression;            // 0, 3 group 4, 81h JPEG up to 400 dpi, 82h above
  uint8_t compressionArgument;
  uint8_t reserved34[6];
  uint8_t signature[4];  // "QXNW" in windows the driver builds
  uint8_t vendor44[8];
  uint8_t fixed52;  // the data source puts 2 there
  uint8_t vendor53;
  uint8_t dropoutColour;  // 80h red, 40h green, 20h blue, 0 none
  uint8_t vendor55[5];
  // Data source: 80h with 20h crop to the document width, 40h crop to its length, bits 0-1
  // overscan. Driver: bit 6 line count from the image header; bit 6 or 4 line-width rule.
  uint8_t cropping;
  // Bit 7 deskew, bit 6 deskew of a colour image, bits 0-1 quarter turns (bit 0: width and
  // length exchanged).
  uint8_t deskewRotation;
  uint8_t autoBrightness;  // bit 7 automatic brightness, low bits dark-document sensitivity
  uint8_t vendor63;
  int8_t bilevelGamma;      // -100..100, of the black-and-white image
  uint8_t imageBrightness;  // 0..255, of the window's own image
  uint8_t imageContrast;
  int8_t imageGamma;     // -100..100, of the window's own image
  uint8_t documentMode;  // bit 7 high-skew documents, low bits the document mode
  // Bit 0 camera negative (driver: with byte 29, missing lines padded with FFh), bit 1 manual
  // feed, bit 2 ignore punched holes, bit 3 very long documents.
  uint8_t documentFlags;
  uint8_t vendor70;
  uint8_t colourContentLevel;  // automatic colour detection levels
  uint8_t smallObjectLevel;
  uint8_t backgroundSaturationLevel;
  uint8_t colourSuppressionLevel;
  // Bit 7 automatic colour detection (driver: with clientCompression 3, raw streaming pages
  // become group 4), bit 6 small objects, bit 5 background saturation, bit 4 background snap to
  // white, bits 2-3 background saturation mode.
  uint8_t colourDetection;
  uint8_t colourSuppression;  // bit 6 colour suppression
  uint8_t vendor77[5];
  uint8_t bilevelWindow;  // low 4 bits: the window whose black-and-white settings detection uses
  uint8_t vendor83;
  uint8_t zero84;  // the data source puts 0 there
  uint8_t vendor85[5];
  uint8_t profileFlags;  // bit 5 camera mode 2, bit 6 apply the colour profile
  uint8_t vendor91;
  uint8_t cameraFlags;       // bit 0 mode 0, bit 1 contrast on, bit 2 brightness on, bit 3 mode 1
  uint8_t cameraBrightness;  // of the window's side
  uint8_t cameraContrast;
  uint8_t cameraGamma;  // times 10
  uint8_t vendor96[8];
  uint16_t word104;
  uint16_t word106;
  uint8_t vendor108[8];
  uint8_t fixed116;  // the data source puts 80h there
  uint8_t vendor117[2];
  uint8_t holeSize;  // the smallest punched hole ignored, in tenths of an inch
  uint8_t vendor120[16];
};
static_assert(sizeof(ScanWindowRecord) == 136);
static_assert(offsetof(ScanWindowRecord, xResolution) == 2);
static_assert(offsetof(ScanWindowRecord, yResolution) == 4);
static_assert(offsetof(ScanWindowRecord, upperLeftX) == 6);
static_assert(offsetof(ScanWindowRecord, upperLeftY) == 10);
static_assert(offsetof(ScanWindowRecord, width) == 14);
static_assert(offsetof(ScanWindowRecord, length) == 18);
static_assert(offsetof(ScanWindowRecord, brightness) == 22);
static_assert(offsetof(ScanWindowRecord, threshold) == 23);
static_assert(offsetof(ScanWindowRecord, contrast) == 24);
static_assert(offsetof(ScanWindowRecord, composition) == 25);
static_assert(offsetof(ScanWindowRecord, bitsPerPixel) == 26);
static_assert(offsetof(ScanWindowRecord, reverseAndPadding) == 29);
static_assert(offsetof(ScanWindowRecord, requestedCompression) == 30);
static_assert(offsetof(ScanWindowRecord, clientCompression) == 31);
static_assert(offsetof(ScanWindowRecord, compression) == 32);
static_assert(offsetof(ScanWindowRecord, compressionArgument) == 33);
static_assert(offsetof(ScanWindowRecord, signature) == 40);
static_assert(offsetof(ScanWindowRecord, fixed52) == 52);
static_assert(offsetof(ScanWindowRecord, dropoutColour) == 54);
static_assert(offsetof(ScanWindowRecord, cropping) == 60);
static_assert(offsetof(ScanWindowRecord, deskewRotation) == 61);
static_assert(offsetof(ScanWindowRecord, autoBrightness) == 62);
static_assert(offsetof(ScanWindowRecord, bilevelGamma) == 64);
static_assert(offsetof(ScanWindowRecord, imageBrightness) == 65);
static_assert(offsetof(ScanWindowRecord, imageContrast) == 66);
static_assert(offsetof(ScanWindowRecord, imageGamma) == 67);
static_assert(offsetof(ScanWindowRecord, documentMode) == 68);
static_assert(offsetof(ScanWindowRecord, documentFlags) == 69);
static_assert(offsetof(ScanWindowRecord, colourContentLevel) == 71);
static_assert(offsetof(ScanWindowRecord, colourSuppressionLevel) == 74);
static_assert(offsetof(ScanWindowRecord, colourDetection) == 75);
static_assert(offsetof(ScanWindowRecord, colourSuppression) == 76);
static_assert(offsetof(ScanWindowRecord, bilevelWindow) == 82);
static_assert(offsetof(ScanWindowRecord, zero84) == 84);
static_assert(offsetof(ScanWindowRecord, profileFlags) == 90);
static_assert(offsetof(ScanWindowRecord, cameraFlags) == 92);
static_assert(offsetof(ScanWindowRecord, cameraGamma) == 95);
static_assert(offsetof(ScanWindowRecord, word104) == 104);
static_assert(offsetof(ScanWindowRecord, word106) == 106);
static_assert(offsetof(ScanWindowRecord, fixed116) == 116);
static_assert(offsetof(ScanWindowRecord, holeSize) == 119);

// Input of code 4 and output of code 3: this head, then windowCount ScanWindowRecords.
struct ScannerSettingsBlock {
  uint16_t reserved0;  // blocks built by the WIA side carry 814
  int32_t sheetCount;  // below 1: until the feeder is empty
  SideSettingsBlock front;
  SideSettingsBlock back;
  uint8_t frontTextLength;  // terminator included, 0 for none
  uint8_t frontText[255];
  uint8_t backTextLength;
  uint8_t backText[255];
  uint8_t multifeedFlags;  // bits 7, 6, 2, 1 to the multifeed block; bits 5-3 enable sensors 0-2
  uint16_t multifeedIgnoreLength;
  uint8_t flags;  // bits 0 and 1 JPEG decode options; bit 2 header after the first piece
  uint8_t reserved674[3];
  uint8_t windowCount;
};
static_assert(sizeof(ScannerSettingsBlock) == 678);
static_assert(offsetof(ScannerSettingsBlock, sheetCount) == 2);
static_assert(offsetof(ScannerSettingsBlock, front) == 6);
static_assert(offsetof(ScannerSettingsBlock, back) == 82);
static_assert(offsetof(ScannerSettingsBlock, frontTextLength) == 158);
static_assert(offsetof(ScannerSettingsBlock, frontText) == 159);
static_assert(offsetof(ScannerSettingsBlock, backTextLength) == 414);
static_assert(offsetof(ScannerSettingsBlock, backText) == 415);
static_assert(offsetof(ScannerSettingsBlock, multifeedFlags) == 670);
static_assert(offsetof(ScannerSettingsBlock, multifeedIgnoreLength) == 671);
static_assert(offsetof(ScannerSettingsBlock, flags) == 673);
static_assert(offsetof(ScannerSettingsBlock, windowCount) == 677);
constexpr uint32_t kSettingsHeadSize = 678;
constexpr uint32_t kSettingsMinimumSize = 814;  // the head and one window
constexpr uint32_t SettingsBlockSize(uint32_t windows) {
  return kSettingsHeadSize + static_cast<uint32_t>(sizeof(ScanWindowRecord)) * windows;
}

// Output of code 7 (READ data type 01h in host order).
struct ImageHeaderBlock {
  uint8_t signature[4];  // "QXNI" once read for the current page
  uint16_t word4;
  uint8_t bytes6[11];
  uint16_t word17;
  uint16_t word19;
  uint16_t pixelsPerLine;
  uint16_t lines;
  uint16_t pixelsPerLine2;  // used by the line-width rule
  uint16_t lines2;
  uint16_t xResolution;
  uint16_t yResolution;
  uint8_t bytes33[2];
  uint16_t word35;
  uint8_t bytes37[4];
  uint8_t bitsPerSample;  // 1: raw bilevel data, not JPEG
  uint8_t samplesPerPixel;
  uint8_t bytes43[12];
  uint32_t dword55;
  uint32_t dword59;
  uint32_t dword63;
  uint8_t bytes67[174];
};
static_assert(sizeof(ImageHeaderBlock) == 241);
static_assert(offsetof(ImageHeaderBlock, word4) == 4);
static_assert(offsetof(ImageHeaderBlock, word17) == 17);
static_assert(offsetof(ImageHeaderBlock, pixelsPerLine) == 21);
static_assert(offsetof(ImageHeaderBlock, lines) == 23);
static_assert(offsetof(ImageHeaderBlock, pixelsPerLine2) == 25);
static_assert(offsetof(ImageHeaderBlock, lines2) == 27);
static_assert(offsetof(ImageHeaderBlock, xResolution) == 29);
static_assert(offsetof(ImageHeaderBlock, yResolution) == 31);
static_assert(offsetof(ImageHeaderBlock, word35) == 35);
static_assert(offsetof(ImageHeaderBlock, bitsPerSample) == 41);
static_assert(offsetof(ImageHeaderBlock, samplesPerPixel) == 42);
static_assert(offsetof(ImageHeaderBlock, dword55) == 55);
static_assert(offsetof(ImageHeaderBlock, dword59) == 59);
static_assert(offsetof(ImageHeaderBlock, dword63) == 63);

// Output of code 8: this head, then the UTF-16 message with its terminator.
struct ScannerStatusBlock {
  uint16_t size;  // 13
  int32_t status;
  uint8_t senseKey;
  uint8_t asc;
  uint8_t ascq;
  uint16_t messageBytes;  // terminator included
};
static_assert(sizeof(ScannerStatusBlock) == 11);
static_assert(offsetof(ScannerStatusBlock, status) == 2);
static_assert(offsetof(ScannerStatusBlock, senseKey) == 6);
static_assert(offsetof(ScannerStatusBlock, messageBytes) == 9);
constexpr uint32_t kScannerStatusMinimumSize = 13;

// Output of code 9: this head, then the profile.
struct IccProfileBlock {
  uint16_t headSize;  // 8
  uint8_t side;       // 0 front, other back
  uint32_t profileSize;
};
static_assert(sizeof(IccProfileBlock) == 7);
static_assert(offsetof(IccProfileBlock, side) == 2);
static_assert(offsetof(IccProfileBlock, profileSize) == 3);

#pragma pack(pop)

}  // namespace Escape
