// Fenmor run as a process in a fresh system root, its program folder C:\Setup holding the program
// and the ASPI layer's two files; its standard output and exit code compared exactly. Answers
// that a process cannot be given (a Windows 9x system) go through the same main function in-process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fenmor/fenmor.h"
#include "setup/services.h"
#include "setup/winsvc.h"
#include "testsupport/tools.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/system.h"

namespace {

namespace fs = std::filesystem;

constexpr char kServiceKey[] = "SYSTEM\\CurrentControlSet\\Services\\DaZuze32";
constexpr char kDriverSource[] = "C:\\Setup\\DaZuze32.sys";
constexpr char kLibrarySource[] = "C:\\Setup\\WnAspi32.dll";
constexpr char kDriverDestination[] = "C:\\Windows\\System32\\drivers\\DaZuze32.sys";
constexpr char kLibraryDestination[] = "C:\\Windows\\System32\\WnASPI32.dll";

constexpr char kInstalled[] = "CreateService SUCCESS\nStartService SUCCESS\nCreateFile SUCCESS\n";
constexpr char kRemoved[] = "ControlService SUCCESS\nDeleteService SUCCESS\n";
constexpr char kUsage[] =
    "usage: fenmor [/DS] [remove]\n"
    "       to install the DaZuze32.sys kernel-mode device driver.\n"
    "       Use the optional '/DS' parameter to delete the install source\n"
    "       files after successful installation.\n"
    "or:    Use the 'remove' parameter to uninstall the driver\n"
    "note:  The '/DS' and 'remove' parameters are mutually exclusive.\n"
    "\n";
constexpr char kNtOnly[] = "This Setup is only for use with Windows NT (NT4 and Win2000)";

// A Windows path of the root, or a host path the test names itself.
fs::path Host(const std::string& windowsPath) { return win32::MapUserPath(std::string_view(windowsPath)); }
bool Exists(const std::string& windowsPath) { return fs::exists(Host(windowsPath)); }

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& windowsPath, const std::string& bytes) {
  fs::create_directories(Host(windowsPath).parent_path());
  std::ofstream(Host(windowsPath), std::ios::binary | std::ios::trunc) << bytes;
}

// A file of the build copied into place.
void Place(const fs::path& from, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// The program placed under a name: a hard link when the file system allows (the program sees the
// link's name as its own, and the program is large), else a copy. Nothing writes to it.
void PlaceProgram(const fs::path& to) {
  fs::create_directories(to.parent_path());
  std::error_code ec;
  fs::create_hard_link(FENMOR_PROGRAM, to, ec);
  if (ec) fs::copy_file(FENMOR_PROGRAM, to, fs::copy_options::overwrite_existing);
}

bool DeviceOpens(const char* name) {
  HANDLE device = CreateFileA((std::string("\\\\.\\") + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) return false;
  CloseHandle(device);
  return true;
}

bool ServiceKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServiceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

DWORD ServiceDword(const char* value) {
  HKEY key = nullptr;
  DWORD data = 0xFFFFFFFFu, size = sizeof data, type = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServiceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return data;
  RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size);
  RegCloseKey(key);
  return data;
}

std::string ServiceText(const char* value) {
  HKEY key = nullptr;
  char data[512] = {};
  DWORD size = sizeof data - 1, type = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServiceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(data), &size);
  RegCloseKey(key);
  return data;
}

// A kernel driver service of the root, created (and started) as a set-up program would.
void AddDriverService(const char* name, const std::string& image, bool start) {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  ASSERT_NE(manager, nullptr);
  SC_HANDLE service = CreateServiceA(manager, name, name, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER, SERVICE_AUTO_START,
                                     SERVICE_ERROR_NORMAL, image.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(service, nullptr) << GetLastError();
  if (start) {
    EXPECT_TRUE(StartServiceA(service, 0, nullptr)) << GetLastError();
  }
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
}

// The program's folder C:\Setup with the program and the layer's files, and the system's drivers folder.
void Prepare() {
  fs::create_directories(Host("C:\\Windows\\System32\\drivers"));
  PlaceProgram(Host("C:\\Setup") / "Fenmor");
  Place(ASPI_DRIVER, Host(kDriverSource));
  Place(ASPI_LIBRARY, Host(kLibrarySource));
}

// Runs a program file (C:\Setup\Fenmor by default) with the arguments in the current root.
pelmo::test::ToolRun RunProgram(const std::string& arguments, const std::string& program = "C:\\Setup\\Fenmor") {
  return pelmo::test::RunCommand("PELMO_SYSTEM_ROOT=" + pelmo::test::ShellQuote(win32::SystemRoot().string()) + " " +
                                 pelmo::test::ShellQuote(Host(program).string()) + " " + arguments);
}

// The main function in this process.
pelmo::test::ToolRun RunHere(const std::vector<const char*>& arguments) {
  std::vector<const char*> argv = {"Fenmor"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::ostringstream out;
  pelmo::test::ToolRun run;
  run.status = fenmor::Run(static_cast<int>(argv.size()), argv.data(), out);
  run.output = out.str();
  return run;
}

struct Case {
  const char* name;
  std::function<void()> before;  // the state the run meets
  std::string arguments;
  std::string output;
  int status;
  std::function<void()> after;  // what the run left
  std::string program = "C:\\Setup\\Fenmor";
};

void ExpectInstalled() {
  EXPECT_EQ(ServiceDword("Type"), SERVICE_KERNEL_DRIVER);
  EXPECT_EQ(ServiceDword("Start"), SERVICE_AUTO_START);
  EXPECT_EQ(ServiceDword("ErrorControl"), SERVICE_ERROR_NORMAL);
  EXPECT_EQ(ServiceText("ImagePath"), kDriverDestination);
  EXPECT_EQ(ServiceText("DisplayName"), "DaZuze32");
  EXPECT_EQ(ReadBytes(Host(kDriverDestination)), ReadBytes(ASPI_DRIVER));
  EXPECT_EQ(ReadBytes(Host(kLibraryDestination)), ReadBytes(ASPI_LIBRARY));
  EXPECT_EQ(Host(kLibraryDestination).filename(), "WnASPI32.dll");
  EXPECT_EQ(setup::ServiceState("DaZuze32"), SERVICE_RUNNING);
  EXPECT_TRUE(DeviceOpens("DaZuze32"));
}

void ExpectSourcesKept(bool kept) {
  EXPECT_EQ(Exists(kDriverSource), kept);
  EXPECT_EQ(Exists(kLibrarySource), kept);
}

void ExpectRemoved() {
  EXPECT_FALSE(ServiceKeyExists());
  EXPECT_EQ(setup::ServiceState("DaZuze32"), 0u);
  EXPECT_FALSE(Exists(kDriverDestination));
  EXPECT_FALSE(Exists(kLibraryDestination));
  EXPECT_FALSE(DeviceOpens("DaZuze32"));
}

// The program already run once, installing the layer.
void InstallFirst() { ASSERT_EQ(RunProgram("").output, kInstalled); }

// Each case runs in a fresh root of its own.
TEST(Fenmor, RunsAsTheTableSays) {
  const std::vector<Case> cases = {
      {"install fresh", nullptr, "", kInstalled, 0,
       [] {
         ExpectInstalled();
         ExpectSourcesKept(true);
       }},
      {"install with the service already there", [] { AddDriverService("DaZuze32", kDriverDestination, false); }, "",
       "failure: CreateService, ERROR_SERVICE_EXISTS\nStartService SUCCESS\nCreateFile SUCCESS\n", 0, ExpectInstalled},
      {"install with the service already running", InstallFirst, "",
       "failure: CreateService, ERROR_SERVICE_EXISTS\nfailure: StartService, ERROR_SERVICE_ALREADY_RUNNING\n"
       "CreateFile SUCCESS\n",
       0, ExpectInstalled},
      {"install with an older layer running",
       [] {
         Place(ASPI_OLDER_DRIVER, Host("C:\\Windows\\System32\\drivers\\RuZuDe32.sys"));
         AddDriverService("RuZuDe32", "System32\\drivers\\RuZuDe32.sys", true);
         ASSERT_TRUE(DeviceOpens("RuZuDe32"));
       },
       "", "ASPI32.SYS already present and running\nDaZUZE32.SYS installation aborted\n", 1,
       [] {
         EXPECT_FALSE(ServiceKeyExists());
         EXPECT_FALSE(Exists(kDriverDestination));
         EXPECT_FALSE(Exists(kLibraryDestination));
       }},
      {"install deleting the sources", nullptr, "/DS", kInstalled, 0,
       [] {
         ExpectInstalled();
         ExpectSourcesKept(false);
       }},
      {"install deleting the sources, in lower case", nullptr, "/ds", kInstalled, 0,
       [] {
         ExpectInstalled();
         ExpectSourcesKept(false);
       }},
      {"the second argument ignored", nullptr, "/DS remove", kInstalled, 0,
       [] {
         ExpectInstalled();
         ExpectSourcesKept(false);
       }},
      {"an unknown argument", nullptr, "/install", kUsage, 1,
       [] {
         EXPECT_FALSE(ServiceKeyExists());
         EXPECT_FALSE(Exists(kDriverDestination));
       }},
      {"driver source missing", [] { fs::remove(Host(kDriverSource)); }, "",
       "fenmor: The file: C:\\Setup\\DaZuze32.sys is not accessable!\n", 1,
       [] {
         EXPECT_FALSE(Exists(kDriverDestination));
         EXPECT_FALSE(ServiceKeyExists());
       }},
      {"library source missing: the driver copied stays", [] { fs::remove(Host(kLibrarySource)); }, "",
       "fenmor: The file: C:\\Setup\\WnAspi32.dll is not accessable!\n", 1,
       [] {
         EXPECT_TRUE(Exists(kDriverDestination));
         EXPECT_FALSE(ServiceKeyExists());
       }},
      {"read-only destinations overwritten",
       [] {
         for (const char* file : {kDriverDestination, kLibraryDestination}) {
           WriteBytes(file, "an older layer");
           ASSERT_TRUE(SetFileAttributesA(file, FILE_ATTRIBUTE_READONLY));
         }
       },
       "", kInstalled, 0, ExpectInstalled},
      {"a failing copy",
       [] { fs::create_directories(Host("C:\\Windows\\System32\\drivers\\DaZuze32.sys") / "a folder in the way"); }, "",
       "fenmor: Could not copy the file DaZuze32.sys to C:\\Windows\\System32\\drivers\n"
       "fenmor: Access is denied.\r\n\n",
       1, [] { EXPECT_FALSE(Exists(kLibraryDestination)); }},
      {"a failing library copy", [] { fs::create_directories(Host(kLibraryDestination) / "a folder in the way"); }, "",
       "fenmor: Could not copy the file WnAspi32.dll to C:\\Windows\\System32\n"
       "fenmor: Access is denied.\r\n\n",
       1, [] { EXPECT_TRUE(Exists(kDriverDestination)); }},
      {"a driver that does not start", [] { WriteBytes(kDriverSource, "not a driver image"); }, "",
       "CreateService SUCCESS\nfailure: StartService (0xc1)\n%1 is not a valid Win32 application.\r\n\n"
       "Can't get a handle to \\\\.\\DaZuze32\n",
       1,
       [] {
         EXPECT_TRUE(ServiceKeyExists());
         EXPECT_EQ(setup::ServiceState("DaZuze32"), SERVICE_STOPPED);
       }},
      {"a start refused, the sources kept",
       [] { setup::ScriptService("DaZuze32", {.startError = ERROR_ACCESS_DENIED}); }, "/DS",
       "CreateService SUCCESS\nfailure: StartService (0x05)\nAccess is denied.\r\n\n"
       "Can't get a handle to \\\\.\\DaZuze32\n",
       1, [] { ExpectSourcesKept(true); }},
      {"a service that cannot be created",
       [] { setup::ScriptService("DaZuze32", {.createError = ERROR_ACCESS_DENIED}); }, "",
       "failure: CreateService (0x05)\nAccess is denied.\r\n\nfailure: OpenService (0x424)\n"
       "Can't get a handle to \\\\.\\DaZuze32\n",
       1, [] { EXPECT_FALSE(ServiceKeyExists()); }},
      {"no service manager", [] { setup::SetServiceManagerError(ERROR_ACCESS_DENIED); }, "",
       "fenmor: Unable to open the Service Manager!\nfenmor: Access is denied.\r\n\n", 1,
       [] { EXPECT_FALSE(Exists(kDriverDestination)); }},
      {"remove after install", InstallFirst, "remove", kRemoved, 0,
       [] {
         ExpectRemoved();
         ExpectSourcesKept(true);
       }},
      {"remove in upper case after an install deleting the sources", [] { ASSERT_EQ(RunProgram("/DS").status, 0); },
       "REMOVE", kRemoved, 0,
       [] {
         ExpectRemoved();
         ExpectSourcesKept(false);
       }},
      {"remove of a stopped service",
       [] {
         InstallFirst();
         setup::SetServiceState("DaZuze32", SERVICE_STOPPED);
       },
       "remove", "failure: ControlService (0x426)\nThe service has not been started.\r\n\nDeleteService SUCCESS\n", 0,
       ExpectRemoved},
      {"remove of a service that will not stop",
       [] {
         InstallFirst();
         setup::ScriptService("DaZuze32", {.controlError = ERROR_ACCESS_DENIED});
       },
       "remove", "failure: ControlService (0x05)\nAccess is denied.\r\n\n", 1,
       [] {
         EXPECT_TRUE(ServiceKeyExists());
         EXPECT_TRUE(Exists(kDriverDestination));
         EXPECT_TRUE(DeviceOpens("DaZuze32"));
       }},
      {"remove with a file that cannot be deleted",
       [] {
         InstallFirst();
         fs::remove(Host(kLibraryDestination));
         fs::create_directories(Host(kLibraryDestination));
       },
       "remove",
       std::string(kRemoved) + "fenmor: Unable to delete file: C:\\Windows\\System32\\WnASPI32.dll\n" +
           "fenmor: Access is denied.\r\n\n",
       1,
       [] {
         EXPECT_FALSE(ServiceKeyExists());
         EXPECT_FALSE(Exists(kDriverDestination));
       }},
      {"an error without a system text", [] { setup::SetServiceManagerError(0x2345); }, "",
       "fenmor: Unable to open the Service Manager!\nFormat message failed: The system cannot find message text for "
       "message number 0x%1 in the message file for %2.\r\n\n",
       1, nullptr},
      {"remove with no service", nullptr, "remove", "failure: OpenService (0x424)\n", 1, nullptr},
      {"the program renamed", [] { PlaceProgram(Host("C:\\Setup") / "Setup"); }, "",
       "fenmor: Error getting the Handle to this Application\n"
       "fenmor: The specified module could not be found.\r\n\n"
       "fenmor: Error getting Current Directory\n"
       "fenmor: The specified module could not be found.\r\n\n",
       1, [] { EXPECT_FALSE(Exists(kDriverDestination)); }, "C:\\Setup\\Setup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win32::ScopedSystemRoot root;
    Prepare();
    if (c.before) c.before();
    const auto run = RunProgram(c.arguments, c.program);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.status, c.status);
    if (c.after) c.after();
  }
}

TEST(Fenmor, RunsFromAFolderOutsideTheRoot) {
  win32::ScopedSystemRoot root;
  fs::create_directories(Host("C:\\Windows\\System32\\drivers"));
  const fs::path folder = root.path().parent_path() / (root.path().filename().string() + "-program");
  PlaceProgram(folder / "Fenmor");
  Place(ASPI_DRIVER, folder / "DaZuze32.sys");
  Place(ASPI_LIBRARY, folder / "WnAspi32.dll");
  const auto run = RunProgram("/DS", (folder / "Fenmor").string());
  EXPECT_EQ(run.output, kInstalled);
  EXPECT_EQ(run.status, 0);
  ExpectInstalled();
  EXPECT_FALSE(fs::exists(folder / "DaZuze32.sys"));
  EXPECT_FALSE(fs::exists(folder / "WnAspi32.dll"));
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// A Windows 9x system: the NT-only line without a line end, whatever the arguments.
TEST(Fenmor, RefusesWindows9x) {
  win32::ScopedSystemRoot root;
  struct Restore {
    ~Restore() { win32::SetOsVersion(win32::OsWindows10()); }
  } restore;
  win32::SetOsVersion(win32::OsWindows98());
  for (const std::vector<const char*>& arguments :
       std::vector<std::vector<const char*>>{{}, {"/DS"}, {"remove"}, {"/unknown"}}) {
    const auto run = RunHere(arguments);
    EXPECT_EQ(run.output, kNtOnly);
    EXPECT_EQ(run.status, 1);
  }
  win32::SetOsVersion(win32::OsWindows10());
  EXPECT_FALSE(ServiceKeyExists());
  EXPECT_TRUE(setup::ServiceRecord().empty());
  // The same main function on an NT-family system goes past the check.
  const auto run = RunHere({"/unknown"});
  EXPECT_EQ(run.output, kUsage);
  EXPECT_EQ(run.status, 1);
}

}  // namespace
