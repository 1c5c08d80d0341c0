// A device port handle: USB bulk pipes or SCSI pass-through over some scanner backend.
#pragma once

#include <mutex>
#include <optional>
#include <span>

#include "emulator/ports.h"
#include "win32/files.h"

namespace usbscan {

class PortFile : public win32::DeviceFile {
 public:
  explicit PortFile(bool usb) : usb_(usb) {}
  BOOL Read(LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) override;
  BOOL Write(LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) override;
  BOOL IoControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                 LPOVERLAPPED overlapped) override;
  BOOL Cancel() override;
  void OnClose() override { Cancel(); }

 protected:
  // The backend: one bulk write, one bulk read, one pass-through command.
  virtual emulator::IoResult UsbWrite(std::span<const uint8_t> data) = 0;
  virtual emulator::IoResult UsbRead(std::span<uint8_t> buffer) = 0;
  virtual emulator::ScsiExchange Scsi(std::span<const uint8_t> cdb, bool dataIn, uint8_t* buffer, uint32_t length,
                                      bool autosense) = 0;

 private:
  struct ParkedRead {
    uint8_t* buffer;
    DWORD size;
    LPOVERLAPPED overlapped;
  };
  void RetryParkedRead();

  std::mutex lock_;
  bool usb_;
  std::optional<ParkedRead> parked_;
};

}  // namespace usbscan
