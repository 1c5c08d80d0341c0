// The event sink: the component's flash events become WM_FLASH_EVENT messages to the dialog.
#include "brimloDlg.h"

#include <limits>

namespace {

// A dispatch argument as a 32-bit integer: any integer type whose value fits, by value or by
// reference; false for anything else.
bool ToLong(const VARIANTARG& v, LONG* out) {
  const VARTYPE type = v.vt & ~VT_BYREF;
  const bool byRef = (v.vt & VT_BYREF) != 0;
  if (byRef && v.byref == nullptr) return false;
  if (type == VT_VARIANT) return byRef && ToLong(*v.pvarVal, out);
  int64_t value = 0;
  auto read = [&](auto direct, auto* pointer) {
    return byRef ? static_cast<int64_t>(*pointer) : static_cast<int64_t>(direct);
  };
  switch (type) {
    case VT_I1:
      value = read(v.cVal, static_cast<const CHAR*>(v.byref));
      break;
    case VT_UI1:
      value = read(v.bVal, static_cast<const BYTE*>(v.byref));
      break;
    case VT_I2:
      value = read(v.iVal, static_cast<const SHORT*>(v.byref));
      break;
    case VT_UI2:
      value = read(v.uiVal, static_cast<const USHORT*>(v.byref));
      break;
    case VT_I4:
    case VT_INT:
      value = read(v.lVal, static_cast<const LONG*>(v.byref));
      break;
    case VT_UI4:
    case VT_UINT:
      value = read(v.ulVal, static_cast<const ULONG*>(v.byref));
      break;
    case VT_I8:
      value = read(v.llVal, static_cast<const LONGLONG*>(v.byref));
      break;
    case VT_UI8: {
      const ULONGLONG u = byRef ? *static_cast<const ULONGLONG*>(v.byref) : v.ullVal;
      if (u > static_cast<ULONGLONG>(std::numeric_limits<LONG>::max())) return false;
      value = static_cast<int64_t>(u);
      break;
    }
    default:
      return false;
  }
  if (value < std::numeric_limits<LONG>::min() || value > std::numeric_limits<LONG>::max()) return false;
  *out = static_cast<LONG>(value);
  return true;
}

}  // namespace

CQrn_FlashEventSink::CQrn_FlashEventSink(ITobrelCtrlEx* component, HWND dialog)
    : m_pComponent(component), m_hDialog(dialog) {
  if (m_pComponent == nullptr) return;
  m_pComponent->AddRef();
  IConnectionPointContainer* container = nullptr;
  if (FAILED(m_pComponent->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) ||
      container == nullptr)
    return;
  if (SUCCEEDED(container->FindConnectionPoint(DIID__ITobrelCtrlExEvents, &m_pPoint)) && m_pPoint != nullptr &&
      FAILED(m_pPoint->Advise(static_cast<IDispatch*>(this), &m_dwCookie)))
    m_dwCookie = 0;
  container->Release();
}

CQrn_FlashEventSink::~CQrn_FlashEventSink() { Disconnect(); }

void CQrn_FlashEventSink::Disconnect() {
  if (m_pPoint != nullptr) {
    if (m_dwCookie != 0) m_pPoint->Unadvise(m_dwCookie);
    m_pPoint->Release();
  }
  m_pPoint = nullptr;
  m_dwCookie = 0;
  if (m_pComponent != nullptr) m_pComponent->Release();
  m_pComponent = nullptr;
}

HRESULT CQrn_FlashEventSink::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__ITobrelCtrlExEvents) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT CQrn_FlashEventSink::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT CQrn_FlashEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT CQrn_FlashEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT CQrn_FlashEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                    UINT* argumentError) {
  if (id != kFlashStatusEvent) return DISP_E_MEMBERNOTFOUND;
  if (params == nullptr || params->cArgs != 3 || params->cNamedArgs != 0 || params->rgvarg == nullptr)
    return DISP_E_BADPARAMCOUNT;
  // The arguments come last first: status, percent, state.
  LONG values[3] = {};
  for (UINT i = 0; i < 3; ++i) {
    if (!ToLong(params->rgvarg[i], &values[i])) {
      if (argumentError != nullptr) *argumentError = i;
      return DISP_E_TYPEMISMATCH;
    }
  }
  const LONG status = values[0], percent = values[1], state = values[2];
  const WPARAM first = (static_cast<uint32_t>(state) << 16) | (static_cast<uint32_t>(percent) & 0xFFFF);
  ::PostMessageA(m_hDialog, WM_FLASH_EVENT, first, static_cast<LPARAM>(status));
  return S_OK;
}
