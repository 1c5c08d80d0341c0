// A scan session on any window and any scanner misbehaviour: the input chooses one window of a
// settings block (kept small so pages are quick to draw), a fault of the scanner (data cut
// short, an image header that lies about the page, a check condition, a busy run) and the piece
// sizes the client asks for. The driver object runs the job through its escape calls against
// the emulator; nothing may crash, and no piece may be larger than its buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Escape/EscapeRecords.h"
#include "Pelmo4700Driver.h"
#include "emulator/port_backend.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/time.h"

namespace {

constexpr char16_t kPort[] = u"\\\\.\\Usbscan0";

struct World {
  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
  std::shared_ptr<emulator::Scanner> scanner = std::make_shared<emulator::Scanner>();
  emulator::ScopedEmulatorPort port{kPort, scanner};
  World() { win32::SetVirtualWaitGrace(0); }
};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
  bool Empty() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

std::vector<uint8_t> Settings(Input& in) {
  std::vector<uint8_t> block(Escape::kSettingsMinimumSize, 0);
  auto& head = *reinterpret_cast<Escape::ScannerSettingsBlock*>(block.data());
  head.sheetCount = static_cast<int8_t>(in.Byte() % 4) - 1;  // -1 to 2
  head.windowCount = 1;
  head.flags = in.Byte();
  auto& w = *reinterpret_cast<Escape::ScanWindowRecord*>(block.data() + Escape::kSettingsHeadSize);
  w.number = in.Byte() & 0x40;
  static const uint8_t compositions[3] = {0, 2, 5};
  w.composition = compositions[in.Byte() % 3];
  w.bitsPerPixel = w.composition == 0 ? 1 : w.composition == 2 ? 8 : 24;
  static const uint8_t compressions[4] = {0, 3, 0x81, 0x82};
  w.compression = compressions[in.Byte() % 4];
  w.clientCompression = in.Byte() & 0x03;
  w.reverseAndPadding = in.Byte();
  w.cropping = in.Byte();
  w.deskewRotation = in.Byte() & 0x01;
  w.documentFlags = in.Byte();
  w.colourDetection = in.Byte();
  w.xResolution = static_cast<uint16_t>(50 + in.Byte() % 151);
  w.yResolution = static_cast<uint16_t>(50 + in.Byte() % 151);
  w.width = 1 + in.Word() % 2400;  // up to 2 by 2 inches
  w.length = 1 + in.Word() % 2400;
  std::memcpy(w.signature, "QXNW", 4);
  return block;
}

emulator::Fault Fault(Input& in) {
  emulator::Fault f;
  static const emulator::FaultKind kinds[5] = {emulator::FaultKind::ShortData, emulator::FaultKind::LyingHeader,
                                               emulator::FaultKind::CheckCondition, emulator::FaultKind::Busy,
                                               emulator::FaultKind::WrongHeader};
  f.kind = kinds[in.Byte() % 5];
  f.opcode = 0x28;
  f.dataType = in.Byte() & 0x01;
  f.skip = in.Byte() % 8;
  f.times = 1 + in.Byte() % 4;
  f.length = in.Word();
  f.headerPixels = in.Word() % 4096;
  f.headerLines = in.Word() % 4096;
  f.sense = emulator::Sense::Triple(in.Byte() & 0x0F, in.Byte(), in.Byte());
  if (in.Byte() & 1) {
    f.sense = emulator::Sense::EndOfPage(in.Word());
  }
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World;
  Input in(data, size);
  std::vector<uint8_t> settings = Settings(in);
  const emulator::Fault fault = Fault(in);
  world->scanner->ClearFaults();
  world->scanner->ClearCommands();
  world->scanner->LoadSheets(3);
  world->scanner->AddFault(fault);

  auto driver = std::make_unique<CPelmo4700_STIWIA_Driver>();
  driver->Device().SetPortName(kPort);
  if (!driver->Device().OpenPort()) return 0;
  DWORD actual = 0;
  if (driver->Escape(Escape::SetScannerSettings, settings.data(), static_cast<DWORD>(settings.size()), nullptr, 0,
                     &actual) != S_OK)
    return 0;
  BYTE param[3] = {0, 0, 0};
  if (driver->Escape(Escape::Scan, param, 3, nullptr, 0, &actual) != S_OK) return 0;
  param[2] = settings[Escape::kSettingsHeadSize];
  for (int call = 0; call < 64 && !in.Empty(); ++call) {
    const DWORD pieceSize = 1 + in.Word() % 32768;
    std::vector<BYTE> piece(pieceSize + 16, 0xA5);
    actual = 0;
    const HRESULT hr = driver->Escape(Escape::GetImage, param, 3, piece.data(), pieceSize, &actual);
    if (actual > pieceSize) std::abort();
    for (DWORD i = pieceSize; i < piece.size(); ++i)
      if (piece[i] != 0xA5) std::abort();
    if (hr == Escape::kSessionActive) break;
    BYTE status[64];
    BYTE kind[3] = {3, 0, static_cast<BYTE>(call % 3)};
    driver->Escape(Escape::GetScannerStatus, kind, 3, status, sizeof status, &actual);
  }
  param[2] = 4;
  driver->Escape(Escape::Scan, param, 3, nullptr, 0, &actual);
  return 0;
}
