// The service functions drivers call, and their module "wiaservc.dll".
#include <algorithm>
#include <map>
#include <new>

#include "com/bstr.h"
#include "com/combase.h"
#include "service_internal.h"
#include "wia/properties.h"
#include "wia_functions.h"
#include "win32/modules.h"

namespace wia::detail {

namespace {

PropertyStore* storeOf(BYTE* context) {
  Item* item = ItemFromContext(context);
  return item ? &item->state().props : nullptr;
}

// The standard scan settings a validation rule reads or writes, in every property context.
constexpr PROPID kContextProperties[] = {
    WIA_IPS_CUR_INTENT, WIA_IPS_XRES, WIA_IPS_YRES, WIA_IPS_XPOS, WIA_IPS_YPOS, WIA_IPS_XEXTENT,
    WIA_IPS_YEXTENT, WIA_IPS_BRIGHTNESS, WIA_IPS_CONTRAST, WIA_IPS_THRESHOLD, WIA_IPS_ORIENTATION,
    WIA_IPS_ROTATION, WIA_IPA_DATATYPE, WIA_IPA_DEPTH, WIA_IPA_CHANNELS_PER_PIXEL, WIA_IPA_BITS_PER_CHANNEL,
    WIA_IPA_PIXELS_PER_LINE, WIA_IPA_NUMBER_OF_LINES, WIA_IPA_FORMAT, WIA_IPA_TYMED, WIA_IPA_COMPRESSION,
    WIA_IPS_PAGE_SIZE, WIA_IPS_PAGE_WIDTH, WIA_IPS_PAGE_HEIGHT, WIA_IPS_DOCUMENT_HANDLING_SELECT, WIA_IPS_PAGES,
    WIA_IPS_PREVIEW};

// The position of a property in a context, or -1.
LONG indexIn(const WIA_PROPERTY_CONTEXT* context, PROPID id) {
  if (!context || !context->pProps) return -1;
  for (ULONG i = 0; i < context->cProps; ++i)
    if (context->pProps[i] == id) return static_cast<LONG>(i);
  return -1;
}

BSTR textOf(const PROPVARIANT& v, bool* ok) {
  *ok = true;
  if (v.vt == VT_BSTR) return SysAllocStringLen(v.bstrVal, SysStringLen(v.bstrVal));
  if (v.vt == VT_LPWSTR && v.pwszVal) return SysAllocString(v.pwszVal);
  *ok = false;
  return nullptr;
}

}  // namespace

HRESULT CreateDrvItem(LONG flags, BSTR name, BSTR fullName, IWiaMiniDrv* driver, LONG contextSize,
                      BYTE** context, IWiaDrvItem** item) {
  if (!item) return E_INVALIDARG;
  *item = nullptr;
  if (context) *context = nullptr;
  if (!name || !fullName || contextSize < 0) return E_INVALIDARG;
  auto* made = new (std::nothrow) DrvItem(flags, com::BstrText(name), com::BstrText(fullName), driver,
                                          static_cast<size_t>(contextSize));
  if (!made) return E_OUTOFMEMORY;
  if (context) made->GetDeviceSpecContext(context);
  *item = made;
  return S_OK;
}

HRESULT GetItemType(BYTE* context, LONG* type) {
  if (!type) return E_INVALIDARG;
  Guard g(ServiceLock());
  Item* item = ItemFromContext(context);
  if (!item) return E_INVALIDARG;
  *type = item->state().flags;
  return S_OK;
}

HRESULT GetRootItem(BYTE* context, BYTE** root) {
  if (!root) return E_INVALIDARG;
  *root = nullptr;
  Guard g(ServiceLock());
  Item* item = ItemFromContext(context);
  if (!item) return E_INVALIDARG;
  *root = RootOf(item)->Context();
  return S_OK;
}

namespace {
Item* findByFullName(Item* item, const std::u16string& name) {
  std::u16string a = item->state().fullName, b = name;
  auto fold = [](std::u16string& s) {
    for (auto& c : s)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  };
  fold(a);
  fold(b);
  if (a == b) return item;
  for (auto& child : item->state().children)
    if (Item* found = findByFullName(child.get(), name)) return found;
  return nullptr;
}
}  // namespace

HRESULT GetContextFromName(BYTE* context, LONG, BSTR name, BYTE** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!name) return E_INVALIDARG;
  Guard g(ServiceLock());
  Item* item = ItemFromContext(context);
  if (!item) return E_INVALIDARG;
  Item* found = findByFullName(RootOf(item), com::BstrText(name));
  if (!found) return E_INVALIDARG;
  *out = found->Context();
  return S_OK;
}

HRESULT ReadPropLong(BYTE* context, PROPID id, LONG* value, LONG* old, BOOL mustExist) {
  if (!value) return E_INVALIDARG;
  Guard g(ServiceLock());
  PropertyStore* store = storeOf(context);
  if (!store) return E_INVALIDARG;
  const Property* p = store->Find(id);
  if (!p) return mustExist ? E_INVALIDARG : S_FALSE;
  LONG current = 0;
  if (!AsLong(p->current.get(), &current)) return E_INVALIDARG;
  *value = current;
  if (old) {
    LONG before = current;
    AsLong(p->old.get(), &before);
    *old = before;
  }
  return S_OK;
}

HRESULT ReadPropStr(BYTE* context, PROPID id, BSTR* value, BSTR* old, BOOL mustExist) {
  if (!value) return E_INVALIDARG;
  *value = nullptr;
  if (old) *old = nullptr;
  Guard g(ServiceLock());
  PropertyStore* store = storeOf(context);
  if (!store) return E_INVALIDARG;
  const Property* p = store->Find(id);
  if (!p) return mustExist ? E_INVALIDARG : S_FALSE;
  bool ok = false;
  *value = textOf(p->current.get(), &ok);
  if (!ok) return E_INVALIDARG;
  if (!*value) return E_OUTOFMEMORY;
  if (old) {
    const PROPVARIANT& before = p->old.get().vt == VT_EMPTY ? p->current.get() : p->old.get();
    *old = textOf(before, &ok);
    if (!*old) {
      SysFreeString(*value);
      *value = nullptr;
      return ok ? E_OUTOFMEMORY : E_INVALIDARG;
    }
  }
  return S_OK;
}

HRESULT WritePropLong(BYTE* context, PROPID id, LONG value) {
  Guard g(ServiceLock());
  PropertyStore* store = storeOf(context);
  if (!store) return E_INVALIDARG;
  const Property* p = store->Find(id);
  LONG ignored;
  if (p && p->current.get().vt != VT_EMPTY && !AsLong(p->current.get(), &ignored)) return E_INVALIDARG;
  PROPVARIANT v;
  PropVariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return store->Write(id, v);
}

HRESULT ReadMultiple(BYTE* context, ULONG count, const PROPSPEC* specs, PROPVARIANT* values, PROPVARIANT* olds) {
  if (!specs || !values) return E_INVALIDARG;
  for (ULONG i = 0; i < count; ++i) {
    PropVariantInit(&values[i]);
    if (olds) PropVariantInit(&olds[i]);
  }
  Guard g(ServiceLock());
  PropertyStore* store = storeOf(context);
  if (!store) return E_INVALIDARG;
  HRESULT result = S_OK;
  for (ULONG i = 0; i < count; ++i) {
    PROPID id = 0;
    const Property* p = store->Resolve(specs[i], &id) ? store->Find(id) : nullptr;
    if (!p) {
      result = S_FALSE;
      continue;
    }
    HRESULT hr = p->current.CopyTo(&values[i]);
    if (SUCCEEDED(hr) && olds)
      hr = (p->old.get().vt == VT_EMPTY ? p->current : p->old).CopyTo(&olds[i]);
    if (FAILED(hr)) {
      FreePropVariantArray(count, values);
      if (olds) FreePropVariantArray(count, olds);
      return hr;
    }
  }
  return result;
}

HRESULT WriteMultiple(BYTE* context, LONG count, const PROPSPEC* specs, const PROPVARIANT* values) {
  if (count < 0 || (count > 0 && (!specs || !values))) return E_INVALIDARG;
  Guard g(ServiceLock());
  PropertyStore* store = storeOf(context);
  if (!store) return E_INVALIDARG;
  for (LONG i = 0; i < count; ++i) {
    PROPID id = 0;
    if (!store->Resolve(specs[i], &id)) return E_INVALIDARG;
    HRESULT hr = store->Write(id, values[i]);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT SetItemPropNames(BYTE* context, LONG count, PROPID* ids, LPOLESTR* names) {
  if (count < 0 || (count > 0 && (!ids || !names))) return E_INVALIDARG;
  Guard g(ServiceLock());
  PropertyStore* store = storeOf(context);
  if (!store) return E_INVALIDARG;
  for (LONG i = 0; i < count; ++i)
    if (!names[i]) return E_INVALIDARG;
  for (LONG i = 0; i < count; ++i) store->Create(ids[i], names[i]);
  return S_OK;
}

HRESULT SetItemPropAttribs(BYTE* context, LONG count, PROPSPEC* specs, PWIA_PROPERTY_INFO infos) {
  if (count < 0 || (count > 0 && (!specs || !infos))) return E_INVALIDARG;
  Guard g(ServiceLock());
  PropertyStore* store = storeOf(context);
  if (!store) return E_INVALIDARG;
  for (LONG i = 0; i < count; ++i) {
    PROPID id = 0;
    if (!store->Resolve(specs[i], &id)) return E_INVALIDARG;
    HRESULT hr = store->SetAttributes(id, infos[i]);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CreatePropContext(ULONG specCount, PROPSPEC* specs, ULONG idCount, PROPID* ids,
                          WIA_PROPERTY_CONTEXT* context) {
  if (!context || (specCount && !specs) || (idCount && !ids)) return E_INVALIDARG;
  *context = WIA_PROPERTY_CONTEXT{};
  std::vector<PROPID> all(std::begin(kContextProperties), std::end(kContextProperties));
  std::vector<PROPID> changed;
  for (ULONG i = 0; i < specCount; ++i) {
    // Specifications by name cannot be told apart here: the caller resolves them first.
    if (specs[i].ulKind != PRSPEC_PROPID) return E_INVALIDARG;
    changed.push_back(specs[i].propid);
    all.push_back(specs[i].propid);
  }
  all.insert(all.end(), ids, ids + idCount);
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  auto* props = static_cast<PROPID*>(CoTaskMemAlloc(all.size() * sizeof(PROPID)));
  auto* flags = static_cast<BOOL*>(CoTaskMemAlloc(all.size() * sizeof(BOOL)));
  if (!props || !flags) {
    CoTaskMemFree(props);
    CoTaskMemFree(flags);
    return E_OUTOFMEMORY;
  }
  for (size_t i = 0; i < all.size(); ++i) {
    props[i] = all[i];
    flags[i] = std::find(changed.begin(), changed.end(), all[i]) != changed.end();
  }
  context->cProps = static_cast<ULONG>(all.size());
  context->pProps = props;
  context->pChanged = flags;
  return S_OK;
}

HRESULT FreePropContext(WIA_PROPERTY_CONTEXT* context) {
  if (!context) return E_INVALIDARG;
  CoTaskMemFree(context->pProps);
  CoTaskMemFree(context->pChanged);
  *context = WIA_PROPERTY_CONTEXT{};
  return S_OK;
}

HRESULT GetChangedValueLong(BYTE* itemContext, WIA_PROPERTY_CONTEXT* context, BOOL noValidation, PROPID id,
                            WIAS_CHANGED_VALUE_INFO* info) {
  if (!context || !info) return E_INVALIDARG;
  Guard g(ServiceLock());
  PropertyStore* store = storeOf(itemContext);
  if (!store) return E_INVALIDARG;
  const Property* p = store->Find(id);
  LONG current = 0, old = 0;
  if (!p || !AsLong(p->current.get(), &current)) return E_INVALIDARG;
  old = current;
  AsLong(p->old.get(), &old);
  LONG at = indexIn(context, id);
  BOOL changed = at >= 0 && context->pChanged && context->pChanged[at];
  if (changed && !noValidation && !PropertyStore::IsValid(p->valid, p->current.get())) return E_INVALIDARG;
  *info = WIAS_CHANGED_VALUE_INFO{};
  info->bChanged = changed;
  info->vt = VT_I4;
  info->Old.lVal = old;
  info->Current.lVal = current;
  return S_OK;
}

HRESULT SetPropChanged(PROPID id, WIA_PROPERTY_CONTEXT* context, BOOL changed) {
  LONG at = indexIn(context, id);
  if (at < 0 || !context->pChanged) return E_INVALIDARG;
  context->pChanged[at] = changed ? TRUE : FALSE;
  return S_OK;
}

HRESULT SetValidRangeLong(BYTE* context, PROPID id, LONG min, LONG nominal, LONG max, LONG step) {
  // Taken as given: a nominal value outside the range (a shrunk extent) is the driver's choice.
  Guard g(ServiceLock());
  PropertyStore* store = storeOf(context);
  if (!store) return E_INVALIDARG;
  return store->SetRange(id, min, nominal, max, step);
}

HRESULT UpdateValidFormat(BYTE* itemContext, WIA_PROPERTY_CONTEXT* context, IWiaMiniDrv* driver) {
  if (!context || !driver) return E_INVALIDARG;
  LONG tymed = 0;
  {
    Guard g(ServiceLock());
    PropertyStore* store = storeOf(itemContext);
    if (!store) return E_INVALIDARG;
    LONG at = indexIn(context, WIA_IPA_TYMED);
    if (at < 0 || !context->pChanged || !context->pChanged[at]) return S_OK;
    const Property* p = store->Find(WIA_IPA_TYMED);
    if (!p || !AsLong(p->current.get(), &tymed)) return E_INVALIDARG;
  }
  // The driver is asked without the service's lock held.
  LONG count = 0, error = 0;
  WIA_FORMAT_INFO* formats = nullptr;
  HRESULT hr = driver->drvGetWiaFormatInfo(itemContext, 0, &count, &formats, &error);
  if (FAILED(hr)) return hr;
  std::vector<GUID> valid;
  for (LONG i = 0; formats && i < count; ++i)
    if (formats[i].lTymed == tymed) valid.push_back(formats[i].guidFormatID);
  if (valid.empty()) return E_INVALIDARG;
  Guard g(ServiceLock());
  PropertyStore* store = storeOf(itemContext);
  if (!store) return E_INVALIDARG;
  hr = store->SetValidGuids(WIA_IPA_FORMAT, valid);
  if (FAILED(hr)) return hr;
  const Property* format = store->Find(WIA_IPA_FORMAT);
  const PROPVARIANT& current = format->current.get();
  bool stillValid = current.vt == VT_CLSID && current.puuid &&
                    std::find(valid.begin(), valid.end(), *current.puuid) != valid.end();
  if (stillValid) return S_OK;
  GUID first = valid.front();
  PROPVARIANT v;
  PropVariantInit(&v);
  v.vt = VT_CLSID;
  v.puuid = &first;
  hr = store->Write(WIA_IPA_FORMAT, v);
  if (SUCCEEDED(hr)) SetPropChanged(WIA_IPA_FORMAT, context, TRUE);
  return hr;
}

HRESULT ValidateItemProperties(BYTE* context, ULONG count, const PROPSPEC* specs) {
  if (count && !specs) return E_INVALIDARG;
  Guard g(ServiceLock());
  PropertyStore* store = storeOf(context);
  if (!store) return E_INVALIDARG;
  for (ULONG i = 0; i < count; ++i) {
    PROPID id = 0;
    if (!store->Resolve(specs[i], &id) || !store->Has(id)) continue;  // nothing to check against
    if (FAILED(store->Check(id))) return E_INVALIDARG;
  }
  return S_OK;
}

}  // namespace wia::detail

namespace wia {

namespace {
template <class F>
FARPROC exportOf(F function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}
}  // namespace

void RegisterServiceModule() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace detail;
    static const std::map<std::string, FARPROC> exports = {
        {"wiasCreateDrvItem", exportOf(&CreateDrvItem)},
        {"wiasGetItemType", exportOf(&GetItemType)},
        {"wiasGetRootItem", exportOf(&GetRootItem)},
        {"wiasGetContextFromName", exportOf(&GetContextFromName)},
        {"wiasReadPropLong", exportOf(&ReadPropLong)},
        {"wiasReadPropStr", exportOf(&ReadPropStr)},
        {"wiasWritePropLong", exportOf(&WritePropLong)},
        {"wiasReadMultiple", exportOf(&ReadMultiple)},
        {"wiasWriteMultiple", exportOf(&WriteMultiple)},
        {"wiasSetItemPropNames", exportOf(&SetItemPropNames)},
        {"wiasSetItemPropAttribs", exportOf(&SetItemPropAttribs)},
        {"wiasCreatePropContext", exportOf(&CreatePropContext)},
        {"wiasFreePropContext", exportOf(&FreePropContext)},
        {"wiasGetChangedValueLong", exportOf(&GetChangedValueLong)},
        {"wiasSetPropChanged", exportOf(&SetPropChanged)},
        {"wiasSetValidRangeLong", exportOf(&SetValidRangeLong)},
        {"wiasUpdateValidFormat", exportOf(&UpdateValidFormat)},
        {"wiasValidateItemProperties", exportOf(&ValidateItemProperties)},
        {"wiasQueueEvent", exportOf(&QueueEvent)},
        {"wiasGetImageInformation", exportOf(&GetImageInformation)},
        {"wiasSendEndOfPage", exportOf(&SendEndOfPage)},
        {"wiasWritePageBufToFile", exportOf(&WritePageBufToFile)},
    };
    win32::RegisterBuiltinModule("wiaservc", exports);
  });
}

}  // namespace wia
