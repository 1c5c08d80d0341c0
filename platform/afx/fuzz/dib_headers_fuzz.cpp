// Bitmap records that callers hand to the window layer, on any bytes: SetDIBits and
// CreateDIBSection with the caller's header and colour table, and LoadPng on any file. None of them
// crashes or allocates without bound; a bitmap they make has the size its header says and can be
// drawn and read back.
//
// The input: one byte choosing the call, two bytes of start line and line count for SetDIBits,
// then the header record (as many bytes as the header record may hold; what the input lacks is
// zero) and the rows of bits. For LoadPng the rest of the input is the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "afx/render.h"
#include "afx/wingdi.h"

namespace {

// The largest header record a caller passes: a version 5 header, three bitfield masks and a
// colour table of 256 entries.
constexpr size_t kRecordRoom = 124 + 12 + 256 * 4;
// A caller's rows of bits are at most this large here (the caller owns them, not the layer).
constexpr uint64_t kMostBits = 16u << 20;

// The size of the rows the header describes, as a caller would compute it.
uint64_t RowsSize(const std::vector<uint8_t>& record, UINT lines) {
  uint32_t headerSize;
  std::memcpy(&headerSize, record.data(), 4);
  uint64_t width, height, bpp;
  if (headerSize == 12) {
    uint16_t w, h, b;
    std::memcpy(&w, &record[4], 2);
    std::memcpy(&h, &record[6], 2);
    std::memcpy(&b, &record[10], 2);
    width = w, height = h, bpp = b;
  } else {
    int32_t w, h;
    uint16_t b;
    std::memcpy(&w, &record[4], 4);
    std::memcpy(&h, &record[8], 4);
    std::memcpy(&b, &record[14], 2);
    width = static_cast<uint64_t>(w < 0 ? 0 : w);
    height = h < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(h)) : static_cast<uint64_t>(h);
    bpp = b;
  }
  uint64_t stride = (width * bpp + 31) / 32 * 4;
  return stride * std::min<uint64_t>(height, lines);
}

// Draws the bitmap onto a small canvas and reads it back at the size GetObject reports.
void Use(HBITMAP bitmap) {
  BITMAP bm{};
  if (GetObjectA(bitmap, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0) std::abort();
  HDC source = CreateCompatibleDC(nullptr);
  HDC target = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateCompatibleBitmap(target, 16, 16);
  HGDIOBJ oldSource = SelectObject(source, bitmap);
  HGDIOBJ oldTarget = SelectObject(target, canvas);
  StretchBlt(target, 0, 0, 16, 16, source, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  SelectObject(source, oldSource);
  SelectObject(target, oldTarget);
  BITMAPINFO out{};
  out.bmiHeader.biSize = sizeof out.bmiHeader;
  out.bmiHeader.biWidth = 16;
  out.bmiHeader.biHeight = -16;
  out.bmiHeader.biPlanes = 1;
  out.bmiHeader.biBitCount = 32;
  std::vector<uint32_t> pixels(16 * 16);
  if (GetDIBits(target, canvas, 0, 16, pixels.data(), &out, DIB_RGB_COLORS) != 16) std::abort();
  DeleteDC(source);
  DeleteDC(target);
  DeleteObject(canvas);
}

void FuzzPng(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/pelmo_fuzz_png_" + std::to_string(getpid()) + ".png";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  if (size != 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  HBITMAP bitmap = afx::LoadPng(path);
  std::remove(path.c_str());
  if (bitmap == nullptr) return;
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  if (!afx::ReadBitmapPixels(bitmap, &width, &height, &pixels) ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
    std::abort();
  Use(bitmap);
  DeleteObject(bitmap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int call = data[0] % 3;
  const UINT start = data[1] % 8, lines = data[2];
  data += 3;
  size -= 3;
  if (call == 2) {
    FuzzPng(data, size);
    return 0;
  }
  std::vector<uint8_t> record(kRecordRoom, 0);
  size_t taken = std::min(size, kRecordRoom);
  if (taken != 0) std::memcpy(record.data(), data, taken);
  data += taken;
  size -= taken;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(record.data());

  if (call == 0) {
    uint64_t need = RowsSize(record, start + lines);
    if (need > kMostBits) return 0;
    std::vector<uint8_t> bits(static_cast<size_t>(need), 0);
    if (size != 0 && !bits.empty()) std::memcpy(bits.data(), data, std::min<size_t>(size, bits.size()));
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 24, 24);
    int set = SetDIBits(dc, bitmap, start, lines, bits.data(), info, DIB_RGB_COLORS);
    if (set < 0 || static_cast<UINT>(set) > lines) std::abort();
    Use(bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return 0;
  }

  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section == nullptr) {
    if (bits != nullptr) std::abort();
    return 0;
  }
  if (bits == nullptr) std::abort();
  DIBSECTION ds{};
  if (GetObjectA(section, sizeof ds, &ds) == 0) std::abort();
  size_t room = static_cast<size_t>(ds.dsBm.bmWidthBytes) * static_cast<size_t>(ds.dsBm.bmHeight);
  if (size != 0) std::memcpy(bits, data, std::min(size, room));
  Use(section);
  DeleteObject(section);
  return 0;
}
