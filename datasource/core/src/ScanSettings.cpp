// The scan modes and the settings block: how the capability state becomes the scanner's scan
// windows (one 136-byte record per window behind the 678-byte header), which of them are sent,
// and in which order the images of one sheet are transferred; and the conversions between the
// application's view of the windows and the settings dialog's advanced-frames view.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Escape/EscapeRecords.h"
#include "Pelmo4700DataSource.h"
#include "core_internal.h"

using quenta_detail::TraceEntry;

using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;
using Corvane::CTWAINRange;

namespace {

constexpr BYTE kNoWindow = 0xFF;
constexpr TW_UINT16 kTop = 1, kBottom = 2;  // camera sides
constexpr TW_UINT16 kBW = 0, kGrey = 1, kColour = 2;
constexpr TW_UINT16 kPrinterFront = 0, kPrinterBack = 3;
constexpr size_t kPrinterTextSize = 255;

// -1000..1000 onto 0..255 with 0 at 128.
BYTE Level(float x) {
  if (std::isnan(x)) return 128;
  const int64_t t = static_cast<int64_t>(std::clamp(x, -1.0e6f, 1.0e6f));
  return static_cast<BYTE>(std::clamp<int64_t>(t * 256 / 2000 + 128, 0, 255));
}

// A gamma onto -100..100: 1.0 gives 0, 10 gives 100, 0.5 gives -33 (below 1 the reciprocal,
// negated, takes its place).
int8_t GammaLevel(float g) {
  if (std::isnan(g)) return 0;
  double v = g;
  if (v < 1) v = v > 0 ? -1 / v : -1.0e9;
  const double level = std::clamp((v - 1) * 100 / 9, -100.0, 100.0);
  return static_cast<int8_t>(level);
}

// The first value of a container of any kind; `fallback` when it holds none.
TW_UINT32 FirstValue(const CTWAINContainer& container, TW_UINT32 fallback) {
  switch (container.GetKind()) {
    case TWON_ONEVALUE: return container.GetOneValue().GetValue();
    case TWON_ARRAY: {
      const Corvane::CTWAINArray list = container.GetArray();
      return list.IsEmpty() ? fallback : list.GetAt(0).GetValue();
    }
    case TWON_ENUMERATION: {
      const CTWAINEnumeration list = container.GetEnumeration();
      return list.IsEmpty() ? fallback : list.GetCurrentValue().GetValue();
    }
    default: return fallback;
  }
}

int32_t Inch1200(float inches) { return static_cast<int32_t>(std::clamp(inches * 1200.0f, -2.0e9f, 2.0e9f)); }

// The window table's records and head are byte-packed: every byte is in place through its name.
Escape::ScanWindowRecord& AsWindow(BYTE* record) { return *reinterpret_cast<Escape::ScanWindowRecord*>(record); }
Escape::ScannerSettingsBlock& AsSettings(BYTE* block) {
  return *reinterpret_cast<Escape::ScannerSettingsBlock*>(block);
}

TW_UINT32 CurrentOf(const PelmoCaps::Pair<CTWAINRange>& pair) {
  return static_cast<TW_UINT32>(std::clamp(pair.Current.GetCurrentValue().GetFloat(), 0.0f, 4.0e9f));
}

}  // namespace

// ---- the scan mode --------------------------------------------------------------------------------

bool CPelmo4700DataSource::IsDuplexEnabled() {
  // Before the duplex switch has its list (early in the initialisation) there is no back side.
  return !m_CapDuplexEnabled.Current.IsEmpty() && GetCurrentDuplexEnabled();
}

bool CPelmo4700DataSource::IfSimpleMultistream() {
  TraceEntry("CPelmo4700DataSource::IfSimpleMultistream");
  const CTWAINEnumeration types = GetAvailableIPixelType().GetEnumeration();
  int top = 0;
  TW_UINT16 topType = 0xFFFF;
  for (TW_UINT32 i = 0; i < types.GetSize(); ++i) {
    const TW_UINT16 type = types.GetAt(i).GetUInt16();
    if (GetCurrentCameraEnabled(kTop, type)) {
      ++top;
      topType = type;
    }
  }
  if (top > 1) return true;
  if (ScannerHasDuplex()) {
    int bottom = 0;
    for (TW_UINT32 i = 0; i < types.GetSize(); ++i) {
      const TW_UINT16 type = types.GetAt(i).GetUInt16();
      if (!GetCurrentCameraEnabled(kBottom, type)) continue;
      // Without a top camera there is nothing to differ from: the back side alone is one stream.
      if (top != 0 && type != topType) return true;
      if (++bottom > 1) return true;
    }
  }
  return false;
}

bool CPelmo4700DataSource::IfBackSideOnly() {
  TraceEntry("CPelmo4700DataSource::IfBackSideOnly");
  const CTWAINEnumeration types = GetAvailableIPixelType().GetEnumeration();
  for (TW_UINT32 i = 0; i < types.GetSize(); ++i)
    if (GetCurrentCameraEnabled(kTop, types.GetAt(i).GetUInt16())) return false;
  if (!ScannerHasDuplex()) return false;
  int bottom = 0;
  for (TW_UINT32 i = 0; i < types.GetSize(); ++i)
    if (GetCurrentCameraEnabled(kBottom, types.GetAt(i).GetUInt16())) ++bottom;
  return bottom == 1;
}

void CPelmo4700DataSource::RefreshScanMode() {
  TraceEntry("CPelmo4700DataSource::RefreshScanMode");
  const int old = m_ScanMode;
  int mode = 0;
  if (IsDuplexEnabled()) mode = 2;
  if (IfBackSideOnly()) mode = 1;
  if (IfSimpleMultistream()) mode = 3;
  if (!m_CapPelmo_EnableAdvancedFrames.Current.IsEmpty() && GetCurrentPelmo_EnableAdvancedFrames()) mode = 4;
  m_ScanMode = mode;
  if (mode != old && (mode >= 3 || old >= 3)) SetIMaxFrames(GetDefaultIMaxFrames());
}

// ---- frames of the windows ---------------------------------------------------------------------------

TW_UINT32 CPelmo4700DataSource::FrameCount(TW_UINT32 window) {
  if (!m_CapIFrames.Has(window)) return 0;
  return m_CapIFrames.Current(window).GetSize();
}

TW_FRAME CPelmo4700DataSource::GetIFrameAt(TW_UINT32 window, TW_UINT32 position) {
  if (IsDebugTraceOn()) DebugTrace(" %s Param1=0x%X, Param2=0x%X\r\n", "CPelmo4700DataSource::GetIFrameAt", window, position);
  // A position past the window's list takes its first frame; a window without frames scans none.
  const TW_UINT32 count = FrameCount(window);
  if (count == 0) return TW_FRAME{};
  return m_CapIFrames.Current(window).GetAt(position < count ? position : 0).GetFrame();
}

void CPelmo4700DataSource::SetOnlyFrame(TW_UINT32 window, const TW_FRAME& frame) {
  if (!m_CapIFrames.Has(window)) return;
  CTWAINEnumeration& list = m_CapIFrames.Current(window);
  list.RemoveAll();
  list.AddValue(CTWAINOneValue(frame), true, true);
}

// ---- one window record --------------------------------------------------------------------------------

bool CPelmo4700DataSource::FillWindowData(BYTE* record, TW_UINT32 w, TW_UINT32 f, TW_UINT16 p) {
  if (IsDebugTraceOn())
    DebugTrace(" %s Param1=0x%X, Param2=0x%X\r\n", "CPelmo4700DataSource::FillWindowData", w, f);
  Escape::ScanWindowRecord& r = AsWindow(record);
  const TW_UINT8 side = (r.number & 0x40) != 0 ? kBottom : kTop;
  if (p == kCurrentPixelType) p = GetCurrentIPixelType(w);
  if (p > kColour) p = kColour;
  const TW_UINT32 wp = w * 3 + p, wbw = w * 3 + kBW;

  r.fixed52 = 2;
  r.composition = p == kBW ? 0 : p == kGrey ? 2 : 5;
  r.bitsPerPixel = p == kBW ? 1 : 8;
  const uint16_t dpi = static_cast<uint16_t>(GetCurrentIXResolutionDPI(w));
  Escape::Store<uint16_t>(&r.xResolution, dpi);
  Escape::Store<uint16_t>(&r.yResolution, dpi);

  const TW_FRAME frame = GetIFrameAt(w, f);
  const float left = FIX32ToFloat(frame.Left), top = FIX32ToFloat(frame.Top);
  const float right = FIX32ToFloat(frame.Right), bottom = FIX32ToFloat(frame.Bottom);
  const bool overscan = GetCurrentOverScan() != 0;
  int32_t width = Inch1200(right - left), length = Inch1200(bottom - top);
  if (overscan) {
    width += 1200;
    length += 1200;
  }
  Escape::Store<int32_t>(&r.upperLeftX, Inch1200(left));
  Escape::Store<int32_t>(&r.upperLeftY, Inch1200(top));
  Escape::Store<int32_t>(&r.length, length);

  // Whole 32-bit words per line: the width grows to the pixels that fill the last word. A window
  // that would then reach past the scanner's widest scan shrinks to whole words instead.
  if (dpi != 0 && width > 0) {
    const uint64_t pixels = uint64_t{dpi} * static_cast<uint32_t>(width) / 1200;
    const uint64_t bits = r.composition == 5 ? pixels * 24 : pixels * r.bitsPerPixel;
    auto aligned = [&](bool down) {
      const uint64_t lineBytes = down ? bits / 32 * 4 : (bits + 31) / 32 * 4;
      uint64_t n = r.composition == 0 ? lineBytes * 8 : r.composition == 5 ? lineBytes / 3 : lineBytes;
      const uint64_t grid = p == kColour ? 8 : p == kGrey ? 16 : 1;
      n = down ? n / grid * grid : (n + grid - 1) / grid * grid;
      return std::min<uint64_t>(n * 1200 / dpi, INT32_MAX);
    };
    uint64_t widened = aligned(false);
    const uint64_t widest = Escape::Load<uint32_t>(m_ScannerCaps.data() + Escape::Caps::kMaxWidth);
    const uint64_t left = static_cast<uint64_t>(std::max(Inch1200(FIX32ToFloat(frame.Left)), 0));
    if (widest != 0 && left + widened > widest && aligned(true) > 0) widened = aligned(true);
    width = static_cast<int32_t>(widened);
  }
  Escape::Store<int32_t>(&r.width, width);

  const TW_UINT16 compression = GetCurrentICompression(p);
  r.compression = compression == TWCP_GROUP4 ? 3
                  : compression == TWCP_JPEG ? (GetCurrentPelmo_JpegSubSampling() == 0 ? 0x81 : 0x82)
                                             : 0;
  if (compression == TWCP_JPEG) r.compressionArgument = static_cast<BYTE>(GetCurrentIJPEGQuality() * 7 / 100 + 1);
  r.clientCompression = 0;
  if (GetCurrentPelmo_ACD_Enable(w) && p == kColour && !IsFileTransferOf(TWFF_BMP) && !IsFileTransferOf(TWFF_JFIF) &&
      GetCurrentICompression(kBW) == TWCP_GROUP4)
    r.clientCompression = 3;
  r.bilevelGamma = (GammaLevel(m_CapIGamma.Has(wbw) ? m_CapIGamma[wbw] : 1.0f));
  r.imageGamma = (GammaLevel(m_CapIGamma.Has(wp) ? m_CapIGamma[wp] : 1.0f));
  r.imageBrightness = Level(GetCurrentIBrightness(wp));
  r.imageContrast = Level(GetCurrentIContrast(wp));
  r.brightness = Level(GetCurrentIBrightness(wbw));
  r.contrast = Level(GetCurrentIContrast(wbw));
  r.reverseAndPadding = GetCurrentPelmo_Inverse(w) ? 0 : 0x80;
  switch (FirstValue(GetCurrentIFilter(side), PelmoCaps::TWFT_NONE)) {
    case PelmoCaps::TWFT_RED:
      r.dropoutColour = 0x80;
      break;
    case PelmoCaps::TWFT_GREEN:
      r.dropoutColour = 0x40;
      break;
    case PelmoCaps::TWFT_BLUE:
      r.dropoutColour = 0x20;
      break;
    default:
      r.dropoutColour = 0;
      break;
  }
  r.cropping = static_cast<BYTE>((GetCurrentPelmo_CropWidth(w) ? 0xA0 : 0) +
                                 (GetCurrentPelmo_CropHeight(w) ? 0x40 : 0) + (overscan ? 3 : 0));
  const bool deskew = GetCurrentIAutomaticDeskew(w);
  r.deskewRotation = static_cast<BYTE>((deskew ? (p == kColour ? 0xC0 : 0x80) : 0) +
                                       ((static_cast<int>(GetCurrentIRotation(w)) / 90) & 3));
  r.autoBrightness = static_cast<BYTE>((GetCurrentIAutoBright(w) ? 0x80 : 0) +
                                       (GetCurrentPelmo_DarkDocDetEnable() ? GetCurrentPelmo_DarkDocDetSens() : 0));
  r.documentMode = static_cast<BYTE>((GetCurrentPelmo_DocHighSkew() ? 0x80 : 0) + GetCurrentPelmo_DocMode());
  const bool veryLong = GetCurrentPelmo_DocVeryLong();
  r.documentFlags = static_cast<BYTE>((GetCurrentPelmo_CamInverse(side) ? 1 : 0) | (GetCurrentAutoFeed() ? 0 : 2) |
                                      (GetCurrentPelmo_DocIgnoreHole_inches() != 0.0f ? 4 : 0) | (veryLong ? 8 : 0));
  r.colourContentLevel = GetCurrentPelmo_ACDcontent(w);
  r.smallObjectLevel = GetCurrentPelmo_ACDsmallObj(w);
  r.backgroundSaturationLevel = GetCurrentPelmo_BkgSat(w);
  r.colourSuppressionLevel = GetCurrentPelmo_ACDsuppress(w);
  const TW_UINT8 satMode = GetCurrentPelmo_BkgSatMode(w);
  r.colourDetection = static_cast<BYTE>((GetCurrentPelmo_ACD_Enable(w) ? 0x80 : 0) +
                                        (GetCurrentPelmo_ACD_SmallObjEnable(w) ? 0x40 : 0) + (satMode != 0 ? 0x20 : 0) +
                                        (GetCurrentPelmo_BkgSnapToWhite(w) ? 0x10 : 0) + (satMode & 3) * 4);
  r.colourSuppression = GetCurrentPelmo_ACD_SuppressEnable(w) ? 0x40 : 0;
  const TW_UINT8 bwWindow = GetCurrentPelmo_ACD_BWwindow(w);
  r.bilevelWindow = bwWindow == 0xFF ? r.number : static_cast<BYTE>(bwWindow & 0x0F);
  r.zero84 = 0;
  const TW_UINT8 camMode = GetCurrentPelmo_CamMode();
  r.profileFlags =
      static_cast<BYTE>((camMode == 2 ? 0x20 : 0) + (GetCurrentICCProfile() == PelmoCaps::TWIC_EMBED ? 0x40 : 0));
  r.cameraFlags = static_cast<BYTE>((camMode == 0 ? 1 : 0) + (GetCurrentPelmo_CamContrastEnable() ? 2 : 0) +
                                    (GetCurrentPelmo_CamBrightnessEnable() ? 4 : 0) + (camMode == 1 ? 8 : 0));
  r.fixed116 = 0x80;
  r.holeSize = static_cast<BYTE>(std::clamp(GetCurrentPelmo_DocIgnoreHole_inches() * 10.0f, 0.0f, 255.0f));
  r.cameraBrightness = static_cast<BYTE>(CurrentOf(m_CapPelmo_CamBrightness[side]) & 0xFF);
  r.cameraContrast = static_cast<BYTE>(CurrentOf(m_CapPelmo_CamContrast[side]) & 0xFF);
  r.cameraGamma = static_cast<BYTE>(std::clamp(GetCurrentPelmo_CamGamma(side) * 10.0f + 0.5f, 0.0f, 255.0f));

  // Corrections, in this order.
  if (veryLong) {
    r.cropping = r.deskewRotation = r.autoBrightness = r.colourDetection = 0;
    r.fixed116 = 0x80;
  }
  if (overscan) {
    r.cropping &= 3;
    r.deskewRotation &= 3;
  }
  if (!deskew) r.cropping &= 3;
  if (GetCurrentPelmo_ACD_SuppressEnable(w)) r.colourDetection &= static_cast<BYTE>(~0x40);
  if (camMode != 0) r.cameraFlags &= 8;
  if (p == kColour) {
    r.dropoutColour = 0;
    if ((r.colourDetection & 0x80) == 0) r.reverseAndPadding = 0;
    r.documentFlags &= static_cast<BYTE>(~1);
    r.autoBrightness = 0;
    if (camMode != 2) r.profileFlags &= static_cast<BYTE>(~0x40);
  } else if (p == kGrey) {
    r.reverseAndPadding = r.colourDetection = 0;
    r.profileFlags &= static_cast<BYTE>(~0x40);
  } else {
    r.colourDetection = 0;
    r.profileFlags &= static_cast<BYTE>(~0x40);
  }
  if (dpi > 400) r.deskewRotation &= static_cast<BYTE>(~3);
  if (r.autoBrightness != 0) {
    if (p == kGrey) r.imageBrightness = r.imageContrast = 128;
    if (p == kBW) r.brightness = 128;
  }
  return true;
}

// ---- the settings block -------------------------------------------------------------------------------

bool CPelmo4700DataSource::CapsToScannerSettings(BYTE* enabled) {
  TraceEntry("CPelmo4700DataSource::CapsToScannerSettings");
  if (m_pWindowTable == nullptr || m_pOrderTable == nullptr || enabled == nullptr) return false;
  Escape::ScannerSettingsBlock& head = AsSettings(m_pWindowTable.get());
  const TW_UINT32 n = head.windowCount;
  Escape::Store<int32_t>(&head.sheetCount, GetCurrentXferCount());
  head.flags = 1;  // with the three bytes after it, the int32 1
  std::memset(head.reserved674, 0, sizeof head.reserved674);

  const bool duplex = ScannerHasDuplex();
  const TW_UINT32 stride = duplex ? 2 : 1;
  RefreshScanMode();
  std::memset(enabled, 0, n);
  BYTE* order = m_pOrderTable.get();
  std::memset(order, kNoWindow, n);
  TW_UINT32 position = 0;
  // A window enters the order table only while the table has room; a window index at or beyond
  // n is never written.
  auto enter = [&](TW_UINT32 index) {
    if (index < n && position < n) order[position++] = static_cast<BYTE>(index);
  };
  auto fill = [&](TW_UINT32 index, TW_UINT32 window, TW_UINT32 frame, TW_UINT16 type) {
    if (index >= n) {
      if (IsDebugTraceOn())
        DebugTrace(" CPelmo4700DataSource::CapsToScannerSettings frame %u has no window (%u windows)\r\n", frame, n);
      return false;
    }
    FillWindowData(WindowRecord(index), window, frame, type);
    enabled[index] = 1;
    return true;
  };

  int mode = m_ScanMode;
  if (GetCurrentPelmo_DocVeryLong()) {
    mode = IsDuplexEnabled() ? 2 : 0;
    if (IfBackSideOnly()) mode = 1;
  }

  if (mode <= 2) {
    // Every record takes its frame from window 0's list.
    const TW_UINT32 frames = FrameCount(0);
    for (TW_UINT32 f = 0; f < std::max<TW_UINT32>(frames, 1); ++f) {
      if (mode != 1) fill(f * stride, 0, f, kCurrentPixelType);
      if (mode != 0) fill(f * stride + 1, 0, f, kCurrentPixelType);
    }
    for (TW_UINT32 i = 0; i < n; i += stride)
      if (enabled[i]) enter(i);
    if (stride == 2)
      for (TW_UINT32 i = 1; i < n; i += 2)
        if (enabled[i]) enter(i);
  } else if (mode == 4) {
    for (TW_UINT32 i = 0; i < n; ++i) {
      FillWindowData(WindowRecord(i), i, 0, kCurrentPixelType);
      enabled[i] = GetCurrentPelmo_AdvWndEnable(i) ? 1 : 0;
    }
    for (int back = 0; back < 2; ++back)
      for (TW_UINT32 i = 0; i < n; ++i) {
        const BYTE id = AsWindow(WindowRecord(i)).number;
        if (!enabled[i] || ((id & 0x40) != 0) != (back != 0)) continue;
        enter(i);
        if (back == 0 && id != 0) enabled[0] = 1;
        if (back != 0 && id != 0x40 && n > 1) enabled[1] = 1;
      }
  } else {
    const bool tc = GetCurrentCameraEnabled(kTop, kColour), tg = GetCurrentCameraEnabled(kTop, kGrey),
               tb = GetCurrentCameraEnabled(kTop, kBW);
    const bool bc = GetCurrentCameraEnabled(kBottom, kColour), bg = GetCurrentCameraEnabled(kBottom, kGrey),
               bb = GetCurrentCameraEnabled(kBottom, kBW);
    if ((tc && tg) || (tc && bg) || (bc && bg) || (bc && tg)) {
      if (IsDebugTraceOn()) DebugTrace(" CPelmo4700DataSource::CapsToScannerSettings colour and grey together\r\n");
      return false;
    }
    constexpr int kNone = -1;
    const int common = (tc || bc) ? kColour : kGrey;
    const TW_UINT32 frames = std::max<TW_UINT32>(FrameCount(0), 1);
    // One side: its main type at the common type on the first frame, then its own; a secondary
    // black-and-white window when the side has a main colour or grey camera and black and white.
    auto side = [&](bool c, bool g, bool b, TW_UINT32 offset) {
      const int main = (c || g) ? common : b ? kBW : kNone;
      const int secondary = ((c || g) && b) ? kBW : kNone;
      const int firstSecondary = main == common ? secondary : main;
      TW_UINT32 k = 0;
      for (TW_UINT32 f = 0; f < frames; ++f) {
        const int mainType = f == 0 ? common : main;
        const int secondType = f == 0 ? firstSecondary : secondary;
        // The first frame's main window at the common type is transferred only when it is the
        // side's own type; its black-and-white secondary window always is.
        const TW_UINT32 a = k * stride + offset;
        if (!fill(a, 0, f, static_cast<TW_UINT16>(mainType))) return;
        ++k;
        if (f != 0 || main == common) enter(a);
        if (secondType != kNone) {
          const TW_UINT32 b2 = k * stride + offset;
          if (!fill(b2, 0, f, static_cast<TW_UINT16>(secondType))) return;
          ++k;
          enter(b2);
        }
      }
    };
    if (tc || tg || tb) side(tc, tg, tb, 0);
    if (bc || bg || bb) side(bc, bg, bb, stride == 2 ? 1 : 0);
  }

  // Multifeed: the action, 4 when no front window is transferred, and the sensors in use.
  const TW_UINT8 action = GetCurrentPelmo_MFDaction();
  BYTE multifeed = action == 1 ? 0 : action == 2 ? 2 : 4;
  bool front = false;
  for (TW_UINT32 i = 0; i < n && order[i] != kNoWindow; ++i)
    if ((AsWindow(WindowRecord(order[i])).number & 0x40) == 0) front = true;
  if (!front) multifeed = 4;
  const Corvane::CTWAINArray sensors = GetCurrentPelmo_MFDSensorEnable();
  for (TW_UINT32 i = 0; i < sensors.GetSize(); ++i) {
    const TW_UINT32 sensor = sensors.GetAt(i).GetValue();
    if (sensor <= 2) multifeed |= static_cast<BYTE>(0x20 >> sensor);
  }
  head.multifeedFlags = multifeed;
  Escape::Store<int16_t>(
      &head.multifeedIgnoreLength,
      static_cast<int16_t>(std::clamp(GetCurrentPelmo_MFDignoreBySize_inches() * 1200.0f, -32768.0f, 32767.0f)));

  // The imprinters: printer 0 on the front side, printer 3 on the back.
  const BYTE limitByte = m_ScannerCaps[Escape::Caps::kImprinterCapacity];
  const size_t limit = (limitByte == 0 ? 256 : limitByte) - 1;
  for (TW_UINT16 printer : {kPrinterFront, kPrinterBack}) {
    const bool front = printer == kPrinterFront;
    uint8_t& textLength = front ? head.frontTextLength : head.backTextLength;
    uint8_t* text = front ? head.frontText : head.backText;
    Escape::SideSettingsBlock& sideBlock = front ? head.front : head.back;
    const TW_UINT8 p = static_cast<TW_UINT8>(printer);
    std::string value;
    GetCurrentPrinterString(p, value);
    size_t length = std::min({value.size() + 1, limit, kPrinterTextSize});
    std::memset(text, 0, kPrinterTextSize);
    if (length <= 1) {
      textLength = 0;
    } else {
      textLength = static_cast<BYTE>(length);
      std::memcpy(text, value.data(), length - 1);
    }
    sideBlock.printerOn = GetCurrentPrinterEnabled(p) ? 0x80 : 0;
    sideBlock.font = GetCurrentPelmo_PrnFont(p);
    sideBlock.fontSize = GetCurrentPelmo_PrnSize(p);
    const TW_UINT32 rotation = GetCurrentPelmo_PrnRot(p);
    sideBlock.rotation = rotation == 90 ? 2 : rotation == 180 ? 4 : rotation == 270 ? 8 : 1;
    sideBlock.spacing = GetCurrentPelmo_PrnSpace(p);
    sideBlock.counterOn = GetCurrentPelmo_PrnCntEnable(p) ? 0x80 : 0;
    sideBlock.counterDigits = GetCurrentPelmo_PrnCntMaxDig(p);
    Escape::Store<uint16_t>(&sideBlock.counterStep, GetCurrentPelmo_PrnCntStep(p));
    Escape::Store<uint32_t>(&sideBlock.counterStart, m_PrinterIndex[printer]);
    Escape::Store<int16_t>(
        &sideBlock.verticalOffset,
        static_cast<int16_t>(std::clamp(GetCurrentPelmo_PrnVoffset_inches(p) * 1200.0f, -32768.0f, 32767.0f)));
  }
  return true;
}

// ---- the dialog's view of the windows --------------------------------------------------------------------

void CPelmo4700DataSource::CopySettings(TW_UINT32 dst, TW_UINT32 src) {
  if (IsDebugTraceOn()) DebugTrace(" %s Param1=0x%X, Param2=0x%X\r\n", "CPelmo4700DataSource::CopySettings", dst, src);
  auto current = [&](auto& pairs) {
    if (pairs.Has(dst) && pairs.Has(src)) pairs.Current(dst) = pairs.Current(src);
  };
  auto both = [&](auto& pairs) {
    if (!pairs.Has(dst) || !pairs.Has(src)) return;
    pairs.Default(dst) = pairs.Default(src);
    pairs.Current(dst) = pairs.Current(src);
  };
  current(m_CapIAutoBright);
  current(m_CapIAutomaticBorderDetection);
  current(m_CapIAutomaticDeskew);
  current(m_CapIRotation);
  for (TW_UINT32 type : {kGrey, kColour}) {
    const TW_UINT32 to = dst * 3 + type, from = src * 3 + type;
    if (m_CapIBrightness.Has(to) && m_CapIBrightness.Has(from)) m_CapIBrightness.Current(to) = m_CapIBrightness.Current(from);
    if (m_CapIContrast.Has(to) && m_CapIContrast.Has(from)) m_CapIContrast.Current(to) = m_CapIContrast.Current(from);
    if (m_CapIGamma.Has(to) && m_CapIGamma.Has(from)) m_CapIGamma[to] = m_CapIGamma[from];
  }
  both(m_CapIOrientation);
  both(m_CapIPixelType);
  both(m_CapIPixelTypeJFIF);
  both(m_CapIXResolution);
  current(m_CapISupportedSizes);
  if (FrameCount(src) != 0) SetOnlyFrame(dst, GetIFrameAt(src, 0));
  current(m_CapPelmo_ACDcontent);
  current(m_CapPelmo_ACDsmallObj);
  current(m_CapPelmo_ACDsuppress);
  current(m_CapPelmo_BkgSat);
  current(m_CapPelmo_ACD_SmallObjEnable);
  current(m_CapPelmo_ACD_SuppressEnable);
  current(m_CapPelmo_BkgSatMode);
  current(m_CapPelmo_BkgSnapToWhite);
  current(m_CapPelmo_CropHeight);
  current(m_CapPelmo_CropWidth);
  current(m_CapPelmo_Inverse);
  current(m_CapPelmo_ACD_Enable);
  try {
    SetPelmo_ACD_BWwindow(255, dst);
  } catch (const Corvane::CTWAINException&) {
    // The window keeps its black-and-white window: the copy stands without it.
  }
}

void CPelmo4700DataSource::TransferStarted() {
  TraceEntry("CPelmo4700DataSource::TransferStarted");
  const TW_UINT32 n = GetWindowCount();
  const bool duplex = ScannerHasDuplex();
  if (m_ScanMode != 4) {
    for (TW_UINT32 i = duplex ? 2 : 1; i < n; ++i) SetPelmo_AdvWndEnable(false, i);
    if (n > 0) SetPelmo_AdvWndID(0);
  }
  if (!duplex || m_pBackMirror == nullptr) return;
  if (n > 1 && m_pBackMirror[1] != 0) {
    m_CapIFilter[kBottom].Current = m_CapIFilter[kTop].Current;
    m_CapIFilter[kBottom].Default = m_CapIFilter[kTop].Default;
    m_CapPelmo_CamBrightness[kBottom] = m_CapPelmo_CamBrightness[kTop];
    m_CapPelmo_CamContrast[kBottom] = m_CapPelmo_CamContrast[kTop];
    m_CapPelmo_CamGamma[kBottom] = m_CapPelmo_CamGamma[kTop];
    m_CapPelmo_CamInverse[kBottom] = m_CapPelmo_CamInverse[kTop];
    for (TW_UINT32 i = 1; i < n; i += 2) {
      CopySettings(i, i - 1);
      SetPelmo_AdvWndEnable(GetCurrentPelmo_AdvWndEnable(i - 1), i);
    }
  } else {
    for (TW_UINT32 i = 3; i < n; i += 2) {
      if (m_pBackMirror[i] == 0) continue;
      CopySettings(i, i - 1);
      SetPelmo_AdvWndEnable(true, i);
    }
  }
}

void CPelmo4700DataSource::TrnasferAPItoUImode() {
  TraceEntry("CPelmo4700DataSource::TrnasferAPItoUImode");
  if (m_ScanMode == 4 || m_pWindowTable == nullptr || m_pBackMirror == nullptr) return;
  const TW_UINT32 n = GetWindowCount();
  std::memset(m_pBackMirror.get(), 0, n);
  SetPelmo_AdvWndID(0);
  const TW_UINT32 frameCount = FrameCount(0);
  const TW_UINT32 count = std::max<TW_UINT32>(frameCount, 1);
  const TW_UINT32 stride = ScannerHasDuplex() ? 2 : 1;

  // A window at or beyond n does not exist: its frame is left out of the scan.
  auto exists = [&](TW_UINT32 index, TW_UINT32 frame) {
    if (index < n) return true;
    if (IsDebugTraceOn())
      DebugTrace(" CPelmo4700DataSource::TrnasferAPItoUImode frame %u has no window (%u windows)\r\n", frame, n);
    return false;
  };
  auto copyFrame = [&](TW_UINT32 to, TW_UINT32 from, TW_UINT32 frame) {
    CopySettings(to, from);
    if (frame < frameCount) SetOnlyFrame(to, GetIFrameAt(0, frame));
  };
  auto setType = [&](TW_UINT32 window, TW_UINT16 type) {
    if (m_CapIPixelType.Has(window)) {
      bool adjusted = false;
      m_CapIPixelType.Current(window).SelectValue(CTWAINOneValue(type, TWTY_UINT16), adjusted);
    }
  };

  switch (m_ScanMode) {
    case 0:
      SetPelmo_AdvWndEnable(true, 0);
      for (TW_UINT32 k = 1; k < count && exists(k * stride, k); ++k) {
        copyFrame(k * stride, 0, k);
        SetPelmo_AdvWndEnable(true, k * stride);
      }
      break;
    case 1:
      SetPelmo_AdvWndEnable(false, 0);
      if (exists(1, 0)) {
        copyFrame(1, 0, 0);
        SetPelmo_AdvWndEnable(true, 1);
      }
      for (TW_UINT32 k = 1; k < count && exists(2 * k + 1, k); ++k) {
        copyFrame(2 * k + 1, 0, k);
        SetPelmo_AdvWndEnable(true, 2 * k + 1);
      }
      break;
    case 2:
      SetPelmo_AdvWndEnable(true, 0);
      if (exists(1, 0)) {
        copyFrame(1, 0, 0);
        SetPelmo_AdvWndEnable(true, 1);
        m_pBackMirror[1] = 1;
      }
      for (TW_UINT32 k = 1; k < count && exists(2 * k + 1, k); ++k) {
        copyFrame(2 * k, 0, k);
        SetPelmo_AdvWndEnable(true, 2 * k);
        copyFrame(2 * k + 1, 2 * k, k);
        SetPelmo_AdvWndEnable(true, 2 * k + 1);
        m_pBackMirror[2 * k + 1] = 1;
      }
      break;
    case 3: {
      const TW_UINT16 common = (GetCurrentCameraEnabled(kTop, kColour) || GetCurrentCameraEnabled(kBottom, kColour)) ? kColour : kGrey;
      for (TW_UINT32 k = 0; k < count; ++k) {
        const TW_UINT32 a = 2 * k * stride, b = a + stride, c = 4 * k + 1, d = c + 2;
        if (!exists(a, k)) break;
        if (k >= 1) copyFrame(a, 0, k);
        setType(a, common);
        SetPelmo_AdvWndEnable(GetCurrentCameraEnabled(kTop, common), a);
        if (exists(b, k)) {
          copyFrame(b, a, k);
          setType(b, kBW);
          SetPelmo_AdvWndEnable(GetCurrentCameraEnabled(kTop, kBW), b);
        }
        if (stride != 2) continue;
        if (exists(c, k)) {
          copyFrame(c, a, k);
          const bool on = GetCurrentCameraEnabled(kBottom, common);
          if (on && on == GetCurrentCameraEnabled(kTop, common)) m_pBackMirror[c] = 1;
          SetPelmo_AdvWndEnable(on, c);
        }
        if (exists(d, k) && b < n) {
          copyFrame(d, b, k);
          const bool on = GetCurrentCameraEnabled(kBottom, kBW);
          if (on && on == GetCurrentCameraEnabled(kTop, kBW)) m_pBackMirror[d] = 1;
          SetPelmo_AdvWndEnable(on, d);
        }
      }
      break;
    }
    default: break;
  }
  if (frameCount > 1) SetOnlyFrame(0, GetIFrameAt(0, 0));
  if (m_ScanMode == 3 || frameCount > 1) {
    SetPelmo_EnableAdvancedFrames(true);
    RefreshScanMode();
  }
}
