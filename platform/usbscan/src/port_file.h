// A device port handle: USB bulk pipes or SCSI pass-through over the device a backend opened.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "usbscan/backend.h"
#include "win32/files.h"

namespace usbscan {

class PortFile : public win32::DeviceFile {
 public:
  PortFile(bool usb, std::unique_ptr<PortDevice> device) : usb_(usb), device_(std::move(device)) {}
  BOOL Read(LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) override;
  BOOL Write(LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) override;
  BOOL IoControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                 LPOVERLAPPED overlapped) override;
  BOOL Cancel() override;
  void OnClose() override { Cancel(); }

 private:
  struct ParkedRead {
    uint8_t* buffer;
    DWORD size;
    LPOVERLAPPED overlapped;
  };
  void RetryParkedRead();

  std::mutex lock_;
  bool usb_;
  std::unique_ptr<PortDevice> device_;
  std::optional<ParkedRead> parked_;
};

}  // namespace usbscan
