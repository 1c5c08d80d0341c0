// The device tree of the system root and the device installation calls over it: the
// configuration manager, the Plug and Play driver update and the INF pre-installation.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "setup/cfgmgr32.h"
#include "setup/machine.h"
#include "setup/newdev.h"
#include "setup/setupapi.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/modules.h"
#include "win32/root.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_lock;

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

struct Tree {
  std::vector<setup::Device> devices;  // a device's DEVINST is its index + 2; the root is 1
  setup::Answers answers;
};

fs::path TreeFile() { return win32::SystemRoot() / "setup" / "devices.txt"; }

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    size_t end = line.find(separator, at);
    parts.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return parts;
    at = end + 1;
  }
}

// One line per device: device|instance|parent|plugged|node|hwkey|ids;...|driver
// and one line of answers: answers|reboot|reenumerate|copyoeminf|deletekey
Tree Load() {
  Tree t;
  std::ifstream in(TreeFile());
  std::string line;
  while (std::getline(in, line)) {
    auto f = Split(line, '|');
    if (f[0] == "device" && f.size() == 8) {
      setup::Device d;
      d.instanceId = f[1];
      d.parent = f[2];
      d.pluggedIn = f[3] == "1";
      d.hasNode = f[4] == "1";
      d.hasHardwareKey = f[5] == "1";
      if (!f[6].empty()) d.hardwareIds = Split(f[6], ';');
      d.driverInf = f[7];
      t.devices.push_back(d);
    } else if (f[0] == "answers" && f.size() == 5) {
      t.answers.updateNeedsReboot = f[1] == "1";
      t.answers.reenumerate = static_cast<CONFIGRET>(std::stoul(f[2]));
      t.answers.copyOemInfError = static_cast<DWORD>(std::stoul(f[3]));
      t.answers.deleteKey = static_cast<CONFIGRET>(std::stoul(f[4]));
    }
  }
  return t;
}

void Save(const Tree& t) {
  std::error_code ec;
  fs::create_directories(TreeFile().parent_path(), ec);
  std::ostringstream out;
  for (const setup::Device& d : t.devices) {
    std::string ids;
    for (const std::string& id : d.hardwareIds) ids += (ids.empty() ? "" : ";") + id;
    out << "device|" << d.instanceId << '|' << d.parent << '|' << d.pluggedIn << '|' << d.hasNode << '|'
        << d.hasHardwareKey << '|' << ids << '|' << d.driverInf << '\n';
  }
  out << "answers|" << t.answers.updateNeedsReboot << '|' << t.answers.reenumerate << '|' << t.answers.copyOemInfError
      << '|' << t.answers.deleteKey << '\n';
  fs::path temp = TreeFile();
  temp += ".new";
  {
    std::ofstream file(temp, std::ios::trunc);
    file << out.str();
  }
  fs::rename(temp, TreeFile(), ec);
}

constexpr DEVINST kRoot = 1;

// The device of a DEVINST, or null (the root has no record).
setup::Device* DeviceOf(Tree& t, DEVINST devinst) {
  if (devinst < 2 || devinst - 2 >= t.devices.size()) return nullptr;
  return &t.devices[devinst - 2];
}

DEVINST InstanceOf(const Tree& t, const std::string& id) {
  if (SameText(id, setup::kRootInstance)) return kRoot;
  for (size_t i = 0; i < t.devices.size(); ++i)
    if (SameText(t.devices[i].instanceId, id)) return static_cast<DEVINST>(i + 2);
  return 0;
}

// Whether the device lies below the node (at any depth).
bool Below(const Tree& t, const setup::Device& d, DEVINST node) {
  if (node == kRoot) return true;
  std::string parent = d.parent;
  for (size_t depth = 0; depth <= t.devices.size() && !parent.empty(); ++depth) {
    DEVINST p = InstanceOf(t, parent);
    if (p == node) return true;
    if (p < 2) return false;
    parent = t.devices[p - 2].parent;
  }
  return false;
}

bool Live(const setup::Device& d) { return d.hasNode && d.pluggedIn; }

}  // namespace

namespace setup {

void AddDevice(const Device& device) {
  std::lock_guard<std::mutex> g(g_lock);
  Tree t = Load();
  DEVINST existing = InstanceOf(t, device.instanceId);
  if (existing >= 2) t.devices[existing - 2] = device;
  else t.devices.push_back(device);
  Save(t);
}

std::vector<Device> Devices() {
  std::lock_guard<std::mutex> g(g_lock);
  return Load().devices;
}

bool FindDevice(const std::string& instanceId, Device* out) {
  std::lock_guard<std::mutex> g(g_lock);
  Tree t = Load();
  DEVINST d = InstanceOf(t, instanceId);
  if (d < 2) return false;
  if (out != nullptr) *out = t.devices[d - 2];
  return true;
}

void SetAnswers(const Answers& answers) {
  std::lock_guard<std::mutex> g(g_lock);
  Tree t = Load();
  t.answers = answers;
  Save(t);
}

Answers GetAnswers() {
  std::lock_guard<std::mutex> g(g_lock);
  return Load().answers;
}

}  // namespace setup

CONFIGRET CM_Get_Device_ID_List_SizeA(PULONG length, PCSTR filter, ULONG flags) {
  if (length == nullptr) return CR_INVALID_POINTER;
  std::vector<char> probe(1 << 16);
  *length = 1;
  CONFIGRET r = CM_Get_Device_ID_ListA(filter, probe.data(), static_cast<ULONG>(probe.size()), flags);
  if (r != CR_SUCCESS) return r;
  ULONG at = 0;
  while (at < probe.size() && probe[at] != 0) at += static_cast<ULONG>(std::strlen(&probe[at]) + 1);
  *length = at + 1;
  return CR_SUCCESS;
}

CONFIGRET CM_Get_Device_ID_ListA(PCSTR filter, PCHAR buffer, ULONG length, ULONG flags) {
  if (buffer == nullptr || length == 0) return CR_INVALID_POINTER;
  if (flags & ~CM_GETIDLIST_FILTER_ENUMERATOR) return CR_INVALID_FLAG;
  std::lock_guard<std::mutex> g(g_lock);
  const Tree t = Load();
  std::string list;
  const std::string want = (flags & CM_GETIDLIST_FILTER_ENUMERATOR) && filter != nullptr ? filter : "";
  for (const setup::Device& d : t.devices) {
    const std::string& id = d.instanceId;
    bool below = want.empty() || SameText(id, want) ||
                 (id.size() > want.size() && id[want.size()] == '\\' && SameText(id.substr(0, want.size()), want));
    if (below) list += id + '\0';
  }
  list += '\0';
  if (list.size() > length) {
    buffer[0] = 0;
    return CR_BUFFER_SMALL;
  }
  std::memcpy(buffer, list.data(), list.size());
  return CR_SUCCESS;
}

CONFIGRET CM_Locate_DevNodeA(PDEVINST devinst, DEVINSTID_A id, ULONG flags) {
  if (devinst == nullptr) return CR_INVALID_POINTER;
  if (flags & ~CM_LOCATE_DEVNODE_PHANTOM) return CR_INVALID_FLAG;
  *devinst = 0;
  if (id == nullptr || id[0] == 0) {
    *devinst = kRoot;
    return CR_SUCCESS;
  }
  std::lock_guard<std::mutex> g(g_lock);
  Tree t = Load();
  DEVINST d = InstanceOf(t, id);
  if (d == kRoot) {
    *devinst = kRoot;
    return CR_SUCCESS;
  }
  setup::Device* device = DeviceOf(t, d);
  if (device == nullptr || (!Live(*device) && !(flags & CM_LOCATE_DEVNODE_PHANTOM))) return CR_NO_SUCH_DEVNODE;
  *devinst = d;
  return CR_SUCCESS;
}

CONFIGRET CM_Get_Parent(PDEVINST parent, DEVINST devinst, ULONG) {
  if (parent == nullptr) return CR_INVALID_POINTER;
  *parent = 0;
  std::lock_guard<std::mutex> g(g_lock);
  Tree t = Load();
  setup::Device* d = DeviceOf(t, devinst);
  if (d == nullptr) return devinst == kRoot ? CR_NO_SUCH_DEVNODE : CR_INVALID_DEVNODE;
  DEVINST p = d->parent.empty() ? kRoot : InstanceOf(t, d->parent);
  if (p == 0) return CR_NO_SUCH_DEVNODE;
  *parent = p;
  return CR_SUCCESS;
}

CONFIGRET CM_Get_Device_IDA(DEVINST devinst, PCHAR buffer, ULONG length, ULONG) {
  if (buffer == nullptr) return CR_INVALID_POINTER;
  std::lock_guard<std::mutex> g(g_lock);
  Tree t = Load();
  const setup::Device* d = DeviceOf(t, devinst);
  if (d == nullptr && devinst != kRoot) return CR_INVALID_DEVNODE;
  const std::string id = d != nullptr ? d->instanceId : setup::kRootInstance;
  if (id.size() + 1 > length) return CR_BUFFER_SMALL;
  std::memcpy(buffer, id.c_str(), id.size() + 1);
  return CR_SUCCESS;
}

CONFIGRET CM_Delete_DevNode_Key(DEVNODE devnode, ULONG, ULONG flags) {
  std::lock_guard<std::mutex> g(g_lock);
  Tree t = Load();
  setup::Device* d = DeviceOf(t, devnode);
  if (d == nullptr) return CR_INVALID_DEVNODE;
  if (t.answers.deleteKey != CR_SUCCESS) return t.answers.deleteKey;
  if (flags & CM_REGISTRY_SOFTWARE) {
    if (d->driverInf.empty()) return CR_NO_SUCH_REGISTRY_KEY;
    d->driverInf.clear();
  } else {
    if (!d->hasHardwareKey) return CR_NO_SUCH_REGISTRY_KEY;
    d->hasHardwareKey = false;
  }
  Save(t);
  return CR_SUCCESS;
}

CONFIGRET CM_Remove_SubTree(DEVINST devinst, ULONG) {
  std::lock_guard<std::mutex> g(g_lock);
  Tree t = Load();
  setup::Device* d = DeviceOf(t, devinst);
  if (d == nullptr) return devinst == kRoot ? CR_REMOVE_VETOED : CR_INVALID_DEVNODE;
  if (!Live(*d)) return CR_NO_SUCH_DEVNODE;
  for (setup::Device& other : t.devices)
    if (&other == d || Below(t, other, devinst)) other.hasNode = false;
  Save(t);
  return CR_SUCCESS;
}

CONFIGRET CM_Reenumerate_DevNode(DEVINST devinst, ULONG) {
  std::lock_guard<std::mutex> g(g_lock);
  Tree t = Load();
  setup::Device* d = DeviceOf(t, devinst);
  if (devinst != kRoot && (d == nullptr || !Live(*d))) return CR_INVALID_DEVNODE;
  if (t.answers.reenumerate != CR_SUCCESS) return t.answers.reenumerate;
  for (setup::Device& other : t.devices)
    if (other.pluggedIn && Below(t, other, devinst)) {
      other.hasNode = true;
      other.hasHardwareKey = true;
    }
  Save(t);
  return CR_SUCCESS;
}

CONFIGRET CM_Get_DevNode_Status(PULONG status, PULONG problem, DEVINST devinst, ULONG) {
  if (status == nullptr || problem == nullptr) return CR_INVALID_POINTER;
  *status = 0;
  *problem = 0;
  if (devinst == kRoot) {
    *status = DN_DRIVER_LOADED | DN_STARTED;
    return CR_SUCCESS;
  }
  std::lock_guard<std::mutex> g(g_lock);
  Tree t = Load();
  const setup::Device* d = DeviceOf(t, devinst);
  if (d == nullptr) return CR_INVALID_DEVNODE;
  if (!Live(*d)) return CR_NO_SUCH_DEVNODE;
  if (d->driverInf.empty()) {
    *status = DN_HAS_PROBLEM;
    *problem = CM_PROB_NOT_CONFIGURED;
  } else {
    *status = DN_DRIVER_LOADED | DN_STARTED;
  }
  return CR_SUCCESS;
}

BOOL UpdateDriverForPlugAndPlayDevicesA(HWND, LPCSTR hardwareId, LPCSTR fullInfPath, DWORD installFlags,
                                        PBOOL reboot) {
  if (hardwareId == nullptr || hardwareId[0] == 0 || fullInfPath == nullptr ||
      (installFlags & ~(INSTALLFLAG_FORCE | INSTALLFLAG_READONLY | INSTALLFLAG_NONINTERACTIVE))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (reboot != nullptr) *reboot = FALSE;
  const DWORD attributes = GetFileAttributesA(fullInfPath);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(g_lock);
  Tree t = Load();
  bool any = false;
  for (setup::Device& d : t.devices) {
    if (!Live(d)) continue;
    if (std::none_of(d.hardwareIds.begin(), d.hardwareIds.end(),
                     [&](const std::string& id) { return SameText(id, hardwareId); }))
      continue;
    d.driverInf = fullInfPath;
    any = true;
  }
  if (!any) {
    SetLastError(ERROR_NO_SUCH_DEVINST);
    return FALSE;
  }
  Save(t);
  if (reboot != nullptr) *reboot = t.answers.updateNeedsReboot ? TRUE : FALSE;
  return TRUE;
}

namespace {

std::string ReadAll(const fs::path& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = static_cast<bool>(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

BOOL SetupCopyOEMInfA(PCSTR sourceInf, PCSTR, DWORD mediaType, DWORD, PSTR destination, DWORD destinationSize,
                      PDWORD requiredSize, PSTR* destinationFileName) {
  if (sourceInf == nullptr || mediaType > SPOST_URL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const setup::Answers answers = setup::GetAnswers();
  if (answers.copyOemInfError != 0) {
    SetLastError(answers.copyOemInfError);
    return FALSE;
  }
  bool ok = false;
  const std::string bytes = ReadAll(win32::MapPath(std::string_view(sourceInf)), &ok);
  if (!ok) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string folder = std::string(windows) + "\\Inf";
  CreateDirectoryA(folder.c_str(), nullptr);
  std::string target;
  for (int n = 0; n < 10000 && target.empty(); ++n) {
    std::string candidate = folder + "\\oem" + std::to_string(n) + ".inf";
    bool exists = false;
    std::string there = ReadAll(win32::MapPath(std::string_view(candidate)), &exists);
    if (!exists || there == bytes) target = candidate;
  }
  if (target.empty()) {
    SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  if (requiredSize != nullptr) *requiredSize = static_cast<DWORD>(target.size() + 1);
  if (destination != nullptr && destinationSize < target.size() + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::ofstream out(win32::MapPath(std::string_view(target)), std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  if (destination != nullptr) {
    std::memcpy(destination, target.c_str(), target.size() + 1);
    if (destinationFileName != nullptr) *destinationFileName = destination + target.rfind('\\') + 1;
  }
  return TRUE;
}

namespace setup {

void InstallModules(bool newdev, bool setupapi) {
  if (newdev)
    win32::RegisterBuiltinModule(
        "newdev", {{"UpdateDriverForPlugAndPlayDevicesA", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&UpdateDriverForPlugAndPlayDevicesA))}});
  else
    win32::UnregisterBuiltinModule("newdev");
  if (setupapi)
    win32::RegisterBuiltinModule("setupapi", {{"SetupCopyOEMInfA", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&SetupCopyOEMInfA))}});
  else
    win32::UnregisterBuiltinModule("setupapi");
}

}  // namespace setup

namespace {
// The stand-in modules are there as soon as the layer is loaded, as on a real system.
const bool g_modulesInstalled = [] {
  setup::InstallModules(true, true);
  return true;
}();
}  // namespace
