#include "WiaSettings.h"

#include <cstring>

#include "Escape/EscapeRecords.h"
#include "ScannerSettings.h"
#include "wia/properties.h"
#include "wia/types.h"
#include "win32/errors.h"
#include "win32/memory.h"

using Escape::ScannerSettingsBlock;
using Escape::ScanWindowRecord;

namespace {

// A length in pixels at `resolution` as 1/1200 inch. Computed wide: the values come from item
// properties and the block keeps the low 32 bits.
uint32_t toWindowUnits(LONG pixels, LONG resolution) {
  return static_cast<uint32_t>(static_cast<int64_t>(pixels) * kWindowUnitsPerInch / resolution);
}

// -1000..1000 onto 0..255.
BYTE toByteScale(LONG value) { return static_cast<BYTE>((static_cast<int64_t>(value) + 1000) * 255 / 2000); }

int32_t sheetCount(const WiaScanValues& v, bool singlePageFiles) {
  int32_t count = v.pages == 0 ? -1 : v.pages;
  if (singlePageFiles && v.tymed == TYMED_FILE && count != 1) count = 1;
  return count;
}

void fillWindow(const WiaScanValues& v, ScanWindowRecord& w) {
  const bool bilevel = v.dataType == WIA_DATA_THRESHOLD;
  const LONG r = v.xResolution;
  w.number = 0;
  Escape::Store<uint16_t>(&w.xResolution, static_cast<uint16_t>(r));
  Escape::Store<uint16_t>(&w.yResolution, static_cast<uint16_t>(r));  // one resolution for both
  Escape::Store<uint32_t>(&w.upperLeftX, toWindowUnits(v.xPosition, r));
  Escape::Store<uint32_t>(&w.upperLeftY, toWindowUnits(v.yPosition, r));
  Escape::Store<uint32_t>(&w.width, toWindowUnits(v.pixelsPerLine, r));
  Escape::Store<uint32_t>(&w.length, toWindowUnits(v.numberOfLines, r));
  w.brightness = static_cast<BYTE>(255 - v.threshold);
  w.contrast = 128;
  w.composition = bilevel ? 0 : v.dataType == WIA_DATA_GRAYSCALE ? 2 : 5;
  w.bitsPerPixel = bilevel ? 1 : 8;
  w.reverseAndPadding = 0x80;
  // Grey and colour pages come as the scanner's JPEG, which the acquisition decodes.
  w.compression = bilevel ? 0 : r <= 400 ? 0x81 : 0x82;
  w.compressionArgument = bilevel ? 0 : 7;
  std::memcpy(w.signature, "QXNW", 4);
  auto* bytes = reinterpret_cast<BYTE*>(&w);
  bytes[52] = bilevel ? 0 : 1;
  bytes[65] = toByteScale(v.brightness);
  bytes[66] = toByteScale(v.contrast);
  Escape::Store<uint16_t>(&w.word104, 100);
  Escape::Store<uint16_t>(&w.word106, 100);
}

}  // namespace

LONG WiaBytesPerLine(LONG pixelsPerLine, LONG channelsPerPixel, LONG bitsPerChannel) {
  int64_t pixels = pixelsPerLine;
  if (channelsPerPixel == 1 && bitsPerChannel == 1) pixels = ((pixels - 1) / 8) * 8 + 8;
  const int64_t bytes = static_cast<int64_t>(channelsPerPixel) * bitsPerChannel * pixels / 8;
  return static_cast<LONG>(((bytes - 1) / 4) * 4 + 4);
}

LONG WiaItemSize(LONG lines, LONG bytesPerLine, LONG bitsPerPixel, LONG tymed) {
  constexpr int64_t kInfoHeader = 40, kFileHeader = 14;
  const int64_t palette = bitsPerPixel == 1 ? 8 : bitsPerPixel == 8 ? 1024 : 0;
  const int64_t size = static_cast<int64_t>(lines) * bytesPerLine + kInfoHeader + palette +
                       (tymed == TYMED_FILE ? kFileHeader : 0);
  return static_cast<LONG>(size);
}

HRESULT BuildWiaSettingsBlock(const WiaScanValues& v, bool singlePageFiles, BYTE** block, DWORD* size) {
  if (!block || !size) return E_INVALIDARG;
  if (v.xResolution <= 0) return E_INVALIDARG;
  const bool duplex = (v.documentHandlingSelect & DUPLEX) != 0;
  const DWORD windows = duplex ? 2 : 1;
  const DWORD bytes = Escape::SettingsBlockSize(windows);
  auto* made = static_cast<BYTE*>(GlobalAlloc(GPTR, bytes));
  if (!made) return E_OUTOFMEMORY;

  auto* head = reinterpret_cast<ScannerSettingsBlock*>(made);
  Escape::Store<uint16_t>(&head->reserved0, kWiaSettingsTag);
  Escape::Store<int32_t>(&head->sheetCount, sheetCount(v, singlePageFiles));
  head->windowCount = static_cast<uint8_t>(windows);
  // Decoded colour pages go into bitmaps, whose pixels are blue, green, red: the decoder swaps
  // the scanner's red and blue.
  head->flags = kDecodeBlueGreenRed;
  head->front.sideCode = 1;
  head->front.font = head->front.fontSize = head->front.rotation = head->front.spacing = 1;
  std::memcpy(&head->back, &head->front, sizeof head->back);
  head->back.sideCode = 4;

  auto* front = reinterpret_cast<ScanWindowRecord*>(made + Escape::kSettingsHeadSize);
  fillWindow(v, *front);
  if (duplex) {
    auto* back = front + 1;
    std::memcpy(back, front, sizeof *back);
    back->number = 0x40;  // back side, window 0
  }
  *block = made;
  *size = bytes;
  return S_OK;
}
