// The driver module as a COM server: its exports (and nothing else), the class factory, the
// object's faces with their identity and aggregation rules, the module's unload counting, and
// IStiUSD::Initialize telling the scan and the diagnostic interface apart.
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "module_fixture.h"
#include "testsupport/tools.h"
#include "usbscan/backend.h"
#include "win32/registry.h"
#include "win32/system.h"

namespace {

class Module : public ::testing::Test {
 protected:
  ModuleFixture f_;
};

TEST(ModuleExports, AreOnlyTheEntryPoints) {
  std::set<std::string> symbols;
  ASSERT_TRUE(pelmo::test::ExportedSymbols(NM_PATH, DRIVER_MODULE_PATH, &symbols));
  EXPECT_EQ(symbols, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllMain", "DllRegisterServer",
                                            "DllUnregisterServer", "PelmoModuleResources"}));
}

TEST_F(Module, RegistersItsClassInItsOwnFile) {
  const std::u16string server = com::InprocServerOf(CLSID_Pelmo4700STIWIADriver);
  EXPECT_NE(server.find(u"Pelmo4700STIWIA"), std::u16string::npos);
  // The registered file loads as the same module.
  HMODULE again = LoadLibraryW(server.c_str());
  EXPECT_EQ(again, GetModuleHandleW(server.c_str()));
  FreeLibrary(again);
  EXPECT_EQ(f_.Export<DllUnregisterServerFunc>("DllUnregisterServer")(), S_OK);
  EXPECT_EQ(com::InprocServerOf(CLSID_Pelmo4700STIWIADriver), u"");
}

TEST_F(Module, ServesOnlyItsClass) {
  auto get = f_.Export<DllGetClassObjectFunc>("DllGetClassObject");
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(get(CLSID_Pelmo4700STIWIADriver, IID_IClassFactory, nullptr), E_INVALIDARG);
  EXPECT_EQ(get(IID_IStiUSD, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(get(CLSID_Pelmo4700STIWIADriver, IID_IStiUSD, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  IUnknown* factory = nullptr;
  ASSERT_EQ(get(CLSID_Pelmo4700STIWIADriver, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
  IClassFactory* classFactory = nullptr;
  EXPECT_EQ(factory->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&classFactory)), S_OK);
  EXPECT_EQ(static_cast<IUnknown*>(classFactory), factory);
  EXPECT_EQ(classFactory->CreateInstance(nullptr, IID_IStiUSD, nullptr), E_INVALIDARG);
  // A query the object cannot answer destroys it.
  EXPECT_EQ(classFactory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  classFactory->Release();
  factory->Release();
  EXPECT_EQ(f_.CanUnloadNow(), S_OK);
}

TEST_F(Module, FacesShareOneIdentity) {
  IStiUSD* usd = f_.NewDriver();
  ASSERT_NE(usd, nullptr);
  IWiaMiniDrv* wia = nullptr;
  ASSERT_EQ(usd->QueryInterface(IID_IWiaMiniDrv, reinterpret_cast<void**>(&wia)), S_OK);
  IUnknown *fromUsd = nullptr, *fromWia = nullptr;
  ASSERT_EQ(usd->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromUsd)), S_OK);
  ASSERT_EQ(wia->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromWia)), S_OK);
  EXPECT_EQ(fromUsd, fromWia);
  IStiUSD* back = nullptr;
  ASSERT_EQ(wia->QueryInterface(IID_IStiUSD, reinterpret_cast<void**>(&back)), S_OK);
  EXPECT_EQ(back, usd);
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(usd->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(usd->QueryInterface(IID_IStiUSD, nullptr), E_INVALIDARG);
  // Five references: one from the factory and four from the queries.
  for (IUnknown* i : {static_cast<IUnknown*>(back), fromWia, fromUsd, static_cast<IUnknown*>(wia)}) i->Release();
  EXPECT_EQ(f_.CanUnloadNow(), S_FALSE);
  EXPECT_EQ(usd->Release(), 0u);
  EXPECT_EQ(f_.CanUnloadNow(), S_OK);
}

// An object that aggregates the driver: it hands the driver's interfaces out as its own and
// counts its references.
class Outer final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    ++queries;
    if (iid == IID_IUnknown) {
      *object = this;
      AddRef();
      return S_OK;
    }
    if (iid == IID_IStiUSD && inner) return inner->QueryInterface(iid, object);
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  int refs = 1;
  int queries = 0;
  IUnknown* inner = nullptr;  // the driver's own unknown
};

TEST_F(Module, AggregationHandsTheFacesToTheOuterObject) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(f_.Export<DllGetClassObjectFunc>("DllGetClassObject")(CLSID_Pelmo4700STIWIADriver, IID_IClassFactory,
                                                                  reinterpret_cast<void**>(&factory)),
            S_OK);
  Outer outer;
  void* object = reinterpret_cast<void*>(1);
  // Aggregated, only the inner unknown may be asked for.
  EXPECT_EQ(factory->CreateInstance(&outer, IID_IStiUSD, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
  factory->Release();
  EXPECT_EQ(outer.refs, 1);

  // The inner unknown answers for the driver; the faces it hands out count on the outer object.
  IStiUSD* usd = nullptr;
  ASSERT_EQ(outer.inner->QueryInterface(IID_IStiUSD, reinterpret_cast<void**>(&usd)), S_OK);
  EXPECT_EQ(outer.refs, 2);
  usd->AddRef();
  EXPECT_EQ(outer.refs, 3);
  usd->Release();
  usd->Release();
  EXPECT_EQ(outer.refs, 1);
  // The face's queries go to the outer object, which knows only itself and IStiUSD.
  IUnknown* identity = nullptr;
  EXPECT_EQ(usd->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, &outer);
  identity->Release();
  void* wia = reinterpret_cast<void*>(1);
  EXPECT_EQ(usd->QueryInterface(IID_IWiaMiniDrv, &wia), E_NOINTERFACE);
  EXPECT_EQ(wia, nullptr);
  EXPECT_EQ(outer.queries, 2);
  // The outer object lets its inner object go.
  EXPECT_EQ(f_.CanUnloadNow(), S_FALSE);
  EXPECT_EQ(outer.inner->Release(), 0u);
  EXPECT_EQ(f_.CanUnloadNow(), S_OK);
}

TEST_F(Module, CanUnloadOnlyWithoutObjectsFactoriesOrLocks) {
  EXPECT_EQ(f_.CanUnloadNow(), S_OK);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(f_.Export<DllGetClassObjectFunc>("DllGetClassObject")(CLSID_Pelmo4700STIWIADriver, IID_IClassFactory,
                                                                  reinterpret_cast<void**>(&factory)),
            S_OK);
  EXPECT_EQ(f_.CanUnloadNow(), S_FALSE);
  IUnknown* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  factory->Release();
  EXPECT_EQ(f_.CanUnloadNow(), S_FALSE);  // the object and the lock
  object->Release();
  EXPECT_EQ(f_.CanUnloadNow(), S_FALSE);  // the lock
  IClassFactory* again = nullptr;
  ASSERT_EQ(f_.Export<DllGetClassObjectFunc>("DllGetClassObject")(CLSID_Pelmo4700STIWIADriver, IID_IClassFactory,
                                                                  reinterpret_cast<void**>(&again)),
            S_OK);
  EXPECT_EQ(again->LockServer(FALSE), S_OK);
  EXPECT_EQ(again->LockServer(FALSE), S_OK);  // one unlock too many counts for nothing
  EXPECT_EQ(again->LockServer(TRUE), S_OK);
  again->Release();
  EXPECT_EQ(f_.CanUnloadNow(), S_FALSE);
  ASSERT_EQ(f_.Export<DllGetClassObjectFunc>("DllGetClassObject")(CLSID_Pelmo4700STIWIADriver, IID_IClassFactory,
                                                                  reinterpret_cast<void**>(&again)),
            S_OK);
  again->LockServer(FALSE);
  again->Release();
  EXPECT_EQ(f_.CanUnloadNow(), S_OK);
}

TEST_F(Module, StiUsdOperationsWithoutWork) {
  IStiUSD* usd = f_.NewDriver();
  ASSERT_NE(usd, nullptr);
  EXPECT_EQ(usd->GetCapabilities(nullptr), E_INVALIDARG);
  STI_USD_CAPS caps{};
  EXPECT_EQ(usd->GetCapabilities(&caps), S_OK);
  EXPECT_EQ(caps.dwVersion, 0x01000003u);  // WIA 2.0 on this system
  EXPECT_EQ(caps.dwGenericCaps, 17u);
  STI_DEVICE_STATUS status{};
  status.StatusMask = STI_DEVSTATUS_ONLINE_STATE | STI_DEVSTATUS_EVENTS_STATE;
  status.dwEventHandlingState = STI_EVENTHANDLING_ENABLED | STI_EVENTHANDLING_PENDING;
  EXPECT_EQ(usd->GetStatus(&status), S_OK);
  EXPECT_EQ(status.dwOnlineState, STI_ONLINESTATE_OPERATIONAL);
  EXPECT_EQ(status.dwEventHandlingState, STI_EVENTHANDLING_ENABLED);
  EXPECT_EQ(usd->GetStatus(nullptr), E_INVALIDARG);
  EXPECT_EQ(usd->DeviceReset(), S_OK);
  STI_DIAG diag;
  std::memset(&diag, 0xAB, sizeof diag);
  EXPECT_EQ(usd->Diagnostic(&diag), S_OK);
  EXPECT_EQ(diag.dwSize, 0u);
  EXPECT_EQ(diag.sErrorInfo.szExtendedErrorText[254], 0);
  STI_ERROR_INFO info;
  std::memset(&info, 0xAB, sizeof info);
  EXPECT_EQ(usd->GetLastErrorInfo(&info), S_OK);
  EXPECT_EQ(info.dwVendorError, 0u);
  DWORD last = 99;
  EXPECT_EQ(usd->GetLastError(&last), S_OK);
  EXPECT_EQ(last, 0u);
  DWORD bytes = 0;
  EXPECT_EQ(usd->RawReadData(nullptr, &bytes, nullptr), E_NOTIMPL);
  EXPECT_EQ(usd->RawWriteCommand(nullptr, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(usd->Subscribe(nullptr), E_NOTIMPL);
  EXPECT_EQ(usd->UnSubscribe(), E_NOTIMPL);
  // Not locked: escapes fail, an unlock does no harm.
  EXPECT_EQ(usd->Escape(2, nullptr, 0, nullptr, 0, nullptr), E_FAIL);
  EXPECT_EQ(usd->UnLockDevice(), S_OK);
  usd->Release();
}

TEST_F(Module, WindowsBeforeVistaHaveWia1) {
  win32::OsVersion before = win32::GetOsVersion();
  win32::SetOsVersion(win32::OsWindowsXP());
  IStiUSD* usd = f_.NewDriver();
  STI_USD_CAPS caps{};
  EXPECT_EQ(usd->GetCapabilities(&caps), S_OK);
  EXPECT_EQ(caps.dwVersion, 2u);
  usd->Release();
  win32::SetOsVersion(before);
}

// A device control that hands out one port name.
class Control final : public IStiDeviceControl {
 public:
  explicit Control(std::u16string port) : port_(std::move(port)) {}
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetMyDevicePortName(LPWSTR path, DWORD size) override {
    if (port_.size() + 1 > size) return E_INVALIDARG;
    port_.copy(path, port_.size());
    path[port_.size()] = 0;
    return S_OK;
  }
  HRESULT GetMyDeviceOpenMode(LPDWORD mode) override {
    *mode = STI_DEVICE_CREATE_BOTH;
    return S_OK;
  }

 private:
  std::u16string port_;
};

struct IdCase {
  const char* name;
  const char16_t* port;
  DWORD type;
  std::u16string value;  // the bytes of the value, terminator included when it has one
  HRESULT result;
  DWORD genericCaps;
};

using namespace std::string_literals;
const char16_t* const kUsb = u"\\\\.\\Usbscan0";
const char16_t* const kScsi = u"\\\\.\\Scanner0";

class MatchingDeviceIds : public Module, public ::testing::WithParamInterface<IdCase> {};

TEST_P(MatchingDeviceIds, TellTheInterfacesApart) {
  const IdCase& c = GetParam();
  if (std::u16string_view(c.port) == kScsi) usbscan::RegisterEmulatorPort(c.port);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test\\Device", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  if (c.type != REG_NONE) {
    ASSERT_EQ(RegSetValueExW(key, u"MatchingDeviceId", 0, c.type, reinterpret_cast<const BYTE*>(c.value.data()),
                             static_cast<DWORD>(c.value.size() * sizeof(char16_t))),
              ERROR_SUCCESS);
  }
  IStiUSD* usd = f_.NewDriver();
  Control control(c.port);
  EXPECT_EQ(usd->Initialize(&control, STI_VERSION, key), c.result);
  STI_USD_CAPS caps{};
  usd->GetCapabilities(&caps);
  EXPECT_EQ(caps.dwGenericCaps, c.genericCaps);
  // Whatever the value said, the mutex is there: the device can be locked.
  EXPECT_EQ(usd->LockDevice(), S_OK);
  // Once the port is open, a new initialisation changes nothing.
  HKEY other = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test\\Other", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &other, nullptr),
            ERROR_SUCCESS);
  const std::u16string diagnostic = u"usb\\vid_1c4f&pid_4700&mi_01";
  RegSetValueExW(other, u"MatchingDeviceId", 0, REG_SZ, reinterpret_cast<const BYTE*>(diagnostic.c_str()),
                 static_cast<DWORD>((diagnostic.size() + 1) * sizeof(char16_t)));
  EXPECT_EQ(usd->Initialize(nullptr, STI_VERSION, other), S_OK);
  usd->GetCapabilities(&caps);
  EXPECT_EQ(caps.dwGenericCaps, c.genericCaps);
  EXPECT_EQ(usd->UnLockDevice(), S_OK);
  usd->Release();
  RegCloseKey(other);
  RegCloseKey(key);
}


INSTANTIATE_TEST_SUITE_P(
    Values, MatchingDeviceIds,
    ::testing::Values(
        IdCase{"usb_scan", kUsb, REG_SZ, u"usb\\vid_1c4f&pid_4700&mi_00"s + u'\0', S_OK, 17},
        IdCase{"usb_diagnostic", kUsb, REG_SZ, u"usb\\vid_1c4f&pid_4700&mi_01"s + u'\0', S_OK, 1},
        IdCase{"usb_expand_sz", kUsb, REG_EXPAND_SZ, u"usb\\vid_1c4f&pid_4700&mi_00"s + u'\0', S_OK, 17},
        IdCase{"usb_other_case", kUsb, REG_SZ, u"USB\\VID_1C4F&PID_4700&MI_01"s + u'\0', E_INVALIDARG, 17},
        IdCase{"usb_both_diagnostic_first", kUsb, REG_SZ, u"&mi_00&mi_01"s + u'\0', S_OK, 1},
        IdCase{"usb_scsi_id", kUsb, REG_SZ, u"scsi\\scannerpelmo___4700"s + u'\0', E_INVALIDARG, 17},
        IdCase{"scsi_scan", kScsi, REG_SZ, u"scsi\\scannerpelmo___4700____"s + u'\0', S_OK, 17},
        IdCase{"scsi_diagnostic", kScsi, REG_SZ, u"scsi\\scannerpelmo___d-4700__"s + u'\0', S_OK, 1},
        IdCase{"scsi_usb_id", kScsi, REG_SZ, u"usb\\vid_1c4f&pid_4700&mi_00"s + u'\0', E_INVALIDARG, 17},
        IdCase{"empty", kUsb, REG_SZ, u""s + u'\0', E_INVALIDARG, 17},
        IdCase{"unterminated", kUsb, REG_SZ, u"usb\\vid_1c4f&pid_4700&mi_01", E_INVALIDARG, 17},
        IdCase{"number", kUsb, REG_DWORD, u"\x0001\x0000", E_INVALIDARG, 17},
        IdCase{"binary", kUsb, REG_BINARY, u"&mi_01"s + u'\0', E_INVALIDARG, 17},
        IdCase{"missing", kUsb, REG_NONE, u"", E_INVALIDARG, 17}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Module, InitializeNeedsItsArguments) {
  IStiUSD* usd = f_.NewDriver();
  Control control(kUsb);
  EXPECT_EQ(usd->Initialize(&control, STI_VERSION, nullptr), E_INVALIDARG);
  EXPECT_EQ(usd->Initialize(nullptr, STI_VERSION, HKEY_LOCAL_MACHINE), E_INVALIDARG);
  usd->Release();
}

}  // namespace
