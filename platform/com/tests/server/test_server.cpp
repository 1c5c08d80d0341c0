// A small in-process server for the activation tests: one class whose objects count themselves,
// with the usual exports.
#include <atomic>

#include "answer.h"
#include "com/class_factory.h"
#include "com/combase.h"
#include "com/refcounted.h"

namespace {

std::atomic<int> liveObjects{0};

class Object final : public com::RefCounted<Object, ITestAnswer> {
 public:
  Object() { ++liveObjects; }
  ~Object() { --liveObjects; }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ITestAnswer) {
      *object = static_cast<ITestAnswer*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  int Answer() override { return 42; }
};

}  // namespace

extern "C" PELMO_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return com::GetClassObject<Object, ITestAnswer>(kTestServerClass, clsid, iid, object);
}

extern "C" PELMO_EXPORT HRESULT DllCanUnloadNow() {
  return liveObjects.load() == 0 ? S_OK : S_FALSE;
}

extern "C" PELMO_EXPORT int TestServerLiveObjects() { return liveObjects.load(); }
