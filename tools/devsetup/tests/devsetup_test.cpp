// The device set-up command run as a program in a fresh system root, then the Still Image
// service of this process finding what it registered: the driver's class, the scan and the
// diagnostic interface on either path, with the in-process emulator or the emulator daemon.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "com/combase.h"
#include "ZYXInfo.h"
#include "devsetup.h"
#include "emulator/port_backend.h"
#include "setup/services.h"
#include "setup/winsvc.h"
#include "sti/service.h"
#include "sti/sti.h"
#include "win32/memory.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/system.h"

extern char** environ;

namespace {

constexpr CLSID kDriverClass = com::Guid("{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}");
constexpr CLSID kFirmwareComponentClass = com::Guid("{48731D1A-C239-41CB-BB58-2BEF5B5EB86A}");

// Runs a program with the system root in its environment; its output comes back in `out`.
pid_t Spawn(const std::string& path, std::vector<std::string> args, const std::filesystem::path& root, int* out) {
  int pipeFds[2];
  EXPECT_EQ(::pipe(pipeFds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "PELMO_SYSTEM_ROOT=", 18) != 0) env.emplace_back(*e);
  env.push_back("PELMO_SYSTEM_ROOT=" + root.string());
  std::vector<char*> envp, argv{const_cast<char*>(path.c_str())};
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  *out = pipeFds[0];
  return pid;
}

int RunDevsetup(const std::vector<std::string>& args, const std::filesystem::path& root, std::string* output = nullptr) {
  int out = -1;
  pid_t pid = Spawn(DEVSETUP_PATH, args, root, &out);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(out, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  ::close(out);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Registered {
  std::u16string name, port;
};

std::vector<Registered> DeviceList() {
  IStillImageW* sti = nullptr;
  EXPECT_EQ(StiCreateInstanceW(nullptr, STI_VERSION, &sti, nullptr), S_OK);
  DWORD count = 0;
  void* buffer = nullptr;
  EXPECT_EQ(sti->GetDeviceList(StiDeviceTypeDefault, 0, &count, &buffer), S_OK);
  std::vector<Registered> list;
  auto* records = static_cast<STI_DEVICE_INFORMATIONW*>(buffer);
  for (DWORD i = 0; i < count; ++i) list.push_back({records[i].pszLocalName, records[i].pszPortName});
  if (buffer) LocalFree(buffer);
  sti->Release();
  return list;
}

// Opens an interface of the registered scanner through the Still Image service: its generic
// capabilities, and (when it locks) the INQUIRY product string of its identity.
struct Opened {
  DWORD genericCaps = 0;
  HRESULT lock = E_FAIL;
  std::u16string product;
};

Opened Open(const char16_t* subkey) {
  Opened o;
  IStillImageW* sti = nullptr;
  EXPECT_EQ(StiCreateInstanceW(nullptr, STI_VERSION, &sti, nullptr), S_OK);
  std::u16string name = sti::InternalName(subkey);
  IStiDevice* device = nullptr;
  EXPECT_EQ(sti->CreateDevice(name.data(), STI_DEVICE_CREATE_BOTH, &device, nullptr), S_OK);
  if (device) {
    STI_DEV_CAPS caps{};
    device->GetCapabilities(&caps);
    o.genericCaps = caps.dwGeneric;
    o.lock = device->LockDevice(10000);
    if (SUCCEEDED(o.lock)) {
      std::vector<uint8_t> out(1024);
      DWORD actual = 0;
      EXPECT_EQ(device->Escape(2, nullptr, 0, out.data(), 1024, &actual), S_OK);
      // The second string: skip the vendor.
      size_t at = 379;
      while (at + 1 < actual && (out[at] | out[at + 1])) at += 2;
      for (at += 2; at + 1 < actual && (out[at] | out[at + 1]); at += 2)
        o.product += static_cast<char16_t>(out[at] | out[at + 1] << 8);
      device->UnLockDevice();
    }
    device->Release();
  }
  sti->Release();
  return o;
}

struct PathCase {
  const char* name;
  std::vector<std::string> args;
  const char16_t* scanPort;
  const char16_t* diagPort;
  emulator::Transport transport;
};

class Paths : public ::testing::TestWithParam<PathCase> {
 protected:
  // The scanners behind the ports are this process's, so that the test can read what they saw.
  void SetUp() override { emulator::RegisterPortBackends(); }
  win32::ScopedSystemRoot root_;
};

TEST_P(Paths, RegisterADriverAndScannerTheServiceFinds) {
  const PathCase& c = GetParam();
  std::string output;
  ASSERT_EQ(RunDevsetup(c.args, root_.path(), &output), 0);
  EXPECT_NE(output.find("registered"), std::string::npos);
  // The class is registered in the driver module's file.
  EXPECT_NE(com::InprocServerOf(kDriverClass).find(u"Pelmo4700STIWIA"), std::u16string::npos);
  // And the firmware-update component's, for the flash tool.
  EXPECT_EQ(com::InprocServerOf(kFirmwareComponentClass), u"TobrelCtrlEx.dll");
  const auto devices = DeviceList();
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, u"Plexaris 4700");
  EXPECT_EQ(devices[0].port, c.scanPort);
  EXPECT_EQ(devices[1].name, u"Plexaris 4700 Diagnostics");
  EXPECT_EQ(devices[1].port, c.diagPort);

  const Opened scan = Open(u"0000");
  EXPECT_EQ(scan.genericCaps, 17u);
  EXPECT_EQ(scan.lock, S_OK);
  EXPECT_EQ(scan.product, u"4700");
  const auto commands = emulator::EmulatorFor(c.scanPort)->Commands();
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back().transport, c.transport);
  const Opened diag = Open(u"0001");
  EXPECT_EQ(diag.genericCaps, 1u);
  EXPECT_EQ(diag.lock, S_OK);
  // Running it again changes nothing.
  ASSERT_EQ(RunDevsetup(c.args, root_.path()), 0);
  EXPECT_EQ(DeviceList().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    UsbAndScsi, Paths,
    ::testing::Values(PathCase{"usb", {}, u"\\\\.\\Usbscan0", u"\\\\.\\Usbscan1", emulator::Transport::Usb},
                      PathCase{"usb_asked", {"--usb"}, u"\\\\.\\Usbscan0", u"\\\\.\\Usbscan1", emulator::Transport::Usb},
                      PathCase{"scsi", {"--scsi"}, u"\\\\.\\Scanner0", u"\\\\.\\Scanner1", emulator::Transport::Scsi}),
    [](const auto& info) { return std::string(info.param.name); });

// The emulator daemon as a process of its own, stopped at the end.
class Daemon {
 public:
  Daemon(const std::string& socket, const std::filesystem::path& root) {
    pid_ = Spawn(EMULATORD_PATH, {"--socket", socket, "--simplex"}, root, &out_);
  }
  ~Daemon() {
    ::close(out_);
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  int out() const { return out_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

TEST(Devsetup, PutsTheEmulatorDaemonBehindThePorts) {
  win32::ScopedSystemRoot root;
  const std::string socket = (root.path() / "emulatord.sock").string();
  Daemon daemon(socket, root.path());
  const int out = daemon.out();
  char ready[16] = {};
  ASSERT_GT(::read(out, ready, sizeof ready - 1), 0);
  ASSERT_EQ(std::string(ready, 5), "ready");

  ASSERT_EQ(RunDevsetup({"--daemon", socket}, root.path()), 0);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Pelmo Platform\\Ports\\Usbscan0", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  WCHAR backend[32] = {};
  DWORD size = sizeof backend;
  EXPECT_EQ(RegQueryValueExW(key, u"Backend", nullptr, nullptr, reinterpret_cast<BYTE*>(backend), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(backend), u"daemon");
  RegCloseKey(key);
  // The scanner in the daemon's process answers.
  const Opened scan = Open(u"0000");
  EXPECT_EQ(scan.lock, S_OK);
  EXPECT_EQ(scan.product, u"4700");
}

TEST(Devsetup, FillsTheEmulatedFeederWithTheSheetsAskedFor) {
  win32::ScopedSystemRoot root;
  ASSERT_EQ(RunDevsetup({"--sheets", "7"}, root.path()), 0);
  // The port's setting makes this process's emulator behind it start with 7 sheets.
  EXPECT_EQ(emulator::EmulatorFor(u"\\\\.\\Usbscan0")->SheetsInFeeder(), 7u);
  // Without the setting the feeder holds the emulator's default 3.
  ASSERT_EQ(RunDevsetup({"--scsi"}, root.path()), 0);
  EXPECT_EQ(emulator::EmulatorFor(u"\\\\.\\Scanner0")->SheetsInFeeder(), 3u);
}

// What was done to the still-image service, as "action" words in order.
std::vector<std::string> StillImageServiceActions() {
  std::vector<std::string> actions;
  for (const setup::ServiceEvent& e : setup::ServiceRecord())
    if (e.service == "stisvc") actions.push_back(e.action);
  return actions;
}

TEST(Devsetup, RegistersTheStillImageServiceAndRestartsItAtTheEndOfEachDeviceInstallation) {
  win32::ScopedSystemRoot root;
  ASSERT_EQ(RunDevsetup({}, root.path()), 0);
  EXPECT_EQ(setup::ServiceState("stisvc"), SERVICE_RUNNING);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\stisvc", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD start = 0, size = sizeof start;
  EXPECT_EQ(RegQueryValueExA(key, "Start", nullptr, nullptr, reinterpret_cast<LPBYTE>(&start), &size), ERROR_SUCCESS);
  EXPECT_EQ(start, SERVICE_AUTO_START);
  RegCloseKey(key);
  // Registered and started, then restarted by the co-installer's finish-install action once for
  // each of the scanner's two devices.
  EXPECT_EQ(StillImageServiceActions(),
            (std::vector<std::string>{"create", "start", "stop", "start", "stop", "start"}));
  // A second run finds the service running and restarts it again.
  ASSERT_EQ(RunDevsetup({"--scsi"}, root.path()), 0);
  EXPECT_EQ(StillImageServiceActions().size(), 10u);
  EXPECT_EQ(setup::ServiceState("stisvc"), SERVICE_RUNNING);
}

TEST(Devsetup, RestartsAtOnceOnOlderSystemsAndNeverFailsForTheRestart) {
  emulator::RegisterPortBackends();
  for (const win32::OsVersion& os : {win32::OsWindowsXP(), win32::OsWindows10()}) {
    win32::ScopedSystemRoot root;
    win32::SetOsVersion(os);
    std::string message;
    EXPECT_EQ(devsetup::Install(devsetup::Options{}, &message), S_OK) << message;
    EXPECT_EQ(StillImageServiceActions(),
              (std::vector<std::string>{"create", "start", "stop", "start", "stop", "start"}));
    // A service that refuses the stop leaves the restart undone and the installation whole.
    setup::ServiceScript refuses;
    refuses.controlError = ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
    setup::ScriptService("stisvc", refuses);
    EXPECT_EQ(devsetup::Install(devsetup::Options{}, &message), S_OK) << message;
    EXPECT_EQ(StillImageServiceActions().size(), 6u);
    EXPECT_EQ(DeviceList().size(), 2u);
  }
  win32::SetOsVersion(win32::OsWindows10());
}

// The toolkit as its installer leaves it: both modules' classes, the folder with its "bin", and
// the settings file naming the folder (read back with Python's configparser).
TEST(Devsetup, InstallsTheImagingToolkit) {
  win32::ScopedSystemRoot root;
  ASSERT_EQ(RunDevsetup({"--toolkit"}, root.path()), 0);
  EXPECT_EQ(com::InprocServerOf(CLSID_ZYXInfo), u"ZYXInfo.dll");
  EXPECT_EQ(com::InprocServerOf(com::Guid("{FACE0300-0008-11CF-AFBE-00AA006B77CB}")), u"Lumicore.dll");
  EXPECT_EQ(com::InprocServerOf(com::Guid("{FACE0300-0000-11CF-AFBE-00AA006B77CB}")), u"Lumicore.dll");
  EXPECT_TRUE(std::filesystem::is_directory(win32::MapPath(std::string_view("C:\\Program Files\\Orvit\\Zyx\\bin"))));
  const std::filesystem::path ini = win32::MapPath(std::string_view("C:\\ProgramData\\Orvit\\Zyx\\Orvit200.ini"));
  const std::string command = "python3 -c \"import configparser,sys\nc=configparser.RawConfigParser()\nc.read(sys.argv[1])\n"
                              "sys.exit(0 if c.get('Defaults','InstallDirectory')==sys.argv[2] else 1)\" '" +
                              ini.string() + "' 'C:\\Program Files\\Orvit\\Zyx'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  // The info object the demo creates is there.
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  IUnknown* info = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_ZYXInfo, nullptr, 7, IID_IZYXInfo, reinterpret_cast<void**>(&info)), S_OK);
  if (info != nullptr) info->Release();
  CoUninitialize();
}

TEST(Devsetup, OptionsAreChecked) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    bool scsi;
    std::string socket;
    int sheets = -1;
    bool toolkit = false;
  };
  const Case cases[] = {
      {{"devsetup"}, true, false, ""},
      {{"devsetup", "--scsi"}, true, true, ""},
      {{"devsetup", "--scsi", "--usb"}, true, false, ""},
      {{"devsetup", "--daemon", "/run/x.sock"}, true, false, "/run/x.sock"},
      {{"devsetup", "--daemon"}, false, false, ""},
      {{"devsetup", "--daemon", ""}, false, false, ""},
      {{"devsetup", "--parallel"}, false, false, ""},
      {{"devsetup", "--sheets", "50"}, true, false, "", 50},
      {{"devsetup", "--sheets", "0"}, true, false, "", 0},
      {{"devsetup", "--sheets", "301"}, false, false, ""},
      {{"devsetup", "--sheets", "-2"}, false, false, ""},
      {{"devsetup", "--sheets", "5x"}, false, false, ""},
      {{"devsetup", "--sheets"}, false, false, ""},
      {{"devsetup", "--sheets", "5", "--daemon", "/run/x.sock"}, false, false, ""},
      {{"devsetup", "--toolkit"}, true, false, "", -1, true},
  };
  for (const Case& c : cases) {
    devsetup::Options o;
    std::string error;
    const bool ok =
        devsetup::ParseOptions(static_cast<int>(c.args.size()), const_cast<char**>(c.args.data()), &o, &error);
    EXPECT_EQ(ok, c.ok) << c.args.back();
    if (ok) {
      EXPECT_EQ(o.scsi, c.scsi);
      EXPECT_EQ(o.daemonSocket, c.socket);
      EXPECT_EQ(o.sheets, c.sheets);
      EXPECT_EQ(o.toolkit, c.toolkit);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  win32::ScopedSystemRoot root;
  EXPECT_EQ(RunDevsetup({"--parallel"}, root.path()), 2);
}

}  // namespace
