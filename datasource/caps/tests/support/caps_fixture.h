// What the capability family tests share: the device data source with the changes the tests
// make to it, one fixture on a data source opened through DS_Entry against the emulated scanner
// (with readers of each family's answer), and small helpers for lists, frames and failures.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "DataSource/CorvaneDataSource.h"
#include "Escape/EscapeRecords.h"
#include "Pelmo4700DSApp.h"
#include "Pelmo4700DataSource.h"
#include "caps_helpers.h"
#include "emulator/sense.h"
#include "fake_dsm.h"
#include "quenta_fixture.h"

namespace caps_test {

using PelmoCaps::Outcome;
namespace Caps = Escape::Caps;

inline CTWAINEnumeration List(std::vector<CTWAINOneValue> items, TW_UINT32 current = 0, TW_UINT32 defaultIndex = 0) {
  CTWAINEnumeration list;
  for (const auto& item : items) list.AddValue(item);
  list.SetCurrentIndex(current);
  list.SetDefaultIndex(defaultIndex);
  return list;
}

inline std::vector<int64_t> Values(const Corvane::CTWAINArray& list) {
  std::vector<int64_t> values;
  for (TW_UINT32 i = 0; i < list.GetSize(); ++i) values.push_back(list.GetAt(i).GetInteger());
  return values;
}

inline TW_UINT32 FailureCondition(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Corvane::CTWAINFailureException& failure) {
    return failure.GetConditionCode();
  }
  return 0;
}

constexpr int64_t kFix(int whole) { return static_cast<int64_t>(whole) * 65536; }
// A TW_FIX32 value as the container reads it: whole part times 65536 plus the fraction.
inline int64_t kFixOf(float value) { return static_cast<int64_t>(value * 65536.0f + 0.5f); }

inline TW_FRAME FrameOf(float left, float top, float right, float bottom) {
  TW_FRAME frame{};
  MakeFrame(frame, left, top, right, bottom);
  return frame;
}

inline double Inches(const TW_FIX32& value) { return value.Whole + value.Frac / 65536.0; }

// The four edges of a frame, for comparisons at a tolerance.
inline std::vector<double> Edges(const TW_FRAME& frame) {
  return {Inches(frame.Left), Inches(frame.Top), Inches(frame.Right), Inches(frame.Bottom)};
}

// What a generic application may send in MSG_SET: values of another item type are refused, not
// read as some other value; a frame without area is refused and the current frame kept; a frame

MATCHER_P(EdgesNear, expected, "") {
  const std::vector<double> actual = Edges(arg);
  for (size_t i = 0; i < 4; ++i)
    if (std::fabs(actual[i] - expected[i]) > 2e-3) return false;
  return true;
}

// The device data source, with a way to offer one more X resolution than the scanner has (every
// window's lists get it).
class TestSource : public CPelmo4700DataSource {
 public:
  void OfferXResolution(float dpi) {
    for (TW_UINT32 window = 0; window < m_CapIXResolution.Count(); ++window) {
      m_CapIXResolution.Default(window).AddValue(CTWAINOneValue(dpi));
      m_CapIXResolution.Current(window) = m_CapIXResolution.Default(window);
    }
  }
  const Corvane::CTWAINEnumeration& DefaultResolutions(TW_UINT32 window) { return m_CapIXResolution.Default(window); }
  // Every resolution bit set, and the lists built anew from them.
  void ScannerResolutions() {
    m_ScannerCaps[Caps::kResolutionsHigh] = 0x0F;
    m_ScannerCaps[Caps::kResolutionsLow] = 0xFF;
    InitIXResolution();
  }
  // Gives one camera side's filter arrays a value of their own.
  void SetSideFilter(TW_UINT32 side, TW_UINT16 filter) {
    m_CapIFilter[side].Default.RemoveAll();
    m_CapIFilter[side].Default.Add(CTWAINOneValue(filter, TWTY_UINT16));
    m_CapIFilter[side].Current = m_CapIFilter[side].Default;
  }
  // The printers and units that the device's own lists will offer.
  void OfferPrintersAndUnits() {
    m_PrinterDefault.RemoveAll();
    m_PrinterDefault.AddValue(CTWAINOneValue(TWPR_IMPRINTERTOPBEFORE, TWTY_UINT16), true, true);
    m_PrinterDefault.AddValue(CTWAINOneValue(PelmoCaps::TWPR_IMPRINTERBOTTOMAFTER, TWTY_UINT16));
    m_Printer = m_PrinterDefault;
    m_UnitsDefault.RemoveAll();
    m_UnitsDefault.AddValue(CTWAINOneValue(TWUN_INCHES, TWTY_UINT16), true, true);
    m_UnitsDefault.AddValue(CTWAINOneValue(TWUN_MILLIMETERS, TWTY_UINT16));
    m_Units = m_UnitsDefault;
  }
  // Printers 0 and 3 can be switched on and off, and are on.
  void OfferPrinterSwitches() {
    for (int printer : {0, 3}) {
      m_PrinterEnabledDefault[printer].RemoveAll();
      m_PrinterEnabledDefault[printer].AddValue(CTWAINOneValue(0u, TWTY_BOOL));
      m_PrinterEnabledDefault[printer].AddValue(CTWAINOneValue(1u, TWTY_BOOL), true, true);
      m_PrinterEnabled[printer] = m_PrinterEnabledDefault[printer];
    }
  }
  // A current printer and camera side that no family holds (the lists never offer them).
  void ForceOutsideIndexes() {
    m_Printer.RemoveAll();
    m_Printer.AddValue(CTWAINOneValue(8u, TWTY_UINT16), true, true);
    m_CapCameraSide.Current.RemoveAll();
    m_CapCameraSide.Current.AddValue(CTWAINOneValue(3u, TWTY_UINT16), true, true);
  }
  // A colour scanner with JPEG: the pixel-type and compression lists built anew, and JFIF files
  // among the file formats.
  void OfferColourAndJpeg() {
    m_ScannerCaps[Caps::kColour] |= 0x80;
    m_ScannerCaps[Caps::kJpeg] |= 0x20;
    InitIPixelType();
    InitICompression();
    const CTWAINOneValue jfif(TWFF_JFIF, TWTY_UINT16);
    if (!m_ImageFileFormatDefault.Contains(jfif)) m_ImageFileFormatDefault.AddValue(jfif);
    m_ImageFileFormat = m_ImageFileFormatDefault;
  }
  // Changes one byte of the scanner's capability block.
  void SetScannerCap(size_t byte, BYTE value) { m_ScannerCaps[byte] = value; }
  // The side the page in hand comes from (1 front, 2 back).
  void SetPageSide(TW_UINT32 side) { m_PageSide = side; }
  // The front profile's size field claims more than its block holds.
  void OverstateFrontProfile() {
    BYTE* block = static_cast<BYTE*>(m_hFrontIcc);
    Escape::Store<uint32_t>(block + 3, Escape::Load<uint32_t>(block + 3) + 1000);
  }
  // A window's current frame, in inches, with nothing following it.
  void SetWindowFrameInches(TW_UINT32 window, const TW_FRAME& frame) {
    m_CapIFrames.Current(window).RemoveAll();
    m_CapIFrames.Current(window).AddValue(CTWAINOneValue(frame), true, true);
  }
  // Counts the scan-mode refreshes and the moves of the application's values into the windows.
  void RefreshScanMode() override {
    ++refreshes;
    CPelmo4700DataSource::RefreshScanMode();
  }
  void TrnasferAPItoUImode() override {
    ++transfers;
    CPelmo4700DataSource::TrnasferAPItoUImode();
  }
  int refreshes = 0;
  int transfers = 0;
  // The sensors in use, as the multifeed rules would leave them.
  void UseSensors(std::initializer_list<TW_UINT8> sensors) {
    m_CapPelmo_MFDSensorEnable.Current.RemoveAll();
    for (TW_UINT8 sensor : sensors) m_CapPelmo_MFDSensorEnable.Current.Add(CTWAINOneValue(sensor, TWTY_UINT8));
  }
};

class CapsFixture : public quenta_test::SourceFixture<TestSource> {
 protected:
  void SetUp() override {
    Make();
    ASSERT_EQ(OpenDS(), TWRC_SUCCESS) << Condition();
    windows_ = source_->GetWindowCount();
    ASSERT_GE(windows_, 2u);
  }
  void TearDown() override { PelmoCaps::SetAllocator(nullptr); }
  // A message that answers a container; the return code goes to `rc`.
  CTWAINContainer Ask(TW_UINT16 msg, TW_UINT16 cap, TW_UINT16* rc = nullptr) {
    TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
    TW_UINT16 result = Call(DG_CONTROL, DAT_CAPABILITY, msg, &capability);
    if (rc != nullptr) *rc = result;
    if (result != TWRC_SUCCESS) {
      if (rc == nullptr) ADD_FAILURE() << "capability " << cap << " message " << msg << " condition " << Condition();
      return CTWAINContainer();
    }
    CTWAINContainer answer(capability);
    DSMFree(capability.hContainer);
    return answer;
  }
  TW_UINT16 Set(TW_UINT16 cap, const CTWAINContainer& value) {
    return SendSet(cap, value, [this](auto... message) { return Call(message...); });
  }
  TW_UINT16 SetOne(TW_UINT16 cap, const CTWAINOneValue& value) { return Set(cap, CTWAINContainer(value)); }
  int64_t Current(TW_UINT16 cap) { return Ask(MSG_GETCURRENT, cap).GetOneValue().GetInteger(); }
  int64_t Default(TW_UINT16 cap) { return Ask(MSG_GETDEFAULT, cap).GetOneValue().GetInteger(); }

  // Windows.
  TW_UINT8 WindowId(TW_UINT32 window) { return source_->Window(window).number; }
  TW_UINT32 AdvWndIndex() {
    return CTWAINContainer(source_->GetAvailablePelmo_AdvWndID()).GetEnumeration().GetCurrentIndex();
  }
  // Resolutions.
  std::vector<int64_t> Dpi(TW_UINT32 window) {
    return Values(CTWAINContainer(source_->GetAvailableIXResolutionDPI(window)).GetEnumeration());
  }
  std::vector<int64_t> DefaultDpi(TW_UINT32 window) { return Values(source_->DefaultResolutions(window)); }
  // Frames.
  TW_FRAME CurrentInches(TW_UINT32 window) {
    return CTWAINContainer(source_->GetAvailableIFramesInches(window)).GetEnumeration().GetCurrentValue().GetFrame();
  }
  std::vector<std::vector<double>> ListInches(TW_UINT32 window) {
    std::vector<std::vector<double>> frames;
    const CTWAINEnumeration list = CTWAINContainer(source_->GetAvailableIFramesInches(window)).GetEnumeration();
    for (TW_UINT32 i = 0; i < list.GetSize(); ++i) frames.push_back(Edges(list.GetAt(i).GetFrame()));
    return frames;
  }
  TW_FRAME CurrentFrame() { return Ask(MSG_GETCURRENT, ICAP_FRAMES).GetOneValue().GetFrame(); }
  float PhysicalWidth() { return source_->ConvertFromCurrentUnitsX(source_->GetIPhysicalWidth(), TWUN_INCHES); }
  // Page sizes.
  std::vector<int64_t> Orientations(TW_UINT32 window) {
    return Values(CTWAINContainer(source_->GetAvailableIOrientation(window)).GetEnumeration());
  }
  std::vector<int64_t> Sizes(TW_UINT32 window) {
    return Values(CTWAINContainer(source_->GetAvailableISupportedSizes(window)).GetEnumeration());
  }
  bool Offers(TW_UINT32 window, TW_UINT16 size) {
    const std::vector<int64_t> sizes = Sizes(window);
    return std::find(sizes.begin(), sizes.end(), size) != sizes.end();
  }

  TW_UINT32 windows_ = 0;
};

}  // namespace caps_test
