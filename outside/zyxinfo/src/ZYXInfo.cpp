// The info object: its sources in the registry, its faults, and the module's exports.
#include "ZYXInfo.h"

#include <atomic>
#include <new>
#include <string>

#include "com/combase.h"
#include "com/refcounted.h"
#include "win32/errors.h"
#include "win32/registry.h"

namespace zyxinfo {

namespace {

constexpr size_t kMaxName = 255;
constexpr DWORD kMaxText = 1024;
std::atomic<long> g_liveObjects{0};

HRESULT Fault(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kZyxInfoKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return S_OK;
  DWORD value = 0, type = 0, size = sizeof value;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    value = 0;
  RegCloseKey(key);
  return static_cast<HRESULT>(value);
}

// The source's key below kZyxInfoSourcesKey; empty for a name that cannot be a key of its own.
std::u16string SourceKey(BSTR name) {
  const std::u16string text = com::BstrText(name);
  if (text.empty() || text.size() > kMaxName || text.find(u'\\') != std::u16string::npos) return u"";
  return std::u16string(kZyxInfoSourcesKey) + u"\\" + text;
}

bool SetText(HKEY key, const char16_t* name, BSTR value) {
  const std::u16string text = com::BstrText(value).substr(0, kMaxText);
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
}

std::u16string ReadText(HKEY key, const char16_t* name) {
  char16_t buffer[kMaxText + 1] = {};
  DWORD type = 0, size = kMaxText * sizeof(char16_t);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return u"";
  return buffer;
}

class Info final : public com::RefCounted<Info, IZYXInfo> {
 public:
  Info() { ++g_liveObjects; }
  ~Info() { --g_liveObjects; }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IZYXInfo) {
      *object = static_cast<IZYXInfo*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  HRESULT Reserved8() override { return E_NOTIMPL; }
  HRESULT Reserved9() override { return E_NOTIMPL; }
  HRESULT Reserved10() override { return E_NOTIMPL; }
  HRESULT Reserved11() override { return E_NOTIMPL; }
  HRESULT Reserved12() override { return E_NOTIMPL; }
  HRESULT Reserved13() override { return E_NOTIMPL; }
  HRESULT Reserved14() override { return E_NOTIMPL; }
  HRESULT Reserved15() override { return E_NOTIMPL; }
  HRESULT Reserved16() override { return E_NOTIMPL; }
  HRESULT Reserved18() override { return E_NOTIMPL; }
  HRESULT Reserved19() override { return E_NOTIMPL; }
  HRESULT Reserved20() override { return E_NOTIMPL; }
  HRESULT Reserved21() override { return E_NOTIMPL; }
  HRESULT Reserved23() override { return E_NOTIMPL; }
  HRESULT Reserved24() override { return E_NOTIMPL; }

  HRESULT CreateSource(BSTR name, BSTR description, BSTR type) override {
    if (const HRESULT fault = Fault(u"FailCreateSource"); fault != S_OK) return fault;
    const std::u16string path = SourceKey(name);
    if (path.empty()) return E_INVALIDARG;
    HKEY key = nullptr;
    const LONG made =
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (made != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(made));
    const bool written = SetText(key, u"Description", description) && SetText(key, u"Type", type);
    RegCloseKey(key);
    return written ? S_OK : E_FAIL;
  }

  HRESULT DeleteSource(BSTR name, BSTR description) override {
    if (const HRESULT fault = Fault(u"FailDeleteSource"); fault != S_OK) return fault;
    const std::u16string path = SourceKey(name);
    if (path.empty()) return E_INVALIDARG;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    const bool same = ReadText(key, u"Description") == com::BstrText(description);
    RegCloseKey(key);
    if (!same) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    const LONG deleted = RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
    return deleted == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(deleted));
  }
};

// The class factory, which can be told to fail.
class Factory final : public com::RefCounted<Factory, IClassFactory> {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_INVALIDARG;
    *object = nullptr;
    if (const HRESULT fault = Fault(u"FailCreate"); fault != S_OK) return fault;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* made = new (std::nothrow) Info;
    if (made == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = made->QueryInterface(iid, object);
    made->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

}  // namespace

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  if (!(clsid == CLSID_ZYXInfo)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) Factory;
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

bool Unused() { return g_liveObjects.load() == 0; }

}  // namespace zyxinfo

extern "C" {

PELMO_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return zyxinfo::GetClassObject(clsid, iid, object);
}

PELMO_EXPORT HRESULT DllCanUnloadNow() { return zyxinfo::Unused() ? S_OK : S_FALSE; }

PELMO_EXPORT HRESULT DllRegisterServer() { return com::RegisterInprocServer(CLSID_ZYXInfo, kZyxInfoModule, u"Both"); }

PELMO_EXPORT HRESULT DllUnregisterServer() { return com::UnregisterInprocServer(CLSID_ZYXInfo); }

}  // extern "C"
