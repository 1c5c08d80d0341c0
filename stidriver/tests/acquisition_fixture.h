// The driver object's WIA face behind the WIA service stand-in, with its scan session over the
// scanner emulator; the test chooses the WIA generation.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "WiaAcquisition.h"
#include "driver_fixture.h"
#include "wia_fixture.h"

// A file name of its own for this process: tests run in parallel processes.
inline std::string ScratchPath(const std::string& name) {
  static int counter = 0;
  return ::testing::TempDir() + name + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + ".bmp";
}

// What ImageMagick's identify says of a BMP: "width height depth xres yres".
inline std::string Identify(const std::vector<BYTE>& bmp, const std::string& name) {
  const std::string path = ScratchPath(name);
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  }
  const std::string command = "identify -units PixelsPerInch -format '%w %h %z %x %y' '" + path + "' 2>/dev/null";
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) text += buffer;
    pclose(p);
  }
  std::remove(path.c_str());
  // The resolutions rounded to whole dots per inch (pixels per metre do not give exact ones).
  unsigned w = 0, h = 0, depth = 0;
  double x = 0, y = 0;
  if (std::sscanf(text.c_str(), "%u %u %u %lf %lf", &w, &h, &depth, &x, &y) != 5) return text;
  char out[96];
  std::snprintf(out, sizeof out, "%u %u %u %.0f %.0f", w, h, depth, x, y);
  return out;
}

// Whether a BMP shows its page upright: the emulator's documents carry their label and text at
// the top and leave the bottom blank, so the top rows vary and the bottom rows do not.
inline bool Upright(const std::vector<BYTE>& bmp, const std::string& name) {
  const std::string path = ScratchPath(name + "_upright");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  }
  auto spread = [&](const char* side) {
    const std::string command = std::string("convert '") + path + "' -gravity " + side +
                                " -crop 100%x15%+0+0 +repage -format '%[fx:standard_deviation]' info: 2>/dev/null";
    double value = -1;
    if (FILE* p = popen(command.c_str(), "r")) {
      if (std::fscanf(p, "%lf", &value) != 1) value = -1;
      pclose(p);
    }
    return value;
  };
  const double top = spread("North"), bottom = spread("South");
  std::remove(path.c_str());
  return top > 0.05 && bottom >= 0 && bottom < 0.01;
}

// The red, green and blue of a 24-bit BMP file's pixel at (x, y) counted from the page's top
// left corner, whichever way its rows run; -1s when the file has no such pixel.
inline std::array<int, 3> BmpRgbAt(const std::vector<BYTE>& bmp, uint32_t x, uint32_t y) {
  if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M' || Escape::Load<uint16_t>(bmp.data() + 28) != 24)
    return {-1, -1, -1};
  const uint32_t offset = Escape::Load<uint32_t>(bmp.data() + 10);
  const int32_t width = Escape::Load<int32_t>(bmp.data() + 18), height = Escape::Load<int32_t>(bmp.data() + 22);
  const uint64_t rows = static_cast<uint64_t>(height < 0 ? -int64_t{height} : height);
  if (width <= 0 || x >= static_cast<uint32_t>(width) || y >= rows) return {-1, -1, -1};
  const uint64_t rowBytes = (uint64_t{static_cast<uint32_t>(width)} * 24 + 31) / 32 * 4;
  const uint64_t row = height < 0 ? y : rows - 1 - y;  // a positive height runs bottom-up
  const uint64_t at = offset + row * rowBytes + uint64_t{x} * 3;
  if (at + 3 > bmp.size()) return {-1, -1, -1};
  return {bmp[at + 2], bmp[at + 1], bmp[at]};  // stored blue, green, red
}

// Every colour patch of the emulator's document, read at its centre from a page scanned at
// `dpi` from the paper's top left corner: "" when each shows its colour (within JPEG loss), else
// what was found.
inline std::string PatchesMismatch(const std::vector<BYTE>& bmp, uint32_t dpi) {
  std::string out;
  for (const emulator::ColourPatch& p : emulator::ColourPatches()) {
    const std::array<int, 3> got = BmpRgbAt(bmp, p.centreX() * dpi / 1200, p.centreY() * dpi / 1200);
    const int want[3] = {p.r, p.g, p.b};
    bool near = true;
    for (int i = 0; i < 3; ++i) near = near && std::abs(got[i] - want[i]) <= 40;
    if (!near) {
      char text[96];
      std::snprintf(text, sizeof text, "%s is %d,%d,%d; ", p.name, got[0], got[1], got[2]);
      out += text;
    }
  }
  return out;
}

// One WIA generation over the emulated scanner.
class AcquisitionFixture : public ::testing::Test {
 protected:
  explicit AcquisitionFixture(emulator::ScannerConfig config = WithSheets(3))
      : f_(kUsbPort, config) {}

  void SetUp() override {
    wia::RegisterServiceModule();
    f_.Open();
  }
  void TearDown() override { device_.reset(); }

  void Open(bool wia2) {
    wia2_ = wia2;
    DriverTestAccess::SetWia2(f_.driver(), wia2);
    ASSERT_EQ(wia::Device::OpenDriver(&f_.driver(), &sti_, kWiaDeviceId, &device_), S_OK);
    root_ = device_->Root();
    feeder_ = device_->Find(kFeederName);
    ASSERT_NE(feeder_, nullptr);
  }
  // Document handling and the page count: on the feeder under WIA 2.0, on the root under 1.0.
  void SetJob(bool duplex, LONG pages) {
    wia::Item* item = wia2_ ? feeder_ : root_;
    const PROPID select = wia2_ ? WIA_IPS_DOCUMENT_HANDLING_SELECT : WIA_DPS_DOCUMENT_HANDLING_SELECT;
    const LONG simplex = wia2_ ? FRONT_ONLY : FEEDER;
    ASSERT_EQ(item->WriteLong(select, duplex ? (wia2_ ? DUPLEX : FEEDER | DUPLEX) : simplex), S_OK);
    ASSERT_EQ(item->WriteLong(wia2_ ? WIA_IPS_PAGES : WIA_DPS_PAGES, pages), S_OK);
  }
  wia::TransferResult Acquire(wia::TransferOptions options = {}) {
    options.generation = wia2_ ? wia::Generation::Wia2 : wia::Generation::Wia1;
    wia::TransferResult result;
    device_->Acquire(feeder_, options, &result);
    return result;
  }
  // The SCAN commands' window lists and the mode selects' control bytes, in order.
  std::vector<std::string> ScanAndMode() {
    std::vector<std::string> out;
    for (const auto& c : f_.Commands()) {
      char text[32];
      if (c.opcode() == 0x1B) {
        std::string s = "SCAN";
        for (size_t i = 0; i < c.dataOut.size(); ++i) {
          std::snprintf(text, sizeof text, " %02X", c.dataOut[i]);
          s += text;
        }
        out.push_back(s);
      } else if (c.opcode() == 0x15) {
        std::snprintf(text, sizeof text, "MODE %02X", c.dataOut.size() > 7 ? c.dataOut[7] : 0xFF);
        out.push_back(text);
      }
    }
    return out;
  }

  DriverFixture f_;
  bool wia2_ = true;
  FakeStiDevice sti_;
  std::unique_ptr<wia::Device> device_;
  wia::Item* root_ = nullptr;
  wia::Item* feeder_ = nullptr;
};
