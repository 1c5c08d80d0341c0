#include "scanner_link.h"

#include <cstring>

#include "usbscan/ports.h"
#include "usbscan/scsiscan.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/sync.h"

namespace tobrel {

namespace {

constexpr DWORD kCommandBlockSize = 31;
constexpr DWORD kCommandBlockCdbOffset = 19;
constexpr DWORD kStatusBlockSize = 13;
constexpr DWORD kStatusOffset = 9;
constexpr BYTE kStatusGood = 0x00;
constexpr BYTE kStatusBusy = 0x08;
constexpr BYTE kInquiryLength = 36;
constexpr BYTE kVersionLength = 32;

void PutBe24(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v >> 16);
  p[1] = static_cast<BYTE>(v >> 8);
  p[2] = static_cast<BYTE>(v);
}

bool WriteAll(HANDLE port, const BYTE* data, DWORD length) {
  DWORD written = 0;
  return WriteFile(port, data, length, &written, nullptr) && written == length;
}

}  // namespace

ScannerLink::~ScannerLink() { Close(); }

bool ScannerLink::Open(const std::u16string& port) {
  Close();
  usbscan::InstallPortOpener();
  HANDLE h = CreateFileW(port.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
  port_ = h;
  usb_ = usbscan::IsUsbPortName(port);
  return true;
}

void ScannerLink::Close() {
  if (port_) CloseHandle(port_);
  port_ = nullptr;
}

CommandResult ScannerLink::Inquiry() {
  BYTE data[kInquiryLength] = {};
  const BYTE cdb[6] = {0x12, 0, 0, 0, kInquiryLength, 0};
  return Command(cdb, data, sizeof data, Direction::In);
}

CommandResult ScannerLink::ReadVersion(BYTE component, std::string* version) {
  BYTE data[kVersionLength] = {};
  BYTE cdb[10] = {0x28, 0, 0xAD, 0, 0, component, 0, 0, 0, 0};
  PutBe24(cdb + 6, sizeof data);
  DWORD got = 0;
  CommandResult r = Command(cdb, data, sizeof data, Direction::In, &got);
  // The text ends with the data or at its first zero byte.
  size_t length = 0;
  while (length < got && length < sizeof data && data[length] != 0) ++length;
  version->assign(reinterpret_cast<const char*>(data), length);
  return r;
}

CommandResult ScannerLink::SendFirmwareBlock(WORD qualifier, std::span<const BYTE> data) {
  BYTE cdb[10] = {0x2A, 0, 0xAA, 0, static_cast<BYTE>(qualifier >> 8), static_cast<BYTE>(qualifier), 0, 0, 0, 0};
  PutBe24(cdb + 6, static_cast<DWORD>(data.size()));
  return Command(cdb, const_cast<BYTE*>(data.data()), static_cast<DWORD>(data.size()), Direction::Out);
}

CommandResult ScannerLink::Command(std::span<const BYTE> cdb, BYTE* data, DWORD length, Direction direction,
                                   DWORD* transferred) {
  DWORD moved = 0;
  if (!transferred) transferred = &moved;
  *transferred = 0;
  if (!port_) return CommandResult{};
  if (length == 0) direction = Direction::None;
  return usb_ ? UsbCommand(cdb, data, length, direction, transferred)
              : ScsiCommand(cdb, data, length, direction, transferred);
}

// One command over the bulk pipes: the command block, the data, the status block; after a check
// condition REQUEST SENSE at once.
CommandResult ScannerLink::UsbCommand(std::span<const BYTE> cdb, BYTE* data, DWORD length, Direction direction,
                                      DWORD* transferred) {
  auto exchange = [&](std::span<const BYTE> block, BYTE* buffer, DWORD size, Direction way, DWORD* got, BYTE* status) {
    BYTE command[kCommandBlockSize] = {'Q', 'X', 'N', 'C'};
    std::memcpy(command + kCommandBlockCdbOffset, block.data(), block.size());
    if (!WriteAll(port_, command, sizeof command)) return false;
    if (way == Direction::Out && !WriteAll(port_, buffer, size)) return false;
    if (way == Direction::In && !ReadFile(port_, buffer, size, got, nullptr)) return false;
    BYTE reply[kStatusBlockSize] = {};
    DWORD replied = 0;
    if (!ReadFile(port_, reply, sizeof reply, &replied, nullptr) || replied != sizeof reply ||
        std::memcmp(reply, "QXNS", 4) != 0)
      return false;
    *status = reply[kStatusOffset];
    return true;
  };
  CommandResult r;
  BYTE status = 0;
  if (!exchange(cdb, data, length, direction, transferred, &status)) return r;
  if (status == kStatusGood || status == kStatusBusy) {
    r.kind = status == kStatusGood ? CommandResult::Good : CommandResult::Busy;
    return r;
  }
  const BYTE requestSense[6] = {0x03, 0, 0, 0, static_cast<BYTE>(r.sense.size()), 0};
  DWORD got = 0;
  BYTE senseStatus = 0xFF;
  if (!exchange(requestSense, r.sense.data(), static_cast<DWORD>(r.sense.size()), Direction::In, &got, &senseStatus))
    return r;
  r.kind = CommandResult::CheckCondition;
  return r;
}

// One pass-through command with autosense.
CommandResult ScannerLink::ScsiCommand(std::span<const BYTE> cdb, BYTE* data, DWORD length, Direction direction,
                                       DWORD* transferred) {
  UCHAR srbStatus = SRB_STATUS_PENDING;
  CommandResult r;
  SCSISCAN_CMD cmd{};
  cmd.Size = sizeof cmd;
  cmd.SrbFlags =
      direction == Direction::None ? 0 : (direction == Direction::In ? SRB_FLAGS_DATA_IN : SRB_FLAGS_DATA_OUT);
  cmd.CdbLength = static_cast<UCHAR>(cdb.size());
  cmd.SenseLength = static_cast<UCHAR>(r.sense.size());
  cmd.TransferLength = length;
  std::memcpy(cmd.Cdb, cdb.data(), cdb.size());
  cmd.pSrbStatus = &srbStatus;
  cmd.pSenseBuffer = r.sense.data();
  const BOOL ok = DeviceIoControl(port_, IOCTL_SCSISCAN_CMD, &cmd, sizeof cmd, length ? data : nullptr, length,
                                  transferred, nullptr);
  if (!ok && srbStatus == SRB_STATUS_PENDING) return r;
  switch (srbStatus & 0x3F) {
    case SRB_STATUS_SUCCESS:
    case SRB_STATUS_DATA_OVERRUN:
      r.kind = CommandResult::Good;
      break;
    case SRB_STATUS_BUSY:
      r.kind = CommandResult::Busy;
      break;
    default:
      r.kind = CommandResult::CheckCondition;
      break;
  }
  return r;
}

}  // namespace tobrel
