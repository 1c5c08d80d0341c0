// Port names to backends: the platform's ports key, the in-process emulators and the daemon.
#include "usbscan/ports.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "emulator/wire.h"
#include "port_file.h"
#include "win32/errors.h"
#include "win32/registry.h"
#include "win32/system.h"

namespace usbscan {

namespace {

constexpr char16_t kDevicePrefix[] = u"\\\\.\\";
// The in-process emulator's feeder setting under a port's key: the sheets it starts with.
constexpr char16_t kSheetsValue[] = u"Sheets";

// "\\.\Usbscan0" and "Usbscan0" name the same port; the key is lower-case.
std::u16string PortKey(std::u16string_view name) {
  std::u16string_view prefix(kDevicePrefix);
  if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
  std::u16string key(name);
  for (char16_t& c : key)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return key;
}

std::u16string KeyPath(std::u16string_view port) { return std::u16string(kPortsKey) + u"\\" + PortKey(port); }

struct Emulators {
  std::mutex lock;
  std::map<std::u16string, std::shared_ptr<emulator::Scanner>> byPort;
};
Emulators& emulators() {
  static Emulators* e = new Emulators;
  return *e;
}

bool QueryString(HKEY key, const char16_t* name, std::u16string* value) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || size % 2 || size > 4096) return false;
  std::u16string buffer(size / 2, u'\0');
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
    return false;
  buffer.resize(size / 2);
  while (!buffer.empty() && buffer.back() == u'\0') buffer.pop_back();
  *value = buffer;
  return true;
}

bool SetString(HKEY key, const char16_t* name, const std::u16string& value) {
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * 2)) == ERROR_SUCCESS;
}

bool WritePortKey(std::u16string_view port, const std::u16string& backend, const std::u16string* socket) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyPath(port).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  bool ok = SetString(key, u"Backend", backend);
  if (ok && socket) ok = SetString(key, u"Socket", *socket);
  if (ok && !socket) RegDeleteValueW(key, u"Socket");
  RegCloseKey(key);
  return ok;
}

class EmulatorPortFile : public PortFile {
 public:
  EmulatorPortFile(bool usb, std::shared_ptr<emulator::Scanner> scanner)
      : PortFile(usb), scanner_(scanner), usb_(std::move(scanner)) {}

 protected:
  emulator::IoResult UsbWrite(std::span<const uint8_t> data) override { return usb_.Write(data); }
  emulator::IoResult UsbRead(std::span<uint8_t> buffer) override { return usb_.Read(buffer); }
  emulator::ScsiExchange Scsi(std::span<const uint8_t> cdb, bool dataIn, uint8_t* buffer, uint32_t length,
                              bool autosense) override {
    return emulator::ExecuteScsi(*scanner_, cdb, dataIn, buffer, length, autosense);
  }

 private:
  std::shared_ptr<emulator::Scanner> scanner_;
  emulator::UsbFunction usb_;
};

// A connection to the emulator daemon; a broken connection is a vanished device.
class DaemonPortFile : public PortFile {
 public:
  DaemonPortFile(bool usb, int fd) : PortFile(usb), fd_(fd) {}
  ~DaemonPortFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

 protected:
  emulator::IoResult UsbWrite(std::span<const uint8_t> data) override {
    return Io(emulator::wire::EncodeUsbWrite(data), nullptr);
  }
  emulator::IoResult UsbRead(std::span<uint8_t> buffer) override {
    std::vector<uint8_t> data;
    emulator::IoResult r = Io(emulator::wire::EncodeUsbRead(static_cast<uint32_t>(buffer.size())), &data);
    if (r.status == emulator::IoStatus::Done) {
      if (data.size() > buffer.size()) return Broken();
      std::copy(data.begin(), data.end(), buffer.begin());
    }
    return r;
  }
  emulator::ScsiExchange Scsi(std::span<const uint8_t> cdb, bool dataIn, uint8_t* buffer, uint32_t length,
                              bool autosense) override {
    emulator::ScsiExchange ex;
    ex.gone = true;
    std::vector<uint8_t> reply, data;
    if (fd_ < 0 || !emulator::wire::SendFrame(fd_, emulator::wire::EncodeScsi(cdb, dataIn, autosense, length, buffer)) ||
        !emulator::wire::ReceiveFrame(fd_, &reply) || !emulator::wire::DecodeScsiReply(reply, &ex, &data) ||
        ex.transferred > length || (dataIn && data.size() != ex.transferred)) {
      Drop();
      ex = {};
      ex.gone = true;
      return ex;
    }
    if (dataIn && buffer) std::copy(data.begin(), data.end(), buffer);
    return ex;
  }

 private:
  emulator::IoResult Io(const std::vector<uint8_t>& request, std::vector<uint8_t>* data) {
    std::vector<uint8_t> reply;
    emulator::IoResult r;
    if (fd_ < 0 || !emulator::wire::SendFrame(fd_, request) || !emulator::wire::ReceiveFrame(fd_, &reply) ||
        !emulator::wire::DecodeIoReply(reply, &r, data))
      return Broken();
    return r;
  }
  emulator::IoResult Broken() {
    Drop();
    return {emulator::IoStatus::Gone, 0};
  }
  void Drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_;
};

int ConnectDaemon(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A daemon that stops answering is a device that stopped answering, not a hang.
  timeval tv{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::shared_ptr<win32::DeviceFile> OpenPort(const std::u16string& name, DWORD, DWORD) {
  std::u16string_view prefix(kDevicePrefix);
  if (std::u16string_view(name).substr(0, prefix.size()) != prefix) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  const bool usb = IsUsbPortName(name);
  HKEY key = nullptr;
  std::u16string backend = u"emulator", socket;
  bool registered = RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath(name).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
  if (registered) {
    QueryString(key, u"Backend", &backend);
    QueryString(key, u"Socket", &socket);
    RegCloseKey(key);
  }
  if (registered && backend == u"daemon") {
    int fd = ConnectDaemon(win32::WideToUtf8(socket));
    if (fd < 0) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    return std::make_shared<DaemonPortFile>(usb, fd);
  }
  std::shared_ptr<emulator::Scanner> scanner;
  {
    Emulators& e = emulators();
    std::lock_guard<std::mutex> g(e.lock);
    auto it = e.byPort.find(PortKey(name));
    if (it != e.byPort.end()) scanner = it->second;
  }
  if (!scanner && registered && backend == u"emulator") scanner = EmulatorFor(name);
  if (!scanner || !scanner->Connected()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return std::make_shared<EmulatorPortFile>(usb, std::move(scanner));
}

}  // namespace

void InstallPortOpener() {
  static std::once_flag once;
  std::call_once(once, [] { win32::RegisterDeviceOpener(OpenPort); });
}

bool IsUsbPortName(std::u16string_view name) { return PortKey(name).find(u"usbscan") != std::u16string::npos; }

bool RegisterEmulatorPort(std::u16string_view port) { return WritePortKey(port, u"emulator", nullptr); }

bool RegisterDaemonPort(std::u16string_view port, const std::string& socketPath) {
  std::u16string socket = win32::Utf8ToWide(socketPath);
  return WritePortKey(port, u"daemon", &socket);
}

bool UnregisterPort(std::u16string_view port) {
  return RegDeleteKeyW(HKEY_LOCAL_MACHINE, KeyPath(port).c_str()) == ERROR_SUCCESS;
}

bool SetEmulatedFeeder(std::u16string_view port, uint32_t sheets) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyPath(port).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const DWORD value = sheets;
  const bool ok = RegSetValueExW(key, kSheetsValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                 sizeof value) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

std::shared_ptr<emulator::Scanner> EmulatorFor(std::u16string_view port) {
  Emulators& e = emulators();
  std::lock_guard<std::mutex> g(e.lock);
  auto& slot = e.byPort[PortKey(port)];
  if (!slot) {
    // The port's feeder setting, when it has one, fills the new scanner's feeder.
    emulator::ScannerConfig config;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath(port).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
      DWORD sheets = 0, type = 0, size = sizeof sheets;
      if (RegQueryValueExW(key, kSheetsValue, nullptr, &type, reinterpret_cast<BYTE*>(&sheets), &size) ==
              ERROR_SUCCESS &&
          type == REG_DWORD && size == sizeof sheets)
        config.sheets = sheets;
      RegCloseKey(key);
    }
    slot = std::make_shared<emulator::Scanner>(config);
  }
  return slot;
}

ScopedEmulatorPort::ScopedEmulatorPort(std::u16string port, std::shared_ptr<emulator::Scanner> scanner)
    : port_(std::move(port)), scanner_(std::move(scanner)) {
  InstallPortOpener();
  {
    Emulators& e = emulators();
    std::lock_guard<std::mutex> g(e.lock);
    e.byPort[PortKey(port_)] = scanner_;
  }
  RegisterEmulatorPort(port_);
}

ScopedEmulatorPort::~ScopedEmulatorPort() {
  {
    Emulators& e = emulators();
    std::lock_guard<std::mutex> g(e.lock);
    e.byPort.erase(PortKey(port_));
  }
  UnregisterPort(port_);
}

}  // namespace usbscan
