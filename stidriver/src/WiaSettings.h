// The Feeder item's scan settings turned into the settings block the next scan start sends:
// one front window, or a front and a back window when duplex is selected.
#pragma once

#include "win32/types.h"

// The scan area of the feeder in thousandths of an inch.
constexpr LONG kWiaMinWidth = 1704;
constexpr LONG kWiaMaxWidth = 12240;
constexpr LONG kWiaNominalWidth = 8480;
constexpr LONG kWiaMinHeight = 2500;
constexpr LONG kWiaMaxHeight = 40000;
constexpr LONG kWiaNominalHeight = 11000;

// The window's coordinates are in 1/1200 inch.
constexpr LONG kWindowUnitsPerInch = 1200;

// Bytes of one bitmap row at 4-byte padding; a bilevel row's pixel count is taken in whole bytes.
LONG WiaBytesPerLine(LONG pixelsPerLine, LONG channelsPerPixel, LONG bitsPerChannel);
// The size of the bitmap a transfer produces: the rows, the information header, the palette of a
// 1- or 8-bit image and, for a file (TYMED_FILE), the file header.
LONG WiaItemSize(LONG lines, LONG bytesPerLine, LONG bitsPerPixel, LONG tymed);

// Settings blocks built here carry this in their first word, whatever their window count.
constexpr WORD kWiaSettingsTag = 814;

// The item properties the translation reads (positions and extents in pixels at the
// resolution, brightness and contrast -1000 to 1000, threshold 0 to 255).
struct WiaScanValues {
  LONG documentHandlingSelect = 0;  // bit 4h selects duplex
  LONG pages = 0;                   // 0: every sheet in the feeder
  LONG xPosition = 0;
  LONG yPosition = 0;
  LONG pixelsPerLine = 0;
  LONG numberOfLines = 0;
  LONG brightness = 0;
  LONG contrast = 0;
  LONG threshold = 0;
  LONG dataType = 0;
  LONG tymed = 0;
  LONG xResolution = 0;
};

// A new zero-filled fixed global block with the head and the window(s); *block and *size are
// set only on success. With `singlePageFiles` (WIA 1.0) a file transfer scans exactly one sheet.
// E_INVALIDARG for a resolution that is not positive; E_OUTOFMEMORY.
HRESULT BuildWiaSettingsBlock(const WiaScanValues& values, bool singlePageFiles, BYTE** block, DWORD* size);
