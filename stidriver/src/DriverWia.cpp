// The IWiaMiniDrv face: the item tree, properties, validation, events, command and lock go to
// the WIA core, the transfers to the acquisition.
#include "Pelmo4700Driver.h"

HRESULT CPelmo4700_STIWIA_Driver::drvInitializeWia(BYTE* pWiasContext, LONG lFlags, BSTR bstrDeviceID,
                                                   BSTR bstrRootFullItemName, IUnknown* pStiDevice,
                                                   IUnknown* pIUnknownOuter, IWiaDrvItem** ppIDrvItemRoot,
                                                   IUnknown** ppIUnknownInner, LONG* plDevErrVal) {
  return m_WiaCore.drvInitializeWia(pWiasContext, lFlags, bstrDeviceID, bstrRootFullItemName, pStiDevice,
                                    pIUnknownOuter, ppIDrvItemRoot, ppIUnknownInner, plDevErrVal);
}
HRESULT CPelmo4700_STIWIA_Driver::drvAcquireItemData(BYTE* pWiasContext, LONG lFlags, PMINIDRV_TRANSFER_CONTEXT pmdtc,
                                                     LONG* plDevErrVal) {
  return m_WiaAcquisition.drvAcquireItemData(pWiasContext, lFlags, pmdtc, plDevErrVal);
}
HRESULT CPelmo4700_STIWIA_Driver::drvInitItemProperties(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) {
  return m_WiaCore.drvInitItemProperties(pWiasContext, lFlags, plDevErrVal);
}
HRESULT CPelmo4700_STIWIA_Driver::drvValidateItemProperties(BYTE* pWiasContext, LONG lFlags, ULONG nPropSpec,
                                                            const PROPSPEC* pPropSpec, LONG* plDevErrVal) {
  return m_WiaCore.drvValidateItemProperties(pWiasContext, lFlags, nPropSpec, pPropSpec, plDevErrVal);
}
HRESULT CPelmo4700_STIWIA_Driver::drvWriteItemProperties(BYTE* pWiasContext, LONG lFlags,
                                                         PMINIDRV_TRANSFER_CONTEXT pmdtc, LONG* plDevErrVal) {
  return m_WiaCore.drvWriteItemProperties(pWiasContext, lFlags, pmdtc, plDevErrVal);
}
HRESULT CPelmo4700_STIWIA_Driver::drvReadItemProperties(BYTE* pWiasContext, LONG lFlags, ULONG nPropSpec,
                                                        const PROPSPEC* pPropSpec, LONG* plDevErrVal) {
  return m_WiaCore.drvReadItemProperties(pWiasContext, lFlags, nPropSpec, pPropSpec, plDevErrVal);
}
HRESULT CPelmo4700_STIWIA_Driver::drvLockWiaDevice(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) {
  return m_WiaCore.drvLockWiaDevice(pWiasContext, lFlags, plDevErrVal);
}
HRESULT CPelmo4700_STIWIA_Driver::drvUnLockWiaDevice(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) {
  return m_WiaCore.drvUnLockWiaDevice(pWiasContext, lFlags, plDevErrVal);
}
HRESULT CPelmo4700_STIWIA_Driver::drvAnalyzeItem(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) {
  return m_WiaCore.drvAnalyzeItem(pWiasContext, lFlags, plDevErrVal);
}
HRESULT CPelmo4700_STIWIA_Driver::drvGetDeviceErrorStr(LONG lFlags, LONG lDevErrVal, LPOLESTR* ppszDevErrStr,
                                                       LONG* plDevErr) {
  return m_WiaCore.drvGetDeviceErrorStr(lFlags, lDevErrVal, ppszDevErrStr, plDevErr);
}
HRESULT CPelmo4700_STIWIA_Driver::drvDeviceCommand(BYTE* pWiasContext, LONG lFlags, const GUID* plCommand,
                                                   IWiaDrvItem** ppWiaDrvItem, LONG* plDevErrVal) {
  return m_WiaCore.drvDeviceCommand(pWiasContext, lFlags, plCommand, ppWiaDrvItem, plDevErrVal);
}
HRESULT CPelmo4700_STIWIA_Driver::drvGetCapabilities(BYTE* pWiasContext, LONG ulFlags, LONG* pcelt,
                                                     WIA_DEV_CAP_DRV** ppCapabilities, LONG* plDevErrVal) {
  return m_WiaCore.drvGetCapabilities(pWiasContext, ulFlags, pcelt, ppCapabilities, plDevErrVal);
}
HRESULT CPelmo4700_STIWIA_Driver::drvDeleteItem(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) {
  return m_WiaCore.drvDeleteItem(pWiasContext, lFlags, plDevErrVal);
}
HRESULT CPelmo4700_STIWIA_Driver::drvFreeDrvItemContext(LONG lFlags, BYTE* pSpecContext, LONG* plDevErrVal) {
  return m_WiaCore.drvFreeDrvItemContext(lFlags, pSpecContext, plDevErrVal);
}
HRESULT CPelmo4700_STIWIA_Driver::drvGetWiaFormatInfo(BYTE* pWiasContext, LONG lFlags, LONG* pcelt,
                                                      WIA_FORMAT_INFO** ppwfi, LONG* plDevErrVal) {
  return m_WiaCore.drvGetWiaFormatInfo(pWiasContext, lFlags, pcelt, ppwfi, plDevErrVal);
}
HRESULT CPelmo4700_STIWIA_Driver::drvNotifyPnpEvent(const GUID* pEventGUID, BSTR bstrDeviceID, ULONG ulReserved) {
  return m_WiaCore.drvNotifyPnpEvent(pEventGUID, bstrDeviceID, ulReserved);
}
HRESULT CPelmo4700_STIWIA_Driver::drvUnInitializeWia(BYTE* pWiasContext) {
  return m_WiaCore.drvUnInitializeWia(pWiasContext);
}
