// The entry points of the driver module Pelmo4700STIWIA: the COM server's exports, DllMain and
// the module's resources (its status strings). Nothing else leaves the module.
#include <dlfcn.h>

#include <new>
#include <string>

#include "DriverStrings.h"
#include "Pelmo4700Driver.h"
#include "com/combase.h"
#include "win32/modules.h"
#include "win32/system.h"

namespace {

constexpr char16_t kModuleName[] = u"Pelmo4700STIWIA.dll";

// The module's own handle: the one DllMain recorded, else the loaded module that holds this
// code (found through its file, as the loader keeps one handle per file).
HINSTANCE OwnModule() {
  if (!CPelmo4700_STIWIA_Driver::s_ModuleHandle) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnModule), &info) && info.dli_fname)
      CPelmo4700_STIWIA_Driver::s_ModuleHandle = GetModuleHandleW(win32::Utf8ToWide(info.dli_fname).c_str());
  }
  return CPelmo4700_STIWIA_Driver::s_ModuleHandle;
}

}  // namespace

extern "C" PELMO_EXPORT BOOL DllMain(HINSTANCE instance, DWORD, LPVOID) {
  CPelmo4700_STIWIA_Driver::s_ModuleHandle = instance;
  return TRUE;
}

extern "C" PELMO_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (!(clsid == CLSID_Pelmo4700STIWIADriver)) return CLASS_E_CLASSNOTAVAILABLE;
  OwnModule();
  auto* factory = new (std::nothrow) CStiWiaDriverClassFactory;
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

// The module stays while a driver object, a class factory or a server lock is alive.
extern "C" PELMO_EXPORT HRESULT DllCanUnloadNow() {
  return g_ModuleUsers.load() == 0 && g_ServerLocks.load() == 0 ? S_OK : S_FALSE;
}

// Registers the class as an in-process server in this module's file, as Plug and Play's
// installation of the device does.
extern "C" PELMO_EXPORT HRESULT DllRegisterServer() {
  WCHAR path[1024] = {};
  HINSTANCE module = OwnModule();
  const DWORD n = module ? GetModuleFileNameW(module, path, 1024) : 0;
  const std::u16string file = n > 0 && n < 1024 ? std::u16string(path, n) : std::u16string(kModuleName);
  return com::RegisterInprocServer(CLSID_Pelmo4700STIWIADriver, file, u"Both", u"Pelmo4700 STI/WIA driver");
}

extern "C" PELMO_EXPORT HRESULT DllUnregisterServer() { return com::UnregisterInprocServer(CLSID_Pelmo4700STIWIADriver); }

extern "C" PELMO_EXPORT const win32::ModuleResources* PelmoModuleResources() { return &DriverResources(); }
