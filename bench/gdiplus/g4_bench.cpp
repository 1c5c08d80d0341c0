// Encoding an A4 300 dpi bilevel page as CCITT G4: the GDI+ calls the driver makes (bitmap over
// its rows, memory stream, TIFF encoder with CCITT4) against libtiff writing the same rows into
// memory in the same run. Prints the median of each and "ratio gdiplus_g4_encode <gdiplus/libtiff>".
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gdiplus/gdiplus.h"
#include "tiff_memory.h"

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;
constexpr int kStride = (kWidth + 31) / 32 * 4;
constexpr int kRounds = 15;

// Text lines of strokes on white (0 bits), as a scanned letter looks.
std::vector<uint8_t> MakePage() {
  std::vector<uint8_t> page(static_cast<size_t>(kStride) * kHeight, 0);
  uint32_t seed = 11;
  for (int y = 0; y < kHeight; ++y) {
    if (y < 200 || y > 3300 || (y / 50) % 2 != 0 || (y % 50) < 14) continue;
    for (int x = 180; x < 2300; ++x) {
      seed = seed * 1103515245 + 12345;
      if ((x / 9) % 7 != 0 && ((seed >> 16) % 23) < 9)
        page[static_cast<size_t>(y) * kStride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return page;
}

// The anchor: libtiff alone, one G4 strip from the same rows.
size_t EncodeLibtiff(const std::vector<uint8_t>& page) {
  bench::MemoryFile memory;
  TIFF* tiff = bench::OpenMemoryTiff(&memory);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kHeight);
  std::vector<uint8_t> row(kStride);
  for (int y = 0; y < kHeight; ++y) {
    std::memcpy(row.data(), &page[static_cast<size_t>(y) * kStride], kStride);
    TIFFWriteScanline(tiff, row.data(), y, 0);
  }
  TIFFClose(tiff);
  return memory.bytes.size();
}

size_t EncodeGdiplus(std::vector<uint8_t>& page) {
  GpBitmap* bitmap = nullptr;
  GdipCreateBitmapFromScan0(kWidth, kHeight, kStride, PixelFormat1bppIndexed, page.data(), &bitmap);
  IStream* stream = nullptr;
  CreateStreamOnHGlobal(nullptr, TRUE, &stream);
  ULONG ccitt4 = EncoderValueCompressionCCITT4;
  EncoderParameters params{1, {{EncoderCompression, 1, EncoderParameterValueTypeLong, &ccitt4}}};
  if (GdipSaveImageToStream(bitmap, stream, &CLSID_TiffEncoder, &params) != Ok) {
    std::fprintf(stderr, "encoding failed\n");
    std::exit(1);
  }
  STATSTG stat{};
  stream->Stat(&stat, STATFLAG_NONAME);
  stream->Release();
  GdipDisposeImage(bitmap);
  return static_cast<size_t>(stat.cbSize.QuadPart);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  ULONG_PTR token = 0;
  GdiplusStartupInput input;
  GdiplusStartup(&token, &input, nullptr);
  std::vector<uint8_t> page = MakePage();
  size_t ours = EncodeGdiplus(page);
  size_t anchor = EncodeLibtiff(page);
  std::printf("page %dx%d bilevel: TIFF %zu bytes through GDI+, %zu bytes through libtiff\n", kWidth, kHeight, ours,
              anchor);
  using Clock = std::chrono::steady_clock;
  std::vector<double> bare, gdiplus;
  for (int round = 0; round < kRounds; ++round) {
    auto t0 = Clock::now();
    anchor += EncodeLibtiff(page);
    auto t1 = Clock::now();
    ours += EncodeGdiplus(page);
    auto t2 = Clock::now();
    bare.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    gdiplus.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  double b = Median(bare);
  double g = Median(gdiplus);
  std::printf("libtiff G4 strip into memory:        %.2f ms (median of %d)\n", b, kRounds);
  std::printf("GDI+ bitmap, stream and TIFF encoder: %.2f ms (median of %d)\n", g, kRounds);
  std::printf("ratio gdiplus_g4_encode %.3f\n", g / b);
  GdiplusShutdown(token);
  return 0;
}
