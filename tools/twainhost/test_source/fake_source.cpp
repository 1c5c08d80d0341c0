// A TWAIN data source for the host's tests, made from the framework's scripted device: "Test
// Scanner" delivers $TWAINHOST_TEST_PAGES pages (3 when unset) of 64 pixels by 48 lines in black
// and white, grey or colour, and in memory transfers with JPEG compression a small JFIF stream;
// with $TWAINHOST_TEST_FAIL set every page's transfer fails with that condition.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "fake_device.h"

namespace {

std::vector<BYTE> MakeJpeg(int width, int height) {
  jpeg_compress_struct c{};
  jpeg_error_mgr e{};
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) row[static_cast<size_t>(x)] = static_cast<unsigned char>((x * 4 + y) & 0xFF);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<BYTE> bytes(out, out + size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

constexpr TW_UINT32 kWidth = 64, kLines = 48;

class HostTestSource : public pelmo::test::FakeDataSource {
 public:
  HostTestSource() {
    const char* pages = std::getenv("TWAINHOST_TEST_PAGES");
    script.pendingImages = static_cast<TW_UINT16>(pages != nullptr ? std::atoi(pages) : 3);
    // $TWAINHOST_TEST_FAIL: every page's transfer fails with that condition.
    if (const char* fail = std::getenv("TWAINHOST_TEST_FAIL")) {
      script.failAtCall = 0;
      script.failCondition = static_cast<TW_UINT32>(std::atoi(fail));
    }
    script.lines = kLines;
    script.moreFileFormats = {TWFF_TIFFMULTI};
    script.multipageTIFF = true;
    script.image = MakeJpeg(static_cast<int>(kWidth), static_cast<int>(kLines));
    script.describe = [this](TW_IMAGEINFO& info) {
      info.ImageWidth = static_cast<TW_INT32>(kWidth);
      info.ImageLength = static_cast<TW_INT32>(kLines);
      script.bytesPerLine = kWidth * static_cast<TW_UINT32>(info.BitsPerPixel) / 8;
    };
  }
  void InitICompression(TW_UINT16 xferMech, Corvane::CTWAINEnumeration& list) override {
    FakeDataSource::InitICompression(xferMech, list);
    if (xferMech == TWSX_MEMORY) list.AddValue(Corvane::CTWAINOneValue(TWCP_JPEG, TWTY_UINT16));
  }
};

HostTestSource* g_source = nullptr;

__attribute__((constructor)) void Load() {
  g_source = new HostTestSource;
  g_source->Initialize(nullptr);
}
__attribute__((destructor)) void Unload() {
  delete g_source;
  g_source = nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                                                                      TW_UINT16 msg, TW_MEMREF data) {
  if (g_source == nullptr) return TWRC_FAILURE;
  return g_source->DSEntry(origin, dg, dat, msg, data);
}
