// The "daemon" backend: each open port handle is a connection to the emulator daemon at the
// port's "Socket"; a broken connection is a vanished device.
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "backends.h"
#include "emulator/wire.h"
#include "win32/system.h"

namespace emulator {

namespace {

class DaemonDevice : public usbscan::PortDevice {
 public:
  explicit DaemonDevice(int fd) : fd_(fd) {}
  ~DaemonDevice() override { Drop(); }

  usbscan::IoResult BulkWrite(std::span<const uint8_t> data) override {
    return Io(wire::EncodeUsbWrite(data), nullptr);
  }
  usbscan::IoResult BulkRead(std::span<uint8_t> buffer) override {
    std::vector<uint8_t> data;
    usbscan::IoResult r = Io(wire::EncodeUsbRead(static_cast<uint32_t>(buffer.size())), &data);
    if (r.status == usbscan::IoStatus::Done) {
      if (data.size() > buffer.size()) return Broken();
      std::copy(data.begin(), data.end(), buffer.begin());
    }
    return r;
  }
  usbscan::ScsiResult Scsi(std::span<const uint8_t> cdb, bool dataIn, uint8_t* buffer, uint32_t length,
                           bool autosense) override {
    ScsiExchange ex;
    std::vector<uint8_t> reply, data;
    if (fd_ < 0 || !wire::SendFrame(fd_, wire::EncodeScsi(cdb, dataIn, autosense, length, buffer)) ||
        !wire::ReceiveFrame(fd_, &reply) || !wire::DecodeScsiReply(reply, &ex, &data) || ex.transferred > length ||
        (dataIn && data.size() != ex.transferred)) {
      Drop();
      usbscan::ScsiResult gone;
      gone.gone = true;
      return gone;
    }
    if (dataIn && buffer) std::copy(data.begin(), data.end(), buffer);
    return ToPort(ex);
  }

 private:
  usbscan::IoResult Io(const std::vector<uint8_t>& request, std::vector<uint8_t>* data) {
    std::vector<uint8_t> reply;
    IoResult r;
    if (fd_ < 0 || !wire::SendFrame(fd_, request) || !wire::ReceiveFrame(fd_, &reply) ||
        !wire::DecodeIoReply(reply, &r, data))
      return Broken();
    return ToPort(r);
  }
  usbscan::IoResult Broken() {
    Drop();
    return {usbscan::IoStatus::Gone, 0};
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

class DaemonBackend : public usbscan::PortBackend {
 public:
  std::unique_ptr<usbscan::PortDevice> Open(const usbscan::PortInfo& port) override {
    const int fd = ConnectDaemon(win32::WideToUtf8(port.Value(u"Socket")));
    if (fd < 0) return nullptr;
    return std::make_unique<DaemonDevice>(fd);
  }
};

}  // namespace

std::shared_ptr<usbscan::PortBackend> MakeDaemonBackend() { return std::make_shared<DaemonBackend>(); }

}  // namespace emulator
