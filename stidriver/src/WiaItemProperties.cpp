// The properties of the root and of the Feeder item under both WIA generations. Under WIA 2.0
// the root carries only device-wide read-only values and the Feeder every scan setting; under
// WIA 1.0 the document handling selection and the page count sit on the root.
#include <initializer_list>
#include <string>

#include "WiaMiniDriverCore.h"
#include "wia/properties.h"
#include "wialib/ItemPropertyTable.h"

namespace {

constexpr LONG kDefaultResolution = 100;
constexpr LONG kOpticalResolution = 600;
constexpr LONG kMaxScanTimeMs = 30000;
constexpr LONG kMaxPages = 600;
constexpr LONG kBufferSize = 65536;
constexpr LONG kDefaultThreshold = 128;
constexpr LONG kScaleLimit = 1000;  // brightness and contrast run from -1000 to 1000

// A property table filled entry by entry; the first addition that fails stops it, and Apply
// then returns that failure instead of installing a part of the table.
class CTableBuilder {
 public:
  void Long(PROPID id, LPCWSTR name, LONG value) {
    if (ok()) m_Result = m_Table.AddLong(id, name, value);
  }
  void Guid(PROPID id, LPCWSTR name, const GUID& value) {
    if (ok()) m_Result = m_Table.AddGuid(id, name, value);
  }
  void Text(PROPID id, LPCWSTR name, LPCWSTR text) {
    if (ok()) m_Result = m_Table.AddString(id, name, text);
  }
  void Flag(PROPID id, LPCWSTR name, LONG value, LONG validBits) {
    if (ok()) m_Result = m_Table.AddFlag(id, name, value, validBits);
  }
  void Range(PROPID id, LPCWSTR name, LONG current, LONG nominal, LONG minimum, LONG maximum) {
    if (ok()) m_Result = m_Table.AddRange(id, name, current, nominal, minimum, maximum);
  }
  void List(PROPID id, LPCWSTR name, LONG current, std::initializer_list<LONG> values) {
    if (!ok()) return;
    CBasicDynamicArray<LONG> list;
    for (LONG v : values) {
      if (!list.Append(v)) {
        m_Result = E_OUTOFMEMORY;
        return;
      }
    }
    m_Result = m_Table.AddList(id, name, current, current, &list);
  }
  void Formats(LPCWSTR name, const GUID& current, std::initializer_list<GUID> formats) {
    if (!ok()) return;
    CBasicDynamicArray<GUID> list;
    for (const GUID& g : formats) {
      if (!list.Append(g)) {
        m_Result = E_OUTOFMEMORY;
        return;
      }
    }
    m_Result = m_Table.AddFormatList(name, current, current, &list);
  }
  HRESULT Apply(BYTE* itemContext) { return ok() ? m_Table.Apply(itemContext) : m_Result; }

 private:
  bool ok() const { return SUCCEEDED(m_Result); }
  CItemPropertyTable m_Table;
  HRESULT m_Result = S_OK;
};

// Pixels at `dpi` of a length in thousandths of an inch.
constexpr LONG pixelsAt(LONG thousandths, LONG dpi) { return thousandths * dpi / 1000; }

}  // namespace

HRESULT CWiaMiniDriverCore::InitRootItemProperties(BYTE* pWiasContext) {
  const bool wia2 = m_Host.IsWia2();
  const bool duplex = m_Host.DuplexSupported();
  CTableBuilder t;
  if (wia2) t.Guid(WIA_IPA_ITEM_CATEGORY, u"Item Category", WIA_CATEGORY_ROOT);
  t.Long(WIA_DPS_DOCUMENT_HANDLING_CAPABILITIES, u"Document Handling Capabilities",
         duplex ? FEEDER | DUPLEX | DETECT_FEED : FEEDER | DETECT_FEED);
  t.Long(WIA_DPS_DOCUMENT_HANDLING_STATUS, u"Document Handling Status", FEED_READY);
  t.Long(WIA_DPS_MAX_SCAN_TIME, u"Max Scan Time", kMaxScanTimeMs);
  if (!wia2) {
    const std::u16string firmware = m_Host.FirmwareText();
    t.Long(WIA_DPS_SHEET_FEEDER_REGISTRATION, u"Sheet Feeder Registration", 0);  // left justified
    t.Flag(WIA_DPS_DOCUMENT_HANDLING_SELECT, u"Document Handling Select", FEEDER, duplex ? FEEDER | DUPLEX : FEEDER);
    t.Long(WIA_DPS_HORIZONTAL_SHEET_FEED_SIZE, u"Horizontal Sheet Feed Size", kWiaMaxWidth);
    t.Long(WIA_DPS_VERTICAL_SHEET_FEED_SIZE, u"Vertical Sheet Feed Size", kWiaMaxHeight);
    t.Long(WIA_DPS_MIN_HORIZONTAL_SHEET_FEED_SIZE, u"Minimum Horizontal Sheet Feed Size", kWiaMinWidth);
    t.Long(WIA_DPS_MIN_VERTICAL_SHEET_FEED_SIZE, u"Minimum Vertical Sheet Feed Size", kWiaMinHeight);
    t.Range(WIA_DPS_PAGES, u"Pages", 0, 0, 0, kMaxPages);  // 0: every sheet in the feeder
    t.Long(WIA_DPS_OPTICAL_XRES, u"Horizontal Optical Resolution", kOpticalResolution);
    t.Long(WIA_DPS_OPTICAL_YRES, u"Vertical Optical Resolution", kOpticalResolution);
    t.Long(WIA_IPA_ACCESS_RIGHTS, u"Access Rights", WIA_ITEM_RD);
    t.Text(WIA_DPA_FIRMWARE_VERSION, u"Firmware Version", firmware.c_str());
  }
  return t.Apply(pWiasContext);
}

HRESULT CWiaMiniDriverCore::InitFeederItemProperties(BYTE* pWiasContext) {
  const bool wia2 = m_Host.IsWia2();
  const bool colour = m_Host.ColourSupported();
  const LONG r = kDefaultResolution;
  const LONG maxWidth = pixelsAt(kWiaMaxWidth, r), minWidth = pixelsAt(kWiaMinWidth, r);
  const LONG maxHeight = pixelsAt(kWiaMaxHeight, r), minHeight = pixelsAt(kWiaMinHeight, r);
  const LONG width = pixelsAt(kWiaNominalWidth, r), height = pixelsAt(kWiaNominalHeight, r);
  const LONG bytesPerLine = WiaBytesPerLine(width, 1, 1);
  const LONG intents = WIA_INTENT_IMAGE_TYPE_GRAYSCALE | WIA_INTENT_IMAGE_TYPE_TEXT | WIA_INTENT_MINIMIZE_SIZE |
                       WIA_INTENT_MAXIMIZE_QUALITY | (colour ? WIA_INTENT_IMAGE_TYPE_COLOR : 0);
  const std::initializer_list<LONG> resolutions = {100, 150, 200, 240, 300, 400, 500, 600};

  CTableBuilder t;
  t.Long(WIA_IPA_ACCESS_RIGHTS, u"Access Rights", WIA_ITEM_RD);
  t.Flag(WIA_IPS_CUR_INTENT, u"Current Intent", WIA_INTENT_NONE, intents);
  t.List(WIA_IPS_XRES, u"Horizontal Resolution", r, resolutions);
  t.List(WIA_IPS_YRES, u"Vertical Resolution", r, resolutions);
  t.Range(WIA_IPS_XPOS, u"Horizontal Start Position", 0, 0, 0, maxWidth - minWidth);
  t.Range(WIA_IPS_YPOS, u"Vertical Start Position", 0, 0, 0, maxHeight - minHeight);
  t.Range(WIA_IPS_XEXTENT, u"Horizontal Extent", width, width, minWidth, maxWidth);
  t.Range(WIA_IPS_YEXTENT, u"Vertical Extent", height, height, minHeight, maxHeight);
  t.Range(WIA_IPS_BRIGHTNESS, u"Brightness", 0, 0, -kScaleLimit, kScaleLimit);
  t.Range(WIA_IPS_CONTRAST, u"Contrast", 0, 0, -kScaleLimit, kScaleLimit);
  t.Range(WIA_IPS_THRESHOLD, u"Threshold", kDefaultThreshold, kDefaultThreshold, 0, 255);
  t.Long(WIA_IPA_ITEM_SIZE, u"Item Size", WiaItemSize(height, bytesPerLine, 1, TYMED_FILE));
  if (colour)
    t.List(WIA_IPA_DATATYPE, u"Data Type", WIA_DATA_THRESHOLD, {WIA_DATA_THRESHOLD, WIA_DATA_GRAYSCALE, WIA_DATA_COLOR});
  else
    t.List(WIA_IPA_DATATYPE, u"Data Type", WIA_DATA_THRESHOLD, {WIA_DATA_THRESHOLD, WIA_DATA_GRAYSCALE});
  t.Guid(WIA_IPA_PREFERRED_FORMAT, u"Preferred Format", wia2 ? WiaImgFmt_BMP : WiaImgFmt_MEMORYBMP);
  if (wia2) {
    t.Formats(u"Format", WiaImgFmt_BMP, {WiaImgFmt_BMP});
    t.List(WIA_IPA_TYMED, u"Media Type", TYMED_FILE, {TYMED_FILE});
  } else {
    t.Formats(u"Format", WiaImgFmt_BMP, {WiaImgFmt_BMP, WiaImgFmt_MEMORYBMP});
    t.List(WIA_IPA_TYMED, u"Media Type", TYMED_FILE, {TYMED_FILE, TYMED_CALLBACK});
  }
  t.Long(WIA_IPA_CHANNELS_PER_PIXEL, u"Channels Per Pixel", 1);
  t.Long(WIA_IPA_BITS_PER_CHANNEL, u"Bits Per Channel", 1);
  t.Long(WIA_IPA_PIXELS_PER_LINE, u"Pixels Per Line", width);
  t.Long(WIA_IPA_NUMBER_OF_LINES, u"Number of Lines", height);
  t.Long(WIA_IPA_BYTES_PER_LINE, u"Bytes Per Line", bytesPerLine);
  t.Long(WIA_IPA_PLANAR, u"Planar", 0);
  t.Long(WIA_IPA_BUFFER_SIZE, u"Buffer Size", kBufferSize);

  if (wia2) {
    t.Guid(WIA_IPA_ITEM_CATEGORY, u"Item Category", WIA_CATEGORY_FEEDER);
    t.Range(WIA_IPS_PAGES, u"Pages", 1, 0, 0, kMaxPages);
    t.List(WIA_IPA_DEPTH, u"Bits Per Pixel", 1, {1, 8, 24});
    t.List(WIA_IPS_PHOTOMETRIC_INTERP, u"Photometric Interpretation", 0, {0});
    t.List(WIA_IPS_ORIENTATION, u"Orientation", 0, {0});
    t.List(WIA_IPA_COMPRESSION, u"Compression", WIA_COMPRESSION_NONE, {WIA_COMPRESSION_NONE});
    t.Long(WIA_IPS_SUPPORTS_CHILD_ITEM_CREATION, u"Supports Child Item Creation", 0);
    t.Long(WIA_IPS_SHOW_PREVIEW_CONTROL, u"Show preview control", 1);  // do not show
    t.List(WIA_IPS_PREVIEW, u"Preview", 0, {0});                        // final scan only
    t.Text(WIA_IPA_FILENAME_EXTENSION, u"Filename extension", u"BMP");
    t.List(WIA_IPS_PAGE_SIZE, u"Page Size", WIA_PAGE_CUSTOM, {WIA_PAGE_CUSTOM});
    t.Long(WIA_IPS_PAGE_WIDTH, u"Page Width", kWiaNominalWidth);
    t.Long(WIA_IPS_PAGE_HEIGHT, u"Page Height", kWiaNominalHeight);
    t.List(WIA_IPS_ROTATION, u"Rotation", 0, {0});
    t.Flag(WIA_IPS_DOCUMENT_HANDLING_SELECT, u"Document Handling Select", FRONT_ONLY, DUPLEX | FRONT_ONLY);
    t.Long(WIA_IPS_MAX_HORIZONTAL_SIZE, u"Maximum Horizontal Scan Size", kWiaMaxWidth);
    t.Long(WIA_IPS_MAX_VERTICAL_SIZE, u"Maximum Vertical Scan Size", kWiaMaxHeight);
    t.Long(WIA_IPS_MIN_HORIZONTAL_SIZE, u"Minimum Horizontal Scan Size", kWiaMinWidth);
    t.Long(WIA_IPS_MIN_VERTICAL_SIZE, u"Minimum Vertical Scan Size", kWiaMinHeight);
    t.Long(WIA_IPS_OPTICAL_XRES, u"Horizontal Optical Resolution", kOpticalResolution);
    t.Long(WIA_IPS_OPTICAL_YRES, u"Vertical Optical Resolution", kOpticalResolution);
    t.Long(WIA_IPS_SHEET_FEEDER_REGISTRATION, u"Sheet Feeder Registration", 0);  // left justified
  } else {
    t.Long(WIA_IPA_DEPTH, u"Bits Per Pixel", 1);
    t.Long(WIA_IPS_PHOTOMETRIC_INTERP, u"Photometric Interpretation", 0);
    t.Long(WIA_IPA_COMPRESSION, u"Compression", WIA_COMPRESSION_NONE);
  }
  return t.Apply(pWiasContext);
}
