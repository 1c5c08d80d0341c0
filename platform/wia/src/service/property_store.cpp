#include "property_store.h"

#include <algorithm>

#include "com/bstr.h"

namespace wia::detail {

HRESULT Value::Assign(const PROPVARIANT& source) {
  if (&source == &v_) return S_OK;
  PROPVARIANT copy;
  HRESULT hr = PropVariantCopy(&copy, &source);
  if (FAILED(hr)) return hr;
  PropVariantClear(&v_);
  v_ = copy;
  return S_OK;
}

bool AsLong(const PROPVARIANT& v, LONG* out) {
  switch (v.vt) {
    case VT_I4: case VT_INT: *out = v.lVal; return true;
    case VT_UI4: case VT_UINT: *out = static_cast<LONG>(v.ulVal); return true;
    case VT_I2: *out = v.iVal; return true;
    case VT_UI2: *out = v.uiVal; return true;
    case VT_I1: *out = v.cVal; return true;
    case VT_UI1: *out = v.bVal; return true;
    default: return false;
  }
}

Property* PropertyStore::Find(PROPID id) {
  auto it = props_.find(id);
  return it == props_.end() ? nullptr : &it->second;
}

const Property* PropertyStore::Find(PROPID id) const {
  auto it = props_.find(id);
  return it == props_.end() ? nullptr : &it->second;
}

std::vector<PROPID> PropertyStore::Ids() const {
  std::vector<PROPID> ids;
  for (auto& [id, p] : props_) ids.push_back(id);
  return ids;
}

bool PropertyStore::Resolve(const PROPSPEC& spec, PROPID* id) const {
  if (spec.ulKind == PRSPEC_PROPID) {
    *id = spec.propid;
    return true;
  }
  if (spec.ulKind != PRSPEC_LPWSTR || !spec.lpwstr) return false;
  std::u16string name(spec.lpwstr);
  for (auto& [pid, p] : props_)
    if (p.name == name) {
      *id = pid;
      return true;
    }
  return false;
}

HRESULT PropertyStore::Create(PROPID id, const std::u16string& name) {
  auto [it, added] = props_.try_emplace(id);
  it->second.name = name;
  if (added) it->second.valid.access = WIA_PROP_READ | WIA_PROP_NONE;
  return S_OK;
}

HRESULT PropertyStore::Write(PROPID id, const PROPVARIANT& value) {
  auto [it, added] = props_.try_emplace(id);
  if (added) it->second.valid.access = WIA_PROP_READ | WIA_PROP_NONE;
  HRESULT hr = it->second.current.Assign(value);
  if (FAILED(hr) && added) props_.erase(it);
  return hr;
}

HRESULT PropertyStore::SetAttributes(PROPID id, const WIA_PROPERTY_INFO& info) {
  Property* p = Find(id);
  if (!p) return E_INVALIDARG;
  PropertyAttributes a;
  a.access = info.lAccessFlags;
  a.vt = info.vt;
  if (info.lAccessFlags & WIA_PROP_RANGE) {
    a.min = info.ValidVal.Range.Min;
    a.nominal = info.ValidVal.Range.Nom;
    a.max = info.ValidVal.Range.Max;
    a.step = info.ValidVal.Range.Inc;
  } else if (info.lAccessFlags & WIA_PROP_LIST) {
    LONG n = info.ValidVal.List.cNumList;
    if (n < 0 || (n > 0 && !info.ValidVal.List.pList)) return E_INVALIDARG;
    if (info.vt == VT_CLSID) {
      a.nominalGuid = info.ValidVal.ListGuid.Nom;
      a.guids.assign(info.ValidVal.ListGuid.pList, info.ValidVal.ListGuid.pList + n);
    } else {
      a.nominal = info.ValidVal.List.Nom;
      auto* longs = reinterpret_cast<const LONG*>(info.ValidVal.List.pList);
      a.list.assign(longs, longs + n);
    }
  } else if (info.lAccessFlags & WIA_PROP_FLAG) {
    a.nominal = info.ValidVal.Flag.Nom;
    a.validBits = info.ValidVal.Flag.ValidBits;
  }
  p->valid = std::move(a);
  return S_OK;
}

HRESULT PropertyStore::SetRange(PROPID id, LONG min, LONG nominal, LONG max, LONG step) {
  Property* p = Find(id);
  if (!p || !(p->valid.access & WIA_PROP_RANGE)) return E_INVALIDARG;
  p->valid.min = min;
  p->valid.nominal = nominal;
  p->valid.max = max;
  p->valid.step = step;
  return S_OK;
}

HRESULT PropertyStore::SetValidGuids(PROPID id, const std::vector<GUID>& guids) {
  Property* p = Find(id);
  if (!p || !(p->valid.access & WIA_PROP_LIST) || guids.empty()) return E_INVALIDARG;
  p->valid.guids = guids;
  p->valid.nominalGuid = guids.front();
  return S_OK;
}

bool PropertyStore::IsValid(const PropertyAttributes& valid, const PROPVARIANT& value) {
  LONG v = 0;
  if (valid.access & WIA_PROP_RANGE) {
    if (!AsLong(value, &v) || v < valid.min || v > valid.max) return false;
    return valid.step <= 0 || (static_cast<int64_t>(v) - valid.min) % valid.step == 0;
  }
  if (valid.access & WIA_PROP_LIST) {
    if (value.vt == VT_CLSID) {
      return value.puuid &&
             std::find(valid.guids.begin(), valid.guids.end(), *value.puuid) != valid.guids.end();
    }
    return AsLong(value, &v) && std::find(valid.list.begin(), valid.list.end(), v) != valid.list.end();
  }
  if (valid.access & WIA_PROP_FLAG) return AsLong(value, &v) && (v & ~valid.validBits) == 0;
  return true;
}

HRESULT PropertyStore::Check(PROPID id) const {
  const Property* p = Find(id);
  if (!p) return E_INVALIDARG;
  return IsValid(p->valid, p->current.get()) ? S_OK : E_INVALIDARG;
}

HRESULT PropertyStore::Snapshot() {
  for (auto& [id, p] : props_) {
    HRESULT hr = p.old.Assign(p.current.get());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT PropertyStore::Rollback() {
  HRESULT result = S_OK;
  for (auto& [id, p] : props_) {
    HRESULT hr = p.current.Assign(p.old.get());
    if (FAILED(hr)) result = hr;
  }
  return result;
}

}  // namespace wia::detail
