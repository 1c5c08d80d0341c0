// Pages through the driver's scan session: an A4 300 dpi page scanned by the emulator, carried
// over the USB transport, read with escape calls 5 and 6 into the client's buffer, against the
// anchor in the same run on the same bytes.
//   driver_page_jpeg: the scanner's colour JPEG decoded to a DIB by the driver, against bare
//                     libjpeg decoding the same JPEG bytes into a buffer of its own.
//   driver_page_g4:   a bilevel page read raw and encoded as CCITT group 4 by the driver,
//                     against libtiff encoding the same raw rows as a G4 strip in memory.
// Each prints the median time of both and "ratio <name> <driver/anchor>".
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "Escape/EscapeRecords.h"
#include "Pelmo4700Driver.h"
#include "emulator/port_backend.h"
#include "emulator/scanner.h"
#include "tiff_memory.h"
#include "win32/errors.h"
#include "win32/root.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr char16_t kPort[] = u"\\\\.\\Usbscan0";
constexpr int kRounds = 15;
constexpr DWORD kPieceSize = 65536;  // the data source reads blocks of at most 64 KB
// A4 in 1/1200 inch: 2480 by 3508 pixels at 300 dpi.
constexpr uint32_t kA4Width = 9920;
constexpr uint32_t kA4Length = 14032;

emulator::ScannerConfig A4Paper() {
  emulator::ScannerConfig c;
  c.paperWidth = kA4Width;
  c.paperLength = kA4Length;
  c.sheets = 1;
  return c;
}

// The settings block of one A4 300 dpi front window.
Bytes Settings(BYTE composition, BYTE compression) {
  Bytes block(Escape::kSettingsMinimumSize, 0);
  auto& head = *reinterpret_cast<Escape::ScannerSettingsBlock*>(block.data());
  head.sheetCount = 1;
  head.windowCount = 1;
  head.front.sideCode = 1;
  head.back.sideCode = 4;
  auto& w = *reinterpret_cast<Escape::ScanWindowRecord*>(block.data() + Escape::kSettingsHeadSize);
  w.xResolution = w.yResolution = 300;
  w.width = kA4Width;
  w.length = kA4Length;
  w.composition = composition;
  w.bitsPerPixel = composition == 5 ? 24 : 1;
  w.compression = compression;
  std::memcpy(w.signature, "QXNW", 4);
  return block;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// One job of one sheet through a new driver object on a new scanner, as a client runs it:
// settings, start, then escape 6 pieces straight into its page buffer. The time counts from
// the start of the job to its last piece. `commands` receives what the scanner saw.
double RunSession(const Bytes& settings, size_t pageBytes, Bytes* page, std::vector<emulator::CommandRecord>* commands) {
  auto scanner = std::make_shared<emulator::Scanner>(A4Paper());
  emulator::ScopedEmulatorPort port(kPort, scanner);
  CPelmo4700_STIWIA_Driver driver;
  driver.Device().SetPortName(kPort);
  if (!driver.Device().OpenPort()) {
    std::fprintf(stderr, "the port does not open\n");
    std::exit(1);
  }
  DWORD actual = 0;
  Bytes in = settings;
  if (driver.Escape(Escape::SetScannerSettings, in.data(), static_cast<DWORD>(in.size()), nullptr, 0, &actual) != S_OK) {
    std::fprintf(stderr, "settings refused\n");
    std::exit(1);
  }
  BYTE start[3] = {0, 0, 0}, window[3] = {0, 0, 0};
  const auto t0 = Clock::now();
  // The client's buffer for the page, as a client makes one per page, with room for the empty
  // piece that ends a page of whole pieces.
  const size_t capacity = pageBytes + kPieceSize;
  auto* buffer = static_cast<uint8_t*>(std::malloc(capacity));
  if (driver.Escape(Escape::Scan, start, 3, nullptr, 0, &actual) != S_OK) {
    std::fprintf(stderr, "the scan does not start\n");
    std::exit(1);
  }
  size_t filled = 0;
  for (;;) {
    HRESULT hr = driver.Escape(Escape::GetImage, window, 3, buffer + filled, kPieceSize, &actual);
    if (FAILED(hr) || actual > kPieceSize) {
      std::fprintf(stderr, "image piece failed: %08X\n", static_cast<unsigned>(hr));
      std::exit(1);
    }
    filled += actual;
    if (actual < kPieceSize) break;
    if (filled + kPieceSize > capacity) {
      std::fprintf(stderr, "the page is larger than its buffer\n");
      std::exit(1);
    }
  }
  const auto t1 = Clock::now();
  if (page) page->assign(buffer, buffer + filled);
  if (commands) *commands = scanner->Commands();
  std::free(buffer);
  return Ms(t0, t1);
}

// The page the scanner sends for the window the driver set, read from a scanner of its own.
Bytes ScannerPage(const std::vector<emulator::CommandRecord>& commands) {
  emulator::Scanner scanner(A4Paper());
  auto run = [&](Bytes cdb, const Bytes& out = {}) { return scanner.Execute(emulator::Transport::Scsi, cdb, out); };
  for (const auto& c : commands) {
    if (c.opcode() == 0x24) run(c.cdb, c.dataOut);
  }
  run({0x1B, 0, 0, 0, 1, 0}, {0});
  Bytes data;
  for (;;) {
    emulator::Reply r = run({0x28, 0, 0x00, 0, 0, 0, 0x10, 0x00, 0x00, 0});
    data.insert(data.end(), r.data.begin(), r.data.end());
    if (r.status != emulator::kStatusGood) break;
  }
  return data;
}

// The JPEG anchor: libjpeg alone into a buffer of its own.
size_t DecodeBare(const Bytes& jpeg) {
  jpeg_decompress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, jpeg.data(), static_cast<unsigned long>(jpeg.size()));  // NOLINT(runtime/int)
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_RGB;
  jpeg_start_decompress(&c);
  const size_t stride = (static_cast<size_t>(c.output_width) * c.output_components + 3) & ~size_t{3};
  auto* image = static_cast<uint8_t*>(std::malloc(stride * c.output_height));
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = image + stride * c.output_scanline;
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  const size_t check = image[stride * (c.output_height / 2)];
  std::free(image);
  return check;
}

// The G4 anchor: libtiff alone, one G4 strip from the same rows into memory.
size_t EncodeBare(const Bytes& rows, uint32_t width, uint32_t lines) {
  const size_t stride = (width + 31) / 32 * 4;
  bench::MemoryFile memory;
  TIFF* tiff = bench::OpenMemoryTiff(&memory);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, lines);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, lines);
  Bytes row(stride);
  for (uint32_t y = 0; y < lines; ++y) {
    std::memcpy(row.data(), &rows[y * stride], stride);
    TIFFWriteScanline(tiff, row.data(), y, 0);
  }
  TIFFClose(tiff);
  return memory.bytes.size();
}

void JpegPage() {
  const Bytes settings = Settings(5, 0);  // colour, no compression asked: the driver decodes JPEG
  const size_t dibBytes = size_t{2480} * 3 * 3508;
  std::vector<emulator::CommandRecord> commands;
  Bytes page;
  RunSession(settings, dibBytes, &page, &commands);  // draws the page once; later scans reuse it
  const Bytes jpeg = ScannerPage(commands);
  if (page.size() != dibBytes || jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
    std::fprintf(stderr, "unexpected page: %zu DIB bytes, %zu JPEG bytes\n", page.size(), jpeg.size());
    std::exit(1);
  }
  std::printf("A4 300 dpi colour page: JPEG %zu bytes, DIB pixels %zu bytes\n", jpeg.size(), page.size());
  std::vector<double> bare, driver;
  size_t sink = DecodeBare(jpeg);
  for (int round = 0; round < kRounds; ++round) {
    const auto t0 = Clock::now();
    sink += DecodeBare(jpeg);
    bare.push_back(Ms(t0, Clock::now()));
    driver.push_back(RunSession(settings, dibBytes, nullptr, nullptr));
  }
  const double b = Median(bare), d = Median(driver);
  std::printf("libjpeg decode of the same bytes:               %.2f ms (median of %d)\n", b, kRounds);
  std::printf("driver session, USB transport, escape 6 reads:  %.2f ms (median of %d), %.1f pages/s\n", d, kRounds,
              1000.0 / d);
  std::printf("(checksum %zu)\n", sink);
  std::printf("ratio driver_page_jpeg %.3f\n", d / b);
}

void G4Page() {
  const Bytes settings = Settings(0, 3);  // bilevel, group 4 asked: the driver encodes it
  std::vector<emulator::CommandRecord> commands;
  Bytes strip;
  const uint32_t width = 2496, lines = 3508;  // the scanner's rows of 32-bit words
  // The client's buffer holds the raw page, more than its group 4 strip needs.
  const size_t bufferBytes = size_t{width} / 8 * lines;
  RunSession(settings, bufferBytes, &strip, &commands);
  const Bytes raw = ScannerPage(commands);
  if (raw.size() != size_t{width} / 8 * lines) {
    std::fprintf(stderr, "unexpected raw page of %zu bytes\n", raw.size());
    std::exit(1);
  }
  std::printf("A4 300 dpi bilevel page: raw %zu bytes, G4 strip %zu bytes\n", raw.size(), strip.size());
  std::vector<double> bare, driver;
  size_t sink = EncodeBare(raw, width, lines);
  for (int round = 0; round < kRounds; ++round) {
    const auto t0 = Clock::now();
    sink += EncodeBare(raw, width, lines);
    bare.push_back(Ms(t0, Clock::now()));
    driver.push_back(RunSession(settings, bufferBytes, nullptr, nullptr));
  }
  const double b = Median(bare), d = Median(driver);
  std::printf("libtiff G4 encode of the same rows:             %.2f ms (median of %d)\n", b, kRounds);
  std::printf("driver session, USB transport, escape 6 reads:  %.2f ms (median of %d), %.1f pages/s\n", d, kRounds,
              1000.0 / d);
  std::printf("(checksum %zu)\n", sink);
  std::printf("ratio driver_page_g4 %.3f\n", d / b);
}

}  // namespace

int main() {
  win32::ScopedSystemRoot root;
  JpegPage();
  G4Page();
  return 0;
}
