// The service control manager over the registry of the system root, with the services' run state
// and scripts in <root>/setup/services.txt, read and written under an exclusive lock of
// <root>/setup/services.lock so that the processes of the root share them. Kernel driver services
// load their driver image when they start, and their devices open through CreateFile while they run.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "setup/driver.h"
#include "setup/machine.h"
#include "setup/services.h"
#include "setup/winsvc.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/modules.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/system.h"
#include "win32/time.h"

namespace fs = std::filesystem;

namespace {

constexpr char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services";
// A service of the stand-in has a process id of its own while it runs, for the status records.
constexpr DWORD kServiceProcessBase = 1000;

// A service name as Windows takes it (no slashes) that is also safe in the state file's lines.
bool ValidName(LPCSTR name) {
  if (name == nullptr || name[0] == 0 || std::strlen(name) > 256) return false;
  for (const char* c = name; *c != 0; ++c)
    if (*c == '\\' || *c == '/' || *c == '|' || static_cast<unsigned char>(*c) < 0x20) return false;
  return true;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct RunState {
  DWORD state = SERVICE_STOPPED;
  ULONGLONG since = 0;  // when the current pending state began
  DWORD queries = 0;    // successful status queries, for a scripted failure after some
  setup::ServiceScript script;
};

// A kernel driver started from its image: the device it created and the image's host file.
struct DriverRun {
  std::string device;
  std::string image;
};

struct Machine {
  DWORD managerError = 0;
  std::map<std::string, RunState> services;  // by upper-case name
  std::map<std::string, DriverRun> drivers;   // by upper-case service name, since the last start
  std::vector<setup::ServiceEvent> record;
};

fs::path Folder() { return win32::SystemRoot() / "setup"; }

// One line per item, fields parted by '|': "manager|error",
// "service|NAME|state|since|queries|start|stop|ends-running|hint|every|start-error|control-error|
//  open-error|enum-error|query-error|queries-before-error[|create-error]", "event|tick|name|action",
// "driver|NAME|device|image".
Machine Load() {
  Machine m;
  std::ifstream in(Folder() / "services.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream parts(line);
    for (std::string part; std::getline(parts, part, '|');) f.push_back(part);
    auto num = [&](size_t i) { return static_cast<DWORD>(std::strtoul(f[i].c_str(), nullptr, 10)); };
    if (f.size() == 2 && f[0] == "manager") {
      m.managerError = num(1);
    } else if ((f.size() == 16 || f.size() == 17) && f[0] == "service") {
      RunState r;
      r.state = num(2);
      r.since = std::strtoull(f[3].c_str(), nullptr, 10);
      r.queries = num(4);
      setup::ServiceScript& s = r.script;
      s.startPendingMs = num(5);
      s.stopPendingMs = num(6);
      s.stopEndsRunning = num(7) != 0;
      s.waitHint = num(8);
      s.checkPointEveryMs = num(9);
      s.startError = num(10);
      s.controlError = num(11);
      s.openError = num(12);
      s.enumError = num(13);
      s.queryError = num(14);
      s.queriesBeforeError = num(15);
      if (f.size() == 17) s.createError = num(16);
      m.services[f[1]] = r;
    } else if (f.size() == 4 && f[0] == "driver") {
      m.drivers[f[1]] = {f[2], f[3]};
    } else if (f.size() == 4 && f[0] == "event") {
      m.record.push_back({f[2], f[3], std::strtoull(f[1].c_str(), nullptr, 10)});
    }
  }
  return m;
}

void Save(const Machine& m) {
  std::ostringstream out;
  out << "manager|" << m.managerError << '\n';
  for (const auto& [name, r] : m.services) {
    const setup::ServiceScript& s = r.script;
    out << "service|" << name << '|' << r.state << '|' << r.since << '|' << r.queries << '|' << s.startPendingMs << '|'
        << s.stopPendingMs << '|' << (s.stopEndsRunning ? 1 : 0) << '|' << s.waitHint << '|' << s.checkPointEveryMs
        << '|' << s.startError << '|' << s.controlError << '|' << s.openError << '|' << s.enumError << '|'
        << s.queryError << '|' << s.queriesBeforeError << '|' << s.createError << '\n';
  }
  for (const auto& [name, d] : m.drivers) out << "driver|" << name << '|' << d.device << '|' << d.image << '\n';
  for (const setup::ServiceEvent& e : m.record) out << "event|" << e.tick << '|' << e.service << '|' << e.action << '\n';
  const fs::path file = Folder() / "services.txt";
  fs::path temp = file;
  temp += ".new";
  {
    std::ofstream f(temp, std::ios::trunc);
    f << out.str();
  }
  std::error_code ec;
  fs::rename(temp, file, ec);
}

// The machine's services, locked for the lifetime of the object against the other threads and
// processes of the root; Commit writes the changes back.
class Locked {
 public:
  Locked() : guard_(ThreadLock()) {
    std::error_code ec;
    fs::create_directories(Folder(), ec);
    fd_ = ::open((Folder() / "services.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ >= 0)
      while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
    m = Load();
  }
  ~Locked() {
    if (fd_ >= 0) ::close(fd_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  void Commit() { Save(m); }
  Machine m;

 private:
  static std::mutex& ThreadLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
  }
  std::lock_guard<std::mutex> guard_;
  int fd_ = -1;
};

// The service's state now: a pending state whose time has run out has ended.
void Settle(RunState& r, ULONGLONG now) {
  const auto over = [&](DWORD duration) { return duration != INFINITE && now - r.since >= duration; };
  if (r.state == SERVICE_START_PENDING && over(r.script.startPendingMs)) r.state = SERVICE_RUNNING;
  if (r.state == SERVICE_STOP_PENDING && over(r.script.stopPendingMs))
    r.state = r.script.stopEndsRunning ? SERVICE_RUNNING : SERVICE_STOPPED;
}

bool Pending(DWORD state) {
  return state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING || state == SERVICE_CONTINUE_PENDING ||
         state == SERVICE_PAUSE_PENDING;
}

// Enters a state now; a pending one with no duration is passed at once.
void Enter(RunState& r, DWORD state, ULONGLONG now) {
  r.state = state;
  r.since = now;
  Settle(r, now);
}

// ---- the configuration in the registry ----

std::string KeyOf(const std::string& name) { return std::string(kServicesKey) + "\\" + name; }

bool Configured(const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyOf(name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

DWORD ReadDword(HKEY key, const char* value, DWORD fallback) {
  DWORD data = 0, size = sizeof data, type = 0;
  if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof data)
    return fallback;
  return data;
}

std::string ReadText(HKEY key, const char* value) {
  DWORD size = 0, type = 0;
  if (RegQueryValueExA(key, value, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size == 0) return {};
  std::string data(size, '\0');
  if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()), &size) != ERROR_SUCCESS)
    return {};
  data.resize(size);
  return data;
}

struct Config {
  std::string name;  // as the key names it
  std::string displayName;
  DWORD type = SERVICE_WIN32_OWN_PROCESS;
  DWORD start = SERVICE_DEMAND_START;
  std::string imagePath;
  std::vector<std::string> dependOn;
};

std::vector<Config> AllConfigs() {
  std::vector<Config> configs;
  HKEY services = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServicesKey, 0, KEY_READ, &services) != ERROR_SUCCESS) return configs;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD length = sizeof name;
    if (RegEnumKeyExA(services, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY key = nullptr;
    if (RegOpenKeyExA(services, name, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    Config c;
    c.name = name;
    c.type = ReadDword(key, "Type", c.type);
    c.start = ReadDword(key, "Start", c.start);
    c.displayName = ReadText(key, "DisplayName");
    if (!c.displayName.empty() && c.displayName.back() == '\0') c.displayName.pop_back();
    c.imagePath = ReadText(key, "ImagePath");
    c.imagePath.resize(std::strlen(c.imagePath.c_str()));
    const std::string depends = ReadText(key, "DependOnService");
    for (size_t at = 0; at < depends.size();) {
      const size_t end = depends.find('\0', at);
      const std::string one = depends.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (!one.empty()) c.dependOn.push_back(one);
      if (end == std::string::npos) break;
      at = end + 1;
    }
    configs.push_back(c);
    RegCloseKey(key);
  }
  RegCloseKey(services);
  return configs;
}

const Config* ConfigOf(const std::vector<Config>& configs, const std::string& name) {
  for (const Config& c : configs)
    if (Upper(c.name) == Upper(name)) return &c;
  return nullptr;
}

// The services that depend on `name`, directly or through others, each before what it depends
// on. Bounded by the number of services, so a cycle in the configuration ends.
std::vector<const Config*> Dependents(const std::vector<Config>& configs, const std::string& name) {
  std::vector<const Config*> order;
  std::vector<std::string> visiting;
  const auto visit = [&](const auto& self, const std::string& of, size_t depth) -> void {
    if (depth > configs.size()) return;
    for (const Config& c : configs) {
      if (std::none_of(c.dependOn.begin(), c.dependOn.end(), [&](const std::string& d) { return Upper(d) == Upper(of); }))
        continue;
      if (std::find(order.begin(), order.end(), &c) != order.end()) continue;
      if (std::find(visiting.begin(), visiting.end(), Upper(c.name)) != visiting.end()) continue;
      visiting.push_back(Upper(c.name));
      self(self, c.name, depth + 1);
      visiting.pop_back();
      if (std::find(order.begin(), order.end(), &c) == order.end()) order.push_back(&c);
    }
  };
  visit(visit, name, 0);
  return order;
}

// ---- kernel drivers ----

bool IsDriver(const Config* config) {
  return config != nullptr && (config->type & (SERVICE_KERNEL_DRIVER | SERVICE_FILE_SYSTEM_DRIVER)) != 0;
}

// The host file of a driver's image path: a full path ("C:\Windows\System32\drivers\x.sys", also
// after "\??\"), or one below the Windows folder ("\SystemRoot\System32\..." or "System32\...").
fs::path ImageFile(std::string path) {
  if (path.rfind("\\??\\", 0) == 0) path.erase(0, 4);
  if (Upper(path).rfind("\\SYSTEMROOT\\", 0) == 0)
    path = "C:\\Windows" + path.substr(11);
  else if (!(path.size() >= 2 && path[1] == ':') && path[0] != '\\' && path[0] != '/')
    path = "C:\\Windows\\" + path;
  return win32::MapPath(std::string_view(path));
}

// The images loaded in this process, by file. An image is never unloaded: device files it made
// may be open still. Each is loaded from a private copy of its bytes, as a kernel holds a driver
// in memory: the file may be overwritten or deleted while the driver runs.
struct Images {
  std::mutex lock;
  std::map<std::string, const setup::DriverImage*> byFile;
};

Images& LoadedImages() {
  static Images* images = new Images;
  return *images;
}

// Opens a private copy of a file's bytes with the host's loader; null when it cannot. The copy stays
// open with the image, so that its name "/proc/self/fd/N" is never another image's.
void* LoadPrivateCopy(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const int copy = memfd_create("driver-image", MFD_CLOEXEC);
  if (!in || copy < 0) {
    if (copy >= 0) ::close(copy);
    return nullptr;
  }
  char buffer[65536];
  bool written = true;
  while (written && in) {
    in.read(buffer, sizeof buffer);
    for (std::streamsize at = 0; written && at < in.gcount();) {
      const ssize_t n = ::write(copy, buffer + at, static_cast<size_t>(in.gcount() - at));
      if (n < 0 && errno == EINTR) continue;
      written = n > 0;
      at += n > 0 ? n : 0;
    }
  }
  void* dl = written ? dlopen(("/proc/self/fd/" + std::to_string(copy)).c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (dl == nullptr) ::close(copy);
  return dl;
}

// The driver image in a host file; null with ERROR_FILE_NOT_FOUND when there is no such file, or
// ERROR_BAD_EXE_FORMAT when it is not a driver image.
const setup::DriverImage* LoadImage(const fs::path& file) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(file, ec);
  if (ec) canonical = file;
  const std::string key = canonical.string();
  Images& images = LoadedImages();
  std::lock_guard<std::mutex> g(images.lock);
  auto found = images.byFile.find(key);
  if (found != images.byFile.end()) return found->second;
  if (!fs::is_regular_file(canonical, ec)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  void* dl = LoadPrivateCopy(canonical);
  const auto entry = win32::ProcAs<setup::DriverEntryFunction>(
      dl != nullptr ? reinterpret_cast<FARPROC>(dlsym(dl, setup::kDriverEntryName)) : nullptr);
  const setup::DriverImage* image = entry != nullptr ? entry() : nullptr;
  if (image == nullptr || image->deviceName == nullptr || !ValidName(image->deviceName) ||
      image->openDevice == nullptr) {
    if (dl != nullptr) dlclose(dl);
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  images.byFile[key] = image;
  return image;
}

// ---- handles ----

class ScHandle : public win32::KernelObject {
 public:
  ScHandle(bool manager, std::string name, DWORD access) : manager(manager), name(std::move(name)), access(access) {}
  bool manager;
  std::string name;  // the service's name as the caller gave it
  DWORD access;
};

std::shared_ptr<ScHandle> HandleOf(SC_HANDLE handle, bool manager) {
  auto h = win32::LookupHandleAs<ScHandle>(reinterpret_cast<HANDLE>(handle));
  if (!h || h->manager != manager) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return h;
}

SC_HANDLE NewHandle(bool manager, const std::string& name, DWORD access) {
  return reinterpret_cast<SC_HANDLE>(win32::InsertHandle(std::make_shared<ScHandle>(manager, name, access)));
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The service of a handle with the access asked, or null with the error set. A service deleted
// meanwhile is marked for delete.
std::shared_ptr<ScHandle> ServiceOf(SC_HANDLE handle, DWORD access) {
  auto h = HandleOf(handle, false);
  if (!h) return nullptr;
  if ((h->access & access) != access) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (!Configured(h->name)) {
    SetLastError(ERROR_SERVICE_MARKED_FOR_DELETE);
    return nullptr;
  }
  return h;
}

void Record(Machine& m, const std::string& name, const char* action) {
  m.record.push_back({name, action, GetTickCount64()});
}

SERVICE_STATUS_PROCESS StatusOf(const RunState& r, const Config* config, ULONGLONG now, const std::string& key) {
  SERVICE_STATUS_PROCESS s{};
  s.dwServiceType = config != nullptr ? config->type : SERVICE_WIN32_OWN_PROCESS;
  s.dwCurrentState = r.state;
  s.dwControlsAccepted = r.state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  if (Pending(r.state)) {
    s.dwWaitHint = r.script.waitHint;
    s.dwCheckPoint =
        1 + (r.script.checkPointEveryMs != 0 ? static_cast<DWORD>((now - r.since) / r.script.checkPointEveryMs) : 0);
  }
  if (r.state != SERVICE_STOPPED) {
    DWORD id = kServiceProcessBase;
    for (char c : key) id = id * 31 + static_cast<unsigned char>(c);
    s.dwProcessId = kServiceProcessBase + id % 60000;
  }
  return s;
}

constexpr DWORD kManagerReadAccess = SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS |
                                     0x00020000u /* READ_CONTROL */;
constexpr DWORD kServiceReadAccess = SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_ENUMERATE_DEPENDENTS |
                                     SERVICE_INTERROGATE | SERVICE_USER_DEFINED_CONTROL | 0x00020000u;

// "\\.\NAME" of a running kernel driver's device: a device file of its image.
std::shared_ptr<win32::DeviceFile> OpenDriverDevice(const std::u16string& name, DWORD access, DWORD flags) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  std::error_code ec;
  if (name.size() <= 4 || !fs::exists(Folder() / "services.txt", ec)) return nullptr;
  const std::string wanted = Upper(win32::WideToUtf8(name.substr(4)));
  std::string image;
  {
    Locked l;
    const ULONGLONG now = GetTickCount64();
    for (const auto& [service, driver] : l.m.drivers) {
      auto it = l.m.services.find(service);
      if (Upper(driver.device) != wanted || it == l.m.services.end()) continue;
      Settle(it->second, now);
      if (it->second.state != SERVICE_STOPPED) image = driver.image;
    }
  }
  if (image.empty()) return nullptr;
  const setup::DriverImage* loaded = LoadImage(image);
  if (loaded == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return loaded->openDevice(access, flags);
}

// Every process that links the service control manager opens the devices of running drivers.
[[maybe_unused]] const bool kDriverDevicesOpen = [] {
  win32::RegisterDeviceOpener(OpenDriverDevice);
  return true;
}();

}  // namespace

namespace setup {

void ScriptService(const std::string& name, const ServiceScript& script) {
  Locked l;
  l.m.services[Upper(name)].script = script;
  l.Commit();
}

void SetServiceState(const std::string& name, DWORD state) {
  Locked l;
  Enter(l.m.services[Upper(name)], state, GetTickCount64());
  l.Commit();
}

DWORD ServiceState(const std::string& name) {
  if (!Configured(name)) return 0;
  Locked l;
  auto it = l.m.services.find(Upper(name));
  if (it == l.m.services.end()) return SERVICE_STOPPED;
  Settle(it->second, GetTickCount64());
  return it->second.state;
}

void SetServiceManagerError(DWORD error) {
  Locked l;
  l.m.managerError = error;
  l.Commit();
}

std::vector<ServiceEvent> ServiceRecord() {
  Locked l;
  return l.m.record;
}

}  // namespace setup

SC_HANDLE OpenSCManagerA(LPCSTR machineName, LPCSTR databaseName, DWORD desiredAccess) {
  if (machineName != nullptr && machineName[0] != 0) {
    SetLastError(RPC_S_SERVER_UNAVAILABLE);
    return nullptr;
  }
  if (databaseName != nullptr && Upper(databaseName) != "SERVICESACTIVE") {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  {
    Locked l;
    if (l.m.managerError != 0) {
      SetLastError(l.m.managerError);
      return nullptr;
    }
  }
  if ((desiredAccess & ~kManagerReadAccess) != 0 && !setup::IsAdministrator()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return NewHandle(true, {}, desiredAccess);
}

SC_HANDLE OpenServiceA(SC_HANDLE manager, LPCSTR serviceName, DWORD desiredAccess) {
  if (!HandleOf(manager, true)) return nullptr;
  if (!ValidName(serviceName)) {
    SetLastError(serviceName == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_NAME);
    return nullptr;
  }
  if (!Configured(serviceName)) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  {
    Locked l;
    auto it = l.m.services.find(Upper(serviceName));
    if (it != l.m.services.end() && it->second.script.openError != 0) {
      SetLastError(it->second.script.openError);
      return nullptr;
    }
  }
  if ((desiredAccess & ~kServiceReadAccess) != 0 && !setup::IsAdministrator()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return NewHandle(false, serviceName, desiredAccess);
}

SC_HANDLE CreateServiceA(SC_HANDLE manager, LPCSTR serviceName, LPCSTR displayName, DWORD desiredAccess,
                         DWORD serviceType, DWORD startType, DWORD errorControl, LPCSTR binaryPathName,
                         LPCSTR loadOrderGroup, LPDWORD tagId, LPCSTR dependencies, LPCSTR serviceStartName,
                         LPCSTR) {
  auto m = HandleOf(manager, true);
  if (!m) return nullptr;
  if (!(m->access & SC_MANAGER_CREATE_SERVICE)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (!ValidName(serviceName)) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  if (binaryPathName == nullptr || binaryPathName[0] == 0 || startType > SERVICE_DISABLED ||
      errorControl > 3 || tagId != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (Configured(serviceName)) {
    SetLastError(ERROR_SERVICE_EXISTS);
    return nullptr;
  }
  {
    Locked l;
    auto it = l.m.services.find(Upper(serviceName));
    if (it != l.m.services.end() && it->second.script.createError != 0) {
      SetLastError(it->second.script.createError);
      return nullptr;
    }
  }
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, KeyOf(serviceName).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    SetLastError(ERROR_CANTWRITE);
    return nullptr;
  }
  const auto dword = [&](const char* name, DWORD value) {
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  };
  const auto text = [&](const char* name, DWORD type, const std::string& value) {
    RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(value.data()), static_cast<DWORD>(value.size()));
  };
  dword("Type", serviceType);
  dword("Start", startType);
  dword("ErrorControl", errorControl);
  text("ImagePath", REG_EXPAND_SZ, std::string(binaryPathName) + '\0');
  text("DisplayName", REG_SZ, std::string(displayName != nullptr ? displayName : serviceName) + '\0');
  if (loadOrderGroup != nullptr && loadOrderGroup[0] != 0) text("Group", REG_SZ, std::string(loadOrderGroup) + '\0');
  if (dependencies != nullptr && dependencies[0] != 0) {
    std::string list;
    for (const char* at = dependencies; *at != 0 && list.size() < 65536; at += std::strlen(at) + 1)
      list += std::string(at) + '\0';
    text("DependOnService", REG_MULTI_SZ, list + '\0');
  }
  if (serviceStartName != nullptr && serviceStartName[0] != 0)
    text("ObjectName", REG_SZ, std::string(serviceStartName) + '\0');
  RegCloseKey(key);
  {
    Locked l;
    RunState& r = l.m.services[Upper(serviceName)];
    Enter(r, SERVICE_STOPPED, GetTickCount64());
    Record(l.m, serviceName, "create");
    l.Commit();
  }
  return NewHandle(false, serviceName, desiredAccess);
}

BOOL DeleteService(SC_HANDLE service) {
  auto h = ServiceOf(service, DELETE);
  if (!h) return FALSE;
  if (RegDeleteTreeA(HKEY_LOCAL_MACHINE, KeyOf(h->name).c_str()) != ERROR_SUCCESS) return Fail(ERROR_CANTWRITE);
  Locked l;
  l.m.services.erase(Upper(h->name));
  l.m.drivers.erase(Upper(h->name));
  Record(l.m, h->name, "delete");
  l.Commit();
  return TRUE;
}

BOOL StartServiceA(SC_HANDLE service, DWORD, LPCSTR*) {
  auto h = ServiceOf(service, SERVICE_START);
  if (!h) return FALSE;
  const std::vector<Config> configs = AllConfigs();
  const Config* config = ConfigOf(configs, h->name);
  if (config != nullptr && config->start == SERVICE_DISABLED) return Fail(ERROR_SERVICE_DISABLED);
  Locked l;
  RunState& r = l.m.services[Upper(h->name)];
  const ULONGLONG now = GetTickCount64();
  Settle(r, now);
  if (r.state != SERVICE_STOPPED) return Fail(ERROR_SERVICE_ALREADY_RUNNING);
  if (r.script.startError != 0) return Fail(r.script.startError);
  if (IsDriver(config)) {
    // A kernel driver runs from its image, which must be there and be a driver image.
    const fs::path file = ImageFile(config->imagePath);
    if (file.string().find_first_of("|\n") != std::string::npos) return Fail(ERROR_INVALID_NAME);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return Fail(ERROR_FILE_NOT_FOUND);
    const setup::DriverImage* image = LoadImage(file);
    if (image == nullptr) return FALSE;
    l.m.drivers[Upper(h->name)] = {image->deviceName, file.string()};
  }
  Enter(r, SERVICE_START_PENDING, now);
  Record(l.m, h->name, "start");
  l.Commit();
  return TRUE;
}

BOOL ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status) {
  if (status == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (control != SERVICE_CONTROL_STOP && control != SERVICE_CONTROL_INTERROGATE) {
    if (!ServiceOf(service, 0)) return FALSE;
    return Fail(ERROR_INVALID_SERVICE_CONTROL);
  }
  auto h = ServiceOf(service, control == SERVICE_CONTROL_STOP ? SERVICE_STOP : SERVICE_INTERROGATE);
  if (!h) return FALSE;
  const std::vector<Config> configs = AllConfigs();
  Locked l;
  const ULONGLONG now = GetTickCount64();
  RunState& r = l.m.services[Upper(h->name)];
  Settle(r, now);
  if (r.state == SERVICE_STOPPED) return Fail(ERROR_SERVICE_NOT_ACTIVE);
  if (r.script.controlError != 0) return Fail(r.script.controlError);
  if (Pending(r.state)) return Fail(ERROR_SERVICE_CANNOT_ACCEPT_CTRL);
  if (control == SERVICE_CONTROL_STOP) {
    for (const Config* d : Dependents(configs, h->name)) {
      auto it = l.m.services.find(Upper(d->name));
      if (it == l.m.services.end()) continue;
      Settle(it->second, now);
      if (it->second.state != SERVICE_STOPPED) return Fail(ERROR_DEPENDENT_SERVICES_RUNNING);
    }
    Enter(r, SERVICE_STOP_PENDING, now);
    Record(l.m, h->name, "stop");
    l.Commit();
  }
  const SERVICE_STATUS_PROCESS s = StatusOf(r, ConfigOf(configs, h->name), now, Upper(h->name));
  std::memcpy(status, &s, sizeof *status);
  return TRUE;
}

BOOL QueryServiceStatusEx(SC_HANDLE service, SC_STATUS_TYPE infoLevel, LPBYTE buffer, DWORD bufferSize,
                          LPDWORD bytesNeeded) {
  auto h = ServiceOf(service, SERVICE_QUERY_STATUS);
  if (!h) return FALSE;
  if (infoLevel != SC_STATUS_PROCESS_INFO) return Fail(ERROR_INVALID_LEVEL);
  if (bytesNeeded == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *bytesNeeded = sizeof(SERVICE_STATUS_PROCESS);
  if (buffer == nullptr || bufferSize < sizeof(SERVICE_STATUS_PROCESS)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  const std::vector<Config> configs = AllConfigs();
  Locked l;
  RunState& r = l.m.services[Upper(h->name)];
  if (r.script.queryError != 0 && r.queries >= r.script.queriesBeforeError) return Fail(r.script.queryError);
  const ULONGLONG now = GetTickCount64();
  Settle(r, now);
  ++r.queries;
  l.Commit();
  const SERVICE_STATUS_PROCESS s = StatusOf(r, ConfigOf(configs, h->name), now, Upper(h->name));
  std::memcpy(buffer, &s, sizeof s);
  return TRUE;
}

BOOL EnumDependentServicesA(SC_HANDLE service, DWORD serviceState, LPENUM_SERVICE_STATUSA services,
                            DWORD bufferSize, LPDWORD bytesNeeded, LPDWORD servicesReturned) {
  auto h = ServiceOf(service, SERVICE_ENUMERATE_DEPENDENTS);
  if (!h) return FALSE;
  if (bytesNeeded == nullptr || servicesReturned == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (serviceState == 0 || (serviceState & ~SERVICE_STATE_ALL) != 0) return Fail(ERROR_INVALID_PARAMETER);
  *bytesNeeded = 0;
  *servicesReturned = 0;
  const std::vector<Config> configs = AllConfigs();
  struct Entry {
    const Config* config;
    SERVICE_STATUS_PROCESS status;
  };
  std::vector<Entry> list;
  {
    Locked l;
    auto self = l.m.services.find(Upper(h->name));
    if (self != l.m.services.end() && self->second.script.enumError != 0) return Fail(self->second.script.enumError);
    const ULONGLONG now = GetTickCount64();
    for (const Config* d : Dependents(configs, h->name)) {
      RunState r;
      auto it = l.m.services.find(Upper(d->name));
      if (it != l.m.services.end()) r = it->second;
      Settle(r, now);
      const bool active = r.state != SERVICE_STOPPED;
      if ((active && (serviceState & SERVICE_ACTIVE)) || (!active && (serviceState & SERVICE_INACTIVE)))
        list.push_back({d, StatusOf(r, d, now, Upper(d->name))});
    }
  }
  size_t needed = list.size() * sizeof(ENUM_SERVICE_STATUSA);
  for (const Entry& e : list) needed += e.config->name.size() + 1 + e.config->displayName.size() + 1;
  if (list.empty()) return TRUE;
  if (services == nullptr || bufferSize < needed) {
    *bytesNeeded = static_cast<DWORD>(needed);
    return Fail(ERROR_MORE_DATA);
  }
  char* text = reinterpret_cast<char*>(services) + list.size() * sizeof(ENUM_SERVICE_STATUSA);
  const auto put = [&](const std::string& s) {
    char* at = text;
    std::memcpy(text, s.c_str(), s.size() + 1);
    text += s.size() + 1;
    return at;
  };
  for (size_t i = 0; i < list.size(); ++i) {
    ENUM_SERVICE_STATUSA& out = services[i];
    out.lpServiceName = put(list[i].config->name);
    out.lpDisplayName = put(list[i].config->displayName);
    std::memcpy(&out.ServiceStatus, &list[i].status, sizeof out.ServiceStatus);
  }
  *servicesReturned = static_cast<DWORD>(list.size());
  return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE handle) {
  if (!win32::LookupHandleAs<ScHandle>(reinterpret_cast<HANDLE>(handle))) return Fail(ERROR_INVALID_HANDLE);
  return CloseHandle(reinterpret_cast<HANDLE>(handle));
}
