// The firmware-update component against emulated scanners: creation through the registry, the
// scanner list, selection and versions, the flash with its events, and every failure with the
// text number its HRESULT carries.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <tuple>

#include "TobrelCtrlEx.h"
#include "com/combase.h"
#include "com/refcounted.h"
#include "com/stream.h"
#include "tobrel_rig.h"
#include "win32/modules.h"
#include "win32/root.h"
#include "win32/system.h"

namespace {

using tobrel::test::FlashRig;
using Event = std::tuple<LONG, LONG, LONG>;

// An event sink that records every event.
class Recorder final : public tobrel::test::EventSink {
 public:
  std::mutex lock;
  std::vector<Event> events;

 protected:
  void OnEvent(LONG state, LONG percent, LONG status) override {
    std::lock_guard<std::mutex> g(lock);
    events.emplace_back(state, percent, status);
  }
};

int TextOf(HRESULT hr) { return -static_cast<int16_t>(hr & 0xFFFF); }

class Component : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    ASSERT_TRUE(rig.RegisterComponent());
    folder = root.path() / "fw";
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    if (cookie) point->Unadvise(cookie);
    if (point) point->Release();
    if (versions) versions->Release();
    if (scanners) scanners->Release();
    if (component) component->Release();
    if (sink) sink->Release();
    CoUninitialize();
  }
  void Create() {
    ASSERT_EQ(CoCreateInstance(CLSID_TobrelCtrlEx, nullptr, CLSCTX_INPROC_SERVER, IID_ITobrelCtrlEx,
                               reinterpret_cast<void**>(&component)),
              S_OK);
    ASSERT_EQ(component->QueryInterface(IID_ICoFlashableScanners, reinterpret_cast<void**>(&scanners)), S_OK);
    ASSERT_EQ(component->QueryInterface(IID_ICoComponentVersions, reinterpret_cast<void**>(&versions)), S_OK);
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(component->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    ASSERT_EQ(container->FindConnectionPoint(DIID__ITobrelCtrlExEvents, &point), S_OK);
    container->Release();
    sink = new Recorder;
    ASSERT_EQ(point->Advise(sink, &cookie), S_OK);
  }
  LONG Count() {
    LONG n = -1;
    EXPECT_EQ(scanners->GetCount(&n), S_OK);
    return n;
  }
  std::vector<std::pair<LONG, std::string>> Versions() {
    std::vector<std::pair<LONG, std::string>> out;
    LONG n = 0;
    if (FAILED(versions->GetCount(&n))) return out;
    for (LONG i = 0; i < n; ++i) {
      ICoComponentVersion* item = nullptr;
      EXPECT_EQ(versions->GetItem(i, &item), S_OK);
      LONG id = -1;
      BSTR text = nullptr;
      item->get_ComponentId(&id);
      item->get_Version(&text);
      out.emplace_back(id, win32::WideToUtf8(com::BstrText(text)));
      SysFreeString(text);
      item->Release();
    }
    return out;
  }
  HRESULT Flash(const std::string& path) {
    const std::u16string wide = win32::AnsiToWide(path);
    BSTR b = SysAllocString(wide.c_str());
    const HRESULT hr = component->FlashFirmware(b);
    SysFreeString(b);
    return hr;
  }
  std::string File(const std::string& name) { return (folder / name).string(); }

  win32::ScopedSystemRoot root;
  FlashRig rig;
  std::filesystem::path folder;
  ITobrelCtrlEx* component = nullptr;
  ICoFlashableScanners* scanners = nullptr;
  ICoComponentVersions* versions = nullptr;
  IConnectionPoint* point = nullptr;
  Recorder* sink = nullptr;
  DWORD cookie = 0;
};

TEST_F(Component, ListsTheScannersOfTheRootWithTheirStates) {
  rig.AddStandardScanner();
  rig.AddScanner(u"0002", u"Unplugged 4700", u"\\\\.\\Usbscan4", false, false);
  Create();
  ASSERT_EQ(Count(), 3);
  struct Want {
    LONG state;
    const char* name;
    const char* location;
  };
  const Want want[] = {{kScannerReady, "Plexaris 4700", "(Usbscan0)"},
                       {kScannerDiagnostic, "Plexaris 4700 Diagnostics", "(Usbscan1)"},
                       {kScannerSilent, "Unplugged 4700", "(Usbscan4)"}};
  for (LONG i = 0; i < 3; ++i) {
    ICoFlashableScanner* item = nullptr;
    ASSERT_EQ(scanners->GetItem(i, &item), S_OK);
    LONG state = -1;
    BSTR name = nullptr, location = nullptr;
    EXPECT_EQ(item->get_State(&state), S_OK);
    EXPECT_EQ(item->get_Name(&name), S_OK);
    EXPECT_EQ(item->get_Location(&location), S_OK);
    EXPECT_EQ(state, want[i].state) << i;
    EXPECT_EQ(win32::WideToUtf8(com::BstrText(name)), want[i].name);
    EXPECT_EQ(win32::WideToUtf8(com::BstrText(location)), want[i].location);
    SysFreeString(name);
    SysFreeString(location);
    item->Release();
  }
  ICoFlashableScanner* item = nullptr;
  EXPECT_EQ(TextOf(scanners->GetItem(3, &item)), kTextInvalidParameter);
  EXPECT_EQ(item, nullptr);
}

TEST_F(Component, SelectingAScannerReadsItsSixVersions) {
  auto scanner = rig.AddStandardScanner();
  Create();
  LONG n = 0;
  EXPECT_EQ(TextOf(versions->GetCount(&n)), kTextNotSelected);
  ASSERT_EQ(Count(), 2);
  EXPECT_EQ(TextOf(component->SelectScanner(1)), kTextNotSelected);  // the diagnostic interface
  EXPECT_EQ(TextOf(component->SelectScanner(-1)), kTextInvalidParameter);
  EXPECT_EQ(component->SelectScanner(-1) & 0xFFFF, 0xFFE6);
  EXPECT_EQ(TextOf(component->SelectScanner(2)), kTextInvalidParameter);
  ASSERT_EQ(component->SelectScanner(0), S_OK);
  const auto strings = emulator::QltScannerConfig().deviceStrings;
  const std::vector<std::pair<LONG, std::string>> want = {{0, strings[0]}, {1, strings[1]}, {2, strings[2]},
                                                          {3, strings[3]}, {4, strings[4]}, {5, strings[5]}};
  EXPECT_EQ(Versions(), want);
}

TEST_F(Component, FlashesAFileAndTheScannerThenReportsItsVersion) {
  auto scanner = rig.AddStandardScanner();
  Create();
  ASSERT_EQ(Count(), 2);
  ASSERT_EQ(component->SelectScanner(0), S_OK);
  const std::string file = tobrel::test::WriteFirmware(File("new.qxn"), 0, "3.10.0201", 100000);
  ASSERT_EQ(Flash(file), S_OK);
  EXPECT_EQ(scanner->DeviceStrings()[0], "3.10.0201");
  EXPECT_EQ(scanner->Download().completed, 1u);
  EXPECT_EQ(Versions()[0], (std::pair<LONG, std::string>{0, "3.10.0201"}));
  // Waiting, received, prepared, a write per 32 KiB block, complete.
  const std::vector<Event> want = {{kFlashWaitingForFile, 0, 0}, {kFlashFileReceived, 10, 0}, {kFlashPreparing, 20, 0},
                                   {kFlashWriting, 42, 0},       {kFlashWriting, 65, 0},      {kFlashWriting, 88, 0},
                                   {kFlashWriting, 90, 0},       {kFlashComplete, 100, 0}};
  EXPECT_EQ(sink->events, want);
  // A Windows path of the root's drives works as well.
  const std::filesystem::path boot = root.path() / "drives" / "c" / "fw" / "boot.qxn";
  std::filesystem::create_directories(boot.parent_path());
  tobrel::test::WriteFirmware(boot.string(), 1, "B1.08", 10);
  ASSERT_EQ(Flash("C:\\fw\\boot.qxn"), S_OK);
  EXPECT_EQ(scanner->DeviceStrings()[1], "B1.08");
}

TEST_F(Component, AFailedFlashNamesItsCauseAndChangesNothing) {
  auto scanner = rig.AddStandardScanner();
  Create();
  EXPECT_EQ(TextOf(Flash(File("x.qxn"))), kTextNotSelected);
  ASSERT_EQ(Count(), 2);
  ASSERT_EQ(component->SelectScanner(0), S_OK);
  tobrel::test::WriteFirmware(File("corrupt.qxn"), 0, "9.9");
  tobrel::test::SpoilByte(File("corrupt.qxn"), 0);
  tobrel::test::WriteFirmware(File("checksum.qxn"), 0, "9.9");
  tobrel::test::SpoilByte(File("checksum.qxn"), 100);
  const std::pair<std::string, int> cases[] = {
      {"", kTextInvalidFileName},
      {File("missing.qxn"), kTextCannotOpenFile},
      {File("corrupt.qxn"), kTextCorruptFile},
      {File("checksum.qxn"), kTextChecksum},
  };
  for (const auto& [path, text] : cases) {
    sink->events.clear();
    const HRESULT hr = Flash(path);
    EXPECT_EQ(static_cast<uint32_t>(hr) & 0xFFFF0000u, 0x80040000u) << path;
    EXPECT_EQ(TextOf(hr), text) << path;
    ASSERT_FALSE(sink->events.empty());
    EXPECT_EQ(sink->events.back(), (Event{kFlashFailed, std::get<1>(sink->events.back()), hr})) << path;
  }
  EXPECT_EQ(scanner->DeviceStrings(), emulator::QltScannerConfig().deviceStrings);
  EXPECT_EQ(scanner->Download().completed, 0u);
}

TEST_F(Component, AScannerLostMidFlashFailsTheFlash) {
  auto scanner = rig.AddStandardScanner();
  Create();
  ASSERT_EQ(Count(), 2);
  ASSERT_EQ(component->SelectScanner(0), S_OK);
  emulator::Fault gone;
  gone.kind = emulator::FaultKind::Disconnect;
  gone.opcode = 0x2A;
  gone.dataType = 0xAA;
  gone.skip = 2;
  scanner->AddFault(gone);
  const HRESULT hr = Flash(tobrel::test::WriteFirmware(File("new.qxn"), 0, "3.10.0201", 100000));
  EXPECT_EQ(TextOf(hr), kTextCommunication);
  EXPECT_EQ(sink->events.back(), (Event{kFlashFailed, 42, hr}));
  EXPECT_EQ(scanner->DeviceStrings()[0], emulator::QltScannerConfig().deviceStrings[0]);
}

TEST_F(Component, ScriptedFaultsRefuseInterfacesAndFailCalls) {
  rig.AddStandardScanner();
  FlashRig::SetFault(u"RefuseInterfaces", 3);
  FlashRig::SetFault(u"FailCount", static_cast<DWORD>(TobrelError(169)));
  FlashRig::SetFault(u"FailSelect", 0x8004FFE6u);
  ASSERT_EQ(CoCreateInstance(CLSID_TobrelCtrlEx, nullptr, CLSCTX_INPROC_SERVER, IID_ITobrelCtrlEx,
                             reinterpret_cast<void**>(&component)),
            S_OK);
  void* face = nullptr;
  EXPECT_EQ(component->QueryInterface(IID_ICoFlashableScanners, &face), E_NOINTERFACE);
  EXPECT_EQ(component->QueryInterface(IID_ICoComponentVersions, &face), E_NOINTERFACE);
  EXPECT_EQ(TextOf(component->SelectScanner(0)), 26);
  FlashRig::SetFault(u"RefuseInterfaces", 0);
  ASSERT_EQ(component->QueryInterface(IID_ICoFlashableScanners, reinterpret_cast<void**>(&scanners)), S_OK);
  LONG n = 5;
  EXPECT_EQ(TextOf(scanners->GetCount(&n)), 169);
  EXPECT_EQ(n, 0);
}

TEST_F(Component, IsCreatedOnlyThroughItsRegistrationAndUnloadsWhenUnused) {
  ITobrelCtrlEx* made = nullptr;
  EXPECT_EQ(
      CoCreateInstance(CLSID_TobrelCtrlEx, nullptr, CLSCTX_INPROC_SERVER, IID_IStream, reinterpret_cast<void**>(&made)),
      E_NOINTERFACE);
  HMODULE module = LoadLibraryW(kTobrelModule);
  ASSERT_NE(module, nullptr);
  auto unregister = win32::ProcAs<DllUnregisterServerFunc>(GetProcAddress(module, "DllUnregisterServer"));
  auto canUnload = win32::ProcAs<DllCanUnloadNowFunc>(GetProcAddress(module, "DllCanUnloadNow"));
  ASSERT_TRUE(unregister && canUnload);
  Create();
  EXPECT_EQ(canUnload(), S_FALSE);
  EXPECT_EQ(unregister(), S_OK);
  EXPECT_EQ(CoCreateInstance(CLSID_TobrelCtrlEx, nullptr, CLSCTX_INPROC_SERVER, IID_ITobrelCtrlEx,
                             reinterpret_cast<void**>(&made)),
            REGDB_E_CLASSNOTREG);
  FreeLibrary(module);
}

}  // namespace
