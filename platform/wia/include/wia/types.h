// WIA records, flags, result codes and the GUIDs of formats, events, commands and categories.
#pragma once

#include <cstddef>

#include "com/guid.h"
#include "com/unknown.h"
#include "com/variant.h"
#include "win32/errors.h"
#include "win32/types.h"

// Property access flags and the kind of valid values a property has.
#define WIA_PROP_READ 0x01u
#define WIA_PROP_WRITE 0x02u
#define WIA_PROP_RW (WIA_PROP_READ | WIA_PROP_WRITE)
#define WIA_PROP_SYNC_REQUIRED 0x04u
#define WIA_PROP_NONE 0x08u
#define WIA_PROP_RANGE 0x10u
#define WIA_PROP_LIST 0x20u
#define WIA_PROP_FLAG 0x40u
#define WIA_PROP_CACHEABLE 0x10000u

// Item flags.
#define WiaItemTypeFree 0x00000000
#define WiaItemTypeImage 0x00000001
#define WiaItemTypeFile 0x00000002
#define WiaItemTypeFolder 0x00000004
#define WiaItemTypeRoot 0x00000008
#define WiaItemTypeAnalyze 0x00000010
#define WiaItemTypeAudio 0x00000020
#define WiaItemTypeDevice 0x00000040
#define WiaItemTypeDeleted 0x00000080
#define WiaItemTypeDisconnected 0x00000100
#define WiaItemTypeStorage 0x00001000
#define WiaItemTypeTransfer 0x00002000
#define WiaItemTypeGenerated 0x00004000
#define WiaItemTypeDocument 0x00040000
#define WiaItemTypeProgrammableDataSource 0x00080000

// Media types of a transfer.
#define TYMED_HGLOBAL 1
#define TYMED_FILE 2
#define TYMED_CALLBACK 128
#define TYMED_MULTIPAGE_FILE 256
#define TYMED_MULTIPAGE_CALLBACK 512

// WIA 1.0 transfer callback reasons and states.
#define IT_MSG_DATA_HEADER 0x0001
#define IT_MSG_DATA 0x0002
#define IT_MSG_STATUS 0x0003
#define IT_MSG_TERMINATION 0x0004
#define IT_MSG_NEW_PAGE 0x0005
#define IT_STATUS_TRANSFER_FROM_DEVICE 0x0001
#define IT_STATUS_PROCESSING_DATA 0x0002
#define IT_STATUS_TRANSFER_TO_CLIENT 0x0004

// WIA 2.0 transfer messages.
#define WIA_TRANSFER_MSG_STATUS 0x00001
#define WIA_TRANSFER_MSG_END_OF_STREAM 0x00002
#define WIA_TRANSFER_MSG_END_OF_TRANSFER 0x00003
#define WIA_TRANSFER_MSG_DEVICE_STATUS 0x00005
#define WIA_TRANSFER_MSG_NEW_PAGE 0x00006

// Capability kinds of WIA_DEV_CAP_DRV and the driver's capability requests.
#define WIA_NOTIFICATION_EVENT 0x00000001
#define WIA_ACTION_EVENT 0x00000002
#define WIA_DEVICE_COMMANDS 0x00000001
#define WIA_DEVICE_EVENTS 0x00000002

// wiasGetImageInformation: fill the format and media type from the item as well.
#define WIAS_INIT_CONTEXT 1

// WIA results.
#define WIA_STATUS_END_OF_MEDIA MAKE_HRESULT_VALUE(0x00210001u)
#define WIA_STATUS_SKIP_ITEM MAKE_HRESULT_VALUE(0x00210009u)
#define WIA_ERROR_GENERAL_ERROR MAKE_HRESULT_VALUE(0x80210001u)
#define WIA_ERROR_PAPER_JAM MAKE_HRESULT_VALUE(0x80210002u)
#define WIA_ERROR_PAPER_EMPTY MAKE_HRESULT_VALUE(0x80210003u)
#define WIA_ERROR_PAPER_PROBLEM MAKE_HRESULT_VALUE(0x80210004u)
#define WIA_ERROR_OFFLINE MAKE_HRESULT_VALUE(0x80210005u)
#define WIA_ERROR_BUSY MAKE_HRESULT_VALUE(0x80210006u)
#define WIA_ERROR_WARMING_UP MAKE_HRESULT_VALUE(0x80210007u)
#define WIA_ERROR_USER_INTERVENTION MAKE_HRESULT_VALUE(0x80210008u)
#define WIA_ERROR_ITEM_DELETED MAKE_HRESULT_VALUE(0x80210009u)
#define WIA_ERROR_DEVICE_COMMUNICATION MAKE_HRESULT_VALUE(0x8021000Au)
#define WIA_ERROR_INVALID_COMMAND MAKE_HRESULT_VALUE(0x8021000Bu)
#define WIA_ERROR_INCORRECT_HARDWARE_SETTING MAKE_HRESULT_VALUE(0x8021000Cu)
#define WIA_ERROR_DEVICE_LOCKED MAKE_HRESULT_VALUE(0x8021000Du)
#define WIA_ERROR_COVER_OPEN MAKE_HRESULT_VALUE(0x80210016u)
#define WIA_ERROR_LAMP_OFF MAKE_HRESULT_VALUE(0x80210017u)

// Formats, events, commands and item categories.
inline constexpr GUID WiaImgFmt_MEMORYBMP = com::Guid("{B96B3CAA-0728-11D3-9D7B-0000F81EF32E}");
inline constexpr GUID WiaImgFmt_BMP = com::Guid("{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}");
inline constexpr GUID WIA_EVENT_DEVICE_CONNECTED = com::Guid("{A28BBADE-64B6-11D2-A231-00C04FA31809}");
inline constexpr GUID WIA_EVENT_DEVICE_DISCONNECTED = com::Guid("{143E4E83-6497-11D2-A231-00C04FA31809}");
inline constexpr GUID WIA_EVENT_TREE_UPDATED = com::Guid("{C9859B91-4AB2-4CD6-A1FC-582EEC55E585}");
inline constexpr GUID WIA_CMD_SYNCHRONIZE = com::Guid("{9B26B7B2-ACAD-11D2-A093-00C04F72DC3C}");
inline constexpr GUID WIA_CATEGORY_ROOT = com::Guid("{F193526F-59B8-4A26-9888-E16E4F97CE10}");
inline constexpr GUID WIA_CATEGORY_FEEDER = com::Guid("{FE131934-F84C-42AD-8DA4-6129CDDD7288}");

// A device event or command the driver offers.
struct WIA_DEV_CAP_DRV {
  GUID* guid;
  ULONG ulFlags;
  LPOLESTR wszName;
  LPOLESTR wszDescription;
  LPOLESTR wszIcon;
};
using PWIA_DEV_CAP_DRV = WIA_DEV_CAP_DRV*;
static_assert(offsetof(WIA_DEV_CAP_DRV, wszName) == 2 * sizeof(void*));
static_assert(sizeof(WIA_DEV_CAP_DRV) == 5 * sizeof(void*));

// One format the driver offers for a media type.
struct WIA_FORMAT_INFO {
  GUID guidFormatID;
  LONG lTymed;
};
using PWIA_FORMAT_INFO = WIA_FORMAT_INFO*;
static_assert(sizeof(WIA_FORMAT_INFO) == 20);

// Access flags and valid values of a property. The kind of valid values follows from the access
// flags (WIA_PROP_RANGE, WIA_PROP_LIST, WIA_PROP_FLAG, WIA_PROP_NONE) and the value type.
struct WIA_PROPERTY_INFO {
  ULONG lAccessFlags;
  VARTYPE vt;
  union {
    struct {
      LONG Min;
      LONG Nom;
      LONG Max;
      LONG Inc;
    } Range;
    struct {
      LONG cNumList;
      LONG Nom;
      BYTE* pList;  // cNumList LONG values
    } List;
    struct {
      LONG cNumList;
      GUID Nom;
      GUID* pList;
    } ListGuid;
    struct {
      LONG Nom;
      LONG ValidBits;
    } Flag;
    struct {
      LONG Dummy;
    } None;
  } ValidVal;
};
using PWIA_PROPERTY_INFO = WIA_PROPERTY_INFO*;
static_assert(offsetof(WIA_PROPERTY_INFO, ValidVal) == 8);
static_assert(sizeof(WIA_PROPERTY_INFO) == 8 + 24 + sizeof(void*));

// The properties a validation may look at or change, and which of them have changed.
struct WIA_PROPERTY_CONTEXT {
  ULONG cProps;
  PROPID* pProps;
  BOOL* pChanged;
};
static_assert(offsetof(WIA_PROPERTY_CONTEXT, pProps) == sizeof(void*));

// A property's value before the application's change and now, and whether it changed.
struct WIAS_CHANGED_VALUE_INFO {
  BOOL bChanged;
  LONG vt;
  union {
    LONG lVal;
    FLOAT fltVal;
    BSTR bstrVal;
    GUID guidVal;
  } Old;
  union {
    LONG lVal;
    FLOAT fltVal;
    BSTR bstrVal;
    GUID guidVal;
  } Current;
};
static_assert(offsetof(WIAS_CHANGED_VALUE_INFO, Old) == 8);
static_assert(sizeof(WIAS_CHANGED_VALUE_INFO) == 40);

struct IWiaMiniDrvCallBack;

// The service's description of one transfer, shared with the driver during drvAcquireItemData.
struct MINIDRV_TRANSFER_CONTEXT {
  LONG lSize;
  LONG lWidthInPixels;
  LONG lLines;
  LONG lDepth;
  LONG lXRes;
  LONG lYRes;
  LONG lCompression;
  GUID guidFormatID;
  LONG tymed;
  LONG_PTR hFile;  // the file handle of a file transfer
  LONG cbOffset;   // where the next callback data goes in the client's image
  LONG lBufferSize;
  LONG lActiveBuffer;
  LONG lNumBuffers;
  BYTE* pBaseBuffer;
  BYTE* pTransferBuffer;
  BOOL bTransferDataCB;
  BOOL bClassDrvAllocBuf;  // the service allocated the transfer buffer
  LONG_PTR lClientAddress;
  IWiaMiniDrvCallBack* pIWiaMiniDrvCallBack;
  LONG lImageSize;
  LONG lHeaderSize;
  LONG lItemSize;
  LONG cbWidthInBytes;
  LONG lPage;
  LONG lCurIfdOffset;
  LONG lPrevIfdOffset;
};
using PMINIDRV_TRANSFER_CONTEXT = MINIDRV_TRANSFER_CONTEXT*;
static_assert(offsetof(MINIDRV_TRANSFER_CONTEXT, guidFormatID) == 28);
static_assert(offsetof(MINIDRV_TRANSFER_CONTEXT, hFile) == (sizeof(void*) == 8 ? 48 : 48));
static_assert(sizeof(void*) != 8 || offsetof(MINIDRV_TRANSFER_CONTEXT, pTransferBuffer) == 80);
static_assert(sizeof(void*) != 8 || offsetof(MINIDRV_TRANSFER_CONTEXT, lImageSize) == 112);
static_assert(sizeof(void*) != 8 || sizeof(MINIDRV_TRANSFER_CONTEXT) == 144);

// The status record of a WIA 2.0 transfer message.
struct WiaTransferParams {
  LONG lMessage;
  LONG lPercentComplete;
  ULONGLONG ulTransferredBytes;
  HRESULT hrErrorStatus;
};
static_assert(offsetof(WiaTransferParams, ulTransferredBytes) == 8);
static_assert(sizeof(WiaTransferParams) == 24);
