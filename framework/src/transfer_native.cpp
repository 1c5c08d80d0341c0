// The native transfer: the page as a device-independent bitmap in one manager block (header,
// palette, rows bottom-up, colour pixels blue-green-red), built from the lines the device delivers,
// for a page of known length and for one whose length the device tells only at the end.
#include <algorithm>
#include <cstring>
#include <new>

#include "kernels/pixel_kernels.h"
#include "transfer_internal.h"

namespace Corvane {

namespace transfer {

TW_UINT32 PaletteEntries(int bitsPerPixel) {
  return bitsPerPixel >= 1 && bitsPerPixel <= 8 ? (1u << bitsPerPixel) : 0;
}

TW_UINT32 DibHeaderSize(int bitsPerPixel) { return 40 + 4 * PaletteEntries(bitsPerPixel); }

uint64_t DibStride(int64_t bitsPerPixel, int64_t width) {
  if (bitsPerPixel < 1 || width < 1) return 0;
  return static_cast<uint64_t>((bitsPerPixel * width + 31) / 32) * 4;
}

uint64_t RoundRow(uint64_t lineLength) { return (lineLength * 8 + 31) / 32 * 4; }

int32_t PelsPerMeter(float dotsPerInch) {
  const float perMeter = dotsPerInch * 39.37f;
  const double rounded = static_cast<double>(perMeter) + 0.5;
  if (!(rounded >= 0 && rounded < 2147483647.0)) return 0;
  return static_cast<int32_t>(rounded);
}

TransferBuffer::TransferBuffer(std::vector<BYTE>& store, size_t size) {
  try {
    if (store.size() < size) store.resize(size);
  } catch (const std::bad_alloc&) {
    return;
  }
  m_data = store.data();
  m_size = size;
}

DsmBlock::~DsmBlock() {
  if (m_handle == nullptr) return;
  Unlock();
  DSMFree(m_handle);
}

bool DsmBlock::Allocate(uint64_t size) {
  if (size == 0 || size > kMaxBlock) return false;
  m_handle = DSMAlloc(static_cast<TW_UINT32>(size));
  if (m_handle == nullptr) return false;
  m_size = size;
  return Lock();
}

void DsmBlock::Adopt(TW_HANDLE handle, uint64_t size) {
  m_handle = handle;
  m_size = size;
}

bool DsmBlock::Lock() {
  if (m_data == nullptr) m_data = static_cast<BYTE*>(DSMLock(m_handle));
  return m_data != nullptr;
}

void DsmBlock::Unlock() {
  if (m_data != nullptr) DSMUnlock(m_handle);
  m_data = nullptr;
}

bool DsmBlock::Grow(uint64_t needed, uint64_t step) {
  if (needed <= m_size) return true;
  if (needed > kMaxBlock) return false;
  uint64_t size = needed;
  if (step > 0) size = m_size + (needed - m_size + step - 1) / step * step;
  size = std::min(size, kMaxBlock);
  Unlock();
  TW_HANDLE grown = DSMReAlloc(m_handle, static_cast<TW_UINT32>(size), static_cast<TW_UINT32>(m_size));
  if (grown == nullptr) {
    Lock();  // the old block stays with its contents and is freed with the owner
    return false;
  }
  m_handle = grown;
  m_size = size;
  return Lock();
}

TW_HANDLE DsmBlock::Release() {
  Unlock();
  TW_HANDLE handle = m_handle;
  m_handle = nullptr;
  m_size = 0;
  return handle;
}

}  // namespace transfer

using namespace transfer;

namespace {

// A device line into a bitmap row: at most the row's bytes, the rest of the row zero.
void PutRow(BYTE* row, uint64_t stride, const BYTE* line, TW_UINT32 lineLength, bool swap) {
  const size_t n = static_cast<size_t>(std::min<uint64_t>(stride, lineLength));
  if (swap)
    kernels::CopyExchangeRedBlue(row, line, n);
  else
    std::memcpy(row, line, n);
  if (n < stride) std::memset(row + n, 0, static_cast<size_t>(stride - n));
}

// Header and palette in front of the rows.
void WriteDibHeader(BYTE* at, int32_t width, int32_t rows, int bitsPerPixel, uint64_t stride, TW_INT16 pixelType,
                    bool vanilla, float xDpi, float yDpi) {
  DibHeader header{};
  header.size = 40;
  header.width = width;
  header.height = rows;
  header.planes = 1;
  header.bitCount = static_cast<uint16_t>(bitsPerPixel);
  header.compression = 0;
  header.sizeImage = static_cast<uint32_t>(static_cast<uint64_t>(rows) * stride);
  header.xPelsPerMeter = PelsPerMeter(xDpi);
  header.yPelsPerMeter = PelsPerMeter(yDpi);
  header.clrUsed = PaletteEntries(bitsPerPixel);
  header.clrImportant = 0;
  std::memcpy(at, &header, sizeof(header));
  const TW_UINT32 entries = PaletteEntries(bitsPerPixel);
  BYTE* palette = at + sizeof(header);
  std::memset(palette, 0, 4 * entries);
  auto grey = [&](TW_UINT32 i, BYTE level) { palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = level; };
  if (pixelType == TWPT_BW && entries >= 2) {
    grey(0, vanilla ? 255 : 0);
    grey(1, vanilla ? 0 : 255);
  } else if (pixelType == TWPT_GRAY && entries >= 2) {
    for (TW_UINT32 i = 0; i < entries; ++i) {
      const auto level = static_cast<BYTE>(i * 255 / (entries - 1));
      grey(i, vanilla ? static_cast<BYTE>(255 - level) : level);
    }
  }
}

}  // namespace

bool CTWAINDataSource::IsUndefinedImageSize() {
  return IsCapSupported(ICAP_UNDEFINEDIMAGESIZE) && GetCurrentIUndefinedImageSize();
}

float CTWAINDataSource::ImageDotsPerInch(const TW_IMAGEINFO& info, bool horizontal) {
  // The description carries the resolution in dots per current unit; in pixels it says 1, and
  // the current resolution in dots per inch is the scan's.
  const TW_UINT16 units = GetCurrentIUnits();
  if (units == TWUN_PIXELS) return horizontal ? GetCurrentIXResolutionDPI() : GetCurrentIYResolutionDPI();
  return ResolutionInDPI(FIX32ToFloat(horizontal ? info.XResolution : info.YResolution), units);
}

void CTWAINDataSource::PresetFillByte() { m_FillByte = GetCurrentIPixelFlavor() == TWPF_VANILLA ? 0x00 : 0xFF; }

TW_HANDLE CTWAINDataSource::TransferDIB(TW_UINT32* outSize) {
  m_LineLength = kUnsetLineLength;
  BeginTransfer(TWCP_NONE, &m_LineLength);
  TW_IMAGEINFO info = GetImageInfo();
  const int bitsPerPixel = info.BitsPerPixel;
  const TW_UINT32 line = m_LineLength;
  // The device must say how long its lines are, and a line of a page is never near 1 GiB.
  if (bitsPerPixel < 1 || bitsPerPixel > 64 || line == 0 || line > (1u << 30)) CORVANE_THROW_FAILURE(TWCC_BUMMER);
  const TW_UINT32 header = DibHeaderSize(bitsPerPixel);
  const TW_UINT32 preferred = GetDefaultSetupMemXfer().Preferred;
  TransferBuffer buffer(m_TransferBuffer, std::max(preferred, line));
  if (buffer.data() == nullptr) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);

  DsmBlock block;
  const bool colour = info.PixelType == TWPT_RGB;
  int32_t width = info.ImageWidth;
  int32_t rows = 0;
  uint64_t stride = DibStride(bitsPerPixel, width);

  if (!IsUndefinedImageSize()) {
    if (stride == 0 || info.ImageLength < 1) CORVANE_THROW_FAILURE(TWCC_BUMMER);
    rows = info.ImageLength;
    if (stride > (kMaxBlock - header) / static_cast<uint64_t>(rows)) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
    if (!block.Allocate(header + rows * stride)) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
    // The first line is the top of the page, the last row of the bitmap; lines past the length
    // are dropped, rows the device did not fill are white.
    BYTE* pixels = block.data() + header;
    int32_t filled = 0;
    bool read = ReadLines(*this, buffer, line, [&](const BYTE* data) {
      if (filled >= rows) return;
      PutRow(pixels + static_cast<uint64_t>(rows - 1 - filled) * stride, stride, data, line, colour);
      ++filled;
    });
    if (!read) CORVANE_THROW_FAILURE(TWCC_BUMMER);
    std::memset(pixels, m_FillByte, static_cast<size_t>(static_cast<uint64_t>(rows - filled) * stride));
  } else {
    // The length comes at the end: estimate the block from the frame, grow it by a tenth.
    TW_FRAME frame = GetCurrentIFrame(), inPixels;
    ConvertFrameUnits(frame, inPixels, GetCurrentIUnits(), TWUN_PIXELS, GetCurrentIXResolutionDPI(),
                      GetCurrentIYResolutionDPI());
    const auto frameWidth = static_cast<int64_t>(FIX32ToFloat(inPixels.Right) - FIX32ToFloat(inPixels.Left));
    const auto frameHeight = static_cast<int64_t>(FIX32ToFloat(inPixels.Bottom) - FIX32ToFloat(inPixels.Top));
    const uint64_t estimatedStride = stride != 0 ? stride : DibStride(bitsPerPixel, frameWidth);
    const uint64_t estimatedRows = static_cast<uint64_t>(std::max<int64_t>(info.ImageLength >= 1 ? info.ImageLength : frameHeight, 1));
    const uint64_t estimate = std::min<uint64_t>(estimatedRows * std::max<uint64_t>(estimatedStride, 1), kMaxBlock / 2);
    const uint64_t growth = std::max<uint64_t>(estimate / 10, buffer.size());
    if (!block.Allocate(header + estimate)) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);

    uint64_t received = 0;
    if (stride != 0) {
      // Width known: whole rows, top-down for now.
      bool grown = true;
      bool read = ReadLines(*this, buffer, line, [&](const BYTE* data) {
        if (!grown) return;
        const uint64_t needed = header + (received + 1) * stride;
        if (!block.Grow(needed, growth)) {
          grown = false;
          return;
        }
        PutRow(block.data() + header + received * stride, stride, data, line, false);
        ++received;
      });
      if (!grown) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
      if (!read) CORVANE_THROW_FAILURE(TWCC_BUMMER);
      info = GetImageInfo();
      // The length the device reports now, else the lines it delivered; rows it did not
      // deliver are white.
      if (info.ImageLength < 0) m_ImageInfo.ImageLength = static_cast<TW_INT32>(std::min<uint64_t>(received, INT32_MAX));
      const uint64_t length = info.ImageLength >= 1 ? static_cast<uint64_t>(info.ImageLength) : received;
      if (length == 0 || length > INT32_MAX) CORVANE_THROW_FAILURE(TWCC_BUMMER);
      if (stride > (kMaxBlock - header) / length || !block.Grow(header + length * stride, 0))
        CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
      if (received < length)
        std::memset(block.data() + header + received * stride, m_FillByte,
                    static_cast<size_t>((length - received) * stride));
      rows = static_cast<int32_t>(length);
    } else {
      // Width unknown: the bytes go straight into the block; the rows are found at the end.
      bool done = false;
      while (!done) {
        if (!block.Grow(header + received + buffer.size(), growth)) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
        TW_UINT32 count = 0;
        const auto request = static_cast<TW_UINT32>(buffer.size());
        done = Transfer(block.data() + header + received, request, &count, TWCP_NONE);
        if (count > request) CORVANE_THROW_FAILURE(TWCC_BUMMER);
        received += count;
      }
      info = GetImageInfo();
      width = info.ImageWidth;
      stride = DibStride(bitsPerPixel, width);
      if (stride == 0 || info.ImageLength < 1) CORVANE_THROW_FAILURE(TWCC_BUMMER);
      rows = info.ImageLength;
      m_LineLength = static_cast<TW_UINT32>(received / static_cast<uint64_t>(rows));
      const uint64_t sourceLine = m_LineLength;
      if (sourceLine > stride || sourceLine == 0) CORVANE_THROW_FAILURE(TWCC_BUMMER);
      if (sourceLine < stride) {
        if (stride > (kMaxBlock - header) / static_cast<uint64_t>(rows) || !block.Grow(header + rows * stride, 0))
          CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
        BYTE* pixels = block.data() + header;
        for (int64_t r = rows - 1; r >= 0; --r) {
          std::memmove(pixels + r * stride, pixels + r * sourceLine, static_cast<size_t>(sourceLine));
          std::memset(pixels + r * stride + sourceLine, 0, static_cast<size_t>(stride - sourceLine));
        }
      }
    }
    // Top-down rows become bottom-up, colour pixels blue-green-red.
    BYTE* pixels = block.data() + header;
    for (int32_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
      BYTE* a = pixels + static_cast<uint64_t>(top) * stride;
      BYTE* b = pixels + static_cast<uint64_t>(bottom) * stride;
      std::swap_ranges(a, a + stride, b);
    }
    if (colour) {
      const auto used = static_cast<size_t>(std::min<uint64_t>(stride, static_cast<uint64_t>(bitsPerPixel) * width / 8));
      for (int32_t r = 0; r < rows; ++r) kernels::ExchangeRedBlue(pixels + static_cast<uint64_t>(r) * stride, used);
    }
  }

  // The header from the last description: its pixel type chooses the palette.
  info = GetImageInfo();
  WriteDibHeader(block.data(), width, rows, bitsPerPixel, stride, info.PixelType,
                 GetCurrentIPixelFlavor() == TWPF_VANILLA, ImageDotsPerInch(info, true), ImageDotsPerInch(info, false));
  if (outSize != nullptr) *outSize = static_cast<TW_UINT32>(header + static_cast<uint64_t>(rows) * stride);
  return block.Release();
}

TW_HANDLE CTWAINDataSource::TransferNative() {
  PresetFillByte();
  return TransferDIB(nullptr);
}

}  // namespace Corvane
