// The firmware-update component TobrelCtrlEx: an in-process COM server (module "TobrelCtrlEx")
// that lists the flashable scanners of the system, reads the versions of the selected scanner's
// firmware components and flashes a firmware file "*.qxn" (qxn_file.h) into it, reporting its
// progress through the event interface _ITobrelCtrlExEvents.
//
// Scanners are the devices of the still-image device class key, in key order. An item's state is
// kScannerReady for a scan interface whose scanner answers, kScannerDiagnostic for a diagnostic
// interface and kScannerSilent for a scan interface that does not answer; its first text is the
// device's friendly name, its second the port in brackets ("(Usbscan0)").
//
// Failures are HRESULTs of the interface facility whose low 16 bits, read as a signed number and
// negated, give the number of the flash tool's text for them (TobrelError).
//
// Faults for tests and for runs of the programs, DWORD values under the key kTobrelFaultKey of
// HKEY_LOCAL_MACHINE (0 or missing: none):
//   "RefuseInterfaces"  bit 0: ICoFlashableScanners is not offered; bit 1: ICoComponentVersions
//   "FailCount"         an HRESULT that ICoFlashableScanners::GetCount returns
//   "FailSelect"        an HRESULT that ITobrelCtrlEx::SelectScanner returns
//   "BlockDelay"        milliseconds (at most 1000) the download waits after each image block, as a
//                       slow scanner would: the flash takes long enough to watch its progress
#pragma once

#include "com/bstr.h"
#include "com/dispatch.h"
#include "com/guid.h"
#include "com/unknown.h"
#include "win32/types.h"

inline constexpr CLSID CLSID_TobrelCtrlEx = com::Guid("{48731D1A-C239-41CB-BB58-2BEF5B5EB86A}");
inline constexpr IID IID_ITobrelCtrlEx = com::Guid("{4A008521-074C-4050-935E-7AF2D8B79152}");
inline constexpr IID IID_ICoFlashableScanners = com::Guid("{0576FA93-9AF0-49AD-9C5C-4B3510BD47EC}");
inline constexpr IID IID_ICoComponentVersions = com::Guid("{CCDBB94D-A3DC-4BC3-81F1-09BE036E74A0}");
inline constexpr IID DIID__ITobrelCtrlExEvents = com::Guid("{c77bcb1e-a518-4a80-9c5d-f913d6ac0688}");
inline constexpr IID IID_ICoFlashableScanner = com::Guid("{9E3A51C2-64D7-4F0B-8A2E-5B1C7D0E93A4}");
inline constexpr IID IID_ICoComponentVersion = com::Guid("{2F6C8B17-0D4E-4A95-B3C1-7E8A9F60D25B}");

inline constexpr char16_t kTobrelModule[] = u"TobrelCtrlEx.dll";
inline constexpr char16_t kTobrelFaultKey[] = u"SOFTWARE\\Pelmo Platform\\TobrelCtrlEx";

// The dispatch id of the one event, FlashStatus(state, percent, status).
inline constexpr DISPID kFlashStatusEvent = 1;

// Item states.
inline constexpr LONG kScannerSilent = 0;
inline constexpr LONG kScannerReady = 2;
inline constexpr LONG kScannerDiagnostic = 3;

// Flash states of the events.
inline constexpr LONG kFlashIdle = 0x00;
inline constexpr LONG kFlashWaitingForFile = 0x01;
inline constexpr LONG kFlashFileReceived = 0x02;
inline constexpr LONG kFlashPreparing = 0x03;
inline constexpr LONG kFlashWriting = 0x04;
inline constexpr LONG kFlashComplete = 0x20;
inline constexpr LONG kFlashFailed = 0x21;

// The failure whose text number is `text`.
constexpr HRESULT TobrelError(int text) { return static_cast<HRESULT>(0x80040000u | static_cast<uint16_t>(-text)); }
inline constexpr int kTextInvalidParameter = 26;
inline constexpr int kTextNotSelected = 42;
inline constexpr int kTextSequence = 110;
inline constexpr int kTextInvalidFileName = 134;
inline constexpr int kTextCommunication = 169;
inline constexpr int kTextCannotOpenFile = 183;
inline constexpr int kTextBusy = 30944;
inline constexpr int kTextScsiError = 30943;
inline constexpr int kTextCorruptFile = 30964;
inline constexpr int kTextDataSequence = 30965;
inline constexpr int kTextFlashWrite = 30974;
inline constexpr int kTextChecksum = 30975;

struct ICoFlashableScanner : IUnknown {
  virtual HRESULT get_State(LONG* state) = 0;
  virtual HRESULT get_Name(BSTR* text) = 0;
  virtual HRESULT get_Location(BSTR* text) = 0;
};

struct ICoComponentVersion : IUnknown {
  virtual HRESULT get_ComponentId(LONG* id) = 0;
  virtual HRESULT get_Version(BSTR* text) = 0;
};

struct ITobrelCtrlEx : IUnknown {
  // Flashes the file into the selected scanner; returns when the flash has ended.
  virtual HRESULT FlashFirmware(BSTR path) = 0;
  // Selects the scanner of the item at this index of ICoFlashableScanners.
  virtual HRESULT SelectScanner(LONG index) = 0;
};

struct ICoFlashableScanners : IUnknown {
  virtual HRESULT GetCount(LONG* count) = 0;
  virtual HRESULT GetItem(LONG index, ICoFlashableScanner** item) = 0;
};

struct ICoComponentVersions : IUnknown {
  virtual HRESULT GetCount(LONG* count) = 0;
  virtual HRESULT GetItem(LONG index, ICoComponentVersion** item) = 0;
};
