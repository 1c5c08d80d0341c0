// The WIA service functions a driver calls. They live in the service module "wiaservc.dll" and
// are bound on first use (the pelmo_wia library); while the service is not there each answers
// HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND).
#pragma once

#include "com/bstr.h"
#include "com/variant.h"
#include "wia/minidrv.h"
#include "wia/types.h"

// Items.
HRESULT wiasCreateDrvItem(LONG lObjectFlags, BSTR bstrItemName, BSTR bstrFullItemName, IWiaMiniDrv* pIMiniDrv,
                          LONG cbDevSpecContext, BYTE** ppDevSpecContext, IWiaDrvItem** ppIWiaDrvItem);
// The item's flags (its WIA_IPA_ITEM_FLAGS).
HRESULT wiasGetItemType(BYTE* pWiasContext, LONG* plType);
HRESULT wiasGetRootItem(BYTE* pWiasContext, BYTE** ppWiasContext);
// The context of the item with this full item name in the same tree.
HRESULT wiasGetContextFromName(BYTE* pWiasContext, LONG lFlags, BSTR bstrName, BYTE** ppWiasContext);

// Properties. Reads give the current value and, when asked, the value before the application's
// change (during a validation; otherwise both are the same). A property that does not exist is
// E_INVALIDARG when it must exist, else S_FALSE. Strings are new BSTRs the caller frees.
HRESULT wiasReadPropLong(BYTE* pWiasContext, PROPID propid, LONG* plVal, LONG* plOldVal, BOOL bMustExist);
HRESULT wiasReadPropStr(BYTE* pWiasContext, PROPID propid, BSTR* pbstr, BSTR* pbstrOld, BOOL bMustExist);
HRESULT wiasWritePropLong(BYTE* pWiasContext, PROPID propid, LONG lVal);
// S_FALSE (and VT_EMPTY values) when some property does not exist; the values are copies.
HRESULT wiasReadMultiple(BYTE* pWiasContext, ULONG ulCount, const PROPSPEC* ps, PROPVARIANT* pv, PROPVARIANT* pvOld);
HRESULT wiasWriteMultiple(BYTE* pWiasContext, LONG lCount, const PROPSPEC* ps, const PROPVARIANT* pv);
// Creates the properties with their names (and empty values); then values and attributes follow.
HRESULT wiasSetItemPropNames(BYTE* pWiasContext, LONG cItemProps, PROPID* ppId, LPOLESTR* ppszNames);
// Access flags and valid values; the lists are copied.
HRESULT wiasSetItemPropAttribs(BYTE* pWiasContext, LONG cPropSpec, PROPSPEC* pPropSpec, PWIA_PROPERTY_INFO pwpi);

// Validation. A property context holds the properties named by the PROPSPECs (marked changed),
// the ids given, and the standard scan settings that validation rules read and write.
HRESULT wiasCreatePropContext(ULONG cPropSpec, PROPSPEC* pPropSpec, ULONG cProps, PROPID* pProps,
                              WIA_PROPERTY_CONTEXT* pContext);
HRESULT wiasFreePropContext(WIA_PROPERTY_CONTEXT* pContext);
// Current and old value and whether the application changed it; a changed value is checked
// against the valid values unless bNoValidation (E_INVALIDARG when it is not valid).
HRESULT wiasGetChangedValueLong(BYTE* pWiasContext, WIA_PROPERTY_CONTEXT* pContext, BOOL bNoValidation, PROPID propID,
                                WIAS_CHANGED_VALUE_INFO* pInfo);
// E_INVALIDARG when the property is not in the context.
HRESULT wiasSetPropChanged(PROPID propid, WIA_PROPERTY_CONTEXT* pContext, BOOL bChanged);
// E_INVALIDARG unless the property has a range.
HRESULT wiasSetValidRangeLong(BYTE* pWiasContext, PROPID propid, LONG lMin, LONG lNom, LONG lMax, LONG lStep);
// When the media type changed: the valid formats become those the driver offers for it, and a
// format that is no longer valid becomes the first of them (marked changed).
HRESULT wiasUpdateValidFormat(BYTE* pWiasContext, WIA_PROPERTY_CONTEXT* pContext, IWiaMiniDrv* pIMiniDrv);
// Checks the current values of the specified properties against their valid values
// (E_INVALIDARG); properties the item does not have are passed over.
HRESULT wiasValidateItemProperties(BYTE* pWiasContext, ULONG nPropSpec, const PROPSPEC* pPropSpec);

// Events.
HRESULT wiasQueueEvent(BSTR bstrDeviceId, const GUID* pEventGUID, BSTR bstrFullItemName);

// Transfers. wiasGetImageInformation fills the context's image fields from the item (with
// WIAS_INIT_CONTEXT also its format and media type) and, for the BMP formats, writes the bitmap
// header (a file transfer's with the file header in front) into the transfer buffer.
HRESULT wiasGetImageInformation(BYTE* pWiasContext, LONG lFlags, PMINIDRV_TRANSFER_CONTEXT pmdtc);
// Tells the application's callback that page lPageCount is complete.
HRESULT wiasSendEndOfPage(BYTE* pWiasContext, LONG lPageCount, PMINIDRV_TRANSFER_CONTEXT pmdtc);
// Appends the transfer buffer's lItemSize bytes (at most the buffer) to the transfer's file.
HRESULT wiasWritePageBufToFile(PMINIDRV_TRANSFER_CONTEXT pmdtc);
