// A device as the service holds it: the driver, the still-image device it locks through, and the
// items that mirror the driver's tree.
#include <cstring>
#include <fstream>
#include <iterator>

#include "callbacks.h"
#include "com/bstr.h"
#include "com/combase.h"
#include "service_internal.h"
#include "sti/service.h"
#include "wia/properties.h"
#include "wia_functions.h"
#include "win32/files.h"
#include "win32/root.h"

namespace wia {

struct Device::State {
  IWiaMiniDrv* driver = nullptr;
  IStiDevice* sti = nullptr;
  std::unique_ptr<Item> root;
  std::u16string deviceId;
  std::u16string rootFullItemName;
  bool initialized = false;
};

namespace {

using detail::Guard;
using detail::ServiceLock;

// A BSTR for the length of a call.
class Bstr {
 public:
  explicit Bstr(const std::u16string& s) : s_(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
  ~Bstr() { SysFreeString(s_); }
  BSTR get() const { return s_; }

 private:
  BSTR s_;
};

HRESULT writeText(detail::PropertyStore& props, PROPID id, const char16_t* name, const std::u16string& text) {
  props.Create(id, name);
  PROPVARIANT v;
  PropVariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!v.bstrVal) return E_OUTOFMEMORY;
  HRESULT hr = props.Write(id, v);
  PropVariantClear(&v);
  return hr;
}

// The properties the service writes itself on every item, before the driver adds its own.
HRESULT writeStandardProperties(Item* item, const std::u16string& deviceId) {
  Guard g(ServiceLock());
  Item::State& s = item->state();
  HRESULT hr = writeText(s.props, WIA_IPA_ITEM_NAME, u"Item Name", s.name);
  if (SUCCEEDED(hr)) hr = writeText(s.props, WIA_IPA_FULL_ITEM_NAME, u"Full Item Name", s.fullName);
  if (SUCCEEDED(hr)) {
    s.props.Create(WIA_IPA_ITEM_FLAGS, u"Item Flags");
    PROPVARIANT v;
    PropVariantInit(&v);
    v.vt = VT_I4;
    v.lVal = s.flags;
    hr = s.props.Write(WIA_IPA_ITEM_FLAGS, v);
  }
  if (SUCCEEDED(hr) && !s.parent) hr = writeText(s.props, WIA_DIP_DEV_ID, u"Unique Device ID", deviceId);
  return hr;
}

// Mirrors a driver item (taking a reference of its own) and everything below it.
void attach(Item* item, detail::DrvItem* drvItem) {
  Guard g(ServiceLock());
  Item::State& s = item->state();
  drvItem->AddRef();
  s.drvItem = drvItem;
  s.flags = drvItem->Flags();
  s.name = drvItem->Name();
  s.fullName = drvItem->FullName();
  for (detail::DrvItem* child : drvItem->ChildList()) {
    auto state = std::make_unique<Item::State>();
    state->device = s.device;
    state->parent = item;
    auto made = std::make_unique<Item>(std::move(state));
    attach(made.get(), child);
    s.children.push_back(std::move(made));
  }
}

// Root first, then each child's tree.
HRESULT initItems(Item* item, IWiaMiniDrv* driver, const std::u16string& deviceId) {
  HRESULT hr = writeStandardProperties(item, deviceId);
  if (FAILED(hr)) return hr;
  LONG error = 0;
  hr = driver->drvInitItemProperties(item->Context(), 0, &error);
  if (FAILED(hr)) return hr;
  for (Item* child : item->Children()) {
    hr = initItems(child, driver, deviceId);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

bool belongsTo(Item* item, const Device* device) {
  Guard g(ServiceLock());
  return detail::ItemFromContext(reinterpret_cast<BYTE*>(item)) && item->state().device == device;
}

std::vector<BYTE> readWholeFile(const std::u16string& path) {
  std::ifstream in(win32::MapUserPath(path), std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

Device::Device(std::unique_ptr<State> state) : state_(std::move(state)) {}

Device::~Device() {
  if (state_->initialized) state_->driver->drvUnInitializeWia(state_->root->Context());
  state_->root.reset();
  if (state_->driver) state_->driver->Release();
  if (state_->sti) state_->sti->Release();
}

HRESULT Device::Open(const std::u16string& stiInternalName, std::unique_ptr<Device>* device) {
  if (!device) return E_INVALIDARG;
  device->reset();
  IStiDevice* sti = nullptr;
  IStiUSD* usd = nullptr;
  HRESULT hr = sti::CreateDeviceWithDriver(stiInternalName, STI_DEVICE_CREATE_BOTH, &sti, &usd);
  if (FAILED(hr)) return hr;
  IWiaMiniDrv* driver = nullptr;
  hr = usd->QueryInterface(IID_IWiaMiniDrv, reinterpret_cast<void**>(&driver));
  usd->Release();
  if (SUCCEEDED(hr)) {
    hr = OpenDriver(driver, sti, stiInternalName, device);
    driver->Release();
  }
  sti->Release();
  return hr;
}

HRESULT Device::OpenDriver(IWiaMiniDrv* driver, IStiDevice* sti, const std::u16string& deviceId,
                           std::unique_ptr<Device>* device) {
  if (!device || !driver) return E_INVALIDARG;
  device->reset();
  RegisterServiceModule();
  auto state = std::make_unique<State>();
  driver->AddRef();
  state->driver = driver;
  if (sti) sti->AddRef();
  state->sti = sti;
  state->deviceId = deviceId;
  size_t slash = deviceId.rfind(u'\\');
  state->rootFullItemName = (slash == std::u16string::npos ? deviceId : deviceId.substr(slash + 1)) + u"\\Root";
  auto made = std::make_unique<Device>(std::move(state));
  State& s = *made->state_;
  auto rootState = std::make_unique<Item::State>();
  rootState->device = made.get();
  s.root = std::make_unique<Item>(std::move(rootState));

  Bstr id(s.deviceId), rootName(s.rootFullItemName);
  IWiaDrvItem* rootItem = nullptr;
  IUnknown* inner = nullptr;
  LONG error = 0;
  HRESULT hr = driver->drvInitializeWia(s.root->Context(), 0, id.get(), rootName.get(), sti, nullptr, &rootItem,
                                        &inner, &error);
  if (FAILED(hr)) return hr;
  s.initialized = true;
  // The root is lent by the driver; the item takes a reference of its own.
  detail::DrvItem* root = detail::DrvItem::From(rootItem);
  if (!root) return E_FAIL;  // the destructor uninitialises the driver
  attach(s.root.get(), root);
  hr = initItems(s.root.get(), driver, s.deviceId);
  if (FAILED(hr)) return hr;
  *device = std::move(made);
  return S_OK;
}

IWiaMiniDrv* Device::Driver() const { return state_->driver; }
Item* Device::Root() const { return state_->root.get(); }
std::u16string Device::DeviceId() const { return state_->deviceId; }
std::u16string Device::RootFullItemName() const { return state_->rootFullItemName; }

Item* Device::Find(const std::u16string& fullItemName) const {
  Bstr name(fullItemName);
  BYTE* found = nullptr;
  if (FAILED(detail::GetContextFromName(state_->root->Context(), 0, name.get(), &found))) return nullptr;
  return reinterpret_cast<Item*>(found);
}

HRESULT Device::Lock(LONG* deviceError) {
  LONG error = 0;
  HRESULT hr = state_->driver->drvLockWiaDevice(state_->root->Context(), 0, &error);
  if (deviceError) *deviceError = error;
  return hr;
}

HRESULT Device::Unlock(LONG* deviceError) {
  LONG error = 0;
  HRESULT hr = state_->driver->drvUnLockWiaDevice(state_->root->Context(), 0, &error);
  if (deviceError) *deviceError = error;
  return hr;
}

HRESULT Device::Acquire(Item* item, const TransferOptions& options, TransferResult* result) {
  if (!result) return E_INVALIDARG;
  *result = TransferResult{};
  if (!item || !belongsTo(item, this)) return result->result = E_INVALIDARG;
  HRESULT hr = Lock(&result->deviceError);
  if (FAILED(hr)) return result->result = hr;

  IWiaMiniDrv* driver = state_->driver;
  MINIDRV_TRANSFER_CONTEXT t{};
  t.lSize = sizeof t;
  LONG error = 0;
  hr = driver->drvWriteItemProperties(item->Context(), 0, &t, &error);
  if (SUCCEEDED(hr)) hr = detail::GetImageInformation(item->Context(), WIAS_INIT_CONTEXT, &t);
  if (FAILED(hr)) {
    Unlock();
    result->deviceError = error;
    return result->result = hr;
  }

  HANDLE file = INVALID_HANDLE_VALUE;
  BYTE* buffer = nullptr;
  if (options.generation == Generation::Wia1) {
    if (options.tymed) t.tymed = options.tymed;
    bool callback = t.tymed == TYMED_CALLBACK;
    if (options.serviceAllocatesBuffer) {
      LONG size = options.bufferSize;
      if (size <= 0 && callback && FAILED(item->ReadLong(WIA_IPA_BUFFER_SIZE, &size))) size = 65536;
      if (!callback && size < t.lItemSize) size = t.lItemSize;
      buffer = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<SIZE_T>(size > 0 ? size : 1)));
      if (!buffer) hr = E_OUTOFMEMORY;
      else std::memset(buffer, 0, static_cast<size_t>(size > 0 ? size : 1));
      t.pTransferBuffer = t.pBaseBuffer = buffer;
      t.lBufferSize = size;
      t.bClassDrvAllocBuf = TRUE;
    }
    if (SUCCEEDED(hr) && !callback) {
      // The application's own file name: a host path it gives is taken as it stands.
      file = win32::OpenHostPath(win32::MapUserPath(options.file), GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
      if (file == INVALID_HANDLE_VALUE) hr = HRESULT_FROM_WIN32(GetLastError());
      t.hFile = reinterpret_cast<LONG_PTR>(file);
    }
    if (SUCCEEDED(hr)) {
      detail::Wia1Callback answer(options, result, callback);
      t.pIWiaMiniDrvCallBack = &answer;
      t.bTransferDataCB = callback;
      hr = driver->drvAcquireItemData(item->Context(), 0, &t, &error);
      answer.Finish();
    }
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      result->pages.push_back(readWholeFile(options.file));
    }
    if (t.pTransferBuffer && t.pTransferBuffer != buffer) {
      // A buffer the driver allocated and did not give back.
      result->driverAllocatedBufferFreed = false;
      CoTaskMemFree(t.pTransferBuffer);
    }
    CoTaskMemFree(buffer);
  } else {
    detail::Wia2Callback answer(options, result);
    t.pIWiaMiniDrvCallBack = &answer;
    hr = driver->drvAcquireItemData(item->Context(), 0, &t, &error);
    answer.Finish();
  }
  Unlock();
  result->deviceError = error;
  return result->result = hr;
}

HRESULT Device::Command(Item* item, const GUID& command, LONG* deviceError) {
  if (!item || !belongsTo(item, this)) return E_INVALIDARG;
  LONG error = 0;
  HRESULT hr = Lock(&error);
  if (SUCCEEDED(hr)) {
    IWiaDrvItem* made = nullptr;
    hr = state_->driver->drvDeviceCommand(item->Context(), 0, &command, &made, &error);
    if (made) made->Release();
    Unlock();
  }
  if (deviceError) *deviceError = error;
  return hr;
}

HRESULT Device::Capabilities(LONG flags, std::vector<Capability>* entries) {
  if (!entries) return E_INVALIDARG;
  entries->clear();
  LONG count = 0, error = 0;
  WIA_DEV_CAP_DRV* caps = nullptr;
  HRESULT hr = state_->driver->drvGetCapabilities(state_->root->Context(), flags, &count, &caps, &error);
  if (FAILED(hr)) return hr;
  for (LONG i = 0; caps && i < count; ++i) {
    Capability c{};
    if (caps[i].guid) c.guid = *caps[i].guid;
    c.flags = caps[i].ulFlags;
    if (caps[i].wszName) c.name = caps[i].wszName;
    if (caps[i].wszDescription) c.description = caps[i].wszDescription;
    if (caps[i].wszIcon) c.icon = caps[i].wszIcon;
    entries->push_back(std::move(c));
  }
  return hr;
}

HRESULT Device::Formats(std::vector<WIA_FORMAT_INFO>* formats) {
  if (!formats) return E_INVALIDARG;
  formats->clear();
  LONG count = 0, error = 0;
  WIA_FORMAT_INFO* list = nullptr;
  HRESULT hr = state_->driver->drvGetWiaFormatInfo(state_->root->Context(), 0, &count, &list, &error);
  if (FAILED(hr)) return hr;
  if (list && count > 0) formats->assign(list, list + count);
  return hr;
}

}  // namespace wia
