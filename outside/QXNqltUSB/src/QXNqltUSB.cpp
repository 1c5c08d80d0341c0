// The USB access library: units are the USB scanner ports, commands travel as bulk blocks.
#include "win32/types.h"
#define QXNUSB_API PELMO_EXPORT
#include "QXNqltUSB.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "usbscan/ports.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/registry.h"

namespace {

constexpr DWORD kCommandBlockSize = 31;
constexpr DWORD kCommandBlockCdbOffset = 19;
constexpr LONG kMaxCdb = 12;
constexpr DWORD kStatusBlockSize = 13;
constexpr DWORD kStatusOffset = 9;
constexpr BYTE kStatusGood = 0x00;
constexpr BYTE kStatusCheckCondition = 0x02;
constexpr DWORD kSenseSize = 18;
constexpr LONG kMaxInquiry = 255;
// Handles count up from here, so that no handle is 0 or -1 and a stale one is not reused soon.
constexpr LONG kFirstHandle = 0x51580001;

struct Unit {
  HANDLE port = INVALID_HANDLE_VALUE;
  BYTE sense[kSenseSize] = {};
  bool senseRead = true;  // false when the last failed command's sense could not be read
};

struct Library {
  std::mutex lock;
  std::map<LONG, Unit> units;
  LONG nextHandle = kFirstHandle;
  QXNUSB_FAULTS faults{};
};

// The module's own state, gone when the module is unloaded.
Library& library() {
  static Library l;
  return l;
}

DWORD RegistryFault(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kQxnUsbFaultKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD value = 0, type = 0, size = sizeof value;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    value = 0;
  RegCloseKey(key);
  return value;
}

// The test's faults and the registry's together.
QXNUSB_FAULTS Faults() {
  QXNUSB_FAULTS f;
  {
    Library& l = library();
    std::lock_guard<std::mutex> g(l.lock);
    f = l.faults;
  }
  if (!f.failOpenUnit) f.failOpenUnit = static_cast<LONG>(RegistryFault(u"FailOpenUnit"));
  if (!f.failInquiry) f.failInquiry = RegistryFault(u"FailInquiry") != 0;
  if (!f.failSense) f.failSense = RegistryFault(u"FailSense") != 0;
  return f;
}

// The number at the end of a port's name, for port order ("usbscan2" before "usbscan10").
unsigned long PortNumber(const std::u16string& name) {
  size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= u'0' && name[digits - 1] <= u'9') --digits;
  unsigned long n = 0;
  for (size_t i = digits; i < name.size() && n < 100000000; ++i) n = n * 10 + (name[i] - u'0');
  return n;
}

// The USB scanner ports the system knows, in port order, as device names.
std::vector<std::u16string> UsbPorts() {
  std::vector<std::u16string> names;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, usbscan::kPortsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
  constexpr DWORD kMaxPorts = 1024;
  for (DWORD i = 0; i < kMaxPorts; ++i) {
    char16_t name[256];
    DWORD size = sizeof name / sizeof name[0];
    if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    std::u16string port(name, size);
    if (usbscan::IsUsbPortName(port)) names.push_back(port);
  }
  RegCloseKey(key);
  std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
    const unsigned long na = PortNumber(a), nb = PortNumber(b);
    return na != nb ? na < nb : a < b;
  });
  for (std::u16string& n : names) n = u"\\\\.\\" + n;
  return names;
}

bool WriteAll(HANDLE port, const BYTE* data, DWORD length) {
  DWORD written = 0;
  return WriteFile(port, data, length, &written, nullptr) && written == length;
}

// One command over the bulk pipes; false when the exchange broke down (no status block).
bool Exchange(HANDLE port, const BYTE* cdb, LONG cdbLength, BYTE* data, DWORD length, LONG direction, BYTE* status) {
  BYTE block[kCommandBlockSize] = {'Q', 'X', 'N', 'C'};
  std::memcpy(block + kCommandBlockCdbOffset, cdb, static_cast<size_t>(cdbLength));
  if (!WriteAll(port, block, sizeof block)) return false;
  if (length && direction == QXNUSB_DIR_OUT && !WriteAll(port, data, length)) return false;
  if (length && direction == QXNUSB_DIR_IN) {
    // The device may send less than asked for; the rest of the buffer stays zero.
    std::memset(data, 0, length);
    DWORD got = 0;
    if (!ReadFile(port, data, length, &got, nullptr)) return false;
  }
  BYTE reply[kStatusBlockSize] = {};
  DWORD got = 0;
  if (!ReadFile(port, reply, sizeof reply, &got, nullptr) || got != sizeof reply || std::memcmp(reply, "QXNS", 4) != 0)
    return false;
  *status = reply[kStatusOffset];
  return true;
}

// The unit behind a handle, copied out so that no lock is held during I/O (a handle is used by
// one thread at a time, as the tools do).
bool FindPort(LONG handle, HANDLE* port) {
  Library& l = library();
  std::lock_guard<std::mutex> g(l.lock);
  auto it = l.units.find(handle);
  if (it == l.units.end()) return false;
  *port = it->second.port;
  return true;
}

void KeepSense(LONG handle, const BYTE* sense, bool read) {
  Library& l = library();
  std::lock_guard<std::mutex> g(l.lock);
  auto it = l.units.find(handle);
  if (it == l.units.end()) return;
  std::memcpy(it->second.sense, sense, kSenseSize);
  it->second.senseRead = read;
}

LONG Command(LONG handle, const BYTE* cdb, LONG cdbLength, BYTE* data, DWORD length, LONG direction) {
  HANDLE port = INVALID_HANDLE_VALUE;
  if (!FindPort(handle, &port)) return 0;
  const BYTE none[kSenseSize] = {};
  if (!cdb || cdbLength < 1 || cdbLength > kMaxCdb || (length && !data) ||
      (direction != QXNUSB_DIR_NONE && direction != QXNUSB_DIR_IN && direction != QXNUSB_DIR_OUT)) {
    KeepSense(handle, none, true);
    return 0;
  }
  if (direction == QXNUSB_DIR_NONE) length = 0;
  BYTE status = 0;
  if (!Exchange(port, cdb, cdbLength, data, length, direction, &status)) {
    // Nothing came back to ask for sense.
    KeepSense(handle, none, false);
    return 0;
  }
  if (status == kStatusGood) {
    KeepSense(handle, none, true);
    return 1;
  }
  if (status != kStatusCheckCondition) {
    KeepSense(handle, none, true);  // busy: the command was not carried out, no sense
    return 0;
  }
  // A check condition: REQUEST SENSE at once, before anything else can change the sense.
  BYTE sense[kSenseSize] = {};
  const BYTE requestSense[6] = {0x03, 0, 0, 0, static_cast<BYTE>(kSenseSize), 0};
  BYTE senseStatus = 0xFF;
  const bool read = !Faults().failSense &&
                    Exchange(port, requestSense, sizeof requestSense, sense, kSenseSize, QXNUSB_DIR_IN, &senseStatus) &&
                    senseStatus == kStatusGood;
  if (!read) std::memset(sense, 0, sizeof sense);
  KeepSense(handle, sense, read);
  return 0;
}

}  // namespace

extern "C" {

LONG QXNUSB_GetNumUnits(void) { return static_cast<LONG>(UsbPorts().size()); }

LONG QXNUSB_OpenDevice(LONG unit) {
  const std::vector<std::u16string> ports = UsbPorts();
  if (unit < 0 || static_cast<size_t>(unit) >= ports.size()) return QXNUSB_INVALID_HANDLE;
  if (Faults().failOpenUnit == unit + 1) return QXNUSB_INVALID_HANDLE;
  usbscan::InstallPortOpener();
  HANDLE port = CreateFileW(ports[static_cast<size_t>(unit)].c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE || port == nullptr) return QXNUSB_INVALID_HANDLE;
  Library& l = library();
  std::lock_guard<std::mutex> g(l.lock);
  LONG handle = l.nextHandle;
  // Past the largest number the count starts again, never at 0 or -1 nor on an open handle.
  while (handle == 0 || handle == QXNUSB_INVALID_HANDLE || l.units.count(handle))
    handle = handle == 0x7FFFFFFF ? kFirstHandle : handle + 1;
  l.nextHandle = handle == 0x7FFFFFFF ? kFirstHandle : handle + 1;
  l.units[handle].port = port;
  return handle;
}

LONG QXNUSB_Inquiry(LONG handle, BYTE* buffer, LONG length) {
  if (!buffer || length < 1) return 0;
  std::memset(buffer, 0, static_cast<size_t>(length));
  HANDLE port = INVALID_HANDLE_VALUE;
  if (!FindPort(handle, &port) || Faults().failInquiry) return 0;
  const LONG asked = std::min(length, kMaxInquiry);
  const BYTE cdb[6] = {0x12, 0, 0, 0, static_cast<BYTE>(asked), 0};
  return Command(handle, cdb, sizeof cdb, buffer, static_cast<DWORD>(asked), QXNUSB_DIR_IN);
}

LONG QXNUSB_CloseDevice(LONG handle) {
  HANDLE port = INVALID_HANDLE_VALUE;
  {
    Library& l = library();
    std::lock_guard<std::mutex> g(l.lock);
    auto it = l.units.find(handle);
    if (it == l.units.end()) return 0;
    port = it->second.port;
    l.units.erase(it);
  }
  CloseHandle(port);
  return 1;
}

LONG QXNUSB_DoSCSICommand(LONG handle, const BYTE* cdb, LONG cdbLength, BYTE* data, DWORD length,
                                       LONG direction) {
  return Command(handle, cdb, cdbLength, data, length, direction);
}

LONG QXNUSB_GetLastSenseInfo(LONG handle, BYTE* sense, LONG length) {
  if (!sense || length < 1) return 0;
  Library& l = library();
  std::lock_guard<std::mutex> g(l.lock);
  auto it = l.units.find(handle);
  if (it == l.units.end() || !it->second.senseRead) return 0;
  std::memcpy(sense, it->second.sense, std::min<size_t>(static_cast<size_t>(length), kSenseSize));
  return 1;
}

void QXNUSB_SetFaults(const QXNUSB_FAULTS* faults) {
  Library& l = library();
  std::lock_guard<std::mutex> g(l.lock);
  l.faults = faults ? *faults : QXNUSB_FAULTS{};
}

}  // extern "C"
