#include "wialib/ItemPropertyTable.h"

#include <cstring>
#include <new>

#include "com/bstr.h"
#include "com/combase.h"
#include "wia/properties.h"
#include "wia/wias.h"
#include "win32/memory.h"

namespace {

constexpr ULONG kReadOnly = WIA_PROP_READ | WIA_PROP_NONE;
constexpr ULONG kFlag = WIA_PROP_RW | WIA_PROP_FLAG;
constexpr ULONG kRange = WIA_PROP_RW | WIA_PROP_RANGE;
constexpr ULONG kList = WIA_PROP_RW | WIA_PROP_LIST;

// The five arrays that Apply hands to the service.
struct ApplyArrays {
  LPOLESTR* names = nullptr;
  PROPID* ids = nullptr;
  PROPVARIANT* values = nullptr;
  PROPSPEC* specs = nullptr;
  WIA_PROPERTY_INFO* attributes = nullptr;
  ~ApplyArrays() {
    wialib::detail::Free(names);
    wialib::detail::Free(ids);
    wialib::detail::Free(values);
    wialib::detail::Free(specs);
    wialib::detail::Free(attributes);
  }
};

template <class T>
T* allocateArray(LONG n) {
  return static_cast<T*>(wialib::detail::Allocate(static_cast<size_t>(n) * sizeof(T)));
}

}  // namespace

WIA_PROPERTY_INFO_DATA* CItemPropertyTable::NewEntry(PROPID id, LPCWSTR name, VARTYPE vt, ULONG access) {
  void* block = wialib::detail::Allocate(sizeof(WIA_PROPERTY_INFO_DATA));
  if (!block) return nullptr;
  auto* e = new (block) WIA_PROPERTY_INFO_DATA{};
  e->pszName = const_cast<LPOLESTR>(name);
  e->propid = id;
  PropVariantInit(&e->pv);
  e->pv.vt = vt;
  e->ps.ulKind = PRSPEC_PROPID;
  e->ps.propid = id;
  e->wpi.lAccessFlags = access;
  e->wpi.vt = vt;
  return e;
}

void CItemPropertyTable::FreeEntry(WIA_PROPERTY_INFO_DATA* e) {
  if (!e) return;
  // A GUID list keeps its list in another place of the record than a list of numbers.
  if (e->wpi.lAccessFlags & WIA_PROP_LIST)
    LocalFree(e->wpi.vt == VT_CLSID ? static_cast<void*>(e->wpi.ValidVal.ListGuid.pList)
                                    : static_cast<void*>(e->wpi.ValidVal.List.pList));
  if (e->pv.vt == VT_BSTR) SysFreeString(e->pv.bstrVal);
  if (e->pv.vt == VT_CLSID) CoTaskMemFree(e->pv.puuid);
  wialib::detail::Free(e);
}

HRESULT CItemPropertyTable::Add(WIA_PROPERTY_INFO_DATA* entry) {
  if (!Remove(entry->propid) || !Append(entry)) {
    FreeEntry(entry);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

bool CItemPropertyTable::Remove(PROPID id) {
  for (INT i = 0; i < m_Count; ++i) {
    if (m_Items[i]->propid != id) continue;
    WIA_PROPERTY_INFO_DATA* e = m_Items[i];
    INT before = m_Count;
    RemoveAt(i);
    // The entry goes only when the array let go of it.
    if (m_Count == before) return false;
    FreeEntry(e);
    return true;
  }
  return true;
}

HRESULT CItemPropertyTable::AddLong(PROPID id, LPCWSTR name, LONG value) {
  WIA_PROPERTY_INFO_DATA* e = NewEntry(id, name, VT_I4, kReadOnly);
  if (!e) return E_OUTOFMEMORY;
  e->pv.lVal = value;
  return Add(e);
}

HRESULT CItemPropertyTable::AddGuid(PROPID id, LPCWSTR name, const GUID& value) {
  WIA_PROPERTY_INFO_DATA* e = NewEntry(id, name, VT_CLSID, kReadOnly);
  if (!e) return E_OUTOFMEMORY;
  e->pv.puuid = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  if (!e->pv.puuid) {
    FreeEntry(e);
    return E_OUTOFMEMORY;
  }
  *e->pv.puuid = value;
  return Add(e);
}

HRESULT CItemPropertyTable::AddString(PROPID id, LPCWSTR name, LPCWSTR text) {
  if (!text) return E_INVALIDARG;
  WIA_PROPERTY_INFO_DATA* e = NewEntry(id, name, VT_BSTR, kReadOnly);
  if (!e) return E_OUTOFMEMORY;
  e->pv.bstrVal = SysAllocString(text);
  if (!e->pv.bstrVal) {
    FreeEntry(e);
    return E_OUTOFMEMORY;
  }
  return Add(e);
}

HRESULT CItemPropertyTable::AddFlag(PROPID id, LPCWSTR name, LONG value, LONG validBits) {
  WIA_PROPERTY_INFO_DATA* e = NewEntry(id, name, VT_I4, kFlag);
  if (!e) return E_OUTOFMEMORY;
  e->pv.lVal = value;
  e->wpi.ValidVal.Flag.Nom = value;
  e->wpi.ValidVal.Flag.ValidBits = validBits;
  return Add(e);
}

HRESULT CItemPropertyTable::AddRange(PROPID id, LPCWSTR name, LONG current, LONG nominal, LONG minimum, LONG maximum) {
  if (!(minimum < maximum) || nominal < minimum || nominal > maximum || current < minimum || current > maximum)
    return E_INVALIDARG;
  WIA_PROPERTY_INFO_DATA* e = NewEntry(id, name, VT_I4, kRange);
  if (!e) return E_OUTOFMEMORY;
  e->pv.lVal = current;
  e->wpi.ValidVal.Range.Min = minimum;
  e->wpi.ValidVal.Range.Nom = nominal;
  e->wpi.ValidVal.Range.Max = maximum;
  e->wpi.ValidVal.Range.Inc = 1;
  return Add(e);
}

HRESULT CItemPropertyTable::AddList(PROPID id, LPCWSTR name, LONG current, LONG nominal,
                                    const CBasicDynamicArray<LONG>* values) {
  if (!values || values->Count() == 0) return E_INVALIDARG;
  WIA_PROPERTY_INFO_DATA* e = NewEntry(id, name, VT_I4, kList);
  if (!e) return E_OUTOFMEMORY;
  size_t bytes = static_cast<size_t>(values->Count()) * sizeof(LONG);
  auto* list = static_cast<BYTE*>(LocalAlloc(LPTR, bytes));
  if (!list) {
    FreeEntry(e);
    return E_OUTOFMEMORY;
  }
  std::memcpy(list, values->Items(), bytes);
  e->pv.lVal = current;
  e->wpi.ValidVal.List.cNumList = values->Count();
  e->wpi.ValidVal.List.Nom = nominal;
  e->wpi.ValidVal.List.pList = list;
  return Add(e);
}

HRESULT CItemPropertyTable::AddFormatList(LPCWSTR name, const GUID& current, const GUID& nominal,
                                          const CBasicDynamicArray<GUID>* formats) {
  if (!formats || formats->Count() == 0) {
    Remove(WIA_IPA_FORMAT);
    return E_INVALIDARG;
  }
  WIA_PROPERTY_INFO_DATA* e = NewEntry(WIA_IPA_FORMAT, name, VT_CLSID, kList);
  if (!e) return E_OUTOFMEMORY;
  size_t bytes = static_cast<size_t>(formats->Count()) * sizeof(GUID);
  auto* list = static_cast<GUID*>(LocalAlloc(LPTR, bytes));
  e->pv.puuid = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  e->wpi.ValidVal.ListGuid.pList = list;
  if (!list || !e->pv.puuid) {
    FreeEntry(e);
    return E_OUTOFMEMORY;
  }
  std::memcpy(list, formats->Items(), bytes);
  *e->pv.puuid = current;
  e->wpi.ValidVal.ListGuid.cNumList = formats->Count();
  e->wpi.ValidVal.ListGuid.Nom = nominal;
  return Add(e);
}

HRESULT CItemPropertyTable::Apply(BYTE* itemContext) {
  LONG n = m_Count;
  if (n == 0) return S_OK;
  ApplyArrays a;
  a.names = allocateArray<LPOLESTR>(n);
  a.ids = allocateArray<PROPID>(n);
  a.values = allocateArray<PROPVARIANT>(n);
  a.specs = allocateArray<PROPSPEC>(n);
  a.attributes = allocateArray<WIA_PROPERTY_INFO>(n);
  if (!a.names || !a.ids || !a.values || !a.specs || !a.attributes) return E_OUTOFMEMORY;
  // Plain copies: texts, GUIDs and lists stay the entries'; the service copies what it keeps.
  for (LONG i = 0; i < n; ++i) {
    const WIA_PROPERTY_INFO_DATA* e = m_Items[i];
    a.names[i] = e->pszName;
    a.ids[i] = e->propid;
    a.values[i] = e->pv;
    a.specs[i] = e->ps;
    a.attributes[i] = e->wpi;
  }
  HRESULT hr = wiasSetItemPropNames(itemContext, n, a.ids, a.names);
  if (SUCCEEDED(hr)) hr = wiasWriteMultiple(itemContext, n, a.specs, a.values);
  if (SUCCEEDED(hr)) hr = wiasSetItemPropAttribs(itemContext, n, a.specs, a.attributes);
  return hr;
}

void CItemPropertyTable::FreeAll() {
  for (INT i = 0; i < m_Count; ++i) FreeEntry(m_Items[i]);
  Clear();
}
