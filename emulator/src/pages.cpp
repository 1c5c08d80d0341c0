// Synthetic documents: each side of each sheet is a page drawn from the seed, with text-like
// lines, a chart of grey steps and colour patches, and the sheet number and side drawn large,
// so that a person can tell the pages apart. A window samples the page at its resolution.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <mutex>
#include <tuple>

#include "scanner_state.h"

namespace emulator {

namespace {

constexpr uint32_t kInch = 1200;

struct Rgb {
  uint8_t r, g, b;
};

// 5x7 glyphs for the sheet label: digits, 'F' (front) and 'B' (back).
const uint8_t* Glyph(char c) {
  static const uint8_t digits[10][7] = {
      {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
      {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
      {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
      {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
      {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}};
  static const uint8_t f[7] = {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10};
  static const uint8_t b[7] = {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E};
  if (c >= '0' && c <= '9') return digits[c - '0'];
  return c == 'F' ? f : b;
}

uint32_t Mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// One side of one sheet, in 1/1200 inch.
class SheetArt {
 public:
  SheetArt(const ScannerConfig& c, uint32_t sheet, bool back, uint8_t testPattern = 0)
      : paperWidth_(c.paperWidth), paperLength_(c.paperLength), seed_(Mix(c.seed * 7919u + sheet * 2u + back)),
        testPattern_(testPattern) {
    label_ = std::to_string(sheet) + (back ? "B" : "F");
    // Text lines: word spans per line, from the seed.
    for (uint32_t line = 0; line < kLines; ++line) {
      std::vector<std::pair<uint32_t, uint32_t>> words;
      uint32_t r = Mix(seed_ + line);
      uint32_t end = line % 6 == 5 ? kInch * 4 + r % (kInch * 3) : kInch * 78 / 10;  // paragraph ends short
      uint32_t x = line % 6 == 0 ? kInch * 11 / 10 : kInch * 7 / 10;                  // first lines indent
      while (x < end) {
        r = Mix(r);
        uint32_t w = kInch / 6 + r % (kInch * 7 / 10);
        words.emplace_back(x, std::min(x + w, end));
        x += w + kInch / 10;
      }
      lines_.push_back(std::move(words));
    }
  }

  Rgb At(uint32_t x, uint32_t y) const {
    if (x >= paperWidth_ || y >= paperLength_) return {0x30, 0x30, 0x30};  // the scanner's backing
    if (testPattern_) {
      const uint8_t v = QltPatternAt(testPattern_, x, y);
      return {v, v, v};
    }
    const Rgb paper{0xFA, 0xFA, 0xF5}, ink{0x18, 0x18, 0x18};
    // The label, each glyph dot 0.15 inch.
    const uint32_t dot = kInch * 15 / 100, top = kInch * 6 / 10, left = kInch * 6 / 10;
    if (y >= top && y < top + 7 * dot && x >= left) {
      uint32_t col = (x - left) / dot, row = (y - top) / dot;
      uint32_t ch = col / 6, inGlyph = col % 6;
      if (ch < label_.size() && inGlyph < 5 && (Glyph(label_[ch])[row] >> (4 - inGlyph)) & 1) return ink;
    }
    // Text-like lines from 2.4 inches.
    const uint32_t textTop = kInch * 24 / 10, pitch = kInch / 4, height = kInch * 11 / 100;
    if (y >= textTop && y < textTop + kLines * pitch && (y - textTop) % pitch < height) {
      for (const auto& [a, b] : lines_[(y - textTop) / pitch])
        if (x >= a && x < b) return ink;
      return paper;
    }
    // Grey steps, black to white in eleven steps.
    const uint32_t chartLeft = kInch * 6 / 10, chartWidth = kInch * 73 / 10;
    if (y >= kInch * 72 / 10 && y < kInch * 78 / 10 && x >= chartLeft && x < chartLeft + chartWidth) {
      uint8_t v = static_cast<uint8_t>((x - chartLeft) * 11 / chartWidth * 255 / 10);
      return {v, v, v};
    }
    for (const ColourPatch& p : ColourPatches())
      if (y >= p.top && y < p.bottom && x >= p.left && x < p.right) return {p.r, p.g, p.b};
    return paper;
  }

 private:
  static constexpr uint32_t kLines = 18;
  uint32_t paperWidth_, paperLength_, seed_;
  uint8_t testPattern_;
  std::string label_;
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> lines_;
};

// How the scanner samples a window: across the paper's width at the window's X resolution and
// along its length at the Y resolution, whatever happens to the image afterwards. A turned window
// (byte 61 bit 0, width and length exchanged) sends the image turned a quarter: each row runs
// down the paper's length, so a row holds length x Y / 1200 pixels and the page has
// width x X / 1200 rows, and the image's horizontal resolution is then Y and its vertical X.
struct Geometry {
  uint32_t pixels;  // per line
  uint32_t lines;
  uint16_t xres, yres;  // of the image as sent
};

Geometry WindowGeometry(const WindowDef& w, const ScannerConfig& c) {
  uint32_t down = w.length;
  if (w.lengthFromPaper && !w.turned && w.uly < c.paperLength) down = std::min(down, c.paperLength - w.uly);
  const uint32_t acrossSamples = static_cast<uint32_t>(uint64_t{w.width} * w.xres / kInch);
  const uint32_t downSamples = static_cast<uint32_t>(uint64_t{down} * w.yres / kInch);
  Geometry g = w.turned ? Geometry{downSamples, acrossSamples, w.yres, w.xres}
                        : Geometry{acrossSamples, downSamples, w.xres, w.yres};
  g.pixels = std::max<uint32_t>(g.pixels, 1);
  g.lines = std::max<uint32_t>(g.lines, 1);
  return g;
}

// Draws the window row by row: each row as 8-bit RGB samples.
class RowPainter {
 public:
  RowPainter(const SheetArt& art, const WindowDef& w, const Geometry& g) : art_(art), w_(w), along_(g.pixels) {
    // The paper position of each pixel of a row: across the width at X, or down the length at Y
    // when the page is turned.
    for (uint32_t i = 0; i < g.pixels; ++i) along_[i] = w.turned ? DownAt(i) : AcrossAt(i);
  }
  void Paint(uint32_t row, uint8_t* rgb) const {
    const uint32_t rowAt = w_.turned ? AcrossAt(row) : DownAt(row);
    for (size_t i = 0; i < along_.size(); ++i) {
      const Rgb p = w_.turned ? art_.At(rowAt, along_[i]) : art_.At(along_[i], rowAt);
      rgb[3 * i] = p.r;
      rgb[3 * i + 1] = p.g;
      rgb[3 * i + 2] = p.b;
    }
  }

 private:
  uint32_t AcrossAt(uint32_t n) const { return w_.ulx + static_cast<uint32_t>(uint64_t{n} * kInch / w_.xres); }
  uint32_t DownAt(uint32_t n) const { return w_.uly + static_cast<uint32_t>(uint64_t{n} * kInch / w_.yres); }
  const SheetArt& art_;
  const WindowDef& w_;
  std::vector<uint32_t> along_;
};

uint8_t Luma(const uint8_t* p) { return static_cast<uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000); }

// One row of samples as the scanner sends them: RGB for colour, luma for grey.
void SampleRow(const RowPainter& painter, uint32_t row, int components, std::vector<uint8_t>& rgb, uint8_t* out) {
  if (components == 3) {
    painter.Paint(row, out);
    return;
  }
  painter.Paint(row, rgb.data());
  for (size_t i = 0; i < rgb.size() / 3; ++i) out[i] = Luma(&rgb[i * 3]);
}

// The window's samples compressed as JPEG, drawn a row at a time so that the page is never held
// uncompressed.
std::vector<uint8_t> Compress(const RowPainter& painter, const Geometry& g, int components, int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = g.pixels;
  cinfo.image_height = g.lines;
  cinfo.input_components = components;
  cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  cinfo.density_unit = 1;  // dots per inch: the image's own resolutions
  cinfo.X_density = g.xres;
  cinfo.Y_density = g.yres;
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> rgb(size_t{g.pixels} * 3), samples(size_t{g.pixels} * components);
  while (cinfo.next_scanline < cinfo.image_height) {
    SampleRow(painter, cinfo.next_scanline, components, rgb, samples.data());
    JSAMPROW row = samples.data();
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

std::vector<uint8_t> Header(const WindowDef& w, const Geometry& g, uint32_t rowPixels, bool bilevel, bool jpeg,
                            uint32_t bytes, uint32_t page, uint32_t sheet) {
  std::vector<uint8_t> h(241, 0);
  std::memcpy(h.data(), "QXNI", 4);
  PutBe16(&h[4], 1);  // header version
  PutBe16(&h[17], w.number);
  PutBe16(&h[19], static_cast<uint16_t>(sheet));
  PutBe16(&h[21], static_cast<uint16_t>(rowPixels));
  PutBe16(&h[23], static_cast<uint16_t>(g.lines));
  PutBe16(&h[25], static_cast<uint16_t>(g.pixels));
  PutBe16(&h[27], static_cast<uint16_t>(g.lines));
  PutBe16(&h[29], g.xres);
  PutBe16(&h[31], g.yres);
  PutBe16(&h[35], w.composition);
  h[41] = bilevel ? 1 : 8;
  h[42] = w.composition == 5 && !bilevel ? 3 : 1;
  h[43] = jpeg ? w.compression : 0;
  PutBe32(&h[55], bytes);
  PutBe32(&h[59], page);
  PutBe32(&h[63], sheet);
  return h;
}

// The image data of a window on one side of a sheet, as the scanner sends it.
std::vector<uint8_t> RenderData(const SheetArt& art, const WindowDef& w, const Geometry& g, uint32_t rowPixels) {
  const RowPainter painter(art, w, g);
  std::vector<uint8_t> rgb(size_t{g.pixels} * 3);
  std::vector<uint8_t> data;
  if (w.composition == 0) {
    const size_t stride = rowPixels / 8;
    const uint8_t threshold = w.threshold ? w.threshold : 128;
    data.assign(stride * g.lines, 0);
    for (uint32_t row = 0; row < g.lines; ++row) {
      painter.Paint(row, rgb.data());
      uint8_t* out = &data[row * stride];
      for (uint32_t i = 0; i < g.pixels; ++i) {
        const bool black = Luma(&rgb[size_t{i} * 3]) < threshold;
        if (black != w.reverse) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
      }
      // The padding of each row is white.
      if (w.reverse)
        for (uint32_t i = g.pixels; i < rowPixels; ++i) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    }
    return data;
  }
  const int components = w.composition == 5 ? 3 : 1;
  // The reverse-image bit acts on black-and-white data only: grey and colour samples are sent as
  // scanned whatever the bit says.
  if (w.compression != 0)
    return Compress(painter, g, components, std::clamp(10 + 10 * w.compressionArgument, 10, 95));
  // Grey and colour rows are padded to whole 32-bit words, as the hosts read them.
  const size_t rowBytes = (size_t{g.pixels} * components + 3) / 4 * 4;
  data.assign(rowBytes * g.lines, 0);
  for (uint32_t row = 0; row < g.lines; ++row) SampleRow(painter, row, components, rgb, &data[row * rowBytes]);
  return data;
}

// Drawing a page costs far more than moving it: the pages drawn last are kept, keyed by all that
// decides their bytes, so that a host scanning the same document again (benchmarks, repeated
// tests) gets it without drawing it anew. Bounded in count and bytes.
class RenderCache {
 public:
  using Key = std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, bool, uint16_t, uint16_t, uint32_t, uint32_t, uint32_t,
                         uint32_t, uint8_t, uint8_t, uint8_t, bool, uint8_t, uint8_t, bool, bool, uint8_t>;
  static Key KeyOf(const ScannerConfig& c, uint32_t sheet, const WindowDef& w, uint8_t testPattern) {
    return {c.seed,      c.paperWidth,    c.paperLength, sheet,     w.back(),        w.xres,
            w.yres,      w.ulx,           w.uly,         w.width,   w.length,        w.threshold,
            w.composition, w.bitsPerPixel, w.reverse,    w.compression, w.compressionArgument, w.lengthFromPaper,
            w.turned,    testPattern};
  }
  using Data = std::shared_ptr<const std::vector<uint8_t>>;
  Data Find(const Key& key) {
    std::lock_guard<std::mutex> g(lock_);
    for (const auto& [k, d] : kept_)
      if (k == key) return d;
    for (const auto& [k, d] : entries_)
      if (k == key) return d;
    return nullptr;
  }
  // `document`: a page of a scanner whose every sheet shows the same document; kept whatever its
  // size (the last few such pages), since it is asked for again and again.
  void Put(const Key& key, const Data& data, bool document) {
    if (document) {
      std::lock_guard<std::mutex> g(lock_);
      kept_.emplace_back(key, data);
      if (kept_.size() > kMaxKept) kept_.pop_front();
      return;
    }
    if (data->size() > kMaxBytes / 2) return;
    std::lock_guard<std::mutex> g(lock_);
    entries_.emplace_back(key, data);
    bytes_ += data->size();
    while (entries_.size() > kMaxEntries || bytes_ > kMaxBytes) {
      bytes_ -= entries_.front().second->size();
      entries_.pop_front();
    }
  }

 private:
  // Small enough not to weigh on a host's memory in a long job of pages that all differ.
  static constexpr size_t kMaxEntries = 8;
  static constexpr size_t kMaxBytes = 16u << 20;
  static constexpr size_t kMaxKept = 2;  // the two sides of the document in one resolution
  std::mutex lock_;
  std::deque<std::pair<Key, Data>> entries_;
  std::deque<std::pair<Key, Data>> kept_;
  size_t bytes_ = 0;
};

RenderCache& Cache() {
  static RenderCache* cache = new RenderCache;  // shared by every scanner of the process
  return *cache;
}

Page RenderPage(const SheetArt& art, const WindowDef& w, const ScannerConfig& c, uint32_t number, uint32_t sheet,
                uint8_t testPattern) {
  Geometry g = WindowGeometry(w, c);
  Page page;
  page.window = w.number;
  page.number = number;
  // A bilevel window is always raw bits, even when JPEG was asked for: the header says so.
  const bool bilevel = w.composition == 0;
  const bool jpeg = !bilevel && w.compression != 0;
  const uint32_t rowPixels = bilevel ? (g.pixels + 31) / 32 * 32 : g.pixels;
  const RenderCache::Key key = RenderCache::KeyOf(c, c.sameDocument ? 1 : sheet, w, testPattern);
  page.data = Cache().Find(key);
  if (!page.data) {
    page.data = std::make_shared<const std::vector<uint8_t>>(RenderData(art, w, g, rowPixels));
    Cache().Put(key, page.data, c.sameDocument);
  }
  page.header = Header(w, g, rowPixels, bilevel, jpeg, static_cast<uint32_t>(page.data->size()), number, sheet);
  return page;
}

}  // namespace

const std::array<ColourPatch, 6>& ColourPatches() {
  // Six patches 0.8 inch high below the grey steps, each a twelfth of the chart's 7.3 inches
  // wide, with a gap of the same width after each.
  static const std::array<ColourPatch, 6> patches = [] {
    constexpr uint32_t chartLeft = kInch * 6 / 10, chartWidth = kInch * 73 / 10;
    constexpr uint32_t top = kInch * 81 / 10, bottom = kInch * 89 / 10;
    const std::array<std::tuple<const char*, uint8_t, uint8_t, uint8_t>, 6> colours = {
        {{"red", 0xE0, 0x20, 0x20}, {"green", 0x20, 0xB0, 0x30}, {"blue", 0x20, 0x40, 0xD0},
         {"cyan", 0x20, 0xC0, 0xD0}, {"magenta", 0xD0, 0x30, 0xB0}, {"yellow", 0xF0, 0xD0, 0x20}}};
    std::array<ColourPatch, 6> out{};
    for (uint32_t i = 0; i < 6; ++i) {
      const auto& [name, r, g, b] = colours[i];
      out[i] = ColourPatch{name,
                           r,
                           g,
                           b,
                           chartLeft + chartWidth * (2 * i) / 12,
                           top,
                           chartLeft + chartWidth * (2 * i + 1) / 12,
                           bottom};
    }
    return out;
  }();
  return patches;
}

void ScanSheet(Scanner::State& s, const ScannerConfig& config, const std::vector<uint8_t>& windowList) {
  s.pages.clear();
  const uint32_t document = config.sameDocument ? 1 : s.sheetsFed;
  SheetArt front(config, document, false, s.qltMode), back(config, document, true, s.qltMode);
  for (uint8_t number : windowList) {
    const WindowDef& w = *std::find_if(s.windows.begin(), s.windows.end(),
                                       [&](const WindowDef& d) { return d.number == number; });
    s.pages.push_back(RenderPage(w.back() ? back : front, w, config, ++s.pagesScanned, s.sheetsFed, s.qltMode));
  }
}

}  // namespace emulator
