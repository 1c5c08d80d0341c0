// A small WIA driver for the service's tests: a root and a "Feeder" item with a few properties,
// a validation rule that keeps the resolutions equal, and transfers of bilevel test pages in the
// three shapes (WIA 1.0 callback and file, WIA 2.0 streams). It locks through the still-image
// device the service hands it, which leads back to its own IStiUSD.
#include <algorithm>
#include <cstring>

#include "com/bstr.h"
#include "com/class_factory.h"
#include "com/combase.h"
#include "com/refcounted.h"
#include "com/stream.h"
#include "fake_wia_driver.h"
#include "wia/properties.h"
#include "wia/wias.h"
#include "win32/system.h"

namespace {

FakeWiaLog log;

PROPSPEC specOf(PROPID id) {
  PROPSPEC s{};
  s.ulKind = PRSPEC_PROPID;
  s.propid = id;
  return s;
}

// A property table being built, installed in one go.
class Table {
 public:
  ~Table() {
    for (auto& v : values_) PropVariantClear(&v);
  }
  void Long(PROPID id, const char16_t* name, ULONG access, LONG value) {
    PROPVARIANT v;
    PropVariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    add(id, name, access, v);
  }
  void Text(PROPID id, const char16_t* name, const char16_t* text) {
    PROPVARIANT v;
    PropVariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    add(id, name, WIA_PROP_READ | WIA_PROP_NONE, v);
  }
  void Guid(PROPID id, const char16_t* name, ULONG access, const GUID& g) {
    PROPVARIANT v;
    PropVariantInit(&v);
    v.vt = VT_CLSID;
    v.puuid = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    *v.puuid = g;
    add(id, name, access, v);
  }
  WIA_PROPERTY_INFO& Last() { return infos_.back(); }
  HRESULT Apply(BYTE* context) {
    LONG n = static_cast<LONG>(ids_.size());
    HRESULT hr = wiasSetItemPropNames(context, n, ids_.data(), names_.data());
    if (SUCCEEDED(hr)) hr = wiasWriteMultiple(context, n, specs_.data(), values_.data());
    if (SUCCEEDED(hr)) hr = wiasSetItemPropAttribs(context, n, specs_.data(), infos_.data());
    return hr;
  }

 private:
  void add(PROPID id, const char16_t* name, ULONG access, const PROPVARIANT& v) {
    ids_.push_back(id);
    names_.push_back(const_cast<LPOLESTR>(name));
    specs_.push_back(specOf(id));
    values_.push_back(v);
    WIA_PROPERTY_INFO info{};
    info.lAccessFlags = access;
    info.vt = v.vt;
    infos_.push_back(info);
  }
  std::vector<PROPID> ids_;
  std::vector<LPOLESTR> names_;
  std::vector<PROPSPEC> specs_;
  std::vector<PROPVARIANT> values_;
  std::vector<WIA_PROPERTY_INFO> infos_;
};

LONG kResolutions[] = {100, 150, 200, 300};
LONG kDataTypes[] = {WIA_DATA_THRESHOLD, WIA_DATA_GRAYSCALE};
LONG kTymeds[] = {TYMED_FILE, TYMED_CALLBACK};
GUID kFormats[] = {WiaImgFmt_BMP, WiaImgFmt_MEMORYBMP};

bool wia2() { return win32::GetOsVersion().major > 5; }

void setList(WIA_PROPERTY_INFO& info, LONG* values, LONG count, LONG nominal) {
  info.ValidVal.List.cNumList = count;
  info.ValidVal.List.Nom = nominal;
  info.ValidVal.List.pList = reinterpret_cast<BYTE*>(values);
}

class Driver final : public com::RefCounted<Driver, IStiUSD, IWiaMiniDrv> {
 public:
  Driver() { ++log.liveObjects; }

  // IUnknown, shared by both faces.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_INVALIDARG;
    if (iid == IID_IUnknown || iid == IID_IStiUSD)
      *object = static_cast<IStiUSD*>(this);
    else if (iid == IID_IWiaMiniDrv)
      *object = static_cast<IWiaMiniDrv*>(this);
    else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  // IStiUSD: only the lock does anything.
  HRESULT Initialize(PSTIDEVICECONTROL, DWORD, HKEY) override { return S_OK; }
  HRESULT GetCapabilities(PSTI_USD_CAPS caps) override {
    if (!caps) return E_INVALIDARG;
    caps->dwVersion = STI_VERSION_REAL;
    caps->dwGenericCaps = STI_GENCAP_NOTIFICATIONS | STI_GENCAP_WIA;
    return S_OK;
  }
  HRESULT GetStatus(PSTI_DEVICE_STATUS) override { return S_OK; }
  HRESULT DeviceReset() override { return S_OK; }
  HRESULT Diagnostic(LPSTI_DIAG) override { return S_OK; }
  HRESULT Escape(STI_RAW_CONTROL_CODE, LPVOID, DWORD, LPVOID, DWORD, LPDWORD) override { return E_NOTIMPL; }
  HRESULT GetLastError(LPDWORD) override { return E_NOTIMPL; }
  HRESULT LockDevice() override {
    ++log.lockCalls;
    return log.lockResult;
  }
  HRESULT UnLockDevice() override {
    ++log.unlockCalls;
    return S_OK;
  }
  HRESULT RawReadData(LPVOID, LPDWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT RawWriteData(LPVOID, DWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT RawReadCommand(LPVOID, LPDWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT RawWriteCommand(LPVOID, DWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT Subscribe(LPSTISUBSCRIBE) override { return E_NOTIMPL; }
  HRESULT UnSubscribe() override { return E_NOTIMPL; }
  HRESULT GetLastErrorInfo(STI_ERROR_INFO*) override { return E_NOTIMPL; }

  // IWiaMiniDrv.
  HRESULT drvInitializeWia(BYTE*, LONG, BSTR, BSTR rootName, IUnknown* sti, IUnknown*, IWiaDrvItem** root,
                           IUnknown** inner, LONG* error) override {
    if (!rootName || !root || !error) return E_INVALIDARG;
    if (inner) *inner = nullptr;
    if (!sti_) sti_ = static_cast<IStiDevice*>(sti);
    if (!rootName_) rootName_ = SysAllocString(rootName);
    HRESULT hr = buildTree();
    *root = root_;
    return hr;
  }

  HRESULT drvAcquireItemData(BYTE* item, LONG, PMINIDRV_TRANSFER_CONTEXT t, LONG* error) override {
    if (!item || !t || !error) return E_POINTER;
    ++log.acquireCalls;
    log.acquireResult = wia2() ? streams(item, t) : callbacks(item, t);
    return log.acquireResult;
  }

  HRESULT drvInitItemProperties(BYTE* item, LONG, LONG* error) override {
    if (!item || !error) return E_INVALIDARG;
    LONG flags = 0;
    HRESULT hr = wiasReadPropLong(item, WIA_IPA_ITEM_FLAGS, &flags, nullptr, TRUE);
    if (FAILED(hr)) return hr;
    Table t;
    if (flags & WiaItemTypeRoot) {
      t.Long(WIA_DPS_DOCUMENT_HANDLING_SELECT, u"Document Handling Select", WIA_PROP_RW | WIA_PROP_FLAG, FEEDER);
      t.Last().ValidVal.Flag = {FEEDER, FEEDER | DUPLEX};
      t.Long(WIA_DPS_PAGES, u"Pages", WIA_PROP_RW | WIA_PROP_RANGE, 1);
      t.Last().ValidVal.Range = {0, 0, 600, 1};
      t.Text(WIA_DPA_FIRMWARE_VERSION, u"Firmware Version", u"1.00");
      return t.Apply(item);
    }
    t.Long(WIA_IPS_CUR_INTENT, u"Current Intent", WIA_PROP_RW | WIA_PROP_FLAG, 0);
    t.Last().ValidVal.Flag = {0, WIA_INTENT_IMAGE_TYPE_GRAYSCALE | WIA_INTENT_IMAGE_TYPE_TEXT};
    t.Long(WIA_IPS_XRES, u"Horizontal Resolution", WIA_PROP_RW | WIA_PROP_LIST, 100);
    setList(t.Last(), kResolutions, 4, 100);
    t.Long(WIA_IPS_YRES, u"Vertical Resolution", WIA_PROP_RW | WIA_PROP_LIST, 100);
    setList(t.Last(), kResolutions, 4, 100);
    t.Long(WIA_IPS_XEXTENT, u"Horizontal Extent", WIA_PROP_RW | WIA_PROP_RANGE, 848);
    t.Last().ValidVal.Range = {170, 848, 1224, 1};
    t.Long(WIA_IPA_DATATYPE, u"Data Type", WIA_PROP_RW | WIA_PROP_LIST, WIA_DATA_THRESHOLD);
    setList(t.Last(), kDataTypes, 2, WIA_DATA_THRESHOLD);
    t.Long(WIA_IPA_DEPTH, u"Bits Per Pixel", WIA_PROP_READ | WIA_PROP_NONE, 1);
    t.Long(WIA_IPA_PIXELS_PER_LINE, u"Pixels Per Line", WIA_PROP_READ | WIA_PROP_NONE, kFakePageWidth);
    t.Long(WIA_IPA_NUMBER_OF_LINES, u"Number of Lines", WIA_PROP_READ | WIA_PROP_NONE, kFakePageLines);
    t.Long(WIA_IPA_TYMED, u"Media Type", WIA_PROP_RW | WIA_PROP_LIST, TYMED_FILE);
    setList(t.Last(), kTymeds, 2, TYMED_FILE);
    t.Guid(WIA_IPA_FORMAT, u"Format", WIA_PROP_RW | WIA_PROP_LIST, WiaImgFmt_BMP);
    t.Last().ValidVal.ListGuid.cNumList = 2;
    t.Last().ValidVal.ListGuid.Nom = WiaImgFmt_BMP;
    t.Last().ValidVal.ListGuid.pList = kFormats;
    t.Long(WIA_IPA_BUFFER_SIZE, u"Buffer Size", WIA_PROP_READ | WIA_PROP_NONE, 48);
    return t.Apply(item);
  }

  HRESULT drvValidateItemProperties(BYTE* item, LONG, ULONG n, const PROPSPEC* specs, LONG* error) override {
    if (!item || !specs || !error || !n) return E_INVALIDARG;
    ++log.validateCalls;
    LONG type = 0;
    HRESULT hr = wiasGetItemType(item, &type);
    if (SUCCEEDED(hr) && !(type & WiaItemTypeRoot)) hr = rules(item, n, specs);
    if (SUCCEEDED(hr)) hr = wiasValidateItemProperties(item, n, specs);
    log.lastValidation = hr;
    return hr;
  }

  HRESULT drvWriteItemProperties(BYTE* item, LONG, PMINIDRV_TRANSFER_CONTEXT, LONG* error) override {
    if (!item || !error) return E_POINTER;
    ++log.writeItemPropertiesCalls;
    *error = 0;
    return S_OK;
  }
  HRESULT drvReadItemProperties(BYTE*, LONG, ULONG, const PROPSPEC*, LONG*) override { return S_OK; }
  HRESULT drvLockWiaDevice(BYTE*, LONG, LONG*) override { return sti_ ? sti_->LockDevice(1000) : S_OK; }
  HRESULT drvUnLockWiaDevice(BYTE*, LONG, LONG*) override { return sti_ ? sti_->UnLockDevice() : S_OK; }
  HRESULT drvAnalyzeItem(BYTE*, LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT drvGetDeviceErrorStr(LONG, LONG, LPOLESTR*, LONG*) override { return E_NOTIMPL; }

  HRESULT drvDeviceCommand(BYTE* item, LONG, const GUID* command, IWiaDrvItem**, LONG* error) override {
    if (!command || !error) return E_INVALIDARG;
    if (!(*command == WIA_CMD_SYNCHRONIZE)) return E_NOTIMPL;
    dropTree();
    HRESULT hr = buildTree();
    BYTE* root = nullptr;
    BSTR id = nullptr, name = nullptr;
    if (SUCCEEDED(wiasGetRootItem(item, &root)) && SUCCEEDED(wiasReadPropStr(root, WIA_DIP_DEV_ID, &id, nullptr, TRUE)) &&
        SUCCEEDED(wiasReadPropStr(item, WIA_IPA_FULL_ITEM_NAME, &name, nullptr, TRUE)))
      wiasQueueEvent(id, &WIA_EVENT_TREE_UPDATED, name);
    SysFreeString(id);
    SysFreeString(name);
    return hr;
  }

  HRESULT drvGetCapabilities(BYTE*, LONG, LONG* count, WIA_DEV_CAP_DRV** caps, LONG* error) override {
    if (!count || !caps || !error) return E_INVALIDARG;
    static GUID event = WIA_EVENT_DEVICE_CONNECTED;
    static WCHAR name[] = u"Device connected", description[] = u"Connected", icon[] = u"sti.dll,-1001";
    static WIA_DEV_CAP_DRV entry{&event, WIA_NOTIFICATION_EVENT, name, description, icon};
    *count = 1;
    *caps = &entry;
    return S_OK;
  }
  HRESULT drvDeleteItem(BYTE*, LONG, LONG*) override { return E_NOTIMPL; }
  HRESULT drvFreeDrvItemContext(LONG, BYTE*, LONG*) override {
    ++log.freeContextCalls;
    return S_OK;
  }
  HRESULT drvGetWiaFormatInfo(BYTE*, LONG, LONG* count, WIA_FORMAT_INFO** formats, LONG* error) override {
    if (!count || !formats || !error) return E_INVALIDARG;
    static WIA_FORMAT_INFO list[] = {{WiaImgFmt_MEMORYBMP, TYMED_CALLBACK}, {WiaImgFmt_BMP, TYMED_FILE}};
    *count = 2;
    *formats = list;
    return S_OK;
  }
  HRESULT drvNotifyPnpEvent(const GUID*, BSTR, ULONG) override { return S_OK; }
  HRESULT drvUnInitializeWia(BYTE*) override {
    dropTree();
    return S_OK;
  }

 private:
  friend class com::RefCounted<Driver, IStiUSD, IWiaMiniDrv>;
  ~Driver() {
    dropTree();
    SysFreeString(rootName_);
    --log.liveObjects;
  }

  HRESULT buildTree() {
    if (root_) return S_OK;
    BSTR root = SysAllocString(u"Root");
    HRESULT hr = wiasCreateDrvItem(WiaItemTypeFolder | WiaItemTypeRoot | WiaItemTypeDevice, root, rootName_, this, 0,
                                   nullptr, &root_);
    SysFreeString(root);
    if (FAILED(hr)) return hr;
    std::u16string full = com::BstrText(rootName_) + u"\\Feeder";
    BSTR name = SysAllocString(u"Feeder"), fullName = SysAllocString(full.c_str());
    IWiaDrvItem* feeder = nullptr;
    BYTE* context = nullptr;
    hr = wiasCreateDrvItem(WiaItemTypeImage | WiaItemTypeFile | WiaItemTypeTransfer, name, fullName, this, 16,
                           &context, &feeder);
    SysFreeString(name);
    SysFreeString(fullName);
    if (SUCCEEDED(hr)) {
      hr = feeder->AddItemToFolder(root_);
      feeder->Release();  // the folder holds its own reference
    }
    return hr;
  }

  void dropTree() {
    if (!root_) return;
    root_->UnlinkItemTree(WiaItemTypeDisconnected);
    root_->Release();
    root_ = nullptr;
  }

  // Resolutions stay equal; the data type sets the depth; the media type sets the formats.
  HRESULT rules(BYTE* item, ULONG n, const PROPSPEC* specs) {
    WIA_PROPERTY_CONTEXT context;
    HRESULT hr = wiasCreatePropContext(n, const_cast<PROPSPEC*>(specs), 0, nullptr, &context);
    if (FAILED(hr)) return hr;
    WIAS_CHANGED_VALUE_INFO info{};
    hr = wiasGetChangedValueLong(item, &context, FALSE, WIA_IPS_CUR_INTENT, &info);
    if (SUCCEEDED(hr)) hr = wiasGetChangedValueLong(item, &context, FALSE, WIA_IPS_XRES, &log.xres);
    if (SUCCEEDED(hr) && log.xres.bChanged) {
      hr = wiasWritePropLong(item, WIA_IPS_YRES, log.xres.Current.lVal);
      if (SUCCEEDED(hr)) hr = wiasSetPropChanged(WIA_IPS_YRES, &context, TRUE);
      LONG width = 0, oldWidth = 0;
      if (SUCCEEDED(hr)) hr = wiasReadPropLong(item, WIA_IPS_XEXTENT, &width, &oldWidth, TRUE);
      LONG r = log.xres.Current.lVal, r0 = log.xres.Old.lVal;
      if (SUCCEEDED(hr) && width == oldWidth) hr = wiasWritePropLong(item, WIA_IPS_XEXTENT, width * r / r0);
      if (SUCCEEDED(hr)) hr = wiasSetValidRangeLong(item, WIA_IPS_XEXTENT, 1704 * r / 1000, 8480 * r / 1000, 12240 * r / 1000, 1);
    }
    if (SUCCEEDED(hr)) hr = wiasGetChangedValueLong(item, &context, FALSE, WIA_IPA_DATATYPE, &info);
    if (SUCCEEDED(hr) && info.bChanged)
      hr = wiasWritePropLong(item, WIA_IPA_DEPTH, info.Current.lVal == WIA_DATA_THRESHOLD ? 1 : 8);
    if (SUCCEEDED(hr)) hr = wiasUpdateValidFormat(item, &context, this);
    wiasFreePropContext(&context);
    return hr;
  }

  static void fillRows(BYTE* out, LONG page, LONG fromRow, LONG rows, LONG rowBytes) {
    for (LONG r = 0; r < rows; ++r) std::memset(out + r * rowBytes, (page << 4) | (fromRow + r), rowBytes);
  }

  // WIA 1.0: the header and the rows through the callback, or into the buffer for the file.
  HRESULT callbacks(BYTE* item, PMINIDRV_TRANSFER_CONTEXT t) {
    bool callback = t->tymed == TYMED_CALLBACK;
    for (LONG page = 1; page <= log.pages; ++page) {
      HRESULT hr = wiasGetImageInformation(item, 0, t);
      if (FAILED(hr)) return hr;
      if (!t->pTransferBuffer || t->lBufferSize < t->lHeaderSize) return E_OUTOFMEMORY;
      LONG rowBytes = t->cbWidthInBytes;
      if (!callback) {
        fillRows(t->pTransferBuffer + t->lHeaderSize, page, 0, t->lLines, rowBytes);
        hr = t->pIWiaMiniDrvCallBack->MiniDrvCallback(IT_MSG_STATUS, IT_STATUS_TRANSFER_TO_CLIENT, 100, 0, 0, t, 0);
        log.callbackResults.push_back(hr);
        if (hr != S_OK) return hr;
        hr = wiasWritePageBufToFile(t);
        if (FAILED(hr)) return hr;
        continue;
      }
      hr = t->pIWiaMiniDrvCallBack->MiniDrvCallback(IT_MSG_DATA, IT_STATUS_TRANSFER_TO_CLIENT, 0, t->cbOffset,
                                                    t->lHeaderSize, t, 0);
      log.callbackResults.push_back(hr);
      if (hr != S_OK) return hr;
      t->cbOffset += t->lHeaderSize;
      LONG rowsPerPiece = t->lBufferSize / rowBytes;
      for (LONG row = 0; row < t->lLines; row += rowsPerPiece) {
        LONG rows = std::min(rowsPerPiece, t->lLines - row);
        fillRows(t->pTransferBuffer, page, row, rows, rowBytes);
        hr = t->pIWiaMiniDrvCallBack->MiniDrvCallback(IT_MSG_DATA, IT_STATUS_TRANSFER_TO_CLIENT, 50, t->cbOffset,
                                                      rows * rowBytes, t, 0);
        log.callbackResults.push_back(hr);
        if (hr != S_OK) return hr;
        t->cbOffset += rows * rowBytes;
      }
      hr = wiasSendEndOfPage(item, page, t);
      if (FAILED(hr)) return hr;
      t->cbOffset = 0;
    }
    return S_OK;
  }

  // WIA 2.0: one stream per page, each with a few bytes that name the page.
  HRESULT streams(BYTE* item, PMINIDRV_TRANSFER_CONTEXT t) {
    IWiaMiniDrvTransferCallback* callback = nullptr;
    HRESULT hr = t->pIWiaMiniDrvCallBack->QueryInterface(IID_IWiaMiniDrvTransferCallback,
                                                         reinterpret_cast<void**>(&callback));
    if (FAILED(hr)) return hr;
    for (LONG page = 1; page <= log.pages; ++page) {
      BSTR name = nullptr, full = nullptr;
      hr = wiasReadPropStr(item, WIA_IPA_ITEM_NAME, &name, nullptr, TRUE);
      if (SUCCEEDED(hr)) hr = wiasReadPropStr(item, WIA_IPA_FULL_ITEM_NAME, &full, nullptr, TRUE);
      IStream* stream = nullptr;
      if (SUCCEEDED(hr)) hr = callback->GetNextStream(0, name, full, &stream);
      SysFreeString(name);
      SysFreeString(full);
      log.callbackResults.push_back(hr);
      if (hr == WIA_STATUS_SKIP_ITEM) {
        hr = S_OK;
        continue;
      }
      if (hr != S_OK) break;
      BYTE bytes[4] = {'P', 'G', static_cast<BYTE>(page), 0};
      stream->Seek(com::MakeLargeInteger(0), STREAM_SEEK_END, nullptr);
      hr = stream->Write(bytes, sizeof bytes, nullptr);
      WiaTransferParams params{WIA_TRANSFER_MSG_STATUS, 100, sizeof bytes, S_OK};
      if (SUCCEEDED(hr)) hr = callback->SendMessage(0, &params);
      stream->Release();
      if (hr != S_OK) break;
    }
    callback->Release();
    return hr;
  }

  IStiDevice* sti_ = nullptr;  // lent by the service for the driver's life
  BSTR rootName_ = nullptr;
  IWiaDrvItem* root_ = nullptr;
};

}  // namespace

extern "C" PELMO_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return com::GetClassObject<Driver, IStiUSD>(kFakeWiaDriverClass, clsid, iid, object);
}

extern "C" PELMO_EXPORT FakeWiaLog* GetFakeWiaLog() { return &log; }
