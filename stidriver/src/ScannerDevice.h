// The driver's device transport: one SCSI command at a time to the scanner, through the SCSI
// scanner class driver's pass-through or through the USB scanner class driver's bulk pipes
// (a 31-byte command block before and a 13-byte status block after each command).
#pragma once

#include <cstdio>
#include <string>

#include "win32/types.h"

// The result of one scanner command.
using DeviceResult = int32_t;
constexpr DeviceResult kDeviceGood = 0;
constexpr DeviceResult kDeviceCheckCondition = 2;
constexpr DeviceResult kDeviceBusy = 8;
constexpr DeviceResult kDeviceTransportFailure = -1;
constexpr DeviceResult kDeviceOutOfMemory = 32770;

// Direction of a command's data.
constexpr BYTE kDataFromDevice = 0;
constexpr BYTE kDataToDevice = 1;

constexpr DWORD kSenseSize = 18;
constexpr DWORD kUsbCommandTimeoutMs = 1000;
constexpr DWORD kUsbImageTimeoutMs = 60000;
constexpr DWORD kUsbDrainTimeoutMs = 100;
constexpr DWORD kBusyRetryPauseMs = 10;
constexpr int kBusyAttempts = 1000;

// The USB framing.
constexpr DWORD kUsbCommandBlockSize = 31;
constexpr DWORD kUsbStatusBlockSize = 13;
constexpr DWORD kUsbCommandBlockCdbOffset = 19;
constexpr DWORD kUsbMaxCdb = 12;
constexpr DWORD kScsiMaxCdb = 16;

class CScannerDevice {
 public:
  CScannerDevice();
  ~CScannerDevice();
  CScannerDevice(const CScannerDevice&) = delete;
  CScannerDevice& operator=(const CScannerDevice&) = delete;

  // Stores the port name lower-cased; a name that contains "usbscan" selects the USB transport.
  void SetPortName(LPCWSTR portName);
  const std::u16string& PortName() const { return m_PortName; }
  bool IsUsb() const { return m_Usb != 0; }

  // The device lock opens the port for overlapped I/O and closes it again.
  bool OpenPort();
  void ClosePort();
  bool IsOpen() const { return m_Open != 0; }

  // One command through IOCTL_SCSISCAN_CMD; the data length holds the bytes moved afterwards.
  DeviceResult ScsiCommand(const BYTE* cdb, DWORD cdbLength, BYTE* data, DWORD* dataLength, BYTE direction);
  // One command over the bulk pipes.
  DeviceResult UsbCommand(const BYTE* cdb, DWORD cdbLength, BYTE* data, DWORD* dataLength, BYTE direction,
                          DWORD timeoutMs);
  // One overlapped read or write with a time-out; true when it completed successfully.
  bool UsbTransfer(HANDLE handle, BYTE* buffer, DWORD length, DWORD* transferred, DWORD timeoutMs, bool write);

  // One command on the port's transport, sent once (the raw command of the escape interface).
  DeviceResult SendCommand(const BYTE* cdb, DWORD cdbLength, BYTE* data, DWORD* dataLength, BYTE direction,
                           DWORD timeoutMs);
  // A command with the busy retry: sent again every 10 ms with the data length it was first
  // given while the scanner answers busy, 1000 attempts at most; the result becomes the last
  // result.
  DeviceResult SendWithRetry(const BYTE* cdb, DWORD cdbLength, BYTE* data, DWORD* dataLength, BYTE direction,
                             DWORD timeoutMs);

  DeviceResult TestUnitReady();
  // Reads and discards whatever the USB pipe still holds.
  DeviceResult DrainPipe();

  const BYTE* KeptSense() const { return m_KeptSense; }
  void SetKeptSense(const BYTE* sense);
  DeviceResult LastResult() const { return m_LastResult; }
  void SetLastResult(DeviceResult result) { m_LastResult = result; }
  bool AutosenseFlag() const { return m_Autosense != 0; }

  // The timing log ("test.csv"), written only when the "LOG" value switched it on.
  bool TimingLogOpen() const { return m_TimingLog != nullptr; }
  void LogImageReadStart();
  void LogImageReadEnd(DWORD bytes);
  void LogImageHeaderRead();

 private:
  void OpenTimingLog();

  BYTE m_Open = 0;
  std::u16string m_PortName;
  HANDLE m_Port = nullptr;
  BYTE m_Usb = 0;
  BYTE m_KeptSense[kSenseSize] = {};
  int32_t m_Autosense = 0;
  DeviceResult m_LastResult = kDeviceGood;
  FILE* m_TimingLog = nullptr;
};
