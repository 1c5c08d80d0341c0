// Device ports of the kernel scanner class drivers, as a driver opens them. A name such as
// "\\.\Usbscan0" (USB bulk pipes: overlapped ReadFile and WriteFile) or "\\.\Scanner0" (SCSI
// pass-through: DeviceIoControl with IOCTL_SCSISCAN_CMD) opens with CreateFileW once the port is
// known under the platform's ports key (what stands behind a port: usbscan/backend.h).
// A port name that contains "usbscan" (in any case) carries USB bulk blocks, any other SCSI.
// A port with nothing behind it (no key, no backend, no daemon, a vanished scanner) fails to open
// with ERROR_FILE_NOT_FOUND, as a device interface that is gone does; the I/O of an open port
// whose device vanished fails with ERROR_DEVICE_NOT_CONNECTED.
#pragma once

#include <string_view>

namespace usbscan {

inline constexpr char16_t kPortsKey[] = u"SOFTWARE\\Pelmo Platform\\Ports";

// Registers the device opener with the file layer once per process; CreateFileW on a port name
// reaches the ports only after it.
void InstallPortOpener();

// Whether a port name selects the USB transport.
bool IsUsbPortName(std::u16string_view name);

}  // namespace usbscan
