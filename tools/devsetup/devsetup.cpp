#include "devsetup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "com/combase.h"
#include "sti/service.h"
#include "usbscan/backend.h"
#include "win32/errors.h"
#include "win32/modules.h"
#include "win32/system.h"

namespace devsetup {

namespace {

// {7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}
constexpr char16_t kDriverClass[] = u"{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}";
constexpr char16_t kDriverModule[] = u"Pelmo4700STIWIA.dll";
// The firmware-update component that the flash tool creates.
constexpr char16_t kFirmwareComponentModule[] = u"TobrelCtrlEx.dll";

constexpr long kMaxSheets = 300;

struct Interface {
  const char16_t* subkey;
  const char16_t* friendlyName;
  const char16_t* port;
  const char16_t* matchingDeviceId;  // the hardware id Plug and Play matched the driver by
};

// The USB function has two interfaces; on SCSI the diagnostic interface is a device of its own.
const Interface kUsb[2] = {
    {u"0000", u"Plexaris 4700", u"\\\\.\\Usbscan0", u"usb\\vid_1c4f&pid_4700&mi_00"},
    {u"0001", u"Plexaris 4700 Diagnostics", u"\\\\.\\Usbscan1", u"usb\\vid_1c4f&pid_4700&mi_01"},
};
const Interface kScsi[2] = {
    {u"0000", u"Plexaris 4700", u"\\\\.\\Scanner0", u"scsi\\scannerpelmo___4700____"},
    {u"0001", u"Plexaris 4700 Diagnostics", u"\\\\.\\Scanner1", u"scsi\\scannerpelmo___d-4700__"},
};

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(hr));
  return text;
}

// Registers the classes of a server module through its own DllRegisterServer.
HRESULT RegisterServer(const char16_t* file, const std::string& what, std::string* message) {
  HMODULE module = LoadLibraryW(file);
  if (!module) {
    *message = "the " + what + " " + win32::WideToUtf8(file) + " is not found in the module folders";
    return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  }
  auto registerServer = win32::ProcAs<DllRegisterServerFunc>(GetProcAddress(module, "DllRegisterServer"));
  HRESULT hr = registerServer ? registerServer() : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  if (FAILED(hr)) *message = "the " + what + "'s DllRegisterServer failed: " + Hex(hr);
  FreeLibrary(module);
  return hr;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--usb") {
      options->scsi = false;
    } else if (arg == "--scsi") {
      options->scsi = true;
    } else if (arg == "--daemon") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        *error = "--daemon needs the daemon's socket";
        return false;
      }
      options->daemonSocket = argv[++i];
    } else if (arg == "--sheets") {
      char* end = nullptr;
      const long n = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : -1;
      if (i + 1 >= argc || !*argv[i + 1] || *end || n < 0 || n > kMaxSheets) {
        *error = "--sheets needs a number of sheets from 0 to " + std::to_string(kMaxSheets);
        return false;
      }
      options->sheets = static_cast<int>(n);
      ++i;
    } else {
      *error = "unknown argument " + arg;
      return false;
    }
  }
  if (options->sheets >= 0 && !options->daemonSocket.empty()) {
    *error = "--sheets fills the built-in emulated scanner's feeder, not the daemon's";
    return false;
  }
  return true;
}

HRESULT Install(const Options& options, std::string* message) {
  HRESULT hr = RegisterServer(kDriverModule, "driver module", message);
  if (SUCCEEDED(hr)) hr = RegisterServer(kFirmwareComponentModule, "firmware-update component", message);
  if (FAILED(hr)) return hr;
  for (const Interface& i : options.scsi ? kScsi : kUsb) {
    bool port = options.daemonSocket.empty() ? usbscan::RegisterEmulatorPort(i.port)
                                             : usbscan::RegisterDaemonPort(i.port, options.daemonSocket);
    if (port && options.sheets >= 0 && options.daemonSocket.empty())
      port = usbscan::SetEmulatedFeeder(i.port, static_cast<uint32_t>(options.sheets));
    if (!port) {
      *message = "the port " + win32::WideToUtf8(i.port) + " cannot be registered";
      return E_FAIL;
    }
    sti::DeviceEntry entry;
    entry.subkey = i.subkey;
    entry.friendlyName = i.friendlyName;
    entry.usdClass = kDriverClass;
    entry.portName = i.port;
    entry.matchingDeviceId = i.matchingDeviceId;
    entry.vendor = u"Selbrin Pelmo";
    entry.description = i.friendlyName;
    entry.deviceType = StiDeviceTypeScanner;
    hr = sti::RegisterDevice(entry);
    if (FAILED(hr)) {
      *message = "the device " + win32::WideToUtf8(i.friendlyName) + " cannot be registered: " + Hex(hr);
      return hr;
    }
  }
  return S_OK;
}

}  // namespace devsetup
