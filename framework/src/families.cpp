// The base capability families: the generic enumeration families generated from the family
// table, the stubs that report a capability as unsupported, and the hand-written families with
// rules of their own; the Init operations and InitConfiguration.
// The families and base operations here belong to the class: their trace lines name its header.
#define CORVANE_TRACE_FILE ::Corvane::kFrameworkHeaderFile
#include "DataSource/CorvaneDataSource.h"

namespace Corvane {

namespace {

template <class T>
T EnumItem(const CTWAINOneValue& item) {
  if constexpr (std::is_same_v<T, bool>)
    return (item.GetValue() & 0xFFFF) != 0;
  else
    return item.GetUInt16();
}

CTWAINOneValue FamilyItem(bool value) { return CTWAINOneValue(value ? 1u : 0u, TWTY_BOOL); }
CTWAINOneValue FamilyItem(TW_UINT16 value) { return CTWAINOneValue(value, TWTY_UINT16); }

void FillDefaults(CTWAINEnumeration& list, std::initializer_list<CTWAINOneValue> items) {
  list.RemoveAll();
  bool first = true;
  for (const auto& item : items) {
    list.AddValue(item, first, first);
    first = false;
  }
}

}  // namespace

// A single value for a two-list family: exact member, nearest member, or a value the default
// list allows, appended to the current list.
SetOutcome SetEnumValue(CTWAINEnumeration& current, const CTWAINEnumeration& defaults, const CTWAINOneValue& item) {
  bool adjusted = false;
  if (current.SelectValue(item, adjusted)) return adjusted ? kSetAdjusted : kSetAccepted;
  if (current.SelectOrAdd(item, defaults, true)) return kSetAccepted;
  return kSetRefused;
}

// An enumeration for a two-list family: the current list becomes the allowed part of it.
SetOutcome SetEnumList(CTWAINEnumeration& current, const CTWAINEnumeration& defaults,
                       const CTWAINEnumeration& requested) {
  CTWAINEnumeration kept = current;
  if (current.Constrain(requested, defaults)) return kSetAccepted;
  if (!current.IsEmpty()) return kSetAdjusted;
  current = kept;
  return kSetRefused;
}

#define CORVANE_THROW_OUTCOME(outcome)                                         \
  switch (outcome) {                                                           \
    case kSetAdjusted: CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);               \
    case kSetRefused: CORVANE_THROW_FAILURE(TWCC_BADVALUE);                    \
    default: break;                                                            \
  }

// ---- generated bodies --------------------------------------------------------------------------
#define CORVANE_DEFINE_FAMILY(Kind, Shape, X, Id, T) CORVANE_BODY_##Kind(Shape, X, Id, T)
#define CORVANE_BODY_HAND(Shape, X, Id, T)
#define CORVANE_BODY_STUB(Shape, X, Id, T) CORVANE_STUB_##Shape(X, Id, T)

#define CORVANE_BODY_ENUM2(Shape, X, Id, T)                                                  \
  CTWAINContainer CTWAINDataSource::GetAvailable##X() { return CTWAINContainer(Current##X##List()); } \
  T CTWAINDataSource::GetCurrent##X() { return EnumItem<T>(Current##X##List().GetCurrentValue()); } \
  T CTWAINDataSource::GetDefault##X() { return EnumItem<T>(Default##X##List().GetDefaultValue()); } \
  void CTWAINDataSource::Set##X(const CTWAINEnumeration& value) {                            \
    CORVANE_THROW_OUTCOME(SetEnumList(Current##X##List(), Default##X##List(), value))        \
  }                                                                                          \
  void CTWAINDataSource::Set##X(T value) {                                                   \
    CORVANE_THROW_OUTCOME(SetEnumValue(Current##X##List(), Default##X##List(), FamilyItem(value))) \
  }                                                                                          \
  T CTWAINDataSource::Reset##X() {                                                           \
    CTWAINEnumeration& current = Current##X##List();                                         \
    current = Default##X##List();                                                            \
    return EnumItem<T>(current.GetCurrentValue());                                           \
  }                                                                                          \
  TW_UINT32 CTWAINDataSource::QuerySupport##X() { return 31; }

#define CORVANE_BODY_ENUM1(Shape, X, Id, T)                                                  \
  CTWAINContainer CTWAINDataSource::GetAvailable##X() { return CTWAINContainer(X##List()); } \
  T CTWAINDataSource::GetCurrent##X() { return X##List().GetCurrentValue().GetUInt16(); }    \
  T CTWAINDataSource::GetDefault##X() { return X##List().GetDefaultValue().GetUInt16(); }    \
  void CTWAINDataSource::Set##X(T value) {                                                   \
    TW_UINT32 index = 0;                                                                     \
    try {                                                                                    \
      index = X##List().IndexOf(CTWAINOneValue(value, TWTY_UINT16));                         \
    } catch (const CTWAINArrayException&) {                                                  \
      CORVANE_THROW_FAILURE(TWCC_BADVALUE);                                                  \
    }                                                                                        \
    X##List().SetCurrentIndex(index);                                                        \
  }                                                                                          \
  T CTWAINDataSource::Reset##X() {                                                           \
    CTWAINEnumeration& list = X##List();                                                     \
    list.SetCurrentIndex(list.IndexOf(list.GetDefaultValue()));                              \
    return list.GetCurrentValue().GetUInt16();                                               \
  }                                                                                          \
  TW_UINT32 CTWAINDataSource::QuerySupport##X() { return 31; }

#define CORVANE_STUB(Signature, Id) \
  Signature { DefaultBadCap(Id); }
#define CORVANE_STUB_QS(X, Id) CORVANE_STUB(TW_UINT32 CTWAINDataSource::QuerySupport##X(), Id)
#define CORVANE_STUB_E(X, Id, T)                                                    \
  CORVANE_STUB(CTWAINContainer CTWAINDataSource::GetAvailable##X(), Id)             \
  CORVANE_STUB(T CTWAINDataSource::GetCurrent##X(), Id)                             \
  CORVANE_STUB(T CTWAINDataSource::GetDefault##X(), Id)                             \
  CORVANE_STUB(void CTWAINDataSource::Set##X(const CTWAINEnumeration&), Id)         \
  CORVANE_STUB(void CTWAINDataSource::Set##X(T), Id)                                \
  CORVANE_STUB(T CTWAINDataSource::Reset##X(), Id)                                  \
  CORVANE_STUB_QS(X, Id)
#define CORVANE_STUB_S(X, Id, T)                                                    \
  CORVANE_STUB(CTWAINContainer CTWAINDataSource::GetAvailable##X(), Id)             \
  CORVANE_STUB(T CTWAINDataSource::GetCurrent##X(), Id)                             \
  CORVANE_STUB(T CTWAINDataSource::GetDefault##X(), Id)                             \
  CORVANE_STUB(void CTWAINDataSource::Set##X(T), Id)                                \
  CORVANE_STUB(T CTWAINDataSource::Reset##X(), Id)                                  \
  CORVANE_STUB_QS(X, Id)
#define CORVANE_STUB_V(X, Id, T)                                                    \
  CORVANE_STUB(T CTWAINDataSource::GetCurrent##X(), Id)                             \
  CORVANE_STUB(T CTWAINDataSource::GetDefault##X(), Id)                             \
  CORVANE_STUB(void CTWAINDataSource::Set##X(T), Id)                                \
  CORVANE_STUB(T CTWAINDataSource::Reset##X(), Id)                                  \
  CORVANE_STUB_QS(X, Id)
#define CORVANE_STUB_R(X, Id, T)                                                    \
  CORVANE_STUB(CTWAINContainer CTWAINDataSource::GetAvailable##X(), Id)             \
  CORVANE_STUB(T CTWAINDataSource::GetCurrent##X(), Id)                             \
  CORVANE_STUB(T CTWAINDataSource::GetDefault##X(), Id)                             \
  CORVANE_STUB(void CTWAINDataSource::Set##X(const CTWAINRange&), Id)               \
  CORVANE_STUB(void CTWAINDataSource::Set##X(const CTWAINEnumeration&), Id)         \
  CORVANE_STUB(void CTWAINDataSource::Set##X(T), Id)                                \
  CORVANE_STUB(T CTWAINDataSource::Reset##X(), Id)                                  \
  CORVANE_STUB_QS(X, Id)
#define CORVANE_STUB_A(X, Id, T)                                                    \
  CORVANE_STUB(CTWAINArray CTWAINDataSource::GetAvailable##X(), Id)                 \
  CORVANE_STUB(CTWAINArray CTWAINDataSource::GetCurrent##X(), Id)                   \
  CORVANE_STUB(CTWAINArray CTWAINDataSource::GetDefault##X(), Id)                   \
  CORVANE_STUB(void CTWAINDataSource::Set##X(const CTWAINArray&), Id)               \
  CORVANE_STUB(CTWAINArray CTWAINDataSource::Reset##X(), Id)                        \
  CORVANE_STUB_QS(X, Id)
#define CORVANE_STUB_G_(X, Id, T, Getter) \
  CORVANE_STUB(T CTWAINDataSource::Getter(), Id) CORVANE_STUB_QS(X, Id)
#define CORVANE_STUB_G(X, Id, TG) CORVANE_APPLY(CORVANE_STUB_G_, X, Id, CORVANE_UNPAREN TG)
#define CORVANE_STUB_AUTHOR(X, Id, T)                                               \
  CORVANE_STUB(T CTWAINDataSource::Get##X(), Id)                                    \
  CORVANE_STUB(void CTWAINDataSource::Set##X(T), Id)                                \
  CORVANE_STUB_QS(X, Id)
#define CORVANE_STUB_FILTER(X, Id, T)                                               \
  CORVANE_STUB(CTWAINContainer CTWAINDataSource::GetAvailable##X(), Id)             \
  CORVANE_STUB(CTWAINContainer CTWAINDataSource::GetCurrent##X(), Id)               \
  CORVANE_STUB(CTWAINContainer CTWAINDataSource::GetDefault##X(), Id)               \
  CORVANE_STUB(void CTWAINDataSource::Set##X(const CTWAINArray&), Id)               \
  CORVANE_STUB(void CTWAINDataSource::Set##X(T), Id)                                \
  CORVANE_STUB(CTWAINContainer CTWAINDataSource::Reset##X(), Id)                    \
  CORVANE_STUB_QS(X, Id)
#define CORVANE_STUB_HALFTONES(X, Id, T)                                            \
  CORVANE_STUB(CTWAINContainer CTWAINDataSource::GetAvailable##X(), Id)             \
  CORVANE_STUB(T CTWAINDataSource::GetCurrent##X(), Id)                             \
  CORVANE_STUB(T CTWAINDataSource::GetDefault##X(), Id)                             \
  CORVANE_STUB(void CTWAINDataSource::Set##X(const CTWAINEnumeration&), Id)         \
  CORVANE_STUB(void CTWAINDataSource::Set##X(const CTWAINArray&), Id)               \
  CORVANE_STUB(void CTWAINDataSource::Set##X(T), Id)                                \
  CORVANE_STUB(T CTWAINDataSource::Reset##X(), Id)                                  \
  CORVANE_STUB_QS(X, Id)
#define CORVANE_STUB_JPEGQ(X, Id, T)                                                \
  CORVANE_STUB(CTWAINContainer CTWAINDataSource::GetAvailable##X(), Id)             \
  CORVANE_STUB(T CTWAINDataSource::GetCurrent##X(), Id)                             \
  CORVANE_STUB(T CTWAINDataSource::GetDefault##X(), Id)                             \
  CORVANE_STUB(void CTWAINDataSource::Set##X(const CTWAINRange&), Id)               \
  CORVANE_STUB(void CTWAINDataSource::Set##X(T), Id)                                \
  CORVANE_STUB(T CTWAINDataSource::Reset##X(), Id)                                  \
  CORVANE_STUB_QS(X, Id)
#define CORVANE_STUB_AUTOSIZE(X, Id, T)                                             \
  CORVANE_STUB(T CTWAINDataSource::GetAvailable##X(), Id)                           \
  CORVANE_STUB(T CTWAINDataSource::GetCurrent##X(), Id)                             \
  CORVANE_STUB(T CTWAINDataSource::GetDefault##X(), Id)                             \
  CORVANE_STUB(void CTWAINDataSource::Set##X(const CTWAINEnumeration&), Id)         \
  CORVANE_STUB(T CTWAINDataSource::Reset##X(), Id)                                  \
  CORVANE_STUB_QS(X, Id)

CORVANE_CAP_FAMILIES(CORVANE_DEFINE_FAMILY)

// ---- the lists of the enumeration families -----------------------------------------------------

CTWAINEnumeration& CTWAINDataSource::KeyedPair(CTWAINEnumeration* pairs, int count, TW_UINT32 key) {
  if (key >= static_cast<TW_UINT32>(count)) throw CTWAINContainerException();
  return pairs[key];
}

#define CORVANE_PLAIN_LISTS(X, currentList, defaultList)                          \
  CTWAINEnumeration& CTWAINDataSource::Current##X##List() { return currentList; } \
  CTWAINEnumeration& CTWAINDataSource::Default##X##List() { return defaultList; }
CORVANE_PLAIN_LISTS(IImageFileFormat, m_ImageFileFormat, m_ImageFileFormatDefault)
CORVANE_PLAIN_LISTS(IOrientation, m_Orientation, m_OrientationDefault)
CORVANE_PLAIN_LISTS(IPixelType, m_PixelType, m_PixelTypeDefault)
CORVANE_PLAIN_LISTS(IPlanarChunky, m_PlanarChunky, m_PlanarChunkyDefault)
CORVANE_PLAIN_LISTS(IUnits, m_Units, m_UnitsDefault)
CORVANE_PLAIN_LISTS(IXferMech, m_XferMech, m_XferMechDefault)
CORVANE_PLAIN_LISTS(TIFFMultipage, m_TIFFMultipage, m_TIFFMultipageDefault)
CORVANE_PLAIN_LISTS(IAutomaticDeskew, m_AutomaticDeskew, m_AutomaticDeskewDefault)
CORVANE_PLAIN_LISTS(IBarCodeDetectionEnabled, m_BarCodeDetectionEnabled, m_BarCodeDetectionEnabledDefault)
CORVANE_PLAIN_LISTS(IBarCodeSearchMode, m_BarCodeSearchMode, m_BarCodeSearchModeDefault)
CORVANE_PLAIN_LISTS(IPatchCodeDetectionEnabled, m_PatchCodeDetectionEnabled, m_PatchCodeDetectionEnabledDefault)
CORVANE_PLAIN_LISTS(IPatchCodeSearchMode, m_PatchCodeSearchMode, m_PatchCodeSearchModeDefault)
CORVANE_PLAIN_LISTS(Printer, m_Printer, m_PrinterDefault)
CORVANE_PLAIN_LISTS(IAutomaticBorderDetection, m_AutomaticBorderDetection, m_AutomaticBorderDetectionDefault)
CORVANE_PLAIN_LISTS(ThumbnailsEnabled, m_ThumbnailsEnabled, m_ThumbnailsEnabledDefault)
// Keyed families: one pair per pixel type, transfer mechanism or printer.
CORVANE_PLAIN_LISTS(IBitDepth, KeyedPair(m_BitDepth, kPixelTypeCount, GetCurrentIPixelType()),
                    KeyedPair(m_BitDepthDefault, kPixelTypeCount, GetCurrentIPixelType()))
CORVANE_PLAIN_LISTS(ICompression, KeyedPair(m_Compression, kXferMechCount, GetCurrentIXferMech()),
                    KeyedPair(m_CompressionDefault, kXferMechCount, GetCurrentIXferMech()))
CORVANE_PLAIN_LISTS(PrinterEnabled, KeyedPair(m_PrinterEnabled, kPrinterCount, GetCurrentPrinter()),
                    KeyedPair(m_PrinterEnabledDefault, kPrinterCount, GetCurrentPrinter()))
CORVANE_PLAIN_LISTS(PrinterMode, KeyedPair(m_PrinterMode, kPrinterCount, GetCurrentPrinter()),
                    KeyedPair(m_PrinterModeDefault, kPrinterCount, GetCurrentPrinter()))
CTWAINEnumeration& CTWAINDataSource::JobControlList() { return m_JobControl; }
CTWAINEnumeration& CTWAINDataSource::IBitOrderList() { return m_BitOrder; }
CTWAINEnumeration& CTWAINDataSource::IPixelFlavorList() { return m_PixelFlavor; }

// ---- hand-written families ---------------------------------------------------------------------

std::string CTWAINDataSource::GetAuthor() {
  TW_IDENTITY identity = GetIdentity();
  return GetIdentityManufacturer(identity) + " " + GetIdentityProductName(identity);
}
void CTWAINDataSource::SetAuthor(std::string) { DefaultBadCap(CAP_AUTHOR); }
TW_UINT32 CTWAINDataSource::QuerySupportAuthor() { return 13; }

bool CTWAINDataSource::SupportsCustomDSData() { return true; }
TW_UINT32 CTWAINDataSource::QuerySupportCustomDSData() { return 13; }

namespace {
// A truth value as TWAIN 2 sessions see it (FALSE and TRUE, the value current and default), or
// as a one-value for the others.
CTWAINContainer TruthChoice(bool twain2, bool value) {
  if (!twain2) return CTWAINContainer(CTWAINOneValue(value ? 1u : 0u, TWTY_BOOL));
  CTWAINEnumeration list;
  list.AddValue(CTWAINOneValue(0u, TWTY_BOOL));
  list.AddValue(CTWAINOneValue(1u, TWTY_BOOL));
  list.SetCurrentIndex(value ? 1 : 0);
  list.SetDefaultIndex(value ? 1 : 0);
  return CTWAINContainer(list);
}
}  // namespace

CTWAINContainer CTWAINDataSource::GetAvailableDeviceOnline() { return TruthChoice(IsTWAIN2Session(), IsDeviceOnline()); }
TW_UINT32 CTWAINDataSource::QuerySupportDeviceOnline() { return 13; }

TW_UINT16 CTWAINDataSource::GetDuplex() { return TWDX_NONE; }
TW_UINT32 CTWAINDataSource::QuerySupportDuplex() { return 13; }

TW_UINT32 CTWAINDataSource::QuerySupportEnableDSUIOnly() { return 13; }

CTWAINContainer CTWAINDataSource::GetAvailableFeederLoaded() { return TruthChoice(IsTWAIN2Session(), IsFeederLoaded()); }
bool CTWAINDataSource::IsFeederLoaded() { DefaultBadCap(CAP_FEEDERLOADED); }
TW_UINT32 CTWAINDataSource::QuerySupportFeederLoaded() { DefaultBadCap(CAP_FEEDERLOADED); }

TW_UINT16 CTWAINDataSource::GetFeederAlignment() { return static_cast<TW_UINT16>(m_FeederAlignment); }
TW_UINT32 CTWAINDataSource::QuerySupportFeederAlignment() { return 13; }

void CTWAINDataSource::SetRewindPage(bool) { DefaultBadCap(CAP_REWINDPAGE); }
TW_UINT32 CTWAINDataSource::QuerySupportRewindPage() {
  if (!IsCapSupported(CAP_REWINDPAGE)) DefaultBadCap(CAP_REWINDPAGE);
  return 31;
}

CTWAINArray CTWAINDataSource::GetSupportedCaps() { return m_SupportedCaps; }
TW_UINT32 CTWAINDataSource::QuerySupportSupportedCaps() { return 13; }

std::string CTWAINDataSource::GetTimeDate() { return m_TimeDate; }
TW_UINT32 CTWAINDataSource::QuerySupportTimeDate() { return 13; }

TW_UINT32 CTWAINDataSource::QuerySupportUIControllable() { return 13; }

TW_INT16 CTWAINDataSource::GetCurrentXferCount() { return m_XferCount; }
TW_INT16 CTWAINDataSource::GetDefaultXferCount() { return -1; }
void CTWAINDataSource::SetXferCount(TW_INT16 value) {
  if (value == 0 || value < -1) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  m_XferCount = value;
}
TW_INT16 CTWAINDataSource::ResetXferCount() {
  m_XferCount = GetDefaultXferCount();
  return m_XferCount;
}
TW_UINT32 CTWAINDataSource::QuerySupportXferCount() { return 31; }

CTWAINContainer CTWAINDataSource::GetAvailableIExtImageInfo() { DefaultBadCap(ICAP_EXTIMAGEINFO); }
bool CTWAINDataSource::GetCurrentIExtImageInfo() { DefaultBadCap(ICAP_EXTIMAGEINFO); }
bool CTWAINDataSource::GetDefaultIExtImageInfo() { DefaultBadCap(ICAP_EXTIMAGEINFO); }
void CTWAINDataSource::SetIExtImageInfo(const CTWAINEnumeration&) { DefaultBadCap(ICAP_EXTIMAGEINFO); }
void CTWAINDataSource::SetIExtImageInfo(bool) { DefaultBadCap(ICAP_EXTIMAGEINFO); }
bool CTWAINDataSource::ResetIExtImageInfo() { DefaultBadCap(ICAP_EXTIMAGEINFO); }
TW_UINT32 CTWAINDataSource::QuerySupportIExtImageInfo() { return 13; }

TW_UINT16 CTWAINDataSource::GetCurrentIMaxFrames() { return m_MaxFrames; }
TW_UINT16 CTWAINDataSource::GetDefaultIMaxFrames() { return 1; }
TW_UINT16 CTWAINDataSource::ResetIMaxFrames() {
  m_MaxFrames = GetDefaultIMaxFrames();
  return m_MaxFrames;
}
TW_UINT32 CTWAINDataSource::QuerySupportIMaxFrames() { return 31; }

float CTWAINDataSource::GetIMinimumHeight() {
  return ConvertUnits(m_MinimumHeight, TWUN_INCHES, GetCurrentIUnits(), GetCurrentIYResolutionDPI());
}
TW_UINT32 CTWAINDataSource::QuerySupportIMinimumHeight() { return 13; }
float CTWAINDataSource::GetIMinimumWidth() {
  return ConvertUnits(m_MinimumWidth, TWUN_INCHES, GetCurrentIUnits(), GetCurrentIXResolutionDPI());
}
TW_UINT32 CTWAINDataSource::QuerySupportIMinimumWidth() { return 13; }
float CTWAINDataSource::GetIPhysicalHeight() {
  return ConvertUnits(m_PhysicalHeight, TWUN_INCHES, GetCurrentIUnits(), GetCurrentIYResolutionDPI());
}
TW_UINT32 CTWAINDataSource::QuerySupportIPhysicalHeight() { return 13; }
float CTWAINDataSource::GetIPhysicalWidth() {
  return ConvertUnits(m_PhysicalWidth, TWUN_INCHES, GetCurrentIUnits(), GetCurrentIXResolutionDPI());
}
TW_UINT32 CTWAINDataSource::QuerySupportIPhysicalWidth() { return 13; }

CTWAINContainer CTWAINDataSource::GetAvailableMaxBatchBuffers() { return CTWAINContainer(m_MaxBatchBuffers); }
TW_UINT32 CTWAINDataSource::GetCurrentMaxBatchBuffers() { return m_MaxBatchBuffers.GetCurrentValue().GetValue(); }
TW_UINT32 CTWAINDataSource::GetDefaultMaxBatchBuffers() { return m_MaxBatchBuffers.GetDefaultValue().GetValue(); }
void CTWAINDataSource::SetMaxBatchBuffers(const CTWAINRange& value) { m_MaxBatchBuffers = value; }
void CTWAINDataSource::SetMaxBatchBuffers(const CTWAINEnumeration&) { CORVANE_THROW_FAILURE(TWCC_BADVALUE); }
void CTWAINDataSource::SetMaxBatchBuffers(TW_UINT32 value) {
  m_MaxBatchBuffers.SetItemType(TWTY_UINT32);
  m_MaxBatchBuffers.ForceCurrentValue(CTWAINOneValue(value, TWTY_UINT32));
}
TW_UINT32 CTWAINDataSource::ResetMaxBatchBuffers() {
  m_MaxBatchBuffers = m_MaxBatchBuffersDefault;
  return m_MaxBatchBuffers.GetCurrentValue().GetValue();
}
TW_UINT32 CTWAINDataSource::QuerySupportMaxBatchBuffers() { return 31; }

CTWAINArray CTWAINDataSource::GetAvailableIBarCodeSearchPriorities() { return m_BarCodeSearchPriorities; }
CTWAINArray CTWAINDataSource::GetCurrentIBarCodeSearchPriorities() { return m_BarCodeSearchPriorities; }
CTWAINArray CTWAINDataSource::GetDefaultIBarCodeSearchPriorities() { return m_BarCodeSearchPrioritiesDefault; }
void CTWAINDataSource::SetIBarCodeSearchPriorities(const CTWAINArray& value) { m_BarCodeSearchPriorities = value; }
CTWAINArray CTWAINDataSource::ResetIBarCodeSearchPriorities() {
  m_BarCodeSearchPriorities = GetDefaultIBarCodeSearchPriorities();
  return GetCurrentIBarCodeSearchPriorities();
}
TW_UINT32 CTWAINDataSource::QuerySupportIBarCodeSearchPriorities() { return 31; }

CTWAINArray CTWAINDataSource::GetISupportedBarCodeTypes() { return m_SupportedBarCodeTypes; }
TW_UINT32 CTWAINDataSource::QuerySupportISupportedBarCodeTypes() { return 13; }

CTWAINArray CTWAINDataSource::GetAvailableIPatchCodeSearchPriorities() { return m_PatchCodeSearchPrioritiesAvailable; }
CTWAINArray CTWAINDataSource::GetCurrentIPatchCodeSearchPriorities() { return m_PatchCodeSearchPriorities; }
CTWAINArray CTWAINDataSource::GetDefaultIPatchCodeSearchPriorities() { return m_PatchCodeSearchPrioritiesDefault; }
void CTWAINDataSource::SetIPatchCodeSearchPriorities(const CTWAINArray& value) { m_PatchCodeSearchPriorities = value; }
CTWAINArray CTWAINDataSource::ResetIPatchCodeSearchPriorities() {
  m_PatchCodeSearchPriorities = GetDefaultIPatchCodeSearchPriorities();
  return GetCurrentIPatchCodeSearchPriorities();
}
TW_UINT32 CTWAINDataSource::QuerySupportIPatchCodeSearchPriorities() { return 31; }

CTWAINArray CTWAINDataSource::GetISupportedPatchCodeTypes() { return m_SupportedPatchCodeTypes; }
TW_UINT32 CTWAINDataSource::QuerySupportISupportedPatchCodeTypes() { return 13; }

TW_UINT32 CTWAINDataSource::GetCurrentPrinterIndex() {
  return m_PrinterIndex[&KeyedPair(m_PrinterEnabled, kPrinterCount, GetCurrentPrinter()) - m_PrinterEnabled];
}
TW_UINT32 CTWAINDataSource::GetDefaultPrinterIndex() { return 0; }
void CTWAINDataSource::SetPrinterIndex(TW_UINT32 value) {
  m_PrinterIndex[&KeyedPair(m_PrinterEnabled, kPrinterCount, GetCurrentPrinter()) - m_PrinterEnabled] = value;
}
TW_UINT32 CTWAINDataSource::ResetPrinterIndex() {
  TW_UINT32 value = GetDefaultPrinterIndex();
  SetPrinterIndex(value);
  return value;
}
TW_UINT32 CTWAINDataSource::QuerySupportPrinterIndex() { return 31; }

CTWAINEnumeration CTWAINDataSource::GetAvailablePrinterString() { return GetCurrentPrinterString(); }
CTWAINEnumeration CTWAINDataSource::GetCurrentPrinterString() {
  return KeyedPair(m_PrinterString, kPrinterCount, GetCurrentPrinter());
}
CTWAINEnumeration CTWAINDataSource::GetDefaultPrinterString() {
  return KeyedPair(m_PrinterStringDefault, kPrinterCount, GetCurrentPrinter());
}
void CTWAINDataSource::SetPrinterString(const CTWAINEnumeration& value) {
  KeyedPair(m_PrinterString, kPrinterCount, GetCurrentPrinter()) = value;
}
void CTWAINDataSource::SetPrinterString(std::string value) {
  CTWAINEnumeration& list = KeyedPair(m_PrinterString, kPrinterCount, GetCurrentPrinter());
  list.RemoveAll();
  list.AddValue(CTWAINOneValue(value, TWTY_STR255), true, true);
}
CTWAINEnumeration CTWAINDataSource::ResetPrinterString() {
  KeyedPair(m_PrinterString, kPrinterCount, GetCurrentPrinter()) = GetDefaultPrinterString();
  return GetCurrentPrinterString();
}
TW_UINT32 CTWAINDataSource::QuerySupportPrinterString() { return 31; }

std::string CTWAINDataSource::GetCurrentPrinterSuffix() {
  return m_PrinterSuffix[&KeyedPair(m_PrinterEnabled, kPrinterCount, GetCurrentPrinter()) - m_PrinterEnabled];
}
std::string CTWAINDataSource::GetDefaultPrinterSuffix() { return "0000"; }
void CTWAINDataSource::SetPrinterSuffix(std::string value) {
  m_PrinterSuffix[&KeyedPair(m_PrinterEnabled, kPrinterCount, GetCurrentPrinter()) - m_PrinterEnabled] = value;
}
std::string CTWAINDataSource::ResetPrinterSuffix() {
  std::string value = GetDefaultPrinterSuffix();
  SetPrinterSuffix(value);
  return value;
}
TW_UINT32 CTWAINDataSource::QuerySupportPrinterSuffix() { return 31; }

// ---- Init operations ---------------------------------------------------------------------------

void CTWAINDataSource::InitFeederAlignment(TW_UINT32& alignment) { alignment = TWFA_NONE; }

void CTWAINDataSource::InitSupportedCaps(CTWAINArray& list) {
  static const TW_UINT16 kBaseCaps[] = {
      CAP_AUTHOR,         CAP_DEVICEONLINE,   CAP_JOBCONTROL,     CAP_SUPPORTEDCAPS,   CAP_TIMEDATE,
      CAP_UICONTROLLABLE, CAP_XFERCOUNT,      ICAP_BITDEPTH,      ICAP_BITORDER,       ICAP_COMPRESSION,
      ICAP_FRAMES,        ICAP_IMAGEFILEFORMAT, ICAP_MAXFRAMES,   ICAP_MINIMUMHEIGHT,  ICAP_MINIMUMWIDTH,
      ICAP_ORIENTATION,   ICAP_PHYSICALHEIGHT, ICAP_PHYSICALWIDTH, ICAP_PIXELFLAVOR,   ICAP_PIXELTYPE,
      ICAP_PLANARCHUNKY,  ICAP_SUPPORTEDSIZES, ICAP_UNITS,        ICAP_XFERMECH,       ICAP_XRESOLUTION,
      ICAP_YRESOLUTION};
  list.RemoveAll();
  for (TW_UINT16 id : kBaseCaps) {
    CTWAINOneValue item(id, TWTY_UINT16);
    if (!list.Contains(item)) list.Add(item);
  }
}

void CTWAINDataSource::ResetAllCapabilities() {}

namespace {
CTWAINOneValue U16(TW_UINT16 v) { return CTWAINOneValue(v, TWTY_UINT16); }
CTWAINOneValue False() { return CTWAINOneValue(0u, TWTY_BOOL); }
}  // namespace

void CTWAINDataSource::InitJobControl(CTWAINEnumeration& list) { FillDefaults(list, {U16(TWJC_NONE)}); }
void CTWAINDataSource::InitIBitOrder(CTWAINEnumeration& list) { FillDefaults(list, {U16(TWBO_MSBFIRST)}); }
void CTWAINDataSource::InitICompression(TW_UINT16, CTWAINEnumeration& list) { FillDefaults(list, {U16(TWCP_NONE)}); }
void CTWAINDataSource::InitIImageFileFormat(CTWAINEnumeration& list) {
  FillDefaults(list, {U16(TWFF_BMP), U16(TWFF_TIFF)});
}
void CTWAINDataSource::InitIOrientation(CTWAINEnumeration& list) { FillDefaults(list, {U16(TWOR_ROT0)}); }
void CTWAINDataSource::InitIPixelFlavor(CTWAINEnumeration& list) { FillDefaults(list, {U16(TWPF_CHOCOLATE)}); }
void CTWAINDataSource::InitISupportedSizes(CTWAINEnumeration& list) { FillDefaults(list, {U16(TWSS_NONE)}); }
void CTWAINDataSource::InitIUnits(CTWAINEnumeration& list) { FillDefaults(list, {U16(TWUN_INCHES)}); }
void CTWAINDataSource::InitIXferMech(CTWAINEnumeration& list) {
  FillDefaults(list, {U16(TWSX_NATIVE), U16(TWSX_FILE), U16(TWSX_MEMORY)});
}
void CTWAINDataSource::InitThumbnailsEnabled(CTWAINEnumeration& list) { FillDefaults(list, {False()}); }
void CTWAINDataSource::InitIPatchCodeDetectionEnabled(CTWAINEnumeration& list) { FillDefaults(list, {False()}); }
void CTWAINDataSource::InitIBarCodeDetectionEnabled(CTWAINEnumeration& list) { FillDefaults(list, {False()}); }
void CTWAINDataSource::InitAutoFeed(CTWAINEnumeration& list) { FillDefaults(list, {False()}); }
void CTWAINDataSource::InitDuplexEnabled(CTWAINEnumeration& list) { FillDefaults(list, {False()}); }
void CTWAINDataSource::InitIndicators(CTWAINEnumeration& list) { FillDefaults(list, {False()}); }
void CTWAINDataSource::InitIUndefinedImageSize(CTWAINEnumeration& list) { FillDefaults(list, {False()}); }
void CTWAINDataSource::InitIAutomaticBorderDetection(CTWAINEnumeration& list) { FillDefaults(list, {False()}); }
void CTWAINDataSource::InitTIFFMultipage(CTWAINEnumeration& list) { FillDefaults(list, {False()}); }
void CTWAINDataSource::InitIAutomaticDeskew(CTWAINEnumeration& list) { FillDefaults(list, {False()}); }

bool CTWAINDataSource::InitConfiguration() {
  InitIUnits(m_UnitsDefault);
  m_Units = m_UnitsDefault;
  InitIXferMech(m_XferMechDefault);
  m_XferMech = m_XferMechDefault;
  InitIImageFileFormat(m_ImageFileFormatDefault);
  m_ImageFileFormat = m_ImageFileFormatDefault;
  InitIPixelFlavor(m_PixelFlavor);
  InitThumbnailsEnabled(m_ThumbnailsEnabledDefault);
  InitIPixelType(m_PixelTypeDefault);
  m_PixelType = m_PixelTypeDefault;
  for (TW_UINT16 t = 0; t < kPixelTypeCount; ++t) {
    if (!m_PixelTypeDefault.Contains(U16(t))) continue;
    InitIBitDepth(t, m_BitDepthDefault[t]);
    m_BitDepth[t] = m_BitDepthDefault[t];
  }
  InitIPlanarChunky(m_PlanarChunkyDefault);
  m_PlanarChunky = m_PlanarChunkyDefault;
  InitIXResolution(m_XResolutionDefault);
  m_XResolution = m_XResolutionDefault;
  InitIYResolution(m_YResolutionDefault);
  m_YResolution = m_YResolutionDefault;
  InitPhysicalExtents(m_MinimumWidth, m_MinimumHeight, m_PhysicalWidth, m_PhysicalHeight);
  InitFeederAlignment(m_FeederAlignment);
  InitSupportedCaps(m_SupportedCaps);
  InitJobControl(m_JobControl);
  InitIBitOrder(m_BitOrder);
  InitIOrientation(m_OrientationDefault);
  m_Orientation = m_OrientationDefault;
  InitTIFFMultipage(m_TIFFMultipageDefault);
  if (IsCapSupported(ICAP_AUTOMATICBORDERDETECTION)) InitIAutomaticBorderDetection(m_AutomaticBorderDetectionDefault);
  if (IsCapSupported(ICAP_AUTOMATICDESKEW)) InitIAutomaticDeskew(m_AutomaticDeskewDefault);
  InitISupportedSizes(m_SupportedSizesDefault);
  m_SupportedSizes = m_SupportedSizesDefault;
  for (TW_UINT16 m = 0; m < kXferMechCount; ++m) {
    if (!m_XferMechDefault.Contains(U16(m))) continue;
    InitICompression(m, m_CompressionDefault[m]);
    m_Compression[m] = m_CompressionDefault[m];
  }
  InitIPatchCodeDetectionEnabled(m_PatchCodeDetectionEnabledDefault);
  InitIBarCodeDetectionEnabled(m_BarCodeDetectionEnabledDefault);

  ResetIUnits();
  if (IsCapSupported(ICAP_XRESOLUTION)) ResetIXResolution();
  if (IsCapSupported(ICAP_YRESOLUTION)) ResetIYResolution();
  ResetIMaxFrames();
  ResetIFrames();
  ResetImageLayout();
  ResetSetupFileXfer();
  ResetSetupMemXfer();
  ResetIOrientation();

  if (IsCapSupported(CAP_JOBCONTROL)) ResetJobControl();
  if (IsCapSupported(CAP_XFERCOUNT)) ResetXferCount();
  if (IsCapSupported(CAP_THUMBNAILSENABLED)) ResetThumbnailsEnabled();
  if (IsCapSupported(ICAP_PIXELTYPE)) ResetIPixelType();

  if (IsCapSupported(ICAP_BITDEPTH) && IsCapSupported(ICAP_PIXELTYPE)) {
    ResetIPixelType();
    for (TW_UINT16 t = 0; t < kPixelTypeCount; ++t) {
      if (!m_PixelTypeDefault.Contains(U16(t))) continue;
      SetIPixelType(t);
      if (t == TWPT_BW || t == TWPT_GRAY) ResetPalette8();
      ResetIBitDepth();
    }
  }

  if (IsCapSupported(ICAP_PIXELTYPE)) ResetIPixelType();
  if (IsCapSupported(ICAP_XFERMECH)) ResetIXferMech();
  if (IsCapSupported(ICAP_IMAGEFILEFORMAT)) ResetIImageFileFormat();
  if (IsCapSupported(ICAP_PIXELFLAVOR)) ResetIPixelFlavor();
  if (IsCapSupported(ICAP_PLANARCHUNKY)) ResetIPlanarChunky();

  for (TW_UINT16 m = 0; m < kXferMechCount; ++m) {
    if (!m_XferMechDefault.Contains(U16(m))) continue;
    try {
      m_Compression[m] = m_CompressionDefault[m];
    } catch (const CTWAINException&) {
    }
  }

  if (IsCapSupported(ICAP_AUTOMATICBORDERDETECTION)) ResetIAutomaticBorderDetection();
  ResetTIFFMultipage();
  ResetISupportedSizes();
  if (IsCapSupported(ICAP_AUTOMATICDESKEW)) ResetIAutomaticDeskew();
  if (IsCapSupported(ICAP_PATCHCODEDETECTIONENABLED)) ResetIPatchCodeDetectionEnabled();
  if (IsCapSupported(ICAP_BARCODEDETECTIONENABLED)) ResetIBarCodeDetectionEnabled();
  return true;
}

}  // namespace Corvane
