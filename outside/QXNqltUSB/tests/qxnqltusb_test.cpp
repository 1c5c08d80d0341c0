// The USB access library as a program reaches it: loaded by name, its functions bound by name,
// its units the USB scanner ports of the system root, with emulated scanners behind them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QXNqltUSB.h"
#include "emulator/port_backend.h"
#include "emulator/scanner.h"
#include "usbscan/backend.h"
#include "win32/errors.h"
#include "win32/modules.h"
#include "win32/registry.h"
#include "win32/root.h"

namespace {

struct Library {
  HMODULE module = nullptr;
  QXNUSB_GetNumUnitsFn GetNumUnits = nullptr;
  QXNUSB_OpenDeviceFn OpenDevice = nullptr;
  QXNUSB_InquiryFn Inquiry = nullptr;
  QXNUSB_CloseDeviceFn CloseDevice = nullptr;
  QXNUSB_DoSCSICommandFn DoSCSICommand = nullptr;
  QXNUSB_GetLastSenseInfoFn GetLastSenseInfo = nullptr;
  QXNUSB_SetFaultsFn SetFaults = nullptr;
};

class UsbLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    lib.module = LoadLibraryA("QXNqltUSB");
    ASSERT_NE(lib.module, nullptr);
    auto bind = [&](auto* fn, const char* name) {
      *fn = win32::ProcAs<std::remove_reference_t<decltype(*fn)>>(GetProcAddress(lib.module, name));
      ASSERT_NE(*fn, nullptr) << name;
    };
    bind(&lib.GetNumUnits, "QXNUSB_GetNumUnits");
    bind(&lib.OpenDevice, "QXNUSB_OpenDevice");
    bind(&lib.Inquiry, "QXNUSB_Inquiry");
    bind(&lib.CloseDevice, "QXNUSB_CloseDevice");
    bind(&lib.DoSCSICommand, "QXNUSB_DoSCSICommand");
    bind(&lib.GetLastSenseInfo, "QXNUSB_GetLastSenseInfo");
    bind(&lib.SetFaults, "QXNUSB_SetFaults");
    lib.SetFaults(nullptr);
  }
  void TearDown() override {
    if (lib.SetFaults) lib.SetFaults(nullptr);
    ports.clear();
    if (lib.module) FreeLibrary(lib.module);
  }
  // An emulated scanner behind a port, named by its product.
  std::shared_ptr<emulator::Scanner> Port(const std::u16string& name, const std::string& product) {
    emulator::ScannerConfig c;
    c.product = product;
    auto scanner = std::make_shared<emulator::Scanner>(c);
    ports.push_back(std::make_unique<emulator::ScopedEmulatorPort>(name, scanner));
    return scanner;
  }
  std::string ProductOf(LONG handle) {
    BYTE data[128];
    if (!lib.Inquiry(handle, data, sizeof data)) return "(inquiry failed)";
    std::string product(reinterpret_cast<const char*>(data + 16), 16);
    return product.substr(0, product.find_last_not_of(' ') + 1);
  }
  void SetRegistryFault(const char16_t* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kQxnUsbFaultKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }

  win32::ScopedSystemRoot root;
  Library lib;
  std::vector<std::unique_ptr<emulator::ScopedEmulatorPort>> ports;
};

TEST_F(UsbLibrary, UnitsAreTheUsbScannerPortsInPortOrder) {
  EXPECT_EQ(lib.GetNumUnits(), 0);
  EXPECT_EQ(lib.OpenDevice(0), QXNUSB_INVALID_HANDLE);
  Port(u"\\\\.\\Usbscan10", "TEN");
  Port(u"\\\\.\\Scanner0", "SCSI");  // a SCSI port is no unit
  Port(u"\\\\.\\Usbscan2", "TWO");
  Port(u"\\\\.\\Usbscan0", "ZERO");
  ASSERT_EQ(lib.GetNumUnits(), 3);
  std::vector<std::string> products;
  std::vector<LONG> handles;
  for (LONG unit = 0; unit < 3; ++unit) {
    LONG h = lib.OpenDevice(unit);
    ASSERT_NE(h, QXNUSB_INVALID_HANDLE);
    EXPECT_NE(h, 0);
    handles.push_back(h);
    products.push_back(ProductOf(h));
  }
  EXPECT_EQ(products, (std::vector<std::string>{"ZERO", "TWO", "TEN"}));
  EXPECT_NE(handles[0], handles[1]);
  EXPECT_EQ(lib.OpenDevice(3), QXNUSB_INVALID_HANDLE);
  EXPECT_EQ(lib.OpenDevice(-1), QXNUSB_INVALID_HANDLE);
  for (LONG h : handles) EXPECT_NE(lib.CloseDevice(h), 0);
  // A closed handle is no handle.
  EXPECT_EQ(lib.CloseDevice(handles[0]), 0);
  BYTE data[8];
  EXPECT_EQ(lib.Inquiry(handles[0], data, sizeof data), 0);
  const BYTE cdb[6] = {};
  EXPECT_EQ(lib.DoSCSICommand(handles[0], cdb, 6, nullptr, 0, QXNUSB_DIR_NONE), 0);
}

TEST_F(UsbLibrary, CommandsReachTheScannerWithTheirDataInEachDirection) {
  auto scanner = Port(u"\\\\.\\Usbscan0", "QLT");
  const LONG h = lib.OpenDevice(0);
  ASSERT_NE(h, QXNUSB_INVALID_HANDLE);
  const BYTE vendor[10] = {0xDD};
  EXPECT_NE(lib.DoSCSICommand(h, vendor, 10, nullptr, 0, QXNUSB_DIR_NONE), 0);
  const BYTE diagnose[6] = {0x1D, 0, 0, 0, 8, 0};
  BYTE block[8] = {'Q', 'X', 'N', 'D', 1, 0, 3, 1};
  EXPECT_NE(lib.DoSCSICommand(h, diagnose, 6, block, 8, QXNUSB_DIR_OUT), 0);
  const BYTE results[6] = {0x1C, 0, 0, 0, 8, 0};
  BYTE result[8] = {};
  EXPECT_NE(lib.DoSCSICommand(h, results, 6, result, 8, QXNUSB_DIR_IN), 0);
  EXPECT_EQ(std::vector<BYTE>(result, result + 8), (std::vector<BYTE>{'Q', 'X', 'N', 'D', 1, 0, 3, 0}));

  auto records = scanner->Commands();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].cdb[0], 0xDD);
  EXPECT_EQ(records[1].cdb, (std::vector<uint8_t>{0x1D, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(records[1].dataOut, std::vector<uint8_t>(block, block + 8));
  EXPECT_EQ(records[2].dataIn, 8u);
  EXPECT_TRUE(scanner->QltState().widthAdjustmentDisabled);
  // A good command leaves no sense.
  BYTE sense[14];
  std::memset(sense, 0xAA, sizeof sense);
  EXPECT_NE(lib.GetLastSenseInfo(h, sense, 14), 0);
  EXPECT_EQ(std::vector<BYTE>(sense, sense + 14), std::vector<BYTE>(14, 0));
  // Command blocks the bulk block cannot carry, and data without a buffer, are refused unsent.
  const BYTE longCdb[13] = {0xDD};
  EXPECT_EQ(lib.DoSCSICommand(h, longCdb, 13, nullptr, 0, QXNUSB_DIR_NONE), 0);
  EXPECT_EQ(lib.DoSCSICommand(h, results, 6, nullptr, 8, QXNUSB_DIR_IN), 0);
  EXPECT_EQ(lib.DoSCSICommand(h, results, 0, result, 8, QXNUSB_DIR_IN), 0);
  EXPECT_EQ(scanner->Commands().size(), 3u);
  lib.CloseDevice(h);
}

TEST_F(UsbLibrary, ACheckConditionLeavesItsSense) {
  auto scanner = Port(u"\\\\.\\Usbscan0", "QLT");
  const LONG h = lib.OpenDevice(0);
  scanner->QueueCheckCondition(emulator::Sense::Triple(0x03, 0xD0, 0x03));
  const BYTE tur[6] = {};
  EXPECT_EQ(lib.DoSCSICommand(h, tur, 6, nullptr, 0, QXNUSB_DIR_NONE), 0);
  BYTE sense[14] = {};
  ASSERT_NE(lib.GetLastSenseInfo(h, sense, 14), 0);
  EXPECT_EQ(sense[2], 0x03);
  EXPECT_EQ(sense[12], 0xD0);
  EXPECT_EQ(sense[13], 0x03);
  auto records = scanner->Commands();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].cdb[0], 0x03);  // REQUEST SENSE right after
  EXPECT_EQ(records[1].cdb[4], 18);
  lib.CloseDevice(h);
}

// Each fault as a test sets it and as the registry sets it.
TEST_F(UsbLibrary, FaultsFromTheTestAndFromTheRegistry) {
  auto scanner = Port(u"\\\\.\\Usbscan0", "FIRST");
  Port(u"\\\\.\\Usbscan1", "SECOND");
  for (bool registry : {false, true}) {
    SCOPED_TRACE(registry ? "registry" : "test");
    auto set = [&](LONG openUnit, BOOL inquiry, BOOL sense) {
      if (registry) {
        SetRegistryFault(u"FailOpenUnit", static_cast<DWORD>(openUnit));
        SetRegistryFault(u"FailInquiry", static_cast<DWORD>(inquiry));
        SetRegistryFault(u"FailSense", static_cast<DWORD>(sense));
      } else {
        QXNUSB_FAULTS f{openUnit, inquiry, sense};
        lib.SetFaults(&f);
      }
    };
    set(1, FALSE, FALSE);  // unit 0 does not open
    EXPECT_EQ(lib.OpenDevice(0), QXNUSB_INVALID_HANDLE);
    LONG second = lib.OpenDevice(1);
    ASSERT_NE(second, QXNUSB_INVALID_HANDLE);
    EXPECT_EQ(ProductOf(second), "SECOND");
    lib.CloseDevice(second);

    set(0, TRUE, FALSE);
    LONG h = lib.OpenDevice(0);
    ASSERT_NE(h, QXNUSB_INVALID_HANDLE);
    scanner->ClearCommands();
    BYTE data[128];
    std::memset(data, 0xAA, sizeof data);
    EXPECT_EQ(lib.Inquiry(h, data, sizeof data), 0);
    EXPECT_EQ(data[16], 0);  // cleared all the same
    EXPECT_TRUE(scanner->Commands().empty());

    set(0, FALSE, TRUE);
    scanner->QueueCheckCondition(emulator::Sense::Triple(0x05, 0x20, 0x00));
    const BYTE vendor[10] = {0xDD};
    EXPECT_EQ(lib.DoSCSICommand(h, vendor, 10, nullptr, 0, QXNUSB_DIR_NONE), 0);
    BYTE sense[14] = {};
    EXPECT_EQ(lib.GetLastSenseInfo(h, sense, 14), 0);
    EXPECT_EQ(scanner->Commands().size(), 1u);  // no REQUEST SENSE went out
    lib.CloseDevice(h);

    set(0, FALSE, FALSE);
    if (!registry) lib.SetFaults(nullptr);
  }
}

// A port as the device set-up registers it, with the emulator named only by its key.
TEST_F(UsbLibrary, APortRegisteredByNameOnly) {
  ASSERT_TRUE(usbscan::RegisterEmulatorPort(u"\\\\.\\Usbscan3"));
  ASSERT_EQ(lib.GetNumUnits(), 1);
  const LONG h = lib.OpenDevice(0);
  ASSERT_NE(h, QXNUSB_INVALID_HANDLE);
  EXPECT_EQ(ProductOf(h), emulator::ScannerConfig().product);
  lib.CloseDevice(h);
  EXPECT_TRUE(usbscan::UnregisterPort(u"\\\\.\\Usbscan3"));
  EXPECT_EQ(lib.GetNumUnits(), 0);
}

TEST_F(UsbLibrary, AVanishedScannerFailsItsCommandsWithoutSense) {
  auto scanner = Port(u"\\\\.\\Usbscan0", "QLT");
  const LONG h = lib.OpenDevice(0);
  ASSERT_NE(h, QXNUSB_INVALID_HANDLE);
  scanner->Disconnect();
  const BYTE tur[6] = {};
  EXPECT_EQ(lib.DoSCSICommand(h, tur, 6, nullptr, 0, QXNUSB_DIR_NONE), 0);
  BYTE sense[14] = {};
  EXPECT_EQ(lib.GetLastSenseInfo(h, sense, 14), 0);
  lib.CloseDevice(h);
  // A port with no scanner behind it does not open.
  EXPECT_EQ(lib.OpenDevice(0), QXNUSB_INVALID_HANDLE);
}

}  // namespace
