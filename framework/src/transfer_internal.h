// What the native, memory and file transfers share: the bitmap records, row arithmetic with
// overflow checks, the red-blue exchange, and owners of the memory blocks a transfer holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

// Writes all `n` bytes to a file, in pieces the file layer takes; false when a write fails or
// falls short.
bool WriteWhole(HANDLE file, const void* data, size_t n);

// A file a transfer writes: the page goes to a temporary file beside the target, which takes the
// target's place (renamed over it) only when the page is whole, so a cancelled or failed transfer
// leaves an existing file of that name as it was. A target that is not a plain file (a device)
// is written directly.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  explicit ReplacementFile(const std::string& target) { Open(target); }
  ~ReplacementFile() { Discard(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Proves that the target can be written (an existing file opens for writing, a new one can be
  // created in its folder) and opens the temporary file; false when it cannot.
  bool Open(const std::string& target);
  bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
  HANDLE Handle() const { return m_handle; }
  bool Write(const void* data, size_t n) { return IsOpen() && WriteWhole(m_handle, data, n); }
  // Closes the file and puts it in the target's place; false (and the temporary file removed)
  // when closing or renaming fails.
  bool Commit();
  // Closes the file and removes it; the target stays as it was.
  void Discard();

 private:
  HANDLE m_handle = INVALID_HANDLE_VALUE;
  std::filesystem::path m_target;
  std::filesystem::path m_temporary;  // empty while the target itself is written
};

// The head of a JPEG stream (at least its first 20 bytes when it has them) with the density in
// dots per inch in its JFIF marker segment, which is added behind the start of image when the
// stream has none.
std::vector<BYTE> JfifWithDensity(const std::vector<BYTE>& head, float xDpi, float yDpi);
// The YCbCr subsampling of a colour JPEG stream from the frame header in its head: its
// luminance sampling over its chrominance's. False when the head has no such frame header or its
// sampling is none TIFF can say.
bool JpegSubsampling(const std::vector<BYTE>& head, uint16_t& horizontal, uint16_t& vertical);

// The buffer a transfer hands to Transfer. The data source keeps one and lends it to every
// transfer, so the pages of a batch do not each allocate and touch a fresh block.
class TransferBuffer {
 public:
  // At least `size` bytes of the store; data() is null when memory runs out.
  TransferBuffer(std::vector<BYTE>& store, size_t size);
  BYTE* data() const { return m_data; }
  size_t size() const { return m_size; }

 private:
  BYTE* m_data = nullptr;
  size_t m_size = 0;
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

// Calls Transfer until it reports the end of the image and hands every whole source line to
// `take`; a part line at the end of a delivery is kept for the next one. False when the device
// reports more bytes than it was given room for.
template <class Take>
bool ReadLines(CTWAINDataSource& source, const TransferBuffer& buffer, TW_UINT32 line, Take take) {
  const size_t room = buffer.size() / line * line;
  size_t carried = 0;
  bool done = false;
  while (!done) {
    TW_UINT32 count = 0;
    const auto request = static_cast<TW_UINT32>(room - carried);
    done = source.Transfer(buffer.data() + carried, request, &count, TWCP_NONE);
    if (count > request) return false;
    const BYTE* at = buffer.data();
    size_t available = carried + count;
    for (; available >= line; available -= line, at += line) take(at);
    if (available > 0 && at != buffer.data()) std::memmove(buffer.data(), at, available);
    carried = available;
  }
  return true;
}

}  // namespace Corvane::transfer
