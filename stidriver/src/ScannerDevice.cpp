#include "ScannerDevice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <new>

#include "usbscan/ports.h"
#include "usbscan/scsiscan.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/time.h"

namespace {

constexpr BYTE kOpRequestSense = 0x03;
constexpr DWORD kDrainPieceSize = 65536;

}  // namespace

CScannerDevice::CScannerDevice() { OpenTimingLog(); }

CScannerDevice::~CScannerDevice() {
  ClosePort();
  if (m_TimingLog) std::fclose(m_TimingLog);
  m_TimingLog = nullptr;
}

void CScannerDevice::OpenTimingLog() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\PELMO\\4700", 0, nullptr, 0, KEY_READ, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return;
  DWORD value = 0, size = sizeof value, type = 0;
  LONG rc = RegQueryValueExW(key, u"LOG", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || size != sizeof value || value == 0) return;
  WCHAR temp[MAX_PATH + 1] = {};
  DWORD n = GetTempPathW(MAX_PATH, temp);
  if (n == 0 || n >= MAX_PATH) return;
  std::u16string path = std::u16string(temp, n) + u"test.csv";
  // The log is recreated empty; a link planted at its name is not followed.
  std::string host = win32::MapPath(path).string();
  int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fchmod(fd, 0600) != 0) {
    ::close(fd);
    return;
  }
  m_TimingLog = ::fdopen(fd, "w+");
  if (!m_TimingLog) ::close(fd);
}

void CScannerDevice::LogImageReadStart() {
  if (!m_TimingLog) return;
  std::fprintf(m_TimingLog, "%d, ", static_cast<int32_t>(GetTickCount()));
  std::fflush(m_TimingLog);
}

void CScannerDevice::LogImageReadEnd(DWORD bytes) {
  if (!m_TimingLog) return;
  std::fprintf(m_TimingLog, "%d, %d\r\n", static_cast<int32_t>(GetTickCount()), static_cast<int32_t>(bytes));
  std::fflush(m_TimingLog);
}

void CScannerDevice::LogImageHeaderRead() {
  if (!m_TimingLog) return;
  std::fputs("ImgEnds\r\n", m_TimingLog);
  std::fflush(m_TimingLog);
}

void CScannerDevice::SetPortName(LPCWSTR portName) {
  m_PortName.clear();
  for (size_t i = 0; portName && portName[i]; ++i) {
    char16_t c = portName[i];
    m_PortName += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
  }
  m_Usb = m_PortName.find(u"usbscan") != std::u16string::npos ? 1 : 0;
}

bool CScannerDevice::OpenPort() {
  if (m_Open) return true;
  usbscan::InstallPortOpener();
  HANDLE h = CreateFileW(m_PortName.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return false;
  m_Port = h;
  m_Open = 1;
  return true;
}

void CScannerDevice::ClosePort() {
  if (m_Port) CloseHandle(m_Port);
  m_Port = nullptr;
  m_Open = 0;
}

void CScannerDevice::SetKeptSense(const BYTE* sense) { std::memcpy(m_KeptSense, sense, kSenseSize); }

DeviceResult CScannerDevice::ScsiCommand(const BYTE* cdb, DWORD cdbLength, BYTE* data, DWORD* dataLength,
                                         BYTE direction) {
  DWORD length = dataLength ? *dataLength : 0;
  if (!cdb || cdbLength == 0) return kDeviceTransportFailure;
  // After autosense the class driver already holds the sense: REQUEST SENSE is answered here.
  if (m_Autosense && cdb[0] == kOpRequestSense) {
    m_Autosense = 0;
    if (!data || length != kSenseSize || direction != kDataFromDevice) return kDeviceTransportFailure;
    std::memcpy(data, m_KeptSense, kSenseSize);
    return kDeviceGood;
  }
  if (!m_Open || !m_Port || cdbLength > kScsiMaxCdb) return kDeviceTransportFailure;
  if (length && !data) return kDeviceTransportFailure;
  std::memset(m_KeptSense, 0, sizeof m_KeptSense);

  UCHAR srbStatus = SRB_STATUS_PENDING;
  SCSISCAN_CMD cmd{};
  cmd.Size = sizeof cmd;
  cmd.SrbFlags = length == 0 ? 0 : (direction == kDataFromDevice ? SRB_FLAGS_DATA_IN : SRB_FLAGS_DATA_OUT);
  cmd.CdbLength = static_cast<UCHAR>(cdbLength);
  cmd.SenseLength = static_cast<UCHAR>(kSenseSize);
  cmd.TransferLength = length;
  std::memcpy(cmd.Cdb, cdb, cdbLength);
  cmd.pSrbStatus = &srbStatus;
  cmd.pSenseBuffer = m_KeptSense;

  DWORD returned = 0;
  BOOL ok = DeviceIoControl(m_Port, IOCTL_SCSISCAN_CMD, &cmd, sizeof cmd, length ? data : nullptr, length,
                            &returned, nullptr);
  if (dataLength) *dataLength = ok ? returned : 0;
  // The autosense flag tells whether the last command left its sense here.
  m_Autosense = (srbStatus & SRB_STATUS_AUTOSENSE_VALID) ? 1 : 0;
  // A pass-through that the class driver refused without an SRB status never reached the
  // scanner: a transport failure.
  if (!ok && srbStatus == SRB_STATUS_PENDING) return kDeviceTransportFailure;
  switch (srbStatus & 0x3F) {
    case SRB_STATUS_SUCCESS:
    case SRB_STATUS_DATA_OVERRUN:
      return kDeviceGood;
    case SRB_STATUS_BUSY:
      return kDeviceBusy;
    default:
      return kDeviceCheckCondition;
  }
}

bool CScannerDevice::UsbTransfer(HANDLE handle, BYTE* buffer, DWORD length, DWORD* transferred, DWORD timeoutMs,
                                 bool write) {
  if (transferred) *transferred = 0;
  OVERLAPPED overlapped{};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!overlapped.hEvent) return false;
  DWORD n = 0;
  BOOL ok = write ? WriteFile(handle, buffer, length, &n, &overlapped) : ReadFile(handle, buffer, length, &n, &overlapped);
  bool success = false;
  if (ok) {
    success = true;
  } else if (GetLastError() == ERROR_IO_PENDING) {
    if (WaitForSingleObject(overlapped.hEvent, timeoutMs) == WAIT_OBJECT_0 &&
        GetOverlappedResult(handle, &overlapped, &n, FALSE)) {
      success = true;
    } else {
      CancelIo(handle);
      // The request owns the record and the buffer until it has really ended.
      DWORD ignored = 0;
      GetOverlappedResult(handle, &overlapped, &ignored, TRUE);
    }
  } else {
    CancelIo(handle);
  }
  CloseHandle(overlapped.hEvent);
  if (success && transferred) *transferred = n;
  return success;
}

DeviceResult CScannerDevice::UsbCommand(const BYTE* cdb, DWORD cdbLength, BYTE* data, DWORD* dataLength,
                                        BYTE direction, DWORD timeoutMs) {
  if (!m_Open || !m_Port || cdbLength > kUsbMaxCdb || (cdbLength && !cdb)) return kDeviceTransportFailure;
  DWORD length = dataLength ? *dataLength : 0;
  if (length && !data) return kDeviceTransportFailure;
  std::memset(m_KeptSense, 0, sizeof m_KeptSense);
  if (timeoutMs == 0) timeoutMs = 10;
  // Nothing has moved until a data phase says otherwise.
  if (dataLength) *dataLength = 0;

  if (cdbLength) {
    BYTE block[kUsbCommandBlockSize] = {'Q', 'X', 'N', 'C'};
    std::memcpy(block + kUsbCommandBlockCdbOffset, cdb, cdbLength);
    DWORD written = 0;
    if (!UsbTransfer(m_Port, block, sizeof block, &written, timeoutMs, true) || written != sizeof block)
      return kDeviceTransportFailure;
  }
  if (length) {
    DWORD moved = 0;
    bool ok = UsbTransfer(m_Port, data, length, &moved, timeoutMs, direction != kDataFromDevice);
    // A failed data phase does not stop the command: the status block still decides.
    *dataLength = ok ? moved : 0;
  }
  BYTE status[kUsbStatusBlockSize] = {};
  DWORD got = 0;
  if (!UsbTransfer(m_Port, status, sizeof status, &got, timeoutMs, false) || got != sizeof status ||
      std::memcmp(status, "QXNS", 4) != 0)
    return kDeviceTransportFailure;
  return status[9];
}

DeviceResult CScannerDevice::SendCommand(const BYTE* cdb, DWORD cdbLength, BYTE* data, DWORD* dataLength,
                                         BYTE direction, DWORD timeoutMs) {
  if (m_Usb) return UsbCommand(cdb, cdbLength, data, dataLength, direction, timeoutMs);
  return ScsiCommand(cdb, cdbLength, data, dataLength, direction);
}

DeviceResult CScannerDevice::SendWithRetry(const BYTE* cdb, DWORD cdbLength, BYTE* data, DWORD* dataLength,
                                           BYTE direction, DWORD timeoutMs) {
  const DWORD asked = dataLength ? *dataLength : 0;
  DeviceResult result = kDeviceBusy;
  for (int attempt = 1; attempt <= kBusyAttempts; ++attempt) {
    if (dataLength) *dataLength = asked;
    result = SendCommand(cdb, cdbLength, data, dataLength, direction, timeoutMs);
    m_LastResult = result;
    if (result != kDeviceBusy) break;
    if (attempt < kBusyAttempts) Sleep(kBusyRetryPauseMs);
  }
  return result;
}

DeviceResult CScannerDevice::TestUnitReady() {
  if (!m_Open) return kDeviceTransportFailure;
  static const BYTE cdb[6] = {0x00, 0, 0, 0, 0, 0};
  DWORD length = 0;
  return SendWithRetry(cdb, sizeof cdb, nullptr, &length, kDataToDevice, kUsbCommandTimeoutMs);
}

DeviceResult CScannerDevice::DrainPipe() {
  if (!m_Open) return kDeviceTransportFailure;
  if (!m_Usb) return kDeviceGood;
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[kDrainPieceSize]);
  if (!buffer) return kDeviceOutOfMemory;
  DWORD got = 0;
  while (UsbTransfer(m_Port, buffer.get(), kDrainPieceSize, &got, kUsbDrainTimeoutMs, false)) {
  }
  return kDeviceGood;
}
