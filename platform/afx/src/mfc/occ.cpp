// Hosted controls: creation through the registry, dispatch calls with their exceptions, and the
// event sink that hands a control's events to its container's event sink map. A control is held
// from CreateControl until its window is destroyed (with the wrapper or with its parent); an
// event for which the map has no entry is answered DISP_E_MEMBERNOTFOUND, a handler's exception
// is deleted and answered DISP_E_EXCEPTION, so nothing of the container leaks into the control.
#include <cstdarg>
#include <map>
#include <string>
#include <vector>

#include "afx/afxocc.h"
#include "com/refcounted.h"
#include "module.h"
#include "win32/system.h"

namespace afx::mfc {

namespace {

std::u16string Wide(LPCSTR text) {
  if (text == nullptr || *text == 0) return u"";
  const int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 1) return u"";
  std::u16string out(static_cast<size_t>(n), u'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

CString Narrow(BSTR text) {
  const UINT length = SysStringLen(text);
  if (length == 0) return CString();
  const int n = ::WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return CString();
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return CString(out.c_str());
}

template <class T>
void Drop(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// The container's side of one hosted control, and the sink of its events.
class ControlSite final : public com::RefCounted<ControlSite, IDispatch> {
 public:
  ControlSite(CWnd* container, UINT id) : container_(container), id_(id) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    // The sink answers for whatever event interface it was advised on.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == events_) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;

  bool Connect(IUnknown* control);
  void Disconnect();

  IDispatch* dispatch = nullptr;

 private:
  CWnd* container_;
  UINT id_;
  IID events_ = IID_NULL;
  IUnknown* control_ = nullptr;
  IConnectionPoint* point_ = nullptr;
  DWORD cookie_ = 0;
};

HRESULT ControlSite::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  if (container_ == nullptr) return DISP_E_MEMBERNOTFOUND;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  AfxEventCall call;
  call.params = params != nullptr ? params : &none;
  for (const AFX_EVENTSINKMAP* map = container_->GetEventSinkMap(); map != nullptr;
       map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_EVENTSINKMAP_ENTRY* e = map->lpEntries; e != nullptr && e->pfn != nullptr; ++e) {
      if (e->nCtlID != id_ || e->dispid != id) continue;
      // The container may drop the control inside its handler; the site stays until the call ends.
      AddRef();
      try {
        e->pfn(container_, call);
      } catch (CException* exception) {
        exception->Delete();
        call.hr = DISP_E_EXCEPTION;
      }
      Release();
      return call.hr;
    }
  }
  return DISP_E_MEMBERNOTFOUND;
}

bool ControlSite::Connect(IUnknown* control) {
  control_ = control;
  control_->AddRef();
  if (FAILED(control_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return false;
  IControlWindow* window = nullptr;
  if (FAILED(control_->QueryInterface(IID_IControlWindow, reinterpret_cast<void**>(&window)))) return false;
  const bool hasEvents = SUCCEEDED(window->GetEventInterface(&events_)) && events_ != IID_NULL;
  window->Release();
  if (!hasEvents) return true;  // a control without events
  IConnectionPointContainer* points = nullptr;
  if (SUCCEEDED(control_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)))) {
    if (SUCCEEDED(points->FindConnectionPoint(events_, &point_)) &&
        FAILED(point_->Advise(static_cast<IDispatch*>(this), &cookie_)))
      Drop(point_);
    points->Release();
  }
  return true;
}

void ControlSite::Disconnect() {
  if (point_ != nullptr) point_->Unadvise(cookie_);
  Drop(point_);
  Drop(dispatch);
  Drop(control_);
  container_ = nullptr;
}

// The sites of this module's wrappers, by wrapper; the user-interface thread alone touches them.
std::map<const CWnd*, ControlSite*>& Sites() {
  static std::map<const CWnd*, ControlSite*> sites;
  return sites;
}

ControlSite* SiteOf(const CWnd* wnd) {
  auto found = Sites().find(wnd);
  return found != Sites().end() ? found->second : nullptr;
}

// The next argument of a parameter list, as a VARIANT that owns what it holds.
void TakeArgument(BYTE type, va_list& args, VARIANT* v) {
  VariantInit(v);
  switch (type) {
    case VT_I2:
      v->vt = VT_I2;
      v->iVal = static_cast<SHORT>(va_arg(args, int));
      break;
    case VT_I4:
      v->vt = VT_I4;
      v->lVal = va_arg(args, LONG);
      break;
    case VT_R4:
      v->vt = VT_R4;
      v->fltVal = static_cast<FLOAT>(va_arg(args, double));
      break;
    case VT_BOOL:
      v->vt = VT_BOOL;
      v->boolVal = va_arg(args, BOOL) != FALSE ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case VT_BSTR: {
      const std::u16string text = Wide(va_arg(args, LPCSTR));
      v->vt = VT_BSTR;
      v->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      if (v->bstrVal == nullptr) v->vt = VT_EMPTY;
      break;
    }
    default:
      AfxThrowOleException(DISP_E_BADVARTYPE);
  }
}

void ClearResult(WORD type, void* result) {
  if (result == nullptr) return;
  switch (type) {
    case VT_I2:
      *static_cast<short*>(result) = 0;
      break;
    case VT_I4:
    case VT_BOOL:
      *static_cast<LONG*>(result) = 0;
      break;
    case VT_R4:
      *static_cast<float*>(result) = 0.0f;
      break;
    case VT_BSTR:
      static_cast<CString*>(result)->Empty();
      break;
    default:
      break;
  }
}

// Stores the control's answer as the caller's type; false when the types do not agree.
bool StoreResult(WORD type, const VARIANT& v, void* result) {
  if (result == nullptr || type == VT_EMPTY) return true;
  if (v.vt != type) return false;
  switch (type) {
    case VT_I2:
      *static_cast<short*>(result) = v.iVal;
      return true;
    case VT_I4:
      *static_cast<LONG*>(result) = v.lVal;
      return true;
    case VT_R4:
      *static_cast<float*>(result) = v.fltVal;
      return true;
    case VT_BOOL:
      *static_cast<BOOL*>(result) = v.boolVal != VARIANT_FALSE ? TRUE : FALSE;
      return true;
    case VT_BSTR:
      *static_cast<CString*>(result) = Narrow(v.bstrVal);
      return true;
    default:
      return false;
  }
}

[[noreturn]] void ThrowDispatchException(EXCEPINFO& info) {
  if (info.pfnDeferredFillIn != nullptr) info.pfnDeferredFillIn(&info);
  auto* exception = new COleDispatchException(nullptr, info.dwHelpContext, info.wCode);
  exception->m_scError = info.scode;
  exception->m_strDescription = Narrow(info.bstrDescription);
  exception->m_strSource = Narrow(info.bstrSource);
  exception->m_strHelpFile = Narrow(info.bstrHelpFile);
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  throw exception;
}

struct Arguments {
  std::vector<VARIANT> values;
  ~Arguments() {
    for (VARIANT& v : values) VariantClear(&v);
  }
};

}  // namespace

void ReleaseControl(const CWnd* wnd) {
  ControlSite* site = SiteOf(wnd);
  if (site == nullptr) return;
  Sites().erase(wnd);
  site->Disconnect();
  site->Release();
}

}  // namespace afx::mfc

namespace afx::occ {

HRESULT CheckEventArguments(const char* vts, size_t count, const DISPPARAMS* params) {
  const size_t listed = vts != nullptr ? std::strlen(vts) : 0;
  const UINT given = params != nullptr ? params->cArgs : 0;
  if (listed != count || given != count) return DISP_E_BADPARAMCOUNT;
  for (size_t i = 0; i < count; ++i) {
    const auto type = static_cast<BYTE>(vts[i]);
    const VARIANT& v = params->rgvarg[given - 1 - i];
    const VARTYPE wanted = (type & VT_MFCBYREF) != 0 ? static_cast<VARTYPE>((type & ~VT_MFCBYREF) | VT_BYREF) : type;
    if (v.vt != wanted || ((v.vt & VT_BYREF) != 0 && v.byref == nullptr)) return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

}  // namespace afx::occ

BOOL AfxOleInit() { return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) ? TRUE : FALSE; }

BOOL CWnd::CreateControl(REFCLSID clsid, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  using afx::mfc::ControlSite;
  if (!afx::ControlContainerEnabled() || m_hWnd != nullptr || parent == nullptr || parent->m_hWnd == nullptr)
    return FALSE;
  IUnknown* control = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&control))))
    return FALSE;
  IControlWindow* window = nullptr;
  HWND hwnd = nullptr;
  if (SUCCEEDED(control->QueryInterface(IID_IControlWindow, reinterpret_cast<void**>(&window)))) {
    if (FAILED(window->CreateControlWindow(parent->m_hWnd, &rect, style, id, windowName, &hwnd))) hwnd = nullptr;
    window->Release();
  }
  auto* site = new ControlSite(parent, id);
  if (hwnd == nullptr || !site->Connect(control) || !SubclassWindow(hwnd)) {
    site->Disconnect();
    site->Release();
    control->Release();  // the control destroys a window it made
    return FALSE;
  }
  control->Release();
  afx::mfc::Sites()[this] = site;
  return TRUE;
}

void CWnd::InvokeHelper(LONG dispid, WORD flags, WORD resultType, void* result, const BYTE* paramInfo, ...) {
  afx::mfc::ClearResult(resultType, result);
  afx::mfc::ControlSite* site = afx::mfc::SiteOf(this);
  if (site == nullptr || site->dispatch == nullptr) return;
  const char* types = reinterpret_cast<const char*>(paramInfo);
  const size_t count = types != nullptr ? std::strlen(types) : 0;
  afx::mfc::Arguments arguments;
  arguments.values.resize(count);
  va_list args;
  va_start(args, paramInfo);
  try {
    // Invoke takes the arguments last to first.
    for (size_t i = 0; i < count; ++i)
      afx::mfc::TakeArgument(static_cast<BYTE>(types[i]), args, &arguments.values[count - 1 - i]);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{count != 0 ? arguments.values.data() : nullptr, nullptr, static_cast<UINT>(count), 0};
  if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  VARIANT answer;
  VariantInit(&answer);
  EXCEPINFO info{};
  UINT argumentError = 0;
  // The site stays while the control runs, also when an event handler inside the call drops it.
  site->AddRef();
  IDispatch* dispatch = site->dispatch;
  dispatch->AddRef();
  const HRESULT hr = dispatch->Invoke(dispid, IID_NULL, 0, flags, &params, resultType != VT_EMPTY ? &answer : nullptr,
                                      &info, &argumentError);
  dispatch->Release();
  site->Release();
  if (hr == DISP_E_EXCEPTION) {
    VariantClear(&answer);
    afx::mfc::ThrowDispatchException(info);
  }
  if (FAILED(hr)) {
    VariantClear(&answer);
    AfxThrowOleException(hr);
  }
  const bool stored = afx::mfc::StoreResult(resultType, answer, result);
  VariantClear(&answer);
  if (!stored) AfxThrowOleException(DISP_E_TYPEMISMATCH);
}
