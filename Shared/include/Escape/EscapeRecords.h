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

// The imprinter settings of one side (SEND data type ECh).
struct SideSettingsBlock {
  uint8_t sideCode;    // 1 front, 4 back
  uint8_t options[6];  // bytes 1-6; options[3] (byte 4) is the print rotation code
  uint8_t bytes7[5];
  uint16_t word12;
  uint8_t bytes14[4];
  uint32_t dword18;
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
  uint16_t word72;  // a length in 1/1200 inch
  uint8_t bytes74[2];
};
static_assert(sizeof(SideSettingsBlock) == 76);
static_assert(offsetof(SideSettingsBlock, word12) == 12);
static_assert(offsetof(SideSettingsBlock, dword18) == 18);
static_assert(offsetof(SideSettingsBlock, dword22) == 22);
static_assert(offsetof(SideSettingsBlock, word34) == 34);
static_assert(offsetof(SideSettingsBlock, dword40) == 40);
static_assert(offsetof(SideSettingsBlock, dword44) == 44);
static_assert(offsetof(SideSettingsBlock, word56) == 56);
static_assert(offsetof(SideSettingsBlock, dword62) == 62);
static_assert(offsetof(SideSettingsBlock, dword66) == 66);
static_assert(offsetof(SideSettingsBlock, word72) == 72);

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
  uint8_t vendor44[16];
  uint8_t flags60;  // bit 6 line count from the header; bit 6 or 4 line-width rule
  uint8_t flags61;  // bit 0 width and length exchanged
  uint8_t vendor62[7];
  uint8_t flags69;  // bit 0 with byte 29: missing lines padded with FFh
  uint8_t vendor70[5];
  uint8_t flags75;  // bit 7 with clientCompression 3: raw streaming pages become group 4
  uint8_t vendor76[28];
  uint16_t word104;
  uint16_t word106;
  uint8_t vendor108[28];
};
static_assert(sizeof(ScanWindowRecord) == 136);
static_assert(offsetof(ScanWindowRecord, xResolution) == 2);
static_assert(offsetof(ScanWindowRecord, upperLeftX) == 6);
static_assert(offsetof(ScanWindowRecord, length) == 18);
static_assert(offsetof(ScanWindowRecord, brightness) == 22);
static_assert(offsetof(ScanWindowRecord, composition) == 25);
static_assert(offsetof(ScanWindowRecord, reverseAndPadding) == 29);
static_assert(offsetof(ScanWindowRecord, requestedCompression) == 30);
static_assert(offsetof(ScanWindowRecord, compression) == 32);
static_assert(offsetof(ScanWindowRecord, signature) == 40);
static_assert(offsetof(ScanWindowRecord, flags60) == 60);
static_assert(offsetof(ScanWindowRecord, flags69) == 69);
static_assert(offsetof(ScanWindowRecord, flags75) == 75);
static_assert(offsetof(ScanWindowRecord, word104) == 104);
static_assert(offsetof(ScanWindowRecord, word106) == 106);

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
