// The driver's side of the service functions: each binds to the service module's export of the
// same name on its first call, as a delay-loaded import does.
#include <atomic>

#include "wia/wias.h"
#include "win32/errors.h"
#include "win32/modules.h"

namespace {

// The service's entry, found once it is there; later calls use the stored pointer.
template <class F>
F bind(std::atomic<F>& slot, const char* name) {
  F f = slot.load(std::memory_order_acquire);
  if (f) return f;
  HMODULE service = LoadLibraryA("wiaservc.dll");
  if (!service) return nullptr;
  f = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(service, name)));
  if (f) slot.store(f, std::memory_order_release);
  return f;
}

constexpr HRESULT kNotBound = MAKE_HRESULT_VALUE(0x8007007Fu);  // from ERROR_PROC_NOT_FOUND

}  // namespace

#define WIAS_FORWARD(name, params, args)                       \
  HRESULT name params {                                        \
    static std::atomic<decltype(&name)> slot{nullptr};         \
    auto f = bind(slot, #name);                                \
    return f ? f args : kNotBound;                             \
  }

WIAS_FORWARD(wiasCreateDrvItem,
             (LONG a, BSTR b, BSTR c, IWiaMiniDrv* d, LONG e, BYTE** f_, IWiaDrvItem** g), (a, b, c, d, e, f_, g))
WIAS_FORWARD(wiasGetItemType, (BYTE* a, LONG* b), (a, b))
WIAS_FORWARD(wiasGetRootItem, (BYTE* a, BYTE** b), (a, b))
WIAS_FORWARD(wiasGetContextFromName, (BYTE* a, LONG b, BSTR c, BYTE** d), (a, b, c, d))
WIAS_FORWARD(wiasReadPropLong, (BYTE* a, PROPID b, LONG* c, LONG* d, BOOL e), (a, b, c, d, e))
WIAS_FORWARD(wiasReadPropStr, (BYTE* a, PROPID b, BSTR* c, BSTR* d, BOOL e), (a, b, c, d, e))
WIAS_FORWARD(wiasWritePropLong, (BYTE* a, PROPID b, LONG c), (a, b, c))
WIAS_FORWARD(wiasReadMultiple, (BYTE* a, ULONG b, const PROPSPEC* c, PROPVARIANT* d, PROPVARIANT* e), (a, b, c, d, e))
WIAS_FORWARD(wiasWriteMultiple, (BYTE* a, LONG b, const PROPSPEC* c, const PROPVARIANT* d), (a, b, c, d))
WIAS_FORWARD(wiasSetItemPropNames, (BYTE* a, LONG b, PROPID* c, LPOLESTR* d), (a, b, c, d))
WIAS_FORWARD(wiasSetItemPropAttribs, (BYTE* a, LONG b, PROPSPEC* c, PWIA_PROPERTY_INFO d), (a, b, c, d))
WIAS_FORWARD(wiasCreatePropContext, (ULONG a, PROPSPEC* b, ULONG c, PROPID* d, WIA_PROPERTY_CONTEXT* e),
             (a, b, c, d, e))
WIAS_FORWARD(wiasFreePropContext, (WIA_PROPERTY_CONTEXT* a), (a))
WIAS_FORWARD(wiasGetChangedValueLong,
             (BYTE* a, WIA_PROPERTY_CONTEXT* b, BOOL c, PROPID d, WIAS_CHANGED_VALUE_INFO* e), (a, b, c, d, e))
WIAS_FORWARD(wiasSetPropChanged, (PROPID a, WIA_PROPERTY_CONTEXT* b, BOOL c), (a, b, c))
WIAS_FORWARD(wiasSetValidRangeLong, (BYTE* a, PROPID b, LONG c, LONG d, LONG e, LONG f_), (a, b, c, d, e, f_))
WIAS_FORWARD(wiasUpdateValidFormat, (BYTE* a, WIA_PROPERTY_CONTEXT* b, IWiaMiniDrv* c), (a, b, c))
WIAS_FORWARD(wiasValidateItemProperties, (BYTE* a, ULONG b, const PROPSPEC* c), (a, b, c))
WIAS_FORWARD(wiasQueueEvent, (BSTR a, const GUID* b, BSTR c), (a, b, c))
WIAS_FORWARD(wiasGetImageInformation, (BYTE* a, LONG b, PMINIDRV_TRANSFER_CONTEXT c), (a, b, c))
WIAS_FORWARD(wiasSendEndOfPage, (BYTE* a, LONG b, PMINIDRV_TRANSFER_CONTEXT c), (a, b, c))
WIAS_FORWARD(wiasWritePageBufToFile, (PMINIDRV_TRANSFER_CONTEXT a), (a))
