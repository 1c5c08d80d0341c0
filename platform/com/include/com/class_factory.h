// A class factory for a simple in-process class, and the usual body of DllGetClassObject.
#pragma once

#include <new>

#include "com/refcounted.h"
#include "com/unknown.h"

namespace com {

// Makes objects with `new Object` (which start with one reference) and hands out the asked
// interface through the object's `Primary` face; aggregation is refused.
template <class Object, class Primary>
class ClassFactory final : public RefCounted<ClassFactory<Object, Primary>, IClassFactory> {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_INVALIDARG;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      this->AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* made = new (std::nothrow) Object;
    if (!made) return E_OUTOFMEMORY;
    Primary* face = made;
    // A failed query leaves the creation reference as the last one, so the object goes.
    HRESULT hr = face->QueryInterface(iid, object);
    face->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

// DllGetClassObject of a module that serves the one class `served`.
template <class Object, class Primary>
HRESULT GetClassObject(REFCLSID served, REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (!(clsid == served)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) ClassFactory<Object, Primary>;
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

}  // namespace com
