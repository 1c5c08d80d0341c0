// The WIA side of the driver behind the WIA service stand-in: a small driver object whose
// IWiaMiniDrv calls go to CWiaMiniDriverCore, a host that plays the driver object's part
// (generation, what the scanner supports, the settings block), and a still-image device that
// counts the locks.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "DriverStrings.h"
#include "WiaMiniDriverCore.h"
#include "com/combase.h"
#include "wia/properties.h"
#include "wia/service.h"
#include "wia/wias.h"
#include "win32/memory.h"
#include "win32/modules.h"
#include "win32/root.h"

// QueryInterface of an object with one interface besides IUnknown.
template <class Interface>
HRESULT AnswerQuery(Interface* self, REFIID own, REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  if (!(iid == IID_IUnknown || iid == own)) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  self->AddRef();
  *object = self;
  return S_OK;
}

class FakeStiDevice final : public IStiDevice {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override { return AnswerQuery(this, IID_IStiDevice, iid, object); }
  ULONG AddRef() override { return ++refs; }
  // The test owns the object: it stays alive at zero so that the count can be checked.
  ULONG Release() override { return --refs; }
  HRESULT Initialize(HINSTANCE, LPCWSTR, DWORD, DWORD) override { return S_OK; }
  HRESULT GetCapabilities(PSTI_DEV_CAPS) override { return E_NOTIMPL; }
  HRESULT GetStatus(PSTI_DEVICE_STATUS) override { return E_NOTIMPL; }
  HRESULT DeviceReset() override { return E_NOTIMPL; }
  HRESULT Diagnostic(LPSTI_DIAG) override { return E_NOTIMPL; }
  HRESULT Escape(STI_RAW_CONTROL_CODE, LPVOID, DWORD, LPVOID, DWORD, LPDWORD) override { return E_NOTIMPL; }
  HRESULT GetLastError(LPDWORD) override { return E_NOTIMPL; }
  HRESULT LockDevice(DWORD timeout) override {
    ++locks;
    lastTimeout = timeout;
    return lockResult;
  }
  HRESULT UnLockDevice() override {
    ++unlocks;
    return S_OK;
  }
  HRESULT RawReadData(LPVOID, LPDWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT RawWriteData(LPVOID, DWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT RawReadCommand(LPVOID, LPDWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT RawWriteCommand(LPVOID, DWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT GetLastErrorInfo(STI_ERROR_INFO*) override { return E_NOTIMPL; }

  std::atomic<ULONG> refs{1};
  int locks = 0;
  int unlocks = 0;
  DWORD lastTimeout = 0;
  HRESULT lockResult = S_OK;
};

class FakeWiaHost : public IWiaDriverHost {
 public:
  IWiaMiniDrv* MiniDriver() override { return driver; }
  HINSTANCE Module() const override { return GetModuleHandleW(nullptr); }
  bool IsWia2() const override { return wia2; }
  bool DuplexSupported() const override { return duplex; }
  bool ColourSupported() const override { return colour; }
  std::u16string FirmwareText() const override { return firmware; }
  HRESULT InstallSettingsBlock(BYTE* made, DWORD size) override {
    if (FAILED(installResult)) return installResult;
    block.assign(made, made + size);
    GlobalFree(made);
    ++installs;
    return S_OK;
  }

  IWiaMiniDrv* driver = nullptr;
  bool wia2 = true;
  bool duplex = true;
  bool colour = true;
  std::u16string firmware = u"2.17A";
  HRESULT installResult = S_OK;
  std::vector<BYTE> block;  // the last block installed
  int installs = 0;
};

// A driver object that hands its IWiaMiniDrv calls to the core; it has no acquisition.
class CoreDriver final : public IWiaMiniDrv {
 public:
  explicit CoreDriver(FakeWiaHost& host) : core(host) { host.driver = this; }

  HRESULT QueryInterface(REFIID iid, void** object) override { return AnswerQuery(this, IID_IWiaMiniDrv, iid, object); }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (!n) delete this;
    return n;
  }

  HRESULT drvInitializeWia(BYTE* c, LONG f, BSTR id, BSTR root, IUnknown* sti, IUnknown* outer, IWiaDrvItem** item,
                           IUnknown** inner, LONG* e) override {
    return core.drvInitializeWia(c, f, id, root, sti, outer, item, inner, e);
  }
  HRESULT drvAcquireItemData(BYTE*, LONG, PMINIDRV_TRANSFER_CONTEXT, LONG*) override { return E_NOTIMPL; }
  HRESULT drvInitItemProperties(BYTE* c, LONG f, LONG* e) override { return core.drvInitItemProperties(c, f, e); }
  HRESULT drvValidateItemProperties(BYTE* c, LONG f, ULONG n, const PROPSPEC* s, LONG* e) override {
    return core.drvValidateItemProperties(c, f, n, s, e);
  }
  HRESULT drvWriteItemProperties(BYTE* c, LONG f, PMINIDRV_TRANSFER_CONTEXT t, LONG* e) override {
    return core.drvWriteItemProperties(c, f, t, e);
  }
  HRESULT drvReadItemProperties(BYTE* c, LONG f, ULONG n, const PROPSPEC* s, LONG* e) override {
    return core.drvReadItemProperties(c, f, n, s, e);
  }
  HRESULT drvLockWiaDevice(BYTE* c, LONG f, LONG* e) override { return core.drvLockWiaDevice(c, f, e); }
  HRESULT drvUnLockWiaDevice(BYTE* c, LONG f, LONG* e) override { return core.drvUnLockWiaDevice(c, f, e); }
  HRESULT drvAnalyzeItem(BYTE* c, LONG f, LONG* e) override { return core.drvAnalyzeItem(c, f, e); }
  HRESULT drvGetDeviceErrorStr(LONG f, LONG v, LPOLESTR* s, LONG* e) override {
    return core.drvGetDeviceErrorStr(f, v, s, e);
  }
  HRESULT drvDeviceCommand(BYTE* c, LONG f, const GUID* g, IWiaDrvItem** i, LONG* e) override {
    return core.drvDeviceCommand(c, f, g, i, e);
  }
  HRESULT drvGetCapabilities(BYTE* c, LONG f, LONG* n, WIA_DEV_CAP_DRV** caps, LONG* e) override {
    return core.drvGetCapabilities(c, f, n, caps, e);
  }
  HRESULT drvDeleteItem(BYTE* c, LONG f, LONG* e) override { return core.drvDeleteItem(c, f, e); }
  HRESULT drvFreeDrvItemContext(LONG f, BYTE* c, LONG* e) override { return core.drvFreeDrvItemContext(f, c, e); }
  HRESULT drvGetWiaFormatInfo(BYTE* c, LONG f, LONG* n, WIA_FORMAT_INFO** list, LONG* e) override {
    return core.drvGetWiaFormatInfo(c, f, n, list, e);
  }
  HRESULT drvNotifyPnpEvent(const GUID* g, BSTR id, ULONG r) override { return core.drvNotifyPnpEvent(g, id, r); }
  HRESULT drvUnInitializeWia(BYTE* c) override { return core.drvUnInitializeWia(c); }

  CWiaMiniDriverCore core;

 private:
  ~CoreDriver() = default;
  std::atomic<ULONG> refs_{1};
};

constexpr char16_t kWiaDeviceId[] = u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000";
constexpr char16_t kRootName[] = u"0000\\Root";
constexpr char16_t kFeederName[] = u"0000\\Root\\Feeder";

// One generation of the WIA service with a scanner that scans both sides in colour; a test
// changes the host before Open for other scanners.
class WiaCoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::RegisterModuleResources(GetModuleHandleW(nullptr), &DriverResources());
    wia::RegisterServiceModule();
    wia::ClearQueuedEvents();
    driver_ = new CoreDriver(host_);
  }
  void TearDown() override {
    device_.reset();
    driver_->Release();
    EXPECT_EQ(sti_.refs.load(), 1u) << "the driver keeps no reference of the still-image device";
    win32::RegisterModuleResources(GetModuleHandleW(nullptr), nullptr);
  }

  void Open() {
    ASSERT_EQ(wia::Device::OpenDriver(driver_, &sti_, kWiaDeviceId, &device_), S_OK);
    root_ = device_->Root();
    feeder_ = device_->Find(kFeederName);
    ASSERT_NE(feeder_, nullptr);
  }
  CWiaMiniDriverCore& core() { return driver_->core; }

  LONG readLong(wia::Item* item, PROPID id) {
    LONG v = -1;
    EXPECT_EQ(item->ReadLong(id, &v), S_OK) << id;
    return v;
  }
  wia::PropertyAttributes attributes(wia::Item* item, PROPID id) {
    wia::PropertyAttributes a;
    EXPECT_EQ(item->Attributes(id, &a), S_OK) << id;
    return a;
  }

  win32::ScopedSystemRoot systemRoot_;
  FakeWiaHost host_;
  FakeStiDevice sti_;
  CoreDriver* driver_ = nullptr;
  std::unique_ptr<wia::Device> device_;
  wia::Item* root_ = nullptr;
  wia::Item* feeder_ = nullptr;
};
