// The scanner's state and fixed abilities as capabilities, the page sizes per scan window with the
// device's own two sizes, and what window 0 passes on to the sub-windows: the page sizes that fit
// its frame and its pixel type.
#include <algorithm>

#include "CapsTrace.h"
#include "Escape/EscapeRecords.h"
#include "Pelmo4700DataSource.h"

using PelmoCaps::TraceEntry;
namespace Caps = Escape::Caps;

using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;

namespace {

// The widest frame the scanner takes and the longest, in inches.
constexpr float kWidestFrame = 12.25f;
constexpr float kLongestFrame = 40.0f;

// The device's own paper sizes.
constexpr TW_UINT16 kSizeLongPage = 0x8801;  // 12.25 x 17 inches
constexpr TW_UINT16 kSizeLongest = 0x8802;   // 12.25 x 40 inches

// "Scanner Out of Paper" among the status codes, and the flag bits of a status word.
constexpr DWORD kStatusOutOfPaper = 6;
constexpr DWORD kStatusFlags = 0x7F00;
// The still-image error of a scanner that does not answer.
constexpr HRESULT kNoAnswer = static_cast<HRESULT>(0x80210001u);

CTWAINOneValue Size(TW_UINT16 size) { return CTWAINOneValue(size, TWTY_UINT16); }

float Edge(const TW_FIX32& value) { return ::FIX32ToFloat(value); }

TW_UINT16 CurrentOf(const CTWAINEnumeration& list) {
  return static_cast<TW_UINT16>(list.GetCurrentValue().GetValue() & 0xFFFF);
}

// The position of `value` in `list`, or `fallback`'s when absent, or `last`'s.
TW_UINT32 PositionOf(const CTWAINEnumeration& list, TW_UINT16 value, TW_UINT16 fallback, TW_UINT16 last) {
  for (TW_UINT16 each : {value, fallback, last})
    if (list.Contains(Size(each))) return list.IndexOf(Size(each));
  return 0;
}

}  // namespace

// ---- the scanner's state ----------------------------------------------------------------------------

bool CPelmo4700DataSource::IsDeviceOnline() {
  TraceEntry("CPelmo4700DataSource::IsDeviceOnline");
  if (m_bScanRunning) return true;
  // The client is opened for the question only when it is not open already, and closed again.
  const bool openedHere = !m_Device.IsOpen();
  if (openedHere && FAILED(m_Device.Open())) return false;
  const bool answered = SUCCEEDED(m_Device.GetScannerStatus(2));
  const bool closed = !openedHere || SUCCEEDED(m_Device.Close());
  return answered && closed;
}

bool CPelmo4700DataSource::IsFeederLoaded() {
  TraceEntry("CPelmo4700DataSource::IsFeederLoaded");
  if (m_bScanRunning) return true;
  const bool openedHere = !m_Device.IsOpen();
  if (openedHere) {
    const HRESULT hr = m_Device.Open();
    if (FAILED(hr)) CORVANE_THROW_FAILURE(PelmoToTWAINerror(hr));
  }
  DWORD status = 0;
  const HRESULT asked = m_Device.GetScannerStatus(2, &status);
  const HRESULT closed = openedHere ? m_Device.Close() : S_OK;
  if (FAILED(asked)) CORVANE_THROW_FAILURE(PelmoToTWAINerror(asked));
  status &= ~kStatusFlags;
  if (status >= 0x8000) CORVANE_THROW_FAILURE(PelmoToTWAINerror(kNoAnswer));
  if (FAILED(closed)) CORVANE_THROW_FAILURE(PelmoToTWAINerror(closed));
  return status != kStatusOutOfPaper;
}

// Read only, as the framework's other state capabilities.
TW_UINT32 CPelmo4700DataSource::QuerySupportFeederLoaded() { return TWQC_GET | TWQC_GETDEFAULT | TWQC_GETCURRENT; }

bool CPelmo4700DataSource::IsPaperDetectable() {
  TraceEntry("CPelmo4700DataSource::IsPaperDetectable");
  return true;
}

TW_UINT32 CPelmo4700DataSource::QuerySupportPaperDetectable() { return TWQC_GET | TWQC_GETDEFAULT | TWQC_GETCURRENT; }

// A back camera makes the scanner a one-pass duplex scanner.
TW_UINT16 CPelmo4700DataSource::GetDuplex() {
  TraceEntry("CPelmo4700DataSource::GetDuplex");
  return (m_ScannerCaps[Caps::kDuplex] & 0x40) != 0 ? PelmoCaps::TWDX_1PASSDUPLEX : static_cast<TW_UINT16>(TWDX_NONE);
}

TW_UINT16 CPelmo4700DataSource::GetPelmo_PrnTimeDate() {
  TraceEntry("CPelmo4700DataSource::GetPelmo_PrnTimeDate");
  return Escape::Load<uint16_t>(m_ScannerCaps.data() + Caps::kImprintTimeDate);
}

// ---- the page sizes per window -------------------------------------------------------------------------

TW_FRAME CPelmo4700DataSource::GetCustomSupportedSizeFrame(TW_UINT16 size, TW_UINT16 units, float xResolution,
                                                           float yResolution) {
  TraceEntry("CPelmo4700DataSource::GetCustomSupportedSizeFrame", size);
  TW_FRAME inches{};
  if (size == kSizeLongPage)
    ::MakeFrame(inches, 0, 0, kWidestFrame, 17.0f);
  else if (size == kSizeLongest)
    ::MakeFrame(inches, 0, 0, kWidestFrame, kLongestFrame);
  else
    CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  TW_FRAME frame{};
  return ::ConvertFrameUnits(inches, frame, TWUN_INCHES, units, xResolution, yResolution);
}

bool CPelmo4700DataSource::AllocateISupportedSizes(TW_UINT32 count) {
  TraceEntry("CPelmo4700DataSource::AllocateISupportedSizes", count);
  if (!m_CapISupportedSizes.Allocate(count)) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
  return true;
}

void CPelmo4700DataSource::DeallocateISupportedSizes() {
  TraceEntry("CPelmo4700DataSource::DeallocateISupportedSizes");
  m_CapISupportedSizes.Deallocate();
}

// Every TWAIN size the scan area holds (extents as their getters give them), the device's two own
// sizes with the first of them current, then no size at all.
void CPelmo4700DataSource::InitISupportedSizes() {
  TraceEntry("CPelmo4700DataSource::InitISupportedSizes");
  DeallocateISupportedSizes();
  AllocateISupportedSizes(GetWindowCount());
  if (!m_CapISupportedSizes.Has(0)) return;
  CTWAINEnumeration& sizes = m_CapISupportedSizes.Default(0);
  sizes.RemoveAll();
  // The extents are kept in inches.
  const float minimumWidth = m_MinimumWidth, minimumHeight = m_MinimumHeight;
  const float physicalWidth = m_PhysicalWidth, physicalHeight = m_PhysicalHeight;
  for (TW_UINT16 size = 0; size <= 53; ++size) {
    const TW_FRAME frame = GetSupportedSizeFrame(size, TWUN_INCHES, 300.0f, 300.0f);
    const float width = Edge(frame.Right) - Edge(frame.Left), height = Edge(frame.Bottom) - Edge(frame.Top);
    if (minimumWidth <= width && width <= physicalWidth && minimumHeight <= height && height <= physicalHeight)
      sizes.AddValue(Size(size));
  }
  sizes.AddValue(Size(kSizeLongPage), true, true);
  sizes.AddValue(Size(kSizeLongest));
  sizes.AddValue(Size(TWSS_NONE));
  m_CapISupportedSizes.CopyToAll(0);
}

TW_UINT32 CPelmo4700DataSource::SizesWindow(TW_UINT32 window) {
  if (!m_CapISupportedSizes.Has(window)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return window;
}

CTWAINContainer CPelmo4700DataSource::GetAvailableISupportedSizes() {
  TraceEntry("CPelmo4700DataSource::GetAvailableISupportedSizes");
  return GetAvailableISupportedSizes(GetCurrentWndID());
}

CTWAINContainer CPelmo4700DataSource::GetAvailableISupportedSizes(TW_UINT32 window) {
  TraceEntry("CPelmo4700DataSource::GetAvailableISupportedSizes", window);
  return CTWAINContainer(m_CapISupportedSizes.Current(SizesWindow(window)));
}

TW_UINT16 CPelmo4700DataSource::GetCurrentISupportedSizes() {
  TraceEntry("CPelmo4700DataSource::GetCurrentISupportedSizes");
  return GetCurrentISupportedSizes(GetCurrentWndID());
}

TW_UINT16 CPelmo4700DataSource::GetCurrentISupportedSizes(TW_UINT32 window) {
  TraceEntry("CPelmo4700DataSource::GetCurrentISupportedSizes", window);
  return CurrentOf(m_CapISupportedSizes.Current(SizesWindow(window)));
}

// The size at the default position of the current window's current list.
TW_UINT16 CPelmo4700DataSource::GetDefaultISupportedSizes() {
  TraceEntry("CPelmo4700DataSource::GetDefaultISupportedSizes");
  const CTWAINEnumeration& sizes = m_CapISupportedSizes.Current(SizesWindow(GetCurrentWndID()));
  return static_cast<TW_UINT16>(sizes.GetDefaultValue().GetValue() & 0xFFFF);
}

void CPelmo4700DataSource::SetISupportedSizes(TW_UINT16 size) {
  TraceEntry("CPelmo4700DataSource::SetISupportedSizes", size);
  SetISupportedSizes(size, GetCurrentWndID());
}

void CPelmo4700DataSource::SetISupportedSizes(TW_UINT16 size, TW_UINT32 window) {
  TraceEntry("CPelmo4700DataSource::SetISupportedSizes", size, window);
  window = SizesWindow(FrontOf(window));
  CTWAINEnumeration& sizes = m_CapISupportedSizes.Current(window);
  const CTWAINEnumeration kept = sizes;
  if (!sizes.SelectOrAdd(Size(size), m_CapISupportedSizes.Default(window), true)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  if (size != TWSS_NONE) {
    // The page fits the scan area (window 0) or window 0's frame (every other window) upright
    // when its length does, turned when its length and its width do.
    TW_FRAME limit{};
    if (window == 0)
      ::MakeFrame(limit, 0, 0, kWidestFrame, kLongestFrame);
    else
      limit = m_CapIFrames.Current(FramesWindow(0)).GetCurrentValue().GetFrame();
    TW_FRAME portrait{}, landscape{};
    SupportedSizesToFrame(portrait, size, TWOR_PORTRAIT);
    SupportedSizesToFrame(landscape, size, TWOR_LANDSCAPE);
    const bool upright = Edge(portrait.Bottom) <= Edge(limit.Bottom);
    const bool turned = Edge(landscape.Bottom) <= Edge(limit.Bottom) && Edge(landscape.Right) <= kWidestFrame;
    // A page that fits in neither way is refused: the window would have no orientation left.
    if (!upright && !turned) {
      sizes = kept;
      CORVANE_THROW_FAILURE(TWCC_BADVALUE);
    }
    OfferOrientations(window, upright, turned);
    TW_FRAME frame{};
    SupportedSizesToFrame(frame, size, GetCurrentIOrientation(window));
    CTWAINEnumeration& frames = m_CapIFrames.Current(FramesWindow(window));
    frames.RemoveAll();
    frames.AddValue(CTWAINOneValue(frame), true, true);
  } else {
    OfferOrientations(window, true, false);
  }
  if (window == 0) FollowWindowZeroSize();
}

// The window's orientation lists become the orientations offered; the current one stays when it
// is still offered.
void CPelmo4700DataSource::OfferOrientations(TW_UINT32 window, bool portrait, bool landscape) {
  if (!m_CapIOrientation.Has(window)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  const CTWAINOneValue previous = m_CapIOrientation.Current(window).GetCurrentValue();
  CTWAINEnumeration& offered = m_CapIOrientation.Default(window);
  offered.RemoveAll();
  if (portrait) offered.AddValue(CTWAINOneValue(TWOR_PORTRAIT, TWTY_UINT16), true, true);
  if (landscape) offered.AddValue(CTWAINOneValue(TWOR_LANDSCAPE, TWTY_UINT16), !portrait, !portrait);
  if (offered.Contains(previous))
    offered.SetCurrentIndex(offered.IndexOf(previous));
  else
    offered.SetCurrentIndex(0);
  m_CapIOrientation.Current(window) = offered;
}

// Window 0's page size: its back side takes the same sizes and frames, and the sub-windows are cut
// to its frame.
void CPelmo4700DataSource::FollowWindowZeroSize() {
  if (IsDuplexOn() && m_CapISupportedSizes.Has(1) && m_CapIFrames.Has(1)) {
    m_CapISupportedSizes.Current(1) = m_CapISupportedSizes.Current(0);
    m_CapIFrames.Current(1) = m_CapIFrames.Current(0);
  }
  UpdateSubWindowsPaperSize();
}

void CPelmo4700DataSource::SetISupportedSizes(const CTWAINEnumeration& value) {
  TraceEntry("CPelmo4700DataSource::SetISupportedSizes");
  const TW_UINT32 window = SizesWindow(FrontOf(GetCurrentWndID()));
  CTWAINEnumeration& sizes = m_CapISupportedSizes.Current(window);
  const CTWAINEnumeration kept = sizes;
  const PelmoCaps::Outcome outcome = PelmoCaps::ConstrainList(
      sizes, [&](CTWAINEnumeration& list) { return list.Constrain(value, m_CapISupportedSizes.Default(window)); });
  if (outcome == PelmoCaps::kRefused) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  const TW_UINT16 size = CurrentOf(sizes);
  if (size != TWSS_NONE) {
    try {
      SetISupportedSizes(size);
    } catch (const Corvane::CTWAINFailureException&) {
      // A size that fits nowhere: the list the application gave is not taken either.
      m_CapISupportedSizes.Current(window) = kept;
      throw;
    }
  }
  if (window == 0) FollowWindowZeroSize();
  if (outcome == PelmoCaps::kAdjusted) CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
}

TW_UINT16 CPelmo4700DataSource::ResetISupportedSizes() {
  TraceEntry("CPelmo4700DataSource::ResetISupportedSizes");
  const TW_UINT32 window = SizesWindow(FrontOf(GetCurrentWndID()));
  m_CapISupportedSizes.Current(window) = m_CapISupportedSizes.Default(window);
  if (window == 0 && IsDuplexOn() && m_CapISupportedSizes.Has(1))
    m_CapISupportedSizes.Current(1) = m_CapISupportedSizes.Default(1);
  const TW_UINT16 size = CurrentOf(m_CapISupportedSizes.Current(window));
  if (size != TWSS_NONE) SetISupportedSizes(size);
  if (window == 0) UpdateSubWindowsPaperSize();
  return CurrentOf(m_CapISupportedSizes.Current(window));
}

// ---- what window 0 passes on to the sub-windows ---------------------------------------------------------

void CPelmo4700DataSource::UpdateSubWindowsPaperSize() {
  TraceEntry("CPelmo4700DataSource::UpdateSubWindowsPaperSize");
  if (!m_CapISupportedSizes.Has(0) || !m_CapIFrames.Has(0)) return;
  const TW_FRAME limit = m_CapIFrames.Current(0).GetCurrentValue().GetFrame();
  // The sizes no longer than window 0's frame: turned where the scanner takes them turned.
  const CTWAINEnumeration offered0 = m_CapISupportedSizes.Default(0);
  CTWAINEnumeration fitting;
  for (TW_UINT32 i = 0; i < offered0.GetSize(); ++i) {
    const TW_UINT16 size = static_cast<TW_UINT16>(offered0.GetAt(i).GetValue() & 0xFFFF);
    TW_FRAME frame{};
    SupportedSizesToFrame(frame, size, TWOR_LANDSCAPE);
    if (Edge(frame.Right) > kWidestFrame) SupportedSizesToFrame(frame, size, TWOR_PORTRAIT);
    if (Edge(frame.Bottom) <= Edge(limit.Bottom)) fitting.AddValue(Size(size));
  }
  fitting.AddValue(Size(TWSS_NONE));
  const TW_UINT16 default0 = CurrentOf(offered0);
  const TW_UINT16 current0 = CurrentOf(m_CapISupportedSizes.Current(0));
  const TW_UINT32 count = std::min(m_CapISupportedSizes.Count(), m_CapIFrames.Count());
  for (TW_UINT32 window = FirstSubWindow(); window < count; ++window) {
    CTWAINEnumeration& offered = m_CapISupportedSizes.Default(window);
    CTWAINEnumeration& sizes = m_CapISupportedSizes.Current(window);
    const TW_UINT16 ownDefault = CurrentOf(offered), ownCurrent = CurrentOf(sizes);
    TW_FRAME frame = m_CapIFrames.Current(window).GetCurrentValue().GetFrame();
    offered = fitting;
    offered.SetCurrentIndex(PositionOf(fitting, ownDefault, default0, TWSS_NONE));
    sizes = fitting;
    sizes.SetCurrentIndex(PositionOf(fitting, ownCurrent, current0, TWSS_NONE));
    const TW_UINT16 size = CurrentOf(sizes);
    if (size == TWSS_NONE) {
      // A frame of the window's own that runs past window 0's is cut to its length.
      if (Edge(frame.Bottom) > Edge(limit.Bottom)) {
        if (Edge(frame.Top) > Edge(limit.Bottom)) frame.Top = limit.Top;
        frame.Bottom = limit.Bottom;
      }
      CTWAINEnumeration& frames = m_CapIFrames.Current(window);
      frames.RemoveAll();
      frames.AddValue(CTWAINOneValue(frame), true, true);
    }
    SetISupportedSizes(size, window);
  }
}

void CPelmo4700DataSource::UpdateSubWindowsPixelType() {
  TraceEntry("CPelmo4700DataSource::UpdateSubWindowsPixelType");
  if (!m_CapIPixelType.Has(0)) return;
  const TW_UINT16 type0 = GetCurrentIPixelType(0);
  const CTWAINOneValue bw(TWPT_BW, TWTY_UINT16), own(type0, TWTY_UINT16);
  // Black and white where window 0's list of the same kind has it, and window 0's own type.
  const auto rebuild = [&](CTWAINEnumeration& list, const CTWAINEnumeration& window0) {
    const CTWAINOneValue current = list.GetCurrentValue(), defaultValue = list.GetDefaultValue();
    list.RemoveAll();
    if (window0.Contains(bw)) list.AddValue(bw);
    if (type0 != TWPT_BW) list.AddValue(own);
    list.SetCurrentIndex(list.Contains(current) ? list.IndexOf(current) : 0);
    list.SetDefaultIndex(list.Contains(defaultValue) ? list.IndexOf(defaultValue) : 0);
  };
  for (TW_UINT32 window = FirstSubWindow(); window < m_CapIPixelType.Count(); ++window) {
    rebuild(AvailableIPixelType(window), AvailableIPixelType(0));
    rebuild(ConstrainedIPixelType(window), ConstrainedIPixelType(0));
  }
}
