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

// The multifeed block: a 5-byte head and room for the 7 sensor entries page F1h can announce.
constexpr DWORD kMultifeedHeadSize = 5;
constexpr DWORD kMultifeedEntrySize = 7;
constexpr DWORD kMultifeedMaxEntries = 7;
constexpr DWORD kMultifeedBlockSize = kMultifeedHeadSize + kMultifeedEntrySize * kMultifeedMaxEntries;
constexpr DWORD kClockBlockSize = 7;
constexpr DWORD kImageHeaderSize = 241;
constexpr DWORD kWindowRecordSize = 136;
constexpr DWORD kSideSettingsSize = 76;
constexpr DWORD kIccPieceSize = 8192;
constexpr DWORD kIccPieceHeaderSize = 8;
constexpr DWORD kIccInitialBlockSize = 42330;
// The largest colour profile taken from the scanner: far above any profile a scanner holds, and
// a device that goes on saying more follows is stopped there instead of growing the block.
constexpr DWORD kIccMaxProfileSize = 16u << 20;

// Builds the multifeed block from the settings block's byte 670, its ignore-by-size length
// (bytes 671-672) and byte 10 of page F1h; the driver fills sensors 0 to 2.
void BuildMultifeedBlock(BYTE flags, WORD ignoreLength, BYTE pageF1Byte10, BYTE* block);
// Builds the clock block from a local time.
void BuildClockBlock(const SYSTEMTIME& time, BYTE* block);
// The bytes a READ really moved when its sense reports a residue: the residue is clamped to
// what was asked, so a device that reports more never makes the count wrap.
DWORD BytesBeforeResidue(DWORD asked, const BYTE* sense);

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

  // The scanner command set: one function per command, each with the busy retry. Every
  // function returns -1 while the port is not open or when given no buffer it needs.
  // REQUEST SENSE: the 18 bytes become the kept sense; in the caller's copy bytes 3-6 (the
  // information field) are then turned into a host-order int32.
  DeviceResult RequestSense(BYTE* sense);
  DeviceResult Inquiry(BYTE* data);  // 96 bytes
  // Page 00h: copies at most *capacity page codes and sets *capacity to the page's length.
  DeviceResult InquirySupportedPages(BYTE* pages, DWORD* capacity);
  DeviceResult InquiryPageD0(BYTE* page);  // 64 bytes
  DeviceResult InquiryPageD4(BYTE* page);  // 255 bytes; the uint16s at 18, 34, 50, 64 to host order
  DeviceResult InquiryPageF1(BYTE* page);  // 56 bytes; the uint32s at 12, 16 to host order
  DeviceResult SendClock(const BYTE* clock);  // the 7-byte ClockBlock
  // READ data type A4h: adds 4000h or 2000h to a result of 0 or 2 when the scanner flags them.
  DeviceResult ReadStatusFlags();
  DeviceResult LoadObject();
  // SEND data type ECh; the block's multi-byte fields are turned big-endian in place.
  DeviceResult SendImprinterSettings(BYTE* sideSettings);
  DeviceResult SendImprinterText(const BYTE* textBlock);
  // SEND data type AEh qualifier 2; each entry's word is big-endian only during the command.
  DeviceResult SendMultifeedSettings(BYTE* multifeed);
  // READ data type AFh: the colour profile of one side (0 front, 1 back) in a new movable
  // block; *size is the profile's length.
  DeviceResult ReadIccProfile(int side, HGLOBAL* block, DWORD* size);
  DeviceResult ReadDeviceString(BYTE qualifier, std::u16string* text);
  // READ data type 01h: the 241-byte image header, its fields turned into host order.
  DeviceResult ReadImageHeader(BYTE window, bool back, BYTE* header);
  // READ of image data; *length is the bytes received afterwards.
  DeviceResult ReadImage(BYTE window, bool back, BYTE* buffer, DWORD* length);
  // SET WINDOW with `count` host-order 136-byte windows.
  DeviceResult SetWindows(const BYTE* windows, DWORD count);
  DeviceResult Scan(const BYTE* windowList, BYTE count);
  DeviceResult ModeSelectControl(BYTE control);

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
