// The TIFF writer on A4 300 dpi pages against libtiff writing the same data to a file in the same
// folder in the same run:
//   colour: 2480 x 3508 RGB rows, uncompressed, as one strip;
//   G4:     a bilevel page of text-like strokes, the CCITT G4 data written as it is.
// Each side opens, writes and closes its own file every round. The writer gets the page in the
// pieces of 1 MiB the file transfer hands it, with the tags the transfer sets: the ratios
// "tiff_write_color" and "tiff_write_g4" compare the writing. The whole file transfer through
// DS_Entry, whose device first copies each piece into the transfer's buffer, is shown beside it.
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "held_page.h"
#include "win32/root.h"

namespace {

constexpr int kWidth = 2480;  // A4 at 300 dpi
constexpr int kHeight = 3508;
constexpr int kColourRounds = 15;
constexpr int kG4Rounds = 101;

std::vector<uint8_t> ColourPage() { return bench::NoisyBytes(static_cast<size_t>(kWidth) * 3 * kHeight, 5); }

// A bilevel page (1 bits white) of lines of text-like strokes, and its G4 data from libtiff.
std::vector<uint8_t> G4Page(const std::string& folder) {
  const int rowBytes = (kWidth + 7) / 8;
  std::vector<uint8_t> page(static_cast<size_t>(rowBytes) * kHeight, 0xFF);
  for (int y = 200; y < 3300; ++y) {
    if ((y / 50) % 2 != 0 || y % 50 < 12) continue;
    for (int x = 180; x < 2300; ++x)
      if ((x / 9) % 7 != 0 && ((x * 13 + y * 7) % 23) < 11) page[static_cast<size_t>(y) * rowBytes + x / 8] &= ~(0x80 >> (x % 8));
  }
  const std::string path = folder + "/source-g4.tif";
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kHeight);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFWriteEncodedStrip(tif, 0, page.data(), static_cast<tmsize_t>(page.size()));
  TIFFClose(tif);
  tif = TIFFOpen(path.c_str(), "r");
  uint64_t* counts = nullptr;
  TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts);
  std::vector<uint8_t> g4(static_cast<size_t>(counts[0]));
  TIFFReadRawStrip(tif, 0, g4.data(), static_cast<tmsize_t>(g4.size()));
  TIFFClose(tif);
  return g4;
}

// The anchor: libtiff writing the page with the tags the data source writes.
void LibtiffWrite(const std::string& path, const bench::HeldPage& page) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  bench::Check(tif != nullptr, "TIFFOpen");
  const bool colour = page.pixelType == TWPT_RGB;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, colour ? 8 : 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, colour ? 3 : 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  if (colour) TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, colour ? COMPRESSION_NONE : COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0f);
  TIFFSetField(tif, TIFFTAG_ARTIST, "Bench Held page");
  TIFFSetField(tif, TIFFTAG_MAKE, "Bench");
  TIFFSetField(tif, TIFFTAG_MODEL, "Held page");
  TIFFSetField(tif, TIFFTAG_DATETIME, "2024:03:07 09:05:01");
  auto* data = const_cast<uint8_t*>(page.bytes.data());
  const auto size = static_cast<tmsize_t>(page.bytes.size());
  if (colour)
    bench::Check(TIFFWriteEncodedStrip(tif, 0, data, size) == size, "TIFFWriteEncodedStrip");
  else
    bench::Check(TIFFWriteRawStrip(tif, 0, data, size) == size, "TIFFWriteRawStrip");
  TIFFClose(tif);
}

// The data source's TIFF writer, fed as the file transfer feeds it.
void WriterWrite(const std::string& path, const bench::HeldPage& page) {
  Corvane::CTIFFFile file;
  file.Open(path);
  bench::Check(file.IsOpen(), "CTIFFFile::Open");
  Corvane::TTIFFImage& image = file.AddImage(page.compression);
  image.BeginStrip();
  constexpr size_t kPiece = 1048576;
  for (size_t at = 0; at < page.bytes.size(); at += kPiece)
    image.AddStripData(page.bytes.data() + at, static_cast<uint32_t>(std::min(kPiece, page.bytes.size() - at)));
  const bool colour = page.pixelType == TWPT_RGB;
  Corvane::CTIFFPageDescription description;
  description.length = static_cast<uint32_t>(page.height);
  description.width = static_cast<uint32_t>(page.width);
  description.bitsPerSample = colour ? 8 : 1;
  description.samplesPerPixel = colour ? 3 : 1;
  description.photometric = colour ? 2 : 1;
  description.planarConfiguration = colour ? 1 : 0;
  description.compression = page.compression;
  description.xResolution = description.yResolution = 300;
  description.artist = "Bench Held page";
  description.make = "Bench";
  description.model = "Held page";
  description.dateTime = "2024:03:07 09:05:01";
  image.Describe(description);
  image.Finish();
  file.Close();
  bench::Check(!file.Failed(), "CTIFFFile");
}

struct Result {
  double writer, transfer, libtiff;
};

Result Run(const bench::HeldPage& page, const std::string& folder, const char* name, int rounds) {
  bench::HeldPageSource source(page);
  TW_IDENTITY app{};
  MakeIdentity(app, "Bench", "Bench", "Application", 1, 0, TWLG_ENGLISH_USA, TWCY_USA, "", 2, 0,
               DG_CONTROL | DG_IMAGE | DF_APP2);
  app.Id = 1;
  const std::string ours = folder + "/" + name + "-ours.tif", theirs = folder + "/" + name + "-libtiff.tif";
  source.Start(app, TWSX_FILE);
  TW_SETUPFILEXFER setup{};
  std::strncpy(setup.FileName, ours.c_str(), sizeof(setup.FileName) - 1);
  setup.Format = TWFF_TIFF;
  bench::Check(source.DSEntry(&app, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) == TWRC_SUCCESS, "set-up");
  // The file transfer is timed; ending it (the next image made ready) is not part of writing.
  auto transfer = [&] {
    bench::Check(source.DSEntry(&app, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr) == TWRC_XFERDONE, "file");
  };
  auto next = [&] {
    TW_PENDINGXFERS pending{};
    bench::Check(source.DSEntry(&app, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) == TWRC_SUCCESS, "end");
  };
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  transfer();
  next();
  LibtiffWrite(theirs, page);  // warm up
  const std::string written = folder + "/" + name + "-writer.tif";
  std::vector<double> tWriter, tTransfer, tLibtiff;
  for (int round = 0; round < rounds; ++round) {
    // In turn first, so no side always follows another's writes.
    for (int k = 0; k < 3; ++k) {
      const int which = (round + k) % 3;
      auto t0 = Clock::now();
      if (which == 0) LibtiffWrite(theirs, page);
      if (which == 1) WriterWrite(written, page);
      if (which == 2) transfer();
      auto t1 = Clock::now();
      (which == 0 ? tLibtiff : which == 1 ? tWriter : tTransfer).push_back(ms(t0, t1));
      if (which == 2) next();
    }
  }
  bench::Check(std::filesystem::file_size(ours) >= page.bytes.size(), "our file");
  return {bench::Median(tWriter), bench::Median(tTransfer), bench::Median(tLibtiff)};
}

}  // namespace

int main() {
  win32::ScopedSystemRoot root;
  // Both sides write into one folder: in memory when the system has /dev/shm, so the disk's
  // write-back does not blur the comparison, else the system root's.
  std::filesystem::path shm = "/dev/shm";
  std::error_code error;
  std::filesystem::path place = root.path();
  if (std::filesystem::is_directory(shm, error)) {
    place = shm / ("pelmo-tiff-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directory(place, error);
    if (error) place = root.path();
  }
  const std::string folder = place.string();
  TIFFSetWarningHandler(nullptr);

  bench::HeldPage colour;
  colour.width = kWidth;
  colour.height = kHeight;
  colour.bytes = ColourPage();
  Result c = Run(colour, folder, "colour", kColourRounds);

  bench::HeldPage g4;
  g4.width = kWidth;
  g4.height = kHeight;
  g4.pixelType = TWPT_BW;
  g4.bitsPerPixel = 1;
  g4.compression = TWCP_GROUP4;
  g4.bytes = G4Page(folder);
  Result g = Run(g4, folder, "g4", kG4Rounds);

  std::printf("colour page %dx%d, %zu bytes uncompressed (median of %d)\n", kWidth, kHeight, colour.bytes.size(),
              kColourRounds);
  std::printf("  libtiff %.2f ms, TIFF writer %.2f ms, whole file transfer %.2f ms (%.3f x libtiff)\n", c.libtiff,
              c.writer, c.transfer, c.transfer / c.libtiff);
  std::printf("bilevel page %dx%d, %zu bytes of G4 (median of %d)\n", kWidth, kHeight, g4.bytes.size(), kG4Rounds);
  std::printf("  libtiff %.3f ms, TIFF writer %.3f ms, whole file transfer %.3f ms (%.3f x libtiff)\n", g.libtiff,
              g.writer, g.transfer, g.transfer / g.libtiff);
  std::printf("ratio tiff_write_color %.3f\n", c.writer / c.libtiff);
  std::printf("ratio tiff_write_g4 %.3f\n", g.writer / g.libtiff);
  if (place != root.path()) std::filesystem::remove_all(place, error);
  return 0;
}
