// The stored configuration: every setting a user or an application negotiates, written to and
// read from the registry (the core entries) or a memory block (all of them: the custom data and
// so the profile files). Lengths are stored in inches and X resolutions in dots per inch, so a
// configuration reads back the same whatever the units were. Stored data comes from outside:
// a block of another window layout, or one whose records do not have the sizes of their values,
// is refused before anything changes.
#define CORVANE_TRACE_FILE kPelmoDataSourceHeader
#include <cmath>
#include <map>
#include <string>
#include <typeinfo>

#include "CapsTrace.h"
#include "DataSource/CorvaneScopeGuard.h"
#include "DataSource/CorvaneStorage.h"
#include "Pelmo4700DataSource.h"
#include "PelmoCustomCaps.h"

using Corvane::CTWAINArray;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINMemoryStorage;
using Corvane::CTWAINOneValue;
using Corvane::CTWAINStorage;
using PelmoCaps::TraceEntry;

namespace {

constexpr TW_UINT32 kMaxWindowsId = 0x8000;
constexpr TW_UINT32 kEqualFrontBackId = 0x88FE;
constexpr TW_UINT32 kSides[] = {1, 2};     // top, bottom; side 0 (both) is never stored
constexpr TW_UINT32 kPrinters[] = {0, 3};  // TWPR_IMPRINTERTOPBEFORE, TWPR_IMPRINTERBOTTOMAFTER

// ---- keys ---------------------------------------------------------------------------------------

std::string Numbered(const char* name, TW_UINT32 n) { return name + std::to_string(n); }
std::string PerPixelType(const char* name, TW_UINT32 window, TW_UINT32 pixelType) {
  return std::string(name) + "_" + std::to_string(window) + "_" + std::to_string(pixelType);
}
// "Top" for camera side 1 and printer 0, "Bottom" for side 2 and printer 3.
std::string Sided(const char* name, TW_UINT32 sideOrPrinter) {
  return std::string(name) + (sideOrPrinter == 1 || sideOrPrinter == 0 ? "Top" : "Bottom");
}
std::string FrameEdge(TW_UINT32 window, TW_UINT32 frame, const char* edge) {
  return PerPixelType("icapFrames", window, frame) + edge;
}
std::string CameraEnabled(TW_UINT32 side, TW_UINT32 pixelType) {
  return std::string("capCameraEnabled_") + (side == 1 ? "Top_" : "Bottom_") + std::to_string(pixelType);
}

// The colour-detection and background entries of every window, in their save order:
//   ROW(Type, Get, X, Constant)
#define PELMO_COLOUR_WINDOW_ROWS(ROW)                                        \
  ROW(Int, GetInt, Pelmo_ACDcontent, PELMO_CAP_ACD_CONTENT)                  \
  ROW(Int, GetInt, Pelmo_ACDsmallObj, PELMO_CAP_ACD_SMALL_OBJ)               \
  ROW(Bool, GetBool, Pelmo_ACD_SmallObjEnable, PELMO_CAP_ACD_SMALL_OBJ_ENABLE) \
  ROW(Int, GetInt, Pelmo_ACDsuppress, PELMO_CAP_ACD_SUPPRESS)                \
  ROW(Bool, GetBool, Pelmo_ACD_SuppressEnable, PELMO_CAP_ACD_SUPPRESS_ENABLE) \
  ROW(Int, GetInt, Pelmo_BkgSat, PELMO_CAP_BKG_SAT)                          \
  ROW(Int, GetInt, Pelmo_BkgSatMode, PELMO_CAP_BKG_SAT_MODE)                 \
  ROW(Bool, GetBool, Pelmo_BkgSnapToWhite, PELMO_CAP_BKG_SNAP_TO_WHITE)

// ---- the store ------------------------------------------------------------------------------------

enum class Kind { kInt, kBool, kFloat, kText };

// A float that a TW_FIX32 holds.
bool Fix32Holds(float value) { return std::isfinite(value) && value > -32768.0f && value < 32768.0f; }

// The store the hooks were given. A memory store appends every record, so that two keys that
// share a record key keep both values, and reads each key's record by its place among the records
// of its record key in the save order, which it learns before the load.
class Store {
 public:
  explicit Store(CTWAINStorage& storage)
      : m_Storage(storage),
        m_Memory(typeid(storage) == typeid(CTWAINMemoryStorage) ? static_cast<CTWAINMemoryStorage*>(&storage)
                                                                : nullptr) {}
  bool IsMemory() const { return m_Memory != nullptr; }

  void SetInt(const std::string& key, TW_INT32 value, TW_UINT32 cap) {
    if (m_Memory) m_Memory->AppendInt(key, value, cap); else m_Storage.SetInt(key, value, cap);
  }
  void SetBool(const std::string& key, bool value, TW_UINT32 cap) {
    if (m_Memory) m_Memory->AppendBool(key, value, cap); else m_Storage.SetBool(key, value, cap);
  }
  void SetFloat(const std::string& key, float value, TW_UINT32 cap) {
    if (m_Memory) m_Memory->AppendFloat(key, value, cap); else m_Storage.SetFloat(key, value, cap);
  }
  void SetText(const std::string& key, const std::string& value, TW_UINT32 cap) {
    if (m_Memory) m_Memory->AppendString(key, value, cap); else m_Storage.SetString(key, value, cap);
  }

  TW_INT32 GetInt(const std::string& key, TW_UINT32 cap) {
    return m_Memory ? m_Memory->GetIntAt(key, cap, Occurrence(key)) : m_Storage.GetInt(key, cap);
  }
  bool GetBool(const std::string& key, TW_UINT32 cap) {
    return m_Memory ? m_Memory->GetBoolAt(key, cap, Occurrence(key)) : m_Storage.GetBool(key, cap);
  }
  // A value that is not finite, or that a TW_FIX32 cannot hold, is an unreadable entry.
  float GetFloat(const std::string& key, TW_UINT32 cap) {
    const float value = m_Memory ? m_Memory->GetFloatAt(key, cap, Occurrence(key)) : m_Storage.GetFloat(key, cap);
    if (!Fix32Holds(value)) throw Corvane::CTWAINStorageException();
    return value;
  }
  std::string GetText(const std::string& key, TW_UINT32 cap) {
    return m_Memory ? m_Memory->GetStringAt(key, cap, Occurrence(key)) : m_Storage.GetString(key, cap);
  }

  // Learns the next key of the save order; returns its occurrence.
  TW_UINT32 Learn(const std::string& key, TW_UINT32 cap, Kind kind) {
    const TW_UINT32 occurrence = m_Seen[CTWAINMemoryStorage::RecordKey(key, cap)]++;
    m_Places[key] = Place{cap, occurrence, kind};
    return occurrence;
  }
  // The stored frame count of a window while the order is learnt, bounded by the frames the
  // block can hold (four records of at least 16 bytes each).
  TW_UINT32 LearnFrameCount(const std::string& key, TW_UINT32 cap) {
    const TW_UINT32 occurrence = Learn(key, cap, Kind::kInt);
    const TW_INT32 count = m_Memory->GetIntAt(key, cap, occurrence);
    const TW_UINT32 bound = m_Memory->GetBlockSize() / 64;
    return count <= 0 ? 0 : std::min(static_cast<TW_UINT32>(count), bound);
  }
  // Whether every record that the save order names has the size of its value.
  bool RecordsFit() {
    for (const auto& [key, place] : m_Places) {
      TW_UINT32 size = 0;
      if (!m_Memory->FindRecordSize(key, place.cap, place.occurrence, &size)) continue;  // absent: reads as 0
      const bool fits = place.kind == Kind::kBool ? size == 1 : place.kind == Kind::kText ? size >= 1 : size == 4;
      if (!fits) return false;
    }
    return true;
  }

 private:
  struct Place {
    TW_UINT32 cap;
    TW_UINT32 occurrence;
    Kind kind;
  };
  TW_UINT32 Occurrence(const std::string& key) const {
    const auto it = m_Places.find(key);
    return it == m_Places.end() ? 0 : it->second.occurrence;
  }

  CTWAINStorage& m_Storage;
  CTWAINMemoryStorage* m_Memory;
  std::map<TW_UINT32, TW_UINT32> m_Seen;  // record key -> records of it so far
  std::map<std::string, Place> m_Places;
};

// Writes the entries of the save order.
struct SaveSink {
  Store& store;
  template <class F> void Int(const std::string& key, TW_UINT32 cap, F value) { store.SetInt(key, value(), cap); }
  template <class F> void Bool(const std::string& key, TW_UINT32 cap, F value) { store.SetBool(key, value(), cap); }
  template <class F> void Float(const std::string& key, TW_UINT32 cap, F value) { store.SetFloat(key, value(), cap); }
  template <class F> void Text(const std::string& key, TW_UINT32 cap, F value) { store.SetText(key, value(), cap); }
  template <class F> TW_UINT32 FrameCount(const std::string& key, TW_UINT32 cap, F count) {
    const TW_UINT32 n = count();
    store.SetInt(key, static_cast<TW_INT32>(n), cap);
    return n;
  }
};

// Learns the save order of a stored block: which key is which record.
struct OrderSink {
  Store& store;
  template <class F> void Int(const std::string& key, TW_UINT32 cap, F) { store.Learn(key, cap, Kind::kInt); }
  template <class F> void Bool(const std::string& key, TW_UINT32 cap, F) { store.Learn(key, cap, Kind::kBool); }
  template <class F> void Float(const std::string& key, TW_UINT32 cap, F) { store.Learn(key, cap, Kind::kFloat); }
  template <class F> void Text(const std::string& key, TW_UINT32 cap, F) { store.Learn(key, cap, Kind::kText); }
  template <class F> TW_UINT32 FrameCount(const std::string& key, TW_UINT32 cap, F) {
    return store.LearnFrameCount(key, cap);
  }
};

// Runs one step of the load whose failures end only that step.
template <class F>
void Guarded(F step) {
  try {
    step();
  } catch (const Corvane::CTWAINException&) {
  }
}

TW_INT32 Zero(TW_UINT32 value) { return static_cast<TW_INT32>(value); }
TW_UINT8 Low8(TW_INT32 value) { return static_cast<TW_UINT8>(value & 0xFF); }
TW_UINT16 Low16(TW_INT32 value) { return static_cast<TW_UINT16>(value & 0xFFFF); }

// A capability answered by the device alone: reset, then the stored value, when supported.
template <class Reset, class Apply>
void LoadSingle(bool supported, Reset reset, Apply apply) {
  if (!supported) return;
  reset();
  Guarded(apply);
}

// A family of each printer, window or camera side: initialised, then each one's stored value.
template <class Init, class Indexes, class Apply>
void LoadEach(Init init, const Indexes& indexes, Apply apply) {
  init();
  for (TW_UINT32 index : indexes) Guarded([&] { apply(index); });
}

}  // namespace

// ---- one printer's values ---------------------------------------------------------------------------

#define PELMO_PRINTER_READER(X, T)                                                   \
  T CPelmo4700DataSource::GetCurrent##X(TW_UINT8 printer) {                          \
    return PelmoCaps::Item<T>::Read(m_Cap##X[CheckedPrinter(printer)].Current.GetCurrentValue()); \
  }
PELMO_PRINTER_READER(Pelmo_PrnFont, TW_UINT8)
PELMO_PRINTER_READER(Pelmo_PrnSize, TW_UINT8)
PELMO_PRINTER_READER(Pelmo_PrnSpace, TW_UINT8)
PELMO_PRINTER_READER(Pelmo_PrnCntStep, TW_UINT8)
PELMO_PRINTER_READER(Pelmo_PrnCntMaxDig, TW_UINT8)
PELMO_PRINTER_READER(Pelmo_PrnCntEnable, bool)
PELMO_PRINTER_READER(Pelmo_PrnRot, TW_UINT16)

void CPelmo4700DataSource::GetCurrentPrinterString(TW_UINT8 printer, std::string& text) {
  const CTWAINEnumeration& list = m_PrinterString[CheckedPrinter(printer)];
  text = list.IsEmpty() ? std::string() : list.GetCurrentValue().GetString();
}

// A printer whose list is not filled (no imprinter there) reads as off.
bool CPelmo4700DataSource::GetCurrentPrinterEnabled(TW_UINT8 printer) {
  const CTWAINEnumeration& list = m_PrinterEnabled[CheckedPrinter(printer)];
  return !list.IsEmpty() && PelmoCaps::Item<bool>::Read(list.GetCurrentValue());
}

Corvane::CTWAINContainer CPelmo4700DataSource::GetAvailablePrinterEnabled(TW_UINT8 printer) {
  return Corvane::CTWAINContainer(m_PrinterEnabled[CheckedPrinter(printer)]);
}

// ---- the save order ---------------------------------------------------------------------------------

template <class Sink>
void CPelmo4700DataSource::VisitConfiguration(Sink& sink, bool memory) {
  auto windows = [this] { return static_cast<TW_UINT32>(GetWindowCount()); };
  auto byte = [](TW_UINT32 value) { return Zero(value); };
  const bool frames = IsCapSupported(ICAP_FRAMES);

  sink.Int("MaxWindows", kMaxWindowsId, [&] { return Zero(GetWindowCount()); });
  if (IsCapSupported(CAP_DUPLEX)) sink.Int("capDuplex", CAP_DUPLEX, [&] { return Zero(GetDuplex()); });
  if (IsCapSupported(CAP_AUTOFEED)) sink.Bool("capAutoFeed", CAP_AUTOFEED, [&] { return GetCurrentAutoFeed(); });
  if (IsCapSupported(CAP_DUPLEXENABLED))
    sink.Bool("capDuplexEnabled", CAP_DUPLEXENABLED, [&] { return GetCurrentDuplexEnabled(); });
  if (IsCapSupported(CAP_PRINTER)) sink.Int("capPrinter", CAP_PRINTER, [&] { return byte(GetCurrentPrinter()); });
  for (TW_UINT32 p : kPrinters)
    sink.Text(Sided("capPrinterString", p), CAP_PRINTERSTRING, [&] {
      std::string text;
      GetCurrentPrinterString(static_cast<TW_UINT8>(p), text);
      return text;
    });
  for (TW_UINT32 w = 0; w < windows(); ++w)
    sink.Bool(Numbered("icapAutoBright", w), ICAP_AUTOBRIGHT, [&] { return GetCurrentIAutoBright(w); });
  for (TW_UINT32 w = 0; w < windows(); ++w)
    sink.Bool(Numbered("icapAutomaticBorderDetection", w), ICAP_AUTOMATICBORDERDETECTION,
              [&] { return GetCurrentIAutomaticBorderDetection(w); });
  for (TW_UINT32 w = 0; w < windows(); ++w)
    sink.Bool(Numbered("icapAutomaticDeskew", w), ICAP_AUTOMATICDESKEW, [&] { return GetCurrentIAutomaticDeskew(w); });
  for (TW_UINT32 w = 0; w < windows(); ++w)
    for (TW_UINT32 p = 0; p < 3; ++p)
      sink.Float(PerPixelType("icapBrightness", w, p), ICAP_BRIGHTNESS, [&] { return GetCurrentIBrightness(w * 3 + p); });
  for (TW_UINT32 w = 0; w < windows(); ++w)
    for (TW_UINT32 p = 0; p < 3; ++p)
      sink.Float(PerPixelType("icapContrast", w, p), ICAP_CONTRAST, [&] { return GetCurrentIContrast(w * 3 + p); });
  for (TW_UINT32 w = 0; frames && w < windows(); ++w) {
    CTWAINEnumeration list;
    const TW_UINT32 count = sink.FrameCount(Numbered("icapFramesCount_", w), ICAP_FRAMES, [&] {
      list = GetAvailableIFramesInches(w).GetEnumeration();
      return list.GetSize();
    });
    for (TW_UINT32 j = 0; j < count; ++j) {
      auto edge = [&](TW_FIX32 TW_FRAME::*member) { return [&, member] { return FIX32ToFloat(list.GetAt(j).GetFrame().*member); }; };
      sink.Float(FrameEdge(w, j, ".left"), ICAP_FRAMES, edge(&TW_FRAME::Left));
      sink.Float(FrameEdge(w, j, ".top"), ICAP_FRAMES, edge(&TW_FRAME::Top));
      sink.Float(FrameEdge(w, j, ".right"), ICAP_FRAMES, edge(&TW_FRAME::Right));
      sink.Float(FrameEdge(w, j, ".bottom"), ICAP_FRAMES, edge(&TW_FRAME::Bottom));
    }
  }
  for (TW_UINT32 w = 0; w < windows(); ++w)
    for (TW_UINT32 p = 0; p < 3; ++p)
      sink.Float(PerPixelType("icapGamma", w, p), ICAP_GAMMA, [&] {
        if (!m_CapIGamma.Has(w * 3 + p)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
        return m_CapIGamma[w * 3 + p];
      });
  if (IsCapSupported(ICAP_IMAGEFILEFORMAT))
    sink.Int("icapImageFileFormat", ICAP_IMAGEFILEFORMAT, [&] { return byte(GetCurrentIImageFileFormat()); });
  if (IsCapSupported(ICAP_JPEGQUALITY))
    sink.Int("icapJPEGQuality", ICAP_JPEGQUALITY, [&] { return static_cast<TW_INT32>(GetCurrentIJPEGQuality()); });
  for (TW_UINT32 w = 0; w < windows(); ++w)
    sink.Int(Numbered("icapOrientation", w), ICAP_ORIENTATION, [&] { return byte(GetCurrentIOrientation(w)); });
  for (TW_UINT32 w = 0; w < windows(); ++w)
    sink.Int(Numbered("icapPixelType", w), ICAP_PIXELTYPE, [&] { return byte(m_CapIPixelType.Current(w).GetCurrentValue().GetValue()); });
  for (TW_UINT32 w = 0; w < windows(); ++w)
    sink.Int(Numbered("icapPixelTypeJPEG", w), ICAP_PIXELTYPE,
             [&] { return byte(m_CapIPixelTypeJFIF.Current(w).GetCurrentValue().GetValue()); });
  for (TW_UINT32 w = 0; w < windows(); ++w)
    sink.Int(Numbered("icapSupportedSizes", w), ICAP_SUPPORTEDSIZES,
             [&] { return byte(GetCurrentISupportedSizes(w)); });
  for (TW_UINT32 w = 0; w < windows(); ++w)
    sink.Int(Numbered("icapEqualFrontBack", w), kEqualFrontBackId, [&] { return byte(m_pBackMirror[w]); });
  for (TW_UINT32 w = 0; w < windows(); ++w)
    sink.Float(Numbered("icapRotation", w), ICAP_ROTATION, [&] { return GetCurrentIRotation(w); });
  if (IsCapSupported(ICAP_UNITS)) sink.Int("icapUnits", ICAP_UNITS, [&] { return byte(GetCurrentIUnits()); });
  for (TW_UINT32 w = 0; w < windows(); ++w)
    sink.Float(Numbered("icapXResolution", w), ICAP_XRESOLUTION, [&] { return GetCurrentIXResolutionDPI(w); });
#define PELMO_SAVE_PER_WINDOW(Type, X, Constant, value)                                         \
  for (TW_UINT32 w = 0; w < windows(); ++w) sink.Type(Numbered(#Constant, w), Constant, [&] { return value(GetCurrent##X(w)); });
#define PELMO_SAVE_COLOUR_ROW(Type, Get, X, Constant) PELMO_SAVE_PER_WINDOW(Type, X, Constant, PELMO_SAVE_AS_##Type)
#define PELMO_SAVE_AS_Int byte
#define PELMO_SAVE_AS_Bool
  PELMO_COLOUR_WINDOW_ROWS(PELMO_SAVE_COLOUR_ROW)
  for (TW_UINT32 s : kSides)
    sink.Int(Sided("PELMO_CAP_CAM_BRIGHTNESS", s), PELMO_CAP_CAM_BRIGHTNESS,
             [&] { return byte(Low8(m_CapPelmo_CamBrightness[s].Current.GetCurrentValue().GetValue())); });
  for (TW_UINT32 s : kSides)
    sink.Int(Sided("PELMO_CAP_CAM_CONTRAST", s), PELMO_CAP_CAM_CONTRAST,
             [&] { return byte(Low8(m_CapPelmo_CamContrast[s].Current.GetCurrentValue().GetValue())); });
  for (TW_UINT32 s : kSides)
    sink.Float(Sided("PELMO_CAP_CAM_GAMMA", s), PELMO_CAP_CAM_GAMMA,
               [&] { return GetCurrentPelmo_CamGamma(static_cast<TW_UINT8>(s)); });
#define PELMO_SAVE_SINGLE(Type, X, Constant, value) \
  if (IsCapSupported(Constant)) sink.Type(#Constant, Constant, [&] { return value(GetCurrent##X()); });
  PELMO_SAVE_SINGLE(Int, Pelmo_CamMode, PELMO_CAP_CAM_MODE, byte)
  PELMO_SAVE_SINGLE(Int, Pelmo_MFDaction, PELMO_CAP_MFD_ACTION, byte)
  PELMO_SAVE_SINGLE(Float, Pelmo_MFDignoreBySize_inches, PELMO_CAP_MFD_IGNORE_BY_SIZE, )
  {
    const CTWAINArray defaults = GetDefaultPelmo_MFDSensorEnable();
    const CTWAINArray current = GetCurrentPelmo_MFDSensorEnable();
    for (TW_UINT32 i = 0; i < defaults.GetSize(); ++i)
      sink.Bool(Numbered("PELMO_CAP_MFD_SENSOR_ENABLE", i), PELMO_CAP_MFD_SENSOR_ENABLE,
                [&] { return current.Contains(defaults.GetAt(i)); });
  }
  PELMO_SAVE_SINGLE(Bool, Pelmo_DocHighSkew, PELMO_CAP_DOC_HIGH_SKEW, )
  PELMO_SAVE_SINGLE(Float, Pelmo_DocIgnoreHole_inches, PELMO_CAP_DOC_IGNORE_HOLE, )
  PELMO_SAVE_SINGLE(Int, Pelmo_DocMode, PELMO_CAP_DOC_MODE, byte)
#define PELMO_SAVE_PER_PRINTER(Type, X, Constant, value)                                        \
  for (TW_UINT32 p : kPrinters)                                                                 \
    sink.Type(Sided(#Constant, p), Constant, [&] { return value(GetCurrent##X(static_cast<TW_UINT8>(p))); });
  PELMO_SAVE_PER_PRINTER(Bool, Pelmo_PrnCntEnable, PELMO_CAP_PRN_CNT_ENABLE, )
  PELMO_SAVE_PER_PRINTER(Int, Pelmo_PrnCntMaxDig, PELMO_CAP_PRN_CNT_MAX_DIG, byte)
  PELMO_SAVE_PER_PRINTER(Int, Pelmo_PrnCntStep, PELMO_CAP_PRN_CNT_STEP, byte)
  PELMO_SAVE_PER_PRINTER(Int, Pelmo_PrnFont, PELMO_CAP_PRN_FONT, byte)
  PELMO_SAVE_PER_PRINTER(Int, Pelmo_PrnRot, PELMO_CAP_PRN_ROT, byte)
  PELMO_SAVE_PER_PRINTER(Int, Pelmo_PrnSize, PELMO_CAP_PRN_SIZE, byte)
  PELMO_SAVE_PER_PRINTER(Int, Pelmo_PrnSpace, PELMO_CAP_PRN_SPACE, byte)
  PELMO_SAVE_PER_PRINTER(Float, Pelmo_PrnVoffset_inches, PELMO_CAP_PRN_VOFFSET, )
  PELMO_SAVE_PER_WINDOW(Bool, Pelmo_ACD_Enable, PELMO_CAP_ACD_ENABLE, )
  PELMO_SAVE_SINGLE(Int, Pelmo_JpegSubSampling, PELMO_CAP_JPEG_SUBSAMPLING, byte)
  PELMO_SAVE_SINGLE(Bool, Pelmo_HandleScannerErrors, PELMO_CAP_HANDLE_SCANNER_ERRORS, )
  PELMO_SAVE_SINGLE(Bool, Pelmo_HandleOutOfPaper, PELMO_CAP_HANDLE_OUT_OF_PAPER, )
  PELMO_SAVE_SINGLE(Bool, Pelmo_DarkDocDetEnable, PELMO_CAP_DARK_DOC_DET_ENBALE, )
  PELMO_SAVE_SINGLE(Int, Pelmo_DarkDocDetSens, PELMO_CAP_DARK_DOC_DET_SENS, byte)
  if (!memory) return;

  // ---- the custom data only ----
  for (TW_UINT32 s : kSides)
    sink.Int(s == 1 ? "icapFilterTop" : "icapFilterBottom", ICAP_FILTER, [&] {
      const CTWAINArray filters = GetCurrentIFilter(static_cast<TW_UINT8>(s)).GetArray();
      return byte(Low8(filters.GetAt(0).GetValue()));
    });
  if (IsCapSupported(ICAP_OVERSCAN)) sink.Int("icapOverScan", ICAP_OVERSCAN, [&] { return byte(GetCurrentOverScan()); });
  for (TW_UINT32 s : kSides)
    sink.Bool(Sided("PELMO_CAP_CAM_NEGATIVE", s), PELMO_CAP_CAM_NEGATIVE,
              [&] { return GetCurrentPelmo_CamInverse(static_cast<TW_UINT8>(s)); });
  for (TW_UINT32 p : kPrinters)
    sink.Bool(Sided("capPrinterEnabled", p), CAP_PRINTERENABLED,
              [&] { return GetCurrentPrinterEnabled(static_cast<TW_UINT8>(p)); });
  for (TW_UINT32 p : kPrinters)
    sink.Int(Sided("capPrinterIndex", p), CAP_PRINTERINDEX, [&] { return static_cast<TW_INT32>(m_PrinterIndex[p]); });
  PELMO_SAVE_PER_WINDOW(Int, Pelmo_ACD_BWwindow, PELMO_CAP_ACD_BW_WINDOW, byte)
  PELMO_SAVE_PER_WINDOW(Bool, Pelmo_CropHeight, PELMO_CAP_CROPHEIGHT, )
  PELMO_SAVE_PER_WINDOW(Bool, Pelmo_CropWidth, PELMO_CAP_CROPWIDTH, )
  PELMO_SAVE_PER_WINDOW(Bool, Pelmo_Inverse, PELMO_CAP_NEGATIVE, )
  PELMO_SAVE_PER_WINDOW(Bool, Pelmo_AdvWndEnable, PELMO_CAP_ADV_WND_ENABLE, )
  if (IsCapSupported(CAP_CAMERASIDE)) sink.Int("capCameraSide", CAP_CAMERASIDE, [&] { return byte(GetCurrentCameraSide()); });
  if (IsCapSupported(ICAP_ICCPROFILE))
    sink.Int("icapICCProfile", ICAP_ICCPROFILE, [&] { return byte(GetCurrentICCProfile()); });
  PELMO_SAVE_SINGLE(Bool, Pelmo_CamBrightnessEnable, PELMO_CAP_CAM_BRIGHTNESS_ENABLE, )
  PELMO_SAVE_SINGLE(Bool, Pelmo_CamContrastEnable, PELMO_CAP_CAM_CONTRAST_ENABLE, )
  PELMO_SAVE_SINGLE(Bool, Pelmo_DocVeryLong, PELMO_CAP_DOC_VERY_LONG, )
  PELMO_SAVE_SINGLE(Bool, Pelmo_EnableAdvancedFrames, PELMO_CAP_ENABLE_ADVANCED_FRAMES, )
  for (TW_UINT32 s : kSides)
    for (TW_UINT32 p = 0; p < 3; ++p)
      sink.Bool(CameraEnabled(s, p), CAP_CAMERAENABLED, [&] { return GetCurrentCameraEnabled(static_cast<TW_UINT8>(s), static_cast<TW_UINT8>(p)); });
#undef PELMO_SAVE_PER_WINDOW
#undef PELMO_SAVE_SINGLE
#undef PELMO_SAVE_PER_PRINTER
}

// ---- saving -----------------------------------------------------------------------------------------

bool CPelmo4700DataSource::SaveConfiguration(CTWAINStorage& storage) {
  TraceEntry("CPelmo4700DataSource::SaveConfiguration");
  Store store(storage);
  // Settings committed to the registry outlive the snapshot that Disable would restore.
  if (!store.IsMemory() && m_hSnapshot != nullptr) {
    DSMFree(m_hSnapshot);
    m_hSnapshot = nullptr;
  }
  SaveSink sink{store};
  VisitConfiguration(sink, store.IsMemory());
  return true;
}

// ---- loading ----------------------------------------------------------------------------------------

bool CPelmo4700DataSource::LoadConfiguration(CTWAINStorage& storage) {
  TraceEntry("CPelmo4700DataSource::LoadConfiguration");
  Store store(storage);
  const bool memory = store.IsMemory();
  if (memory) {
    OrderSink order{store};
    VisitConfiguration(order, true);
    if (!store.RecordsFit()) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  }
  // A store of another window layout changes nothing.
  const TW_INT32 storedWindows = store.GetInt("MaxWindows", kMaxWindowsId);
  const TW_INT32 storedDuplex = store.GetInt("capDuplex", CAP_DUPLEX);
  if (storedWindows != static_cast<TW_INT32>(GetWindowCount()) || storedDuplex != GetDuplex())
    CORVANE_THROW_FAILURE(TWCC_BADVALUE);

  // Lengths are taken in inches until the stored units come last; a load that ends early puts
  // the units back as they were.
  const TW_UINT16 unitsBefore = GetCurrentIUnits();
  Corvane::ScopeGuard unitsBack([&] { Guarded([&] { SetIUnits(unitsBefore); }); });
  ApplyConfiguration(store);
  unitsBack.Dismiss();
  return true;
}

// The load steps share these forms: a capability answered by the device alone (reset, then the
// stored value, when supported), and a family of each printer, window or camera side
// (initialised, then each one's stored value); a failing value ends only its own step.
#define PELMO_LOAD_SINGLE(Get, X, Constant, value) \
  LoadSingle(                                      \
      IsCapSupported(Constant), [&] { Reset##X(); }, [&] { Set##X(value(store.Get(#Constant, Constant))); });
#define PELMO_LOAD_PER_PRINTER(Get, X, Constant, value) \
  LoadEach([&] { Init##X(); }, kPrinters,               \
           [&](TW_UINT32 p) { Set##X(value(store.Get(Sided(#Constant, p), Constant)), static_cast<TW_UINT8>(p)); });
#define PELMO_LOAD_PER_WINDOW_AS(Get, X, Init, Set, key, Constant, value) \
  LoadEach([&] { Init(); }, WindowIndexes(),                              \
           [&](TW_UINT32 w) { Set(value(store.Get(Numbered(key, w), Constant)), w); });
#define PELMO_LOAD_PER_WINDOW(Get, X, Constant, value) \
  PELMO_LOAD_PER_WINDOW_AS(Get, X, Init##X, Set##X, #Constant, Constant, value)
#define PELMO_LOAD_PER_SIDE(Get, X, Constant, value) \
  LoadEach([&] { Init##X(); }, kSides,               \
           [&](TW_UINT32 s) { Set##X(value(store.Get(Sided(#Constant, s), Constant)), static_cast<TW_UINT8>(s)); });

template <class Reader>
void CPelmo4700DataSource::ApplyConfiguration(Reader& store) {
  const bool memory = store.IsMemory();
  // Inches and window 0 while the values are read.
  SetIUnits(TWUN_INCHES);
  SetPelmo_AdvWndID(0);
  LoadScannerSwitches(store, memory);
  LoadPrinters(store, memory);
  LoadWindowLists(store);
  LoadWindowValues(store, memory);
  LoadCameraSides(store, memory);
  LoadTones(store);
  LoadFrames(store);
  LoadLastSwitches(store, memory);
  ChooseJpegQualityPreset();
  UpdateSubWindowsResolution();
  UpdateSubWindowsPixelType();
  UpdateSubWindowsPaperSize();
  RefreshScanMode();
}

// Feeding, duplex, camera mode, multifeed and its sensors, document handling; in memory the camera
// side, the profile and the camera switches too.
template <class Reader>
void CPelmo4700DataSource::LoadScannerSwitches(Reader& store, bool memory) {
  LoadSingle(
      IsCapSupported(CAP_AUTOFEED), [&] { ResetAutoFeed(); },
      [&] { SetAutoFeed(store.GetBool("capAutoFeed", CAP_AUTOFEED)); });
  LoadSingle(
      IsCapSupported(CAP_DUPLEXENABLED), [&] { ResetDuplexEnabled_base(); },
      [&] { SetDuplexEnabled(store.GetBool("capDuplexEnabled", CAP_DUPLEXENABLED)); });
  PELMO_LOAD_SINGLE(GetInt, Pelmo_CamMode, PELMO_CAP_CAM_MODE, Low8)
  PELMO_LOAD_SINGLE(GetInt, Pelmo_MFDaction, PELMO_CAP_MFD_ACTION, Low8)
  PELMO_LOAD_SINGLE(GetFloat, Pelmo_MFDignoreBySize_inches, PELMO_CAP_MFD_IGNORE_BY_SIZE, )

  // The sensors the stored entries switch on, in the order of the default list.
  const CTWAINArray defaults = GetDefaultPelmo_MFDSensorEnable();
  CTWAINArray enabled;
  for (TW_UINT32 i = 0; i < defaults.GetSize(); ++i) {
    const CTWAINOneValue sensor(Low8(static_cast<TW_INT32>(defaults.GetAt(i).GetValue())), TWTY_UINT8);
    if (store.GetBool(Numbered("PELMO_CAP_MFD_SENSOR_ENABLE", i), PELMO_CAP_MFD_SENSOR_ENABLE) &&
        !enabled.Contains(sensor))
      enabled.Add(sensor);
  }
  SetPelmo_MFDSensorEnable(enabled);

  PELMO_LOAD_SINGLE(GetBool, Pelmo_DocHighSkew, PELMO_CAP_DOC_HIGH_SKEW, )
  PELMO_LOAD_SINGLE(GetFloat, Pelmo_DocIgnoreHole_inches, PELMO_CAP_DOC_IGNORE_HOLE, )
  PELMO_LOAD_SINGLE(GetInt, Pelmo_DocMode, PELMO_CAP_DOC_MODE, Low8)
  PELMO_LOAD_SINGLE(GetBool, Pelmo_HandleScannerErrors, PELMO_CAP_HANDLE_SCANNER_ERRORS, )
  PELMO_LOAD_SINGLE(GetBool, Pelmo_HandleOutOfPaper, PELMO_CAP_HANDLE_OUT_OF_PAPER, )
  PELMO_LOAD_SINGLE(GetBool, Pelmo_DarkDocDetEnable, PELMO_CAP_DARK_DOC_DET_ENBALE, )
  PELMO_LOAD_SINGLE(GetInt, Pelmo_DarkDocDetSens, PELMO_CAP_DARK_DOC_DET_SENS, Low8)
  if (!memory) return;
  LoadSingle(
      IsCapSupported(CAP_CAMERASIDE), [&] { ResetCameraSide(); },
      [&] { SetCameraSide(Low16(store.GetInt("capCameraSide", CAP_CAMERASIDE))); });
  LoadSingle(
      IsCapSupported(ICAP_ICCPROFILE), [&] { ResetICCProfile(); },
      [&] { SetICCProfile(Low16(store.GetInt("icapICCProfile", ICAP_ICCPROFILE))); });
  PELMO_LOAD_SINGLE(GetBool, Pelmo_CamBrightnessEnable, PELMO_CAP_CAM_BRIGHTNESS_ENABLE, )
  PELMO_LOAD_SINGLE(GetBool, Pelmo_CamContrastEnable, PELMO_CAP_CAM_CONTRAST_ENABLE, )
  PELMO_LOAD_SINGLE(GetBool, Pelmo_DocVeryLong, PELMO_CAP_DOC_VERY_LONG, )
}

// Printers 0 and 3: text, counter, font, rotation, size, spacing and offset (in the current
// units, inches throughout the load); in memory whether each prints and its counter's start.
template <class Reader>
void CPelmo4700DataSource::LoadPrinters(Reader& store, bool memory) {
  LoadEach([&] { InitPrinterString(); }, kPrinters,
           [&](TW_UINT32 p) {
             SetPrinterString(store.GetText(Sided("capPrinterString", p), CAP_PRINTERSTRING), static_cast<TW_UINT8>(p));
           });
  PELMO_LOAD_PER_PRINTER(GetBool, Pelmo_PrnCntEnable, PELMO_CAP_PRN_CNT_ENABLE, )
  PELMO_LOAD_PER_PRINTER(GetInt, Pelmo_PrnCntMaxDig, PELMO_CAP_PRN_CNT_MAX_DIG, Low8)
  PELMO_LOAD_PER_PRINTER(GetInt, Pelmo_PrnCntStep, PELMO_CAP_PRN_CNT_STEP, Low8)
  PELMO_LOAD_PER_PRINTER(GetInt, Pelmo_PrnFont, PELMO_CAP_PRN_FONT, Low8)
  PELMO_LOAD_PER_PRINTER(GetInt, Pelmo_PrnRot, PELMO_CAP_PRN_ROT, Low16)
  PELMO_LOAD_PER_PRINTER(GetInt, Pelmo_PrnSize, PELMO_CAP_PRN_SIZE, Low8)
  PELMO_LOAD_PER_PRINTER(GetInt, Pelmo_PrnSpace, PELMO_CAP_PRN_SPACE, Low8)
  LoadEach([&] { InitPelmo_PrnVoffset(); }, kPrinters,
           [&](TW_UINT32 p) {
             SetPelmo_PrnVoffset(store.GetFloat(Sided("PELMO_CAP_PRN_VOFFSET", p), PELMO_CAP_PRN_VOFFSET),
                                 static_cast<TW_UINT8>(p));
           });
  if (!memory) return;
  LoadEach([&] { InitPrinterEnabled(); }, kPrinters,
           [&](TW_UINT32 p) {
             SetPrinterEnabled(store.GetBool(Sided("capPrinterEnabled", p), CAP_PRINTERENABLED),
                               static_cast<TW_UINT8>(p));
           });
  LoadEach([&] { InitPrinterIndex(); }, kPrinters,
           [&](TW_UINT32 p) {
             SetPrinterIndex(static_cast<TW_UINT32>(store.GetInt(Sided("capPrinterIndex", p), CAP_PRINTERINDEX)),
                             static_cast<TW_UINT8>(p));
           });
}

// Each window's pixel types and supported size, its stored one where the window offers it, and
// the back-mirror flags.
template <class Reader>
void CPelmo4700DataSource::LoadWindowLists(Reader& store) {
  const TW_UINT32 windows = static_cast<TW_UINT32>(GetWindowCount());
  auto select = [&](CTWAINEnumeration& current, const CTWAINEnumeration& defaults, const std::string& key, TW_UINT32 cap) {
    current.SelectOrAdd(CTWAINOneValue(Low16(store.GetInt(key, cap)), TWTY_UINT16), defaults, true);
  };
  InitIPixelType();
  for (TW_UINT32 w = 0; w < windows && m_CapIPixelType.Has(w); ++w)
    select(m_CapIPixelType.Current(w), m_CapIPixelType.Default(w), Numbered("icapPixelType", w), ICAP_PIXELTYPE);
  for (TW_UINT32 w = 0; w < windows && m_CapIPixelTypeJFIF.Has(w); ++w)
    select(m_CapIPixelTypeJFIF.Current(w), m_CapIPixelTypeJFIF.Default(w), Numbered("icapPixelTypeJPEG", w),
           ICAP_PIXELTYPE);
  InitISupportedSizes();
  for (TW_UINT32 w = 0; w < windows && m_CapISupportedSizes.Has(w); ++w)
    select(m_CapISupportedSizes.Current(w), m_CapISupportedSizes.Default(w), Numbered("icapSupportedSizes", w),
           ICAP_SUPPORTEDSIZES);
  for (TW_UINT32 w = 0; w < windows; ++w)
    m_pBackMirror[w] = Low8(store.GetInt(Numbered("icapEqualFrontBack", w), kEqualFrontBackId));
}

// The values of each window: brightness switch, border detection, deskew, rotation, resolution,
// the colour rows and colour detection, with the JPEG quality and subsampling between; in memory
// the black-and-white window, cropping, negative and the window's switch too.
template <class Reader>
void CPelmo4700DataSource::LoadWindowValues(Reader& store, bool memory) {
  PELMO_LOAD_PER_WINDOW_AS(GetBool, IAutoBright, InitIAutoBright, SetIAutoBright, "icapAutoBright", ICAP_AUTOBRIGHT, )
  LoadEach([&] { InitIAutomaticBorderDetection(); }, WindowIndexes(),
           [&](TW_UINT32 w) {
             SetIAutomaticBorderDetection(
                 store.GetBool(Numbered("icapAutomaticBorderDetection", w), ICAP_AUTOMATICBORDERDETECTION), w);
           });
  PELMO_LOAD_PER_WINDOW_AS(GetBool, IAutomaticDeskew, InitIAutomaticDeskew, SetIAutomaticDeskew, "icapAutomaticDeskew",
                           ICAP_AUTOMATICDESKEW, )
  if (IsCapSupported(ICAP_JPEGQUALITY)) {
    InitIJPEGQuality();
    Guarded([&] { SetIJPEGQuality(static_cast<TW_INT16>(store.GetInt("icapJPEGQuality", ICAP_JPEGQUALITY))); });
  }
  PELMO_LOAD_PER_WINDOW_AS(GetFloat, IRotation, InitIRotation, SetIRotation, "icapRotation", ICAP_ROTATION, )
  PELMO_LOAD_PER_WINDOW_AS(GetFloat, IXResolution, InitIXResolution, SetIXResolutionDPI, "icapXResolution",
                           ICAP_XRESOLUTION, )
#define PELMO_LOAD_COLOUR_ROW(Type, Get, X, Constant) PELMO_LOAD_PER_WINDOW(Get, X, Constant, PELMO_LOAD_AS_##Type)
#define PELMO_LOAD_AS_Int Low8
#define PELMO_LOAD_AS_Bool
  PELMO_COLOUR_WINDOW_ROWS(PELMO_LOAD_COLOUR_ROW)
  PELMO_LOAD_PER_WINDOW(GetBool, Pelmo_ACD_Enable, PELMO_CAP_ACD_ENABLE, )
  if (IsCapSupported(PELMO_CAP_JPEG_SUBSAMPLING)) {
    InitPelmo_JpegSubSampling();
    Guarded([&] { SetPelmo_JpegSubSampling(Low8(store.GetInt("PELMO_CAP_JPEG_SUBSAMPLING", PELMO_CAP_JPEG_SUBSAMPLING))); });
  }
  if (!memory) return;
  PELMO_LOAD_PER_WINDOW(GetInt, Pelmo_ACD_BWwindow, PELMO_CAP_ACD_BW_WINDOW, Low8)
  // The height without the border-detection rule, the width with it.
  PELMO_LOAD_PER_WINDOW_AS(GetBool, Pelmo_CropHeight, InitPelmo_CropHeight, SetPelmo_CropHeight_base,
                           "PELMO_CAP_CROPHEIGHT", PELMO_CAP_CROPHEIGHT, )
  PELMO_LOAD_PER_WINDOW(GetBool, Pelmo_CropWidth, PELMO_CAP_CROPWIDTH, )
  PELMO_LOAD_PER_WINDOW_AS(GetBool, Pelmo_Inverse, InitPelmo_Inverse, SetPelmo_Inverse, "PELMO_CAP_NEGATIVE",
                           PELMO_CAP_NEGATIVE, )
  PELMO_LOAD_PER_WINDOW(GetBool, Pelmo_AdvWndEnable, PELMO_CAP_ADV_WND_ENABLE, )
}

// Camera sides 1 and 2: brightness, contrast and gamma; in memory the filters, overscan and the
// camera negative too.
template <class Reader>
void CPelmo4700DataSource::LoadCameraSides(Reader& store, bool memory) {
  PELMO_LOAD_PER_SIDE(GetInt, Pelmo_CamBrightness, PELMO_CAP_CAM_BRIGHTNESS, Low8)
  PELMO_LOAD_PER_SIDE(GetInt, Pelmo_CamContrast, PELMO_CAP_CAM_CONTRAST, Low8)
  PELMO_LOAD_PER_SIDE(GetFloat, Pelmo_CamGamma, PELMO_CAP_CAM_GAMMA, )
  if (!memory) return;
  SetIFilter(Low16(store.GetInt("icapFilterTop", ICAP_FILTER)), 1);
  SetIFilter(Low16(store.GetInt("icapFilterBottom", ICAP_FILTER)), 2);
  if (IsCapSupported(ICAP_OVERSCAN)) {
    InitOverScan();
    Guarded([&] { SetOverScan(Low16(store.GetInt("icapOverScan", ICAP_OVERSCAN))); });
  }
  LoadEach([&] { InitPelmo_CamInverse(); }, kSides,
           [&](TW_UINT32 s) {
             SetPelmo_CamInverse(store.GetBool(Sided("PELMO_CAP_CAM_NEGATIVE", s), PELMO_CAP_CAM_NEGATIVE),
                                 static_cast<TW_UINT8>(s));
           });
}

// Brightness, contrast and gamma of each window and pixel type.
template <class Reader>
void CPelmo4700DataSource::LoadTones(Reader& store) {
  const TW_UINT32 windows = static_cast<TW_UINT32>(GetWindowCount());
  auto perPixelType = [&](auto init, const char* name, TW_UINT32 cap, auto apply) {
    init();
    for (TW_UINT32 w = 0; w < windows; ++w)
      for (TW_UINT32 p = 0; p < 3; ++p) Guarded([&] { apply(store.GetFloat(PerPixelType(name, w, p), cap), w * 3 + p); });
  };
  perPixelType([&] { InitIBrightness(); }, "icapBrightness", ICAP_BRIGHTNESS, [&](float v, TW_UINT32 i) { SetIBrightness(v, i); });
  perPixelType([&] { InitIContrast(); }, "icapContrast", ICAP_CONTRAST, [&](float v, TW_UINT32 i) { SetIContrast(v, i); });
  perPixelType([&] { InitIGamma(); }, "icapGamma", ICAP_GAMMA, [&](float v, TW_UINT32 i) { SetIGamma(v, i); });
}

// Each window's frames; a stored count takes its low 8 bits, and the first stored frame becomes
// current.
template <class Reader>
void CPelmo4700DataSource::LoadFrames(Reader& store) {
  InitIFrames();
  const TW_UINT32 windows = static_cast<TW_UINT32>(GetWindowCount());
  for (TW_UINT32 w = 0; w < windows; ++w) {
    const TW_UINT32 count = Low8(store.GetInt(Numbered("icapFramesCount_", w), ICAP_FRAMES));
    if (count == 0) continue;
    CTWAINEnumeration& list = m_CapIFrames.Current(FramesWindow(w));
    list.RemoveAll();
    for (TW_UINT32 j = 0; j < count; ++j) {
      TW_FRAME frame{};
      frame.Top = FloatToFIX32(store.GetFloat(FrameEdge(w, j, ".top"), ICAP_FRAMES));
      frame.Left = FloatToFIX32(store.GetFloat(FrameEdge(w, j, ".left"), ICAP_FRAMES));
      frame.Right = FloatToFIX32(store.GetFloat(FrameEdge(w, j, ".right"), ICAP_FRAMES));
      frame.Bottom = FloatToFIX32(store.GetFloat(FrameEdge(w, j, ".bottom"), ICAP_FRAMES));
      list.AddValue(CTWAINOneValue(frame));
    }
  }
}

// In memory the camera streams and the advanced-frames switch (without its consequences); then
// each window's orientation, the file format, the printer, and the units last.
template <class Reader>
void CPelmo4700DataSource::LoadLastSwitches(Reader& store, bool memory) {
  if (memory) {
    for (TW_UINT32 s : kSides)
      for (TW_UINT32 p = 0; p < 3; ++p)
        SetCameraEnabled(store.GetBool(CameraEnabled(s, p), CAP_CAMERAENABLED), static_cast<TW_UINT8>(s), static_cast<TW_UINT8>(p));
    LoadSingle(
        IsCapSupported(PELMO_CAP_ENABLE_ADVANCED_FRAMES), [&] { ResetPelmo_EnableAdvancedFrames_base(); },
        [&] {
          SetPelmo_EnableAdvancedFrames_base(
              store.GetBool("PELMO_CAP_ENABLE_ADVANCED_FRAMES", PELMO_CAP_ENABLE_ADVANCED_FRAMES));
        });
  }
  PELMO_LOAD_PER_WINDOW_AS(GetInt, IOrientation, InitIOrientation, SetIOrientation_base, "icapOrientation",
                           ICAP_ORIENTATION, Low16)
  LoadSingle(
      IsCapSupported(ICAP_IMAGEFILEFORMAT), [&] { ResetIImageFileFormat(); },
      [&] { SetIImageFileFormat(Low16(store.GetInt("icapImageFileFormat", ICAP_IMAGEFILEFORMAT))); });
  LoadSingle(
      IsCapSupported(CAP_PRINTER), [&] { ResetPrinter(); },
      [&] { SetPrinter(Low16(store.GetInt("capPrinter", CAP_PRINTER))); });
  LoadSingle(
      IsCapSupported(ICAP_UNITS), [&] { ResetIUnits(); },
      [&] { SetIUnits(Low16(store.GetInt("icapUnits", ICAP_UNITS))); });
}

#undef PELMO_LOAD_SINGLE
#undef PELMO_LOAD_PER_PRINTER
#undef PELMO_LOAD_PER_WINDOW_AS
#undef PELMO_LOAD_PER_WINDOW
#undef PELMO_LOAD_PER_SIDE

// The JPEG quality preset the image page shows: the one whose quality the subsampled JPEG has,
// else 3 (custom).
void CPelmo4700DataSource::ChooseJpegQualityPreset() {
  m_JpegQualityPreset = 3;
  if (GetCurrentPelmo_JpegSubSampling() != 1) return;
  switch (GetCurrentIJPEGQuality()) {
    case 72:
      m_JpegQualityPreset = 0;
      break;
    case 43:
      m_JpegQualityPreset = 1;
      break;
    case 29:
      m_JpegQualityPreset = 2;
      break;
    default:
      break;
  }
}

// The window indexes 0 to n - 1.
std::vector<TW_UINT32> CPelmo4700DataSource::WindowIndexes() {
  std::vector<TW_UINT32> indexes(GetWindowCount());
  for (TW_UINT32 w = 0; w < indexes.size(); ++w) indexes[w] = w;
  return indexes;
}
