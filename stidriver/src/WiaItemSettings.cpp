// Reading the Feeder's scan settings for the settings block.
#include <iterator>

#include "WiaHelpers.h"
#include "WiaMiniDriverCore.h"
#include "wia/properties.h"
#include "wia/wias.h"
#include "win32/memory.h"

namespace {

struct LongTarget {
  PROPID id;
  LONG* value;
};

// Reads every property in one call; anything but exactly S_OK (S_FALSE: one is missing) is the
// result. The values must be longs.
template <size_t N>
HRESULT readLongs(BYTE* item, const LongTarget (&targets)[N]) {
  PROPSPEC specs[N];
  PROPVARIANT values[N];
  for (size_t i = 0; i < N; ++i) specs[i] = PropSpecOf(targets[i].id);
  HRESULT hr = wiasReadMultiple(item, static_cast<ULONG>(N), specs, values, nullptr);
  if (hr != S_OK) return hr;
  for (size_t i = 0; i < N; ++i) {
    if (values[i].vt != VT_I4) {
      hr = E_INVALIDARG;
      break;
    }
    *targets[i].value = values[i].lVal;
  }
  FreePropVariantArray(static_cast<ULONG>(N), values);
  return hr;
}

}  // namespace

HRESULT CWiaMiniDriverCore::TranslateItemSettings(BYTE* pWiasContext) {
  if (!pWiasContext) return E_INVALIDARG;
  WiaScanValues v;
  const bool wia2 = m_Host.IsWia2();
  HRESULT hr;
  if (wia2) {
    const LongTarget feeder[] = {
        {WIA_IPS_XPOS, &v.xPosition},           {WIA_IPS_YPOS, &v.yPosition},
        {WIA_IPA_PIXELS_PER_LINE, &v.pixelsPerLine}, {WIA_IPA_NUMBER_OF_LINES, &v.numberOfLines},
        {WIA_IPS_BRIGHTNESS, &v.brightness},    {WIA_IPS_CONTRAST, &v.contrast},
        {WIA_IPS_THRESHOLD, &v.threshold},      {WIA_IPA_DATATYPE, &v.dataType},
        {WIA_IPS_XRES, &v.xResolution},         {WIA_IPS_DOCUMENT_HANDLING_SELECT, &v.documentHandlingSelect},
        {WIA_IPS_PAGES, &v.pages}};
    hr = readLongs(pWiasContext, feeder);
  } else {
    // Document handling and the page count sit on the root.
    BYTE* root = nullptr;
    hr = wiasGetRootItem(pWiasContext, &root);
    if (hr != S_OK) return hr;
    const LongTarget rootValues[] = {{WIA_DPS_DOCUMENT_HANDLING_SELECT, &v.documentHandlingSelect},
                                     {WIA_DPS_PAGES, &v.pages}};
    hr = readLongs(root, rootValues);
    if (hr != S_OK) return hr;
    const LongTarget feeder[] = {
        {WIA_IPS_XPOS, &v.xPosition},           {WIA_IPS_YPOS, &v.yPosition},
        {WIA_IPA_PIXELS_PER_LINE, &v.pixelsPerLine}, {WIA_IPA_NUMBER_OF_LINES, &v.numberOfLines},
        {WIA_IPS_BRIGHTNESS, &v.brightness},    {WIA_IPS_CONTRAST, &v.contrast},
        {WIA_IPS_THRESHOLD, &v.threshold},      {WIA_IPA_DATATYPE, &v.dataType},
        {WIA_IPA_TYMED, &v.tymed},              {WIA_IPS_XRES, &v.xResolution}};
    hr = readLongs(pWiasContext, feeder);
  }
  if (hr != S_OK) return hr;

  BYTE* block = nullptr;
  DWORD size = 0;
  hr = BuildWiaSettingsBlock(v, !wia2, &block, &size);
  if (FAILED(hr)) return hr;
  hr = m_Host.InstallSettingsBlock(block, size);
  if (FAILED(hr)) {
    GlobalFree(block);
    return hr;
  }
  m_PixelsPerLine = v.pixelsPerLine;
  m_NumberOfLines = v.numberOfLines;
  return S_OK;
}
