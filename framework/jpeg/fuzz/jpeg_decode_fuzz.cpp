// Fuzz target of the JPEG decode wrapper: corrupt and truncated JPEGs from memory, with options.
// The first two bytes of an input choose the options; the rest is the JPEG.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include "JpegDecode.h"
#include "win32/memory.h"

namespace {

struct HeaderError {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

void HeaderErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<HeaderError*>(cinfo->err)->jump, 1); }

// Pages of a few megapixels at most keep every run short; bigger headers are still read.
bool Decodable(const uint8_t* data, size_t size, bool* tooLarge) {
  jpeg_decompress_struct c;
  HeaderError err;
  c.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = HeaderErrorExit;
  err.pub.emit_message = [](j_common_ptr, int) {};
  *tooLarge = false;
  jpeg_create_decompress(&c);
  if (setjmp(err.jump) == 0) {
    jpeg_mem_src(&c, data, static_cast<unsigned long>(size));  // NOLINT(runtime/int): libjpeg's type
    if (jpeg_read_header(&c, FALSE) == JPEG_HEADER_OK) {
      uint64_t pixels = uint64_t{c.image_width} * c.image_height;
      *tooLarge = pixels > (jpeg_has_multiple_scans(&c) ? (1u << 20) : (1u << 22));
    }
  }
  jpeg_destroy_decompress(&c);
  return !*tooLarge;
}

int Go(int) { return 1; }
int GoPass() { return 1; }

void Free(HGLOBAL h) {
  if (h != nullptr) GlobalFree(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  uint8_t mode = data[0];
  uint8_t extra = data[1];
  data += 2;
  size -= 2;
  bool tooLarge = false;
  if (!Decodable(data, size, &tooLarge)) return 0;

  JpegDecodeOptions options{};
  options.flags = JPEG_OPTION_ROW_ORDER;
  options.flipRows = mode & 1;
  options.exchangeRedBlue = (mode >> 1) & 1;
  switch ((mode >> 2) & 3) {
    case 1:
      options.flags |= JPEG_OPTION_COLOR_SPACE;
      options.outColorSpace = JCS_GRAYSCALE;
      break;
    case 2:
      options.flags |= JPEG_OPTION_QUANTIZE;
      options.quantizeColors = 1;
      options.desiredNumberOfColors = 2 + extra % 255;
      options.twoPassQuantize = (extra >> 7) & 1;
      options.ditherMode = extra % 3;
      break;
    case 3:
      options.flags |= JPEG_OPTION_COLOR_SPACE;
      options.outColorSpace = extra % (JCS_YCCK + 1);
      break;
    default:
      break;
  }
  if (mode & 0x10) {
    options.flags |= JPEG_OPTION_SCALE | JPEG_OPTION_FANCY_UPSAMPLING | JPEG_OPTION_BLOCK_SMOOTHING;
    options.scaleNum = 1 + (extra & 7);
    options.scaleDenom = 8;
    options.doFancyUpsampling = (extra >> 3) & 1;
    options.doBlockSmoothing = (extra >> 4) & 1;
  }
  UINT outputKind = (mode & 0x20) ? JPEG_OUTPUT_PIXELS : JPEG_OUTPUT_DIB;
  JpegPassCallback pass = (mode & 0x40) ? GoPass : nullptr;
  JpegImageInfo info{};
  info.keepMarkers = (mode >> 7) & 1;

  HGLOBAL jpeg = GlobalAlloc(GMEM_MOVEABLE, size);
  if (jpeg == nullptr) return 0;
  if (size != 0) {
    std::memcpy(GlobalLock(jpeg), data, size);
    GlobalUnlock(jpeg);
  }
  HGLOBAL out = nullptr;
  JpegInput input{&jpeg, nullptr};
  char message[JPEG_MESSAGE_MIN];
  DecodeJpeg(&input, JPEG_INPUT_MEMORY, &out, outputKind, &options, &info, Go, pass, message);
  Free(out);
  Free(info.palette);
  Free(info.markers);
  // The same data through the row reader, a few rows at a time, as the driver hands a page out.
  JpegRowLayout layout{};
  if (JpegRowReader* rows = OpenJpegRowReader(jpeg, &options, &layout, message)) {
    const DWORD batch = layout.stride > 65536 ? 1 : 1 + extra % 17;
    std::vector<uint8_t> buffer(size_t{layout.stride} * batch);
    for (DWORD y = 0; y < layout.height; y += batch)
      if (!ReadJpegRows(rows, buffer.data(), std::min(batch, layout.height - y), message)) break;
    CloseJpegRowReader(rows);
  }
  GlobalFree(jpeg);
  return 0;
}
