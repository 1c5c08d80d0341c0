// The IWiaMiniDrv face. The mini-driver's item tree, properties, validation and transfers are
// not part of this module yet: until they are, every operation that would need them answers
// E_NOTIMPL, as do the four operations the driver never offers.
#include "Pelmo4700Driver.h"

HRESULT CPelmo4700_STIWIA_Driver::drvInitializeWia(BYTE*, LONG, BSTR, BSTR, IUnknown*, IUnknown*, IWiaDrvItem**,
                                                   IUnknown**, LONG*) {
  return E_NOTIMPL;
}
HRESULT CPelmo4700_STIWIA_Driver::drvAcquireItemData(BYTE*, LONG, PMINIDRV_TRANSFER_CONTEXT, LONG*) {
  return E_NOTIMPL;
}
HRESULT CPelmo4700_STIWIA_Driver::drvInitItemProperties(BYTE*, LONG, LONG*) { return E_NOTIMPL; }
HRESULT CPelmo4700_STIWIA_Driver::drvValidateItemProperties(BYTE*, LONG, ULONG, const PROPSPEC*, LONG*) {
  return E_NOTIMPL;
}
HRESULT CPelmo4700_STIWIA_Driver::drvWriteItemProperties(BYTE*, LONG, PMINIDRV_TRANSFER_CONTEXT, LONG*) {
  return E_NOTIMPL;
}
HRESULT CPelmo4700_STIWIA_Driver::drvReadItemProperties(BYTE*, LONG, ULONG, const PROPSPEC*, LONG*) {
  return E_NOTIMPL;
}
HRESULT CPelmo4700_STIWIA_Driver::drvLockWiaDevice(BYTE*, LONG, LONG*) { return E_NOTIMPL; }
HRESULT CPelmo4700_STIWIA_Driver::drvUnLockWiaDevice(BYTE*, LONG, LONG*) { return E_NOTIMPL; }
HRESULT CPelmo4700_STIWIA_Driver::drvAnalyzeItem(BYTE*, LONG, LONG*) { return E_NOTIMPL; }
HRESULT CPelmo4700_STIWIA_Driver::drvGetDeviceErrorStr(LONG, LONG, LPOLESTR*, LONG*) { return E_NOTIMPL; }
HRESULT CPelmo4700_STIWIA_Driver::drvDeviceCommand(BYTE*, LONG, const GUID*, IWiaDrvItem**, LONG*) {
  return E_NOTIMPL;
}
HRESULT CPelmo4700_STIWIA_Driver::drvGetCapabilities(BYTE*, LONG, LONG*, WIA_DEV_CAP_DRV**, LONG*) {
  return E_NOTIMPL;
}
HRESULT CPelmo4700_STIWIA_Driver::drvDeleteItem(BYTE*, LONG, LONG*) { return E_NOTIMPL; }
HRESULT CPelmo4700_STIWIA_Driver::drvFreeDrvItemContext(LONG, BYTE*, LONG*) { return E_NOTIMPL; }
HRESULT CPelmo4700_STIWIA_Driver::drvGetWiaFormatInfo(BYTE*, LONG, LONG*, WIA_FORMAT_INFO**, LONG*) {
  return E_NOTIMPL;
}
HRESULT CPelmo4700_STIWIA_Driver::drvNotifyPnpEvent(const GUID*, BSTR, ULONG) { return E_NOTIMPL; }
HRESULT CPelmo4700_STIWIA_Driver::drvUnInitializeWia(BYTE*) { return E_NOTIMPL; }
