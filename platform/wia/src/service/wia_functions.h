// The service functions under the service's own names; the module "wiaservc.dll" exports them
// under the wias* names that drivers bind to.
#pragma once

#include "wia/minidrv.h"
#include "wia/types.h"

namespace wia::detail {

HRESULT CreateDrvItem(LONG flags, BSTR name, BSTR fullName, IWiaMiniDrv* driver, LONG contextSize, BYTE** context,
                      IWiaDrvItem** item);
HRESULT GetItemType(BYTE* context, LONG* type);
HRESULT GetRootItem(BYTE* context, BYTE** root);
HRESULT GetContextFromName(BYTE* context, LONG flags, BSTR name, BYTE** out);
HRESULT ReadPropLong(BYTE* context, PROPID id, LONG* value, LONG* old, BOOL mustExist);
HRESULT ReadPropStr(BYTE* context, PROPID id, BSTR* value, BSTR* old, BOOL mustExist);
HRESULT WritePropLong(BYTE* context, PROPID id, LONG value);
HRESULT ReadMultiple(BYTE* context, ULONG count, const PROPSPEC* specs, PROPVARIANT* values, PROPVARIANT* olds);
HRESULT WriteMultiple(BYTE* context, LONG count, const PROPSPEC* specs, const PROPVARIANT* values);
HRESULT SetItemPropNames(BYTE* context, LONG count, PROPID* ids, LPOLESTR* names);
HRESULT SetItemPropAttribs(BYTE* context, LONG count, PROPSPEC* specs, PWIA_PROPERTY_INFO infos);
HRESULT CreatePropContext(ULONG specCount, PROPSPEC* specs, ULONG idCount, PROPID* ids, WIA_PROPERTY_CONTEXT* context);
HRESULT FreePropContext(WIA_PROPERTY_CONTEXT* context);
HRESULT GetChangedValueLong(BYTE* itemContext, WIA_PROPERTY_CONTEXT* context, BOOL noValidation, PROPID id,
                            WIAS_CHANGED_VALUE_INFO* info);
HRESULT SetPropChanged(PROPID id, WIA_PROPERTY_CONTEXT* context, BOOL changed);
HRESULT SetValidRangeLong(BYTE* context, PROPID id, LONG min, LONG nominal, LONG max, LONG step);
HRESULT UpdateValidFormat(BYTE* itemContext, WIA_PROPERTY_CONTEXT* context, IWiaMiniDrv* driver);
HRESULT ValidateItemProperties(BYTE* context, ULONG count, const PROPSPEC* specs);
HRESULT QueueEvent(BSTR deviceId, const GUID* event, BSTR fullItemName);
HRESULT GetImageInformation(BYTE* context, LONG flags, PMINIDRV_TRANSFER_CONTEXT transfer);
HRESULT SendEndOfPage(BYTE* context, LONG pageCount, PMINIDRV_TRANSFER_CONTEXT transfer);
HRESULT WritePageBufToFile(PMINIDRV_TRANSFER_CONTEXT transfer);

}  // namespace wia::detail
