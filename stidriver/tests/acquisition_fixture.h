// A driver object for acquisitions through the WIA service stand-in: the scan session over the
// scanner emulator, the WIA side (CWiaMiniDriverCore) and the acquisition, with the driver
// object's host part played by the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "WiaAcquisition.h"
#include "driver_fixture.h"
#include "wia_fixture.h"

class AcquiringDriver final : public IWiaMiniDrv, public IWiaDriverHost {
 public:
  explicit AcquiringDriver(CPelmo4700_STIWIA_Driver& session)
      : session_(session), core(*this), acquisition(session, core, *this) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    return AnswerQuery(static_cast<IWiaMiniDrv*>(this), IID_IWiaMiniDrv, iid, object);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }  // the test owns it

  // IWiaDriverHost
  IWiaMiniDrv* MiniDriver() override { return this; }
  HINSTANCE Module() const override { return kDriverModule; }
  bool IsWia2() const override { return wia2; }
  bool DuplexSupported() const override { return true; }
  bool ColourSupported() const override { return true; }
  std::u16string FirmwareText() const override { return u"2.14.0907"; }
  HRESULT InstallSettingsBlock(BYTE* block, DWORD size) override {
    return DriverTestAccess::Settings(session_).Adopt(block, size);
  }

  // IWiaMiniDrv
  HRESULT drvInitializeWia(BYTE* c, LONG f, BSTR id, BSTR root, IUnknown* sti, IUnknown* outer, IWiaDrvItem** item,
                           IUnknown** inner, LONG* e) override {
    return core.drvInitializeWia(c, f, id, root, sti, outer, item, inner, e);
  }
  HRESULT drvAcquireItemData(BYTE* c, LONG f, PMINIDRV_TRANSFER_CONTEXT t, LONG* e) override {
    return acquisition.drvAcquireItemData(c, f, t, e);
  }
  HRESULT drvInitItemProperties(BYTE* c, LONG f, LONG* e) override { return core.drvInitItemProperties(c, f, e); }
  HRESULT drvValidateItemProperties(BYTE* c, LONG f, ULONG n, const PROPSPEC* s, LONG* e) override {
    return core.drvValidateItemProperties(c, f, n, s, e);
  }
  HRESULT drvWriteItemProperties(BYTE* c, LONG f, PMINIDRV_TRANSFER_CONTEXT t, LONG* e) override {
    return core.drvWriteItemProperties(c, f, t, e);
  }
  HRESULT drvReadItemProperties(BYTE* c, LONG f, ULONG n, const PROPSPEC* s, LONG* e) override {
    return core.drvReadItemProperties(c, f, n, s, e);
  }
  HRESULT drvLockWiaDevice(BYTE* c, LONG f, LONG* e) override { return core.drvLockWiaDevice(c, f, e); }
  HRESULT drvUnLockWiaDevice(BYTE* c, LONG f, LONG* e) override { return core.drvUnLockWiaDevice(c, f, e); }
  HRESULT drvAnalyzeItem(BYTE* c, LONG f, LONG* e) override { return core.drvAnalyzeItem(c, f, e); }
  HRESULT drvGetDeviceErrorStr(LONG f, LONG v, LPOLESTR* s, LONG* e) override {
    return core.drvGetDeviceErrorStr(f, v, s, e);
  }
  HRESULT drvDeviceCommand(BYTE* c, LONG f, const GUID* g, IWiaDrvItem** i, LONG* e) override {
    return core.drvDeviceCommand(c, f, g, i, e);
  }
  HRESULT drvGetCapabilities(BYTE* c, LONG f, LONG* n, WIA_DEV_CAP_DRV** caps, LONG* e) override {
    return core.drvGetCapabilities(c, f, n, caps, e);
  }
  HRESULT drvDeleteItem(BYTE* c, LONG f, LONG* e) override { return core.drvDeleteItem(c, f, e); }
  HRESULT drvFreeDrvItemContext(LONG f, BYTE* c, LONG* e) override { return core.drvFreeDrvItemContext(f, c, e); }
  HRESULT drvGetWiaFormatInfo(BYTE* c, LONG f, LONG* n, WIA_FORMAT_INFO** list, LONG* e) override {
    return core.drvGetWiaFormatInfo(c, f, n, list, e);
  }
  HRESULT drvNotifyPnpEvent(const GUID* g, BSTR id, ULONG r) override { return core.drvNotifyPnpEvent(g, id, r); }
  HRESULT drvUnInitializeWia(BYTE* c) override { return core.drvUnInitializeWia(c); }

  bool wia2 = true;

 private:
  CPelmo4700_STIWIA_Driver& session_;
  std::atomic<ULONG> refs_{1};

 public:
  CWiaMiniDriverCore core;
  CWiaAcquisition acquisition;
};

// What ImageMagick's identify says of a BMP: "width height depth xres yres".
inline std::string Identify(const std::vector<BYTE>& bmp, const std::string& name) {
  // The process id keeps the cases of one test, which CTest runs side by side, apart.
  const std::string path = ::testing::TempDir() + name + "_" + std::to_string(::getpid()) + ".bmp";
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

// One WIA generation over the emulated scanner.
class AcquisitionFixture : public ::testing::Test {
 protected:
  explicit AcquisitionFixture(emulator::ScannerConfig config = WithSheets(3))
      : f_(kUsbPort, config), driver_(f_.driver()) {}

  void SetUp() override {
    wia::RegisterServiceModule();
    f_.Open();
  }
  void TearDown() override { device_.reset(); }

  void Open(bool wia2) {
    driver_.wia2 = wia2;
    ASSERT_EQ(wia::Device::OpenDriver(&driver_, &sti_, kWiaDeviceId, &device_), S_OK);
    root_ = device_->Root();
    feeder_ = device_->Find(kFeederName);
    ASSERT_NE(feeder_, nullptr);
  }
  // Document handling and the page count: on the feeder under WIA 2.0, on the root under 1.0.
  void SetJob(bool duplex, LONG pages) {
    wia::Item* item = driver_.wia2 ? feeder_ : root_;
    const PROPID select = driver_.wia2 ? WIA_IPS_DOCUMENT_HANDLING_SELECT : WIA_DPS_DOCUMENT_HANDLING_SELECT;
    const LONG simplex = driver_.wia2 ? FRONT_ONLY : FEEDER;
    ASSERT_EQ(item->WriteLong(select, duplex ? (driver_.wia2 ? DUPLEX : FEEDER | DUPLEX) : simplex), S_OK);
    ASSERT_EQ(item->WriteLong(driver_.wia2 ? WIA_IPS_PAGES : WIA_DPS_PAGES, pages), S_OK);
  }
  wia::TransferResult Acquire(wia::TransferOptions options = {}) {
    options.generation = driver_.wia2 ? wia::Generation::Wia2 : wia::Generation::Wia1;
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
  AcquiringDriver driver_;
  FakeStiDevice sti_;
  std::unique_ptr<wia::Device> device_;
  wia::Item* root_ = nullptr;
  wia::Item* feeder_ = nullptr;
};
