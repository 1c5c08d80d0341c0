// One colour page at 300 dpi through quenta (DS_Entry, the driver and the emulated scanner, whose
// page is drawn once and then served from its cache), as the TWAIN host takes it: into a TIFF file
// (file transfer) and into a bitmap (native transfer, which the host then writes out), against
// bare libjpeg decoding a JPEG of that page and writing it with libtiff, or copying
// it into a bottom-up bitmap.
//   twain_page_file:   seconds per page, file transfer to TIFF / libjpeg decode + libtiff write
//   twain_page_native: seconds per page, native transfer / libjpeg decode + copy into a bitmap
//   (goal: at most 1.25 each). It also prints the pages per minute.
// A page's time through the host is the difference of a long and a one-sheet job divided by the
// extra pages, so that the host's start-up and the scanner's set-up are left out.
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace fs = std::filesystem;

namespace {

constexpr int kLongJob = 21;
constexpr int kRuns = 3;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs the host in `root` with `args`; its seconds, or a negative number when it failed.
double RunHost(const fs::path& root, const std::vector<std::string>& args) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::setenv("PELMO_SYSTEM_ROOT", root.c_str(), 1);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(HOST_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(HOST_PATH, argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds per page of the host with `mode` (its transfer options), colour at 300 dpi.
double HostPage(const fs::path& root, std::vector<std::string> mode) {
  const fs::path out = root / "scans";
  std::vector<std::string> common = {"--type", "colour", "--resolution", "300", "--out", out.string(), "--sheets"};
  mode.insert(mode.end(), common.begin(), common.end());
  std::vector<double> perPage;
  for (int run = 0; run < kRuns; ++run) {
    auto one = mode, many = mode;
    one.push_back("1");
    many.push_back(std::to_string(kLongJob));
    fs::remove_all(out);
    const double t1 = RunHost(root, one);
    fs::remove_all(out);
    const double tn = RunHost(root, many);
    if (t1 < 0 || tn < 0) {
      std::fprintf(stderr, "twainhost failed\n");
      std::exit(1);
    }
    perPage.push_back((tn - t1) / (kLongJob - 1));
  }
  fs::remove_all(out);
  return Median(perPage);
}

struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

Decoded Decode(const std::string& jpeg) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  Decoded d;
  d.width = static_cast<int>(cinfo.output_width);
  d.height = static_cast<int>(cinfo.output_height);
  d.rgb.resize(static_cast<size_t>(d.width) * d.height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = d.rgb.data() + static_cast<size_t>(cinfo.output_scanline) * d.width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return d;
}

// The RGB page of a TIFF file as a JPEG in memory (quality 90); empty when it cannot be read.
std::string EncodeTiff(const fs::path& file) {
  TIFF* tif = TIFFOpen(file.c_str(), "r");
  if (tif == nullptr) return {};
  uint32_t width = 0, height = 0;
  uint16_t samples = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (samples != 3 || width == 0 || height == 0) {
    TIFFClose(tif);
    return {};
  }
  std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(tif)));
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  for (uint32_t y = 0; y < height; ++y) {
    TIFFReadScanline(tif, row.data(), y, 0);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  TIFFClose(tif);
  std::string jpeg(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return jpeg;
}

double AnchorTiff(const std::string& jpeg, const fs::path& file) {
  std::vector<double> t;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const Decoded d = Decode(jpeg);
    TIFF* tif = TIFFOpen(file.c_str(), "w");
    if (tif == nullptr) std::exit(1);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, d.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, d.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0f);
    for (int y = 0; y < d.height; ++y)
      TIFFWriteScanline(tif, const_cast<uint8_t*>(d.rgb.data()) + static_cast<size_t>(y) * d.width * 3, y, 0);
    TIFFClose(tif);
    t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  fs::remove(file);
  return Median(t);
}

double AnchorDib(const std::string& jpeg) {
  std::vector<double> t;
  volatile uint8_t sink = 0;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const Decoded d = Decode(jpeg);
    const size_t stride = (static_cast<size_t>(d.width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> dib(40 + stride * d.height);
    for (int y = 0; y < d.height; ++y) {
      const uint8_t* in = d.rgb.data() + static_cast<size_t>(y) * d.width * 3;
      uint8_t* out = dib.data() + 40 + stride * (d.height - 1 - y);
      for (int x = 0; x < d.width; ++x) {
        out[x * 3] = in[x * 3 + 2];
        out[x * 3 + 1] = in[x * 3 + 1];
        out[x * 3 + 2] = in[x * 3];
      }
    }
    sink = sink + dib[dib.size() / 2];
    t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return Median(t);
}

}  // namespace

int main() {
  const fs::path root = fs::temp_directory_path() / ("pelmo_bench_twain_page_" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  // The page as a JPEG: the source's TIFF of the page, encoded once with libjpeg (the source
  // takes the scanner's JPEG in; an application cannot ask it for that JPEG in colour).
  const fs::path tiffDir = root / "page";
  if (RunHost(root, {"--xfer", "file", "--format", "tiff", "--type", "colour", "--resolution", "300", "--out",
                     tiffDir.string(), "--sheets", "1"}) < 0) {
    std::fprintf(stderr, "twainhost failed to scan the page\n");
    return 1;
  }
  const std::string jpeg = EncodeTiff(tiffDir / "page-001.tif");
  if (jpeg.empty()) return 1;
  const Decoded page = Decode(jpeg);

  const double file = HostPage(root, {"--xfer", "file", "--format", "tiff"});
  const double native = HostPage(root, {"--xfer", "native"});
  const double anchorFile = AnchorTiff(jpeg, root / "anchor.tif");
  const double anchorNative = AnchorDib(jpeg);
  fs::remove_all(root);

  std::printf("page %d x %d colour at 300 dpi, JPEG %zu bytes\n", page.width, page.height, jpeg.size());
  std::printf("file transfer to TIFF: %.1f ms per page, %.1f pages per minute; libjpeg + libtiff %.1f ms\n",
              file * 1e3, 60.0 / file, anchorFile * 1e3);
  std::printf("native transfer: %.1f ms per page, %.1f pages per minute; libjpeg + bitmap copy %.1f ms\n",
              native * 1e3, 60.0 / native, anchorNative * 1e3);
  std::printf("ratio twain_page_file %.3f\n", file / anchorFile);
  std::printf("ratio twain_page_native %.3f\n", native / anchorNative);
  return 0;
}
