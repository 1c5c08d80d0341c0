// Items as the application sees them, and the registry of live item contexts.
#include <set>

#include "com/bstr.h"
#include "service_internal.h"
#include "wia/properties.h"

namespace wia {

namespace detail {

namespace {
std::set<Item*>& liveItems() {
  static std::set<Item*>* items = new std::set<Item*>;
  return *items;
}
}  // namespace

Item* ItemFromContext(BYTE* context) {
  auto* item = reinterpret_cast<Item*>(context);
  return liveItems().count(item) ? item : nullptr;
}

void RegisterItem(Item* item) {
  std::lock_guard<std::recursive_mutex> g(ServiceLock());
  liveItems().insert(item);
}

void UnregisterItem(Item* item) {
  std::lock_guard<std::recursive_mutex> g(ServiceLock());
  liveItems().erase(item);
}

Item* RootOf(Item* item) {
  while (item->state().parent) item = item->state().parent;
  return item;
}

}  // namespace detail

using detail::Guard;
using detail::ServiceLock;

Item::Item(std::unique_ptr<State> state) : state_(std::move(state)) { detail::RegisterItem(this); }

Item::~Item() {
  detail::UnregisterItem(this);
  state_->children.clear();
  if (state_->drvItem) state_->drvItem->Release();
}

BYTE* Item::Context() { return reinterpret_cast<BYTE*>(this); }
IWiaDrvItem* Item::DriverItem() const { return state_->drvItem; }
std::u16string Item::Name() const { return state_->name; }
std::u16string Item::FullName() const { return state_->fullName; }
LONG Item::Flags() const { return state_->flags; }
Item* Item::Parent() const { return state_->parent; }

std::vector<Item*> Item::Children() const {
  Guard g(ServiceLock());
  std::vector<Item*> out;
  for (auto& c : state_->children) out.push_back(c.get());
  return out;
}

bool Item::Has(PROPID id) const {
  Guard g(ServiceLock());
  return state_->props.Has(id);
}

std::vector<PROPID> Item::PropertyIds() const {
  Guard g(ServiceLock());
  return state_->props.Ids();
}

std::u16string Item::PropertyName(PROPID id) const {
  Guard g(ServiceLock());
  const detail::Property* p = state_->props.Find(id);
  return p ? p->name : std::u16string();
}

HRESULT Item::Read(PROPID id, PROPVARIANT* value) {
  if (!value) return E_INVALIDARG;
  PropVariantInit(value);
  IWiaMiniDrv* driver = state_->device ? state_->device->Driver() : nullptr;
  if (driver) {
    // The driver may refresh the value first.
    PROPSPEC spec{};
    spec.ulKind = PRSPEC_PROPID;
    spec.propid = id;
    LONG error = 0;
    HRESULT hr = driver->drvReadItemProperties(Context(), 0, 1, &spec, &error);
    if (FAILED(hr)) return hr;
  }
  Guard g(ServiceLock());
  const detail::Property* p = state_->props.Find(id);
  if (!p) return E_INVALIDARG;
  return p->current.CopyTo(value);
}

HRESULT Item::ReadLong(PROPID id, LONG* value) {
  if (!value) return E_INVALIDARG;
  PROPVARIANT v;
  HRESULT hr = Read(id, &v);
  if (FAILED(hr)) return hr;
  hr = detail::AsLong(v, value) ? S_OK : DISP_E_TYPEMISMATCH;
  PropVariantClear(&v);
  return hr;
}

HRESULT Item::ReadString(PROPID id, std::u16string* value) {
  if (!value) return E_INVALIDARG;
  PROPVARIANT v;
  HRESULT hr = Read(id, &v);
  if (FAILED(hr)) return hr;
  if (v.vt == VT_BSTR)
    *value = com::BstrText(v.bstrVal);
  else if (v.vt == VT_LPWSTR && v.pwszVal)
    *value = v.pwszVal;
  else
    hr = DISP_E_TYPEMISMATCH;
  PropVariantClear(&v);
  return hr;
}

HRESULT Item::ReadGuid(PROPID id, GUID* value) {
  if (!value) return E_INVALIDARG;
  PROPVARIANT v;
  HRESULT hr = Read(id, &v);
  if (FAILED(hr)) return hr;
  if (v.vt == VT_CLSID && v.puuid)
    *value = *v.puuid;
  else
    hr = DISP_E_TYPEMISMATCH;
  PropVariantClear(&v);
  return hr;
}

HRESULT Item::Attributes(PROPID id, PropertyAttributes* attributes) const {
  if (!attributes) return E_INVALIDARG;
  Guard g(ServiceLock());
  const detail::Property* p = state_->props.Find(id);
  if (!p) return E_INVALIDARG;
  *attributes = p->valid;
  return S_OK;
}

namespace {

// A value may replace another of the same kind: integers of any width count as one kind.
bool sameKind(const PROPVARIANT& stored, const PROPVARIANT& incoming) {
  if (stored.vt == VT_EMPTY || stored.vt == incoming.vt) return true;
  LONG a, b;
  return detail::AsLong(stored, &a) && detail::AsLong(incoming, &b);
}

}  // namespace

HRESULT Item::Write(ULONG count, const PROPSPEC* specs, const PROPVARIANT* values) {
  if (count == 0 || !specs || !values) return E_INVALIDARG;
  std::vector<PROPSPEC> byId(count);
  {
    Guard g(ServiceLock());
    for (ULONG i = 0; i < count; ++i) {
      PROPID id = 0;
      if (!state_->props.Resolve(specs[i], &id)) return E_INVALIDARG;
      const detail::Property* p = state_->props.Find(id);
      if (!p) return E_INVALIDARG;
      if (!(p->valid.access & WIA_PROP_WRITE)) return E_ACCESSDENIED;
      if (!sameKind(p->current.get(), values[i])) return E_INVALIDARG;
      byId[i].ulKind = PRSPEC_PROPID;
      byId[i].propid = id;
    }
    HRESULT hr = state_->props.Snapshot();
    for (ULONG i = 0; SUCCEEDED(hr) && i < count; ++i) hr = state_->props.Write(byId[i].propid, values[i]);
    if (FAILED(hr)) {
      state_->props.Rollback();
      return hr;
    }
  }
  HRESULT hr = S_OK;
  IWiaMiniDrv* driver = state_->device ? state_->device->Driver() : nullptr;
  if (driver) {
    LONG error = 0;
    hr = driver->drvValidateItemProperties(Context(), 0, count, byId.data(), &error);
  }
  Guard g(ServiceLock());
  // A refused change leaves every value as it was before it; an accepted one becomes the
  // value the next change starts from.
  HRESULT settle = FAILED(hr) ? state_->props.Rollback() : state_->props.Snapshot();
  return FAILED(hr) ? hr : settle;
}

HRESULT Item::WriteLong(PROPID id, LONG value) {
  PROPSPEC spec{};
  spec.ulKind = PRSPEC_PROPID;
  spec.propid = id;
  PROPVARIANT v;
  PropVariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return Write(1, &spec, &v);
}

HRESULT Item::WriteGuid(PROPID id, const GUID& value) {
  PROPSPEC spec{};
  spec.ulKind = PRSPEC_PROPID;
  spec.propid = id;
  GUID copy = value;
  PROPVARIANT v;
  PropVariantInit(&v);
  v.vt = VT_CLSID;
  v.puuid = &copy;  // copied by the store
  return Write(1, &spec, &v);
}

}  // namespace wia
