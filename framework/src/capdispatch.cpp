// DG_CONTROL / DAT_CAPABILITY: the support, state and query-support checks, and the routing of
// every capability id to its family through the one capability table (capdispatch_table.h).
#include <type_traits>

#include "DataSource/CorvaneDataSource.h"
#include "capdispatch_table.h"

namespace Corvane {

namespace {

enum GetKind { kGet, kGetCurrent, kGetDefault, kReset };

// The C++ type in which a family takes the values of a TWAIN item type.
template <TW_UINT32 Type>
struct ItemCpp {
  using type = std::conditional_t<
      Type == TWTY_INT16, TW_INT16,
      std::conditional_t<
          Type == TWTY_UINT16, TW_UINT16,
          std::conditional_t<
              Type == TWTY_UINT32, TW_UINT32,
              std::conditional_t<Type == TWTY_BOOL, bool,
                                 std::conditional_t<Type == TWTY_FIX32, float,
                                                    std::conditional_t<Type == TWTY_FRAME, TW_FRAME, std::string>>>>>>;
};

// A family's scalar as an item of the capability's type.
template <class T>
CTWAINOneValue Wrap(const T& value, TW_UINT32 type) {
  if constexpr (std::is_same_v<T, bool>) {
    return CTWAINOneValue(value ? 1u : 0u, TWTY_BOOL);
  } else if constexpr (std::is_same_v<T, float>) {
    return CTWAINOneValue(value);
  } else if constexpr (std::is_same_v<T, TW_FRAME>) {
    return CTWAINOneValue(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return CTWAINOneValue(value, type);
  } else {
    return CTWAINOneValue(static_cast<TW_UINT32>(value), type);
  }
}

// An item's value as a truth value: a TWTY_BOOL family keeps only the low byte of the value it is
// given, so 0x100 is FALSE and 0x101 TRUE.
bool TruthOf(const CTWAINOneValue& item) {
  return item.GetItemType() == TWTY_FIX32 ? item.GetFloat() != 0 : (item.GetValue() & 0xFF) != 0;
}

// An item's value as the family's scalar.
template <class T>
T Unwrap(const CTWAINOneValue& item) {
  if constexpr (std::is_same_v<T, bool>) {
    return TruthOf(item);
  } else if constexpr (std::is_same_v<T, float>) {
    return item.GetFloat();
  } else if constexpr (std::is_same_v<T, TW_FRAME>) {
    return item.GetFrame();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return item.GetString();
  } else if constexpr (std::is_same_v<T, TW_UINT32>) {
    return item.GetValue();
  } else {
    return static_cast<T>(item.GetValue() & 0xFFFF);
  }
}

#define CORVANE_VALUE(TY, item) Unwrap<typename ItemCpp<TY>::type>(item)

// Whether a container's items fit a capability of item type `type`: integers (and truth values)
// fit integer capabilities whatever their width, TW_FIX32 fits TW_FIX32, any string a string
// capability and a frame a frame. Anything else would be read as a value it does not hold.
int ItemFamily(TW_UINT32 type) {
  switch (type) {
    case TWTY_INT8: case TWTY_INT16: case TWTY_INT32: case TWTY_UINT8: case TWTY_UINT16: case TWTY_UINT32:
    case TWTY_BOOL: return 1;
    case TWTY_FIX32: return 2;
    case TWTY_STR32: case TWTY_STR64: case TWTY_STR128: case TWTY_STR255: return 3;
    case TWTY_FRAME: return 4;
    default: return 0;
  }
}

bool ItemsFit(const CTWAINContainer& in, TW_UINT32 type) {
  const int family = ItemFamily(type);
  auto fits = [&](TW_UINT32 itemType) { return ItemFamily(itemType) == family; };
  auto listFits = [&](const CTWAINArray& list) {
    for (TW_UINT32 i = 0; i < list.GetSize(); ++i)
      if (!fits(list.GetAt(i).GetItemType())) return false;
    return true;
  };
  switch (in.GetKind()) {
    case TWON_ONEVALUE: return fits(in.GetOneValue().GetItemType());
    case TWON_RANGE: return fits(in.GetRange().GetItemType());
    case TWON_ENUMERATION: return listFits(in.GetEnumeration());
    case TWON_ARRAY: return listFits(in.GetArray());
    default: return true;  // the family refuses what it cannot take
  }
}

// A frame whose right edge is not right of its left edge, or whose bottom is not below its top,
// holds no image: an application's frame like that is refused, the current frames kept.
bool HasArea(const TW_FRAME& frame) {
  return FIX32ToFloat(frame.Right) > FIX32ToFloat(frame.Left) && FIX32ToFloat(frame.Bottom) > FIX32ToFloat(frame.Top);
}

bool EveryFrameHasArea(const CTWAINEnumeration& frames) {
  for (TW_UINT32 i = 0; i < frames.GetSize(); ++i)
    if (frames.GetAt(i).GetItemType() == TWTY_FRAME && !HasArea(frames.GetAt(i).GetFrame())) return false;
  return true;
}

CTWAINEnumeration SingleBool(bool value) {
  CTWAINEnumeration list;
  list.AddValue(Wrap(value, TWTY_BOOL), true, true);
  return list;
}

}  // namespace

// ---- Get-type answers per dispatch group ----------------------------------------------------------
#define CORVANE_PICK(X) (kind == kGetCurrent ? GetCurrent##X() : kind == kGetDefault ? GetDefault##X() : Reset##X())
#define CORVANE_GT_CHOICE16(X, TY) \
  if (kind == kGet) out = GetAvailable##X(); else out.SetOneValue(Wrap(CORVANE_PICK(X), TY));
#define CORVANE_GT_FLAVOR CORVANE_GT_CHOICE16
#define CORVANE_GT_BOOL CORVANE_GT_CHOICE16
#define CORVANE_GT_RANGED CORVANE_GT_CHOICE16
#define CORVANE_GT_SINGLE CORVANE_GT_CHOICE16
#define CORVANE_GT_ONESET CORVANE_GT_CHOICE16
#define CORVANE_GT_JPEGQ CORVANE_GT_CHOICE16
#define CORVANE_GT_HALFTONES CORVANE_GT_CHOICE16
#define CORVANE_GT_BOOLV(X, TY)                                                            \
  if (kind == kGet) {                                                                      \
    if (IsTWAIN2Session()) out = GetAvailable##X(); else out.SetOneValue(Wrap(GetCurrent##X(), TY)); \
  } else {                                                                                 \
    out.SetOneValue(Wrap(CORVANE_PICK(X), TY));                                            \
  }
#define CORVANE_GT_ONLINEV(X, Getter)                                                      \
  if (kind == kGet && IsTWAIN2Session()) out = GetAvailable##X(); else out.SetOneValue(Wrap(Getter(), TWTY_BOOL));
#define CORVANE_GT_ONLINE(X, Getter) \
  if (kind == kGet) out = GetAvailable##X(); else out.SetOneValue(Wrap(Getter(), TWTY_BOOL));
#define CORVANE_GT_BOOLGETTER(X, Getter)                                                   \
  if (kind == kGet && IsTWAIN2Session()) out.SetEnumeration(SingleBool(Getter()));         \
  else out.SetOneValue(Wrap(Getter(), TWTY_BOOL));
#define CORVANE_GT_BOOLGETTER_NORESET(X, Getter) \
  if (kind == kReset) handled = false; else { CORVANE_GT_BOOLGETTER(X, Getter) }
#define CORVANE_GT_SCALAR(X, TY)                                                           \
  out.SetOneValue(Wrap(kind == kGetDefault ? GetDefault##X() : kind == kReset ? Reset##X() : GetCurrent##X(), TY));
#define CORVANE_GT_SCALAR1(X, TY) out.SetOneValue(Wrap(Get##X(), TY));
#define CORVANE_GT_ROSCALAR_(X, TY, Getter) out.SetOneValue(Wrap(Getter(), TY));
#define CORVANE_GT_ROSCALAR(X, TG) CORVANE_APPLY(CORVANE_GT_ROSCALAR_, X, CORVANE_UNPAREN TG)
#define CORVANE_GT_ROSCALAR_NORESET(X, TG) \
  if (kind == kReset) handled = false; else { CORVANE_GT_ROSCALAR(X, TG) }
#define CORVANE_GT_LIST(X, _) \
  out.SetArray(kind == kGet ? GetAvailable##X() : CORVANE_PICK(X));
#define CORVANE_GT_ARRAYLIST CORVANE_GT_LIST
#define CORVANE_GT_ROLIST(X, Getter) out.SetArray(Getter());
#define CORVANE_GT_ROLIST_NORESET(X, Getter) \
  if (kind == kReset) handled = false; else out.SetArray(Getter());
#define CORVANE_GT_FRAMES(X, TY)                                                           \
  if (kind == kGet) out = GetAvailableIFrames();                                           \
  else out.SetOneValue(Wrap(kind == kGetCurrent ? GetCurrentIFrame() : kind == kGetDefault ? GetDefaultIFrame() : ResetIFrames(), TY));
#define CORVANE_GT_FILTER(X, TY) out = kind == kGet ? GetAvailable##X() : CORVANE_PICK(X);
#define CORVANE_GT_AUTOSIZE(X, _) out.SetEnumeration(kind == kGet ? GetAvailable##X() : CORVANE_PICK(X));
#define CORVANE_GT_PSTRING CORVANE_GT_AUTOSIZE
#define CORVANE_GT_DATASET(X, TY)                                                          \
  if (kind == kGet || kind == kGetCurrent) {                                               \
    CTWAINContainer set = GetCurrent##X();                                                 \
    if (set.GetKind() == TWON_ONEVALUE) out.SetOneValue(CTWAINOneValue(set.GetOneValue().GetValue(), TY)); \
    else out.SetArray(set.GetArray());                                                     \
  } else {                                                                                 \
    out.SetOneValue(Wrap(kind == kGetDefault ? GetDefault##X() : Reset##X(), TY));         \
  }
#define CORVANE_GT_REWIND(X, _)                                                            \
  if (!IsCapSupported(CAP_REWINDPAGE)) DefaultBadCap(CAP_REWINDPAGE);                      \
  if (kind == kGet && IsTWAIN2Session()) out.SetEnumeration(SingleBool(false));            \
  else out.SetOneValue(Wrap(false, TWTY_BOOL));
#define CORVANE_GT_PAGEACTION(X, Getter) Getter();
#define CORVANE_GT_SUPPORTEDCAPSEXT(X, _)

#define CORVANE_GETTYPE_CASE(Group, X, Id, Extra) \
  case Id: {                                      \
    CORVANE_GT_##Group(X, Extra)                  \
  } break;

// ---- MSG_SET per dispatch group -------------------------------------------------------------------
#define CORVANE_SET_ENUM(X) case TWON_ENUMERATION: Set##X(in.GetEnumeration()); break;
#define CORVANE_SET_ONE(X, TY) case TWON_ONEVALUE: Set##X(CORVANE_VALUE(TY, in.GetOneValue())); break;
#define CORVANE_SET_RANGE(X) case TWON_RANGE: Set##X(in.GetRange()); break;
#define CORVANE_SET_ARRAY(X) case TWON_ARRAY: Set##X(in.GetArray()); break;
#define CORVANE_SET_ELSE default: CORVANE_THROW_FAILURE(TWCC_BADVALUE);
#define CORVANE_ST_CHOICE16(X, TY) switch (in.GetKind()) { CORVANE_SET_ENUM(X) CORVANE_SET_ONE(X, TY) CORVANE_SET_ELSE }
#define CORVANE_ST_BOOLV CORVANE_ST_CHOICE16
#define CORVANE_ST_BOOL CORVANE_ST_CHOICE16
#define CORVANE_ST_FLAVOR(X, TY)                                                               \
  switch (in.GetKind()) {                                                                      \
    case TWON_ENUMERATION: Set##X(CORVANE_VALUE(TY, in.GetEnumeration().GetCurrentValue())); break; \
    CORVANE_SET_ONE(X, TY) CORVANE_SET_ELSE                                                    \
  }
#define CORVANE_ST_RANGED(X, TY) \
  switch (in.GetKind()) { CORVANE_SET_ENUM(X) CORVANE_SET_ONE(X, TY) CORVANE_SET_RANGE(X) CORVANE_SET_ELSE }
#define CORVANE_ST_SINGLE(X, TY) Set##X(CORVANE_VALUE(TY, in.GetOneValue()));
#define CORVANE_ST_SCALAR CORVANE_ST_SINGLE
#define CORVANE_ST_SCALAR1 CORVANE_ST_SINGLE
#define CORVANE_ST_LIST(X, _) Set##X(in.GetArray());
#define CORVANE_ST_ARRAYLIST(X, _) switch (in.GetKind()) { CORVANE_SET_ARRAY(X) CORVANE_SET_ELSE }
#define CORVANE_ST_FRAMES(X, TY)                                                               \
  switch (in.GetKind()) {                                                                      \
    case TWON_ENUMERATION:                                                                     \
      if (!EveryFrameHasArea(in.GetEnumeration())) CORVANE_THROW_FAILURE(TWCC_BADVALUE);       \
      SetIFrames(in.GetEnumeration());                                                         \
      break;                                                                                   \
    case TWON_ONEVALUE:                                                                        \
      if (in.GetOneValue().GetItemType() != TWTY_FRAME) CORVANE_THROW_FAILURE(TWCC_BADVALUE);  \
      if (!HasArea(in.GetOneValue().GetFrame())) CORVANE_THROW_FAILURE(TWCC_BADVALUE);         \
      SetIFrames(in.GetOneValue().GetFrame());                                                 \
      break;                                                                                   \
    CORVANE_SET_ELSE                                                                           \
  }
#define CORVANE_ST_FILTER(X, TY) switch (in.GetKind()) { CORVANE_SET_ARRAY(X) CORVANE_SET_ONE(X, TY) CORVANE_SET_ELSE }
#define CORVANE_ST_HALFTONES(X, TY) \
  switch (in.GetKind()) { CORVANE_SET_ARRAY(X) CORVANE_SET_ENUM(X) CORVANE_SET_ONE(X, TY) CORVANE_SET_ELSE }
#define CORVANE_ST_JPEGQ(X, TY) switch (in.GetKind()) { CORVANE_SET_ONE(X, TY) CORVANE_SET_RANGE(X) CORVANE_SET_ELSE }
#define CORVANE_ST_ONESET(X, TY) switch (in.GetKind()) { CORVANE_SET_ONE(X, TY) CORVANE_SET_ELSE }
#define CORVANE_ST_AUTOSIZE(X, _) switch (in.GetKind()) { CORVANE_SET_ENUM(X) CORVANE_SET_ELSE }
#define CORVANE_ST_PSTRING(X, TY) switch (in.GetKind()) { CORVANE_SET_ENUM(X) CORVANE_SET_ONE(X, TY) CORVANE_SET_ELSE }
#define CORVANE_ST_DATASET(X, TY) \
  switch (in.GetKind()) { CORVANE_SET_ARRAY(X) CORVANE_SET_ONE(X, TY) CORVANE_SET_RANGE(X) CORVANE_SET_ELSE }
#define CORVANE_ST_REWIND(X, _)                                                                \
  {                                                                                            \
    if (!IsCapSupported(CAP_REWINDPAGE)) DefaultBadCap(CAP_REWINDPAGE);                        \
    CTWAINOneValue value;                                                                      \
    if (in.GetKind() == TWON_ENUMERATION) value = in.GetEnumeration().GetCurrentValue();       \
    else if (in.GetKind() == TWON_ONEVALUE) value = in.GetOneValue();                          \
    else CORVANE_THROW_FAILURE(TWCC_BADVALUE);                                                 \
    if (TruthOf(value)) SetRewindPage(true);                 \
  }
#define CORVANE_ST_SUPPORTEDCAPSEXT(X, _)
// Read-only groups have no MSG_SET case: their ids go to the custom hook.
#define CORVANE_ST_READONLY(X, _) handled = false;
#define CORVANE_ST_ONLINEV CORVANE_ST_READONLY
#define CORVANE_ST_ONLINE CORVANE_ST_READONLY
#define CORVANE_ST_BOOLGETTER CORVANE_ST_READONLY
#define CORVANE_ST_BOOLGETTER_NORESET CORVANE_ST_READONLY
#define CORVANE_ST_ROSCALAR CORVANE_ST_READONLY
#define CORVANE_ST_ROSCALAR_NORESET CORVANE_ST_READONLY
#define CORVANE_ST_ROLIST CORVANE_ST_READONLY
#define CORVANE_ST_ROLIST_NORESET CORVANE_ST_READONLY
#define CORVANE_ST_PAGEACTION CORVANE_ST_READONLY

// The groups whose Extra is the capability's item type refuse a container of another type.
#define CORVANE_FIT_TYPED(TY) if (!ItemsFit(in, TY)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
#define CORVANE_FIT_UNTYPED(TY)
#define CORVANE_FIT_CHOICE16 CORVANE_FIT_TYPED
#define CORVANE_FIT_FLAVOR CORVANE_FIT_TYPED
#define CORVANE_FIT_BOOLV CORVANE_FIT_TYPED
#define CORVANE_FIT_BOOL CORVANE_FIT_TYPED
#define CORVANE_FIT_RANGED CORVANE_FIT_TYPED
#define CORVANE_FIT_SINGLE CORVANE_FIT_TYPED
#define CORVANE_FIT_SCALAR CORVANE_FIT_TYPED
#define CORVANE_FIT_SCALAR1 CORVANE_FIT_TYPED
#define CORVANE_FIT_FILTER CORVANE_FIT_TYPED
#define CORVANE_FIT_HALFTONES CORVANE_FIT_TYPED
#define CORVANE_FIT_JPEGQ CORVANE_FIT_TYPED
#define CORVANE_FIT_ONESET CORVANE_FIT_TYPED
#define CORVANE_FIT_PSTRING CORVANE_FIT_TYPED
#define CORVANE_FIT_DATASET CORVANE_FIT_TYPED
#define CORVANE_FIT_FRAMES CORVANE_FIT_TYPED
#define CORVANE_FIT_LIST CORVANE_FIT_UNTYPED
#define CORVANE_FIT_ARRAYLIST CORVANE_FIT_UNTYPED
#define CORVANE_FIT_AUTOSIZE CORVANE_FIT_UNTYPED
#define CORVANE_FIT_REWIND CORVANE_FIT_UNTYPED
#define CORVANE_FIT_SUPPORTEDCAPSEXT CORVANE_FIT_UNTYPED
#define CORVANE_FIT_ONLINEV(TG)
#define CORVANE_FIT_ONLINE(TG)
#define CORVANE_FIT_BOOLGETTER(TG)
#define CORVANE_FIT_BOOLGETTER_NORESET(TG)
#define CORVANE_FIT_ROSCALAR(TG)
#define CORVANE_FIT_ROSCALAR_NORESET(TG)
#define CORVANE_FIT_ROLIST(TG)
#define CORVANE_FIT_ROLIST_NORESET(TG)
#define CORVANE_FIT_PAGEACTION(TG)

#define CORVANE_SET_CASE(Group, X, Id, Extra) \
  case Id: {                                  \
    CORVANE_FIT_##Group(Extra)                \
    CORVANE_ST_##Group(X, Extra)              \
  } break;

// ---- query support -------------------------------------------------------------------------------
#define CORVANE_QS_SUPPORTEDCAPSEXT(X) handled = false;
#define CORVANE_QUERY_CASE(Group, X, Id, Extra) \
  case Id: CORVANE_QS_PICK_##Group(X) break;
#define CORVANE_QS_FAMILY(X) return QuerySupport##X();
#define CORVANE_QS_PICK_SUPPORTEDCAPSEXT(X) handled = false;
#define CORVANE_QS_PICK_CHOICE16 CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_FLAVOR CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_BOOLV CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_ONLINEV CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_BOOL CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_ONLINE CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_BOOLGETTER CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_BOOLGETTER_NORESET CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_RANGED CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_SINGLE CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_SCALAR CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_SCALAR1 CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_ROSCALAR CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_ROSCALAR_NORESET CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_LIST CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_ARRAYLIST CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_ROLIST CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_ROLIST_NORESET CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_FRAMES CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_FILTER CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_HALFTONES CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_JPEGQ CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_ONESET CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_AUTOSIZE CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_PSTRING CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_DATASET CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_REWIND CORVANE_QS_FAMILY
#define CORVANE_QS_PICK_PAGEACTION CORVANE_QS_FAMILY

TW_UINT32 CTWAINDataSource::QuerySupportCapability(int capability) {
  bool handled = true;
  switch (capability) {
    CORVANE_CAPABILITY_TABLE(CORVANE_QUERY_CASE)
    default: handled = false; break;
  }
  (void)handled;
  TW_UINT32 mask = 0;
  if (!CustomQueryCapability(static_cast<TW_UINT16>(capability), mask)) CORVANE_THROW_FAILURE(TWCC_CAPUNSUPPORTED);
  return mask;
}

bool CTWAINDataSource::IsCapSupported(int capability) {
  CTWAINArray list = GetSupportedCaps();
  for (TW_UINT32 i = 0; i < list.GetSize(); ++i)
    if ((list.GetAt(i).GetValue() & 0xFFFF) == static_cast<TW_UINT32>(capability)) return true;
  return false;
}

void CTWAINDataSource::DefaultBadCap(int capability) {
  if (IsCapSupported(capability)) CORVANE_THROW_FAILURE(TWCC_CAPBADOPERATION);
  CORVANE_THROW_FAILURE(TWCC_CAPUNSUPPORTED);
}

void CTWAINDataSource::DispatchGetTypeMessage(int kind, TW_CAPABILITY& capability) {
  CTWAINContainer out;
  bool handled = true;
  switch (capability.Cap) {
    CORVANE_CAPABILITY_TABLE(CORVANE_GETTYPE_CASE)
    default: handled = false; break;
  }
  if (!handled) {
    bool custom = false;
    switch (kind) {
      case kGet: custom = CustomGetCapability(capability.Cap, out); break;
      case kGetCurrent: custom = CustomGetCurrentCapability(capability.Cap, out); break;
      case kGetDefault: custom = CustomGetDefaultCapability(capability.Cap, out); break;
      default: custom = CustomResetCapability(capability.Cap, out); break;
    }
    if (!custom) CORVANE_THROW_FAILURE(TWCC_CAPUNSUPPORTED);
  }
  capability.hContainer = out.ToTWAINHandle();
  if (capability.hContainer == nullptr) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
  capability.ConType = static_cast<TW_UINT16>(out.GetKind());
}

void CTWAINDataSource::DispatchGetCapabilityMessage(TW_CAPABILITY& capability) {
  DispatchGetTypeMessage(kGet, capability);
}
void CTWAINDataSource::DispatchGetCurrentCapabilityMessage(TW_CAPABILITY& capability) {
  DispatchGetTypeMessage(kGetCurrent, capability);
}
void CTWAINDataSource::DispatchGetDefaultCapabilityMessage(TW_CAPABILITY& capability) {
  DispatchGetTypeMessage(kGetDefault, capability);
}
void CTWAINDataSource::DispatchResetCapabilityMessage(TW_CAPABILITY& capability) {
  DispatchGetTypeMessage(kReset, capability);
}

void CTWAINDataSource::DispatchSetCapabilityMessage(TW_CAPABILITY& capability) {
  // The application's container comes from outside: one that cannot be read within its memory
  // is refused as a bad value before any family sees it.
  CTWAINContainer in;
  try {
    in = CTWAINContainer(capability);
  } catch (const CTWAINException&) {
    CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  }
  bool handled = true;
  switch (capability.Cap) {
    CORVANE_CAPABILITY_TABLE(CORVANE_SET_CASE)
    default: handled = false; break;
  }
  if (!handled && !CustomSetCapability(capability.Cap, in)) CORVANE_THROW_FAILURE(TWCC_CAPUNSUPPORTED);
}

void CTWAINDataSource::DispatchCapabilityMessage(TW_UINT16 msg, TW_CAPABILITY* capability) {
  if (capability == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  if (msg == MSG_RESETALL) {
    if (m_TwainState != 4) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
    if (capability->Cap != CAP_SUPPORTEDCAPS) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
    CTWAINArray list = GetSupportedCaps();
    for (TW_UINT32 i = 0; i < list.GetSize(); ++i) {
      TW_UINT16 id = static_cast<TW_UINT16>(list.GetAt(i).GetValue() & 0xFFFF);
      if ((QuerySupportCapability(id) & TWQC_RESET) == 0) continue;
      TW_CAPABILITY scratch{id, TWON_DONTCARE16, nullptr};
      DispatchResetCapabilityMessage(scratch);
      if (scratch.hContainer != nullptr) DSMFree(scratch.hContainer);
    }
    ResetAllCapabilities();
    return;
  }
  const TW_UINT16 id = capability->Cap;
  if (!IsCapSupported(id)) {
    if (msg != MSG_QUERYSUPPORT) CORVANE_THROW_FAILURE(TWCC_CAPUNSUPPORTED);
    CTWAINContainer mask(CTWAINOneValue(0u, TWTY_INT32));
    capability->hContainer = mask.ToTWAINHandle();
    if (capability->hContainer == nullptr) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
    capability->ConType = TWON_ONEVALUE;
    return;
  }
  if (m_TwainState >= 5 && (msg == MSG_SET || msg == MSG_RESET)) {
    bool allowed = false;
    try {
      allowed = IsCapSupported(CAP_EXTENDEDCAPS) && GetAvailableExtendedCaps().Contains(CTWAINOneValue(id, TWTY_UINT16));
    } catch (...) {
      allowed = false;
    }
    if (!allowed) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
  }
  TW_UINT32 mask = QuerySupportCapability(id);
  TW_UINT32 needed = 0;
  switch (msg) {
    case MSG_GET: needed = TWQC_GET; break;
    case MSG_GETCURRENT: needed = TWQC_GETCURRENT; break;
    case MSG_GETDEFAULT: needed = TWQC_GETDEFAULT; break;
    case MSG_SET: needed = TWQC_SET; break;
    case MSG_RESET: needed = TWQC_RESET; break;
    default: break;
  }
  if (needed != 0 && (mask & needed) == 0) CORVANE_THROW_FAILURE(TWCC_CAPBADOPERATION);
  switch (msg) {
    case MSG_GET: DispatchGetCapabilityMessage(*capability); return;
    case MSG_GETCURRENT: DispatchGetCurrentCapabilityMessage(*capability); return;
    case MSG_GETDEFAULT: DispatchGetDefaultCapabilityMessage(*capability); return;
    case MSG_SET: DispatchSetCapabilityMessage(*capability); return;
    case MSG_RESET: DispatchResetCapabilityMessage(*capability); return;
    case MSG_QUERYSUPPORT: {
      CTWAINContainer answer(CTWAINOneValue(QuerySupportCapability(id), TWTY_INT32));
      capability->hContainer = answer.ToTWAINHandle();
      if (capability->hContainer == nullptr) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
      capability->ConType = TWON_ONEVALUE;
      return;
    }
    default: CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  }
}

bool CTWAINDataSource::CustomGetCapability(TW_UINT16, CTWAINContainer&) { return false; }
bool CTWAINDataSource::CustomGetCurrentCapability(TW_UINT16, CTWAINContainer&) { return false; }
bool CTWAINDataSource::CustomGetDefaultCapability(TW_UINT16, CTWAINContainer&) { return false; }
bool CTWAINDataSource::CustomSetCapability(TW_UINT16, const CTWAINContainer&) { return false; }
bool CTWAINDataSource::CustomResetCapability(TW_UINT16, CTWAINContainer&) { return false; }
bool CTWAINDataSource::CustomQueryCapability(TW_UINT16, TW_UINT32&) { return false; }

}  // namespace Corvane
