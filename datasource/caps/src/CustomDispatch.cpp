// The six hooks through which the framework hands over every capability id it does not know: the
// scanner's custom capabilities (PelmoCustomCaps.h) are routed by their class onto the device's
// accessor families; any other id is left unhandled.
#define CORVANE_TRACE_FILE kPelmoDataSourceHeader
#include <type_traits>

#include "CapsTrace.h"
#include "Pelmo4700DataSource.h"
#include "PelmoCustomCaps.h"

using Corvane::CTWAINArray;
using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;
using Corvane::CTWAINRange;
using PelmoCaps::TraceEntry;

namespace {

using Source = CPelmo4700DataSource;

enum Message { kGet, kGetCurrent, kGetDefault, kSet, kReset, kQuery };

// What a routing came to: answered, not a message the class takes, or a container kind that a
// Boolean list refuses as a bad value.
enum Result { kAnswered, kNotHandled, kBadContainer };

// A one-value of the capability's item type.
CTWAINOneValue Item(TW_UINT16 itemType, bool value) { return CTWAINOneValue(value ? 1u : 0u, itemType); }
CTWAINOneValue Item(TW_UINT16 itemType, TW_UINT8 value) { return CTWAINOneValue(value, itemType); }
CTWAINOneValue Item(TW_UINT16 itemType, TW_UINT16 value) { return CTWAINOneValue(value, itemType); }
CTWAINOneValue Item(TW_UINT16, float value) { return CTWAINOneValue(value); }  // FIX32

// The value a one-value sets: the low 16 bits for a Boolean, the low 8 (16 for a TWTY_UINT16
// list) for the lists and ranges, the item read as a number for the fixed-point ones.
template <class T>
T SetValue(const CTWAINOneValue& item);
template <>
bool SetValue<bool>(const CTWAINOneValue& item) { return (item.GetValue() & 0xFFFF) != 0; }
template <>
TW_UINT8 SetValue<TW_UINT8>(const CTWAINOneValue& item) { return static_cast<TW_UINT8>(item.GetValue() & 0xFF); }
template <>
TW_UINT16 SetValue<TW_UINT16>(const CTWAINOneValue& item) { return static_cast<TW_UINT16>(item.GetValue() & 0xFFFF); }
template <>
float SetValue<float>(const CTWAINOneValue& item) { return item.GetFloat(); }

// The operations of one family as the routing calls them. C is the container an application
// sets besides a one-value: an enumeration for lists, a range for ranges.
template <class T, class C>
struct Family {
  CTWAINContainer (*available)(Source&);
  T (*current)(Source&);
  T (*byDefault)(Source&);
  void (*set)(Source&, T);
  void (*setContainer)(Source&, const C&);
  T (*reset)(Source&);
  TW_UINT32 (*query)(Source&);
};

// ---- lists and ranges: Boolean lists, value lists, ranges and inch ranges ---------------------------
template <class T, class C>
Result Route(Source& source, const PelmoCustom::Capability& cap, const Family<T, C>& family, Message message,
             CTWAINContainer& io, TW_UINT32& mask) {
  const bool boolean = cap.kind == PelmoCustom::kBoolList;
  switch (message) {
    case kGet:
      // A Boolean list answers its enumeration only when both sides speak TWAIN 2.
      if (boolean && !source.IsTWAIN2Session())
        io.SetOneValue(Item(cap.itemType, family.current(source)));
      else
        io = family.available(source);
      return kAnswered;
    case kGetCurrent: io.SetOneValue(Item(cap.itemType, family.current(source))); return kAnswered;
    case kGetDefault: io.SetOneValue(Item(cap.itemType, family.byDefault(source))); return kAnswered;
    case kReset: io.SetOneValue(Item(cap.itemType, family.reset(source))); return kAnswered;
    case kQuery: mask = family.query(source); return kAnswered;
    case kSet: break;
  }
  constexpr TW_UINT32 kOtherKind = std::is_same_v<C, CTWAINRange> ? TWON_RANGE : TWON_ENUMERATION;
  if (io.GetKind() == TWON_ONEVALUE) {
    family.set(source, SetValue<T>(io.GetOneValue()));
    return kAnswered;
  }
  if (io.GetKind() == kOtherKind) {
    if constexpr (std::is_same_v<C, CTWAINRange>)
      family.setContainer(source, io.GetRange());
    else
      family.setContainer(source, io.GetEnumeration());
    return kAnswered;
  }
  return boolean ? kBadContainer : kNotHandled;
}

// A length in inches in the current units, at window 0's X resolution.
float InCurrentUnits(Source& source, float inches) {
  return ConvertUnits(inches, TWUN_INCHES, source.GetCurrentIUnits(), source.GetCurrentIXResolutionDPI(0));
}

// ---- the families of the table, by class ----------------------------------------------------------
// A list family takes an enumeration besides a one-value, a range family a range.
#define PELMO_FAMILY_OF(X, T, C)                                                                  \
  Family<T, C> {                                                                                  \
    [](Source& s) { return s.GetAvailable##X(); }, [](Source& s) -> T { return s.GetCurrent##X(); }, \
        [](Source& s) -> T { return s.GetDefault##X(); }, [](Source& s, T v) { s.Set##X(v); },     \
        [](Source& s, const C& v) { s.Set##X(v); }, [](Source& s) -> T { return s.Reset##X(); },   \
        [](Source& s) { return s.QuerySupport##X(); }                                              \
  }
#define PELMO_LIST_FAMILY(X, T) PELMO_FAMILY_OF(X, T, CTWAINEnumeration)
#define PELMO_RANGE_FAMILY(X, T) PELMO_FAMILY_OF(X, T, CTWAINRange)
// The inch ranges go through their current-unit views; the imprinter offset has a default view,
// the other two defaults are converted here.
#define PELMO_INCH_FAMILY(X, DEFAULT)                                                             \
  Family<float, CTWAINRange> {                                                                    \
    [](Source& s) { return s.GetAvailable##X(); }, [](Source& s) { return s.GetCurrent##X(); },    \
        DEFAULT, [](Source& s, float v) { s.Set##X(v); },                                          \
        [](Source& s, const CTWAINRange& v) { s.Set##X(v); }, [](Source& s) { return s.Reset##X(); }, \
        [](Source& s) { return s.QuerySupport##X##_inches(); }                                     \
  }
#define PELMO_CONVERTED_DEFAULT(X) [](Source& s) { return InCurrentUnits(s, s.GetDefault##X##_inches()); }
#define PELMO_DEFAULT_VIEW(X) [](Source& s) { return s.GetDefault##X(); }

#define PELMO_ROUTE_BOOLLIST(X, ItemType) PELMO_LIST_FAMILY(X, bool)
#define PELMO_ROUTE_VALUELIST(X, ItemType) PELMO_LIST_FAMILY(X, PELMO_VALUE_TYPE_##ItemType)
#define PELMO_ROUTE_RANGE(X, ItemType) PELMO_RANGE_FAMILY(X, PELMO_VALUE_TYPE_##ItemType)
#define PELMO_VALUE_TYPE_TWTY_UINT8 TW_UINT8
#define PELMO_VALUE_TYPE_TWTY_UINT16 TW_UINT16
#define PELMO_VALUE_TYPE_TWTY_FIX32 float
#define PELMO_INCH_DEFAULT_Pelmo_MFDignoreBySize PELMO_CONVERTED_DEFAULT(Pelmo_MFDignoreBySize)
#define PELMO_INCH_DEFAULT_Pelmo_DocIgnoreHole PELMO_CONVERTED_DEFAULT(Pelmo_DocIgnoreHole)
#define PELMO_INCH_DEFAULT_Pelmo_PrnVoffset PELMO_DEFAULT_VIEW(Pelmo_PrnVoffset)
#define PELMO_ROUTE_INCHRANGE(X, ItemType) PELMO_INCH_FAMILY(X, PELMO_INCH_DEFAULT_##X)

// ---- the classes of one capability each ---------------------------------------------------------------

Result RouteSensors(Source& source, Message message, CTWAINContainer& io, TW_UINT32& mask) {
  switch (message) {
    case kGet: io.SetArray(source.GetAvailablePelmo_MFDSensorEnable()); return kAnswered;
    case kGetCurrent: io.SetArray(source.GetCurrentPelmo_MFDSensorEnable()); return kAnswered;
    case kGetDefault: io.SetArray(source.GetDefaultPelmo_MFDSensorEnable()); return kAnswered;
    case kReset: io.SetArray(source.ResetPelmo_MFDSensorEnable()); return kAnswered;
    case kQuery: mask = 31; return kAnswered;
    case kSet: break;
  }
  if (io.GetKind() == TWON_ARRAY) {
    source.SetPelmo_MFDSensorEnable(io.GetArray());
    return kAnswered;
  }
  if (io.GetKind() == TWON_ONEVALUE) {
    CTWAINArray one;
    one.Add(CTWAINOneValue(SetValue<TW_UINT8>(io.GetOneValue()), TWTY_UINT8));
    source.SetPelmo_MFDSensorEnable(one);
    return kAnswered;
  }
  return kNotHandled;
}

Result RouteWindowIds(Source& source, Message message, CTWAINContainer& io, TW_UINT32& mask) {
  switch (message) {
    case kGet: io = source.GetAvailablePelmo_AdvWndID(); return kAnswered;
    case kGetCurrent: io.SetOneValue(Item(TWTY_UINT8, source.GetCurrentPelmo_AdvWndID())); return kAnswered;
    case kGetDefault: io.SetOneValue(Item(TWTY_UINT8, source.GetDefaultPelmo_AdvWndID())); return kAnswered;
    case kReset: io.SetOneValue(Item(TWTY_UINT8, source.ResetPelmo_AdvWndID())); return kAnswered;
    case kQuery: mask = source.QuerySupportPelmo_AdvWndID(); return kAnswered;
    case kSet: break;
  }
  if (io.GetKind() != TWON_ONEVALUE) return kNotHandled;
  source.SetPelmo_AdvWndID(SetValue<TW_UINT8>(io.GetOneValue()));
  return kAnswered;
}

// The imprinter's date-and-time word: read, never set or reset.
Result RouteReadOnly(Source& source, Message message, CTWAINContainer& io, TW_UINT32& mask) {
  switch (message) {
    case kGet:
    case kGetCurrent:
    case kGetDefault:
      io.SetOneValue(CTWAINOneValue(source.GetPelmo_PrnTimeDate(), TWTY_UINT32));
      return kAnswered;
    case kQuery: mask = TWQC_GET | TWQC_GETDEFAULT | TWQC_GETCURRENT; return kAnswered;
    default: return kNotHandled;
  }
}

#define PELMO_ROUTE_CASE(Id, X, Constant, Class, ItemType, Index) PELMO_ROUTE_CASE_##Class(Id, X, Class, ItemType)
#define PELMO_ROUTE_CASE_FAMILY(Id, X, Class, ItemType)                                        \
  case Id: {                                                                                   \
    static constexpr auto family = PELMO_ROUTE_##Class(X, ItemType);                           \
    return Route(source, cap, family, message, io, mask);                                      \
  }
#define PELMO_ROUTE_CASE_BOOLLIST PELMO_ROUTE_CASE_FAMILY
#define PELMO_ROUTE_CASE_VALUELIST PELMO_ROUTE_CASE_FAMILY
#define PELMO_ROUTE_CASE_RANGE PELMO_ROUTE_CASE_FAMILY
#define PELMO_ROUTE_CASE_INCHRANGE PELMO_ROUTE_CASE_FAMILY
#define PELMO_ROUTE_CASE_SENSORS(Id, X, Class, ItemType) \
  case Id: return RouteSensors(source, message, io, mask);
#define PELMO_ROUTE_CASE_WINDOWIDS(Id, X, Class, ItemType) \
  case Id: return RouteWindowIds(source, message, io, mask);
#define PELMO_ROUTE_CASE_READONLY(Id, X, Class, ItemType) \
  case Id: return RouteReadOnly(source, message, io, mask);

// Routes one message of a custom id; an id outside the table is not handled.
Result RouteCustom(Source& source, TW_UINT16 id, Message message, CTWAINContainer& io, TW_UINT32& mask) {
  const PelmoCustom::Capability* row = PelmoCustom::Find(id);
  if (row == nullptr) return kNotHandled;
  const PelmoCustom::Capability& cap = *row;
  switch (id) {
    PELMO_CUSTOM_CAPS(PELMO_ROUTE_CASE)
    default: return kNotHandled;
  }
}

}  // namespace

// ---- the hooks --------------------------------------------------------------------------------------

bool CPelmo4700DataSource::CustomGetCapability(TW_UINT16 capability, CTWAINContainer& result) {
  TraceEntry("CPelmo4700DataSource::CustomGetCapability", capability);
  TW_UINT32 mask = 0;
  return RouteCustom(*this, capability, kGet, result, mask) == kAnswered;
}

bool CPelmo4700DataSource::CustomGetCurrentCapability(TW_UINT16 capability, CTWAINContainer& result) {
  TraceEntry("CPelmo4700DataSource::CustomGetCurrentCapability", capability);
  TW_UINT32 mask = 0;
  return RouteCustom(*this, capability, kGetCurrent, result, mask) == kAnswered;
}

bool CPelmo4700DataSource::CustomGetDefaultCapability(TW_UINT16 capability, CTWAINContainer& result) {
  TraceEntry("CPelmo4700DataSource::CustomGetDefaultCapability", capability);
  TW_UINT32 mask = 0;
  return RouteCustom(*this, capability, kGetDefault, result, mask) == kAnswered;
}

bool CPelmo4700DataSource::CustomSetCapability(TW_UINT16 capability, const CTWAINContainer& value) {
  TraceEntry("CPelmo4700DataSource::CustomSetCapability", capability);
  TW_UINT32 mask = 0;
  CTWAINContainer in = value;
  const Result result = RouteCustom(*this, capability, kSet, in, mask);
  if (result == kBadContainer) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return result == kAnswered;
}

bool CPelmo4700DataSource::CustomResetCapability(TW_UINT16 capability, CTWAINContainer& result) {
  TraceEntry("CPelmo4700DataSource::CustomResetCapability", capability);
  TW_UINT32 mask = 0;
  return RouteCustom(*this, capability, kReset, result, mask) == kAnswered;
}

bool CPelmo4700DataSource::CustomQueryCapability(TW_UINT16 capability, TW_UINT32& mask) {
  TraceEntry("CPelmo4700DataSource::CustomQueryCapability", capability);
  CTWAINContainer unused;
  return RouteCustom(*this, capability, kQuery, unused, mask) == kAnswered;
}
