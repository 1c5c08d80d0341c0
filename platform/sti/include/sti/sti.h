// Still Image: the records, the user-mode driver contract (IStiUSD, IStiDeviceControl) and the
// client interfaces (IStillImageW, IStiDevice) with StiCreateInstanceW.
#pragma once

#include <cstddef>

#include "com/guid.h"
#include "com/unknown.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/types.h"

// The still-image device class: HKEY_LOCAL_MACHINE\<kStiClassKey>\<nnnn> holds one device each.
inline constexpr GUID GUID_DEVCLASS_IMAGE = com::Guid("{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}");
inline constexpr const char16_t kStiClassKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";

// Values of a device key that the service reads:
//   "USDClass"        REG_SZ     the driver's class id; a key without it is not a still-image device
//   "FriendlyName"    REG_SZ     the local name shown to users
//   "CreateFileName"  REG_SZ     the port name handed to the driver ("PortName" when absent)
//   "DeviceType"      REG_DWORD  StiDeviceType* (scanner 1), "DeviceSubType" REG_DWORD
//   "Vendor", "DriverDesc", "PropertyPages"  REG_SZ  texts of the device information record
//   "HardwareConfig"  REG_DWORD  the hardware configuration
//   "Capabilities"    REG_DWORD  generic capabilities, used only when the driver cannot be asked
// The key itself is the parameters key that the driver's Initialize receives ("MatchingDeviceId").

inline constexpr IID IID_IStillImageW = com::Guid("{641BD880-2DC8-11D0-90EA-00AA0060F86C}");
inline constexpr IID IID_IStiDevice = com::Guid("{6CFA5A80-2DC8-11D0-90EA-00AA0060F86C}");
inline constexpr IID IID_IStiDeviceControl = com::Guid("{128A9860-52DC-11D0-9EDF-444553540000}");
inline constexpr IID IID_IStiUSD = com::Guid("{0C9BB460-51AC-11D0-90EA-00AA0060F86C}");

#define STI_VERSION_REAL 0x00000002u
#define STI_VERSION_3 0x00000003u
#define STI_VERSION_FLAG_UNICODE 0x01000000u
#define STI_VERSION (STI_VERSION_REAL | STI_VERSION_FLAG_UNICODE)

#define STI_MAX_INTERNAL_NAME_LENGTH 128

using STI_DEVICE_TYPE = DWORD;
#define StiDeviceTypeDefault 0u
#define StiDeviceTypeScanner 1u
#define StiDeviceTypeDigitalCamera 2u
#define StiDeviceTypeStreamingVideo 3u
// The device type field carries the type in its high word and the sub-type in its low word.
constexpr DWORD GET_STIDEVICE_TYPE(STI_DEVICE_TYPE t) { return t >> 16; }
constexpr DWORD GET_STIDEVICE_SUBTYPE(STI_DEVICE_TYPE t) { return t & 0xFFFFu; }

#define STI_GENCAP_NOTIFICATIONS 0x00000001u
#define STI_GENCAP_POLLING_NEEDED 0x00000002u
#define STI_GENCAP_GENERATE_ARRIVALEVENT 0x00000004u
#define STI_GENCAP_AUTO_PORTSELECT 0x00000008u
#define STI_GENCAP_WIA 0x00000010u
#define STI_GENCAP_SUBSET 0x00000020u

#define STI_DEVICE_CREATE_STATUS 0x00000001u
#define STI_DEVICE_CREATE_DATA 0x00000002u
#define STI_DEVICE_CREATE_BOTH 0x00000003u

#define STI_DEVSTATUS_ONLINE_STATE 0x0001u
#define STI_DEVSTATUS_EVENTS_STATE 0x0002u
#define STI_ONLINESTATE_OPERATIONAL 0x00000001u
#define STI_EVENTHANDLING_ENABLED 0x00000001u
#define STI_EVENTHANDLING_POLLING 0x00000002u
#define STI_EVENTHANDLING_PENDING 0x00000004u

#define STI_OK S_OK
#define STIERR_GENERIC E_FAIL
#define STIERR_INVALID_PARAM E_INVALIDARG
#define STIERR_OUTOFMEMORY E_OUTOFMEMORY
#define STIERR_UNSUPPORTED E_NOTIMPL
#define STIERR_NOINTERFACE E_NOINTERFACE
#define STIERR_NOT_INITIALIZED MAKE_HRESULT_VALUE(0x80070015u)       // from ERROR_NOT_READY
#define STIERR_INVALID_DEVICE_NAME MAKE_HRESULT_VALUE(0x8007007Bu)   // from ERROR_INVALID_NAME
#define STIERR_DEVICE_LOCKED MAKE_HRESULT_VALUE(0x80070021u)         // from ERROR_LOCK_VIOLATION
#define STIERR_NEEDS_LOCK MAKE_HRESULT_VALUE(0x8007009Eu)            // from ERROR_NOT_LOCKED

using STI_RAW_CONTROL_CODE = DWORD;

struct STI_DEV_CAPS {
  DWORD dwGeneric;
};
using PSTI_DEV_CAPS = STI_DEV_CAPS*;
static_assert(sizeof(STI_DEV_CAPS) == 4);

// What a driver reports of itself.
struct STI_USD_CAPS {
  DWORD dwVersion;
  DWORD dwGenericCaps;
};
using PSTI_USD_CAPS = STI_USD_CAPS*;
static_assert(sizeof(STI_USD_CAPS) == 8);

// The caller sets StatusMask to the parts it asks for.
struct STI_DEVICE_STATUS {
  DWORD dwSize;
  DWORD StatusMask;
  DWORD dwOnlineState;
  DWORD dwHardwareStatusCode;
  DWORD dwEventHandlingState;
  DWORD dwPollingInterval;
};
using PSTI_DEVICE_STATUS = STI_DEVICE_STATUS*;
static_assert(sizeof(STI_DEVICE_STATUS) == 24);

struct STI_ERROR_INFOW {
  DWORD dwSize;
  DWORD dwGenericError;
  DWORD dwVendorError;
  WCHAR szExtendedErrorText[255];
};
using STI_ERROR_INFO = STI_ERROR_INFOW;
using PSTI_ERROR_INFO = STI_ERROR_INFOW*;
static_assert(sizeof(STI_ERROR_INFOW) == 524);
static_assert(offsetof(STI_ERROR_INFOW, szExtendedErrorText) == 12);

struct STI_DIAG {
  DWORD dwSize;
  DWORD dwBasicDiagCode;
  DWORD dwVendorDiagCode;
  DWORD dwStatusMask;
  STI_ERROR_INFOW sErrorInfo;
};
using LPSTI_DIAG = STI_DIAG*;
static_assert(sizeof(STI_DIAG) == 540);
static_assert(offsetof(STI_DIAG, sErrorInfo) == 16);

// One record of the device list. The texts point into the same block as the records.
struct STI_DEVICE_INFORMATIONW {
  DWORD dwSize;
  STI_DEVICE_TYPE DeviceType;
  WCHAR szDeviceInternalName[STI_MAX_INTERNAL_NAME_LENGTH];
  STI_DEV_CAPS DeviceCapabilities;
  DWORD dwHardwareConfiguration;
  LPWSTR pszVendorDescription;
  LPWSTR pszDeviceDescription;
  LPWSTR pszPortName;
  LPWSTR pszPropProvider;
  LPWSTR pszLocalName;
};
using PSTI_DEVICE_INFORMATIONW = STI_DEVICE_INFORMATIONW*;
static_assert(offsetof(STI_DEVICE_INFORMATIONW, szDeviceInternalName) == 8);
static_assert(offsetof(STI_DEVICE_INFORMATIONW, DeviceCapabilities) == 264);
static_assert(offsetof(STI_DEVICE_INFORMATIONW, pszVendorDescription) == 272);
static_assert(sizeof(STI_DEVICE_INFORMATIONW) == 272 + 5 * sizeof(void*));

struct STISUBSCRIBE;
using LPSTISUBSCRIBE = STISUBSCRIBE*;

// What the service offers a driver: the device's port.
struct IStiDeviceControl : IUnknown {
  // The port name ("\\.\Usbscan0") into a buffer of `size` characters, terminated;
  // HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) with an empty buffer when it does not fit.
  virtual HRESULT GetMyDevicePortName(LPWSTR path, DWORD size) = 0;
  // The mode the client created the device with (STI_DEVICE_CREATE_*).
  virtual HRESULT GetMyDeviceOpenMode(LPDWORD mode) = 0;
};
using PSTIDEVICECONTROL = IStiDeviceControl*;

// The user-mode driver contract, in the driver's virtual-table order.
struct IStiUSD : IUnknown {
  virtual HRESULT Initialize(PSTIDEVICECONTROL control, DWORD stiVersion, HKEY parametersKey) = 0;
  virtual HRESULT GetCapabilities(PSTI_USD_CAPS caps) = 0;
  virtual HRESULT GetStatus(PSTI_DEVICE_STATUS status) = 0;
  virtual HRESULT DeviceReset() = 0;
  virtual HRESULT Diagnostic(LPSTI_DIAG diag) = 0;
  virtual HRESULT Escape(STI_RAW_CONTROL_CODE code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                         LPDWORD actual) = 0;
  virtual HRESULT GetLastError(LPDWORD lastDeviceError) = 0;
  virtual HRESULT LockDevice() = 0;
  virtual HRESULT UnLockDevice() = 0;
  virtual HRESULT RawReadData(LPVOID buffer, LPDWORD bytes, LPOVERLAPPED overlapped) = 0;
  virtual HRESULT RawWriteData(LPVOID buffer, DWORD bytes, LPOVERLAPPED overlapped) = 0;
  virtual HRESULT RawReadCommand(LPVOID buffer, LPDWORD bytes, LPOVERLAPPED overlapped) = 0;
  virtual HRESULT RawWriteCommand(LPVOID buffer, DWORD bytes, LPOVERLAPPED overlapped) = 0;
  virtual HRESULT Subscribe(LPSTISUBSCRIBE subscribe) = 0;
  virtual HRESULT UnSubscribe() = 0;
  virtual HRESULT GetLastErrorInfo(STI_ERROR_INFO* info) = 0;
};
using PSTIUSD = IStiUSD*;

// A client's device. Lock, unlock and escape reach the driver unchanged, with its results.
struct IStiDevice : IUnknown {
  virtual HRESULT Initialize(HINSTANCE instance, LPCWSTR deviceName, DWORD version, DWORD mode) = 0;
  virtual HRESULT GetCapabilities(PSTI_DEV_CAPS caps) = 0;
  virtual HRESULT GetStatus(PSTI_DEVICE_STATUS status) = 0;
  virtual HRESULT DeviceReset() = 0;
  virtual HRESULT Diagnostic(LPSTI_DIAG diag) = 0;
  virtual HRESULT Escape(STI_RAW_CONTROL_CODE code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                         LPDWORD actual) = 0;
  virtual HRESULT GetLastError(LPDWORD lastDeviceError) = 0;
  // The driver answers at once (it takes its cross-process lock without waiting), so the time-out
  // bounds nothing here.
  virtual HRESULT LockDevice(DWORD timeout) = 0;
  virtual HRESULT UnLockDevice() = 0;
  virtual HRESULT RawReadData(LPVOID buffer, LPDWORD bytes, LPOVERLAPPED overlapped) = 0;
  virtual HRESULT RawWriteData(LPVOID buffer, DWORD bytes, LPOVERLAPPED overlapped) = 0;
  virtual HRESULT RawReadCommand(LPVOID buffer, LPDWORD bytes, LPOVERLAPPED overlapped) = 0;
  virtual HRESULT RawWriteCommand(LPVOID buffer, DWORD bytes, LPOVERLAPPED overlapped) = 0;
  virtual HRESULT GetLastErrorInfo(STI_ERROR_INFO* info) = 0;
};
using PSTIDEVICE = IStiDevice*;

struct IStillImageW : IUnknown {
  virtual HRESULT Initialize(HINSTANCE instance, DWORD version) = 0;
  // Every device of the type (StiDeviceTypeDefault: all) as one LocalAlloc block of records
  // followed by their texts; the caller frees it with LocalFree. No device: count 0, no block.
  virtual HRESULT GetDeviceList(DWORD type, DWORD flags, DWORD* count, LPVOID* buffer) = 0;
  // One device's record in its own LocalAlloc block.
  virtual HRESULT GetDeviceInfo(LPWSTR deviceName, LPVOID* buffer) = 0;
  // Loads the device's driver by its "USDClass", initialises it with a device control and the
  // device key, and wraps it. STIERR_INVALID_DEVICE_NAME for an unknown name; the failures of
  // activation and of the driver's Initialize are returned unchanged.
  virtual HRESULT CreateDevice(LPWSTR deviceName, DWORD mode, PSTIDEVICE* device, LPUNKNOWN outer) = 0;
};
using PSTIW = IStillImageW*;
using IStillImage = IStillImageW;
using PSTI = PSTIW;

// The service object of the caller's process; CLASS_E_NOAGGREGATION with an outer object.
HRESULT StiCreateInstanceW(HINSTANCE instance, DWORD version, PSTIW* sti, LPUNKNOWN outer);
