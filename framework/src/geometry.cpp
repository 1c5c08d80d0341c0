// The scan geometry an application negotiates: the frames and their maximum, the page sizes with
// the table of TWAIN paper sizes, the X and Y resolutions, the image data set and the image
// layout. Lengths are stored in inches and resolutions in dots per inch whatever ICAP_UNITS says;
// every operation converts at its boundary.
// The families and base operations here belong to the class: their trace lines name its header.
#define CORVANE_TRACE_FILE ::Corvane::kFrameworkHeaderFile
#include <algorithm>
#include <cmath>
#include <cstring>

#include "DataSource/CorvaneDataSource.h"

namespace {

struct PaperSize {
  TW_UINT16 id;
  float width, height;
  TW_UINT16 units;
};

constexpr TW_UINT16 kCm = TWUN_CENTIMETERS;
constexpr TW_UINT16 kIn = TWUN_INCHES;

constexpr PaperSize kPaperSizes[] = {
    {TWSS_A4, 21, 29.7f, kCm},          {TWSS_JISB5, 18.2f, 25.7f, kCm},     {TWSS_USLETTER, 8.5f, 11, kIn},
    {TWSS_USLEGAL, 8.5f, 14, kIn},      {TWSS_A5, 14.8f, 21, kCm},           {TWSS_ISOB4, 25, 35.4f, kCm},
    {TWSS_ISOB6, 12.5f, 17.6f, kCm},    {TWSS_USLEDGER, 11, 17, kIn},        {TWSS_USEXECUTIVE, 7.25f, 10.5f, kIn},
    {TWSS_A3, 29.7f, 42, kCm},          {TWSS_ISOB3, 35.3f, 50, kCm},        {TWSS_A6, 10.5f, 14.8f, kCm},
    {TWSS_C4, 22.9f, 32.4f, kCm},       {TWSS_C5, 16.2f, 22.9f, kCm},        {TWSS_C6, 11.4f, 16.2f, kCm},
    {TWSS_4A0, 168.2f, 237.8f, kCm},    {TWSS_2A0, 118.9f, 168.2f, kCm},     {TWSS_A0, 84.1f, 118.9f, kCm},
    {TWSS_A1, 59.4f, 84.1f, kCm},       {TWSS_A2, 42, 59.4f, kCm},           {TWSS_A7, 7.4f, 10.5f, kCm},
    {TWSS_A8, 5.2f, 7.4f, kCm},         {TWSS_A9, 3.7f, 5.2f, kCm},          {TWSS_A10, 2.6f, 3.7f, kCm},
    {TWSS_ISOB0, 100, 141.4f, kCm},     {TWSS_ISOB1, 70.7f, 100, kCm},       {TWSS_ISOB2, 50, 70.7f, kCm},
    {TWSS_ISOB5, 17.6f, 25, kCm},       {TWSS_ISOB7, 8.8f, 12.5f, kCm},      {TWSS_ISOB8, 6.2f, 8.8f, kCm},
    {TWSS_ISOB9, 4.4f, 6.2f, kCm},      {TWSS_ISOB10, 3.1f, 4.4f, kCm},      {TWSS_JISB0, 103, 145.6f, kCm},
    {TWSS_JISB1, 72.8f, 103, kCm},      {TWSS_JISB2, 51.5f, 72.8f, kCm},     {TWSS_JISB3, 36.4f, 51.5f, kCm},
    {TWSS_JISB4, 25.7f, 36.4f, kCm},    {TWSS_JISB6, 12.8f, 18.2f, kCm},     {TWSS_JISB7, 9.1f, 12.8f, kCm},
    {TWSS_JISB8, 6.4f, 9.1f, kCm},      {TWSS_JISB9, 4.5f, 6.4f, kCm},       {TWSS_JISB10, 3.2f, 4.5f, kCm},
    {TWSS_C0, 91.7f, 129.7f, kCm},      {TWSS_C1, 64.8f, 91.7f, kCm},        {TWSS_C2, 45.8f, 64.8f, kCm},
    {TWSS_C3, 32.4f, 45.8f, kCm},       {TWSS_C7, 8.1f, 11.4f, kCm},         {TWSS_C8, 5.7f, 8.1f, kCm},
    {TWSS_C9, 4, 5.7f, kCm},            {TWSS_C10, 2.8f, 4, kCm},            {TWSS_USSTATEMENT, 5.5f, 8.5f, kIn},
    {TWSS_BUSINESSCARD, 3.5f, 2, kIn},
};

bool SameFrame(const TW_FRAME& a, const TW_FRAME& b) {
  auto same = [](const TW_FIX32& x, const TW_FIX32& y) { return x.Whole == y.Whole && x.Frac == y.Frac; };
  return same(a.Left, b.Left) && same(a.Top, b.Top) && same(a.Right, b.Right) && same(a.Bottom, b.Bottom);
}

float F(const TW_FIX32& value) { return FIX32ToFloat(value); }

// One axis of ClampFrame: widen to the minimum, open a zero extent to the maximum, cut to the
// maximum, then move the extent inside 0..maximum keeping its size. Every step works on the
// result of the one before.
void ClampAxis(TW_FIX32& low, TW_FIX32& high, float minimum, float maximum) {
  auto extent = [&] { return F(high) - F(low); };
  if (extent() < minimum) high = FloatToFIX32(F(low) + minimum);
  if (std::fabs(extent()) < 1.1920929e-07f) high = FloatToFIX32(F(low) + maximum);
  if (extent() > maximum) high = FloatToFIX32(F(low) + maximum);
  if (F(low) < 0) {
    float size = extent();
    high = FloatToFIX32(size);
    low = FloatToFIX32(0);
  }
  if (F(high) > maximum) {
    float size = extent();
    low = FloatToFIX32(maximum - size);
    high = FloatToFIX32(maximum);
  }
}

// An index of a list that shrank: it stays inside the list.
TW_UINT32 IndexInside(TW_UINT32 index, TW_UINT32 size) { return size == 0 ? 0 : (index < size ? index : size - 1); }

}  // namespace

TW_FRAME GetSupportedSizeFrame(TW_UINT16 size, TW_UINT16 units, float xResolution, float yResolution) {
  TW_FRAME frame{};
  for (const PaperSize& paper : kPaperSizes) {
    if (paper.id != size) continue;
    TW_FRAME own;
    MakeFrame(own, 0, 0, paper.width, paper.height);
    ConvertFrameUnits(own, frame, paper.units, units, xResolution, yResolution);
    break;
  }
  return frame;
}

namespace Corvane {

float CTWAINDataSource::ConvertFromCurrentUnitsX(float value, TW_UINT16 units) {
  return ConvertUnits(value, GetCurrentIUnits(), units, GetCurrentIXResolutionDPI());
}

float CTWAINDataSource::ConvertFromCurrentUnitsY(float value, TW_UINT16 units) {
  return ConvertUnits(value, GetCurrentIUnits(), units, GetCurrentIYResolutionDPI());
}

TW_FRAME CTWAINDataSource::ClampFrame(const TW_FRAME& frame) {
  TW_FRAME clamped = frame;
  ClampAxis(clamped.Left, clamped.Right, ConvertFromCurrentUnitsX(GetIMinimumWidth(), TWUN_INCHES),
            ConvertFromCurrentUnitsX(GetIPhysicalWidth(), TWUN_INCHES));
  ClampAxis(clamped.Top, clamped.Bottom, ConvertFromCurrentUnitsY(GetIMinimumHeight(), TWUN_INCHES),
            ConvertFromCurrentUnitsY(GetIPhysicalHeight(), TWUN_INCHES));
  return clamped;
}

// ---- ICAP_FRAMES --------------------------------------------------------------------------------

namespace {
TW_FRAME FrameOf(const CTWAINOneValue& item) { return item.GetFrame(); }
}  // namespace

CTWAINContainer CTWAINDataSource::GetAvailableIFrames() {
  const TW_UINT16 units = GetCurrentIUnits();
  const float x = GetCurrentIXResolutionDPI(), y = GetCurrentIYResolutionDPI();
  CTWAINEnumeration list;
  for (TW_UINT32 i = 0; i < m_Frames.GetSize(); ++i) {
    TW_FRAME converted;
    ConvertFrameUnits(FrameOf(m_Frames.GetAt(i)), converted, TWUN_INCHES, units, x, y);
    list.AddValue(CTWAINOneValue(converted));
  }
  list.SetCurrentIndex(m_Frames.GetCurrentIndex());
  list.SetDefaultIndex(m_Frames.GetDefaultIndex());
  return CTWAINContainer(list);
}

TW_FRAME CTWAINDataSource::GetCurrentIFrame() {
  TW_FRAME converted;
  return ConvertFrameUnits(FrameOf(m_Frames.GetCurrentValue()), converted, TWUN_INCHES, GetCurrentIUnits(),
                           GetCurrentIXResolutionDPI(), GetCurrentIYResolutionDPI());
}

TW_FRAME CTWAINDataSource::GetDefaultIFrame() {
  TW_FRAME inches, converted;
  MakeFrame(inches, 0, 0, ConvertFromCurrentUnitsX(GetIPhysicalWidth(), TWUN_INCHES),
            ConvertFromCurrentUnitsY(GetIPhysicalHeight(), TWUN_INCHES));
  return ConvertFrameUnits(inches, converted, TWUN_INCHES, GetCurrentIUnits(), GetCurrentIXResolutionDPI(),
                           GetCurrentIYResolutionDPI());
}

void CTWAINDataSource::SetIFrames(const CTWAINEnumeration& value) {
  if (value.IsEmpty()) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  for (TW_UINT32 i = 0; i < value.GetSize(); ++i)
    if (value.GetAt(i).GetItemType() != TWTY_FRAME) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  SetISupportedSizes(static_cast<TW_UINT16>(TWSS_NONE));
  m_Frames.RemoveAll();
  const TW_UINT16 units = GetCurrentIUnits();
  const float x = GetCurrentIXResolutionDPI(), y = GetCurrentIYResolutionDPI();
  const TW_UINT32 count = std::min<TW_UINT32>(value.GetSize(), GetCurrentIMaxFrames());
  bool altered = false;
  for (TW_UINT32 i = 0; i < count; ++i) {
    TW_FRAME inches;
    ConvertFrameUnits(FrameOf(value.GetAt(i)), inches, units, TWUN_INCHES, x, y);
    TW_FRAME clamped = ClampFrame(inches);
    if (!SameFrame(clamped, inches)) altered = true;
    m_Frames.Add(CTWAINOneValue(clamped));
  }
  // Frames beyond the maximum are dropped; the indexes the application gave stay inside the list.
  m_Frames.SetCurrentIndex(IndexInside(value.GetCurrentIndex(), m_Frames.GetSize()));
  m_Frames.SetDefaultIndex(IndexInside(value.GetDefaultIndex(), m_Frames.GetSize()));
  if (altered || count < value.GetSize()) CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
}

void CTWAINDataSource::SetIFrames(const TW_FRAME& value) {
  TW_FRAME inches;
  ConvertFrameUnits(value, inches, GetCurrentIUnits(), TWUN_INCHES, GetCurrentIXResolutionDPI(),
                    GetCurrentIYResolutionDPI());
  SetISupportedSizes(static_cast<TW_UINT16>(TWSS_NONE));  // a frame of one's own cancels the page size
  TW_FRAME clamped = ClampFrame(inches);
  m_Frames.RemoveAll();
  m_Frames.AddValue(CTWAINOneValue(clamped), true, true);
  if (!SameFrame(clamped, inches)) CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
}

TW_FRAME CTWAINDataSource::ResetIFrames() {
  TW_FRAME whole = GetDefaultIFrame(), inches;
  ConvertFrameUnits(whole, inches, GetCurrentIUnits(), TWUN_INCHES, GetCurrentIXResolutionDPI(),
                    GetCurrentIYResolutionDPI());
  m_Frames.RemoveAll();
  m_Frames.AddValue(CTWAINOneValue(inches), true, true);
  SetISupportedSizes(static_cast<TW_UINT16>(TWSS_NONE));
  return GetCurrentIFrame();
}

TW_UINT32 CTWAINDataSource::QuerySupportIFrames() { return 31; }

// ---- ICAP_MAXFRAMES -----------------------------------------------------------------------------

void CTWAINDataSource::SetIMaxFrames(TW_UINT16 value) {
  if (value < 1 || value > GetDefaultIMaxFrames()) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  m_MaxFrames = value;
  while (m_Frames.GetSize() > value) m_Frames.RemoveAt(m_Frames.GetSize() - 1);
  // The frames that remain keep their indexes when they can; an index past the end moves to the
  // last frame, so the current and default frame are always frames of the list.
  m_Frames.SetCurrentIndex(IndexInside(m_Frames.GetCurrentIndex(), m_Frames.GetSize()));
  m_Frames.SetDefaultIndex(IndexInside(m_Frames.GetDefaultIndex(), m_Frames.GetSize()));
}

// ---- ICAP_SUPPORTEDSIZES ------------------------------------------------------------------------

CTWAINContainer CTWAINDataSource::GetAvailableISupportedSizes() { return CTWAINContainer(m_SupportedSizes); }
TW_UINT16 CTWAINDataSource::GetCurrentISupportedSizes() { return m_SupportedSizes.GetCurrentValue().GetUInt16(); }
TW_UINT16 CTWAINDataSource::GetDefaultISupportedSizes() {
  return m_SupportedSizesDefault.GetDefaultValue().GetUInt16();
}

void CTWAINDataSource::SetISupportedSizes(const CTWAINEnumeration& value) {
  CTWAINEnumeration kept = m_SupportedSizes;
  bool accepted = m_SupportedSizes.Constrain(value, m_SupportedSizesDefault);
  if (!m_SupportedSizes.IsEmpty()) {
    TW_UINT16 current = GetCurrentISupportedSizes();
    if (current != TWSS_NONE) SetISupportedSizes(current);  // the frames follow the new size
  }
  if (accepted) return;
  if (!m_SupportedSizes.IsEmpty()) CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
  m_SupportedSizes = kept;
  CORVANE_THROW_FAILURE(TWCC_BADVALUE);
}

void CTWAINDataSource::SetISupportedSizes(TW_UINT16 value) {
  if (!m_SupportedSizes.SelectOrAdd(CTWAINOneValue(value, TWTY_UINT16), m_SupportedSizesDefault, true))
    CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  if (value == TWSS_NONE) return;
  const float x = GetCurrentIXResolutionDPI(), y = GetCurrentIYResolutionDPI();
  TW_FRAME frame = value >= 0x8000 ? GetCustomSupportedSizeFrame(value, TWUN_INCHES, x, y)
                                   : GetSupportedSizeFrame(value, TWUN_INCHES, x, y);
  // A feeder that centres the paper: the frame moves to the middle of the scan area.
  if (IsCapSupported(CAP_FEEDERALIGNMENT) && GetFeederAlignment() == TWFA_CENTER) {
    if (IsCapSupported(ICAP_ORIENTATION) && GetCurrentIOrientation() == TWOR_ROT270) {
      float shift = (ConvertFromCurrentUnitsY(GetIPhysicalWidth(), TWUN_INCHES) - (F(frame.Bottom) - F(frame.Top))) * 0.5f;
      frame.Top = FloatToFIX32(F(frame.Top) + shift);
      frame.Bottom = FloatToFIX32(F(frame.Bottom) + shift);
    } else {
      float shift = (ConvertFromCurrentUnitsX(GetIPhysicalWidth(), TWUN_INCHES) - (F(frame.Right) - F(frame.Left))) * 0.5f;
      frame.Left = FloatToFIX32(F(frame.Left) + shift);
      frame.Right = FloatToFIX32(F(frame.Right) + shift);
    }
  }
  m_Frames.RemoveAll();
  m_Frames.AddValue(CTWAINOneValue(frame), true, true);
}

TW_UINT16 CTWAINDataSource::ResetISupportedSizes() {
  m_SupportedSizes = m_SupportedSizesDefault;
  TW_UINT16 current = GetCurrentISupportedSizes();
  if (current != TWSS_NONE) SetISupportedSizes(current);
  return current;
}

TW_UINT32 CTWAINDataSource::QuerySupportISupportedSizes() { return 31; }

// ---- ICAP_XRESOLUTION and ICAP_YRESOLUTION ------------------------------------------------------
// A resolution is dots per unit: in the current units it is the dots-per-inch value converted as
// a density (300 dots per inch are 11.81 per millimetre), the inverse of a length's conversion;
// in pixels it is always 1. The constraint holds dots per inch.

namespace {

CTWAINContainer AvailableResolution(const CTWAINEnumeration& constraint, TW_UINT16 units) {
  CTWAINEnumeration list;
  if (units == TWUN_PIXELS)
    list.AddValue(CTWAINOneValue(1.0f), true, true);
  else
    list = ResolutionsInUnits(constraint, units);
  return CTWAINContainer(list);
}

float ResolutionIn(const CTWAINOneValue& dpi, TW_UINT16 units) {
  return units == TWUN_PIXELS ? 1.0f : ResolutionInUnits(dpi.GetFloat(), units);
}

// The three set forms, shared by X and Y.
enum class ResolutionOutcome { kAccepted, kAdjusted, kRefused };

ResolutionOutcome SetResolutionValue(CTWAINEnumeration& constraint, const CTWAINEnumeration& allowed,
                                            TW_UINT16 units, float value) {
  if (units == TWUN_PIXELS) return value == 1.0f ? ResolutionOutcome::kAccepted : ResolutionOutcome::kRefused;
  CTWAINOneValue dpi(ResolutionInDPI(value, units));
  bool adjusted = false;
  if (constraint.SelectValue(dpi, adjusted))
    return adjusted ? ResolutionOutcome::kAdjusted : ResolutionOutcome::kAccepted;
  return constraint.SelectOrAdd(dpi, allowed, true) ? ResolutionOutcome::kAccepted : ResolutionOutcome::kRefused;
}

ResolutionOutcome NarrowResolution(CTWAINEnumeration& constraint, const CTWAINEnumeration& kept,
                                          bool accepted) {
  if (accepted) return ResolutionOutcome::kAccepted;
  if (!constraint.IsEmpty()) return ResolutionOutcome::kAdjusted;
  constraint = kept;
  return ResolutionOutcome::kRefused;
}

ResolutionOutcome SetResolutionList(CTWAINEnumeration& constraint, const CTWAINEnumeration& allowed,
                                           TW_UINT16 units, const CTWAINEnumeration& value) {
  if (units == TWUN_PIXELS) return ResolutionOutcome::kRefused;
  CTWAINEnumeration kept = constraint;
  const CTWAINEnumeration dpi = ResolutionsInDPI(value, units);
  return NarrowResolution(constraint, kept, constraint.Constrain(dpi, allowed));
}

ResolutionOutcome SetResolutionRange(CTWAINEnumeration& constraint, const CTWAINEnumeration& allowed,
                                            TW_UINT16 units, const CTWAINRange& value) {
  if (units == TWUN_PIXELS) return ResolutionOutcome::kRefused;
  CTWAINEnumeration kept = constraint;
  const CTWAINRange dpi = ResolutionRangeInDPI(value, units);
  return NarrowResolution(constraint, kept, constraint.ConstrainToRange(dpi, allowed));
}

}  // namespace

#define CORVANE_RESOLUTION_OUTCOME(expression)                                     \
  switch (expression) {                                                            \
    case ResolutionOutcome::kAdjusted: CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);   \
    case ResolutionOutcome::kRefused: CORVANE_THROW_FAILURE(TWCC_BADVALUE);        \
    default: break;                                                                \
  }

#define CORVANE_RESOLUTION_FAMILY(X, constraint, allowed)                                                       \
  CTWAINContainer CTWAINDataSource::GetAvailable##X() { return AvailableResolution(constraint, GetCurrentIUnits()); } \
  float CTWAINDataSource::GetCurrent##X() { return ResolutionIn(constraint.GetCurrentValue(), GetCurrentIUnits()); } \
  float CTWAINDataSource::GetCurrent##X##DPI() { return constraint.GetCurrentValue().GetFloat(); }                 \
  float CTWAINDataSource::GetDefault##X() { return ResolutionIn(allowed.GetDefaultValue(), GetCurrentIUnits()); } \
  void CTWAINDataSource::Set##X(const CTWAINRange& value) {                                                       \
    CORVANE_RESOLUTION_OUTCOME(SetResolutionRange(constraint, allowed, GetCurrentIUnits(), value))               \
  }                                                                                                              \
  void CTWAINDataSource::Set##X(const CTWAINEnumeration& value) {                                                 \
    CORVANE_RESOLUTION_OUTCOME(SetResolutionList(constraint, allowed, GetCurrentIUnits(), value))                \
  }                                                                                                              \
  void CTWAINDataSource::Set##X(float value) {                                                                    \
    CORVANE_RESOLUTION_OUTCOME(SetResolutionValue(constraint, allowed, GetCurrentIUnits(), value))               \
  }                                                                                                              \
  float CTWAINDataSource::Reset##X() {                                                                            \
    constraint = allowed;                                                                                        \
    return GetCurrent##X();                                                                                      \
  }                                                                                                              \
  TW_UINT32 CTWAINDataSource::QuerySupport##X() { return 31; }

CORVANE_RESOLUTION_FAMILY(IXResolution, m_XResolution, m_XResolutionDefault)
CORVANE_RESOLUTION_FAMILY(IYResolution, m_YResolution, m_YResolutionDefault)

// ---- ICAP_IMAGEDATASET --------------------------------------------------------------------------

namespace {

void FillDataSet(CTWAINArray& set, TW_UINT32 count) {
  set.RemoveAll();
  for (TW_UINT32 i = 1; i <= count; ++i) set.Add(CTWAINOneValue(i, TWTY_UINT32));
}

}  // namespace

void CTWAINDataSource::GetAvailableIImageDataSet(TW_UINT32& count, CTWAINArray& list) {
  count = 1;
  FillDataSet(list, 1);
}

CTWAINContainer CTWAINDataSource::GetCurrentIImageDataSet() {
  const TW_UINT32 n = m_ImageDataSet.GetSize();
  bool straight = n > 0;
  for (TW_UINT32 i = 0; straight && i < n; ++i) straight = m_ImageDataSet.GetAt(i).GetInteger() == int64_t{i} + 1;
  if (straight) return CTWAINContainer(CTWAINOneValue(n, TWTY_UINT32));
  return CTWAINContainer(m_ImageDataSet);
}

TW_UINT32 CTWAINDataSource::GetDefaultIImageDataSet() { return m_ImageCount; }

void CTWAINDataSource::SetIImageDataSet(const CTWAINRange& value) {
  const int64_t low = value.GetMinValue().GetInteger(), high = value.GetMaxValue().GetInteger();
  if (low < 1 || high > int64_t{m_ImageCount} || low > high) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  m_ImageDataSet.RemoveAll();
  for (int64_t i = low; i <= high; ++i) {
    CTWAINOneValue item(static_cast<TW_UINT32>(i), TWTY_UINT32);
    if (!m_ImageDataSet.Contains(item)) m_ImageDataSet.Add(item);
  }
}

void CTWAINDataSource::SetIImageDataSet(const CTWAINArray& value) {
  CTWAINArray set;
  for (TW_UINT32 i = 0; i < value.GetSize(); ++i) {
    const int64_t index = value.GetAt(i).GetInteger();
    if (index < 1 || index > int64_t{m_ImageCount}) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
    set.Add(CTWAINOneValue(static_cast<TW_UINT32>(index), TWTY_UINT32));
  }
  m_ImageDataSet = set;
}

void CTWAINDataSource::SetIImageDataSet(TW_UINT32 value) {
  if (value == 0 || value > m_ImageCount) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  FillDataSet(m_ImageDataSet, value);
}

TW_UINT32 CTWAINDataSource::ResetIImageDataSet() {
  FillDataSet(m_ImageDataSet, m_ImageCount);
  return m_ImageCount;
}

TW_UINT32 CTWAINDataSource::QuerySupportIImageDataSet() { return 31; }

// ---- DAT_IMAGELAYOUT ----------------------------------------------------------------------------

// The triplet's lines name this file.
#undef CORVANE_TRACE_FILE
#define CORVANE_TRACE_FILE __FILE__

void CTWAINDataSource::DispatchImageLayoutMessage(TW_UINT16 msg, TW_MEMREF data) {
  const bool queryState = m_TwainState >= 4 && m_TwainState <= 6;
  const bool setState = m_TwainState == 4;
  TW_IMAGELAYOUT layout;
  switch (msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT:
      if (!queryState) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
      if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      layout = msg == MSG_GETDEFAULT ? GetDefaultImageLayout() : GetImageLayout();
      std::memcpy(data, &layout, sizeof(layout));
      return;
    case MSG_SET:
      if (!setState) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
      if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      std::memcpy(&layout, data, sizeof(layout));
      SetImageLayout(layout);
      return;
    case MSG_RESET:
      if (!setState) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
      if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      layout = ResetImageLayout();
      std::memcpy(data, &layout, sizeof(layout));
      return;
    default: CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  }
}

}  // namespace Corvane
