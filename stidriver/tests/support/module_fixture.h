// The real driver module in a fresh system root, as Plug and Play leaves it: the class
// registered by the module's DllRegisterServer, the scanner's scan and diagnostic interfaces
// under the still-image device class key, each on a port with an emulated scanner behind it;
// the Still Image service stand-in to reach them, and the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Pelmo4700Driver.h"
#include "com/combase.h"
#include "emulator/port_backend.h"
#include "emulator/scanner.h"
#include "sti/service.h"
#include "sti/sti.h"
#include "win32/modules.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/time.h"

struct InterfaceSpec {
  const char16_t* port;
  const char16_t* matchingDeviceId;
};

inline constexpr InterfaceSpec kUsbScan{u"\\\\.\\Usbscan0", u"usb\\vid_1c4f&pid_4700&mi_00"};
inline constexpr InterfaceSpec kUsbDiag{u"\\\\.\\Usbscan1", u"usb\\vid_1c4f&pid_4700&mi_01"};
inline constexpr InterfaceSpec kScsiScan{u"\\\\.\\Scanner0", u"scsi\\scannerpelmo___4700____"};
inline constexpr InterfaceSpec kScsiDiag{u"\\\\.\\Scanner1", u"scsi\\scannerpelmo___d-4700__"};

inline constexpr char16_t kScanSubkey[] = u"0000";
inline constexpr char16_t kDiagSubkey[] = u"0001";

class ModuleFixture {
 public:
  explicit ModuleFixture(emulator::ScannerConfig config = {}, InterfaceSpec scan = kUsbScan,
                         InterfaceSpec diag = kUsbDiag)
      : scanScanner_(std::make_shared<emulator::Scanner>(config)),
        diagScanner_(std::make_shared<emulator::Scanner>(config)),
        scanPort_(scan.port, scanScanner_),
        diagPort_(diag.port, diagScanner_) {
    win32::SetVirtualWaitGrace(0);
    module_ = LoadLibraryW(u"Pelmo4700STIWIA.dll");
    EXPECT_NE(module_, nullptr);
    if (!module_) return;
    EXPECT_EQ(Export<DllRegisterServerFunc>("DllRegisterServer")(), S_OK);
    EXPECT_EQ(sti::RegisterDevice(Entry(kScanSubkey, u"Plexaris 4700", scan)), S_OK);
    EXPECT_EQ(sti::RegisterDevice(Entry(kDiagSubkey, u"Plexaris 4700 Diagnostics", diag)), S_OK);
    EXPECT_EQ(StiCreateInstanceW(GetModuleHandleW(nullptr), STI_VERSION, &sti_, nullptr), S_OK);
  }
  ~ModuleFixture() {
    if (sti_) sti_->Release();
    if (module_) FreeLibrary(module_);
  }

  template <class F>
  F Export(const char* name) {
    FARPROC proc = GetProcAddress(module_, name);
    EXPECT_NE(proc, nullptr) << name;
    return win32::ProcAs<F>(proc);
  }
  // The client's device of a subkey, through the Still Image service.
  IStiDevice* Create(const char16_t* subkey, HRESULT* result = nullptr) {
    std::u16string name = sti::InternalName(subkey);
    IStiDevice* device = nullptr;
    HRESULT hr = sti_->CreateDevice(name.data(), STI_DEVICE_CREATE_BOTH, &device, nullptr);
    if (result) {
      *result = hr;
    } else {
      EXPECT_EQ(hr, S_OK);
    }
    return device;
  }
  // A new driver object straight from the module's class factory.
  IStiUSD* NewDriver() {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(Export<DllGetClassObjectFunc>("DllGetClassObject")(CLSID_Pelmo4700STIWIADriver, IID_IClassFactory,
                                                                  reinterpret_cast<void**>(&factory)),
              S_OK);
    if (!factory) return nullptr;
    IStiUSD* driver = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IStiUSD, reinterpret_cast<void**>(&driver)), S_OK);
    factory->Release();
    return driver;
  }
  HRESULT CanUnloadNow() { return Export<DllCanUnloadNowFunc>("DllCanUnloadNow")(); }

  const std::filesystem::path& root() const { return root_.path(); }
  emulator::Scanner& scanScanner() { return *scanScanner_; }
  emulator::Scanner& diagScanner() { return *diagScanner_; }
  win32::VirtualClock& clock() { return clock_.clock(); }

 private:
  static sti::DeviceEntry Entry(const char16_t* subkey, const char16_t* name, const InterfaceSpec& spec) {
    sti::DeviceEntry e;
    e.subkey = subkey;
    e.friendlyName = name;
    e.usdClass = com::FormatGuid(CLSID_Pelmo4700STIWIADriver);
    e.portName = spec.port;
    e.matchingDeviceId = spec.matchingDeviceId;
    e.vendor = u"Selbrin Pelmo";
    e.description = name;
    return e;
  }

  win32::ScopedSystemRoot root_;
  win32::ScopedVirtualClock clock_;
  std::shared_ptr<emulator::Scanner> scanScanner_, diagScanner_;
  emulator::ScopedEmulatorPort scanPort_, diagPort_;
  HMODULE module_ = nullptr;
  IStillImageW* sti_ = nullptr;
};
