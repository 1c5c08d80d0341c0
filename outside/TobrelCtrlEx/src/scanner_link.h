// The component's way to a scanner: the port of the scanner class driver, USB bulk blocks or SCSI
// pass-through as the port's name says, and the few commands the component sends.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "win32/types.h"

namespace tobrel {

struct CommandResult {
  enum Kind { Good, CheckCondition, Busy, Lost } kind = Lost;
  std::array<BYTE, 18> sense{};  // after a check condition
  BYTE key() const { return sense[2] & 0x0F; }
  BYTE asc() const { return sense[12]; }
  BYTE ascq() const { return sense[13]; }
};

class ScannerLink {
 public:
  ScannerLink() = default;
  ~ScannerLink();
  ScannerLink(const ScannerLink&) = delete;
  ScannerLink& operator=(const ScannerLink&) = delete;

  // Opens the port ("\\.\Usbscan0"); false when nothing answers there.
  bool Open(const std::u16string& port);
  void Close();

  CommandResult Inquiry();
  // The version text of a firmware component (READ data type ADh).
  CommandResult ReadVersion(BYTE component, std::string* version);
  // SEND of one firmware download block (data type AAh).
  CommandResult SendFirmwareBlock(WORD qualifier, std::span<const BYTE> data);

 private:
  enum class Direction { None, In, Out };
  CommandResult Command(std::span<const BYTE> cdb, BYTE* data, DWORD length, Direction direction,
                        DWORD* transferred = nullptr);
  CommandResult UsbCommand(std::span<const BYTE> cdb, BYTE* data, DWORD length, Direction direction,
                           DWORD* transferred);
  CommandResult ScsiCommand(std::span<const BYTE> cdb, BYTE* data, DWORD length, Direction direction,
                            DWORD* transferred);

  HANDLE port_ = nullptr;
  bool usb_ = false;
};

}  // namespace tobrel
