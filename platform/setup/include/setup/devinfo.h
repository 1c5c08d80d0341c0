// SetupAPI's device information sets over the device tree of the system root: a set holds
// elements, one per device of the tree, each with the device install parameters the device
// installer and its co-installers read and change. The parameters live in the set, in the
// process, as they do on Windows.
#pragma once

#include <string>

#include "win32/types.h"

using HDEVINFO = void*;
using DI_FUNCTION = UINT;

#ifndef ERROR_INVALID_USER_BUFFER
#define ERROR_INVALID_USER_BUFFER 1784L
#endif

// Install function codes.
#define DIF_SELECTDEVICE 0x00000001u
#define DIF_INSTALLDEVICE 0x0000001Eu
#define DIF_REGISTER_COINSTALLERS 0x00000022u
#define DIF_FINISHINSTALL_ACTION 0x0000002Au

// Device install parameter flags.
#define DI_NEEDRESTART 0x00000080u
#define DI_NEEDREBOOT 0x00000100u
#define DI_QUIETINSTALL 0x00800000u
#define DI_FLAGSEX_FINISHINSTALL_ACTION 0x00000008u

#define DIOD_INHERIT_CLASSDRVS 0x00000002u
#define DIOD_CANCEL_REMOVE 0x00000004u

struct SP_DEVINFO_DATA {
  DWORD cbSize;
  GUID ClassGuid;
  DWORD DevInst;
  ULONG_PTR Reserved;
};
using PSP_DEVINFO_DATA = SP_DEVINFO_DATA*;

struct SP_DEVINSTALL_PARAMS_A {
  DWORD cbSize;
  DWORD Flags;
  DWORD FlagsEx;
  HWND hwndParent;
  PVOID InstallMsgHandler;
  PVOID InstallMsgHandlerContext;
  PVOID FileQueue;
  ULONG_PTR ClassInstallReserved;
  DWORD Reserved;
  CHAR DriverPath[MAX_PATH];
};
using PSP_DEVINSTALL_PARAMS_A = SP_DEVINSTALL_PARAMS_A*;

// What a co-installer gets beside the set and the element.
struct COINSTALLER_CONTEXT_DATA {
  BOOL PostProcessing;
  DWORD InstallResult;
  PVOID PrivateData;
};
using PCOINSTALLER_CONTEXT_DATA = COINSTALLER_CONTEXT_DATA*;
// A co-installer's entry point.
using CoInstallerFunction = DWORD (*)(DI_FUNCTION, HDEVINFO, PSP_DEVINFO_DATA, PCOINSTALLER_CONTEXT_DATA);

// An empty set (INVALID_HANDLE_VALUE on failure). The class and the window are kept.
HDEVINFO SetupDiCreateDeviceInfoList(const GUID* classGuid, HWND parent);
BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
// Adds the device of the tree with that instance id (ERROR_NO_SUCH_DEVINST when the tree does not
// know it); a device already in the set gives its element again.
BOOL SetupDiOpenDeviceInfoA(HDEVINFO set, PCSTR instanceId, HWND parent, DWORD flags, PSP_DEVINFO_DATA element);
// ERROR_NO_MORE_ITEMS past the last element.
BOOL SetupDiEnumDeviceInfo(HDEVINFO set, DWORD index, PSP_DEVINFO_DATA element);
BOOL SetupDiGetDeviceInstanceIdA(HDEVINFO set, PSP_DEVINFO_DATA element, PSTR buffer, DWORD size, PDWORD required);
// The element's parameters, or the set's when the element is null. The record's cbSize must be
// its size (ERROR_INVALID_USER_BUFFER); an element of another set gives ERROR_INVALID_PARAMETER,
// a set that is not one ERROR_INVALID_HANDLE.
BOOL SetupDiGetDeviceInstallParamsA(HDEVINFO set, PSP_DEVINFO_DATA element, PSP_DEVINSTALL_PARAMS_A params);
BOOL SetupDiSetDeviceInstallParamsA(HDEVINFO set, PSP_DEVINFO_DATA element, PSP_DEVINSTALL_PARAMS_A params);

namespace setup {

// Non-zero: SetupDiGetDeviceInstallParamsA fails with it in this process (for tests of callers).
void SetInstallParamsReadError(DWORD error);
// Number of successful SetupDiSetDeviceInstallParamsA calls in this process.
DWORD InstallParamsWrites();

}  // namespace setup
