// Validation of the properties an application changes: the rules keep the dependent properties
// of the Feeder item consistent (intent and data type, the two resolutions, depth and channels,
// positions and extents inside the scan area, bytes per line, item size, page size), then the
// service checks every changed value against its valid values.
#include <cstdint>
#include <iterator>

#include "WiaHelpers.h"
#include "WiaMiniDriverCore.h"
#include "wia/properties.h"
#include "wia/wias.h"

namespace {

// The properties the rules read, write or mark changed.
constexpr PROPID kRuleProperties[] = {
    WIA_IPS_CUR_INTENT, WIA_IPS_XRES, WIA_IPS_YRES, WIA_IPS_XPOS, WIA_IPS_YPOS, WIA_IPS_XEXTENT, WIA_IPS_YEXTENT,
    WIA_IPA_DATATYPE, WIA_IPA_DEPTH, WIA_IPA_CHANNELS_PER_PIXEL, WIA_IPA_BITS_PER_CHANNEL, WIA_IPA_PIXELS_PER_LINE,
    WIA_IPA_NUMBER_OF_LINES, WIA_IPA_BYTES_PER_LINE, WIA_IPA_TYMED, WIA_IPA_FORMAT, WIA_IPA_ITEM_SIZE};

// A long property's value now and before the application's change.
struct LongValue {
  LONG now = 0;
  LONG old = 0;
  bool Changed() const { return now != old; }
};

HRESULT readLong(BYTE* item, PROPID id, LongValue* value) {
  return wiasReadPropLong(item, id, &value->now, &value->old, TRUE);
}

// Whether the application changed the property; a changed value must be among its valid ones.
HRESULT changedValue(BYTE* item, WIA_PROPERTY_CONTEXT* context, PROPID id, WIAS_CHANGED_VALUE_INFO* info) {
  *info = WIAS_CHANGED_VALUE_INFO{};
  return wiasGetChangedValueLong(item, context, FALSE, id, info);
}

// Writes a dependent property and marks it changed, so that later rules and the final check
// see it as changed.
HRESULT writeChanged(BYTE* item, WIA_PROPERTY_CONTEXT* context, PROPID id, int64_t value) {
  HRESULT hr = wiasWritePropLong(item, id, static_cast<LONG>(value));
  if (SUCCEEDED(hr)) hr = wiasSetPropChanged(id, context, TRUE);
  return hr;
}

HRESULT setRange(BYTE* item, PROPID id, int64_t minimum, int64_t nominal, int64_t maximum) {
  return wiasSetValidRangeLong(item, id, static_cast<LONG>(minimum), static_cast<LONG>(nominal),
                               static_cast<LONG>(maximum), 1);
}

int64_t roundUp(int64_t value, int64_t alignment) {
  return alignment ? ((value + alignment - 1) / alignment) * alignment : value;
}
int64_t roundDown(int64_t value, int64_t alignment) { return alignment ? (value / alignment) * alignment : value; }

}  // namespace

HRESULT CWiaMiniDriverCore::drvValidateItemProperties(BYTE* pWiasContext, LONG, ULONG nPropSpec,
                                                      const PROPSPEC* pPropSpec, LONG* plDevErrVal) {
  if (!pWiasContext || !pPropSpec || !plDevErrVal || nPropSpec == 0) return E_INVALIDARG;
  LONG type = 0;
  HRESULT hr = wiasGetItemType(pWiasContext, &type);
  if (FAILED(hr)) return hr;
  if (type & WiaItemTypeRoot) return ValidateRootItem(pWiasContext, nPropSpec, pPropSpec);
  hr = RunFeederRules(pWiasContext, nPropSpec, pPropSpec);
  if (FAILED(hr)) return hr;
  return wiasValidateItemProperties(pWiasContext, nPropSpec, pPropSpec);
}

HRESULT CWiaMiniDriverCore::ValidateRootItem(BYTE* pWiasContext, ULONG nPropSpec, const PROPSPEC* pPropSpec) {
  CScopedBstr rootName;
  HRESULT hr = wiasReadPropStr(pWiasContext, WIA_IPA_FULL_ITEM_NAME, rootName.out(), nullptr, TRUE);
  if (FAILED(hr)) return hr;
  // Nothing on the WIA 2.0 root can be written.
  if (m_Host.IsWia2()) return E_INVALIDARG;
  CScopedBstr feederName(com::BstrText(rootName.get()) + u"\\Feeder");
  if (!feederName.get()) return E_OUTOFMEMORY;
  BYTE* feeder = nullptr;
  hr = wiasGetContextFromName(pWiasContext, 0, feederName.get(), &feeder);
  if (SUCCEEDED(hr)) hr = wiasValidateItemProperties(feeder, nPropSpec, pPropSpec);
  // The root's own properties (document handling, pages) are checked against the root's valid
  // values: the Feeder has none of them.
  if (SUCCEEDED(hr)) hr = wiasValidateItemProperties(pWiasContext, nPropSpec, pPropSpec);
  return hr;
}

HRESULT CWiaMiniDriverCore::RunFeederRules(BYTE* pWiasContext, ULONG nPropSpec, const PROPSPEC* pPropSpec) {
  PROPID ids[std::size(kRuleProperties)];
  std::copy(std::begin(kRuleProperties), std::end(kRuleProperties), ids);
  WIA_PROPERTY_CONTEXT context{};
  HRESULT hr = wiasCreatePropContext(nPropSpec, const_cast<PROPSPEC*>(pPropSpec), static_cast<ULONG>(std::size(ids)),
                                     ids, &context);
  if (FAILED(hr)) return hr;
  hr = ValidateIntent(pWiasContext, &context);
  if (SUCCEEDED(hr)) hr = ValidateResolution(pWiasContext, &context);
  if (SUCCEEDED(hr)) hr = ValidateDataType(pWiasContext, &context);
  if (SUCCEEDED(hr)) hr = wiasUpdateValidFormat(pWiasContext, &context, m_Host.MiniDriver());
  if (SUCCEEDED(hr)) hr = ValidateExtents(pWiasContext, &context);
  if (SUCCEEDED(hr)) hr = UpdateBytesPerLine(pWiasContext);
  if (SUCCEEDED(hr)) hr = UpdateItemSize(pWiasContext);
  if (SUCCEEDED(hr) && m_Host.IsWia2()) hr = UpdatePageSize(pWiasContext);
  wiasFreePropContext(&context);
  return hr;
}

HRESULT CWiaMiniDriverCore::ValidateIntent(BYTE* pWiasContext, WIA_PROPERTY_CONTEXT* context) {
  WIAS_CHANGED_VALUE_INFO intent;
  HRESULT hr = changedValue(pWiasContext, context, WIA_IPS_CUR_INTENT, &intent);
  if (FAILED(hr) || !intent.bChanged) return hr;
  const LONG value = intent.Current.lVal;
  LONG dataType = -1;
  switch (value & WIA_INTENT_IMAGE_TYPE_MASK) {
    case WIA_INTENT_NONE: break;
    case WIA_INTENT_IMAGE_TYPE_COLOR: dataType = WIA_DATA_COLOR; break;
    case WIA_INTENT_IMAGE_TYPE_GRAYSCALE: dataType = WIA_DATA_GRAYSCALE; break;
    case WIA_INTENT_IMAGE_TYPE_TEXT: dataType = WIA_DATA_THRESHOLD; break;
    default: return E_INVALIDARG;  // more than one image type
  }
  if (dataType >= 0) {
    hr = writeChanged(pWiasContext, context, WIA_IPA_DATATYPE, dataType);
    if (FAILED(hr)) return hr;
  }
  const LONG size = value & WIA_INTENT_SIZE_MASK;
  if (size != 0 && size != WIA_INTENT_MINIMIZE_SIZE && size != WIA_INTENT_MAXIMIZE_QUALITY) return E_INVALIDARG;
  return S_OK;
}

HRESULT CWiaMiniDriverCore::ValidateResolution(BYTE* pWiasContext, WIA_PROPERTY_CONTEXT* context) {
  WIAS_CHANGED_VALUE_INFO x;
  HRESULT hr = changedValue(pWiasContext, context, WIA_IPS_XRES, &x);
  if (FAILED(hr)) return hr;
  if (x.bChanged) return writeChanged(pWiasContext, context, WIA_IPS_YRES, x.Current.lVal);
  WIAS_CHANGED_VALUE_INFO y;
  hr = changedValue(pWiasContext, context, WIA_IPS_YRES, &y);
  if (FAILED(hr)) return hr;
  if (y.bChanged) return writeChanged(pWiasContext, context, WIA_IPS_XRES, y.Current.lVal);
  return S_OK;
}

HRESULT CWiaMiniDriverCore::ValidateDataType(BYTE* pWiasContext, WIA_PROPERTY_CONTEXT* context) {
  WIAS_CHANGED_VALUE_INFO type;
  HRESULT hr = changedValue(pWiasContext, context, WIA_IPA_DATATYPE, &type);
  if (FAILED(hr) || !type.bChanged) return hr;
  LONG depth = 0, channels = 0;
  switch (type.Current.lVal) {
    case WIA_DATA_THRESHOLD: depth = 1, channels = 1; break;
    case WIA_DATA_GRAYSCALE: depth = 8, channels = 1; break;
    case WIA_DATA_COLOR: depth = 24, channels = 3; break;
    default: return E_INVALIDARG;
  }
  hr = wiasWritePropLong(pWiasContext, WIA_IPA_DEPTH, depth);
  if (SUCCEEDED(hr)) hr = wiasWritePropLong(pWiasContext, WIA_IPA_CHANNELS_PER_PIXEL, channels);
  if (SUCCEEDED(hr)) hr = wiasWritePropLong(pWiasContext, WIA_IPA_BITS_PER_CHANNEL, depth / channels);
  return hr;
}

HRESULT CWiaMiniDriverCore::ValidateExtents(BYTE* pWiasContext, WIA_PROPERTY_CONTEXT* context) {
  LongValue res, xExt, yExt, xPos, yPos, type;
  HRESULT hr = readLong(pWiasContext, WIA_IPS_XRES, &res);
  if (SUCCEEDED(hr)) hr = readLong(pWiasContext, WIA_IPS_XEXTENT, &xExt);
  if (SUCCEEDED(hr)) hr = readLong(pWiasContext, WIA_IPS_YEXTENT, &yExt);
  if (SUCCEEDED(hr)) hr = readLong(pWiasContext, WIA_IPS_XPOS, &xPos);
  if (SUCCEEDED(hr)) hr = readLong(pWiasContext, WIA_IPS_YPOS, &yPos);
  if (SUCCEEDED(hr)) hr = readLong(pWiasContext, WIA_IPA_DATATYPE, &type);
  if (FAILED(hr)) return hr;
  const int64_t r = res.now, r0 = res.old;
  if (r <= 0 || r0 <= 0) return E_INVALIDARG;

  // The scan area in pixels at the resolution.
  int64_t maxWidth = r * kWiaMaxWidth / 1000, maxHeight = r * kWiaMaxHeight / 1000;
  int64_t minWidth = r * kWiaMinWidth / 1000, minHeight = r * kWiaMinHeight / 1000;
  int64_t nomWidth = r * kWiaNominalWidth / 1000, nomHeight = r * kWiaNominalHeight / 1000;
  // Grey and colour rows are cut into the scanner's JPEG blocks.
  const int64_t align = type.now == WIA_DATA_COLOR ? 8 : type.now == WIA_DATA_GRAYSCALE ? 16 : 0;
  maxWidth = roundUp(maxWidth, align);
  minWidth = roundUp(minWidth, align);
  nomWidth = roundUp(nomWidth, align);
  int64_t w = roundUp(xExt.now, align), h = yExt.now, x = xPos.now, y = yPos.now;

  if (r != r0) {
    // What the application left alone follows the resolution.
    if (!xExt.Changed()) w = w * r / r0;
    if (!yExt.Changed()) h = h * r / r0;
    if (!xPos.Changed()) x = x * r / r0;
    if (!yPos.Changed()) y = y * r / r0;
    w = roundUp(w, align);
    hr = wiasWritePropLong(pWiasContext, WIA_IPS_XPOS, static_cast<LONG>(x));
    if (SUCCEEDED(hr)) hr = wiasWritePropLong(pWiasContext, WIA_IPS_YPOS, static_cast<LONG>(y));
    if (SUCCEEDED(hr)) hr = setRange(pWiasContext, WIA_IPS_XPOS, 0, 0, maxWidth - minWidth);
    if (SUCCEEDED(hr)) hr = setRange(pWiasContext, WIA_IPS_XEXTENT, minWidth, nomWidth, roundDown(maxWidth - x, align));
    if (SUCCEEDED(hr)) hr = setRange(pWiasContext, WIA_IPS_YPOS, 0, 0, maxHeight - minHeight);
    if (SUCCEEDED(hr)) hr = setRange(pWiasContext, WIA_IPS_YEXTENT, minHeight, nomHeight, maxHeight - y);
    if (FAILED(hr)) return hr;
  } else {
    WIAS_CHANGED_VALUE_INFO changed;
    hr = changedValue(pWiasContext, context, WIA_IPS_XPOS, &changed);
    if (FAILED(hr)) return hr;
    if (changed.bChanged) {
      const int64_t alignedX = roundUp(x, align);  // for the checks only
      hr = setRange(pWiasContext, WIA_IPS_XEXTENT, minWidth, nomWidth, maxWidth - alignedX);
      if (w > maxWidth - alignedX) w = maxWidth - alignedX;
      if (SUCCEEDED(hr) && w != xExt.old) hr = setRange(pWiasContext, WIA_IPS_XPOS, 0, 0, maxWidth - minWidth);
      if (FAILED(hr)) return hr;
    }
    hr = changedValue(pWiasContext, context, WIA_IPS_YPOS, &changed);
    if (FAILED(hr)) return hr;
    if (changed.bChanged) {
      hr = setRange(pWiasContext, WIA_IPS_YEXTENT, minHeight, nomHeight, maxHeight - y);
      if (h > maxHeight - y) h = maxHeight - y;
      if (SUCCEEDED(hr) && h != yExt.old) hr = setRange(pWiasContext, WIA_IPS_YPOS, 0, 0, maxHeight - minHeight);
      if (FAILED(hr)) return hr;
    }
  }

  // The extents, and the image size that follows them.
  hr = S_OK;
  if (w != xExt.old) {
    hr = writeChanged(pWiasContext, context, WIA_IPS_XEXTENT, w);
    if (SUCCEEDED(hr)) hr = writeChanged(pWiasContext, context, WIA_IPA_PIXELS_PER_LINE, w);
  }
  if (SUCCEEDED(hr) && h != yExt.old) {
    hr = writeChanged(pWiasContext, context, WIA_IPS_YEXTENT, h);
    if (SUCCEEDED(hr)) hr = writeChanged(pWiasContext, context, WIA_IPA_NUMBER_OF_LINES, h);
  }
  return hr;
}

HRESULT CWiaMiniDriverCore::UpdateBytesPerLine(BYTE* pWiasContext) {
  LongValue pixels, lines, channels, bits;
  HRESULT hr = readLong(pWiasContext, WIA_IPA_PIXELS_PER_LINE, &pixels);
  if (SUCCEEDED(hr)) hr = readLong(pWiasContext, WIA_IPA_NUMBER_OF_LINES, &lines);
  if (SUCCEEDED(hr)) hr = readLong(pWiasContext, WIA_IPA_CHANNELS_PER_PIXEL, &channels);
  if (SUCCEEDED(hr)) hr = readLong(pWiasContext, WIA_IPA_BITS_PER_CHANNEL, &bits);
  if (FAILED(hr)) return hr;
  if (!pixels.Changed() && !lines.Changed() && !channels.Changed() && !bits.Changed()) return S_OK;
  return wiasWritePropLong(pWiasContext, WIA_IPA_BYTES_PER_LINE, WiaBytesPerLine(pixels.now, channels.now, bits.now));
}

HRESULT CWiaMiniDriverCore::UpdateItemSize(BYTE* pWiasContext) {
  LongValue lines, bytesPerLine, depth, tymed, itemSize;
  HRESULT hr = readLong(pWiasContext, WIA_IPA_NUMBER_OF_LINES, &lines);
  if (SUCCEEDED(hr)) hr = readLong(pWiasContext, WIA_IPA_BYTES_PER_LINE, &bytesPerLine);
  if (SUCCEEDED(hr)) hr = readLong(pWiasContext, WIA_IPA_DEPTH, &depth);
  if (SUCCEEDED(hr)) hr = readLong(pWiasContext, WIA_IPA_TYMED, &tymed);
  if (SUCCEEDED(hr)) hr = readLong(pWiasContext, WIA_IPA_ITEM_SIZE, &itemSize);
  if (FAILED(hr)) return hr;
  const LONG size = WiaItemSize(lines.now, bytesPerLine.now, depth.now, tymed.now);
  return size == itemSize.now ? S_OK : wiasWritePropLong(pWiasContext, WIA_IPA_ITEM_SIZE, size);
}

HRESULT CWiaMiniDriverCore::UpdatePageSize(BYTE* pWiasContext) {
  LongValue xRes, yRes, xExt, yExt;
  HRESULT hr = readLong(pWiasContext, WIA_IPS_XRES, &xRes);
  if (SUCCEEDED(hr)) hr = readLong(pWiasContext, WIA_IPS_YRES, &yRes);
  if (SUCCEEDED(hr)) hr = readLong(pWiasContext, WIA_IPS_XEXTENT, &xExt);
  if (SUCCEEDED(hr)) hr = readLong(pWiasContext, WIA_IPS_YEXTENT, &yExt);
  if (FAILED(hr)) return hr;
  if (xRes.now == 0 || yRes.now == 0) return E_INVALIDARG;
  hr = wiasWritePropLong(pWiasContext, WIA_IPS_PAGE_WIDTH,
                         static_cast<LONG>(static_cast<int64_t>(xExt.now) * 1000 / xRes.now));
  if (SUCCEEDED(hr))
    hr = wiasWritePropLong(pWiasContext, WIA_IPS_PAGE_HEIGHT,
                           static_cast<LONG>(static_cast<int64_t>(yExt.now) * 1000 / yRes.now));
  return hr;
}
