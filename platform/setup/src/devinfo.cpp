// Device information sets: process-local lists of devices of the tree, each element with its
// device install parameters.
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "setup/cfgmgr32.h"
#include "setup/devinfo.h"
#include "setup/machine.h"
#include "setup/setupapi.h"
#include "win32/errors.h"

namespace {

struct Element {
  std::string instanceId;
  DEVINST devinst = 0;
  SP_DEVINSTALL_PARAMS_A params{};
};

struct Set {
  GUID classGuid{};
  HWND parent = nullptr;
  SP_DEVINSTALL_PARAMS_A params{};
  std::vector<Element> elements;
};

struct Sets {
  std::mutex m;
  std::map<uintptr_t, Set> sets;
  uintptr_t next = 0x5E700;  // set handles are counted from here, so no small number is a set
  DWORD readError = 0;
  DWORD writes = 0;
};
Sets& All() {
  static Sets* sets = new Sets;
  return *sets;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

SP_DEVINSTALL_PARAMS_A FreshParams() {
  SP_DEVINSTALL_PARAMS_A p{};
  p.cbSize = sizeof p;
  return p;
}

// The set of a handle (with the lock held), or null with ERROR_INVALID_HANDLE.
Set* SetOf(HDEVINFO handle) {
  auto it = All().sets.find(reinterpret_cast<uintptr_t>(handle));
  if (it == All().sets.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &it->second;
}

// The element a caller's record names: its index is kept in Reserved and its node must agree.
Element* ElementOf(Set& set, PSP_DEVINFO_DATA data) {
  if (data->cbSize != sizeof(SP_DEVINFO_DATA)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return nullptr;
  }
  if (data->Reserved == 0 || data->Reserved > set.elements.size() ||
      set.elements[data->Reserved - 1].devinst != data->DevInst) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return &set.elements[data->Reserved - 1];
}

void Describe(const Set& set, size_t index, PSP_DEVINFO_DATA data) {
  data->ClassGuid = set.classGuid;
  data->DevInst = set.elements[index].devinst;
  data->Reserved = index + 1;
}

// The parameters a caller names: an element's, or the set's for a null element.
SP_DEVINSTALL_PARAMS_A* ParamsOf(HDEVINFO handle, PSP_DEVINFO_DATA data, PSP_DEVINSTALL_PARAMS_A params) {
  Set* set = SetOf(handle);
  if (set == nullptr) return nullptr;
  if (params == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (params->cbSize != sizeof(SP_DEVINSTALL_PARAMS_A)) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return nullptr;
  }
  if (data == nullptr) return &set->params;
  Element* element = ElementOf(*set, data);
  return element != nullptr ? &element->params : nullptr;
}

}  // namespace

HDEVINFO SetupDiCreateDeviceInfoList(const GUID* classGuid, HWND parent) {
  std::lock_guard<std::mutex> g(All().m);
  Set set;
  if (classGuid != nullptr) set.classGuid = *classGuid;
  set.parent = parent;
  set.params = FreshParams();
  set.params.hwndParent = parent;
  const uintptr_t handle = All().next++;
  All().sets[handle] = set;
  return reinterpret_cast<HDEVINFO>(handle);
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
  std::lock_guard<std::mutex> g(All().m);
  if (All().sets.erase(reinterpret_cast<uintptr_t>(set)) == 0) return Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}

BOOL SetupDiOpenDeviceInfoA(HDEVINFO handle, PCSTR instanceId, HWND, DWORD flags, PSP_DEVINFO_DATA element) {
  if (instanceId == nullptr || (flags & ~(DIOD_INHERIT_CLASSDRVS | DIOD_CANCEL_REMOVE)) != 0)
    return Fail(ERROR_INVALID_PARAMETER);
  if (element != nullptr && element->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
  // The tree first: the configuration manager takes its own lock.
  setup::Device device;
  DEVINST devinst = 0;
  if (!setup::FindDevice(instanceId, &device) ||
      CM_Locate_DevNodeA(&devinst, device.instanceId.data(), CM_LOCATE_DEVNODE_PHANTOM) != CR_SUCCESS)
    return Fail(ERROR_NO_SUCH_DEVINST);
  std::lock_guard<std::mutex> g(All().m);
  Set* set = SetOf(handle);
  if (set == nullptr) return FALSE;
  size_t index = 0;
  while (index < set->elements.size() && set->elements[index].devinst != devinst) ++index;
  if (index == set->elements.size()) {
    Element e;
    e.instanceId = device.instanceId;
    e.devinst = devinst;
    e.params = FreshParams();
    e.params.hwndParent = set->parent;
    set->elements.push_back(e);
  }
  if (element != nullptr) Describe(*set, index, element);
  return TRUE;
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO handle, DWORD index, PSP_DEVINFO_DATA element) {
  std::lock_guard<std::mutex> g(All().m);
  Set* set = SetOf(handle);
  if (set == nullptr) return FALSE;
  if (element == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (element->cbSize != sizeof(SP_DEVINFO_DATA)) return Fail(ERROR_INVALID_USER_BUFFER);
  if (index >= set->elements.size()) return Fail(ERROR_NO_MORE_ITEMS);
  Describe(*set, index, element);
  return TRUE;
}

BOOL SetupDiGetDeviceInstanceIdA(HDEVINFO handle, PSP_DEVINFO_DATA data, PSTR buffer, DWORD size, PDWORD required) {
  std::lock_guard<std::mutex> g(All().m);
  Set* set = SetOf(handle);
  if (set == nullptr) return FALSE;
  if (data == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const Element* element = ElementOf(*set, data);
  if (element == nullptr) return FALSE;
  const DWORD needed = static_cast<DWORD>(element->instanceId.size() + 1);
  if (required != nullptr) *required = needed;
  if (buffer == nullptr || size < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, element->instanceId.c_str(), needed);
  return TRUE;
}

BOOL SetupDiGetDeviceInstallParamsA(HDEVINFO set, PSP_DEVINFO_DATA element, PSP_DEVINSTALL_PARAMS_A params) {
  std::lock_guard<std::mutex> g(All().m);
  const SP_DEVINSTALL_PARAMS_A* kept = ParamsOf(set, element, params);
  if (kept == nullptr) return FALSE;
  if (All().readError != 0) return Fail(All().readError);
  *params = *kept;
  return TRUE;
}

BOOL SetupDiSetDeviceInstallParamsA(HDEVINFO set, PSP_DEVINFO_DATA element, PSP_DEVINSTALL_PARAMS_A params) {
  std::lock_guard<std::mutex> g(All().m);
  SP_DEVINSTALL_PARAMS_A* kept = ParamsOf(set, element, params);
  if (kept == nullptr) return FALSE;
  if (std::memchr(params->DriverPath, 0, sizeof params->DriverPath) == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *kept = *params;
  ++All().writes;
  return TRUE;
}

namespace setup {

void SetInstallParamsReadError(DWORD error) {
  std::lock_guard<std::mutex> g(All().m);
  All().readError = error;
}

DWORD InstallParamsWrites() {
  std::lock_guard<std::mutex> g(All().m);
  return All().writes;
}

}  // namespace setup
