// The driver object's WIA face behind the WIA service stand-in, with its scan session over the
// scanner emulator; the test chooses the WIA generation.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "WiaAcquisition.h"
#include "driver_fixture.h"
#include "image_checks.h"
#include "wia_fixture.h"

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
