// The stored configuration: round trips through the registry and the custom data for every key
// pattern, the registry's value names and types, and the load's refusals and edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <limits>
#include <string>
#include <vector>

#include "DataSource/CorvaneDataSource.h"
#include "DataSource/CorvaneStorage.h"
#include "Pelmo4700DSApp.h"
#include "Pelmo4700DataSource.h"
#include "PelmoCustomCaps.h"
#include "fake_dsm.h"
#include "quenta_fixture.h"

namespace {

using Corvane::CTWAINArray;
using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINMemoryStorage;
using Corvane::CTWAINOneValue;
using Corvane::CTWAINRange;
namespace Caps = Escape::Caps;

class ConfigSource : public CPelmo4700DataSource {
 public:
  // The round trip of every key sets switches no application would combine (advanced frames on
  // with seven frames per window); the scan mode stays where it is, so that the change of mode
  // the load would derive does not cut the frame lists the test compares.
  bool holdScanMode = false;
  void RefreshScanMode() override {
    if (!holdScanMode) CPelmo4700DataSource::RefreshScanMode();
  }
  // The device's full list names the printer among the supported capabilities.
  void InitSupportedCaps(CTWAINArray& list) override {
    CPelmo4700DataSource::InitSupportedCaps(list);
    if (!list.Contains(CTWAINOneValue(CAP_PRINTER, TWTY_UINT16))) list.Add(CTWAINOneValue(CAP_PRINTER, TWTY_UINT16));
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
  // `count` frames in every window, each a little larger than the one before, in inches.
  void UseFrames(TW_UINT32 count) {
    for (TW_UINT32 w = 0; w < m_CapIFrames.Count(); ++w) {
      CTWAINEnumeration& frames = m_CapIFrames.Current(w);
      frames.RemoveAll();
      for (TW_UINT32 j = 0; j < count; ++j) {
        TW_FRAME frame;
        MakeFrame(frame, 0.25f * j, 0.5f + 0.125f * j, 4.0f + 0.5f * j, 5.75f + 0.25f * j);
        frames.AddValue(CTWAINOneValue(frame), j == 0, j == 0);
      }
    }
  }
  // Window 0's frames.
  const CTWAINEnumeration& Frames() { return m_CapIFrames.Current(0); }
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
                      s.SetPrinterString("TOP-%05d", 0);
                      s.SetPrinterString("BACK", 3);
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
                      s.SetPrinterEnabled(true, 3);
                      s.SetPrinterIndex(41, 0);
                      s.SetPrinterIndex(9000, 3);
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
    // Both imprinters in the scanner's block, so that their re-initialisers offer them.
    source_->SetScannerCap(Caps::kImprinters, static_cast<BYTE>(source_->GetScannerCaps()[Caps::kImprinters] | 0x90));
    source_->OfferPrintersAndUnits();
    source_->SetScannerCap(Caps::kImprintOffset, 0x80);
    source_->SetScannerCap(Caps::kImprintOffsetMax, 2400 & 0xFF);
    source_->SetScannerCap(Caps::kImprintOffsetMax + 1, 2400 >> 8);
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
    source_->holdScanMode = true;
    // Seven frames in window 2: its frame 6's right edge shares its record key with the top
    // printer's text, and both come back.
    ASSERT_GE(source_->GetWindowCount(), 3u);
    ASSERT_EQ(CTWAINMemoryStorage::RecordKey("icapFrames_2_6.right", ICAP_FRAMES),
              CTWAINMemoryStorage::RecordKey("capPrinterStringTop", CAP_PRINTERSTRING));
    const std::vector<Probe> probes = Probes(*source_, true);
    const std::vector<std::string> changed = ChangeAll(probes);
    ASSERT_EQ(source_->Frames().GetSize(), 7u);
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

// The registry key of the data source's configuration.
struct ConfigKey {
  explicit ConfigKey(ConfigSource& source) {
    EXPECT_EQ(RegOpenKeyExA(source.GetRegistryRoot(), source.GetRegistryPath().c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
  }
  ~ConfigKey() { RegCloseKey(key); }
  HKEY key = nullptr;
};

void SaveToRegistry(ConfigSource& source) {
  Corvane::CTWAINRegistry registry(source.GetRegistryRoot());
  registry.Open(source.GetRegistryPath());
  source.SaveConfiguration(registry);
}

// The load's exception, or none.
std::string LoadFromRegistry(ConfigSource& source) {
  try {
    Corvane::CTWAINRegistry registry(source.GetRegistryRoot());
    registry.Open(source.GetRegistryPath());
    source.LoadConfiguration(registry);
    return "";
  } catch (const Corvane::CTWAINStorageException&) {
    return "storage";
  } catch (const Corvane::CTWAINOperationException& e) {
    return "condition " + std::to_string(e.GetConditionCode());
  }
}

TEST_F(Configuration, RegistryHoldsTheCoreEntriesWithTheirTypes) {
  Open();
  source_->UseFrames(2);
  SaveToRegistry(*source_);
  ConfigKey config(*source_);
  std::map<std::string, std::pair<DWORD, DWORD>> values;  // name -> type, size
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD nameSize = sizeof name, type = 0, size = 0;
    if (RegEnumValueA(config.key, i, name, &nameSize, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    values[name] = {type, size};
  }
  const TW_UINT32 windows = source_->GetWindowCount();
  // The core entries only: "MaxWindows" and the supported single ones, the printers' and sides'
  // pairs, per window, per window and pixel type, two frames per window, the sensors.
  size_t singles = 1;
  for (TW_UINT32 cap : std::initializer_list<TW_UINT32>{CAP_DUPLEX, CAP_AUTOFEED, CAP_DUPLEXENABLED, CAP_PRINTER, ICAP_IMAGEFILEFORMAT, ICAP_JPEGQUALITY,
                        ICAP_UNITS, 0x8816, 0x880E, 0x8810, 0x8814, 0x8811, 0x8812, 0x8829, 0x882A, 0x882B, 0x882C, 0x882D})
    singles += source_->IsCapSupported(cap) ? 1 : 0;
  const size_t sensors = source_->GetDefaultPelmo_MFDSensorEnable().GetSize();
  EXPECT_EQ(values.size(), singles + 2 * 12 + windows * (19 + 9 + 1 + 2 * 4) + sensors);
  struct Expected {
    std::string name;
    DWORD type, size;
  } expected[] = {
      {"MaxWindows", REG_DWORD, 4},        {"capDuplex", REG_DWORD, 4},
      {"capAutoFeed", REG_DWORD, 4},       {"capPrinterStringTop", REG_SZ, 0},
      {"icapBrightness_1_2", REG_BINARY, 4}, {"icapFramesCount_1", REG_DWORD, 4},
      {"icapFrames_1_1.bottom", REG_BINARY, 4}, {"icapPixelTypeJPEG1", REG_DWORD, 4},
      {"icapEqualFrontBack0", REG_DWORD, 4}, {"icapXResolution1", REG_BINARY, 4},
      {"PELMO_CAP_CAM_GAMMABottom", REG_BINARY, 4}, {"PELMO_CAP_MFD_SENSOR_ENABLE0", REG_DWORD, 4},
      {"PELMO_CAP_PRN_VOFFSETTop", REG_BINARY, 4}, {"PELMO_CAP_DARK_DOC_DET_SENS", REG_DWORD, 4},
  };
  for (const auto& e : expected) {
    ASSERT_TRUE(values.count(e.name)) << e.name;
    EXPECT_EQ(values[e.name].first, e.type) << e.name;
    if (e.size != 0) {
      EXPECT_EQ(values[e.name].second, e.size) << e.name;
    }
  }
  // The custom data's own entries stay out of the registry.
  for (const char* name : {"icapFilterTop", "PELMO_CAP_CROPWIDTH0", "capCameraEnabled_Top_0", "icapOverScan"})
    EXPECT_EQ(values.count(name), 0u) << name;
}

TEST_F(Configuration, FirstOpenWithoutStoredConfiguration) {
  TraceOn();
  Open();
  EXPECT_NE(root_->Trace().find("Error loading current configuration from registry.\n"), std::string::npos);
  EXPECT_EQ(LoadFromRegistry(*source_), "storage");
}

TEST_F(Configuration, AStoreOfAnotherLayoutChangesNothing) {
  Open();
  EXPECT_EQ(source_->GetDuplex(), 1);
  TW_CUSTOMDSDATA duplexData = Take();
  source_.reset();
  emulator::ScannerConfig simplex;
  simplex.duplex = false;
  Open(simplex);
  EXPECT_EQ(source_->GetDuplex(), 0);
  const std::vector<Probe> probes = Probes(*source_, true);
  const std::vector<std::string> changed = ChangeAll(probes);
  EXPECT_EQ(Give(duplexData), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADVALUE);
  DSMFree(duplexData.hData);
  ExpectValues(probes, changed);
  // Another window count: the stored "MaxWindows" changed in a block of this scanner.
  TW_CUSTOMDSDATA data = Take();
  {
    CTWAINMemoryStorage edit(data.hData, sizeof(TW_IDENTITY));
    edit.SetInt("MaxWindows", source_->GetWindowCount() + 1, 0x8000);
    data.hData = edit.Detach();
    data.InfoLength = static_cast<TW_UINT32>(DSMSize(data.hData));
  }
  EXPECT_EQ(Give(data), TWRC_FAILURE);
  EXPECT_EQ(Condition(), TWCC_BADVALUE);
  DSMFree(data.hData);
  ExpectValues(probes, changed);
}

// A record whose size is not that of its value (a truncated int, a bool of four bytes) makes the
// whole block refused before anything changes.
TEST_F(Configuration, RecordsOfTheWrongSizeAreRefused) {
  Open();
  const std::vector<Probe> probes = Probes(*source_, true);
  TW_CUSTOMDSDATA original = Take();
  const std::vector<std::string> changed = ChangeAll(probes);
  for (auto edit : std::vector<std::function<void(CTWAINMemoryStorage&)>>{
           [](CTWAINMemoryStorage& m) { m.SetBool("icapPixelType0", true, ICAP_PIXELTYPE); },
           [](CTWAINMemoryStorage& m) { m.SetInt("PELMO_CAP_DOC_VERY_LONG", 1, PELMO_CAP_DOC_VERY_LONG); }}) {
    TW_CUSTOMDSDATA data = original;
    data.hData = DSMAlloc(static_cast<TW_UINT32>(DSMSize(original.hData)));
    std::memcpy(DSMLock(data.hData), DSMLock(original.hData), DSMSize(original.hData));
    DSMUnlock(data.hData);
    DSMUnlock(original.hData);
    CTWAINMemoryStorage storage(data.hData, sizeof(TW_IDENTITY));
    edit(storage);
    data.hData = storage.Detach();
    data.InfoLength = static_cast<TW_UINT32>(DSMSize(data.hData));
    EXPECT_EQ(Give(data), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    DSMFree(data.hData);
    ExpectValues(probes, changed);
  }
  DSMFree(original.hData);
}

TEST_F(Configuration, MistypedRegistryEntries) {
  Open();
  const std::vector<Probe> probes = Probes(*source_, false);
  const std::vector<std::string> changed = ChangeAll(probes);
  source_->SetIUnits(TWUN_MILLIMETERS);
  SaveToRegistry(*source_);
  const bool autoFeedBefore = source_->GetCurrentAutoFeed();
  // A text where "capAutoFeed" should be a number is passed over.
  {
    ConfigKey config(*source_);
    const char text[] = "yes";
    RegSetValueExA(config.key, "capAutoFeed", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
  }
  source_->InitConfiguration();
  Prepare();
  EXPECT_EQ(LoadFromRegistry(*source_), "");
  EXPECT_EQ(source_->GetCurrentAutoFeed(), source_->GetDefaultAutoFeed());
  (void)autoFeedBefore;
  ExpectValues(probes, changed);
  // A text in window 0's pixel type ends the load there: the pixel types keep their defaults,
  // later settings their values from before the load, and the units come back as they were.
  {
    ConfigKey config(*source_);
    const char text[] = "grey";
    RegSetValueExA(config.key, "icapPixelType0", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
  }
  source_->SetIPixelType(TWPT_BW, 0);
  source_->SetIOrientation_base(TWOR_PORTRAIT, 0);
  source_->SetIJPEGQuality(29);
  source_->SetIUnits(TWUN_INCHES);
  const TW_UINT16 orientation = source_->GetCurrentIOrientation(0);
  EXPECT_EQ(LoadFromRegistry(*source_), "storage");
  EXPECT_EQ(source_->PixelType(0), source_->GetDefaultIPixelType());
  EXPECT_EQ(source_->GetCurrentIOrientation(0), orientation);
  EXPECT_EQ(source_->GetCurrentIJPEGQuality(), 29);
  EXPECT_EQ(source_->GetCurrentIUnits(), TWUN_INCHES);
}

TEST_F(Configuration, StoredFrameCountTakesItsLowByte) {
  Open();
  source_->UseFrames(3);
  SaveToRegistry(*source_);
  {
    Corvane::CTWAINRegistry registry(source_->GetRegistryRoot());
    registry.Open(source_->GetRegistryPath());
    for (TW_UINT32 w = 0; w < source_->GetWindowCount(); ++w) {
      registry.SetInt("icapFramesCount_" + std::to_string(w), 300, ICAP_FRAMES);
      for (int j = 0; j < 44; ++j)
        for (const char* edge : {".left", ".top", ".right", ".bottom"})
          registry.SetFloat("icapFrames_" + std::to_string(w) + "_" + std::to_string(j) + edge,
                            std::string(edge) == ".right" ? 1.0f + j * 0.125f : 0.5f, ICAP_FRAMES);
    }
  }
  source_->UseFrames(1);
  EXPECT_EQ(LoadFromRegistry(*source_), "");
  ASSERT_EQ(source_->Frames().GetSize(), 44u);
  EXPECT_EQ(source_->Frames().GetCurrentIndex(), 0u);
  EXPECT_FLOAT_EQ(FIX32ToFloat(source_->Frames().GetAt(43).GetFrame().Right), 1.0f + 43 * 0.125f);
  // A count of 0 keeps the frame the initialisation derived.
  {
    Corvane::CTWAINRegistry registry(source_->GetRegistryRoot());
    registry.Open(source_->GetRegistryPath());
    for (TW_UINT32 w = 0; w < source_->GetWindowCount(); ++w) registry.SetInt("icapFramesCount_" + std::to_string(w), 0, ICAP_FRAMES);
  }
  EXPECT_EQ(LoadFromRegistry(*source_), "");
  EXPECT_EQ(source_->Frames().GetSize(), 1u);
}

// A stored float that is not finite, or that a TW_FIX32 cannot hold, is an unreadable entry:
// passed over in a guarded step, ending the load in the frames.
TEST_F(Configuration, FloatsATw32FixCannotHoldAreUnreadable) {
  Open();
  source_->UseFrames(2);
  source_->SetIUnits(TWUN_MILLIMETERS);
  SaveToRegistry(*source_);
  {
    Corvane::CTWAINRegistry registry(source_->GetRegistryRoot());
    registry.Open(source_->GetRegistryPath());
    registry.SetFloat("PELMO_CAP_MFD_IGNORE_BY_SIZE", std::numeric_limits<float>::quiet_NaN(), PELMO_CAP_MFD_IGNORE_BY_SIZE);
    registry.SetFloat("icapRotation0", std::numeric_limits<float>::infinity(), ICAP_ROTATION);
  }
  source_->SetPelmo_MFDignoreBySize_inches(source_->GetDefaultPelmo_MFDignoreBySize_inches() + 54.0f / 65536);
  EXPECT_EQ(LoadFromRegistry(*source_), "");
  EXPECT_EQ(source_->GetCurrentPelmo_MFDignoreBySize_inches(), source_->GetDefaultPelmo_MFDignoreBySize_inches());
  EXPECT_EQ(source_->GetCurrentIRotation(0), 0.0f);
  EXPECT_EQ(source_->GetCurrentIUnits(), TWUN_MILLIMETERS);
  {
    Corvane::CTWAINRegistry registry(source_->GetRegistryRoot());
    registry.Open(source_->GetRegistryPath());
    registry.SetFloat("icapFrames_0_1.left", 1e9f, ICAP_FRAMES);
  }
  source_->SetIUnits(TWUN_INCHES);
  EXPECT_EQ(LoadFromRegistry(*source_), "storage");
  EXPECT_EQ(source_->GetCurrentIUnits(), TWUN_INCHES);
}

TEST_F(Configuration, OneMultifeedSensor) {
  emulator::ScannerConfig config;
  config.multifeedSensors = 1;
  Open(config);
  ASSERT_EQ(source_->GetDefaultPelmo_MFDSensorEnable().GetSize(), 1u);
  for (bool on : {false, true}) {
    source_->UseSensors(on ? std::initializer_list<TW_UINT8>{1} : std::initializer_list<TW_UINT8>{});
    SaveToRegistry(*source_);
    ConfigKey config(*source_);
    DWORD value = 7, size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueExA(config.key, "PELMO_CAP_MFD_SENSOR_ENABLE0", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, on ? 1u : 0u);
    EXPECT_NE(RegQueryValueExA(config.key, "PELMO_CAP_MFD_SENSOR_ENABLE1", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    source_->UseSensors({1});
    if (!on) source_->UseSensors({});
    source_->ResetPelmo_MFDSensorEnable();
    EXPECT_EQ(LoadFromRegistry(*source_), "");
    EXPECT_EQ(source_->GetCurrentPelmo_MFDSensorEnable().GetSize(), on ? 1u : 0u);
  }
}

TEST_F(Configuration, JpegQualityPreset) {
  Open();
  struct Case {
    TW_UINT8 subsampling;
    TW_INT16 quality;
    BYTE preset;
  } cases[] = {{1, 72, 0}, {1, 43, 1}, {1, 29, 2}, {1, 50, 3}, {0, 72, 3}};
  for (const auto& c : cases) {
    try {
      source_->SetPelmo_JpegSubSampling(c.subsampling);
      source_->SetIJPEGQuality(c.quality);
    } catch (const Corvane::CTWAINException&) {
    }
    if (source_->GetCurrentPelmo_JpegSubSampling() != c.subsampling || source_->GetCurrentIJPEGQuality() != c.quality)
      continue;  // a value the scanner does not offer
    source_->SetJpegQualityPreset(9);
    SaveToRegistry(*source_);
    EXPECT_EQ(LoadFromRegistry(*source_), "");
    EXPECT_EQ(source_->GetJpegQualityPreset(), c.preset) << int(c.subsampling) << " " << c.quality;
  }
}

// Crop width and height come back through different setters: the width through its rule, the
// height through the generated setter without it.
class CropSource : public ConfigSource {
 public:
  void SetPelmo_CropWidth(bool value, TW_UINT32 window) override {
    ++widthRule;
    ConfigSource::SetPelmo_CropWidth(value, window);
  }
  void SetPelmo_CropHeight(bool value, TW_UINT32 window) override {
    ++heightRule;
    ConfigSource::SetPelmo_CropHeight(value, window);
  }
  void SetPelmo_CropHeight_base(bool value, TW_UINT32 window) override {
    ++heightBase;
    ConfigSource::SetPelmo_CropHeight_base(value, window);
  }
  int widthRule = 0, heightRule = 0, heightBase = 0;
};

class CropConfiguration : public quenta_test::SourceFixture<CropSource> {};

TEST_F(CropConfiguration, CropFlagsComeBackThroughDifferentSetters) {
  Make();
  ASSERT_EQ(OpenDS(), TWRC_SUCCESS);
  source_->OfferPrintersAndUnits();
  TW_CUSTOMDSDATA data{};
  ASSERT_EQ(Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &data), TWRC_SUCCESS);
  source_->widthRule = source_->heightRule = source_->heightBase = 0;
  EXPECT_EQ(Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &data), TWRC_SUCCESS);
  DSMFree(data.hData);
  const int windows = source_->GetWindowCount();
  EXPECT_EQ(source_->widthRule, windows);
  EXPECT_EQ(source_->heightBase, windows);
  EXPECT_EQ(source_->heightRule, 0);
}

TEST_F(Configuration, RegistrySaveFreesTheEnableSnapshot) {
  Open();
  source_->Snapshot() = DSMAlloc(16);
  CTWAINMemoryStorage memory(nullptr, sizeof(TW_IDENTITY));
  source_->SaveConfiguration(memory);
  EXPECT_NE(source_->Snapshot(), nullptr);
  SaveToRegistry(*source_);
  EXPECT_EQ(source_->Snapshot(), nullptr);
}

TEST_F(Configuration, PrinterReadersRefuseAPrinterAboveSeven) {
  Open();
  std::string text;
  for (auto read : std::vector<std::function<void()>>{
           [&] { source_->GetCurrentPelmo_PrnFont(8); }, [&] { source_->GetCurrentPelmo_PrnSize(8); },
           [&] { source_->GetCurrentPelmo_PrnSpace(8); }, [&] { source_->GetCurrentPelmo_PrnCntStep(8); },
           [&] { source_->GetCurrentPelmo_PrnCntMaxDig(8); }, [&] { source_->GetCurrentPelmo_PrnCntEnable(8); },
           [&] { source_->GetCurrentPelmo_PrnRot(255); }, [&] { source_->GetCurrentPrinterString(8, text); },
           [&] { source_->GetCurrentPrinterEnabled(9); }}) {
    try {
      read();
      ADD_FAILURE() << "read";
    } catch (const Corvane::CTWAINFailureException& e) {
      EXPECT_EQ(e.GetConditionCode(), static_cast<TW_UINT32>(TWCC_BADVALUE));
    }
  }
  // Printers 0 and 3 are read whatever the current printer is.
  source_->SetPrinter(3);
  EXPECT_EQ(source_->GetCurrentPelmo_PrnFont(0), source_->GetCurrentPelmo_PrnFont(3));
}

}  // namespace
