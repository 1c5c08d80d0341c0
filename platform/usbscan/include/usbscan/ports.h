// Device ports of the kernel scanner class drivers. A name such as "\\.\Usbscan0" (USB bulk
// pipes: overlapped ReadFile and WriteFile) or "\\.\Scanner0" (SCSI pass-through:
// DeviceIoControl with IOCTL_SCSISCAN_CMD) opens with CreateFileW once the port is known under
// the platform's ports key:
//   HKEY_LOCAL_MACHINE\SOFTWARE\Pelmo Platform\Ports\<name without "\\.\">
//     "Backend"  REG_SZ  "emulator" (the in-process scanner emulator, the default) or "daemon"
//     "Socket"   REG_SZ  the emulator daemon's Unix socket (backend "daemon")
//     "Sheets"   REG_DWORD  the sheets in the in-process emulator's feeder (backend "emulator")
// A port name that contains "usbscan" (in any case) carries USB bulk blocks, any other SCSI.
// A port with nothing behind it (no key, no daemon, a vanished scanner) fails to open with
// ERROR_FILE_NOT_FOUND, as a device interface that is gone does; the I/O of an open port whose
// device vanished fails with ERROR_DEVICE_NOT_CONNECTED.
#pragma once

#include <memory>
#include <string>

#include "emulator/scanner.h"

namespace usbscan {

inline constexpr char16_t kPortsKey[] = u"SOFTWARE\\Pelmo Platform\\Ports";

// Registers the device opener with the file layer once per process; CreateFileW on a port name
// reaches the ports only after it.
void InstallPortOpener();

// Whether a port name selects the USB transport.
bool IsUsbPortName(std::u16string_view name);

// Writes the port's key: the in-process emulator or the daemon at a socket path.
bool RegisterEmulatorPort(std::u16string_view port);
bool RegisterDaemonPort(std::u16string_view port, const std::string& socketPath);
bool UnregisterPort(std::u16string_view port);
// The sheets the in-process emulator behind a port finds in its feeder when it is made (value
// "Sheets" REG_DWORD of the port's key; the emulator's default of 3 without it).
bool SetEmulatedFeeder(std::u16string_view port, uint32_t sheets);

// The in-process scanner behind a port (made with the default configuration on first use).
std::shared_ptr<emulator::Scanner> EmulatorFor(std::u16string_view port);
// Puts a given scanner behind a port of this process (and registers the port) until the
// object is destroyed.
class ScopedEmulatorPort {
 public:
  ScopedEmulatorPort(std::u16string port, std::shared_ptr<emulator::Scanner> scanner);
  ~ScopedEmulatorPort();
  ScopedEmulatorPort(const ScopedEmulatorPort&) = delete;
  ScopedEmulatorPort& operator=(const ScopedEmulatorPort&) = delete;
  emulator::Scanner& scanner() { return *scanner_; }

 private:
  std::u16string port_;
  std::shared_ptr<emulator::Scanner> scanner_;
};

}  // namespace usbscan
