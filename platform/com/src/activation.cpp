// Per-thread initialisation and activation of in-process servers through the registry.
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "com/combase.h"
#include "win32/errors.h"
#include "win32/modules.h"
#include "win32/registry.h"

namespace {

enum class Model { None, Apartment, Multi };

struct ThreadState {
  int count = 0;
  Model model = Model::None;
};
thread_local ThreadState threadState;

struct Server {
  HMODULE module;
  DllGetClassObjectFunc getClassObject;
  DllCanUnloadNowFunc canUnloadNow;
};

struct Servers {
  std::mutex lock;
  std::map<std::u16string, Server> byName;  // keyed by the lower-cased module name
};
Servers& servers() {
  static Servers* s = new Servers;  // never destroyed: servers may be released during teardown
  return *s;
}

std::u16string lower(std::u16string s) {
  for (auto& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}

std::u16string classKey(REFCLSID clsid) { return u"CLSID\\" + com::FormatGuid(clsid); }

// The default value of a key below HKEY_CLASSES_ROOT, as text ("" when absent or not text).
std::u16string readDefaultText(const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return u"";
  DWORD type = 0, size = 0;
  std::u16string text;
  if (RegQueryValueExW(key, u"", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size >= sizeof(WCHAR)) {
    std::vector<WCHAR> buffer(size / sizeof(WCHAR) + 1, 0);
    if (RegQueryValueExW(key, u"", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) == ERROR_SUCCESS)
      text.assign(buffer.data());
  }
  RegCloseKey(key);
  return text;
}

HRESULT setDefaultText(HKEY parent, const std::u16string& path, const std::u16string& name,
                       const std::u16string& text) {
  HKEY key = nullptr;
  LONG e = RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                           nullptr);
  if (e != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(e));
  e = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
  RegCloseKey(key);
  return e == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(e));
}

template <class F>
F procAs(HMODULE module, const char* name) {
  // Through void(*)(), which converts to and from every function type without a warning.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The class object entry of the class's server, loading the server on first use.
HRESULT findServer(REFCLSID clsid, DllGetClassObjectFunc* entry) {
  std::u16string module = com::InprocServerOf(clsid);
  if (module.empty()) return REGDB_E_CLASSNOTREG;
  Servers& s = servers();
  std::lock_guard<std::mutex> g(s.lock);
  std::u16string name = lower(module);
  auto it = s.byName.find(name);
  if (it == s.byName.end()) {
    HMODULE handle = LoadLibraryW(module.c_str());
    if (!handle) return CO_E_DLLNOTFOUND;
    auto get = procAs<DllGetClassObjectFunc>(handle, "DllGetClassObject");
    if (!get) {
      FreeLibrary(handle);
      return CO_E_ERRORINDLL;
    }
    auto canUnload = procAs<DllCanUnloadNowFunc>(handle, "DllCanUnloadNow");
    it = s.byName.emplace(name, Server{handle, get, canUnload}).first;
  }
  *entry = it->second.getClassObject;
  return S_OK;
}

HRESULT checkCaller(DWORD context, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (threadState.count == 0) return CO_E_NOTINITIALIZED;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  return S_OK;
}

}  // namespace

namespace com {

std::u16string InprocServerOf(REFCLSID clsid) { return readDefaultText(classKey(clsid) + u"\\InprocServer32"); }

HRESULT RegisterInprocServer(REFCLSID clsid, const std::u16string& module, const std::u16string& threadingModel,
                             const std::u16string& description) {
  std::u16string key = classKey(clsid);
  HRESULT hr = S_OK;
  if (!description.empty()) hr = setDefaultText(HKEY_CLASSES_ROOT, key, u"", description);
  if (SUCCEEDED(hr)) hr = setDefaultText(HKEY_CLASSES_ROOT, key + u"\\InprocServer32", u"", module);
  if (SUCCEEDED(hr) && !threadingModel.empty())
    hr = setDefaultText(HKEY_CLASSES_ROOT, key + u"\\InprocServer32", u"ThreadingModel", threadingModel);
  return hr;
}

HRESULT UnregisterInprocServer(REFCLSID clsid) {
  LONG e = RegDeleteTreeW(HKEY_CLASSES_ROOT, classKey(clsid).c_str());
  if (e == ERROR_SUCCESS || e == ERROR_FILE_NOT_FOUND) return S_OK;
  return HRESULT_FROM_WIN32(static_cast<DWORD>(e));
}

HRESULT GetClassObjectFromRegistry(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  DllGetClassObjectFunc entry = nullptr;
  HRESULT hr = findServer(clsid, &entry);
  if (FAILED(hr)) return hr;
  // Called without the table's lock: a server may activate other classes from inside.
  return entry(clsid, iid, object);
}

HRESULT CreateInstanceFromRegistry(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = GetClassObjectFromRegistry(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  if (!factory) return E_NOINTERFACE;
  hr = factory->CreateInstance(outer, iid, object);
  factory->Release();
  return hr;
}

bool ThreadInitialized() { return threadState.count > 0; }

size_t LoadedServerCount() {
  Servers& s = servers();
  std::lock_guard<std::mutex> g(s.lock);
  return s.byName.size();
}

}  // namespace com

HRESULT CoInitializeEx(LPVOID, DWORD coInit) {
  Model model = (coInit & COINIT_APARTMENTTHREADED) ? Model::Apartment : Model::Multi;
  ThreadState& t = threadState;
  if (t.count == 0) {
    t.model = model;
    t.count = 1;
    return S_OK;
  }
  if (t.model != model) return RPC_E_CHANGED_MODE;
  ++t.count;
  return S_FALSE;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  ThreadState& t = threadState;
  if (t.count == 0) return;
  if (--t.count == 0) {
    t.model = Model::None;
    CoFreeUnusedLibraries();
  }
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID iid, LPVOID* object) {
  HRESULT hr = checkCaller(context, object);
  if (FAILED(hr)) return hr;
  return com::GetClassObjectFromRegistry(clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
  HRESULT hr = checkCaller(context, object);
  if (FAILED(hr)) return hr;
  return com::CreateInstanceFromRegistry(clsid, outer, iid, object);
}

void CoFreeUnusedLibraries() {
  Servers& s = servers();
  std::vector<std::pair<std::u16string, Server>> loaded;
  {
    std::lock_guard<std::mutex> g(s.lock);
    loaded.assign(s.byName.begin(), s.byName.end());
  }
  for (auto& [name, server] : loaded) {
    if (!server.canUnloadNow || server.canUnloadNow() != S_OK) continue;
    {
      std::lock_guard<std::mutex> g(s.lock);
      s.byName.erase(name);
    }
    FreeLibrary(server.module);
  }
}
