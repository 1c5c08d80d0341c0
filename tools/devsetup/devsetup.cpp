#include "devsetup.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "com/combase.h"
#include "setup/devinfo.h"
#include "setup/machine.h"
#include "setup/shell_link.h"
#include "setup/winsvc.h"
#include "sti/service.h"
#include "usbscan/backend.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/modules.h"
#include "win32/profile.h"
#include "win32/root.h"
#include "win32/system.h"

namespace devsetup {

namespace {

// {7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}
constexpr char16_t kDriverClass[] = u"{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}";
constexpr char16_t kDriverModule[] = u"Pelmo4700STIWIA.dll";
// The firmware-update component that the flash tool creates.
constexpr char16_t kFirmwareComponentModule[] = u"TobrelCtrlEx.dll";

// The imaging toolkit: its two modules, its folder and its settings file.
constexpr char16_t kToolkitControlsModule[] = u"Lumicore.dll";
constexpr char16_t kToolkitInfoModule[] = u"ZYXInfo.dll";
constexpr char kToolkitFolder[] = "\\Orvit\\Zyx";
constexpr char kToolkitSettingsFile[] = "Orvit200.ini";

constexpr long kMaxSheets = 300;

struct Interface {
  const char* instanceId;  // the device's node in the device tree
  const char16_t* subkey;
  const char16_t* friendlyName;
  const char16_t* port;
  const char16_t* matchingDeviceId;  // the hardware id Plug and Play matched the driver by
};

// The USB function has two interfaces; on SCSI the diagnostic interface is a device of its own.
const Interface kUsb[2] = {
    {"USB\\VID_1C4F&PID_4700&MI_00\\6&1C4F4700&0&0000", u"0000", u"Plexaris 4700", u"\\\\.\\Usbscan0", u"usb\\vid_1c4f&pid_4700&mi_00"},
    {"USB\\VID_1C4F&PID_4700&MI_01\\6&1C4F4700&0&0001", u"0001", u"Plexaris 4700 Diagnostics", u"\\\\.\\Usbscan1", u"usb\\vid_1c4f&pid_4700&mi_01"},
};
const Interface kScsi[2] = {
    {"SCSI\\SCANNERPELMO___4700____\\4&1C4F4700&0&000500", u"0000", u"Plexaris 4700", u"\\\\.\\Scanner0", u"scsi\\scannerpelmo___4700____"},
    {"SCSI\\SCANNERPELMO___D-4700__\\4&1C4F4700&0&000600", u"0001", u"Plexaris 4700 Diagnostics", u"\\\\.\\Scanner1", u"scsi\\scannerpelmo___d-4700__"},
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

constexpr char kStillImageService[] = "stisvc";
constexpr char kCoInstaller[] = "Pelmo4700CI";

// The still-image service as the system configures it, started, as an automatic service runs
// on a started machine.
HRESULT RegisterStillImageService(std::string* message) {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (manager == nullptr) {
    *message = "the service control manager cannot be opened: error " + std::to_string(GetLastError());
    return HRESULT_FROM_WIN32(GetLastError());
  }
  SC_HANDLE service = OpenServiceA(manager, kStillImageService, SERVICE_ALL_ACCESS);
  if (service == nullptr)
    service = CreateServiceA(manager, kStillImageService, "Windows Image Acquisition (WIA)", SERVICE_ALL_ACCESS,
                             SERVICE_WIN32_SHARE_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                             "%SystemRoot%\\System32\\svchost.exe -k imgsvc", nullptr, nullptr, nullptr, nullptr,
                             nullptr);
  HRESULT hr = S_OK;
  if (service == nullptr) {
    hr = HRESULT_FROM_WIN32(GetLastError());
    *message = "the still-image service cannot be registered: error " + std::to_string(GetLastError());
  } else {
    // One that is running already, or is disabled, stays as it is: the scanner still installs.
    StartServiceA(service, 0, nullptr);
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return hr;
}

// The end of the device's installation, as the device installer runs it: the co-installer's
// RestartWIA with DIF_INSTALLDEVICE, then with DIF_FINISHINSTALL_ACTION when the device's install
// parameters ask for it. The co-installer's answers do not change the installation's outcome.
HRESULT RunCoInstaller(const char* instanceId, std::string* message) {
  HMODULE module = LoadLibraryA(kCoInstaller);
  if (module == nullptr) {
    *message = "the co-installer Pelmo4700CI is not found in the module folders";
    return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  }
  auto restart = win32::ProcAs<CoInstallerFunction>(GetProcAddress(module, "RestartWIA"));
  HDEVINFO set = SetupDiCreateDeviceInfoList(nullptr, nullptr);
  SP_DEVINFO_DATA element{};
  element.cbSize = sizeof element;
  HRESULT hr = S_OK;
  if (restart == nullptr) {
    *message = "the co-installer Pelmo4700CI has no RestartWIA";
    hr = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  } else if (!SetupDiOpenDeviceInfoA(set, instanceId, nullptr, 0, &element)) {
    *message = std::string("the device ") + instanceId + " is not in the device tree";
    hr = HRESULT_FROM_WIN32(GetLastError());
  } else {
    COINSTALLER_CONTEXT_DATA context{};
    restart(DIF_INSTALLDEVICE, set, &element, &context);
    SP_DEVINSTALL_PARAMS_A params{};
    params.cbSize = sizeof params;
    if (SetupDiGetDeviceInstallParamsA(set, &element, &params) && (params.FlagsEx & DI_FLAGSEX_FINISHINSTALL_ACTION)) {
      context = COINSTALLER_CONTEXT_DATA{};
      restart(DIF_FINISHINSTALL_ACTION, set, &element, &context);
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  FreeLibrary(module);
  return hr;
}

// The hardware id Plug and Play matched, as the device tree keeps ids: upper case.
std::string HardwareId(const char16_t* matchingDeviceId) {
  std::string id = win32::WideToAnsi(matchingDeviceId);
  for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return id;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--usb") {
      options->scsi = false;
    } else if (arg == "--scsi") {
      options->scsi = true;
    } else if (arg == "--toolkit") {
      options->toolkit = true;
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

// A known folder with the toolkit's folder below it, made with its parents.
std::string ToolkitFolder(int knownFolder, std::string* message) {
  char base[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, knownFolder, nullptr, 0, base))) {
    *message = "the known folder " + std::to_string(knownFolder) + " is not found";
    return "";
  }
  std::string path = base;
  for (const char* part : {"\\Orvit", kToolkitFolder}) {
    path = base + std::string(part);
    CreateDirectoryA(path.c_str(), nullptr);
  }
  return path;
}

HRESULT InstallToolkit(std::string* message) {
  HRESULT hr = RegisterServer(kToolkitControlsModule, "imaging toolkit's controls", message);
  if (SUCCEEDED(hr)) hr = RegisterServer(kToolkitInfoModule, "imaging toolkit's info object", message);
  if (FAILED(hr)) return hr;
  const std::string folder = ToolkitFolder(CSIDL_PROGRAM_FILES, message);
  const std::string settings = ToolkitFolder(CSIDL_COMMON_APPDATA, message);
  if (folder.empty() || settings.empty()) return E_FAIL;
  const std::string bin = folder + "\\bin";
  const std::string file = settings + "\\" + kToolkitSettingsFile;
  if ((!CreateDirectoryA(bin.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) ||
      !WritePrivateProfileStringA("Defaults", "InstallDirectory", folder.c_str(), file.c_str())) {
    *message = "the toolkit's settings file " + file + " cannot be written";
    return E_FAIL;
  }
  return S_OK;
}

HRESULT Install(const Options& options, std::string* message) {
  // The machine's drive C as every installed system has it.
  if (DWORD error = win32::MakeStandardFolders()) {
    *message =
        "the folders of drive C cannot be made in " + win32::SystemRoot().string() + ": error " + std::to_string(error);
    return HRESULT_FROM_WIN32(error);
  }
  // The shell's folders and its link class, as every installed system has them.
  if (!setup::RegisterShell()) {
    *message = "the shell's registry values cannot be written in " + win32::SystemRoot().string();
    return E_FAIL;
  }
  HRESULT hr = RegisterServer(kDriverModule, "driver module", message);
  if (SUCCEEDED(hr) && options.toolkit) hr = InstallToolkit(message);
  if (SUCCEEDED(hr)) hr = RegisterServer(kFirmwareComponentModule, "firmware-update component", message);
  if (FAILED(hr)) return hr;
  hr = RegisterStillImageService(message);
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
    setup::Device device;
    device.instanceId = i.instanceId;
    device.hardwareIds = {HardwareId(i.matchingDeviceId)};
    device.driverInf = "C:\\Windows\\Inf\\Pelmo4700.inf";
    setup::AddDevice(device);
    hr = RunCoInstaller(i.instanceId, message);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace devsetup
