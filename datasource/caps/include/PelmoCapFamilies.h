#pragma once
// The capability families that the device data source answers itself, in declaration order, one
// row per capability:
//   PELMO_FAMILY(Kind, Rule, X, CapabilityId, Type, AllocX)
// X is the family's name part (GetCurrent<X>, Set<X> ...), Type the scalar of its values.
// Rule is empty, or _base where a hand-written rule replaces the setters and the reset: the
// generated ones then carry that suffix. AllocX names the allocation pair of the per-window kinds.
// Kind says which members and operations the family has:
//   LIST      one default list and one current list (enumerations)
//   RANGE     one default range and one current range
//   WINDOW    a default and a current list per scan window, on the heap (n = window count)
//   ROTATION  as WINDOW; its enumeration setter is its own (the framework's family has none)
//   WNDPIX    a default and a current range per window and pixel type (3n), on the heap
//   GAMMA     one float per window and pixel type (3n), on the heap
//   SINGLE    one list holding the values and both indexes
//   ARRAYS    an available, a default and a current array
//   SIDEARRAY available, default and current arrays for each camera side (3)
//   FORWARD   no members: every operation is the X resolution's
// The device's custom capabilities replace no operation of the framework: their operations are
// all new ones.
//   CLIST      as LIST                     CRANGE     as RANGE
//   CWINDOW    as WINDOW                   CWNDRANGE  a default and a current range per window
//   SIDELIST   a list pair per camera side (3)      SIDERANGE  a range pair per camera side (3)
//   PRNLIST    a list pair per printer (8)          PRNRANGE   a range pair per printer (8)
//   OUTOFPAPER two list pairs, the one in use chosen by the current Pelmo_HandleScannerErrors
//   CSINGLE    as SINGLE
//   CSWITCH    as CLIST with a hand-written rule around its _base operations (no provisional one)
// Every index a family uses (window, window x 3 + pixel type, camera side) is checked against its
// count, which is 0 while its arrays are absent: an index outside it is refused with condition 10;
// so is a camera side above 2 and a printer above 7.
#include <cstddef>
#include <new>

#include "DataSource/CorvaneDataSource.h"

#define PELMO_CAP_FAMILIES(PELMO_FAMILY)                                                        \
  PELMO_FAMILY(ROTATION, , IRotation, ICAP_ROTATION, float, IRotation)                            \
  PELMO_FAMILY(LIST, , AutoFeed, CAP_AUTOFEED, bool, )                                          \
  PELMO_FAMILY(LIST, , AutoScan, CAP_AUTOSCAN, bool, )                                          \
  PELMO_FAMILY(LIST, , FeederEnabled, CAP_FEEDERENABLED, bool, )                                \
  PELMO_FAMILY(LIST, , IExtImageInfo, ICAP_EXTIMAGEINFO, bool, )                                \
  PELMO_FAMILY(LIST, , Indicators, CAP_INDICATORS, bool, )                                      \
  PELMO_FAMILY(LIST, , IUndefinedImageSize, ICAP_UNDEFINEDIMAGESIZE, bool, )                    \
  PELMO_FAMILY(WINDOW, _base, IAutomaticBorderDetection, ICAP_AUTOMATICBORDERDETECTION, bool,   \
               IAutomaticBorderDetection)                                                       \
  PELMO_FAMILY(LIST, , IBitDepthReduction, ICAP_BITDEPTHREDUCTION, TW_UINT16, )                 \
  PELMO_FAMILY(WNDPIX, , IBrightness, ICAP_BRIGHTNESS, float, IBrightness)                      \
  PELMO_FAMILY(WNDPIX, , IContrast, ICAP_CONTRAST, float, IContrast)                            \
  PELMO_FAMILY(GAMMA, , IGamma, ICAP_GAMMA, float, IGamma)                                      \
  PELMO_FAMILY(WINDOW, , IAutoBright, ICAP_AUTOBRIGHT, bool, IAutoBright)                       \
  PELMO_FAMILY(LIST, , OverScan, ICAP_OVERSCAN, TW_UINT16, )                                    \
  PELMO_FAMILY(LIST, _base, DuplexEnabled, CAP_DUPLEXENABLED, bool, )                           \
  PELMO_FAMILY(FORWARD, , IYResolution, ICAP_YRESOLUTION, float, )                              \
  PELMO_FAMILY(LIST, , ITile, ICAP_TILES, bool, )                                               \
  PELMO_FAMILY(SIDEARRAY, , IFilter, ICAP_FILTER, TW_UINT16, )                                  \
  PELMO_FAMILY(WINDOW, , IAutomaticDeskew, ICAP_AUTOMATICDESKEW, bool, IAutoDeskew)             \
  PELMO_FAMILY(LIST, , CameraSide, CAP_CAMERASIDE, TW_UINT16, )                                 \
  PELMO_FAMILY(SINGLE, , ICCProfile, ICAP_ICCPROFILE, TW_UINT16, )                              \
  PELMO_FAMILY(ARRAYS, , CameraOrder, CAP_CAMERAORDER, TW_UINT16, )                             \
  PELMO_FAMILY(RANGE, _base, IJPEGQuality, ICAP_JPEGQUALITY, TW_INT16, )                        \
  PELMO_FAMILY(WINDOW, _base, IOrientation, ICAP_ORIENTATION, TW_UINT16, IOrientation)  \
  PELMO_FAMILY(CLIST, , Pelmo_CamBrightnessEnable, 0x881A, bool, )                                  \
  PELMO_FAMILY(CLIST, , Pelmo_CamContrastEnable, 0x881B, bool, )                                    \
  PELMO_FAMILY(CWINDOW, , Pelmo_ACD_SmallObjEnable, 0x8807, bool, Pelmo_ACD_SmallObjEnable)         \
  PELMO_FAMILY(CWINDOW, , Pelmo_ACD_SuppressEnable, 0x8809, bool, Pelmo_ACD_SuppressEnable)         \
  PELMO_FAMILY(CWINDOW, , Pelmo_BkgSnapToWhite, 0x880D, bool, Pelmo_BkgSnapToWhite)                 \
  PELMO_FAMILY(SIDELIST, , Pelmo_CamInverse, 0x881C, bool, )                                        \
  PELMO_FAMILY(CLIST, , Pelmo_DocHighSkew, 0x8814, bool, )                                          \
  PELMO_FAMILY(CLIST, , Pelmo_DocVeryLong, 0x8813, bool, )                                          \
  PELMO_FAMILY(CLIST, , Pelmo_DarkDocDetEnable, 0x882C, bool, )                                     \
  PELMO_FAMILY(CSWITCH, _base, Pelmo_EnableAdvancedFrames, 0x8801, bool, )                          \
  PELMO_FAMILY(CWINDOW, , Pelmo_Inverse, 0x8804, bool, Pelmo_Inverse)                               \
  PELMO_FAMILY(CWINDOW, , Pelmo_ACD_Enable, 0x8826, bool, Pelmo_ACD_Enable)                         \
  PELMO_FAMILY(CWINDOW, _base, Pelmo_CropHeight, 0x8803, bool, Pelmo_CropHeight)                    \
  PELMO_FAMILY(CWINDOW, _base, Pelmo_CropWidth, 0x8802, bool, Pelmo_CropWidth)                      \
  PELMO_FAMILY(CWINDOW, , Pelmo_AdvWndEnable, 0x8827, bool, Pelmo_AdvWndEnable)                     \
  PELMO_FAMILY(CLIST, , Pelmo_HandleScannerErrors, 0x882A, bool, )                                  \
  PELMO_FAMILY(OUTOFPAPER, , Pelmo_HandleOutOfPaper, 0x882B, bool, )                                \
  PELMO_FAMILY(CWINDOW, , Pelmo_ACD_BWwindow, 0x8805, TW_UINT8, Pelmo_ACD_BWwindow)                 \
  PELMO_FAMILY(CLIST, , Pelmo_CamMode, 0x8816, TW_UINT8, )                                          \
  PELMO_FAMILY(CLIST, , Pelmo_MFDaction, 0x880E, TW_UINT8, )                                        \
  PELMO_FAMILY(CLIST, , Pelmo_DocMode, 0x8812, TW_UINT8, )                                          \
  PELMO_FAMILY(CWINDOW, , Pelmo_BkgSatMode, 0x880B, TW_UINT8, Pelmo_BkgSatMode)                     \
  PELMO_FAMILY(CLIST, , Pelmo_JpegSubSampling, 0x8829, TW_UINT8, )                                  \
  PELMO_FAMILY(PRNLIST, , Pelmo_PrnFont, 0x881E, TW_UINT8, )                                        \
  PELMO_FAMILY(PRNLIST, , Pelmo_PrnSize, 0x8820, TW_UINT8, )                                        \
  PELMO_FAMILY(PRNLIST, , Pelmo_PrnSpace, 0x881F, TW_UINT8, )                                       \
  PELMO_FAMILY(PRNLIST, , Pelmo_PrnCntStep, 0x8824, TW_UINT8, )                                     \
  PELMO_FAMILY(PRNLIST, , Pelmo_PrnCntMaxDig, 0x8823, TW_UINT8, )                                   \
  PELMO_FAMILY(PRNLIST, , Pelmo_PrnCntEnable, 0x8822, bool, )                                       \
  PELMO_FAMILY(PRNLIST, , Pelmo_PrnRot, 0x8821, TW_UINT16, )                                        \
  PELMO_FAMILY(SIDERANGE, , Pelmo_CamGamma, 0x8817, float, )                                        \
  PELMO_FAMILY(CRANGE, , Pelmo_MFDignoreBySize_inches, 0x8810, float, )                             \
  PELMO_FAMILY(PRNRANGE, , Pelmo_PrnVoffset_inches, 0x881D, float, )                                \
  PELMO_FAMILY(CRANGE, , Pelmo_DocIgnoreHole_inches, 0x8811, float, )                               \
  PELMO_FAMILY(CWNDRANGE, , Pelmo_ACDcontent, 0x8806, TW_UINT8, Pelmo_ACDcontent)                   \
  PELMO_FAMILY(CWNDRANGE, , Pelmo_ACDsmallObj, 0x8808, TW_UINT8, Pelmo_ACDsmallObj)                 \
  PELMO_FAMILY(CWNDRANGE, , Pelmo_ACDsuppress, 0x880A, TW_UINT8, Pelmo_ACDsuppress)                 \
  PELMO_FAMILY(CWNDRANGE, , Pelmo_BkgSat, 0x880C, TW_UINT8, Pelmo_BkgSat)                           \
  PELMO_FAMILY(SIDERANGE, , Pelmo_CamBrightness, 0x8818, TW_UINT8, )                                \
  PELMO_FAMILY(CRANGE, , Pelmo_DarkDocDetSens, 0x882D, TW_UINT8, )                                  \
  PELMO_FAMILY(SIDERANGE, , Pelmo_CamContrast, 0x8819, TW_UINT8, )                                  \
  PELMO_FAMILY(CSINGLE, , Pelmo_AdvWndID, 0x8828, TW_UINT8, )

namespace PelmoCaps {

using Corvane::CTWAINArray;
using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;
using Corvane::CTWAINRange;

// What a family operation came to; the device class turns it into its TWAIN outcome.
enum Outcome {
  kAccepted,    // taken as it was
  kAdjusted,    // taken after a change: check status, condition 10
  kRefused,     // not taken, nothing changed: failure, condition 10
  kBadIndex,    // the window, pixel type or side lies outside the family: failure, condition 10
  kNoMemory,    // an array could not be allocated: failure, condition 2
};

// The item of a family's value type, and the value of an item.
template <class T>
struct Item;
template <>
struct Item<bool> {
  static CTWAINOneValue Make(bool value) { return CTWAINOneValue(value ? 1u : 0u, TWTY_BOOL); }
  static bool Read(const CTWAINOneValue& item) { return (item.GetValue() & 0xFFFF) != 0; }
};
template <>
struct Item<TW_UINT8> {
  static CTWAINOneValue Make(TW_UINT8 value) { return CTWAINOneValue(value, TWTY_UINT8); }
  static TW_UINT8 Read(const CTWAINOneValue& item) { return static_cast<TW_UINT8>(item.GetValue() & 0xFF); }
};
template <>
struct Item<TW_UINT16> {
  static CTWAINOneValue Make(TW_UINT16 value) { return CTWAINOneValue(value, TWTY_UINT16); }
  static TW_UINT16 Read(const CTWAINOneValue& item) { return static_cast<TW_UINT16>(item.GetValue() & 0xFFFF); }
};
template <>
struct Item<TW_INT16> {
  static CTWAINOneValue Make(TW_INT16 value) { return CTWAINOneValue::FromInteger(value, TWTY_INT16); }
  static TW_INT16 Read(const CTWAINOneValue& item) { return static_cast<TW_INT16>(item.GetInteger()); }
};
template <>
struct Item<float> {
  static CTWAINOneValue Make(float value) { return CTWAINOneValue(value); }
  static float Read(const CTWAINOneValue& item) { return item.GetFloat(); }
};

// ---- acceptance rules shared by every family ----------------------------------------------------

// One value into a list: an exact member silently; a numeric value inside the list's span on the
// nearest member (adjusted); a value the default list offers appended and made current.
Outcome SetListValue(CTWAINEnumeration& current, const CTWAINEnumeration& defaults, const CTWAINOneValue& item);
// The application's enumeration constrains the current list against the default list; when
// nothing of it is taken the current list stays as it was.
Outcome SetListContainer(CTWAINEnumeration& current, const CTWAINEnumeration& defaults,
                         const CTWAINEnumeration& requested);
// One value into a range: a member silently, a value inside it on the step grid (adjusted).
Outcome SetRangeValue(CTWAINRange& current, const CTWAINOneValue& item);
// The application's range replaces the current one when the default range holds its grid; a
// range not taken leaves the current one as it was (adjusted: a range set never fails).
Outcome SetRangeContainer(CTWAINRange& current, const CTWAINRange& defaults, const CTWAINRange& requested);
// A gamma value: 0.1 to 10.0 silently, beyond them the bound (adjusted), not a number unchanged
// (adjusted).
Outcome SetGammaValue(float& stored, float value);

// ---- storage --------------------------------------------------------------------------------

// Allocation of the per-window arrays; a test puts in an allocator that fails. The allocator
// returns memory that ::operator delete frees, or null.
using Allocator = void* (*)(std::size_t bytes);
void SetAllocator(Allocator allocator);  // null: the ordinary operator new
void* AllocateBytes(std::size_t bytes);

// The default and the current container of a single family.
template <class C>
struct Pair {
  C Default;
  C Current;
};

// A heap array of `count` elements, built empty; null while there are none.
template <class C>
class HeapArray {
 public:
  HeapArray() = default;
  HeapArray(const HeapArray&) = delete;
  HeapArray& operator=(const HeapArray&) = delete;
  ~HeapArray() { Free(); }
  // False when the memory could not be had; the array is then absent.
  bool Make(TW_UINT32 count) {
    Free();
    if (count == 0) return true;
    void* bytes = AllocateBytes(sizeof(C) * count);
    if (bytes == nullptr) return false;
    m_pItems = static_cast<C*>(bytes);
    for (TW_UINT32 i = 0; i < count; ++i) new (m_pItems + i) C();
    m_Count = count;
    return true;
  }
  void Free() {
    if (m_pItems == nullptr) return;
    // The element type is exactly C (never a class derived from it): a qualified call.
    for (TW_UINT32 i = 0; i < m_Count; ++i) m_pItems[i].C::~C();
    ::operator delete(m_pItems);
    m_pItems = nullptr;
    m_Count = 0;
  }
  TW_UINT32 Count() const { return m_Count; }
  C* Data() const { return m_pItems; }
  C& operator[](TW_UINT32 index) { return m_pItems[index]; }

 private:
  C* m_pItems = nullptr;
  TW_UINT32 m_Count = 0;
};

// Default and current containers per window (or per window and pixel type).
template <class C>
class IndexedPairs {
 public:
  // Both arrays of `count` empty containers, or neither (false) when memory runs out.
  bool Allocate(TW_UINT32 count) {
    Deallocate();
    if (m_Default.Make(count) && m_Current.Make(count)) return true;
    Deallocate();
    return false;
  }
  void Deallocate() {
    m_Default.Free();
    m_Current.Free();
  }
  TW_UINT32 Count() const { return m_Current.Count(); }
  bool Has(TW_UINT32 index) const { return index < Count(); }
  C& Default(TW_UINT32 index) { return m_Default[index]; }
  C& Current(TW_UINT32 index) { return m_Current[index]; }
  // Every element's containers become copies of element `from`'s.
  void CopyToAll(TW_UINT32 from, TW_UINT32 stride = 1) {
    for (TW_UINT32 i = from % stride; i < Count(); i += stride) {
      m_Default[i] = m_Default[from];
      m_Current[i] = m_Default[from];
    }
  }
  const C* DefaultData() const { return m_Default.Data(); }
  const C* CurrentData() const { return m_Current.Data(); }

 private:
  HeapArray<C> m_Default;
  HeapArray<C> m_Current;
};

// One float per window and pixel type.
class IndexedValues {
 public:
  bool Allocate(TW_UINT32 count) {
    if (m_Values.Make(count)) return true;
    m_Values.Free();
    return false;
  }
  void Deallocate() { m_Values.Free(); }
  TW_UINT32 Count() const { return m_Values.Count(); }
  bool Has(TW_UINT32 index) const { return index < Count(); }
  float& operator[](TW_UINT32 index) { return m_Values[index]; }
  const float* Data() const { return m_Values.Data(); }

 private:
  HeapArray<float> m_Values;
};

// The available, default and current arrays of an array family.
struct ArrayTriple {
  CTWAINArray Available;
  CTWAINArray Default;
  CTWAINArray Current;
};

constexpr TW_UINT32 kCameraSides = 3;  // TWCS_BOTH, TWCS_TOP, TWCS_BOTTOM

// TWAIN values the device's families start with that the platform's TWAIN header lacks.
constexpr TW_UINT16 TWPR_IMPRINTERBOTTOMAFTER = 3;
constexpr TW_UINT16 TWBR_THRESHOLD = 0;
constexpr TW_UINT16 TWOV_NONE = 0;
constexpr TW_UINT16 TWOV_ALL = 4;
constexpr TW_UINT16 TWIC_NONE = 0;
constexpr TW_UINT16 TWIC_EMBED = 2;
constexpr TW_UINT16 TWFT_RED = 0;
constexpr TW_UINT16 TWFT_GREEN = 1;
constexpr TW_UINT16 TWFT_BLUE = 2;
constexpr TW_UINT16 TWFT_NONE = 3;
constexpr TW_UINT16 TWDX_1PASSDUPLEX = 1;

// One value selected in `current`: exactly, after an adjustment, or added from `allowed`.
inline Outcome SelectOne(CTWAINEnumeration& current, const CTWAINEnumeration& allowed, const CTWAINOneValue& value) {
  bool adjusted = false;
  if (current.SelectValue(value, adjusted)) return adjusted ? kAdjusted : kAccepted;
  return current.SelectOrAdd(value, allowed, true) ? kAccepted : kRefused;
}

// Constrains `current` with `constrain`; a list left empty is restored and refused.
template <class Constrain>
Outcome ConstrainList(CTWAINEnumeration& current, Constrain constrain) {
  const CTWAINEnumeration kept = current;
  const bool accepted = constrain(current);
  if (current.IsEmpty()) {
    current = kept;
    return kRefused;
  }
  return accepted ? kAccepted : kAdjusted;
}

}  // namespace PelmoCaps

// ---- declarations in the device class, per kind ------------------------------------------------
#define PELMO_DECLARE_FAMILY(Kind, Rule, X, Id, T, AllocX) PELMO_DECLARE_##Kind(Rule, X, T, AllocX)
// A generated setter or reset takes the framework's slot; its _base form is a new operation.
#define PELMO_OVR override
#define PELMO_OVR_base

#define PELMO_DECLARE_LIST(R, X, T, A) PELMO_DECLARE_LIST_(R, X, T, override, PELMO_OVR##R)
#define PELMO_DECLARE_CLIST(R, X, T, A) PELMO_DECLARE_LIST_(R, X, T, , )
#define PELMO_DECLARE_CSWITCH(R, X, T, A) PELMO_DECLARE_CLIST(R, X, T, A)
#define PELMO_DECLARE_SIDELIST(R, X, T, A) PELMO_DECLARE_CLIST(R, X, T, A)
#define PELMO_DECLARE_PRNLIST(R, X, T, A) PELMO_DECLARE_CLIST(R, X, T, A)
#define PELMO_DECLARE_OUTOFPAPER(R, X, T, A) PELMO_DECLARE_CLIST(R, X, T, A)
// FW marks the operations that take a framework slot, OVR the setters and the reset.
#define PELMO_DECLARE_LIST_(R, X, T, FW, OVR)                          \
  virtual Corvane::CTWAINContainer GetAvailable##X() FW;               \
  virtual T GetCurrent##X() FW;                                        \
  virtual T GetDefault##X() FW;                                        \
  virtual void Set##X##R(const Corvane::CTWAINEnumeration& value) OVR; \
  virtual void Set##X##R(T value) OVR;                                 \
  virtual T Reset##X##R() OVR;                                         \
  virtual TW_UINT32 QuerySupport##X() FW;                              \
  PELMO_RULE_SETTERS_LIST##R(X, T, FW)
// A "_base" family's generated setters keep the "_base" name; the rule files write the plain-named
// setters (and for windows the per-window one) that wrap them.
#define PELMO_RULE_SETTERS_LIST(X, T, FW)
#define PELMO_RULE_SETTERS_LIST_base(X, T, FW)                          \
  virtual void Set##X(const Corvane::CTWAINEnumeration& value) FW;     \
  virtual void Set##X(T value) FW;                                     \
  virtual T Reset##X() FW;

#define PELMO_DECLARE_RANGE(R, X, T, A) PELMO_DECLARE_RANGE_(R, X, T, override, PELMO_OVR##R)
#define PELMO_DECLARE_CRANGE(R, X, T, A) PELMO_DECLARE_RANGE_(R, X, T, , )
#define PELMO_DECLARE_SIDERANGE(R, X, T, A) PELMO_DECLARE_CRANGE(R, X, T, A)
#define PELMO_DECLARE_PRNRANGE(R, X, T, A) PELMO_DECLARE_CRANGE(R, X, T, A)
#define PELMO_DECLARE_RANGE_(R, X, T, FW, OVR)                         \
  virtual Corvane::CTWAINContainer GetAvailable##X() FW;               \
  virtual T GetCurrent##X() FW;                                        \
  virtual T GetDefault##X() FW;                                        \
  virtual void Set##X##R(const Corvane::CTWAINRange& value) OVR;       \
  virtual void Set##X##R(T value) OVR;                                 \
  virtual T Reset##X() FW;                                             \
  virtual TW_UINT32 QuerySupport##X() FW;                              \
  PELMO_RULE_SETTERS_RANGE##R(X, T)
#define PELMO_RULE_SETTERS_RANGE(X, T)
#define PELMO_RULE_SETTERS_RANGE_base(X, T)                             \
  void Set##X(const Corvane::CTWAINRange& value) override;             \
  void Set##X(T value) override;

#define PELMO_DECLARE_WINDOW(R, X, T, A)                                  \
  PELMO_DECLARE_WINDOW_(R, X, T, A, override, PELMO_OVR##R, PELMO_OVR##R) \
  PELMO_RULE_SETTERS_WINDOW##R(X, T)
#define PELMO_DECLARE_ROTATION(R, X, T, A) PELMO_DECLARE_WINDOW_(R, X, T, A, override, , PELMO_OVR##R)
#define PELMO_DECLARE_CWINDOW(R, X, T, A)                              \
  PELMO_DECLARE_WINDOW_(R, X, T, A, , , )                              \
  PELMO_RULE_SETTERS_WINDOW##R(X, T)
#define PELMO_RULE_SETTERS_WINDOW(X, T)
#define PELMO_RULE_SETTERS_WINDOW_base(X, T) virtual void Set##X(T value, TW_UINT32 window);
#define PELMO_DECLARE_WINDOW_(R, X, T, A, FW, ENUMOVR, OVR)            \
  virtual Corvane::CTWAINContainer GetAvailable##X(TW_UINT32 window);  \
  virtual Corvane::CTWAINContainer GetAvailable##X() FW;               \
  virtual T GetCurrent##X(TW_UINT32 window);                           \
  virtual T GetCurrent##X() FW;                                        \
  virtual T GetDefault##X() FW;                                        \
  virtual void Set##X##R(const Corvane::CTWAINEnumeration& value) ENUMOVR; \
  virtual void Set##X##R(T value, TW_UINT32 window);                   \
  virtual void Set##X##R(T value) OVR;                                 \
  virtual T Reset##X##R() OVR;                                         \
  virtual TW_UINT32 QuerySupport##X() FW;                              \
  virtual bool Allocate##A(TW_UINT32 count);                           \
  virtual void Deallocate##A();                                        \
  PELMO_RULE_SETTERS_LIST##R(X, T, FW)

#define PELMO_DECLARE_WNDPIX(R, X, T, A)                               \
  using Corvane::CTWAINDataSource::Set##X;                             \
  PELMO_DECLARE_INDEXED_RANGE(X, T, A, override)
#define PELMO_DECLARE_CWNDRANGE(R, X, T, A) PELMO_DECLARE_INDEXED_RANGE(X, T, A, )
#define PELMO_DECLARE_INDEXED_RANGE(X, T, A, FW)                       \
  virtual Corvane::CTWAINContainer GetAvailable##X(TW_UINT32 index);   \
  virtual Corvane::CTWAINContainer GetAvailable##X() FW;               \
  virtual T GetCurrent##X(TW_UINT32 index);                            \
  virtual T GetCurrent##X() FW;                                        \
  virtual T GetDefault##X() FW;                                        \
  virtual void Set##X(const Corvane::CTWAINRange& value) FW;           \
  virtual void Set##X(T value, TW_UINT32 index);                       \
  virtual void Set##X(T value) FW;                                     \
  virtual T Reset##X() FW;                                             \
  virtual TW_UINT32 QuerySupport##X() FW;                              \
  virtual bool Allocate##A(TW_UINT32 count);                           \
  virtual void Deallocate##A();

#define PELMO_DECLARE_GAMMA(R, X, T, A)                                \
  T GetCurrent##X() override;                                          \
  T GetDefault##X() override;                                          \
  void Set##X(T value) override;                                       \
  void Set##X(T value, TW_UINT32 index);                               \
  T Reset##X() override;                                               \
  TW_UINT32 QuerySupport##X() override;                                \
  virtual bool Allocate##A(TW_UINT32 count);                           \
  virtual void Deallocate##A();

#define PELMO_DECLARE_SINGLE(R, X, T, A) PELMO_DECLARE_SINGLE_(X, T, override)
#define PELMO_DECLARE_CSINGLE(R, X, T, A) PELMO_DECLARE_SINGLE_(X, T, )
#define PELMO_DECLARE_SINGLE_(X, T, FW)                                \
  virtual Corvane::CTWAINContainer GetAvailable##X() FW;               \
  virtual T GetCurrent##X() FW;                                        \
  virtual T GetDefault##X() FW;                                        \
  virtual void Set##X(T value) FW;                                     \
  virtual T Reset##X() FW;                                             \
  virtual TW_UINT32 QuerySupport##X() FW;

#define PELMO_DECLARE_ARRAYS(R, X, T, A)                               \
  Corvane::CTWAINArray GetAvailable##X() override;                     \
  Corvane::CTWAINArray GetCurrent##X() override;                       \
  Corvane::CTWAINArray GetDefault##X() override;                       \
  Corvane::CTWAINArray Reset##X() override;                            \
  TW_UINT32 QuerySupport##X() override;

#define PELMO_DECLARE_SIDEARRAY(R, X, T, A)                            \
  Corvane::CTWAINContainer GetAvailable##X() override;                 \
  Corvane::CTWAINContainer GetCurrent##X() override;                   \
  Corvane::CTWAINContainer GetDefault##X() override;                   \
  Corvane::CTWAINContainer Reset##X() override;                        \
  TW_UINT32 QuerySupport##X() override;

#define PELMO_DECLARE_FORWARD(R, X, T, A)                              \
  Corvane::CTWAINContainer GetAvailable##X() override;                 \
  T GetCurrent##X() override;                                          \
  T GetCurrent##X##DPI() override;                                     \
  T GetDefault##X() override;                                          \
  void Set##X(const Corvane::CTWAINRange& value) override;             \
  void Set##X(const Corvane::CTWAINEnumeration& value) override;       \
  void Set##X(T value) override;                                       \
  T Reset##X() override;

// ---- members of the device class, per kind -----------------------------------------------------
#define PELMO_DECLARE_MEMBERS(Kind, Rule, X, Id, T, AllocX) PELMO_MEMBERS_##Kind(X)
#define PELMO_MEMBERS_LIST(X) PelmoCaps::Pair<Corvane::CTWAINEnumeration> m_Cap##X;
#define PELMO_MEMBERS_RANGE(X) PelmoCaps::Pair<Corvane::CTWAINRange> m_Cap##X;
#define PELMO_MEMBERS_WINDOW(X) PelmoCaps::IndexedPairs<Corvane::CTWAINEnumeration> m_Cap##X;
#define PELMO_MEMBERS_ROTATION(X) PELMO_MEMBERS_WINDOW(X)
#define PELMO_MEMBERS_WNDPIX(X) PelmoCaps::IndexedPairs<Corvane::CTWAINRange> m_Cap##X;
#define PELMO_MEMBERS_GAMMA(X) PelmoCaps::IndexedValues m_Cap##X;
#define PELMO_MEMBERS_SINGLE(X) Corvane::CTWAINEnumeration m_Cap##X;
#define PELMO_MEMBERS_ARRAYS(X) PelmoCaps::ArrayTriple m_Cap##X;
#define PELMO_MEMBERS_SIDEARRAY(X) PelmoCaps::ArrayTriple m_Cap##X[PelmoCaps::kCameraSides];
#define PELMO_MEMBERS_FORWARD(X)
#define PELMO_MEMBERS_CLIST(X) PELMO_MEMBERS_LIST(X)
#define PELMO_MEMBERS_CSWITCH(X) PELMO_MEMBERS_LIST(X)
#define PELMO_MEMBERS_CRANGE(X) PELMO_MEMBERS_RANGE(X)
#define PELMO_MEMBERS_CWINDOW(X) PELMO_MEMBERS_WINDOW(X)
#define PELMO_MEMBERS_CWNDRANGE(X) PELMO_MEMBERS_WNDPIX(X)
#define PELMO_MEMBERS_CSINGLE(X) PELMO_MEMBERS_SINGLE(X)
#define PELMO_MEMBERS_SIDELIST(X) PelmoCaps::Pair<Corvane::CTWAINEnumeration> m_Cap##X[PelmoCaps::kCameraSides];
#define PELMO_MEMBERS_SIDERANGE(X) PelmoCaps::Pair<Corvane::CTWAINRange> m_Cap##X[PelmoCaps::kCameraSides];
#define PELMO_MEMBERS_PRNLIST(X) PelmoCaps::Pair<Corvane::CTWAINEnumeration> m_Cap##X[Corvane::kPrinterCount];
#define PELMO_MEMBERS_PRNRANGE(X) PelmoCaps::Pair<Corvane::CTWAINRange> m_Cap##X[Corvane::kPrinterCount];
#define PELMO_MEMBERS_OUTOFPAPER(X) PelmoCaps::Pair<Corvane::CTWAINEnumeration> m_Cap##X[2];

// ---- release of the heap arrays at close, per kind ----------------------------------------------
#define PELMO_DEALLOCATE_FAMILY(Kind, Rule, X, Id, T, AllocX) PELMO_DEALLOCATE_##Kind(AllocX)
#define PELMO_DEALLOCATE_WINDOW(A) Deallocate##A();
#define PELMO_DEALLOCATE_ROTATION(A) Deallocate##A();
#define PELMO_DEALLOCATE_WNDPIX(A) Deallocate##A();
#define PELMO_DEALLOCATE_GAMMA(A) Deallocate##A();
#define PELMO_DEALLOCATE_LIST(A)
#define PELMO_DEALLOCATE_RANGE(A)
#define PELMO_DEALLOCATE_SINGLE(A)
#define PELMO_DEALLOCATE_ARRAYS(A)
#define PELMO_DEALLOCATE_SIDEARRAY(A)
#define PELMO_DEALLOCATE_FORWARD(A)
#define PELMO_DEALLOCATE_CWINDOW(A) Deallocate##A();
#define PELMO_DEALLOCATE_CWNDRANGE(A) Deallocate##A();
#define PELMO_DEALLOCATE_CLIST(A)
#define PELMO_DEALLOCATE_CSWITCH(A)
#define PELMO_DEALLOCATE_CRANGE(A)
#define PELMO_DEALLOCATE_CSINGLE(A)
#define PELMO_DEALLOCATE_SIDELIST(A)
#define PELMO_DEALLOCATE_SIDERANGE(A)
#define PELMO_DEALLOCATE_PRNLIST(A)
#define PELMO_DEALLOCATE_PRNRANGE(A)
#define PELMO_DEALLOCATE_OUTOFPAPER(A)

// ---- the standard capabilities among the families (the supported list names them) -------------
#define PELMO_STANDARD_ID(Kind, Rule, X, Id, T, AllocX) PELMO_STANDARD_ID_##Kind(Id)
#define PELMO_STANDARD_ID_LIST(Id) Id,
#define PELMO_STANDARD_ID_RANGE(Id) Id,
#define PELMO_STANDARD_ID_WINDOW(Id) Id,
#define PELMO_STANDARD_ID_ROTATION(Id) Id,
#define PELMO_STANDARD_ID_WNDPIX(Id) Id,
#define PELMO_STANDARD_ID_GAMMA(Id) Id,
#define PELMO_STANDARD_ID_SINGLE(Id) Id,
#define PELMO_STANDARD_ID_ARRAYS(Id) Id,
#define PELMO_STANDARD_ID_SIDEARRAY(Id) Id,
#define PELMO_STANDARD_ID_FORWARD(Id) Id,
#define PELMO_STANDARD_ID_CLIST(Id)
#define PELMO_STANDARD_ID_CSWITCH(Id)
#define PELMO_STANDARD_ID_CRANGE(Id)
#define PELMO_STANDARD_ID_CWINDOW(Id)
#define PELMO_STANDARD_ID_CWNDRANGE(Id)
#define PELMO_STANDARD_ID_CSINGLE(Id)
#define PELMO_STANDARD_ID_SIDELIST(Id)
#define PELMO_STANDARD_ID_SIDERANGE(Id)
#define PELMO_STANDARD_ID_PRNLIST(Id)
#define PELMO_STANDARD_ID_PRNRANGE(Id)
#define PELMO_STANDARD_ID_OUTOFPAPER(Id)

// ---- the current-unit view of an inch family: X_inches holds the lengths -------------------------
#define PELMO_DECLARE_UNIT_VIEW(X)                                     \
  Corvane::CTWAINContainer GetAvailable##X();                          \
  float GetCurrent##X();                                               \
  void Set##X(float value);                                            \
  void Set##X(const Corvane::CTWAINRange& value);                      \
  float Reset##X();
