#include <gtest/gtest.h>

#include "com/combase.h"
#include "com/unknown.h"
#include "server/answer.h"
#include "win32/modules.h"
#include "win32/registry.h"
#include "win32/root.h"

namespace {

constexpr CLSID kTestClass = kTestServerClass;

using LiveObjectsFunc = int (*)();

// The test server registered in a fresh root, with the thread initialised.
class Activation : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::SetModuleSearchPath({PELMO_TEST_MODULE_DIR});
    ASSERT_EQ(com::RegisterInprocServer(kTestClass, u"PelmoComTestServer.dll", u"Both", u"Test class"), S_OK);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  }
  void TearDown() override {
    CoUninitialize();
    win32::SetModuleSearchPath({});
  }
  int liveObjects() {
    HMODULE m = LoadLibraryW(u"PelmoComTestServer");
    auto f = reinterpret_cast<LiveObjectsFunc>(GetProcAddress(m, "TestServerLiveObjects"));
    int n = f ? f() : -1;
    FreeLibrary(m);
    return n;
  }
  win32::ScopedSystemRoot root_;
};

TEST_F(Activation, CreatesAnObjectThroughTheRegisteredServer) {
  EXPECT_EQ(com::InprocServerOf(kTestClass), u"PelmoComTestServer.dll");
  ITestAnswer* answer = nullptr;
  ASSERT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_ITestAnswer, reinterpret_cast<void**>(&answer)),
            S_OK);
  EXPECT_EQ(answer->Answer(), 42);
  EXPECT_EQ(liveObjects(), 1);
  answer->Release();
  EXPECT_EQ(liveObjects(), 0);

  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(kTestClass, CLSCTX_ALL, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            S_OK);
  IUnknown* unknown = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  unknown->Release();
  factory->Release();
}

TEST_F(Activation, ReportsWhyAClassCannotBeMade) {
  constexpr CLSID unregistered = com::Guid("{00000000-1111-2222-3333-444444444444}");
  constexpr CLSID missingModule = com::Guid("{00000000-1111-2222-3333-555555555555}");
  constexpr CLSID emptyName = com::Guid("{00000000-1111-2222-3333-666666666666}");
  constexpr CLSID noEntry = com::Guid("{00000000-1111-2222-3333-777777777777}");
  ASSERT_EQ(com::RegisterInprocServer(missingModule, u"NoSuchModule.dll"), S_OK);
  ASSERT_EQ(com::RegisterInprocServer(emptyName, u""), S_OK);
  ASSERT_EQ(com::RegisterInprocServer(noEntry, u"PelmoComNotAServer.dll"), S_OK);
  struct Case {
    CLSID clsid;
    DWORD context;
    IID iid;
    HRESULT expected;
  } cases[] = {
      {unregistered, CLSCTX_INPROC_SERVER, IID_IUnknown, REGDB_E_CLASSNOTREG},
      {emptyName, CLSCTX_INPROC_SERVER, IID_IUnknown, REGDB_E_CLASSNOTREG},
      {noEntry, CLSCTX_INPROC_SERVER, IID_IUnknown, CO_E_ERRORINDLL},
      {missingModule, CLSCTX_INPROC_SERVER, IID_IUnknown, CO_E_DLLNOTFOUND},
      {kTestClass, CLSCTX_LOCAL_SERVER, IID_IUnknown, REGDB_E_CLASSNOTREG},
      {kTestClass, CLSCTX_INPROC_SERVER, IID_IClassFactory, E_NOINTERFACE},  // the object's answer
  };
  for (auto& c : cases) {
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, c.context, c.iid, &object), c.expected);
    EXPECT_EQ(object, nullptr);
  }
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_INVALIDARG);
  // The server's own refusal of aggregation comes back unchanged.
  void* object = nullptr;
  struct Outer : IUnknown {
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
  } o;
  EXPECT_EQ(CoCreateInstance(kTestClass, &o, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
}

TEST_F(Activation, UnregisteringRemovesTheClass) {
  ASSERT_EQ(com::UnregisterInprocServer(kTestClass), S_OK);
  EXPECT_EQ(com::InprocServerOf(kTestClass), u"");
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID\\{3C1D2E4F-5A6B-4C7D-8E9F-A0B1C2D3E4F5}", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  EXPECT_EQ(com::UnregisterInprocServer(kTestClass), S_OK);  // already gone
}

TEST_F(Activation, UnusedServersAreFreedOnlyWhenTheySaySo) {
  IUnknown* object = nullptr;
  ASSERT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)),
            S_OK);
  size_t loaded = com::LoadedServerCount();
  EXPECT_GE(loaded, 1u);
  CoFreeUnusedLibraries();
  EXPECT_EQ(com::LoadedServerCount(), loaded);  // an object is alive
  object->Release();
  CoFreeUnusedLibraries();
  EXPECT_EQ(com::LoadedServerCount(), loaded - 1);
}

TEST(ComInitialization, CountsPerThreadAndKeepsItsModel) {
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
  EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
  CoUninitialize();
  CoUninitialize();
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
  CoUninitialize();  // one too many is harmless
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

}  // namespace
