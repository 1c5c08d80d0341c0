// The stored configuration: round trips through the registry and the custom data for every key
// pattern, the registry's value names and types, and the load's refusals and edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "DataSource/CorvaneDataSource.h"
#include "DataSource/CorvaneStorage.h"
#include "Pelmo4700DSApp.h"
#include "Pelmo4700DataSource.h"
#include "PelmoCustomCaps.h"
#include "PelmoForwarding.h"
#include "fake_dsm.h"
#include "quenta_fixture.h"

namespace {

using Corvane::CTWAINArray;
using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINMemoryStorage;
using Corvane::CTWAINOneValue;
using Corvane::CTWAINRange;

class ConfigSource : public CPelmo4700DataSource {
 public:
  // The device's full list names the duplex and the printer among the supported capabilities.
  void InitSupportedCaps(CTWAINArray& list) override {
    CPelmo4700DataSource::InitSupportedCaps(list);
    for (TW_UINT16 id : {CAP_DUPLEX, CAP_PRINTER})
      if (!list.Contains(CTWAINOneValue(id, TWTY_UINT16))) list.Add(CTWAINOneValue(id, TWTY_UINT16));
  }
  // The two imprinters and both units offered.
  void OfferPrintersAndUnits() {
    m_PrinterDefault.RemoveAll();
    m_PrinterDefault.AddValue(CTWAINOneValue(TWPR_IMPRINTERTOPBEFORE, TWTY_UINT16), true, true);
    m_PrinterDefault.AddValue(CTWAINOneValue(PelmoCaps::TWPR_IMPRINTERBOTTOMAFTER, TWTY_UINT16));
    m_Printer = m_PrinterDefault;
    m_UnitsDefault.RemoveAll();
    m_UnitsDefault.AddValue(CTWAINOneValue(TWUN_INCHES, TWTY_UINT16), true, true);
    m_UnitsDefault.AddValue(CTWAINOneValue(TWUN_MILLIMETERS, TWTY_UINT16));
    m_Units = m_UnitsDefault;
    for (int p = 0; p < Corvane::kPrinterCount; ++p) {
      m_PrinterEnabledDefault[p].RemoveAll();
      m_PrinterEnabledDefault[p].AddValue(CTWAINOneValue(0u, TWTY_BOOL), true, true);
      m_PrinterEnabledDefault[p].AddValue(CTWAINOneValue(1u, TWTY_BOOL));
      m_PrinterEnabled[p] = m_PrinterEnabledDefault[p];
    }
  }
  // `count` frames, each a little larger than the one before, in inches.
  void UseFrames(TW_UINT32 count) {
    m_Frames.RemoveAll();
    for (TW_UINT32 j = 0; j < count; ++j) {
      TW_FRAME frame;
      MakeFrame(frame, 0.25f * j, 0.5f + 0.125f * j, 4.0f + 0.5f * j, 5.75f + 0.25f * j);
      m_Frames.AddValue(CTWAINOneValue(frame), j == 0, j == 0);
    }
  }
  const CTWAINEnumeration& Frames() const { return m_Frames; }
  BYTE* BackMirror() { return m_pBackMirror.get(); }
  void UseSensors(std::initializer_list<TW_UINT8> sensors) {
    m_CapPelmo_MFDSensorEnable.Current.RemoveAll();
    for (TW_UINT8 sensor : sensors) m_CapPelmo_MFDSensorEnable.Current.Add(CTWAINOneValue(sensor, TWTY_UINT8));
  }
  void SetScannerCap(size_t byte, BYTE value) { m_ScannerCaps[byte] = value; }
  TW_HANDLE& Snapshot() { return m_hSnapshot; }
  // The current pixel type of a window's lists.
  TW_UINT32 PixelType(TW_UINT32 window) { return m_CapIPixelType.Current(window).GetCurrentValue().GetValue(); }
  TW_UINT32 JpegPixelType(TW_UINT32 window) {
    return m_CapIPixelTypeJFIF.Current(window).GetCurrentValue().GetValue();
  }
  float Gamma(TW_UINT32 index) { return m_CapIGamma[index]; }
};

// Another member of a list than `current`, or `current` when the list has no other.
template <class T>
T Other(const CTWAINContainer& offered, T current) {
  if (offered.GetKind() == TWON_RANGE) {
    const CTWAINRange range = offered.GetRange();
    const T low = PelmoCaps::Item<T>::Read(range.GetMinValue()), high = PelmoCaps::Item<T>::Read(range.GetMaxValue());
    return current == high ? low : high;
  }
  const CTWAINEnumeration list = offered.GetEnumeration();
  for (TW_UINT32 i = 0; i < list.GetSize(); ++i) {
    const T value = PelmoCaps::Item<T>::Read(list.GetAt(i));
    if (!(value == current)) return value;
  }
  return current;
}

std::string Text(float value) { return std::to_string(value); }
std::string Text(int64_t value) { return std::to_string(value); }
template <class F>
std::string Guard(F read) {
  try {
    return read();
  } catch (...) {
    return "(refused)";
  }
}

// One stored setting: how a test changes it and how it reads it.
struct Probe {
  std::string name;
  std::function<void(ConfigSource&)> change;
  std::function<std::string(ConfigSource&)> read;
};

// Reads or sets a per-side or per-printer family through the current side or printer, which is
// put back afterwards.
template <class F>
auto OnSide(ConfigSource& s, TW_UINT16 side, F body) {
  const TW_UINT16 kept = s.GetCurrentCameraSide();
  s.SetCameraSide(side);
  auto result = body();
  s.SetCameraSide(kept);
  return result;
}
template <class F>
auto OnPrinter(ConfigSource& s, TW_UINT16 printer, F body) {
  const TW_UINT16 kept = s.GetCurrentPrinter();
  s.SetPrinter(printer);
  auto result = body();
  s.SetPrinter(kept);
  return result;
}

#define NUM(expr) Text(static_cast<int64_t>(expr))
#define PROBE_SINGLE(X, T)                                                                         \
  probes.push_back({#X, [](ConfigSource& s) { s.Set##X(Other<T>(s.GetAvailable##X(), s.GetCurrent##X())); }, \
                    [](ConfigSource& s) { return NUM(s.GetCurrent##X()); }});
#define PROBE_WINDOW(X, T) PROBE_WINDOW_AS(X, Set##X, T)
#define PROBE_WINDOW_AS(X, Set, T)                                                                 \
  for (TW_UINT32 w = 0; w < windows; ++w)                                                          \
    probes.push_back({#X + std::to_string(w),                                                      \
                      [w](ConfigSource& s) { s.Set(Other<T>(s.GetAvailable##X(w), s.GetCurrent##X(w)), w); }, \
                      [w](ConfigSource& s) { return NUM(s.GetCurrent##X(w)); }});
#define PROBE_SIDE(X, T)                                                                           \
  for (TW_UINT16 side : {1, 2})                                                                    \
    probes.push_back({#X + std::to_string(side),                                                   \
                      [side](ConfigSource& s) {                                                    \
                        OnSide(s, side, [&] { s.Set##X(Other<T>(s.GetAvailable##X(), s.GetCurrent##X())); return 0; }); \
                      },                                                                           \
                      [side](ConfigSource& s) { return OnSide(s, side, [&] { return Text(s.GetCurrent##X() * 1.0f); }); }});
#define PROBE_PRINTER(X, T)                                                                        \
  for (TW_UINT16 printer : {0, 3})                                                                 \
    probes.push_back({#X + std::to_string(printer),                                                \
                      [printer](ConfigSource& s) {                                                 \
                        OnPrinter(s, printer, [&] { s.Set##X(Other<T>(s.GetAvailable##X(), s.GetCurrent##X())); return 0; }); \
                      },                                                                           \
                      [printer](ConfigSource& s) { return Text(s.GetCurrent##X(static_cast<TW_UINT8>(printer)) * 1.0f); }});

// Every key pattern of the configuration that this scanner offers a second value for.
std::vector<Probe> Probes(ConfigSource& source, bool memory) {
  std::vector<Probe> probes;
  const TW_UINT32 windows = source.GetWindowCount();
  PROBE_SINGLE(DuplexEnabled, bool)
  probes.push_back({"capPrinterString",
                    [](ConfigSource& s) {
                      PelmoForward::SetPrinterString(s, "TOP-%05d", 0);
                      PelmoForward::SetPrinterString(s, "BACK", 3);
                    },
                    [](ConfigSource& s) {
                      std::string top, bottom;
                      s.GetCurrentPrinterString(0, top);
                      s.GetCurrentPrinterString(3, bottom);
                      return top + "|" + bottom;
                    }});
  PROBE_WINDOW(IAutoBright, bool)
  PROBE_WINDOW(IAutomaticDeskew, bool)
  for (TW_UINT32 index = 0; index < windows * 3; ++index) {
    probes.push_back({"icapBrightness" + std::to_string(index),
                      [index](ConfigSource& s) { s.SetIBrightness(10.0f * (index + 1), index); },
                      [index](ConfigSource& s) { return Text(s.GetCurrentIBrightness(index)); }});
    probes.push_back({"icapContrast" + std::to_string(index),
                      [index](ConfigSource& s) { s.SetIContrast(-5.0f * (index + 1), index); },
                      [index](ConfigSource& s) { return Text(s.GetCurrentIContrast(index)); }});
    probes.push_back({"icapGamma" + std::to_string(index),
                      [index](ConfigSource& s) { s.SetIGamma(1.0f + 0.25f * (index + 1), index); },
                      [index](ConfigSource& s) { return Text(s.Gamma(index)); }});
  }
  probes.push_back({"icapFrames", [](ConfigSource& s) { s.UseFrames(7); },
                    [](ConfigSource& s) {
                      std::string text = NUM(s.Frames().GetCurrentIndex()) + ":";
                      for (TW_UINT32 j = 0; j < s.Frames().GetSize(); ++j) {
                        const TW_FRAME f = s.Frames().GetAt(j).GetFrame();
                        text += Text(FIX32ToFloat(f.Left)) + "," + Text(FIX32ToFloat(f.Top)) + "," +
                                Text(FIX32ToFloat(f.Right)) + "," + Text(FIX32ToFloat(f.Bottom)) + ";";
                      }
                      return text;
                    }});
  probes.push_back({"icapJPEGQuality", [](ConfigSource& s) { s.SetIJPEGQuality(43); },
                    [](ConfigSource& s) { return NUM(s.GetCurrentIJPEGQuality()); }});
  PROBE_WINDOW_AS(IOrientation, SetIOrientation_base, TW_UINT16)
  for (TW_UINT32 w = 0; w < windows; ++w) {
    probes.push_back({"icapPixelType" + std::to_string(w), [w](ConfigSource& s) { s.SetIPixelType(TWPT_GRAY, w); },
                      [w](ConfigSource& s) { return NUM(s.PixelType(w)) + "/" + NUM(s.JpegPixelType(w)); }});
    probes.push_back({"icapEqualFrontBack" + std::to_string(w), [w](ConfigSource& s) { s.BackMirror()[w] = 1; },
                      [w](ConfigSource& s) { return NUM(s.BackMirror()[w]); }});
  }
  probes.push_back({"icapXResolution", [](ConfigSource& s) { s.SetIXResolutionDPI(200.0f, 0); },
                    [](ConfigSource& s) { return Text(s.GetCurrentIXResolutionDPI(0)); }});
  PROBE_WINDOW(Pelmo_ACDcontent, TW_UINT8)
  PROBE_WINDOW(Pelmo_ACDsmallObj, TW_UINT8)
  PROBE_WINDOW(Pelmo_ACD_SmallObjEnable, bool)
  PROBE_WINDOW(Pelmo_ACDsuppress, TW_UINT8)
  PROBE_WINDOW(Pelmo_ACD_SuppressEnable, bool)
  PROBE_WINDOW(Pelmo_BkgSat, TW_UINT8)
  PROBE_WINDOW(Pelmo_BkgSatMode, TW_UINT8)
  PROBE_WINDOW(Pelmo_BkgSnapToWhite, bool)
  PROBE_SIDE(Pelmo_CamBrightness, TW_UINT8)
  PROBE_SIDE(Pelmo_CamContrast, TW_UINT8)
  PROBE_SIDE(Pelmo_CamGamma, float)
  PROBE_SINGLE(Pelmo_CamMode, TW_UINT8)
  PROBE_SINGLE(Pelmo_MFDaction, TW_UINT8)
  PROBE_SINGLE(Pelmo_MFDignoreBySize_inches, float)
  probes.push_back({"PELMO_CAP_MFD_SENSOR_ENABLE", [](ConfigSource& s) { s.UseSensors({0, 2}); },
                    [](ConfigSource& s) {
                      std::string text;
                      const CTWAINArray current = s.GetCurrentPelmo_MFDSensorEnable();
                      for (TW_UINT32 i = 0; i < current.GetSize(); ++i) text += NUM(current.GetAt(i).GetValue()) + ",";
                      return text;
                    }});
  PROBE_SINGLE(Pelmo_DocHighSkew, bool)
  PROBE_SINGLE(Pelmo_DocIgnoreHole_inches, float)
  PROBE_SINGLE(Pelmo_DocMode, TW_UINT8)
  PROBE_PRINTER(Pelmo_PrnCntEnable, bool)
  PROBE_PRINTER(Pelmo_PrnCntMaxDig, TW_UINT8)
  PROBE_PRINTER(Pelmo_PrnCntStep, TW_UINT8)
  PROBE_PRINTER(Pelmo_PrnFont, TW_UINT8)
  PROBE_PRINTER(Pelmo_PrnRot, TW_UINT16)
  PROBE_PRINTER(Pelmo_PrnSize, TW_UINT8)
  PROBE_PRINTER(Pelmo_PrnSpace, TW_UINT8)
  PROBE_PRINTER(Pelmo_PrnVoffset_inches, float)
  PROBE_WINDOW(Pelmo_ACD_Enable, bool)
  PROBE_SINGLE(Pelmo_JpegSubSampling, TW_UINT8)
  PROBE_SINGLE(Pelmo_HandleScannerErrors, bool)
  PROBE_SINGLE(Pelmo_HandleOutOfPaper, bool)
  PROBE_SINGLE(Pelmo_DarkDocDetEnable, bool)
  PROBE_SINGLE(Pelmo_DarkDocDetSens, TW_UINT8)
  if (!memory) return probes;
  probes.push_back({"icapFilter", [](ConfigSource& s) { s.SetIFilter(PelmoCaps::TWFT_GREEN, 1); s.SetIFilter(PelmoCaps::TWFT_BLUE, 2); },
                    [](ConfigSource& s) {
                      return NUM(s.GetCurrentIFilter(1).GetArray().GetAt(0).GetValue()) + "/" +
                             NUM(s.GetCurrentIFilter(2).GetArray().GetAt(0).GetValue());
                    }});
  PROBE_SINGLE(OverScan, TW_UINT16)
  for (TW_UINT8 side : {1, 2})
    probes.push_back({"PELMO_CAP_CAM_NEGATIVE" + std::to_string(side),
                      [side](ConfigSource& s) {
                        OnSide(s, side, [&] { s.SetPelmo_CamInverse(!s.GetCurrentPelmo_CamInverse()); return 0; });
                      },
                      [side](ConfigSource& s) { return NUM(s.GetCurrentPelmo_CamInverse(side)); }});
  probes.push_back({"capPrinterEnabledIndex",
                    [](ConfigSource& s) {
                      PelmoForward::SetPrinterEnabled(s, true, 3);
                      PelmoForward::SetPrinterIndex(s, 41, 0);
                      PelmoForward::SetPrinterIndex(s, 9000, 3);
                    },
                    [](ConfigSource& s) {
                      return NUM(s.GetCurrentPrinterEnabled(0)) + NUM(s.GetCurrentPrinterEnabled(3)) + "/" +
                             OnPrinter(s, 0, [&] { return NUM(s.GetCurrentPrinterIndex()); }) + "/" +
                             OnPrinter(s, 3, [&] { return NUM(s.GetCurrentPrinterIndex()); });
                    }});
  PROBE_WINDOW(Pelmo_ACD_BWwindow, TW_UINT8)
  PROBE_WINDOW(Pelmo_CropHeight, bool)
  PROBE_WINDOW(Pelmo_CropWidth, bool)
  PROBE_WINDOW(Pelmo_Inverse, bool)
  PROBE_WINDOW(Pelmo_AdvWndEnable, bool)
  PROBE_SINGLE(ICCProfile, TW_UINT16)
  PROBE_SINGLE(Pelmo_CamBrightnessEnable, bool)
  PROBE_SINGLE(Pelmo_CamContrastEnable, bool)
  PROBE_SINGLE(Pelmo_DocVeryLong, bool)
  probes.push_back({"PELMO_CAP_ENABLE_ADVANCED_FRAMES", [](ConfigSource& s) { s.SetPelmo_EnableAdvancedFrames_base(true); },
                    [](ConfigSource& s) { return NUM(s.GetCurrentPelmo_EnableAdvancedFrames()); }});
  return probes;
}

class Configuration : public quenta_test::SourceFixture<ConfigSource> {
 protected:
  void Open(const emulator::ScannerConfig& config = {}) {
    Make(config);
    ASSERT_EQ(OpenDS(), TWRC_SUCCESS) << Condition();
    Prepare();
  }
  // What the device's imprinter and units lists, and a vertical imprint offset, offer.
  void Prepare() {
    source_->OfferPrintersAndUnits();
    source_->SetScannerCap(184, 0x80);
    source_->SetScannerCap(186, 2400 & 0xFF);
    source_->SetScannerCap(187, 2400 >> 8);
    source_->InitPelmo_PrnVoffset();
  }
  void TearDown() override { EXPECT_EQ(dsm_.LiveAllocations(), 0u); }
  // The custom data through DS_Entry; the caller frees it.
  TW_CUSTOMDSDATA Take() {
    TW_CUSTOMDSDATA data{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &data), TWRC_SUCCESS) << Condition();
    return data;
  }
  TW_UINT16 Give(TW_CUSTOMDSDATA& data) { return Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &data); }
  // Changes every probe, returns what each reads afterwards.
  std::vector<std::string> ChangeAll(const std::vector<Probe>& probes) {
    std::vector<std::string> values;
    for (const Probe& probe : probes) {
      try {
        probe.change(*source_);
      } catch (const Corvane::CTWAINException&) {
      }
      values.push_back(Guard([&] { return probe.read(*source_); }));
    }
    return values;
  }
  void ExpectValues(const std::vector<Probe>& probes, const std::vector<std::string>& expected) {
    for (size_t i = 0; i < probes.size(); ++i)
      EXPECT_EQ(Guard([&] { return probes[i].read(*source_); }), expected[i]) << probes[i].name;
  }
  // How many probes read otherwise than `values`.
  size_t Differing(const std::vector<Probe>& probes, const std::vector<std::string>& values) {
    size_t n = 0;
    for (size_t i = 0; i < probes.size(); ++i) n += Guard([&] { return probes[i].read(*source_); }) != values[i];
    return n;
  }
};

TEST_F(Configuration, CustomDataRoundTripOfEveryKeyPattern) {
  for (TW_UINT16 units : {TWUN_INCHES, TWUN_MILLIMETERS}) {
    SCOPED_TRACE(units);
    Open();
    const std::vector<Probe> probes = Probes(*source_, true);
    const std::vector<std::string> changed = ChangeAll(probes);
    source_->SetIUnits(units);
    TW_CUSTOMDSDATA data = Take();
    // Back to the defaults, then the custom data restores every setting.
    source_->InitConfiguration();
    Prepare();
    EXPECT_GT(Differing(probes, changed), probes.size() / 2);
    EXPECT_EQ(Give(data), TWRC_SUCCESS) << Condition();
    DSMFree(data.hData);
    ExpectValues(probes, changed);
    EXPECT_EQ(source_->GetCurrentIUnits(), units);
  }
}

TEST_F(Configuration, RegistryRoundTripOfTheCoreEntries) {
  Open();
  const std::vector<Probe> probes = Probes(*source_, false);
  const std::vector<std::string> changed = ChangeAll(probes);
  source_->SetIUnits(TWUN_MILLIMETERS);
  {
    Corvane::CTWAINRegistry registry(source_->GetRegistryRoot());
    registry.Open(source_->GetRegistryPath());
    source_->SaveConfiguration(registry);
  }
  source_->InitConfiguration();
  Prepare();
  {
    Corvane::CTWAINRegistry registry(source_->GetRegistryRoot());
    registry.Open(source_->GetRegistryPath());
    source_->LoadConfiguration(registry);
  }
  ExpectValues(probes, changed);
  EXPECT_EQ(source_->GetCurrentIUnits(), TWUN_MILLIMETERS);
}

}  // namespace
