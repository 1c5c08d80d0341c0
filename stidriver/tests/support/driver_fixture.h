// A driver object on a port of a fresh system root with the scanner emulator behind it, the
// virtual clock running and the driver's status strings registered; settings blocks built
// window by window; a client that runs escape calls and reads whole pages.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "DriverStrings.h"
#include "Escape/EscapeRecords.h"
#include "Pelmo4700Driver.h"
#include "device_fixture.h"

using Bytes = std::vector<uint8_t>;

constexpr HRESULT kActive = 776;

// What the tests reach inside the driver object.
class DriverTestAccess {
 public:
  static ScannerIdentity& Identity(CPelmo4700_STIWIA_Driver& d) { return d.m_Identity; }
  static CScannerSettings& Settings(CPelmo4700_STIWIA_Driver& d) { return d.m_Settings; }
  static HGLOBAL HeldPage(CPelmo4700_STIWIA_Driver& d) { return d.m_HeldPage; }
  static bool PageInHand(CPelmo4700_STIWIA_Driver& d) { return d.PageInHand(); }
  static void SetWia2(CPelmo4700_STIWIA_Driver& d, bool wia2) { d.m_Wia2 = wia2 ? 1 : 0; }
};

struct WindowSpec {
  BYTE number = 0;
  WORD xres = 100, yres = 100;
  DWORD width = 2400, length = 1200;  // 2 by 1 inches
  BYTE composition = 0;               // 0 bilevel, 2 gray, 5 colour
  BYTE compression = 0;               // what the client asks for (byte 32)
  BYTE client31 = 0;                  // 3: the driver encodes group 4 itself
  BYTE reverse = 0;                   // byte 29
  BYTE cropping = 0, deskewRotation = 0, documentFlags = 0, colourDetection = 0;
};

inline Bytes WindowBytes(const WindowSpec& s) {
  Bytes b(sizeof(Escape::ScanWindowRecord), 0);
  auto& w = *reinterpret_cast<Escape::ScanWindowRecord*>(b.data());
  w.number = s.number;
  w.xResolution = s.xres;
  w.yResolution = s.yres;
  w.width = s.width;
  w.length = s.length;
  w.composition = s.composition;
  w.bitsPerPixel = s.composition == 0 ? 1 : s.composition == 2 ? 8 : 24;
  w.reverseAndPadding = s.reverse;
  w.clientCompression = s.client31;
  w.compression = s.compression;
  w.cropping = s.cropping;
  w.deskewRotation = s.deskewRotation;
  w.documentFlags = s.documentFlags;
  w.colourDetection = s.colourDetection;
  std::memcpy(w.signature, "QXNW", 4);
  return b;
}

// A settings block as the data source builds it: the default head, then the windows.
inline Bytes SettingsBlock(int32_t sheets, const std::vector<WindowSpec>& windows, BYTE flags = 0) {
  CScannerSettings defaults;
  Bytes block(defaults.Data(), defaults.Data() + Escape::kSettingsHeadSize);
  auto& head = *reinterpret_cast<Escape::ScannerSettingsBlock*>(block.data());
  head.sheetCount = sheets;
  head.flags = flags;
  head.windowCount = static_cast<uint8_t>(windows.size());
  for (const auto& w : windows) {
    Bytes b = WindowBytes(w);
    block.insert(block.end(), b.begin(), b.end());
  }
  if (block.size() < Escape::kSettingsMinimumSize) block.resize(Escape::kSettingsMinimumSize, 0);
  return block;
}

// A fault on READ of one data type (00h image data, 01h image header).
inline emulator::Fault ReadFault(emulator::FaultKind kind, int dataType) {
  emulator::Fault f;
  f.kind = kind;
  f.opcode = 0x28;
  f.dataType = dataType;
  return f;
}

inline emulator::ScannerConfig WithSheets(uint32_t sheets) {
  emulator::ScannerConfig c;
  c.sheets = sheets;
  return c;
}

inline const HMODULE kDriverModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7A6000));

class DriverFixture {
 public:
  explicit DriverFixture(const char16_t* port = kUsbPort, emulator::ScannerConfig config = {})
      : scanner_(std::make_shared<emulator::Scanner>(config)), emulatorPort_(port, scanner_),
        driver_(std::make_unique<CPelmo4700_STIWIA_Driver>()) {
    win32::SetVirtualWaitGrace(0);
    win32::RegisterModuleResources(kDriverModule, &DriverResources());
    driver_->SetModule(kDriverModule);
    driver_->Device().SetPortName(port);
  }
  ~DriverFixture() {
    driver_.reset();
    win32::RegisterModuleResources(kDriverModule, nullptr);
  }

  // Opens the port and reads the three pages the session uses, as the first lock does.
  void Open() {
    ASSERT_TRUE(driver_->Device().OpenPort());
    ScannerIdentity& id = DriverTestAccess::Identity(*driver_);
    ASSERT_EQ(driver_->Device().InquiryPageD0(id.pageD0), kDeviceGood);
    ASSERT_EQ(driver_->Device().InquiryPageF1(id.pageF1), kDeviceGood);
    ASSERT_EQ(driver_->Device().InquiryPageD4(id.pageD4), kDeviceGood);
  }

  HRESULT Escape(DWORD code, const Bytes& in, Bytes* out, DWORD* actual = nullptr) {
    DWORD ignored = 0;
    return driver_->Escape(code, in.empty() ? nullptr : const_cast<uint8_t*>(in.data()), static_cast<DWORD>(in.size()),
                           out && !out->empty() ? out->data() : nullptr, out ? static_cast<DWORD>(out->size()) : 0,
                           actual ? actual : &ignored);
  }
  HRESULT SetSettings(const Bytes& block) { return Escape(4, block, nullptr); }
  HRESULT Scan(BYTE mode) { return Escape(5, {0, 0, mode}, nullptr); }
  // One escape 6 call; the piece as delivered.
  HRESULT Piece(BYTE window, DWORD size, Bytes* piece) {
    piece->assign(size, 0xCD);
    DWORD actual = 0;
    HRESULT hr = Escape(6, {0, 0, window}, piece, &actual);
    piece->resize(actual);
    return hr;
  }
  // Reads the window's page in pieces until a piece comes back shorter than asked.
  Bytes ReadImage(BYTE window, DWORD pieceSize = 65536, HRESULT* last = nullptr, int* pieces = nullptr) {
    Bytes image, piece;
    for (int i = 0; i < 100000; ++i) {
      HRESULT hr = Piece(window, pieceSize, &piece);
      image.insert(image.end(), piece.begin(), piece.end());
      if (pieces) *pieces = i + 1;
      if (last) *last = hr;
      if (FAILED(hr) || hr == kActive || piece.size() < (pieceSize & ~1u)) return image;
    }
    ADD_FAILURE() << "the page never ended";
    return image;
  }
  Escape::ImageHeaderBlock Header() {
    Bytes out(sizeof(Escape::ImageHeaderBlock));
    EXPECT_EQ(Escape(7, {}, &out), S_OK);
    Escape::ImageHeaderBlock h;
    std::memcpy(&h, out.data(), sizeof h);
    return h;
  }
  // The status escape's status word (kind 0: the last result and the kept sense).
  int32_t Status(BYTE kind = 0) {
    Bytes out(200);
    EXPECT_EQ(Escape(8, {3, 0, kind}, &out), S_OK);
    return Escape::Load<int32_t>(out.data() + 2);
  }
  std::vector<emulator::CommandRecord> Commands() { return scanner_->Commands(); }
  // The opcodes (and for READ/SEND the data type) of the commands since the last clear.
  std::vector<std::string> CommandNames();

  CPelmo4700_STIWIA_Driver& driver() { return *driver_; }
  emulator::Scanner& scanner() { return *scanner_; }
  win32::VirtualClock& clock() { return clock_.clock(); }

 private:
  win32::ScopedSystemRoot root_;
  win32::ScopedVirtualClock clock_;
  std::shared_ptr<emulator::Scanner> scanner_;
  emulator::ScopedEmulatorPort emulatorPort_;
  std::unique_ptr<CPelmo4700_STIWIA_Driver> driver_;
};

inline std::vector<std::string> DriverFixture::CommandNames() {
  std::vector<std::string> names;
  for (const auto& c : scanner_->Commands()) {
    char text[32];
    switch (c.opcode()) {
      case 0x00: names.push_back("TUR"); continue;
      case 0x03: names.push_back("SENSE"); continue;
      case 0x15: std::snprintf(text, sizeof text, "MODE %02X", c.dataOut.size() > 7 ? c.dataOut[7] : 0xFF); break;
      case 0x1B: names.push_back("SCAN"); continue;
      case 0x24: names.push_back("WINDOW"); continue;
      case 0x31: names.push_back("LOAD"); continue;
      case 0x28: std::snprintf(text, sizeof text, "READ %02X", c.cdb[2]); break;
      case 0x2A: std::snprintf(text, sizeof text, "SEND %02X", c.cdb[2]); break;
      default: std::snprintf(text, sizeof text, "OP %02X", c.opcode()); break;
    }
    names.push_back(text);
  }
  return names;
}
