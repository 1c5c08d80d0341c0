// The WIA side of the driver apart from acquisition: the item tree (a root and its one child
// "Feeder"), the item properties of both WIA generations, their validation and the translation of
// the Feeder's settings into the settings block, the device events and command, the formats, the
// device lock through the still-image device the service hands over, and the initialisation
// count. The driver object's IWiaMiniDrv face calls the methods of the same names.
#pragma once

#include "WiaDriverHost.h"
#include "WiaSettings.h"
#include "sti/sti.h"
#include "wia/minidrv.h"
#include "wia/types.h"
#include "wialib/DriverCapabilityList.h"
#include "win32/types.h"

// Device errors drvInitItemProperties reports with its failures.
constexpr LONG kWiaDevErrInvalidCommand = static_cast<LONG>(0x8021000Bu);
constexpr LONG kWiaDevErrGeneral = static_cast<LONG>(0x80210001u);

// Item flags of the tree.
constexpr LONG kRootItemFlags = WiaItemTypeFolder | WiaItemTypeRoot | WiaItemTypeDevice;
constexpr LONG kFeederItemFlagsWia2 =
    WiaItemTypeImage | WiaItemTypeFile | WiaItemTypeTransfer | WiaItemTypeProgrammableDataSource;
constexpr LONG kFeederItemFlagsWia1 = WiaItemTypeImage | WiaItemTypeFile;

// String ids of the driver's event and command texts.
constexpr UINT kIdsDeviceConnected = 200;
constexpr UINT kIdsDeviceDisconnected = 201;
constexpr UINT kIdsDeviceConnectedDesc = 202;
constexpr UINT kIdsDeviceDisconnectedDesc = 203;
constexpr UINT kIdsTreeUpdated = 204;
constexpr UINT kIdsTreeUpdatedDesc = 205;
constexpr UINT kIdsSynchronize = 206;
constexpr UINT kIdsSynchronizeDesc = 207;

class CWiaMiniDriverCore {
 public:
  explicit CWiaMiniDriverCore(IWiaDriverHost& host) : m_Host(host) {}
  ~CWiaMiniDriverCore();
  CWiaMiniDriverCore(const CWiaMiniDriverCore&) = delete;
  CWiaMiniDriverCore& operator=(const CWiaMiniDriverCore&) = delete;

  // IWiaMiniDrv, in its order, without the acquisition.
  HRESULT drvInitializeWia(BYTE* pWiasContext, LONG lFlags, BSTR bstrDeviceID, BSTR bstrRootFullItemName,
                           IUnknown* pStiDevice, IUnknown* pIUnknownOuter, IWiaDrvItem** ppIDrvItemRoot,
                           IUnknown** ppIUnknownInner, LONG* plDevErrVal);
  HRESULT drvInitItemProperties(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal);
  HRESULT drvValidateItemProperties(BYTE* pWiasContext, LONG lFlags, ULONG nPropSpec, const PROPSPEC* pPropSpec,
                                    LONG* plDevErrVal);
  HRESULT drvWriteItemProperties(BYTE* pWiasContext, LONG lFlags, PMINIDRV_TRANSFER_CONTEXT pmdtc, LONG* plDevErrVal);
  HRESULT drvReadItemProperties(BYTE* pWiasContext, LONG lFlags, ULONG nPropSpec, const PROPSPEC* pPropSpec,
                                LONG* plDevErrVal);
  HRESULT drvLockWiaDevice(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal);
  HRESULT drvUnLockWiaDevice(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal);
  HRESULT drvAnalyzeItem(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal);
  HRESULT drvGetDeviceErrorStr(LONG lFlags, LONG lDevErrVal, LPOLESTR* ppszDevErrStr, LONG* plDevErr);
  HRESULT drvDeviceCommand(BYTE* pWiasContext, LONG lFlags, const GUID* plCommand, IWiaDrvItem** ppWiaDrvItem,
                           LONG* plDevErrVal);
  HRESULT drvGetCapabilities(BYTE* pWiasContext, LONG ulFlags, LONG* pcelt, WIA_DEV_CAP_DRV** ppCapabilities,
                             LONG* plDevErrVal);
  HRESULT drvDeleteItem(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal);
  HRESULT drvFreeDrvItemContext(LONG lFlags, BYTE* pSpecContext, LONG* plDevErrVal);
  HRESULT drvGetWiaFormatInfo(BYTE* pWiasContext, LONG lFlags, LONG* pcelt, WIA_FORMAT_INFO** ppwfi,
                              LONG* plDevErrVal);
  HRESULT drvNotifyPnpEvent(const GUID* pEventGUID, BSTR bstrDeviceID, ULONG ulReserved);
  HRESULT drvUnInitializeWia(BYTE* pWiasContext);

  // Reads the Feeder's scan settings (under WIA 1.0 also the root's document handling and page
  // count) and installs the settings block they give; remembers pixels per line and number of
  // lines. drvWriteItemProperties runs it under WIA 1.0, the WIA 2.0 acquisition itself. A read
  // that does not give exactly S_OK is the result, and the current block stays.
  HRESULT TranslateItemSettings(BYTE* pWiasContext);
  LONG PixelsPerLine() const { return m_PixelsPerLine; }
  LONG NumberOfLines() const { return m_NumberOfLines; }

  LONG InitCount() const { return m_InitCount; }
  IWiaDrvItem* RootItem() const { return m_Root; }
  IStiDevice* StiDevice() const { return m_StiDevice; }

 private:
  HRESULT BuildItemTree();
  // Unlinks the tree from the service (as disconnected) and releases it.
  HRESULT DropItemTree();
  void QueueTreeUpdatedEvent(BYTE* pWiasContext);
  HRESULT FillCapabilities();

  HRESULT InitRootItemProperties(BYTE* pWiasContext);
  HRESULT InitFeederItemProperties(BYTE* pWiasContext);

  HRESULT ValidateIntent(BYTE* pWiasContext, WIA_PROPERTY_CONTEXT* context);
  HRESULT ValidateResolution(BYTE* pWiasContext, WIA_PROPERTY_CONTEXT* context);
  HRESULT ValidateDataType(BYTE* pWiasContext, WIA_PROPERTY_CONTEXT* context);
  HRESULT ValidateExtents(BYTE* pWiasContext, WIA_PROPERTY_CONTEXT* context);
  HRESULT UpdateBytesPerLine(BYTE* pWiasContext);
  HRESULT UpdateItemSize(BYTE* pWiasContext);
  HRESULT UpdatePageSize(BYTE* pWiasContext);
  HRESULT ValidateRootItem(BYTE* pWiasContext, ULONG nPropSpec, const PROPSPEC* pPropSpec);
  HRESULT RunFeederRules(BYTE* pWiasContext, ULONG nPropSpec, const PROPSPEC* pPropSpec);

  IWiaDriverHost& m_Host;
  BSTR m_DeviceId = nullptr;
  BSTR m_RootFullItemName = nullptr;
  // Held with a reference from drvInitializeWia to the last drvUnInitializeWia.
  IStiDevice* m_StiDevice = nullptr;
  IWiaDrvItem* m_Root = nullptr;
  CDriverCapabilityList m_Capabilities;
  WIA_FORMAT_INFO* m_Formats = nullptr;  // CoTaskMemAlloc
  LONG m_FormatCount = 0;
  volatile LONG m_InitCount = 0;
  LONG m_PixelsPerLine = 0;
  LONG m_NumberOfLines = 0;
};
