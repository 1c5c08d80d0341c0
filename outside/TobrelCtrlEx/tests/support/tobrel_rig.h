// The set-up that tests of the firmware-update component and of the flash tool share: emulated
// scanners behind ports of this process, registered as still-image devices the way the device
// set-up registers them, the component registered by its own DllRegisterServer, and firmware
// files written with the component's container.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TobrelCtrlEx.h"
#include "com/refcounted.h"
#include "emulator/port_backend.h"
#include "emulator/scanner.h"
#include "win32/types.h"

namespace tobrel::test {

class FlashRig {
 public:
  FlashRig() = default;
  ~FlashRig();
  FlashRig(const FlashRig&) = delete;
  FlashRig& operator=(const FlashRig&) = delete;

  // Registers the component (loads its module and calls DllRegisterServer); false on failure.
  bool RegisterComponent();
  // A scan interface (or a diagnostic one) on a port with its own emulated QLT scanner behind it;
  // `answers` false registers the device with nothing behind its port.
  std::shared_ptr<emulator::Scanner> AddScanner(const std::u16string& subkey, const std::u16string& name,
                                                const std::u16string& port, bool diagnostic = false,
                                                bool answers = true);
  // The scan and diagnostic interfaces of one scanner as the device set-up registers them.
  std::shared_ptr<emulator::Scanner> AddStandardScanner();
  // A DWORD fault value of the component.
  static void SetFault(const char16_t* name, DWORD value);

 private:
  std::vector<std::unique_ptr<emulator::ScopedEmulatorPort>> ports_;
};

// A sink of the component's events for tests: each well-formed event goes to OnEvent, on the
// thread that fires it.
class EventSink : public com::RefCounted<EventSink, IDispatch> {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
  virtual ~EventSink() = default;

 protected:
  virtual void OnEvent(LONG state, LONG percent, LONG status) = 0;
};

// Writes a firmware file; returns its host path.
std::string WriteFirmware(const std::string& path, uint8_t component, const std::string& version,
                          size_t payload = 100000);
// Changes one byte of a file at `offset` from its end (negative) or start.
void SpoilByte(const std::string& path, long offset);

}  // namespace tobrel::test
