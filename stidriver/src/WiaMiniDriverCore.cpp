#include "WiaMiniDriverCore.h"

#include <string>

#include "WiaHelpers.h"
#include "com/combase.h"
#include "wia/properties.h"
#include "wia/wias.h"
#include "win32/sync.h"

namespace {

constexpr DWORD kWiaLockTimeoutMs = 1000;
constexpr char16_t kIconEvent[] = u"sti.dll,-1001";
constexpr char16_t kIconCommand[] = u"sti.dll,-2000";

bool isEvent(const WIA_DEV_CAP_DRV& entry) {
  return entry.ulFlags == WIA_NOTIFICATION_EVENT || entry.ulFlags == WIA_ACTION_EVENT;
}

}  // namespace

CWiaMiniDriverCore::~CWiaMiniDriverCore() {
  DropItemTree();
  CoTaskMemFree(m_Formats);
  SysFreeString(m_DeviceId);
  SysFreeString(m_RootFullItemName);
  if (m_StiDevice) m_StiDevice->Release();
}

HRESULT CWiaMiniDriverCore::drvInitializeWia(BYTE* pWiasContext, LONG, BSTR bstrDeviceID, BSTR bstrRootFullItemName,
                                             IUnknown* pStiDevice, IUnknown*, IWiaDrvItem** ppIDrvItemRoot,
                                             IUnknown** ppIUnknownInner, LONG* plDevErrVal) {
  if (!pWiasContext || !bstrDeviceID || !bstrRootFullItemName || !pStiDevice || !ppIDrvItemRoot || !plDevErrVal)
    return E_INVALIDARG;
  if (!m_DeviceId) {
    BSTR id = SysAllocString(bstrDeviceID);
    BSTR rootName = SysAllocString(bstrRootFullItemName);
    if (!id || !rootName) {
      SysFreeString(id);
      SysFreeString(rootName);
      return E_OUTOFMEMORY;
    }
    m_DeviceId = id;
    m_RootFullItemName = rootName;
  }
  // The service's still-image device is what the lock goes through; it is held with a reference
  // until the last uninitialisation, which lets go of it again (it holds this driver in turn).
  bool tookDevice = false;
  if (!m_StiDevice) {
    m_StiDevice = static_cast<IStiDevice*>(pStiDevice);
    m_StiDevice->AddRef();
    tookDevice = true;
  }
  if (ppIUnknownInner) *ppIUnknownInner = nullptr;
  HRESULT hr = BuildItemTree();
  *ppIDrvItemRoot = m_Root;
  if (FAILED(hr)) {
    // No uninitialisation follows a failed initialisation.
    if (tookDevice && m_InitCount == 0) {
      IStiDevice* device = m_StiDevice;
      m_StiDevice = nullptr;
      device->Release();
    }
    return hr;
  }
  InterlockedIncrement(&m_InitCount);
  return hr;
}

HRESULT CWiaMiniDriverCore::drvUnInitializeWia(BYTE* pWiasContext) {
  if (!pWiasContext) return E_INVALIDARG;
  LONG now = 0;
  for (;;) {
    LONG before = m_InitCount;
    now = before > 0 ? before - 1 : 0;
    if (InterlockedCompareExchange(&m_InitCount, now, before) == before) break;
  }
  if (now != 0) return S_OK;
  DropItemTree();
  // Last: releasing the device may release this driver.
  IStiDevice* device = m_StiDevice;
  m_StiDevice = nullptr;
  if (device) device->Release();
  return S_OK;
}

HRESULT CWiaMiniDriverCore::BuildItemTree() {
  if (m_Root) return S_OK;
  CScopedBstr rootName(u"Root");
  if (!rootName.get()) return E_OUTOFMEMORY;
  HRESULT hr = wiasCreateDrvItem(kRootItemFlags, rootName.get(), m_RootFullItemName, m_Host.MiniDriver(), 0, nullptr,
                                 &m_Root);
  if (FAILED(hr)) {
    m_Root = nullptr;
    return hr;
  }
  CScopedBstr feederName(u"Feeder");
  CScopedBstr feederFullName(com::BstrText(m_RootFullItemName) + u"\\Feeder");
  IWiaDrvItem* feeder = nullptr;
  if (!feederName.get() || !feederFullName.get()) {
    hr = E_OUTOFMEMORY;
  } else {
    hr = wiasCreateDrvItem(m_Host.IsWia2() ? kFeederItemFlagsWia2 : kFeederItemFlagsWia1, feederName.get(),
                           feederFullName.get(), m_Host.MiniDriver(), 0, nullptr, &feeder);
  }
  if (SUCCEEDED(hr)) {
    hr = feeder->AddItemToFolder(m_Root);
    // The folder holds a reference of its own.
    feeder->Release();
  }
  // A root without its Feeder is no tree: the next initialisation builds it again.
  if (FAILED(hr)) DropItemTree();
  return hr;
}

HRESULT CWiaMiniDriverCore::DropItemTree() {
  if (!m_Root) return S_OK;
  HRESULT hr = m_Root->UnlinkItemTree(WiaItemTypeDisconnected);
  m_Root->Release();
  m_Root = nullptr;
  return hr;
}

HRESULT CWiaMiniDriverCore::drvInitItemProperties(BYTE* pWiasContext, LONG, LONG* plDevErrVal) {
  if (!pWiasContext || !plDevErrVal) return E_INVALIDARG;
  LONG flags = 0;
  HRESULT hr = wiasReadPropLong(pWiasContext, WIA_IPA_ITEM_FLAGS, &flags, nullptr, TRUE);
  if (SUCCEEDED(hr))
    hr = (flags & WiaItemTypeRoot) ? InitRootItemProperties(pWiasContext) : InitFeederItemProperties(pWiasContext);
  if (FAILED(hr)) *plDevErrVal = hr == E_INVALIDARG ? kWiaDevErrInvalidCommand : kWiaDevErrGeneral;
  return hr;
}

HRESULT CWiaMiniDriverCore::drvWriteItemProperties(BYTE* pWiasContext, LONG, PMINIDRV_TRANSFER_CONTEXT,
                                                   LONG* plDevErrVal) {
  if (!pWiasContext || !plDevErrVal) return E_POINTER;
  // The WIA 2.0 acquisition translates the settings itself.
  HRESULT hr = m_Host.IsWia2() ? S_OK : TranslateItemSettings(pWiasContext);
  if (SUCCEEDED(hr)) *plDevErrVal = 0;
  return hr;
}

HRESULT CWiaMiniDriverCore::drvReadItemProperties(BYTE* pWiasContext, LONG, ULONG, const PROPSPEC* pPropSpec,
                                                  LONG* plDevErrVal) {
  if (!pWiasContext || !pPropSpec || !plDevErrVal) return E_INVALIDARG;
  return S_OK;
}

HRESULT CWiaMiniDriverCore::drvLockWiaDevice(BYTE* pWiasContext, LONG, LONG* plDevErrVal) {
  if (!pWiasContext || !plDevErrVal) return E_INVALIDARG;
  return m_StiDevice ? m_StiDevice->LockDevice(kWiaLockTimeoutMs) : S_OK;
}

HRESULT CWiaMiniDriverCore::drvUnLockWiaDevice(BYTE* pWiasContext, LONG, LONG* plDevErrVal) {
  if (!pWiasContext || !plDevErrVal) return E_INVALIDARG;
  return m_StiDevice ? m_StiDevice->UnLockDevice() : S_OK;
}

HRESULT CWiaMiniDriverCore::drvAnalyzeItem(BYTE*, LONG, LONG*) { return E_NOTIMPL; }

HRESULT CWiaMiniDriverCore::drvGetDeviceErrorStr(LONG, LONG, LPOLESTR*, LONG*) { return E_NOTIMPL; }

HRESULT CWiaMiniDriverCore::drvDeleteItem(BYTE*, LONG, LONG*) { return E_NOTIMPL; }

HRESULT CWiaMiniDriverCore::drvFreeDrvItemContext(LONG, BYTE*, LONG*) { return E_NOTIMPL; }

HRESULT CWiaMiniDriverCore::drvNotifyPnpEvent(const GUID* pEventGUID, BSTR, ULONG) {
  return pEventGUID ? S_OK : E_INVALIDARG;
}

HRESULT CWiaMiniDriverCore::drvDeviceCommand(BYTE* pWiasContext, LONG, const GUID* plCommand,
                                             IWiaDrvItem** ppWiaDrvItem, LONG* plDevErrVal) {
  if (!plCommand || !ppWiaDrvItem || !plDevErrVal) return E_INVALIDARG;
  if (!(*plCommand == WIA_CMD_SYNCHRONIZE)) return E_NOTIMPL;
  HRESULT hr = DropItemTree();
  if (FAILED(hr)) return hr;
  hr = BuildItemTree();
  QueueTreeUpdatedEvent(pWiasContext);
  return hr;
}

void CWiaMiniDriverCore::QueueTreeUpdatedEvent(BYTE* pWiasContext) {
  CScopedBstr fullName, deviceId;
  BYTE* root = nullptr;
  HRESULT hr = wiasReadPropStr(pWiasContext, WIA_IPA_FULL_ITEM_NAME, fullName.out(), nullptr, TRUE);
  if (SUCCEEDED(hr)) hr = wiasGetRootItem(pWiasContext, &root);
  if (SUCCEEDED(hr)) hr = wiasReadPropStr(root, WIA_DIP_DEV_ID, deviceId.out(), nullptr, TRUE);
  if (SUCCEEDED(hr)) wiasQueueEvent(deviceId.get(), &WIA_EVENT_TREE_UPDATED, fullName.get());
}

HRESULT CWiaMiniDriverCore::FillCapabilities() {
  m_Capabilities.SetModule(m_Host.Module());
  // Events go to the front of the list as they are added, commands to its end.
  HRESULT hr = m_Capabilities.AddCapability(WIA_EVENT_DEVICE_CONNECTED, kIdsDeviceConnected, kIdsDeviceConnectedDesc,
                                            WIA_NOTIFICATION_EVENT, kIconEvent);
  if (SUCCEEDED(hr))
    hr = m_Capabilities.AddCapability(WIA_EVENT_DEVICE_DISCONNECTED, kIdsDeviceDisconnected,
                                      kIdsDeviceDisconnectedDesc, WIA_NOTIFICATION_EVENT, kIconEvent);
  if (SUCCEEDED(hr))
    hr = m_Capabilities.AddCapability(WIA_CMD_SYNCHRONIZE, kIdsSynchronize, kIdsSynchronizeDesc, 0, kIconCommand);
  // A part of the list would never be completed: the next call starts again.
  if (FAILED(hr)) m_Capabilities.FreeAll();
  return hr;
}

HRESULT CWiaMiniDriverCore::drvGetCapabilities(BYTE*, LONG ulFlags, LONG* pcelt, WIA_DEV_CAP_DRV** ppCapabilities,
                                               LONG* plDevErrVal) {
  if (!pcelt || !ppCapabilities || !plDevErrVal) return E_INVALIDARG;
  if (m_Capabilities.Count() == 0) {
    HRESULT hr = FillCapabilities();
    if (FAILED(hr)) return hr;
  }
  WIA_DEV_CAP_DRV* entries = m_Capabilities.Entries();
  const LONG total = m_Capabilities.Count();
  LONG events = 0;
  for (LONG i = 0; i < total; ++i)
    if (isEvent(entries[i])) ++events;
  const bool commands = (ulFlags & WIA_DEVICE_COMMANDS) != 0;
  const bool wantEvents = (ulFlags & WIA_DEVICE_EVENTS) != 0;
  if (commands && wantEvents) {
    *pcelt = total;
    *ppCapabilities = entries;
  } else if (commands) {
    *pcelt = total - events;
    *ppCapabilities = entries + events;
  } else if (wantEvents) {
    *pcelt = events;
    *ppCapabilities = entries;
  }
  *plDevErrVal = 0;
  return S_OK;
}

HRESULT CWiaMiniDriverCore::drvGetWiaFormatInfo(BYTE*, LONG, LONG* pcelt, WIA_FORMAT_INFO** ppwfi,
                                                LONG* plDevErrVal) {
  if (!pcelt || !ppwfi || !plDevErrVal) return E_INVALIDARG;
  if (!m_Formats) {
    const bool wia2 = m_Host.IsWia2();
    const LONG count = wia2 ? 1 : 2;
    auto* list = static_cast<WIA_FORMAT_INFO*>(CoTaskMemAlloc(sizeof(WIA_FORMAT_INFO) * count));
    if (!list) {
      *pcelt = 0;
      *ppwfi = nullptr;
      return E_OUTOFMEMORY;
    }
    if (wia2) {
      list[0] = {WiaImgFmt_BMP, TYMED_FILE};
    } else {
      list[0] = {WiaImgFmt_MEMORYBMP, TYMED_CALLBACK};
      list[1] = {WiaImgFmt_BMP, TYMED_FILE};
    }
    m_Formats = list;
    m_FormatCount = count;
  }
  *pcelt = m_FormatCount;
  *ppwfi = m_Formats;
  *plDevErrVal = 0;
  return S_OK;
}
