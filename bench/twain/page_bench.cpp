// An A4 colour page at 300 dpi through quenta in this process, as a TWAIN application takes it:
// DS_Entry through the platform's data source manager, the driver and the emulated scanner (A4
// paper, one document on every sheet: the page is drawn once and then served as it is), against
// bare libjpeg-turbo decoding the scanner's own JPEG of that page (taken through the source as a
// memory JPEG transfer, at the source's default quality):
//   twain_page_native: seconds per page of a native transfer, the bitmap handed over and freed,
//                      nothing written / libjpeg decode straight into a bottom-up bitmap
//   twain_page_file:   seconds per page of a file transfer to TIFF / libjpeg decode + libtiff
//                      writing the same file
// (goal: at most 1.25 each). A page's time runs from the transfer request to the end of its
// MSG_ENDXFER (which reads the start of the next page), the median over a job; pages per minute
// are printed. Each page is followed by one run of its anchor, whose median is taken the same
// way: both sides meet the same moments of a shared machine.
// The allocator keeps freed memory for the process (both sides alike): otherwise a page's worth of
// memory handed back to the system and taken again costs every page the first touch of 26 MB,
// which on a virtual machine outweighs the work measured and swings with the machine's load.
#include <malloc.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "devsetup.h"
#include "emulator/port_backend.h"
#include "emulator/scanner.h"
#include "twain/manager.h"
#include "win32/errors.h"
#include "win32/root.h"

namespace fs = std::filesystem;

namespace {

constexpr int kJobPages = 12;
// A4 in inches and in 1/1200 inch.
constexpr float kA4Width = 210.0f / 25.4f, kA4Length = 297.0f / 25.4f;
constexpr uint32_t kA4Width1200 = 9921, kA4Length1200 = 14031;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "bench_twain_page: %s\n", what);
  std::exit(1);
}

enum class Mode { Native, File, JpegStrips };

// One job of the source in its own session with a scanner of `sheets` A4 sheets.
class Job {
 public:
  Job(Mode mode, int sheets, const fs::path& folder) : mode_(mode), file_(folder / "page.tif") {
    emulator::ScannerConfig config;
    config.sheets = static_cast<uint32_t>(sheets);
    config.sameDocument = true;
    config.paperWidth = kA4Width1200;
    config.paperLength = kA4Length1200;
    port_ = std::make_unique<emulator::ScopedEmulatorPort>(u"\\\\.\\Usbscan0",
                                                           std::make_shared<emulator::Scanner>(config));
    app_.ProtocolMajor = 2;
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::snprintf(app_.ProductName, sizeof app_.ProductName, "bench_twain_page");
    TW_UINT32 parent = 0;
    if (Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) != TWRC_SUCCESS) Fail("the manager does not open");
    if (Call(nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entry_) != TWRC_SUCCESS) Fail("no entry points");
    if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_) != TWRC_SUCCESS) Fail("quenta does not open");
    Set(CAP_INDICATORS, TWTY_BOOL, 0);
    Set(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES);
    SetA4();
    const TW_UINT16 mech = mode == Mode::Native ? TWSX_NATIVE : mode == Mode::File ? TWSX_FILE : TWSX_MEMORY;
    Set(ICAP_XFERMECH, TWTY_UINT16, mech);
    if (mode == Mode::File) Set(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_TIFF);
    Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB);
    if (mode == Mode::JpegStrips) Set(ICAP_COMPRESSION, TWTY_UINT16, TWCP_JPEG);
    Set(ICAP_XRESOLUTION, TWTY_FIX32, 300);
    Set(ICAP_YRESOLUTION, TWTY_FIX32, 300);
    Set(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
    Set(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT32>(sheets));
    TW_USERINTERFACE ui{0, 0, nullptr};
    if (Call(&source_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) Fail("the scan does not start");
  }
  ~Job() {
    TW_USERINTERFACE ui{0, 0, nullptr};
    Call(&source_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
    Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
  }
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // Every page of the job: the seconds of each, from its transfer request to the end of its
  // MSG_ENDXFER; `afterPage` runs after each, untimed.
  std::vector<double> Run(const std::function<void()>& afterPage) {
    std::vector<double> seconds;
    TW_PENDINGXFERS pending{1, 0};
    while (pending.Count != 0 && seconds.size() < 1000) {
      const Clock::time_point start = Clock::now();
      if (mode_ == Mode::Native) {
        TW_HANDLE dib = nullptr;
        if (Call(&source_, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE) Fail("no native page");
        if (seconds.empty()) Check(dib);
        entry_.DSM_MemFree(dib);
      } else if (mode_ == Mode::File) {
        TW_SETUPFILEXFER setup{};
        std::snprintf(setup.FileName, sizeof setup.FileName, "%s", file_.c_str());
        setup.Format = TWFF_TIFF;
        if (Call(&source_, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) != TWRC_SUCCESS) Fail("no file set-up");
        if (Call(&source_, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr) != TWRC_XFERDONE) Fail("no file page");
        std::error_code ec;
        if (seconds.empty() && fs::file_size(file_, ec) < uint64_t{2480} * 3507 * 3) Fail("not the A4 page in the file");
      } else {
        Strips();
      }
      if (Call(&source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS) Fail("no end of page");
      seconds.push_back(Seconds(start));
      afterPage();
    }
    return seconds;
  }
  const std::string& Jpeg() const { return jpeg_; }

 private:
  TW_UINT16 Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return twain::DSM_Entry(&app_, dest, dg, dat, msg, data);
  }
  void SetContainer(TW_UINT16 cap, TW_UINT16 type, const void* item, size_t size) {
    TW_HANDLE handle = entry_.DSM_MemAllocate(static_cast<TW_UINT32>(2 + size));
    auto* p = static_cast<BYTE*>(entry_.DSM_MemLock(handle));
    std::memcpy(p, &type, 2);
    std::memcpy(p + 2, item, size);
    entry_.DSM_MemUnlock(handle);
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, handle};
    const TW_UINT16 rc = Call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    entry_.DSM_MemFree(handle);
    if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS) {  // an adjusted value is checked by the pages
      std::fprintf(stderr, "bench_twain_page: capability 0x%04X answered %u\n", cap, rc);
      Fail("a capability is refused");
    }
  }
  void Set(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) { SetContainer(cap, type, &value, sizeof value); }
  void SetA4() {
    TW_FRAME frame{};
    auto fix = [](float inches) {
      TW_FIX32 f;
      const auto whole = static_cast<TW_INT16>(inches);
      f.Whole = whole;
      f.Frac = static_cast<TW_UINT16>((inches - whole) * 65536.0f);
      return f;
    };
    frame.Left = fix(0);
    frame.Top = fix(0);
    frame.Right = fix(kA4Width);
    frame.Bottom = fix(kA4Length);
    SetContainer(ICAP_FRAMES, TWTY_FRAME, &frame, sizeof frame);
  }
  // The first page is the A4 page asked for: 2480 x 3507 pixels in 24 bits.
  void Check(TW_HANDLE dib) {
    const auto* p = static_cast<const BYTE*>(entry_.DSM_MemLock(dib));
    int32_t width = 0, height = 0;
    uint16_t bits = 0;
    std::memcpy(&width, p + 4, 4);
    std::memcpy(&height, p + 8, 4);
    std::memcpy(&bits, p + 14, 2);
    entry_.DSM_MemUnlock(dib);
    if (width != 2480 || std::abs(height) != 3507 || bits != 24) {
      std::fprintf(stderr, "bench_twain_page: the page is %d x %d in %u bits\n", width, height, bits);
      Fail("not the A4 page");
    }
  }
  void Strips() {
    std::vector<BYTE> buffer(65536);
    for (int strip = 0; strip < (1 << 20); ++strip) {
      TW_IMAGEMEMXFER xfer{};
      xfer.Compression = TWON_DONTCARE16;
      xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      xfer.Memory.Length = static_cast<TW_UINT32>(buffer.size());
      xfer.Memory.TheMem = buffer.data();
      const TW_UINT16 rc = Call(&source_, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
      if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) Fail("no JPEG strip");
      const TW_UINT32 written = xfer.BytesWritten;
      jpeg_.append(reinterpret_cast<const char*>(buffer.data()), std::min<size_t>(written, buffer.size()));
      if (rc == TWRC_XFERDONE) return;
    }
    Fail("the JPEG page does not end");
  }

  Mode mode_;
  fs::path file_;
  std::unique_ptr<emulator::ScopedEmulatorPort> port_;
  TW_IDENTITY app_{};
  TW_IDENTITY source_{};
  TW_ENTRYPOINT entry_{};
  std::string jpeg_;
};

struct JpegReader {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr jerr{};
  JpegReader(const std::string& jpeg, J_COLOR_SPACE space) {
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = space;
    jpeg_start_decompress(&cinfo);
  }
  ~JpegReader() {
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
  }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;
  int width() const { return static_cast<int>(cinfo.output_width); }
  int height() const { return static_cast<int>(cinfo.output_height); }
};

// libjpeg-turbo decoding each line as blue, green, red straight into its row of a bottom-up
// bitmap (header and rows in one block of the manager's memory, as a native transfer hands it
// over), then freeing it as the application does.
double AnchorDib(const std::string& jpeg) {
  static volatile BYTE sink = 0;
  const Clock::time_point start = Clock::now();
  JpegReader reader(jpeg, JCS_EXT_BGR);
  const size_t stride = (static_cast<size_t>(reader.width()) * 3 + 3) / 4 * 4;
  const size_t size = 40 + stride * reader.height();
  TW_HANDLE handle = twain::DSM_MemAllocate(static_cast<TW_UINT32>(size));
  if (handle == nullptr) Fail("no memory for the bitmap");
  auto* dib = static_cast<BYTE*>(twain::DSM_MemLock(handle));
  while (reader.cinfo.output_scanline < reader.cinfo.output_height) {
    JSAMPROW row = dib + 40 + stride * (reader.height() - 1 - reader.cinfo.output_scanline);
    jpeg_read_scanlines(&reader.cinfo, &row, 1);
  }
  sink = static_cast<BYTE>(sink + dib[size / 2]);
  twain::DSM_MemUnlock(handle);
  twain::DSM_MemFree(handle);
  return Seconds(start);
}

// libjpeg-turbo decoding the page and libtiff writing it to the file a line at a time.
double AnchorTiff(const std::string& jpeg, const fs::path& file) {
  const Clock::time_point start = Clock::now();
  JpegReader reader(jpeg, JCS_RGB);
  TIFF* tif = TIFFOpen(file.c_str(), "w");
  if (tif == nullptr) Fail("libtiff cannot write");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, reader.width());
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, reader.height());
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0f);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0f);
  std::vector<BYTE> row(static_cast<size_t>(reader.width()) * 3);
  while (reader.cinfo.output_scanline < reader.cinfo.output_height) {
    const uint32_t y = reader.cinfo.output_scanline;
    JSAMPROW p = row.data();
    jpeg_read_scanlines(&reader.cinfo, &p, 1);
    TIFFWriteScanline(tif, row.data(), y, 0);
  }
  TIFFClose(tif);
  return Seconds(start);
}

// Median seconds per page of ours and of its anchor.
struct PageTimes {
  double ours, anchor;
};

// A job's pages after the first (the first page of a job also meets the scanner's set-up), and
// the anchor run once after each of them.
PageTimes PageSeconds(Mode mode, const fs::path& folder, const std::function<double()>& anchor) {
  std::vector<double> anchors;
  Job job(mode, kJobPages, folder);
  std::vector<double> pages = job.Run([&] { anchors.push_back(anchor()); });
  if (static_cast<int>(pages.size()) != kJobPages) Fail("the job does not bring every page");
  pages.erase(pages.begin());
  anchors.erase(anchors.begin());
  return {Median(pages), Median(anchors)};
}

}  // namespace

int main() {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  const fs::path folder = fs::temp_directory_path() / ("pelmo_bench_twain_page_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "root");
  win32::SetSystemRoot(folder / "root");
  emulator::RegisterPortBackends();
  std::string message;
  if (FAILED(devsetup::Install(devsetup::Options{}, &message))) Fail(message.c_str());

  std::string jpeg;
  {
    Job strips(Mode::JpegStrips, 1, folder);
    if (strips.Run([] {}).size() != 1) Fail("no JPEG page");
    jpeg = strips.Jpeg();
  }
  int width = 0, height = 0;
  {
    JpegReader reader(jpeg, JCS_RGB);
    width = reader.width();
    height = reader.height();
    std::vector<BYTE> row(static_cast<size_t>(width) * 3);
    while (reader.cinfo.output_scanline < reader.cinfo.output_height) {
      JSAMPROW p = row.data();
      jpeg_read_scanlines(&reader.cinfo, &p, 1);
    }
  }
  const auto [native, anchorNative] = PageSeconds(Mode::Native, folder, [&] { return AnchorDib(jpeg); });
  const auto [file, anchorFile] = PageSeconds(Mode::File, folder, [&] { return AnchorTiff(jpeg, folder / "anchor.tif"); });
  win32::SetSystemRoot({});
  fs::remove_all(folder);

  std::printf("A4 page %d x %d colour at 300 dpi, the scanner's JPEG %zu bytes\n", width, height, jpeg.size());
  std::printf("native transfer: %.1f ms per page, %.1f pages per minute; libjpeg into a bitmap %.1f ms\n",
              native * 1e3, 60.0 / native, anchorNative * 1e3);
  std::printf("file transfer to TIFF: %.1f ms per page, %.1f pages per minute; libjpeg + libtiff %.1f ms\n",
              file * 1e3, 60.0 / file, anchorFile * 1e3);
  std::printf("ratio twain_page_native %.3f\n", native / anchorNative);
  std::printf("ratio twain_page_file %.3f\n", file / anchorFile);
  return 0;
}
