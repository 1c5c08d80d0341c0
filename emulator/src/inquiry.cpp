// INQUIRY: the standard data and the vital product data pages 00h, D0h, D4h and F1h.
#include <algorithm>

#include "Escape/EscapeRecords.h"
#include "scanner_state.h"

namespace emulator {

namespace {

using Escape::Caps::PageByte;
namespace Caps = Escape::Caps;

constexpr uint8_t kDeviceTypeScanner = 0x06;

void PutPadded(std::vector<uint8_t>& out, size_t offset, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) out[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

std::vector<uint8_t> StandardData(const ScannerConfig& c) {
  std::vector<uint8_t> d(96, 0);
  d[0] = kDeviceTypeScanner;
  d[2] = 0x02;  // SCSI-2
  d[3] = 0x02;  // response data format
  d[4] = 96 - 5;
  d[7] = 0x10;  // synchronous transfers
  PutPadded(d, 8, c.vendor, 8);
  PutPadded(d, 16, c.product, 16);
  PutPadded(d, 32, c.revision, 4);
  return d;
}

std::vector<uint8_t> PageHead(uint8_t page, size_t size) {
  std::vector<uint8_t> d(size, 0);
  d[0] = kDeviceTypeScanner;
  d[1] = page;
  d[3] = static_cast<uint8_t>(size - 4);
  return d;
}

}  // namespace

std::vector<uint8_t> InquiryPage(const ScannerConfig& c, uint8_t page) {
  switch (page) {
    case 0x00: {
      auto d = PageHead(0x00, 8);
      d[4] = 0x00;
      d[5] = 0xD0;
      d[6] = 0xD4;
      d[7] = 0xF1;
      if (c.supportedPagesClaim) {
        // A faulty page: its length byte claims more codes than it carries.
        d[3] = c.supportedPagesClaim;
        d.resize(std::max<size_t>(d.size(), std::min<size_t>(4u + c.supportedPagesClaim, 255)), 0);
      }
      return d;
    }
    case 0xD0: {  // scanning parameters
      auto d = PageHead(0xD0, 64);
      // Bytes 4 to 9 are feature bytes (byte 5 bit 7: automatic deskew), none offered by default;
      // the resolutions are listed in page F1h.
      d[10] = 0x07;          // compositions: bilevel, gray, colour
      d[11] = 0x83;          // compressions: none, group 4, JPEG
      d[PageByte(Caps::kImageHeaderFirst)] = c.headerAfterFirstPiece ? 0x80 : 0x00;
      d[14] = c.qltCalibration ? 0xC0 : 0x00;  // front and back camera calibration
      d[PageByte(Caps::kColour)] = c.colour ? 0x80 : 0x00;
      d[PageByte(Caps::kJpeg)] = c.jpeg ? 0x20 : 0x00;            // JPEG compression in the scanner
      d[PageByte(Caps::kProfileOptions)] = c.jpeg ? 0x80 : 0x00;  // with 4:4:4 or 4:2:2 subsampling
      PutBe16(&d[20], 256);  // image buffer in kilobytes
      d[PageByte(Caps::kDropoutColours)] |= c.dropouts & 0xE0;
      if (c.srgb) d[PageByte(Caps::kCameraModes)] |= 0x01;
      d[PageByte(Caps::kColourDetection)] = c.autoColour;
      d[PageByte(Caps::kWindowCounts)] = c.windowCounts;
      return d;
    }
    case 0xF1: {  // feeder and paper path
      auto d = PageHead(0xF1, 56);
      d[PageByte(Caps::kDuplex)] =
          static_cast<uint8_t>(0x01 | (c.duplex ? 0x40 : 0x00) | ((c.qltTestPatterns & 0x07) << 1));
      d[5] = static_cast<uint8_t>(0x64 | (c.qltClock ? 0x10 : 0x00));  // bit 4: the clock can be set
      d[PageByte(Caps::kVeryLong)] = c.veryLong ? 0x02 : 0x00;
      d[PageByte(Caps::kCameraOptions)] = c.negative ? 0x01 : 0x00;
      d[PageByte(Caps::kMultifeedSensors)] = static_cast<uint8_t>((c.multifeedSensors & 0x07) << 4);
      if (c.ignoreHoleTenths != 0) {
        d[PageByte(Caps::kCameraOptions)] |= 0x02;
        d[PageByte(Caps::kLargestHole)] = c.ignoreHoleTenths;
      }
      if (c.largeSkew) d[PageByte(Caps::kHighSkew)] |= 0x40;
      PutBe32(&d[PageByte(Caps::kMaxWidth)], kMaxWindowWidth);  // widest page, 1/1200 inch
      PutBe32(&d[16], kMaxWindowLength);  // longest page, 1/1200 inch
      // The resolutions the scanner offers: the optical ones from 100 to 600 dots per inch.
      d[PageByte(Caps::kResolutionsHigh)] = 0x03;  // 500, 600 (bits 2 and 3: 960 and 1200, interpolated, not offered)
      d[PageByte(Caps::kResolutionsLow)] = 0xFE;   // 100, 150, 200, 240, 300, 400, 480 (bit 0: 75, not offered)
      return d;
    }
    case 0xD4: {  // features
      auto d = PageHead(0xD4, 255);
      d[PageByte(Caps::kImprinters)] =
          static_cast<uint8_t>((c.frontImprinter ? 0x80 : 0) | (c.backImprinter ? 0x10 : 0) | 0x01);
      d[PageByte(Caps::kImprintRotations)] = static_cast<uint8_t>(c.imprinterRotations & 0x0E);
      d[PageByte(Caps::kImprinterFonts)] = 1;
      d[PageByte(Caps::kImprinterSizes)] = c.imprinterFontHeights;
      d[PageByte(Caps::kImprinterSpacings)] = c.imprinterFontWidths;
      if (c.imprinterCounter) d[PageByte(Caps::kImprinterCounter)] |= 0x80;
      d[PageByte(Caps::kCounterDigitsMin)] = c.counterDigitsFirst;
      d[PageByte(Caps::kCounterDigitsMax)] = c.counterDigitsLast;
      if (c.imprinterOffset) d[PageByte(Caps::kImprintOffset)] |= 0x80;
      PutBe16(&d[PageByte(Caps::kCounterSteps)], 0x0101);
      PutBe16(&d[34], 600);
      PutBe16(&d[50], 300);
      PutBe16(&d[PageByte(Caps::kImprintOffsetMax)], 1200);
      d[PageByte(Caps::kImprinterCapacity)] = static_cast<uint8_t>(c.imprinterTextMax + 1);
      return d;
    }
    default:
      return {};
  }
}

Outcome HandleInquiry(const ScannerConfig& config, const Command& command) {
  const bool vpd = (command.cdb[1] & 0x01) != 0;
  const uint8_t page = command.cdb[2];
  if (!vpd) {
    if (page != 0) return Outcome::Check(sense::InvalidField());
    return Outcome::Data(StandardData(config));
  }
  auto data = InquiryPage(config, page);
  if (data.empty()) return Outcome::Check(sense::InvalidField());
  for (const ScannerConfig::PageBits& extra : config.extraPageBits)
    if (extra.page == page && extra.byte < data.size()) data[extra.byte] |= extra.bits;
  return Outcome::Data(std::move(data));
}

}  // namespace emulator
