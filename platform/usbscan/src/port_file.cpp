// The class drivers' request handling: overlapped bulk reads and writes that complete at once
// or wait for the device, and the SCSI pass-through with its SRB status and autosense.
#include "port_file.h"

#include <algorithm>
#include <cstring>

#include "usbscan/scsiscan.h"
#include "win32/errors.h"

namespace usbscan {

namespace {

BOOL Fail(LPOVERLAPPED overlapped, DWORD error) {
  if (overlapped) win32::CompleteOverlapped(overlapped, error, 0);
  SetLastError(error);
  return FALSE;
}

BOOL Succeed(LPOVERLAPPED overlapped, LPDWORD count, DWORD n) {
  if (count) *count = n;
  if (overlapped) win32::CompleteOverlapped(overlapped, ERROR_SUCCESS, n);
  return TRUE;
}

// A backend that claims to have moved more than the transfer asked for answers nonsense: the
// device is taken as gone, and the count never reaches the caller.
IoResult Checked(IoResult r, size_t asked) {
  if (r.status == IoStatus::Done && r.transferred > asked) return {IoStatus::Gone, 0};
  return r;
}

}  // namespace

BOOL PortFile::Read(LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) {
  std::lock_guard<std::mutex> g(lock_);
  if (read) *read = 0;
  if (!usb_) return Fail(overlapped, ERROR_INVALID_FUNCTION);
  if (!buffer && size) return Fail(overlapped, ERROR_INVALID_PARAMETER);
  if (parked_) return Fail(overlapped, ERROR_BUSY);
  auto* bytes = static_cast<uint8_t*>(buffer);
  IoResult r = Checked(device_->BulkRead(std::span<uint8_t>(bytes, size)), size);
  switch (r.status) {
    case IoStatus::Done:
      return Succeed(overlapped, read, r.transferred);
    case IoStatus::Gone:
      return Fail(overlapped, ERROR_DEVICE_NOT_CONNECTED);
    case IoStatus::NothingPending:
      break;
  }
  // Nothing to read yet: a synchronous read gives up as the pipe's time-out would; an
  // overlapped one stays pending until the device has something or the caller cancels it.
  if (!overlapped) {
    SetLastError(ERROR_SEM_TIMEOUT);
    return FALSE;
  }
  win32::BeginOverlapped(overlapped);
  parked_ = ParkedRead{bytes, size, overlapped};
  SetLastError(ERROR_IO_PENDING);
  return FALSE;
}

BOOL PortFile::Write(LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) {
  std::lock_guard<std::mutex> g(lock_);
  if (written) *written = 0;
  if (!usb_) return Fail(overlapped, ERROR_INVALID_FUNCTION);
  if (!buffer && size) return Fail(overlapped, ERROR_INVALID_PARAMETER);
  IoResult r = Checked(device_->BulkWrite(std::span<const uint8_t>(static_cast<const uint8_t*>(buffer), size)), size);
  BOOL ok = r.status == IoStatus::Done ? Succeed(overlapped, written, r.transferred)
                                       : Fail(overlapped, ERROR_DEVICE_NOT_CONNECTED);
  DWORD error = GetLastError();
  RetryParkedRead();
  SetLastError(error);
  return ok;
}

void PortFile::RetryParkedRead() {
  if (!parked_) return;
  IoResult r = Checked(device_->BulkRead(std::span<uint8_t>(parked_->buffer, parked_->size)), parked_->size);
  if (r.status == IoStatus::NothingPending) return;
  win32::CompleteOverlapped(parked_->overlapped,
                            r.status == IoStatus::Done ? ERROR_SUCCESS : ERROR_DEVICE_NOT_CONNECTED,
                            r.transferred);
  parked_.reset();
}

BOOL PortFile::Cancel() {
  std::lock_guard<std::mutex> g(lock_);
  if (parked_) {
    win32::CompleteOverlapped(parked_->overlapped, ERROR_OPERATION_ABORTED, 0);
    parked_.reset();
  }
  return TRUE;
}

BOOL PortFile::IoControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                         LPOVERLAPPED overlapped) {
  std::lock_guard<std::mutex> g(lock_);
  if (returned) *returned = 0;
  if (usb_ || code != IOCTL_SCSISCAN_CMD) return Fail(overlapped, ERROR_INVALID_FUNCTION);
  if (!in || inSize < sizeof(SCSISCAN_CMD)) return Fail(overlapped, ERROR_INVALID_PARAMETER);
  SCSISCAN_CMD cmd;
  std::memcpy(&cmd, in, sizeof cmd);
  const bool dataIn = (cmd.SrbFlags & SRB_FLAGS_DATA_IN) != 0;
  const bool dataOut = (cmd.SrbFlags & SRB_FLAGS_DATA_OUT) != 0;
  if (cmd.CdbLength == 0 || cmd.CdbLength > sizeof cmd.Cdb || !cmd.pSrbStatus || (dataIn && dataOut))
    return Fail(overlapped, ERROR_INVALID_PARAMETER);
  uint32_t length = (dataIn || dataOut) ? cmd.TransferLength : 0;
  if (length > outSize || (length && !out)) return Fail(overlapped, ERROR_INVALID_PARAMETER);
  const bool autosense = cmd.pSenseBuffer && cmd.SenseLength > 0;
  ScsiResult ex = device_->Scsi(std::span<const uint8_t>(cmd.Cdb, cmd.CdbLength), dataIn,
                                  length ? static_cast<uint8_t*>(out) : nullptr, length, autosense);
  if (ex.gone || ex.transferred > length) return Fail(overlapped, ERROR_DEVICE_NOT_CONNECTED);
  UCHAR srb;
  switch (ex.status) {
    case kScsiStatusGood:
      srb = (dataIn && ex.transferred < length) ? SRB_STATUS_DATA_OVERRUN : SRB_STATUS_SUCCESS;
      break;
    case kScsiStatusBusy:
      srb = SRB_STATUS_BUSY;
      break;
    default:
      srb = SRB_STATUS_ERROR;
      break;
  }
  if (ex.sense && autosense) {
    std::memcpy(cmd.pSenseBuffer, ex.sense->data(), std::min<size_t>(cmd.SenseLength, ex.sense->size()));
    srb |= SRB_STATUS_AUTOSENSE_VALID;
  }
  *cmd.pSrbStatus = srb;
  return Succeed(overlapped, returned, ex.transferred);
}

}  // namespace usbscan
