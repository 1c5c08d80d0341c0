// The containment tests' control (test_control.h).
#include "test_control.h"

#include <atomic>
#include <map>
#include <new>
#include <vector>

#include "afx/afxocc.h"
#include "afx/winuser.h"
#include "com/class_factory.h"
#include "com/combase.h"
#include "com/refcounted.h"

namespace {

std::atomic<int> g_live{0};
constexpr char kClass[] = "PelmoAfxTestControl";

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class Control final : public com::RefCounted<Control, IDispatch, IControlWindow, IConnectionPointContainer,
                                             IConnectionPoint> {
 public:
  Control() { ++g_live; }
  ~Control() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (sink_ != nullptr) sink_->Release();
    for (auto& [id, v] : values_) VariantClear(&v);
    --g_live;
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) *object = static_cast<IDispatch*>(this);
    else if (iid == IID_IControlWindow) *object = static_cast<IControlWindow*>(this);
    else if (iid == IID_IConnectionPointContainer) *object = static_cast<IConnectionPointContainer*>(this);
    else if (iid == IID_IConnectionPoint) *object = static_cast<IConnectionPoint*>(this);
    else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                 UINT*) override {
    if (id == 101 || id == 102) {
      *info = EXCEPINFO{};
      if (id == 101) {
        info->wCode = 7;
        info->bstrDescription = SysAllocString(u"seven");
      } else {
        info->scode = static_cast<SCODE>(0x800A4E27u);
      }
      return DISP_E_EXCEPTION;
    }
    if ((flags & DISPATCH_PROPERTYPUT) != 0) {
      if (params == nullptr || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
      if (id == 100) return Raise(params->rgvarg[0].lVal);
      VariantCopy(&values_[id], &params->rgvarg[0]);
      return S_OK;
    }
    auto found = values_.find(id);
    if (found == values_.end()) return DISP_E_MEMBERNOTFOUND;
    if (result != nullptr) {
      VariantInit(result);
      VariantCopy(result, &found->second);
    }
    return S_OK;
  }
  HRESULT CreateControlWindow(HWND parent, const RECT* rect, DWORD style, UINT id, LPCSTR name, HWND* window) override {
    WNDCLASSA wc{};
    if (!GetClassInfoA(nullptr, kClass, &wc) || wc.lpfnWndProc != &WindowProc) {
      UnregisterClassA(kClass, nullptr);
      wc = WNDCLASSA{};
      wc.lpfnWndProc = &WindowProc;
      wc.lpszClassName = kClass;
      RegisterClassA(&wc);
    }
    hwnd_ = CreateWindowExA(0, kClass, name, style, rect->left, rect->top, rect->right - rect->left,
                            rect->bottom - rect->top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                            nullptr, nullptr);
    *window = hwnd_;
    return hwnd_ != nullptr ? S_OK : E_FAIL;
  }
  HRESULT GetEventInterface(IID* iid) override {
    *iid = DIID_TestControlEvents;
    return S_OK;
  }
  HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    if (!(iid == DIID_TestControlEvents)) return CONNECT_E_NOCONNECTION;
    *point = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT GetConnectionInterface(IID* iid) override { return GetEventInterface(iid); }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override {
    return QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container));
  }
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
    if (sink_ != nullptr) return CONNECT_E_ADVISELIMIT;
    if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink_)))) return CONNECT_E_CANNOTCONNECT;
    *cookie = 1;
    return S_OK;
  }
  HRESULT Unadvise(DWORD cookie) override {
    if (cookie != 1 || sink_ == nullptr) return CONNECT_E_NOCONNECTION;
    sink_->Release();
    sink_ = nullptr;
    return S_OK;
  }
  HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

 private:
  HRESULT Raise(LONG event) {
    if (sink_ == nullptr) return S_OK;
    SHORT code = 5;
    BSTR text = SysAllocString(u"five");
    VARIANT arguments[2];
    arguments[1].vt = VT_I2 | VT_BYREF;
    arguments[1].byref = &code;
    arguments[0].vt = VT_BSTR | VT_BYREF;
    arguments[0].byref = &text;
    DISPPARAMS params{event == 2 ? arguments : nullptr, nullptr, event == 2 ? 2u : 0u, 0};
    const HRESULT hr = sink_->Invoke(event, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    Keep(52, VT_I4, hr);
    Keep(50, VT_I2, code);
    VARIANT& kept = values_[51];
    VariantClear(&kept);
    kept.vt = VT_BSTR;
    kept.bstrVal = text;  // the text as the handler left it
    return S_OK;
  }
  void Keep(DISPID id, VARTYPE vt, LONG n) {
    VARIANT& v = values_[id];
    VariantClear(&v);
    v.vt = vt;
    if (vt == VT_I2) v.iVal = static_cast<SHORT>(n);
    else v.lVal = n;
  }

  HWND hwnd_ = nullptr;
  IDispatch* sink_ = nullptr;
  std::map<DISPID, VARIANT> values_;
};

}  // namespace

extern "C" {
PELMO_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return com::GetClassObject<Control, IDispatch>(CLSID_TestControl, clsid, iid, object);
}
PELMO_EXPORT HRESULT DllCanUnloadNow() { return g_live.load() == 0 ? S_OK : S_FALSE; }
PELMO_EXPORT HRESULT DllRegisterServer() { return com::RegisterInprocServer(CLSID_TestControl, kTestControlModule); }
PELMO_EXPORT int TestControlLive() { return g_live.load(); }
}
