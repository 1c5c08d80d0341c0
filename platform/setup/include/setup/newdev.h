// The Plug and Play driver update ("newdev.dll").
#pragma once

#include "win32/types.h"

using PBOOL = BOOL*;

#define INSTALLFLAG_FORCE 0x00000001u
#define INSTALLFLAG_READONLY 0x00000002u
#define INSTALLFLAG_NONINTERACTIVE 0x00000004u

// Installs the INF's driver on every present device that has the hardware id among its ids.
// No present device: FALSE with ERROR_NO_SUCH_DEVINST; a missing INF: ERROR_FILE_NOT_FOUND.
// *reboot says whether the machine must restart before the driver works (the device tree's
// scripted answer).
BOOL UpdateDriverForPlugAndPlayDevicesA(HWND owner, LPCSTR hardwareId, LPCSTR fullInfPath, DWORD installFlags,
                                        PBOOL reboot);
using UpdateDriverForPlugAndPlayDevicesAFunction = BOOL (*)(HWND, LPCSTR, LPCSTR, DWORD, PBOOL);
using SetupCopyOEMInfAFunction = BOOL (*)(PCSTR, PCSTR, DWORD, DWORD, PSTR, DWORD, PDWORD, PSTR*);
