// What the native, memory and file transfers share: the bitmap records, row arithmetic with
// overflow checks, the red-blue exchange, and owners of the memory blocks a transfer holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "DataSource/CorvaneDataSource.h"
#include "win32/memory.h"

namespace Corvane::transfer {

constexpr TW_UINT32 kUnsetLineLength = 0xFFFFFFFFu;
// No single image the source delivers is larger: a manager block holds at most 4 GiB - 1.
constexpr uint64_t kMaxBlock = 0xFFFFFFFFu;

#pragma pack(push, 2)
// The bitmap header of a device-independent bitmap, little-endian as the host.
struct DibHeader {
  uint32_t size;
  int32_t width;
  int32_t height;
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t sizeImage;
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t clrUsed;
  uint32_t clrImportant;
};
// The file header in front of a bitmap in a BMP file.
struct BmpFileHeader {
  uint16_t type;
  uint32_t size;
  uint16_t reserved1;
  uint16_t reserved2;
  uint32_t offBits;
};
#pragma pack(pop)
static_assert(sizeof(DibHeader) == 40 && offsetof(DibHeader, bitCount) == 14 &&
              offsetof(DibHeader, xPelsPerMeter) == 24 && offsetof(DibHeader, clrUsed) == 32);
static_assert(sizeof(BmpFileHeader) == 14 && offsetof(BmpFileHeader, size) == 2 &&
              offsetof(BmpFileHeader, offBits) == 10);

// Palette entries of a bitmap of `bitsPerPixel`: 2^bits up to 8 bits, else none.
TW_UINT32 PaletteEntries(int bitsPerPixel);
// The bitmap header and palette in front of the rows.
TW_UINT32 DibHeaderSize(int bitsPerPixel);
// Bytes of one bitmap row, a multiple of 4; 0 when width or depth is not positive.
uint64_t DibStride(int64_t bitsPerPixel, int64_t width);
// A length rounded up to a multiple of 4.
uint64_t RoundRow(uint64_t lineLength);
// Pixels per metre of a resolution in dots per inch.
int32_t PelsPerMeter(float dotsPerInch);

// Copies `n` bytes of a row of red-green-blue pixels, exchanging the first and third byte of every
// whole 3-byte pixel; the bytes after the last whole pixel are copied as they are.
void CopySwapRB(BYTE* to, const BYTE* from, size_t n);
// The same exchange in place.
void SwapRB(BYTE* row, size_t n);

// A fixed global block the transfer owns until it ends.
class GlobalBuffer {
 public:
  GlobalBuffer(SIZE_T size, bool zero);
  ~GlobalBuffer();
  GlobalBuffer(const GlobalBuffer&) = delete;
  GlobalBuffer& operator=(const GlobalBuffer&) = delete;
  BYTE* data() const { return m_data; }
  SIZE_T size() const { return m_size; }

 private:
  HGLOBAL m_handle = nullptr;
  BYTE* m_data = nullptr;
  SIZE_T m_size = 0;
};

// A manager block the transfer owns, unlocked and freed unless it is released to the caller.
class DsmBlock {
 public:
  DsmBlock() = default;
  ~DsmBlock();
  DsmBlock(const DsmBlock&) = delete;
  DsmBlock& operator=(const DsmBlock&) = delete;
  // Allocates and locks `size` bytes; false when memory runs out.
  bool Allocate(uint64_t size);
  // Makes the block at least `needed` bytes, adding `step` bytes at a time (all at once when the
  // step is 0), keeping its contents; false when memory runs out.
  bool Grow(uint64_t needed, uint64_t step);
  // Takes over a block of `size` bytes made elsewhere (not locked).
  void Adopt(TW_HANDLE handle, uint64_t size);
  bool Lock();
  void Unlock();
  BYTE* data() const { return m_data; }
  uint64_t size() const { return m_size; }
  TW_HANDLE Release();

 private:
  TW_HANDLE m_handle = nullptr;
  BYTE* m_data = nullptr;
  uint64_t m_size = 0;
};

}  // namespace Corvane::transfer
