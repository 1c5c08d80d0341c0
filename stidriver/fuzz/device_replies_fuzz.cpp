// The driver against a device that answers anything: a scripted daemon sits behind the port in
// place of the emulator, and answers each exchange the port makes (a bulk write, a bulk read, a
// pass-through command) with the next reply frame of the input, as the emulator daemon would
// frame it. So every answer the driver parses comes from the input: INQUIRY and its pages,
// device strings, status flags, colour profile pieces and residues, REQUEST SENSE and autosense,
// the USB status block, SCSI status, image headers and data, short and long transfers, busy.
// The driver is taken through what a client does: Initialize, LockDevice (identification),
// escapes 2 to 9, a scan of the windows the input's head chooses, UnLockDevice. Nothing may
// crash or hang, no escape may write past its output, and each escape gives an HRESULT.
//
// Input: a head of kHeadSize bytes (transport, windows, piece sizes), then the reply frames.
// With PELMO_DEVICE_SOCKET set, the port goes to that daemon instead and the frames are not
// used: record_exchanges.py runs the target so against the emulator daemon to make the seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "DriverStrings.h"
#include "Escape/EscapeRecords.h"
#include "Pelmo4700Driver.h"
#include "emulator/port_backend.h"
#include "emulator/scripted_daemon.h"
#include "usbscan/backend.h"
#include "usbscan/ports.h"
#include "win32/errors.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/time.h"

namespace {

constexpr size_t kHeadSize = 16;
const HMODULE kModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7A6000));

class Control : public IStiDeviceControl {
 public:
  explicit Control(const char16_t* port) : port_(port) {}
  HRESULT QueryInterface(const IID&, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetMyDevicePortName(LPWSTR path, DWORD size) override {
    const size_t n = std::char_traits<char16_t>::length(port_);
    if (n + 1 > size) return E_FAIL;
    std::memcpy(path, port_, (n + 1) * sizeof(char16_t));
    return S_OK;
  }
  HRESULT GetMyDeviceOpenMode(LPDWORD mode) override {
    *mode = 0;
    return S_OK;
  }

 private:
  const char16_t* port_;
};

struct World {
  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
  emulator::ScriptedDaemon daemon{(root.path() / "device.sock").string()};
  HKEY usbParameters = nullptr, scsiParameters = nullptr;
  World() {
    win32::SetVirtualWaitGrace(0);
    usbscan::InstallPortOpener();
    emulator::RegisterPortBackends();
    win32::RegisterModuleResources(kModule, &DriverResources());
    usbParameters = Parameters(u"USB\\VID_1234&PID_4700&mi_00", u"SYSTEM\\FuzzUsb");
    scsiParameters = Parameters(u"scsi\\scannerpelmo___4", u"SYSTEM\\FuzzScsi");
  }
  static HKEY Parameters(const std::u16string& id, const char16_t* path) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExW(key, u"MatchingDeviceId", 0, REG_SZ, reinterpret_cast<const BYTE*>(id.c_str()),
                   static_cast<DWORD>((id.size() + 1) * 2));
    return key;
  }
};

// One window of the scan, small enough that a real page is quick to move.
std::vector<BYTE> Window(const BYTE* b, BYTE number) {
  std::vector<BYTE> w(sizeof(Escape::ScanWindowRecord), 0);
  auto& r = *reinterpret_cast<Escape::ScanWindowRecord*>(w.data());
  r.number = number;
  static const BYTE compositions[3] = {0, 2, 5};
  r.composition = compositions[b[0] % 3];
  r.bitsPerPixel = r.composition == 0 ? 1 : r.composition == 2 ? 8 : 24;
  static const BYTE compressions[4] = {0, 3, 0x81, 0x82};
  r.compression = compressions[b[1] % 4];
  r.clientCompression = b[1] & 0x10 ? 3 : 0;
  r.xResolution = r.yResolution = static_cast<uint16_t>(50 + 50 * (b[2] % 4));
  r.width = 600 + 600u * (b[2] >> 4 & 3);  // half an inch to two inches
  r.length = 600 + 600u * (b[2] >> 6);
  r.reverseAndPadding = 0x80;
  std::memcpy(r.signature, "QXNW", 4);
  return w;
}

// One escape into an output with a guard zone behind it; nothing is written past the output and
// the size reported never exceeds it.
HRESULT Call(CPelmo4700_STIWIA_Driver& d, DWORD code, std::vector<BYTE> in, DWORD outSize,
             std::vector<BYTE>* kept = nullptr) {
  std::vector<BYTE> out(outSize + 32, 0xA5);
  DWORD actual = 0;
  const HRESULT hr = d.Escape(code, in.empty() ? nullptr : in.data(), static_cast<DWORD>(in.size()),
                              outSize ? out.data() : nullptr, outSize, &actual);
  if (actual > outSize) std::abort();
  for (size_t i = outSize; i < out.size(); ++i)
    if (out[i] != 0xA5) std::abort();
  if (kept) kept->assign(out.begin(), out.begin() + actual);
  return hr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World;
  if (size < kHeadSize) return 0;
  const BYTE* head = data;
  const bool usb = head[0] & 1;
  const char16_t* port = usb ? u"\\\\.\\Usbscan0" : u"\\\\.\\Scanner0";
  const char* live = std::getenv("PELMO_DEVICE_SOCKET");
  usbscan::RegisterDaemonPort(port, live ? live : world->daemon.socketPath());
  world->daemon.Play(std::vector<uint8_t>(data + kHeadSize, data + size));

  auto driver = std::make_unique<CPelmo4700_STIWIA_Driver>();
  Control control(port);
  driver->Initialize(&control, 2, usb ? world->usbParameters : world->scsiParameters);
  driver->SetModule(kModule);
  if (driver->LockDevice() == S_OK) {
    CPelmo4700_STIWIA_Driver& d = *driver;
    Call(d, Escape::GetScannerCaps, {}, 4096);
    std::vector<BYTE> settings;
    Call(d, Escape::GetScannerSettings, {}, 8192, &settings);
    for (BYTE which = 0; which < 2; ++which) {
      std::vector<BYTE> icc;
      Call(d, Escape::GetICC, {0, 0, which}, 7, &icc);
      if (icc.size() == 7) {
        uint32_t profile = 0;
        std::memcpy(&profile, icc.data() + 3, 4);
        if (profile <= (16u << 20)) Call(d, Escape::GetICC, {0, 0, which}, profile + 7);
      }
    }
    // The settings as read, with the head's windows.
    if (settings.size() >= Escape::kSettingsHeadSize) {
      settings.resize(Escape::kSettingsHeadSize);
      auto& block = *reinterpret_cast<Escape::ScannerSettingsBlock*>(settings.data());
      block.sheetCount = static_cast<int8_t>(head[1] % 3) - 1;
      block.flags = head[2] & 0x07;
      const BYTE windows = 1 + (head[3] & 1);
      block.windowCount = windows;
      for (BYTE i = 0; i < windows; ++i) {
        std::vector<BYTE> w = Window(head + 4 + 3 * i, i == 0 ? 0 : (head[3] & 2 ? 0x40 : 1));
        settings.insert(settings.end(), w.begin(), w.end());
      }
      if (settings.size() < Escape::kSettingsMinimumSize) settings.resize(Escape::kSettingsMinimumSize, 0);
      if (Call(d, Escape::SetScannerSettings, settings, 0) == S_OK &&
          Call(d, Escape::Scan, {0, 0, 0}, 0) == S_OK) {
        const DWORD piece = 1 + (head[10] | head[11] << 8) % 65536;
        for (int call = 0; call < 256; ++call) {
          const BYTE window = call % windows == 0 ? 0 : (head[3] & 2 ? 0x40 : 1);
          const HRESULT hr = Call(d, Escape::GetImage, {0, 0, window}, piece);
          Call(d, Escape::GetImageHeader, {}, sizeof(Escape::ImageHeaderBlock));
          Call(d, Escape::GetScannerStatus, {3, 0, static_cast<BYTE>(call % 3)}, 256);
          if (FAILED(hr) || hr == Escape::kSessionActive) break;
        }
        Call(d, Escape::Scan, {0, 0, 4}, 0);
      }
    }
    Call(d, Escape::GetScannerStatus, {3, 0, 0}, 256);
    driver->UnLockDevice();
  }
  driver.reset();
  world->daemon.Finish();
  return 0;
}
