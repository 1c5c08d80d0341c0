// Fenmor's install and remove runs.
#include "fenmor/fenmor.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "setup/winsvc.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/messages.h"
#include "win32/modules.h"
#include "win32/sync.h"
#include "win32/system.h"

namespace fenmor {
namespace {

constexpr char kServiceName[] = "DaZuze32";
constexpr char kDriverFile[] = "DaZuze32.sys";
constexpr char kLibraryFile[] = "WnAspi32.dll";
constexpr char kInstalledLibraryFile[] = "WnASPI32.dll";
constexpr char kOlderDevice[] = "RuZuDe32";
constexpr char kDevice[] = "DaZuze32";
// The module the program folder is found from: the program itself.
constexpr char kProgramModule[] = "Fenmor.exe";
constexpr DWORD kPathSize = 256;  // 255 characters and the NUL

constexpr const char* kUsage =
    "usage: fenmor [/DS] [remove]\n"
    "       to install the DaZuze32.sys kernel-mode device driver.\n"
    "       Use the optional '/DS' parameter to delete the install source\n"
    "       files after successful installation.\n"
    "or:    Use the 'remove' parameter to uninstall the driver\n"
    "note:  The '/DS' and 'remove' parameters are mutually exclusive.\n"
    "\n";

enum class Mode { kInstall, kInstallDeletingSources, kRemove };

// How a service operation ended. A service that exists already (creation) or runs already
// (start) is where the operation would have brought it.
enum class Outcome { kDone, kAlreadyThere, kFailed };

bool SameNoCase(const std::string& a, const char* b) {
  const std::string other = b;
  if (a.size() != other.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(other[i])))
      return false;
  return true;
}

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02x", static_cast<unsigned>(value));
  return text;
}

class Tool {
 public:
  explicit Tool(std::ostream& out) : out_(out) {}
  ~Tool() {
    if (manager_ != nullptr) CloseServiceHandle(manager_);
  }
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;

  int Run(int argc, const char* const* argv);

 private:
  // The system's text of an error ("...\r\n"); false when the formatter fails (its error is the
  // last error then).
  static bool SystemText(DWORD error, std::string* text) {
    char buffer[kPathSize] = {};
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer,
                       sizeof buffer, nullptr) == 0)
      return false;
    *text = buffer;
    return true;
  }
  // The line "fenmor: " and the text of the last error, or why the formatter failed.
  void ErrorTail() {
    std::string text;
    if (SystemText(GetLastError(), &text)) {
      out_ << "fenmor: " << text << "\n";
      return;
    }
    const DWORD formatError = GetLastError();
    out_ << "Format message failed: " << (SystemText(formatError, &text) ? text : Hex(formatError)) << "\n";
  }
  // The text of the last error and "\n", for the service operations' failures.
  void ServiceErrorText() {
    std::string text;
    const DWORD error = GetLastError();
    out_ << (SystemText(error, &text) ? text : Hex(error)) << "\n";
  }

  bool OpenManager();
  bool FindSystemFolder();
  bool FindProgramFolder();

  Outcome CreateDriverService();
  // Opens the service, then does `operation` to it; its name on the lines is `name`.
  template <class Operation>
  Outcome ServiceOperation(const char* name, DWORD benignError, const char* benignLine, Operation operation);
  Outcome StartDriverService();
  Outcome StopDriverService();
  Outcome DeleteDriverService();

  bool ProbeDevice(const char* name, bool quiet);
  static bool MakeWritable(const std::string& path, bool resultWhenMissing);
  bool CopyIn(const std::string& source, const std::string& destination, const char* file, const std::string& folder);

  int Install(Mode mode);
  int Remove();

  std::string DriverSource() const { return programFolder_ + "\\" + kDriverFile; }
  std::string LibrarySource() const { return programFolder_ + "\\" + kLibraryFile; }
  std::string DriversFolder() const { return systemFolder_ + "\\drivers"; }
  std::string DriverDestination() const { return DriversFolder() + "\\" + kDriverFile; }
  std::string LibraryDestination() const { return systemFolder_ + "\\" + kInstalledLibraryFile; }

  std::ostream& out_;
  SC_HANDLE manager_ = nullptr;
  std::string systemFolder_;
  std::string programFolder_;
};

int Tool::Run(int argc, const char* const* argv) {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT) {
    out_ << "This Setup is only for use with Windows NT (NT4 and Win2000)";
    return 1;
  }
  Mode mode = Mode::kInstall;
  if (argc > 1 && argv[1] != nullptr) {
    const std::string first = argv[1];
    if (SameNoCase(first, "/DS")) {
      mode = Mode::kInstallDeletingSources;
    } else if (SameNoCase(first, "remove")) {
      mode = Mode::kRemove;
    } else {
      out_ << kUsage;
      return 1;
    }
  }
  if (!OpenManager() || !FindSystemFolder()) return 1;
  return mode == Mode::kRemove ? Remove() : Install(mode);
}

bool Tool::OpenManager() {
  manager_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (manager_ != nullptr) return true;
  out_ << "fenmor: Unable to open the Service Manager!\n";
  ErrorTail();
  return false;
}

bool Tool::FindSystemFolder() {
  char folder[kPathSize] = {};
  const UINT length = GetSystemDirectoryA(folder, kPathSize);
  if (length == 0 || length >= kPathSize) {
    if (length >= kPathSize) SetLastError(ERROR_INSUFFICIENT_BUFFER);
    out_ << "fenmor: Unable to determine system directory!\n";
    ErrorTail();
    return false;
  }
  systemFolder_ = folder;
  return true;
}

// The folder of the program's module, looked up by the program's own name: a renamed program
// does not find itself. The folder ends at the last separator, a backslash or, for a program
// outside the system root, a slash.
bool Tool::FindProgramFolder() {
  bool found = false;
  if (HMODULE self = GetModuleHandleA(kProgramModule); self == nullptr) {
    out_ << "fenmor: Error getting the Handle to this Application\n";
    ErrorTail();
  } else {
    char name[kPathSize] = {};
    if (GetModuleFileNameA(self, name, kPathSize) == 0) {
      out_ << "fenmor: Error getting the App directory\n";
      ErrorTail();
    } else {
      const std::string path = name;
      const size_t separator = path.find_last_of("\\/");
      if (separator == std::string::npos) {
        out_ << "fenmor: Error finding the end of the App directory name\n";
      } else {
        programFolder_ = path.substr(0, separator);
        found = true;
      }
    }
  }
  if (found) return true;
  out_ << "fenmor: Error getting Current Directory\n";
  ErrorTail();
  return false;
}

Outcome Tool::CreateDriverService() {
  const std::string image = DriverDestination();
  SC_HANDLE service = CreateServiceA(manager_, kServiceName, kServiceName, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                     SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr, nullptr,
                                     nullptr, nullptr);
  if (service != nullptr) {
    CloseServiceHandle(service);
    out_ << "CreateService SUCCESS\n";
    return Outcome::kDone;
  }
  const DWORD error = GetLastError();
  if (error == ERROR_SERVICE_EXISTS) {
    out_ << "failure: CreateService, ERROR_SERVICE_EXISTS\n";
    return Outcome::kAlreadyThere;
  }
  out_ << "failure: CreateService (" << Hex(error) << ")\n";
  ServiceErrorText();
  return Outcome::kFailed;
}

template <class Operation>
Outcome Tool::ServiceOperation(const char* name, DWORD benignError, const char* benignLine, Operation operation) {
  SC_HANDLE service = OpenServiceA(manager_, kServiceName, SERVICE_ALL_ACCESS);
  if (service == nullptr) {
    out_ << "failure: OpenService (" << Hex(GetLastError()) << ")\n";
    return Outcome::kFailed;
  }
  Outcome outcome = Outcome::kDone;
  if (operation(service)) {
    out_ << name << " SUCCESS\n";
  } else if (const DWORD error = GetLastError(); benignLine != nullptr && error == benignError) {
    out_ << benignLine;
    outcome = Outcome::kAlreadyThere;
  } else {
    out_ << "failure: " << name << " (" << Hex(error) << ")\n";
    SetLastError(error);
    ServiceErrorText();
    outcome = Outcome::kFailed;
  }
  const DWORD error = GetLastError();
  CloseServiceHandle(service);
  SetLastError(error);
  return outcome;
}

Outcome Tool::StartDriverService() {
  return ServiceOperation("StartService", ERROR_SERVICE_ALREADY_RUNNING,
                          "failure: StartService, ERROR_SERVICE_ALREADY_RUNNING\n",
                          [](SC_HANDLE service) { return StartServiceA(service, 0, nullptr); });
}

Outcome Tool::StopDriverService() {
  return ServiceOperation("ControlService", 0, nullptr, [](SC_HANDLE service) {
    SERVICE_STATUS status{};
    return ControlService(service, SERVICE_CONTROL_STOP, &status);
  });
}

Outcome Tool::DeleteDriverService() {
  return ServiceOperation("DeleteService", 0, nullptr, [](SC_HANDLE service) { return DeleteService(service); });
}

bool Tool::ProbeDevice(const char* name, bool quiet) {
  const std::string path = std::string("\\\\.\\") + name;
  HANDLE device = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool opened = device != INVALID_HANDLE_VALUE;
  if (opened) CloseHandle(device);
  if (!quiet) {
    if (opened)
      out_ << "CreateFile SUCCESS\n";
    else
      out_ << "Can't get a handle to " << path << "\n";
  }
  return opened;
}

bool Tool::MakeWritable(const std::string& path, bool resultWhenMissing) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return resultWhenMissing;
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
  SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  const DWORD now = GetFileAttributesA(path.c_str());
  return now != INVALID_FILE_ATTRIBUTES && (now & FILE_ATTRIBUTE_READONLY) == 0;
}

// Copies one file of the layer over its destination; false after the failure lines.
bool Tool::CopyIn(const std::string& source, const std::string& destination, const char* file,
                  const std::string& folder) {
  if (GetFileAttributesA(source.c_str()) == INVALID_FILE_ATTRIBUTES) {
    out_ << "fenmor: The file: " << source << " is not accessable!\n";
    return false;
  }
  if (MakeWritable(destination, true) && CopyFileA(source.c_str(), destination.c_str(), FALSE)) return true;
  out_ << "fenmor: Could not copy the file " << file << " to " << folder << "\n";
  ErrorTail();
  return false;
}

int Tool::Install(Mode mode) {
  if (ProbeDevice(kOlderDevice, true)) {
    out_ << "ASPI32.SYS already present and running\n";
    out_ << "DaZUZE32.SYS installation aborted\n";
    return 1;
  }
  if (!FindProgramFolder()) return 1;
  if (!CopyIn(DriverSource(), DriverDestination(), kDriverFile, DriversFolder())) return 1;
  if (!CopyIn(LibrarySource(), LibraryDestination(), kLibraryFile, systemFolder_)) return 1;
  // A service that cannot be created or started leaves the layer not working: the run fails,
  // unless the service was there or ran already.
  const bool created = CreateDriverService() != Outcome::kFailed;
  const bool started = StartDriverService() != Outcome::kFailed;
  if (ProbeDevice(kDevice, false) && mode == Mode::kInstallDeletingSources) {
    for (const std::string& source : {DriverSource(), LibrarySource()}) {
      if (MakeWritable(source, false) && !DeleteFileA(source.c_str())) {
        out_ << "fenmor: Unable to delete source file: " << source << "\n";
        ErrorTail();
      }
    }
  }
  return created && started ? 0 : 1;
}

int Tool::Remove() {
  // A service that is not running is as good as stopped.
  const Outcome stopped = StopDriverService();
  if (stopped == Outcome::kFailed && GetLastError() != ERROR_SERVICE_NOT_ACTIVE) return 1;
  if (DeleteDriverService() == Outcome::kFailed) return 1;
  for (const std::string& file : {DriverDestination(), LibraryDestination()}) {
    MakeWritable(file, true);
    if (!DeleteFileA(file.c_str())) {
      out_ << "fenmor: Unable to delete file: " << file << "\n";
      ErrorTail();
      return 1;
    }
  }
  return 0;
}

}  // namespace

int Run(int argc, const char* const* argv, std::ostream& out) {
  Tool tool(out);
  return tool.Run(argc, argv);
}

}  // namespace fenmor
