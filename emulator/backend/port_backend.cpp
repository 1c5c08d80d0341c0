// The "emulator" backend: each open port handle drives a scanner of this process through the
// scanner's USB function or its SCSI target.
#include "emulator/port_backend.h"

#include <array>
#include <cstring>
#include <map>
#include <mutex>

#include "backends.h"
#include "emulator/ports.h"
#include "usbscan/backend.h"
#include "usbscan/ports.h"
#include "win32/errors.h"
#include "win32/registry.h"
#include "win32/system.h"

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

std::u16string PortPath(const std::u16string& key) { return std::u16string(usbscan::kPortsKey) + u"\\" + key; }

// The value under the port's key that keeps the version text of firmware component i, written
// when a download installs one, so that the scanner of the next process reports it too.
std::u16string VersionValue(size_t component) { return u"FirmwareVersion" + std::u16string(1, u'0' + component); }

// The port's feeder setting, when it has one, fills a new scanner's feeder; the firmware versions
// kept there replace the configuration's.
ScannerConfig ConfigOf(const std::u16string& key) {
  ScannerConfig config;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PortPath(key).c_str(), 0, KEY_READ, &handle) == ERROR_SUCCESS) {
    DWORD sheets = 0, type = 0, size = sizeof sheets;
    if (RegQueryValueExW(handle, usbscan::kSheetsValue, nullptr, &type, reinterpret_cast<BYTE*>(&sheets), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof sheets)
      config.sheets = sheets;
    for (size_t i = 0; i < config.deviceStrings.size(); ++i) {
      char text[64] = {};
      size = sizeof text - 1;
      if (RegQueryValueExA(handle, win32::WideToAnsi(VersionValue(i)).c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
          type == REG_SZ)
        config.deviceStrings[i] = std::string(text, strnlen(text, size));
    }
    RegCloseKey(handle);
  }
  return config;
}

// Keeps the scanner's version texts under its port's key after each completed download.
class VersionKeeper {
 public:
  VersionKeeper(std::shared_ptr<Scanner> scanner, std::u16string key)
      : scanner_(std::move(scanner)), key_(std::move(key)), completed_(scanner_->Download().completed) {}
  void AfterCommand() {
    const uint32_t completed = scanner_->Download().completed;
    if (completed == completed_) return;
    completed_ = completed;
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PortPath(key_).c_str(), 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS) return;
    const std::array<std::string, 6> versions = scanner_->DeviceStrings();
    for (size_t i = 0; i < versions.size(); ++i)
      RegSetValueExA(handle, win32::WideToAnsi(VersionValue(i)).c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(versions[i].c_str()), static_cast<DWORD>(versions[i].size() + 1));
    RegCloseKey(handle);
  }

 private:
  std::shared_ptr<Scanner> scanner_;
  std::u16string key_;
  uint32_t completed_;
};

class EmulatorDevice : public usbscan::PortDevice {
 public:
  EmulatorDevice(std::shared_ptr<Scanner> scanner, const std::u16string& key)
      : scanner_(scanner), usb_(scanner), versions_(scanner, key) {}
  usbscan::IoResult BulkWrite(std::span<const uint8_t> data) override {
    const usbscan::IoResult r = ToPort(usb_.Write(data));
    versions_.AfterCommand();
    return r;
  }
  usbscan::IoResult BulkRead(std::span<uint8_t> buffer) override {
    const usbscan::IoResult r = ToPort(usb_.Read(buffer));
    versions_.AfterCommand();
    return r;
  }
  usbscan::ScsiResult Scsi(std::span<const uint8_t> cdb, bool dataIn, uint8_t* buffer, uint32_t length,
                           bool autosense) override {
    const usbscan::ScsiResult r = ToPort(ExecuteScsi(*scanner_, cdb, dataIn, buffer, length, autosense));
    versions_.AfterCommand();
    return r;
  }

 private:
  std::shared_ptr<Scanner> scanner_;
  UsbFunction usb_;
  VersionKeeper versions_;
};

class EmulatorBackend : public usbscan::PortBackend {
 public:
  std::unique_ptr<usbscan::PortDevice> Open(const usbscan::PortInfo& port) override {
    std::shared_ptr<Scanner> scanner = EmulatorFor(port.key);
    if (!scanner->Connected()) return nullptr;
    return std::make_unique<EmulatorDevice>(std::move(scanner), PortKey(port.key));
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
