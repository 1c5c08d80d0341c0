// The escape dispatcher on any input record: a code, an output size and the input bytes, on a
// locked device with the scanner emulator behind it. Nothing crashes, nothing is written past
// the output, and the size reported never exceeds it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "EscapeDispatcher.h"
#include "emulator/port_backend.h"
#include "win32/errors.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/time.h"

namespace {

class Handler : public IEscapeHandler {
 public:
  const ScannerIdentity& Identity() const override { return identity_; }
  bool SessionActive() const override { return false; }
  HRESULT StartScan() override { return S_OK; }
  HRESULT StopScan(BYTE) override { return S_OK; }
  HRESULT GetImage(BYTE, BYTE* buffer, DWORD* size) override {
    std::memset(buffer, 0, *size);
    return S_OK;
  }
  const Escape::ImageHeaderBlock& ImageHeader() const override { return header_; }

 private:
  ScannerIdentity identity_;
  Escape::ImageHeaderBlock header_{};
};

struct World {
  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
  emulator::ScopedEmulatorPort port{u"\\\\.\\Usbscan0", std::make_shared<emulator::Scanner>()};
  CScannerDevice device;
  CScannerSettings settings;
  Handler handler;
  CEscapeDispatcher dispatcher{device, settings, handler, nullptr};
  World() {
    win32::SetVirtualWaitGrace(0);
    device.SetPortName(u"\\\\.\\Usbscan0");
    device.OpenPort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World;
  // The scanner outlives the inputs; its record of commands would grow with every one.
  world->port.scanner().ClearCommands();
  if (size < 3) return 0;
  const DWORD code = data[0] % 11;
  const DWORD outSize = data[1] | (DWORD{data[2]} << 8);
  std::vector<BYTE> in(data + 3, data + size);
  // A raw command's time-out is the client's to choose; INFINITE really waits for ever for a
  // status that never comes, so the fuzzer keeps it finite (any finite wait is instant on the
  // virtual clock).
  if (code == 1 && in.size() >= 28) in[27] &= 0x7F;
  // The output with a guard zone behind it.
  std::vector<BYTE> out(outSize + 64, 0xA5);
  DWORD actual = 0;
  world->dispatcher.Escape(code, in.empty() ? nullptr : in.data(), static_cast<DWORD>(in.size()),
                           outSize ? out.data() : nullptr, outSize, &actual);
  if (actual > outSize) std::abort();
  for (size_t i = outSize; i < out.size(); ++i)
    if (out[i] != 0xA5) std::abort();
  return 0;
}
