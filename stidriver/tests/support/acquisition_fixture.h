// The driver object's WIA face behind the WIA service stand-in, with its scan session over the
// scanner emulator; the test chooses the WIA generation.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "WiaAcquisition.h"
#include "driver_fixture.h"
#include "image_checks.h"
#include "wia_fixture.h"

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
