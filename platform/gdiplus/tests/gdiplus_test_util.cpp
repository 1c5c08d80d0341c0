#include "win32/memory.h"
#include "gdiplus_test_util.h"

#include <tiffio.h>

#include <cstring>
#include <fstream>

namespace gdiplustest {

void GdiplusTest::SetUp() {
  GdiplusStartupInput input;
  ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
}

void GdiplusTest::TearDown() { GdiplusShutdown(token_); }

int Stride(int width) { return (width + 31) / 32 * 4; }

Bytes MakeBilevelPage(int width, int height, uint32_t seed) {
  int stride = Stride(width);
  Bytes page(static_cast<size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y) {
    bool black = false;
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245 + 12345;
      if (((seed >> 16) & 15) == 0) black = !black;  // runs of about 16 pixels
      if (black) page[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return page;
}

Bytes PackRows(const Bytes& page, int width, int height, int stride) {
  size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
  Bytes packed(rowBytes * height);
  for (int y = 0; y < height; ++y) {
    std::memcpy(&packed[y * rowBytes], &page[static_cast<size_t>(y) * stride], rowBytes);
    if (width % 8 != 0) packed[y * rowBytes + rowBytes - 1] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
  }
  return packed;
}

TiffPage ReadTiff(const std::filesystem::path& file) {
  TiffPage page;
  TIFF* tiff = TIFFOpen(file.c_str(), "r");
  if (tiff == nullptr) {
    ADD_FAILURE() << "libtiff cannot open " << file;
    return page;
  }
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.height);
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &page.compression);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &page.photometric);
  page.strips = TIFFNumberOfStrips(tiff);
  uint64_t* offsets = nullptr;
  uint64_t* counts = nullptr;
  TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets);
  TIFFGetField(tiff, TIFFTAG_STRIPBYTECOUNTS, &counts);
  if (offsets != nullptr && counts != nullptr) {
    page.stripOffset = offsets[0];
    page.stripBytes = counts[0];
  }
  size_t rowBytes = (size_t{page.width} + 7) / 8;
  page.rows.assign(rowBytes * page.height, 0);
  Bytes row(static_cast<size_t>(TIFFScanlineSize(tiff)));
  for (uint32_t y = 0; y < page.height; ++y) {
    if (TIFFReadScanline(tiff, row.data(), y) < 0) {
      ADD_FAILURE() << "libtiff cannot read row " << y;
      break;
    }
    std::memcpy(&page.rows[y * rowBytes], row.data(), rowBytes);
    // The rows as the bitmap's indices (0 black), whatever the file's photometric.
    if (page.photometric == PHOTOMETRIC_MINISWHITE)
      for (size_t x = 0; x < rowBytes; ++x) page.rows[y * rowBytes + x] = static_cast<uint8_t>(~page.rows[y * rowBytes + x]);
    if (page.width % 8 != 0)
      page.rows[y * rowBytes + rowBytes - 1] &= static_cast<uint8_t>(0xFF << (8 - page.width % 8));
  }
  TIFFClose(tiff);
  return page;
}

Bytes StreamBytes(IStream* stream) {
  STATSTG stat{};
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  HGLOBAL block = nullptr;
  EXPECT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
  Bytes bytes(static_cast<size_t>(stat.cbSize.QuadPart));
  EXPECT_GE(GlobalSize(block), bytes.size());
  std::memcpy(bytes.data(), GlobalLock(block), bytes.size());
  GlobalUnlock(block);
  return bytes;
}

GpStatus SaveBilevel(const Bytes& page, int width, int height, int stride, ULONG compression, Bytes* tiff) {
  GpBitmap* bitmap = nullptr;
  GpStatus status = GdipCreateBitmapFromScan0(width, height, stride, PixelFormat1bppIndexed,
                                              const_cast<BYTE*>(page.data()), &bitmap);
  if (status != Ok) return status;
  IStream* stream = nullptr;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  EncoderParameters params{};
  params.Count = 1;
  params.Parameter[0].Guid = EncoderCompression;
  params.Parameter[0].NumberOfValues = 1;
  params.Parameter[0].Type = EncoderParameterValueTypeLong;
  params.Parameter[0].Value = &compression;
  status = GdipSaveImageToStream(bitmap, stream, &CLSID_TiffEncoder, &params);
  if (status == Ok) *tiff = StreamBytes(stream);
  stream->Release();
  GdipDisposeImage(bitmap);
  return status;
}

}  // namespace gdiplustest
