// The "emulator" backend: each open port handle drives a scanner of this process through the
// scanner's USB function or its SCSI target.
#include "emulator/port_backend.h"

#include <map>
#include <mutex>

#include "backends.h"
#include "emulator/ports.h"
#include "usbscan/backend.h"
#include "usbscan/ports.h"
#include "win32/errors.h"
#include "win32/registry.h"

namespace emulator {

namespace {

std::u16string PortKey(std::u16string_view port) {
  constexpr std::u16string_view kPrefix = u"\\\\.\\";
  if (port.substr(0, kPrefix.size()) == kPrefix) port.remove_prefix(kPrefix.size());
  std::u16string key(port);
  for (char16_t& c : key)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return key;
}

struct Emulators {
  std::mutex lock;
  std::map<std::u16string, std::shared_ptr<Scanner>> byPort;
};
Emulators& emulators() {
  static Emulators* e = new Emulators;
  return *e;
}

// The port's feeder setting, when it has one, fills a new scanner's feeder.
ScannerConfig ConfigOf(const std::u16string& key) {
  ScannerConfig config;
  const std::u16string path = std::u16string(usbscan::kPortsKey) + u"\\" + key;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &handle) == ERROR_SUCCESS) {
    DWORD sheets = 0, type = 0, size = sizeof sheets;
    if (RegQueryValueExW(handle, usbscan::kSheetsValue, nullptr, &type, reinterpret_cast<BYTE*>(&sheets), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof sheets)
      config.sheets = sheets;
    RegCloseKey(handle);
  }
  return config;
}

class EmulatorDevice : public usbscan::PortDevice {
 public:
  explicit EmulatorDevice(std::shared_ptr<Scanner> scanner) : scanner_(scanner), usb_(std::move(scanner)) {}
  usbscan::IoResult BulkWrite(std::span<const uint8_t> data) override { return ToPort(usb_.Write(data)); }
  usbscan::IoResult BulkRead(std::span<uint8_t> buffer) override { return ToPort(usb_.Read(buffer)); }
  usbscan::ScsiResult Scsi(std::span<const uint8_t> cdb, bool dataIn, uint8_t* buffer, uint32_t length,
                           bool autosense) override {
    return ToPort(ExecuteScsi(*scanner_, cdb, dataIn, buffer, length, autosense));
  }

 private:
  std::shared_ptr<Scanner> scanner_;
  UsbFunction usb_;
};

class EmulatorBackend : public usbscan::PortBackend {
 public:
  std::unique_ptr<usbscan::PortDevice> Open(const usbscan::PortInfo& port) override {
    std::shared_ptr<Scanner> scanner = EmulatorFor(port.key);
    if (!scanner->Connected()) return nullptr;
    return std::make_unique<EmulatorDevice>(std::move(scanner));
  }
};

}  // namespace

usbscan::IoResult ToPort(const IoResult& r) {
  usbscan::IoResult out;
  out.transferred = r.transferred;
  switch (r.status) {
    case IoStatus::Done:
      out.status = usbscan::IoStatus::Done;
      break;
    case IoStatus::NothingPending:
      out.status = usbscan::IoStatus::NothingPending;
      break;
    case IoStatus::Gone:
      out.status = usbscan::IoStatus::Gone;
      break;
  }
  return out;
}

usbscan::ScsiResult ToPort(const ScsiExchange& ex) {
  usbscan::ScsiResult out;
  out.gone = ex.gone;
  out.status = ex.status;
  out.transferred = ex.transferred;
  if (ex.autosense) out.sense = ex.autosense->Bytes();
  return out;
}

// Both backends are stateless, so registering them again is harmless, and it takes the names back
// from whatever was registered under them since (the emulator module, or nothing after
// UnregisterPortBackend).
void RegisterPortBackends() {
  usbscan::RegisterPortBackend(u"emulator", std::make_shared<EmulatorBackend>());
  usbscan::RegisterPortBackend(u"daemon", MakeDaemonBackend());
}

std::shared_ptr<Scanner> EmulatorFor(std::u16string_view port) {
  Emulators& e = emulators();
  std::lock_guard<std::mutex> g(e.lock);
  const std::u16string key = PortKey(port);
  auto& slot = e.byPort[key];
  if (!slot) slot = std::make_shared<Scanner>(ConfigOf(key));
  return slot;
}

ScopedEmulatorPort::ScopedEmulatorPort(std::u16string port, std::shared_ptr<Scanner> scanner)
    : port_(std::move(port)), scanner_(std::move(scanner)) {
  RegisterPortBackends();
  usbscan::InstallPortOpener();
  {
    Emulators& e = emulators();
    std::lock_guard<std::mutex> g(e.lock);
    e.byPort[PortKey(port_)] = scanner_;
  }
  usbscan::RegisterEmulatorPort(port_);
}

ScopedEmulatorPort::~ScopedEmulatorPort() {
  {
    Emulators& e = emulators();
    std::lock_guard<std::mutex> g(e.lock);
    e.byPort.erase(PortKey(port_));
  }
  usbscan::UnregisterPort(port_);
}

}  // namespace emulator
