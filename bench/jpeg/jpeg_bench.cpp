// Decoding an A4 300 dpi colour page: the wrapper to a DIB (bottom-up, blue-green-red, as the
// driver asks for it) against libjpeg's own jpeg_read_scanlines loop into an RGB buffer, on the
// same JPEG bytes in the same run. Prints the median time of each and
// "ratio jpeg_decode_wrapper <wrapper/libjpeg>".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "JpegDecode.h"
#include "win32/memory.h"

namespace {

constexpr int kWidth = 2480;   // A4 at 300 dpi
constexpr int kHeight = 3508;
constexpr int kRounds = 15;

// A scanned form: paper, lines of text-like strokes, a photo-like colour area.
std::vector<uint8_t> MakePage() {
  std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  uint32_t seed = 7;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
      seed = seed * 1103515245 + 12345;
      int noise = static_cast<int>((seed >> 16) & 7) - 4;
      int r = 246 + noise, g = 244 + noise, b = 238 + noise;
      bool textLine = y > 200 && y < 2400 && (y / 50) % 2 == 0 && (y % 50) > 12 && x > 180 && x < 2300;
      if (textLine && ((x / 9) % 7 != 0) && ((x * 13 + y * 7) % 23) < 11) r = g = b = 25 + noise;
      if (y >= 2600 && y < 3300 && x >= 300 && x < 2180) {
        r = 40 + (x - 300) * 200 / 1880 + noise;
        g = 60 + (y - 2600) * 180 / 700 + noise;
        b = 200 - (x - 300) * 150 / 1880 + noise;
      }
      p[0] = static_cast<uint8_t>(std::clamp(r, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(b, 0, 255));
    }
  }
  return rgb;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& rgb) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;  // NOLINT(runtime/int): libjpeg's type
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = kWidth;
  c.image_height = kHeight;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 75, TRUE);
  c.density_unit = 1;
  c.X_density = c.Y_density = 300;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(c.next_scanline) * kWidth * 3]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> jpeg(out, out + size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return jpeg;
}

// The anchor: what a program does with libjpeg alone.
size_t DecodeBare(const std::vector<uint8_t>& jpeg) {
  jpeg_decompress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, jpeg.data(), static_cast<unsigned long>(jpeg.size()));  // NOLINT(runtime/int)
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_RGB;
  jpeg_start_decompress(&c);
  size_t stride = (static_cast<size_t>(c.output_width) * c.output_components + 3) & ~size_t{3};
  auto* image = static_cast<uint8_t*>(std::malloc(stride * c.output_height));
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = image + stride * c.output_scanline;
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  size_t check = image[stride * (c.output_height / 2)];
  std::free(image);
  return check;
}

size_t DecodeWrapper(HGLOBAL jpeg) {
  JpegDecodeOptions options{};
  options.flags = JPEG_OPTION_COLOR_SPACE | JPEG_OPTION_ROW_ORDER;
  options.outColorSpace = JCS_RGB;
  options.flipRows = 1;
  options.exchangeRedBlue = 1;
  HGLOBAL dib = nullptr;
  char message[1024];
  if (!DecodeJpegMemoryToDib(jpeg, &dib, &options, nullptr, nullptr, message)) {
    std::fprintf(stderr, "decode failed: %s\n", message);
    std::exit(1);
  }
  size_t check = GlobalSize(dib);
  GlobalFree(dib);
  return check;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  std::vector<uint8_t> jpeg = Compress(MakePage());
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, jpeg.size());
  std::memcpy(GlobalLock(block), jpeg.data(), jpeg.size());
  GlobalUnlock(block);
  std::printf("page %dx%d colour, JPEG %zu bytes\n", kWidth, kHeight, jpeg.size());

  using Clock = std::chrono::steady_clock;
  std::vector<double> bare, wrapper;
  size_t sink = DecodeBare(jpeg) + DecodeWrapper(block);  // warm up
  for (int round = 0; round < kRounds; ++round) {
    auto t0 = Clock::now();
    sink += DecodeBare(jpeg);
    auto t1 = Clock::now();
    sink += DecodeWrapper(block);
    auto t2 = Clock::now();
    bare.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    wrapper.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  double b = Median(bare);
  double w = Median(wrapper);
  std::printf("libjpeg jpeg_read_scanlines loop: %.2f ms (median of %d)\n", b, kRounds);
  std::printf("DecodeJpegMemoryToDib to a DIB:   %.2f ms (median of %d)\n", w, kRounds);
  std::printf("(checksum %zu)\n", sink);
  std::printf("ratio jpeg_decode_wrapper %.3f\n", w / b);
  GlobalFree(block);
  return 0;
}
