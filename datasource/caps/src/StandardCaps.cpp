// The device's capability families, generated from the family table (PelmoCapFamilies.h): one
// body per kind over the family's members, with the acceptance rules of PelmoCapRules.cpp. The
// families belong to the class: their trace lines name its header.
#define CORVANE_TRACE_FILE kPelmoDataSourceHeader
#include "Pelmo4700DataSource.h"
#include "PelmoCustomCaps.h"

using Corvane::CTWAINArray;
using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINRange;
using PelmoCaps::Item;

// Failures and check statuses of the families, traced with the line of their declaration.
#define PELMO_FAMILY_FAIL(condition) ThrowFailure((condition), CORVANE_TRACE_FILE, CORVANE_FUNCTION, kFamiliesLine)
#define PELMO_FAMILY_CHECKSTATUS(condition) \
  ThrowCheckStatus((condition), CORVANE_TRACE_FILE, CORVANE_FUNCTION, kFamiliesLine)
// The TWAIN outcome of a family operation; an accepted value returns.
#define PELMO_RAISE(expression)                  \
  do {                                           \
    switch (expression) {                        \
      case PelmoCaps::kAdjusted:                 \
        PELMO_FAMILY_CHECKSTATUS(TWCC_BADVALUE); \
      case PelmoCaps::kRefused:                  \
      case PelmoCaps::kBadIndex:                 \
        PELMO_FAMILY_FAIL(TWCC_BADVALUE);        \
      case PelmoCaps::kNoMemory:                 \
        PELMO_FAMILY_FAIL(TWCC_LOWMEMORY);       \
      case PelmoCaps::kAccepted:                 \
        break;                                   \
    }                                            \
  } while (0)
// An index outside the family's arrays (none while they are absent) is refused before any access.
#define PELMO_CHECK_INDEX(family, index) \
  if (!(family).Has(index)) PELMO_FAMILY_FAIL(TWCC_BADVALUE)

#define PELMO_DEFINE_FAMILY(Kind, Rule, X, Id, T, AllocX) PELMO_DEFINE_##Kind(Rule, X, T, AllocX)

// ---- list pairs: single, per camera side, per printer, chosen by another capability -------------
// E names the pair in use; it is evaluated afresh by every operation.
#define PELMO_DEFINE_LIST(R, X, T, A) PELMO_DEFINE_PAIR_LIST(R, X, T, m_Cap##X)
#define PELMO_DEFINE_CLIST(R, X, T, A) PELMO_DEFINE_PAIR_LIST(R, X, T, m_Cap##X)
#define PELMO_DEFINE_CSWITCH(R, X, T, A) PELMO_DEFINE_PAIR_LIST_(R, X, T, m_Cap##X)
#define PELMO_DEFINE_SIDELIST(R, X, T, A) PELMO_DEFINE_PAIR_LIST(R, X, T, m_Cap##X[CurrentSide()])
#define PELMO_DEFINE_PRNLIST(R, X, T, A) PELMO_DEFINE_PAIR_LIST(R, X, T, m_Cap##X[CurrentPrinter()])
#define PELMO_DEFINE_OUTOFPAPER(R, X, T, A) PELMO_DEFINE_PAIR_LIST(R, X, T, m_Cap##X[OutOfPaperPair()])
#define PELMO_DEFINE_PAIR_LIST(R, X, T, E) PELMO_DEFINE_PAIR_LIST_(R, X, T, E) PELMO_DEFINE_PROVISIONAL_LIST##R(X, T)
#define PELMO_DEFINE_PAIR_LIST_(R, X, T, E)                                                     \
  CTWAINContainer CPelmo4700DataSource::GetAvailable##X() { return CTWAINContainer((E).Current); } \
  T CPelmo4700DataSource::GetCurrent##X() { return Item<T>::Read((E).Current.GetCurrentValue()); } \
  T CPelmo4700DataSource::GetDefault##X() { return Item<T>::Read((E).Default.GetDefaultValue()); } \
  void CPelmo4700DataSource::Set##X##R(const CTWAINEnumeration& value) {                        \
    auto& pair = E;                                                                             \
    PELMO_RAISE(PelmoCaps::SetListContainer(pair.Current, pair.Default, value));                \
  }                                                                                             \
  void CPelmo4700DataSource::Set##X##R(T value) {                                               \
    auto& pair = E;                                                                             \
    PELMO_RAISE(PelmoCaps::SetListValue(pair.Current, pair.Default, Item<T>::Make(value)));     \
  }                                                                                             \
  T CPelmo4700DataSource::Reset##X##R() {                                                       \
    auto& pair = E;                                                                             \
    pair.Current = pair.Default;                                                                \
    return Item<T>::Read(pair.Current.GetCurrentValue());                                       \
  }                                                                                             \
  TW_UINT32 CPelmo4700DataSource::QuerySupport##X() { return 31; }

// The hand-written rules of the _base families stand in CapRules.cpp.
#define PELMO_DEFINE_PROVISIONAL_LIST(X, T)
#define PELMO_DEFINE_PROVISIONAL_LIST_base(X, T)

// ---- range pairs: single, per camera side, per printer ------------------------------------------
#define PELMO_DEFINE_RANGE(R, X, T, A) PELMO_DEFINE_PAIR_RANGE(R, X, T, m_Cap##X)
#define PELMO_DEFINE_CRANGE(R, X, T, A) PELMO_DEFINE_PAIR_RANGE(R, X, T, m_Cap##X)
#define PELMO_DEFINE_SIDERANGE(R, X, T, A) PELMO_DEFINE_PAIR_RANGE(R, X, T, m_Cap##X[CurrentSide()])
#define PELMO_DEFINE_PRNRANGE(R, X, T, A) PELMO_DEFINE_PAIR_RANGE(R, X, T, m_Cap##X[CurrentPrinter()])
#define PELMO_DEFINE_PAIR_RANGE(R, X, T, E)                                                     \
  CTWAINContainer CPelmo4700DataSource::GetAvailable##X() { return CTWAINContainer((E).Current); } \
  T CPelmo4700DataSource::GetCurrent##X() { return Item<T>::Read((E).Current.GetCurrentValue()); } \
  T CPelmo4700DataSource::GetDefault##X() { return Item<T>::Read((E).Default.GetDefaultValue()); } \
  void CPelmo4700DataSource::Set##X##R(const CTWAINRange& value) {                              \
    auto& pair = E;                                                                             \
    PELMO_RAISE(PelmoCaps::SetRangeContainer(pair.Current, pair.Default, value));               \
  }                                                                                             \
  void CPelmo4700DataSource::Set##X##R(T value) {                                               \
    PELMO_RAISE(PelmoCaps::SetRangeValue((E).Current, Item<T>::Make(value)));                   \
  }                                                                                             \
  T CPelmo4700DataSource::Reset##X() {                                                          \
    auto& pair = E;                                                                             \
    pair.Current = pair.Default;                                                                \
    return Item<T>::Read(pair.Current.GetCurrentValue());                                       \
  }                                                                                             \
  TW_UINT32 CPelmo4700DataSource::QuerySupport##X() { return 31; }                              \
  PELMO_DEFINE_PROVISIONAL_RANGE##R(X, T)
#define PELMO_DEFINE_PROVISIONAL_RANGE(X, T)
#define PELMO_DEFINE_PROVISIONAL_RANGE_base(X, T)

// ---- allocation of the per-window arrays --------------------------------------------------------
#define PELMO_DEFINE_ALLOCATION(X, A)                                                           \
  bool CPelmo4700DataSource::Allocate##A(TW_UINT32 count) {                                     \
    if (!m_Cap##X.Allocate(count)) PELMO_RAISE(PelmoCaps::kNoMemory);                           \
    return true;                                                                                \
  }                                                                                             \
  void CPelmo4700DataSource::Deallocate##A() { m_Cap##X.Deallocate(); }

// ---- lists per window ----------------------------------------------------------------------------
#define PELMO_DEFINE_ROTATION(R, X, T, A) PELMO_DEFINE_WINDOW(R, X, T, A)
#define PELMO_DEFINE_CWINDOW(R, X, T, A)                                                        \
  PELMO_DEFINE_WINDOW(R, X, T, A)                                                               \
  PELMO_DEFINE_PROVISIONAL_WINDOW##R(X, T)
#define PELMO_DEFINE_PROVISIONAL_WINDOW(X, T)
#define PELMO_DEFINE_PROVISIONAL_WINDOW_base(X, T)
#define PELMO_DEFINE_WINDOW(R, X, T, A)                                                         \
  CTWAINContainer CPelmo4700DataSource::GetAvailable##X(TW_UINT32 window) {                     \
    PELMO_CHECK_INDEX(m_Cap##X, window);                                                        \
    return CTWAINContainer(m_Cap##X.Current(window));                                           \
  }                                                                                             \
  CTWAINContainer CPelmo4700DataSource::GetAvailable##X() { return GetAvailable##X(GetCurrentWndID()); } \
  T CPelmo4700DataSource::GetCurrent##X(TW_UINT32 window) {                                     \
    PELMO_CHECK_INDEX(m_Cap##X, window);                                                        \
    return Item<T>::Read(m_Cap##X.Current(window).GetCurrentValue());                           \
  }                                                                                             \
  T CPelmo4700DataSource::GetCurrent##X() { return GetCurrent##X(GetCurrentWndID()); }         \
  T CPelmo4700DataSource::GetDefault##X() {                                                     \
    const TW_UINT32 window = GetCurrentWndID();                                                 \
    PELMO_CHECK_INDEX(m_Cap##X, window);                                                        \
    return Item<T>::Read(m_Cap##X.Default(window).GetDefaultValue());                           \
  }                                                                                             \
  void CPelmo4700DataSource::Set##X##R(const CTWAINEnumeration& value) {                        \
    const TW_UINT32 window = GetCurrentWndID();                                                 \
    PELMO_CHECK_INDEX(m_Cap##X, window);                                                        \
    PELMO_RAISE(PelmoCaps::SetListContainer(m_Cap##X.Current(window), m_Cap##X.Default(window), value)); \
  }                                                                                             \
  void CPelmo4700DataSource::Set##X##R(T value, TW_UINT32 window) {                             \
    PELMO_CHECK_INDEX(m_Cap##X, window);                                                        \
    PELMO_RAISE(PelmoCaps::SetListValue(m_Cap##X.Current(window), m_Cap##X.Default(window),     \
                                        Item<T>::Make(value)));                                 \
  }                                                                                             \
  void CPelmo4700DataSource::Set##X##R(T value) { Set##X##R(value, GetCurrentWndID()); }        \
  T CPelmo4700DataSource::Reset##X##R() {                                                       \
    const TW_UINT32 window = GetCurrentWndID();                                                 \
    PELMO_CHECK_INDEX(m_Cap##X, window);                                                        \
    m_Cap##X.Current(window) = m_Cap##X.Default(window);                                        \
    return Item<T>::Read(m_Cap##X.Current(window).GetCurrentValue());                           \
  }                                                                                             \
  TW_UINT32 CPelmo4700DataSource::QuerySupport##X() { return 31; }                              \
  PELMO_DEFINE_ALLOCATION(X, A)                                                                 \
  PELMO_DEFINE_PROVISIONAL_LIST##R(X, T)

// ---- ranges per window and pixel type, or per window ------------------------------------------
#define PELMO_DEFINE_WNDPIX(R, X, T, A) PELMO_DEFINE_INDEXED_RANGE(X, T, A, GetCurrentWndIDbyPixType)
#define PELMO_DEFINE_CWNDRANGE(R, X, T, A) PELMO_DEFINE_INDEXED_RANGE(X, T, A, GetCurrentWndID)
#define PELMO_DEFINE_INDEXED_RANGE(X, T, A, INDEX)                                              \
  CTWAINContainer CPelmo4700DataSource::GetAvailable##X(TW_UINT32 index) {                      \
    PELMO_CHECK_INDEX(m_Cap##X, index);                                                         \
    return CTWAINContainer(m_Cap##X.Current(index));                                            \
  }                                                                                             \
  CTWAINContainer CPelmo4700DataSource::GetAvailable##X() {                                     \
    return GetAvailable##X(INDEX());                                                            \
  }                                                                                             \
  T CPelmo4700DataSource::GetCurrent##X(TW_UINT32 index) {                                      \
    PELMO_CHECK_INDEX(m_Cap##X, index);                                                         \
    return Item<T>::Read(m_Cap##X.Current(index).GetCurrentValue());                            \
  }                                                                                             \
  T CPelmo4700DataSource::GetCurrent##X() { return GetCurrent##X(INDEX()); } \
  T CPelmo4700DataSource::GetDefault##X() {                                                     \
    const TW_UINT32 index = INDEX();                                         \
    PELMO_CHECK_INDEX(m_Cap##X, index);                                                         \
    return Item<T>::Read(m_Cap##X.Default(index).GetDefaultValue());                            \
  }                                                                                             \
  void CPelmo4700DataSource::Set##X(const CTWAINRange& value) {                                 \
    const TW_UINT32 index = INDEX();                                         \
    PELMO_CHECK_INDEX(m_Cap##X, index);                                                         \
    PELMO_RAISE(PelmoCaps::SetRangeContainer(m_Cap##X.Current(index), m_Cap##X.Default(index), value)); \
  }                                                                                             \
  void CPelmo4700DataSource::Set##X(T value, TW_UINT32 index) {                                 \
    PELMO_CHECK_INDEX(m_Cap##X, index);                                                         \
    PELMO_RAISE(PelmoCaps::SetRangeValue(m_Cap##X.Current(index), Item<T>::Make(value)));       \
  }                                                                                             \
  void CPelmo4700DataSource::Set##X(T value) { Set##X(value, INDEX()); }     \
  T CPelmo4700DataSource::Reset##X() {                                                          \
    const TW_UINT32 index = INDEX();                                         \
    PELMO_CHECK_INDEX(m_Cap##X, index);                                                         \
    m_Cap##X.Current(index) = m_Cap##X.Default(index);                                          \
    return Item<T>::Read(m_Cap##X.Current(index).GetCurrentValue());                            \
  }                                                                                             \
  TW_UINT32 CPelmo4700DataSource::QuerySupport##X() { return 31; }                              \
  PELMO_DEFINE_ALLOCATION(X, A)

// ---- gamma: one float per window and pixel type --------------------------------------------------
#define PELMO_DEFINE_GAMMA(R, X, T, A)                                                          \
  T CPelmo4700DataSource::GetCurrent##X() {                                                     \
    const TW_UINT32 index = GetCurrentWndIDbyPixType();                                         \
    PELMO_CHECK_INDEX(m_Cap##X, index);                                                         \
    return m_Cap##X[index];                                                                     \
  }                                                                                             \
  T CPelmo4700DataSource::GetDefault##X() { return 1.0f; }                                      \
  void CPelmo4700DataSource::Set##X(T value) { Set##X(value, GetCurrentWndIDbyPixType()); }     \
  void CPelmo4700DataSource::Set##X(T value, TW_UINT32 index) {                                 \
    PELMO_CHECK_INDEX(m_Cap##X, index);                                                         \
    PELMO_RAISE(PelmoCaps::SetGammaValue(m_Cap##X[index], value));                              \
  }                                                                                             \
  T CPelmo4700DataSource::Reset##X() {                                                          \
    const TW_UINT32 index = GetCurrentWndIDbyPixType();                                         \
    PELMO_CHECK_INDEX(m_Cap##X, index);                                                         \
    m_Cap##X[index] = GetDefault##X();                                                          \
    return m_Cap##X[index];                                                                     \
  }                                                                                             \
  TW_UINT32 CPelmo4700DataSource::QuerySupport##X() { return 31; }                              \
  PELMO_DEFINE_ALLOCATION(X, A)

// ---- one list holding both indexes: exact values only ---------------------------------------------
#define PELMO_DEFINE_CSINGLE(R, X, T, A) PELMO_DEFINE_SINGLE(R, X, T, A)
#define PELMO_DEFINE_SINGLE(R, X, T, A)                                                         \
  CTWAINContainer CPelmo4700DataSource::GetAvailable##X() { return CTWAINContainer(m_Cap##X); } \
  T CPelmo4700DataSource::GetCurrent##X() { return Item<T>::Read(m_Cap##X.GetCurrentValue()); } \
  T CPelmo4700DataSource::GetDefault##X() { return Item<T>::Read(m_Cap##X.GetDefaultValue()); } \
  void CPelmo4700DataSource::Set##X(T value) {                                                  \
    TW_UINT32 index = 0;                                                                        \
    try {                                                                                       \
      index = m_Cap##X.IndexOf(Item<T>::Make(value));                                           \
    } catch (const Corvane::CTWAINArrayException&) {                                            \
      PELMO_FAMILY_FAIL(TWCC_BADVALUE);                                                         \
    }                                                                                           \
    m_Cap##X.SetCurrentIndex(index);                                                            \
  }                                                                                             \
  T CPelmo4700DataSource::Reset##X() {                                                          \
    m_Cap##X.SetCurrentIndex(m_Cap##X.IndexOf(m_Cap##X.GetDefaultValue()));                     \
    return Item<T>::Read(m_Cap##X.GetCurrentValue());                                           \
  }                                                                                             \
  TW_UINT32 CPelmo4700DataSource::QuerySupport##X() { return 31; }

// ---- arrays (the setter is a rule of its own) ----------------------------------------------------
#define PELMO_DEFINE_ARRAYS(R, X, T, A)                                                         \
  CTWAINArray CPelmo4700DataSource::GetAvailable##X() { return m_Cap##X.Available; }            \
  CTWAINArray CPelmo4700DataSource::GetCurrent##X() { return m_Cap##X.Current; }                \
  CTWAINArray CPelmo4700DataSource::GetDefault##X() { return m_Cap##X.Default; }                \
  CTWAINArray CPelmo4700DataSource::Reset##X() {                                                \
    m_Cap##X.Current = m_Cap##X.Default;                                                        \
    return m_Cap##X.Current;                                                                    \
  }                                                                                             \
  TW_UINT32 CPelmo4700DataSource::QuerySupport##X() { return 31; }

// ---- arrays per camera side (the setters are rules of their own) ---------------------------------
#define PELMO_DEFINE_SIDEARRAY(R, X, T, A)                                                      \
  CTWAINContainer CPelmo4700DataSource::GetAvailable##X() {                                     \
    return CTWAINContainer(m_Cap##X[CurrentSide()].Available);                                  \
  }                                                                                             \
  CTWAINContainer CPelmo4700DataSource::GetCurrent##X() {                                       \
    return CTWAINContainer(m_Cap##X[CurrentSide()].Current);                                    \
  }                                                                                             \
  CTWAINContainer CPelmo4700DataSource::GetDefault##X() {                                       \
    return CTWAINContainer(m_Cap##X[CurrentSide()].Default);                                    \
  }                                                                                             \
  CTWAINContainer CPelmo4700DataSource::Reset##X() {                                            \
    PelmoCaps::ArrayTriple& side = m_Cap##X[CurrentSide()];                                     \
    side.Current = side.Default;                                                                \
    return CTWAINContainer(side.Current);                                                       \
  }                                                                                             \
  TW_UINT32 CPelmo4700DataSource::QuerySupport##X() { return 31; }

// ---- the Y resolution is the X resolution --------------------------------------------------------
#define PELMO_DEFINE_FORWARD(R, X, T, A)                                                        \
  CTWAINContainer CPelmo4700DataSource::GetAvailable##X() { return GetAvailableIXResolution(); } \
  T CPelmo4700DataSource::GetCurrent##X() { return GetCurrentIXResolution(); }                  \
  T CPelmo4700DataSource::GetCurrent##X##DPI() { return GetCurrentIXResolutionDPI(); }          \
  T CPelmo4700DataSource::GetDefault##X() { return GetDefaultIXResolution(); }                  \
  void CPelmo4700DataSource::Set##X(const CTWAINRange& value) { SetIXResolution(value); }       \
  void CPelmo4700DataSource::Set##X(const CTWAINEnumeration& value) { SetIXResolution(value); } \
  void CPelmo4700DataSource::Set##X(T value) { SetIXResolution(value); }                        \
  T CPelmo4700DataSource::Reset##X() { return ResetIXResolution(); }

PELMO_CAP_FAMILIES(PELMO_DEFINE_FAMILY)

// ---- the indexes the families use ----------------------------------------------------------------

TW_UINT32 CPelmo4700DataSource::CurrentSide() { return CheckedSide(GetCurrentCameraSide()); }

TW_UINT32 CPelmo4700DataSource::CheckedSide(TW_UINT32 side) {
  if (side >= PelmoCaps::kCameraSides) PELMO_FAMILY_FAIL(TWCC_BADVALUE);
  return side;
}

TW_UINT32 CPelmo4700DataSource::CurrentPrinter() { return CheckedPrinter(GetCurrentPrinter()); }

TW_UINT32 CPelmo4700DataSource::CheckedPrinter(TW_UINT32 printer) {
  if (printer >= static_cast<TW_UINT32>(Corvane::kPrinterCount)) PELMO_FAMILY_FAIL(TWCC_BADVALUE);
  return printer;
}

TW_UINT32 CPelmo4700DataSource::OutOfPaperPair() { return GetCurrentPelmo_HandleScannerErrors() ? 1 : 0; }
