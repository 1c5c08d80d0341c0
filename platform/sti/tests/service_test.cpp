#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "com/combase.h"
#include "fake_driver/fake_driver.h"
#include "sti/service.h"
#include "sti/sti.h"
#include "win32/memory.h"
#include "win32/modules.h"
#include "win32/registry.h"
#include "win32/root.h"

namespace {

constexpr char16_t kFakeModule[] = u"PelmoStiFakeDriver";

// A fresh root with the fake driver's class registered and two interfaces of one scanner, scan
// and diagnostic, as Plug and Play would list them.
class StiService : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::SetModuleSearchPath({PELMO_TEST_MODULE_DIR});
    HMODULE module = LoadLibraryW(kFakeModule);
    ASSERT_NE(module, nullptr);
    auto get = reinterpret_cast<FakeDriverLogFunc>(reinterpret_cast<void (*)()>(GetProcAddress(module, "GetFakeDriverLog")));
    ASSERT_NE(get, nullptr);
    log_ = get();
    *log_ = FakeDriverLog{};
    ASSERT_EQ(com::RegisterInprocServer(kFakeDriverClass, kFakeModule, u"Both"), S_OK);
    ASSERT_EQ(sti::RegisterDevice(scan_), S_OK);
    ASSERT_EQ(sti::RegisterDevice(diag_), S_OK);
    ASSERT_EQ(StiCreateInstanceW(GetModuleHandleW(nullptr), STI_VERSION_REAL, &sti_, nullptr), S_OK);
  }
  void TearDown() override {
    if (sti_) sti_->Release();
    EXPECT_EQ(log_->liveObjects, 0);  // every driver object the service made is gone
    win32::SetModuleSearchPath({});
  }

  IStiDevice* create(const std::u16string& subkey, DWORD mode = STI_DEVICE_CREATE_BOTH) {
    std::u16string name = sti::InternalName(subkey);
    IStiDevice* device = nullptr;
    EXPECT_EQ(sti_->CreateDevice(name.data(), mode, &device, nullptr), S_OK);
    return device;
  }

  win32::ScopedSystemRoot root_;
  FakeDriverLog* log_ = nullptr;
  IStillImageW* sti_ = nullptr;
  sti::DeviceEntry scan_ = entry(u"0000", u"Plexaris 4700", u"\\\\.\\Usbscan0", u"usb\\vid_1234&pid_4700&mi_00",
                                 u"Selbrin", u"Plexaris 4700 Scanner", u"sti.dll");
  sti::DeviceEntry diag_ = entry(u"0001", u"Plexaris 4700 Diagnostics", u"\\\\.\\Usbscan1",
                                 u"usb\\vid_1234&pid_4700&mi_01", u"", u"", u"");

  static sti::DeviceEntry entry(std::u16string subkey, std::u16string name, std::u16string port, std::u16string id,
                                std::u16string vendor, std::u16string description, std::u16string pages) {
    sti::DeviceEntry e;
    e.subkey = subkey;
    e.friendlyName = name;
    e.usdClass = com::FormatGuid(kFakeDriverClass);
    e.portName = port;
    e.matchingDeviceId = id;
    e.vendor = vendor;
    e.description = description;
    e.propertyPages = pages;
    return e;
  }
};

TEST_F(StiService, DeviceListHoldsEveryDeviceInOneLocalBlock) {
  // A key of the class without a driver class is not a still-image device.
  HKEY other = nullptr;
  std::u16string path = std::u16string(kStiClassKey) + u"\\0002";
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(other);

  auto before = win32::GetHeapCounters().localBlocks;
  DWORD count = 0;
  void* block = nullptr;
  ASSERT_EQ(sti_->GetDeviceList(StiDeviceTypeDefault, 0, &count, &block), S_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(win32::GetHeapCounters().localBlocks, before + 1);
  auto* records = static_cast<STI_DEVICE_INFORMATIONW*>(block);
  const STI_DEVICE_INFORMATIONW& scan = records[0];
  EXPECT_EQ(scan.dwSize, sizeof(STI_DEVICE_INFORMATIONW));
  EXPECT_EQ(GET_STIDEVICE_TYPE(scan.DeviceType), StiDeviceTypeScanner);
  EXPECT_EQ(std::u16string(scan.szDeviceInternalName), u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000");
  EXPECT_EQ(scan.DeviceCapabilities.dwGeneric, STI_GENCAP_NOTIFICATIONS | STI_GENCAP_WIA);  // asked of the driver
  EXPECT_EQ(std::u16string(scan.pszLocalName), u"Plexaris 4700");
  EXPECT_EQ(std::u16string(scan.pszPortName), u"\\\\.\\Usbscan0");
  EXPECT_EQ(std::u16string(scan.pszVendorDescription), u"Selbrin");
  EXPECT_EQ(std::u16string(scan.pszDeviceDescription), u"Plexaris 4700 Scanner");
  EXPECT_EQ(std::u16string(scan.pszPropProvider), u"sti.dll");
  EXPECT_EQ(records[1].DeviceCapabilities.dwGeneric, STI_GENCAP_NOTIFICATIONS);  // the diagnostic interface
  EXPECT_EQ(std::u16string(records[1].pszVendorDescription), u"");
  // The texts lie inside the block.
  auto* begin = static_cast<BYTE*>(block);
  auto* text = reinterpret_cast<BYTE*>(records[1].pszLocalName);
  EXPECT_GT(text, begin);
  EXPECT_LT(text, begin + LocalSize(block));
  EXPECT_EQ(LocalFree(block), nullptr);
  EXPECT_EQ(win32::GetHeapCounters().localBlocks, before);
}

TEST_F(StiService, DeviceListFiltersByTypeAndMayBeEmpty) {
  DWORD count = 9;
  void* block = reinterpret_cast<void*>(1);
  ASSERT_EQ(sti_->GetDeviceList(StiDeviceTypeDigitalCamera, 0, &count, &block), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(block, nullptr);
  ASSERT_EQ(sti::UnregisterDevice(u"0000"), S_OK);
  ASSERT_EQ(sti::UnregisterDevice(u"0001"), S_OK);
  ASSERT_EQ(sti_->GetDeviceList(StiDeviceTypeDefault, 0, &count, &block), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(sti_->GetDeviceList(0, 0, nullptr, &block), E_INVALIDARG);
}

TEST_F(StiService, DeviceInfoOfOneDevice) {
  std::u16string name = sti::InternalName(u"0001");
  void* block = nullptr;
  ASSERT_EQ(sti_->GetDeviceInfo(name.data(), &block), S_OK);
  EXPECT_EQ(std::u16string(static_cast<STI_DEVICE_INFORMATIONW*>(block)->pszPortName), u"\\\\.\\Usbscan1");
  LocalFree(block);
  std::u16string unknown = sti::InternalName(u"0009");
  EXPECT_EQ(sti_->GetDeviceInfo(unknown.data(), &block), STIERR_INVALID_DEVICE_NAME);
}

TEST_F(StiService, CreateDeviceInitialisesTheDriverWithItsPortAndKey) {
  IStiDevice* device = create(u"0000", STI_DEVICE_CREATE_BOTH);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(log_->liveObjects, 1);
  EXPECT_EQ(std::u16string(log_->portName), u"\\\\.\\Usbscan0");
  EXPECT_EQ(std::u16string(log_->matchingDeviceId), u"usb\\vid_1234&pid_4700&mi_00");
  EXPECT_EQ(log_->openMode, STI_DEVICE_CREATE_BOTH);
  EXPECT_EQ(log_->stiVersion, STI_VERSION);
  // A port name that does not fit is refused whole.
  EXPECT_EQ(log_->smallBufferResult, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(log_->smallBuffer[0], 0);
  STI_DEV_CAPS caps{};
  ASSERT_EQ(device->GetCapabilities(&caps), S_OK);
  EXPECT_EQ(caps.dwGeneric, 17u);
  device->Release();
}

TEST_F(StiService, CreateDeviceReportsWhyItFailed) {
  sti::DeviceEntry unregistered = scan_;
  unregistered.subkey = u"0003";
  unregistered.usdClass = u"{00000000-1111-2222-3333-444444444444}";
  ASSERT_EQ(sti::RegisterDevice(unregistered), S_OK);
  sti::DeviceEntry malformed = scan_;
  malformed.subkey = u"0004";
  malformed.usdClass = u"not a class id";
  ASSERT_EQ(sti::RegisterDevice(malformed), S_OK);
  sti::DeviceEntry missingModule = scan_;
  missingModule.subkey = u"0005";
  missingModule.usdClass = u"{00000000-1111-2222-3333-555555555555}";
  ASSERT_EQ(sti::RegisterDevice(missingModule), S_OK);
  CLSID missing{};
  CLSIDFromString(missingModule.usdClass.c_str(), &missing);
  ASSERT_EQ(com::RegisterInprocServer(missing, u"no_such_module"), S_OK);

  struct Case {
    std::u16string name;
    HRESULT expected;
  } cases[] = {
      {sti::InternalName(u"0009"), STIERR_INVALID_DEVICE_NAME},
      {u"0000", STIERR_INVALID_DEVICE_NAME},
      {u"", STIERR_INVALID_DEVICE_NAME},
      {sti::InternalName(u"0000\\x"), STIERR_INVALID_DEVICE_NAME},
      {u"{11111111-810F-11D0-BEC7-08002BE2092F}\\0000", STIERR_INVALID_DEVICE_NAME},
      {sti::InternalName(u"0003"), REGDB_E_CLASSNOTREG},
      {sti::InternalName(u"0004"), REGDB_E_CLASSNOTREG},
      {sti::InternalName(u"0005"), CO_E_DLLNOTFOUND},
  };
  for (auto& c : cases) {
    IStiDevice* device = reinterpret_cast<IStiDevice*>(1);
    EXPECT_EQ(sti_->CreateDevice(c.name.data(), STI_DEVICE_CREATE_BOTH, &device, nullptr), c.expected);
    EXPECT_EQ(device, nullptr);
  }

  // The driver's own refusal comes back unchanged, and its object is released.
  log_->initializeResult = E_INVALIDARG;
  std::u16string name = sti::InternalName(u"0000");
  IStiDevice* device = nullptr;
  EXPECT_EQ(sti_->CreateDevice(name.data(), STI_DEVICE_CREATE_BOTH, &device, nullptr), E_INVALIDARG);
  EXPECT_EQ(log_->liveObjects, 0);
  // A lower-case class part names the same device.
  log_->initializeResult = S_OK;
  std::u16string lower = u"{6bdd1fc6-810f-11d0-bec7-08002be2092f}\\0000";
  ASSERT_EQ(sti_->CreateDevice(lower.data(), STI_DEVICE_CREATE_BOTH, &device, nullptr), S_OK);
  device->Release();

  EXPECT_EQ(sti_->CreateDevice(name.data(), STI_DEVICE_CREATE_BOTH, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(sti_->CreateDevice(name.data(), STI_DEVICE_CREATE_BOTH, &device, reinterpret_cast<IUnknown*>(sti_)),
            CLASS_E_NOAGGREGATION);
}

TEST_F(StiService, LockUnlockAndEscapeReachTheDriverUnchanged) {
  IStiDevice* device = create(u"0000");
  ASSERT_NE(device, nullptr);

  log_->lockResult = STIERR_DEVICE_LOCKED;  // held by another process
  EXPECT_EQ(device->LockDevice(10000), MAKE_HRESULT_VALUE(0x80070021u));
  log_->lockResult = S_OK;
  EXPECT_EQ(device->LockDevice(10000), S_OK);

  struct Case {
    STI_RAW_CONTROL_CODE code;
    HRESULT answer;
  } cases[] = {{2, S_OK}, {4, 776}, {5, 776}, {6, MAKE_HRESULT_VALUE(0x8021000Au)}, {8, E_FAIL}};
  for (auto& c : cases) {
    log_->escapeResult = c.answer;
    BYTE in[3] = {0x03, 0x00, static_cast<BYTE>(c.code)};
    BYTE out[13] = {};
    DWORD actual = 0;
    EXPECT_EQ(device->Escape(c.code, in, sizeof in, out, sizeof out, &actual), c.answer);
    EXPECT_EQ(log_->escapeCode, c.code);
    EXPECT_EQ(log_->escapeInSize, 3u);
    EXPECT_EQ(log_->escapeOutSize, 13u);
    EXPECT_EQ(actual, 3u);
    EXPECT_EQ(out[2], c.code);
  }
  log_->unlockResult = S_OK;
  EXPECT_EQ(device->UnLockDevice(), S_OK);
  EXPECT_EQ(log_->lockCalls, 2);
  EXPECT_EQ(log_->unlockCalls, 1);
  device->Release();
  EXPECT_EQ(log_->unlockCalls, 1);  // nothing held at release
}

TEST_F(StiService, ReleasingALockedDeviceGivesTheLockBack) {
  IStiDevice* device = create(u"0000");
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->LockDevice(10000), S_OK);
  device->Release();
  EXPECT_EQ(log_->unlockCalls, 1);
  EXPECT_EQ(log_->liveObjects, 0);
}

TEST_F(StiService, CreateDeviceWithDriverSharesTheDriverObject) {
  IStiDevice* device = nullptr;
  IStiUSD* driver = nullptr;
  ASSERT_EQ(sti::CreateDeviceWithDriver(sti::InternalName(u"0000"), STI_DEVICE_CREATE_BOTH, &device, &driver), S_OK);
  EXPECT_EQ(log_->liveObjects, 1);
  ASSERT_EQ(device->LockDevice(1000), S_OK);
  EXPECT_EQ(log_->lockCalls, 1);
  device->UnLockDevice();
  device->Release();
  EXPECT_EQ(log_->liveObjects, 1);  // still held through the driver reference
  driver->Release();
}

TEST(StiCreateInstance, RefusesAggregationAndMissingOutput) {
  IStillImageW* sti = reinterpret_cast<IStillImageW*>(1);
  struct Outer : IUnknown {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
  } outer;
  EXPECT_EQ(StiCreateInstanceW(nullptr, STI_VERSION_REAL, &sti, &outer), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(sti, nullptr);
  EXPECT_EQ(StiCreateInstanceW(nullptr, STI_VERSION_REAL, nullptr, nullptr), E_INVALIDARG);
  ASSERT_EQ(StiCreateInstanceW(nullptr, STI_VERSION_REAL, &sti, nullptr), S_OK);
  void* again = nullptr;
  EXPECT_EQ(sti->QueryInterface(IID_IStillImageW, &again), S_OK);
  EXPECT_EQ(sti->QueryInterface(IID_IStiDevice, &again), E_NOINTERFACE);
  sti->Release();
  sti->Release();
}

}  // namespace
