// What stands behind a port: the backends that answer a port's I/O, and the ports key that
// names a port's backend. A driver never includes this; the programs that put a device behind a
// port (set-up tools, tests, fuzzers) and the backends themselves do.
//
// A port's key, HKEY_LOCAL_MACHINE\SOFTWARE\Pelmo Platform\Ports\<name without "\\.\">, holds:
//   "Backend"  REG_SZ  the backend's name ("emulator": the in-process scanner emulator, the
//                      default; "daemon": the emulator daemon; or any registered name)
//   "Module"   REG_SZ  optional: the module that registers the backend when no part of the
//                      process has; without it "emulator" and "daemon" come from
//                      kEmulatorModule
//   other      REG_SZ  settings of the backend ("Socket": the daemon's Unix socket)
//   "Sheets"   REG_DWORD  the sheets in the in-process emulator's feeder (backend "emulator")
// Opening a port looks the backend up among those registered in the process; when it is not
// there, the port's module is loaded (LoadLibrary) and its kRegisterBackendsEntry export is
// called, which registers its backends through RegisterPortBackend.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win32/types.h"

namespace usbscan {

// The outcome of one bulk transfer.
enum class IoStatus : uint8_t {
  Done,            // the transfer moved `transferred` bytes
  NothingPending,  // a read found nothing to send: it waits until the host gives up or cancels
  Gone,            // the device has vanished
};
struct IoResult {
  IoStatus status = IoStatus::Done;
  uint32_t transferred = 0;
};

// SCSI status bytes a pass-through command ends with.
inline constexpr uint8_t kScsiStatusGood = 0x00;
inline constexpr uint8_t kScsiStatusCheckCondition = 0x02;
inline constexpr uint8_t kScsiStatusBusy = 0x08;
inline constexpr size_t kSenseSize = 18;

// The outcome of one pass-through command.
struct ScsiResult {
  bool gone = false;  // the device has vanished
  uint8_t status = kScsiStatusGood;
  uint32_t transferred = 0;                          // bytes of the data phase moved
  std::optional<std::array<uint8_t, kSenseSize>> sense;  // autosense data after a check condition
};

// The device behind one open port handle. The handle calls it one request at a time.
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  // A write to the bulk-out pipe (USB ports).
  virtual IoResult BulkWrite(std::span<const uint8_t> data) = 0;
  // A read from the bulk-in pipe (USB ports); NothingPending leaves an overlapped read waiting
  // until a later write gives the device something to say.
  virtual IoResult BulkRead(std::span<uint8_t> buffer) = 0;
  // One pass-through command (SCSI ports): `buffer` holds `length` bytes, read from with the
  // out-phase and written to with the in-phase; `autosense` asks for the sense of a check
  // condition in the result.
  virtual ScsiResult Scsi(std::span<const uint8_t> cdb, bool dataIn, uint8_t* buffer, uint32_t length,
                          bool autosense) = 0;
};

// The port being opened, as its backend sees it.
struct PortInfo {
  std::u16string name;  // as opened, "\\.\Usbscan0"
  std::u16string key;   // the key's name, lower case: "usbscan0"
  bool usb = false;     // bulk pipes; pass-through otherwise
  std::vector<std::pair<std::u16string, std::u16string>> values;  // the key's string values
  // A string value of the key by name (any case); empty when absent.
  std::u16string Value(std::u16string_view name) const;
};

// A kind of device behind ports. Open is called for every CreateFile on a port whose key names
// the backend, from any thread.
class PortBackend {
 public:
  virtual ~PortBackend() = default;
  // The device for one open handle; nullptr when nothing answers there (the open then fails
  // with ERROR_FILE_NOT_FOUND).
  virtual std::unique_ptr<PortDevice> Open(const PortInfo& port) = 0;
};

// Makes a backend known to every port of this process under a name (any case), replacing the
// one registered before under that name. Unregistering makes later opens look for the module.
void RegisterPortBackend(std::u16string_view name, std::shared_ptr<PortBackend> backend);
void UnregisterPortBackend(std::u16string_view name);

// The module that registers the "emulator" and "daemon" backends, and the name of the function
// every backend module exports: extern "C" BOOL PelmoRegisterPortBackends(void).
inline constexpr char16_t kEmulatorModule[] = u"PelmoScannerEmulator.dll";
inline constexpr char kRegisterBackendsEntry[] = "PelmoRegisterPortBackends";
using RegisterPortBackendsFunc = BOOL (*)();

// Writes a port's key: its backend, and string values for it (such as "Module" or "Socket");
// values of an earlier registration that are not given again are removed.
bool RegisterPort(std::u16string_view port, std::u16string_view backend,
                  const std::vector<std::pair<std::u16string, std::u16string>>& values = {});
bool RegisterEmulatorPort(std::u16string_view port);
bool RegisterDaemonPort(std::u16string_view port, const std::string& socketPath);
bool UnregisterPort(std::u16string_view port);
// The sheets the in-process emulator behind a port finds in its feeder when it is made (value
// "Sheets" REG_DWORD of the port's key; the emulator's default of 3 without it).
inline constexpr char16_t kSheetsValue[] = u"Sheets";
bool SetEmulatedFeeder(std::u16string_view port, uint32_t sheets);

}  // namespace usbscan
