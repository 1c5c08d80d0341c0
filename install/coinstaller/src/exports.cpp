// The entry points of the co-installer module Pelmo4700CI: DllMain, which does nothing, and
// RestartWIA, which the device installer calls for each step of the scanner's installation.
#include "coinstaller/still_image_service.h"
#include "setup/devinfo.h"
#include "win32/errors.h"
#include "win32/system.h"

extern "C" PELMO_EXPORT BOOL DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// Restarts the still-image service at the end of the device installation so that it loads the
// new driver: on an NT-family system of version 6 or later it asks the device installer for a
// finish-install action and restarts then; on older systems it restarts at once. The result is
// always NO_ERROR: a failed restart must not fail the device installation.
extern "C" PELMO_EXPORT DWORD RestartWIA(DI_FUNCTION installFunction, HDEVINFO deviceInfoSet,
                                         PSP_DEVINFO_DATA deviceInfoData, PCOINSTALLER_CONTEXT_DATA) {
  switch (installFunction) {
    case DIF_INSTALLDEVICE: {
      OSVERSIONINFOA version{};
      version.dwOSVersionInfoSize = sizeof version;
      if (GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 5) {
        SP_DEVINSTALL_PARAMS_A params{};
        params.cbSize = sizeof params;
        if (SetupDiGetDeviceInstallParamsA(deviceInfoSet, deviceInfoData, &params)) {
          params.FlagsEx |= DI_FLAGSEX_FINISHINSTALL_ACTION;
          SetupDiSetDeviceInstallParamsA(deviceInfoSet, deviceInfoData, &params);
        }
      } else {
        coinstaller::StopStillImageService();
        coinstaller::StartStillImageService();
      }
      break;
    }
    case DIF_FINISHINSTALL_ACTION:
      coinstaller::StopStillImageService();
      coinstaller::StartStillImageService();
      break;
    default:
      break;
  }
  return NO_ERROR;
}
