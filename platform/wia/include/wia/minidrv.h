// The WIA mini-driver contract: the driver's items, its IWiaMiniDrv, and the callbacks the
// service hands it for transfers.
#pragma once

#include "com/bstr.h"
#include "com/stream.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "wia/types.h"

inline constexpr IID IID_IWiaMiniDrv = com::Guid("{D8CDEE14-3C6C-11D2-9A35-00C04FA36145}");
inline constexpr IID IID_IWiaDrvItem = com::Guid("{1F02B5C5-B00C-11D2-A094-00C04F72DC3C}");
inline constexpr IID IID_IWiaMiniDrvCallBack = com::Guid("{33A57D5A-3DE8-11D2-9A36-00C04FA36145}");
inline constexpr IID IID_IWiaMiniDrvTransferCallback = com::Guid("{A9D2EE89-2CE5-4FF0-8ADB-C961D1D774CA}");

// One item of the driver's tree, made by wiasCreateDrvItem. A folder holds a reference to each
// item added to it; UnlinkItemTree releases those of the whole tree below and including the item.
struct IWiaDrvItem : IUnknown {
  virtual HRESULT GetItemFlags(LONG* flags) = 0;
  // The zero-filled context of the size given at creation (null for size 0).
  virtual HRESULT GetDeviceSpecContext(BYTE** context) = 0;
  virtual HRESULT GetFullItemName(BSTR* name) = 0;
  virtual HRESULT GetItemName(BSTR* name) = 0;
  // Adds this item to the folder `parent`; E_INVALIDARG when the parent is not a folder or this
  // item is already in a folder.
  virtual HRESULT AddItemToFolder(IWiaDrvItem* parent) = 0;
  // Takes the item and everything below it out of the tree; every item is marked with `reason`
  // (WiaItemTypeDisconnected, WiaItemTypeDeleted).
  virtual HRESULT UnlinkItemTree(LONG reason) = 0;
  virtual HRESULT RemoveItemFromFolder(LONG reason) = 0;
  // The item of this full item name in the tree below and including this item; S_FALSE and null
  // when there is none.
  virtual HRESULT FindItemByName(LONG flags, BSTR fullItemName, IWiaDrvItem** item) = 0;
  virtual HRESULT FindChildItemByName(BSTR itemName, IWiaDrvItem** item) = 0;
  virtual HRESULT GetParentItem(IWiaDrvItem** parent) = 0;
  virtual HRESULT GetFirstChildItem(IWiaDrvItem** child) = 0;
  virtual HRESULT GetNextSiblingItem(IWiaDrvItem** sibling) = 0;
};

// WIA 1.0 transfers: data pieces, status and new pages go to the service through this callback;
// S_FALSE from it means the application cancelled.
struct IWiaMiniDrvCallBack : IUnknown {
  virtual HRESULT MiniDrvCallback(LONG reason, LONG status, LONG percentComplete, LONG offset, LONG length,
                                  PMINIDRV_TRANSFER_CONTEXT context, LONG reserved) = 0;
};

// WIA 2.0 transfers: one stream per page from GetNextStream (S_FALSE: cancelled,
// WIA_STATUS_SKIP_ITEM: this page is not wanted), progress through SendMessage.
struct IWiaMiniDrvTransferCallback : IUnknown {
  virtual HRESULT GetNextStream(LONG flags, BSTR itemName, BSTR fullItemName, IStream** stream) = 0;
  virtual HRESULT SendMessage(LONG flags, WiaTransferParams* params) = 0;
};

// The driver's side, in its virtual-table order. pWiasContext is the service's item context.
struct IWiaMiniDrv : IUnknown {
  virtual HRESULT drvInitializeWia(BYTE* pWiasContext, LONG lFlags, BSTR bstrDeviceID, BSTR bstrRootFullItemName,
                                   IUnknown* pStiDevice, IUnknown* pIUnknownOuter, IWiaDrvItem** ppIDrvItemRoot,
                                   IUnknown** ppIUnknownInner, LONG* plDevErrVal) = 0;
  virtual HRESULT drvAcquireItemData(BYTE* pWiasContext, LONG lFlags, PMINIDRV_TRANSFER_CONTEXT pmdtc,
                                     LONG* plDevErrVal) = 0;
  virtual HRESULT drvInitItemProperties(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) = 0;
  virtual HRESULT drvValidateItemProperties(BYTE* pWiasContext, LONG lFlags, ULONG nPropSpec, const PROPSPEC* pPropSpec,
                                            LONG* plDevErrVal) = 0;
  virtual HRESULT drvWriteItemProperties(BYTE* pWiasContext, LONG lFlags, PMINIDRV_TRANSFER_CONTEXT pmdtc,
                                         LONG* plDevErrVal) = 0;
  virtual HRESULT drvReadItemProperties(BYTE* pWiasContext, LONG lFlags, ULONG nPropSpec, const PROPSPEC* pPropSpec,
                                        LONG* plDevErrVal) = 0;
  virtual HRESULT drvLockWiaDevice(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) = 0;
  virtual HRESULT drvUnLockWiaDevice(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) = 0;
  virtual HRESULT drvAnalyzeItem(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) = 0;
  virtual HRESULT drvGetDeviceErrorStr(LONG lFlags, LONG lDevErrVal, LPOLESTR* ppszDevErrStr, LONG* plDevErr) = 0;
  virtual HRESULT drvDeviceCommand(BYTE* pWiasContext, LONG lFlags, const GUID* plCommand, IWiaDrvItem** ppWiaDrvItem,
                                   LONG* plDevErrVal) = 0;
  virtual HRESULT drvGetCapabilities(BYTE* pWiasContext, LONG ulFlags, LONG* pcelt, WIA_DEV_CAP_DRV** ppCapabilities,
                                     LONG* plDevErrVal) = 0;
  virtual HRESULT drvDeleteItem(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) = 0;
  virtual HRESULT drvFreeDrvItemContext(LONG lFlags, BYTE* pSpecContext, LONG* plDevErrVal) = 0;
  virtual HRESULT drvGetWiaFormatInfo(BYTE* pWiasContext, LONG lFlags, LONG* pcelt, WIA_FORMAT_INFO** ppwfi,
                                      LONG* plDevErrVal) = 0;
  virtual HRESULT drvNotifyPnpEvent(const GUID* pEventGUID, BSTR bstrDeviceID, ULONG ulReserved) = 0;
  virtual HRESULT drvUnInitializeWia(BYTE* pWiasContext) = 0;
};
