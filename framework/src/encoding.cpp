// Capability values across the TWAIN boundary: the memory layouts of the four containers, the
// selection of a single value and the constraining of lists and ranges, and unit conversions.
// The containers come from applications, so every reader stays inside the memory it was given
// and refuses a container that does not fit it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "DataSource/CorvaneMemory.h"
#include "DataSource/CorvaneScopeGuard.h"
#include "DataSource/CorvaneValues.h"

using namespace Corvane;

namespace {

// A grid walk longer than this is refused: no capability offers more values.
constexpr int64_t kMaxGridValues = 65536;

bool IsStringType(TW_UINT32 type) { return type >= TWTY_STR32 && type <= TWTY_STR255; }

void WriteU16(BYTE* at, TW_UINT16 v) { std::memcpy(at, &v, 2); }
void WriteU32(BYTE* at, TW_UINT32 v) { std::memcpy(at, &v, 4); }
TW_UINT16 ReadU16(const BYTE* at) {
  TW_UINT16 v;
  std::memcpy(&v, at, 2);
  return v;
}
TW_UINT32 ReadU32(const BYTE* at) {
  TW_UINT32 v;
  std::memcpy(&v, at, 4);
  return v;
}

// Reads the items of a list or enumeration that start at `items`, `available` bytes long.
template <class Add>
void ReadItems(const BYTE* items, size_t available, TW_UINT32 itemType, TW_UINT32 count, Add add) {
  const size_t size = GetItemSize(itemType);
  if (static_cast<uint64_t>(count) * size > available) throw CTWAINArrayException();
  for (TW_UINT32 i = 0; i < count; ++i) add(CTWAINOneValue::ReadItem(items + static_cast<size_t>(i) * size, itemType));
}

// The items of a list as read, each value once: the first of equal items is kept and the order
// stays, at n log n for the thousands of items an application may send. Frames are all kept.
// Items of one list share a type, so a key of what the type's equality compares orders them.
class DistinctItems {
 public:
  explicit DistinctItems(TW_UINT32 itemType) : type_(itemType) {}
  // True for an item to keep: a frame, or the first item of its value.
  bool Add(const CTWAINOneValue& item) {
    if (type_ == TWTY_FRAME) return true;
    return seen_.insert(KeyOf(item)).second;
  }

 private:
  using Key = std::tuple<uint32_t, float, std::string>;
  Key KeyOf(const CTWAINOneValue& item) const {
    const TW_UINT32 v = item.GetValue();
    switch (type_) {
      case TWTY_INT8:
      case TWTY_UINT8: return {v & 0xFF, 0.0f, {}};
      case TWTY_INT16:
      case TWTY_UINT16: return {v & 0xFFFF, 0.0f, {}};
      case TWTY_BOOL: return {(v & 0xFFFF) != 0, 0.0f, {}};
      case TWTY_FIX32: return {0, item.GetFloat(), {}};
      default: break;
    }
    if (IsStringType(type_)) return {0, 0.0f, item.GetString()};
    return {v, 0.0f, {}};
  }
  TW_UINT32 type_;
  std::set<Key> seen_;
};

}  // namespace

// ---- items -------------------------------------------------------------------------------------

void CTWAINOneValue::WriteItem(BYTE* at, TW_UINT32 itemType) const {
  switch (GetItemSize(itemType)) {
    case 1: *at = static_cast<BYTE>(m_Value & 0xFF); return;
    case 2:
      if (itemType <= TWTY_BOOL) {
        WriteU16(at, static_cast<TW_UINT16>(m_Value & 0xFFFF));
        return;
      }
      break;
    case 4: WriteU32(at, m_Value); return;
    case 16: std::memcpy(at, &m_Frame, 16); return;
    default: break;
  }
  if (IsStringType(itemType)) {
    size_t width = GetItemSize(itemType);
    std::memset(at, 0, width);
    CTWAINOneValue text(m_Text, itemType);
    std::string cut = text.GetString();
    std::memcpy(at, cut.data(), std::min(cut.size(), width - 1));
    return;
  }
  WriteU32(at, m_Value);  // the types above TWTY_STR255 travel as their value word
}

CTWAINOneValue CTWAINOneValue::ReadItem(const BYTE* at, TW_UINT32 itemType) {
  switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8: return CTWAINOneValue(at[0], itemType);
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL: return CTWAINOneValue(ReadU16(at), itemType);
    case TWTY_FRAME: {
      TW_FRAME frame;
      std::memcpy(&frame, at, sizeof(frame));
      return CTWAINOneValue(frame);
    }
    default:
      if (IsStringType(itemType))
        return CTWAINOneValue(FieldText(reinterpret_cast<const char*>(at), GetItemSize(itemType)), itemType);
      return CTWAINOneValue(ReadU32(at), itemType);
  }
}

void CTWAINOneValue::ToTWAIN(void* oneValue) const {
  auto* p = static_cast<BYTE*>(oneValue);
  WriteU16(p, static_cast<TW_UINT16>(m_ItemType));
  if (m_ItemType == TWTY_FRAME || IsStringType(m_ItemType))
    WriteItem(p + 2, m_ItemType);
  else
    WriteU32(p + 2, m_Value);
}

void CTWAINOneValue::FromTWAIN(const void* oneValue) {
  const auto* p = static_cast<const BYTE*>(oneValue);
  m_ItemType = ReadU16(p);
  if (m_ItemType == TWTY_FRAME) {
    std::memcpy(&m_Frame, p + 2, sizeof(m_Frame));
  } else if (IsStringType(m_ItemType)) {
    m_Text = FieldText(reinterpret_cast<const char*>(p + 2), GetItemSize(m_ItemType));
  } else {
    m_Value = ReadU32(p + 2);
  }
}

// ---- lists -------------------------------------------------------------------------------------

size_t CTWAINArray::GetTWAINSize() const {
  if (m_Items.empty()) return 8;
  return 8 + m_Items.size() * GetItemSize(m_Items.front().GetItemType());
}

void CTWAINArray::ToTWAIN(void* array) const {
  auto* p = static_cast<BYTE*>(array);
  WriteU32(p + 2, static_cast<TW_UINT32>(m_Items.size()));
  if (m_Items.empty()) {
    WriteU16(p, TWTY_UINT16);
    return;
  }
  TW_UINT32 type = m_Items.front().GetItemType() & 0xFFFF;
  WriteU16(p, static_cast<TW_UINT16>(type));
  if (type > TWTY_STR255) throw CTWAINArrayException();
  size_t size = GetItemSize(type);
  for (size_t i = 0; i < m_Items.size(); ++i) m_Items[i].WriteItem(p + 6 + i * size, type);
}

void CTWAINArray::FromTWAIN(const void* array, size_t available) {
  if (available < 6) throw CTWAINArrayException();
  const auto* p = static_cast<const BYTE*>(array);
  TW_UINT32 type = ReadU16(p);
  TW_UINT32 count = ReadU32(p + 2);
  if (count == 0) return;
  if (type > TWTY_STR255) throw CTWAINArrayException();
  std::vector<CTWAINOneValue> items;
  DistinctItems distinct(type);
  ReadItems(p + 6, available - 6, type, count, [&](const CTWAINOneValue& item) {
    if (distinct.Add(item)) items.push_back(item);
  });
  for (auto& item : items) m_Items.push_back(item);
}

size_t CTWAINEnumeration::GetTWAINSize() const {
  if (m_Items.empty()) return 16;
  return 16 + m_Items.size() * GetItemSize(m_Items.front().GetItemType());
}

void CTWAINEnumeration::ToTWAIN(void* enumeration) const {
  auto* p = static_cast<BYTE*>(enumeration);
  WriteU32(p + 2, static_cast<TW_UINT32>(m_Items.size()));
  WriteU32(p + 6, m_CurrentIndex);
  WriteU32(p + 10, m_DefaultIndex);
  if (m_Items.empty()) {
    WriteU16(p, TWTY_UINT16);
    return;
  }
  TW_UINT32 type = m_Items.front().GetItemType() & 0xFFFF;
  WriteU16(p, static_cast<TW_UINT16>(type));
  if (type > TWTY_STR255) throw CTWAINEnumerationException();
  size_t size = GetItemSize(type);
  for (size_t i = 0; i < m_Items.size(); ++i) m_Items[i].WriteItem(p + 14 + i * size, type);
}

void CTWAINEnumeration::FromTWAIN(const void* enumeration, size_t available) {
  if (available < 14) throw CTWAINEnumerationException();
  const auto* p = static_cast<const BYTE*>(enumeration);
  TW_UINT32 type = ReadU16(p);
  TW_UINT32 count = ReadU32(p + 2);
  TW_UINT32 current = ReadU32(p + 6);
  TW_UINT32 defaultIndex = ReadU32(p + 10);
  CTWAINEnumeration read;
  if (count != 0) {
    if (type > TWTY_STR255) throw CTWAINEnumerationException();
    try {
      DistinctItems distinct(type);
      ReadItems(p + 14, available - 14, type, count, [&](const CTWAINOneValue& item) {
        if (distinct.Add(item)) read.m_Items.push_back(item);
      });
    } catch (const CTWAINArrayException&) {
      throw CTWAINEnumerationException();
    }
  }
  // An index must name an item of the list as read; one past it is refused, never stored.
  if (!read.m_Items.empty() && (current >= read.m_Items.size() || defaultIndex >= read.m_Items.size()))
    throw CTWAINEnumerationException();
  if (read.m_Items.empty() && (current != 0 || defaultIndex != 0)) throw CTWAINEnumerationException();
  for (auto& item : read.m_Items) m_Items.push_back(item);
  m_CurrentIndex = current;
  m_DefaultIndex = defaultIndex;
}

// ---- ranges ------------------------------------------------------------------------------------

CTWAINRange::CTWAINRange(const TW_RANGE& range) : CTWAINRange() { FromTWAIN(&range); }

void CTWAINRange::ToTWAIN(void* range) const {
  auto* p = static_cast<BYTE*>(range);
  WriteU16(p, static_cast<TW_UINT16>(m_ItemType));
  WriteU32(p + 2, m_Min.GetValue());
  WriteU32(p + 6, m_Max.GetValue());
  WriteU32(p + 10, m_Step.GetValue());
  WriteU32(p + 14, m_Default.GetValue());
  WriteU32(p + 18, m_Current.GetValue());
}

void CTWAINRange::FromTWAIN(const void* range) {
  const auto* p = static_cast<const BYTE*>(range);
  m_ItemType = ReadU16(p);
  m_Min = CTWAINOneValue(ReadU32(p + 2), m_ItemType);
  m_Max = CTWAINOneValue(ReadU32(p + 6), m_ItemType);
  m_Step = CTWAINOneValue(ReadU32(p + 10), m_ItemType);
  m_Default = CTWAINOneValue(ReadU32(p + 14), m_ItemType);
  m_Current = CTWAINOneValue(ReadU32(p + 18), m_ItemType);
}

// ---- containers --------------------------------------------------------------------------------

CTWAINContainer::CTWAINContainer(const TW_CAPABILITY& capability) : m_Kind(0) {
  FromTWAINHandle(capability.hContainer, capability.ConType);
}

size_t CTWAINContainer::GetTWAINSize() const {
  switch (m_Kind) {
    case TWON_ARRAY: return m_Enumeration.CTWAINArray::GetTWAINSize();
    case TWON_ENUMERATION: return m_Enumeration.GetTWAINSize();
    case TWON_ONEVALUE: {
      TW_UINT32 type = GetOneValue().GetItemType();
      if (type == TWTY_FRAME || IsStringType(type)) return 2 + GetItemSize(type);
      return 6;
    }
    case TWON_RANGE: return 22;
    default: throw CTWAINContainerException();
  }
}

TW_HANDLE CTWAINContainer::ToTWAINHandle() const {
  size_t size = GetTWAINSize();
  if (size > 0xFFFFFFFFu) return nullptr;
  TW_HANDLE handle = DSMAlloc(static_cast<TW_UINT32>(size));
  if (handle == nullptr) return nullptr;
  auto* p = static_cast<BYTE*>(DSMLock(handle));
  if (p == nullptr) {
    DSMFree(handle);
    return nullptr;
  }
  std::memset(p, 0, size);
  ScopeGuard discard([&] {
    DSMUnlock(handle);
    DSMFree(handle);
  });
  switch (m_Kind) {
    case TWON_ARRAY:
      m_Enumeration.CTWAINArray::ToTWAIN(p);
      break;
    case TWON_ENUMERATION:
      m_Enumeration.ToTWAIN(p);
      break;
    case TWON_ONEVALUE:
      GetOneValue().ToTWAIN(p);
      break;
    default:
      m_Range.ToTWAIN(p);
      break;
  }
  discard.Dismiss();
  DSMUnlock(handle);
  return handle;
}

namespace {

// The most items a container from the application may hold: far above any capability's list.
constexpr TW_UINT32 kMaxContainerItems = 65536;

// The size of a container whose block size nobody knows (a manager whose memory is plain heap
// memory): what its header says, when the item type is one of TWAIN's and the count is sane;
// 0 otherwise.
size_t SizeFromHeader(TW_HANDLE handle, TW_UINT32 kind) {
  const auto* p = static_cast<const BYTE*>(DSMLock(handle));
  if (p == nullptr) return 0;
  const TW_UINT32 type = ReadU16(p);
  size_t size = 0;
  if (type <= TWTY_STR255) {
    switch (kind) {
      case TWON_ONEVALUE: size = 2 + std::max<size_t>(4, GetItemSize(type)); break;
      case TWON_RANGE: size = type <= TWTY_FIX32 ? 22 : 0; break;
      default: {
        const TW_UINT32 count = ReadU32(p + 2);
        const size_t header = kind == TWON_ARRAY ? 6 : 14;
        if (count <= kMaxContainerItems) size = header + static_cast<size_t>(count) * GetItemSize(type);
        break;
      }
    }
  }
  DSMUnlock(handle);
  return size;
}

}  // namespace

void CTWAINContainer::FromTWAINHandle(TW_HANDLE handle, TW_UINT32 kind) {
  if (kind < TWON_ARRAY || kind > TWON_RANGE) throw CTWAINContainerException();
  size_t size = DSMSize(handle);
  if (size == 0 && handle != nullptr && DSMIsHeapMemory()) size = SizeFromHeader(handle, kind);
  if (handle == nullptr || size == 0) throw CTWAINContainerException();
  const auto* p = static_cast<const BYTE*>(DSMLock(handle));
  if (p == nullptr) throw CTWAINContainerException();
  ScopeGuard unlock([&] { DSMUnlock(handle); });
  switch (kind) {
    case TWON_ARRAY: {
      CTWAINArray list;
      list.FromTWAIN(p, size);
      SetArray(list);
      break;
    }
    case TWON_ENUMERATION: {
      CTWAINEnumeration enumeration;
      enumeration.FromTWAIN(p, size);
      SetEnumeration(enumeration);
      break;
    }
    case TWON_ONEVALUE: {
      if (size < 6) throw CTWAINContainerException();
      TW_UINT32 type = ReadU16(p);
      if ((type == TWTY_FRAME || IsStringType(type)) && size < 2 + GetItemSize(type)) throw CTWAINContainerException();
      CTWAINOneValue value;
      value.FromTWAIN(p);
      SetOneValue(value);
      break;
    }
    default: {
      if (size < 22) throw CTWAINContainerException();
      CTWAINRange range;
      range.FromTWAIN(p);
      SetRange(range);
      break;
    }
  }
}

// ---- selection ---------------------------------------------------------------------------------

bool CTWAINEnumeration::SelectValue(const CTWAINOneValue& value, bool& adjusted) {
  if (m_Items.empty()) return false;
  if (value.GetItemType() != m_Items.front().GetItemType()) return false;
  adjusted = false;
  if (Contains(value)) {
    m_CurrentIndex = IndexOf(value);
    return true;
  }
  if (value.GetItemType() > TWTY_FIX32) return false;
  int64_t lo = m_Items.front().GetInteger(), hi = lo, a = value.GetInteger();
  for (const auto& item : m_Items) {
    lo = std::min(lo, item.GetInteger());
    hi = std::max(hi, item.GetInteger());
  }
  if (a < lo || a > hi) return false;
  adjusted = true;
  size_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (size_t i = 0; i < m_Items.size(); ++i) {
    int64_t d = m_Items[i].GetInteger() - a;
    if (d < 0) d = -d;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  m_CurrentIndex = static_cast<TW_UINT32>(best);
  return true;
}

bool CTWAINRange::SelectValue(const CTWAINOneValue& value, bool& adjusted) {
  adjusted = false;
  if (value.GetItemType() != m_ItemType) return false;
  if (Contains(value)) {
    m_Current = value;
    return true;
  }
  int64_t a = value.GetInteger(), lo = m_Min.GetInteger(), hi = m_Max.GetInteger(), step = m_Step.GetInteger();
  if (a < lo || a > hi) return false;
  if (step <= 0) return false;  // no grid to choose from
  adjusted = true;
  int64_t q = (a - lo) / step;
  int64_t below = lo + q * step, above = below + step;
  // The upper member counts only while it lies inside the range: a grid that does not end on
  // the maximum would otherwise move the value past it.
  int64_t chosen = above <= hi && (above - a) < (a - below) ? above : below;
  m_Current = CTWAINOneValue::FromInteger(chosen, m_ItemType);
  return true;
}

bool CTWAINEnumeration::SelectOrAdd(const CTWAINOneValue& value, const CTWAINArray& allowed, bool allowAdd) {
  if (!Contains(value)) {
    if (!allowAdd || !allowed.Contains(value)) return false;
    AddValue(value);
  }
  m_CurrentIndex = IndexOf(value);
  return true;
}

// ---- constraint --------------------------------------------------------------------------------

bool CTWAINArray::AssignIntersection(const CTWAINArray& requested, const CTWAINArray& allowed) {
  RemoveAll();
  bool result = true;
  for (const auto& item : requested.m_Items) {
    if (!allowed.Contains(item)) {
      result = false;
      continue;
    }
    if (item.GetItemType() == TWTY_FRAME || !Contains(item)) m_Items.push_back(item);
  }
  return result;
}

bool CTWAINEnumeration::Constrain(const CTWAINEnumeration& requested, const CTWAINArray& allowed) {
  bool hadItems = !m_Items.empty();
  CTWAINOneValue oldCurrent, oldDefault;
  if (hadItems) {
    oldCurrent = m_CurrentIndex < m_Items.size() ? m_Items[m_CurrentIndex] : m_Items.front();
    oldDefault = m_DefaultIndex < m_Items.size() ? m_Items[m_DefaultIndex] : m_Items.front();
  }
  bool result = AssignIntersection(requested, allowed);
  TW_UINT32 n = requested.GetSize();
  if (n == 0 || requested.m_DefaultIndex >= n || requested.m_CurrentIndex >= n) return false;
  if (allowed.IsEmpty()) return false;
  const CTWAINOneValue& wantDefault = requested.GetAt(requested.m_DefaultIndex);
  const CTWAINOneValue& wantCurrent = requested.GetAt(requested.m_CurrentIndex);
  if (Contains(wantDefault))
    m_DefaultIndex = IndexOf(wantDefault);
  else if (hadItems && Contains(oldDefault))
    m_DefaultIndex = IndexOf(oldDefault);
  else
    m_DefaultIndex = 0;
  if (Contains(wantCurrent))
    m_CurrentIndex = IndexOf(wantCurrent);
  else if (hadItems && Contains(oldCurrent))
    m_CurrentIndex = IndexOf(oldCurrent);
  else
    m_CurrentIndex = m_DefaultIndex;
  return result;
}

bool CTWAINEnumeration::ConstrainToRange(const CTWAINRange& requested, const CTWAINArray& allowed) {
  if (allowed.IsEmpty() || m_Items.empty()) {
    RemoveAll();
    return false;
  }
  CTWAINOneValue oldCurrent = m_CurrentIndex < m_Items.size() ? m_Items[m_CurrentIndex] : m_Items.front();
  CTWAINOneValue oldDefault = m_DefaultIndex < m_Items.size() ? m_Items[m_DefaultIndex] : m_Items.front();
  if (allowed.GetAt(0).GetItemType() != requested.GetItemType() ||
      m_Items.front().GetItemType() != requested.GetItemType()) {
    RemoveAll();
    return false;
  }
  RemoveAll();
  if (!requested.IsValid()) return false;
  int64_t lo = requested.GetMinValue().GetInteger(), hi = requested.GetMaxValue().GetInteger();
  int64_t step = requested.GetStepValue().GetInteger();
  // A grid that runs backwards or has more values than any capability offers is refused.
  if (step <= 0 || (hi - lo) / step >= kMaxGridValues) return false;
  // The allowed values that lie on the grid, in the grid's order: one pass over the list and a
  // sort, however long the list and the grid are.
  std::vector<int64_t> onGrid;
  for (TW_UINT32 i = 0; i < allowed.GetSize(); ++i) {
    const CTWAINOneValue& item = allowed.GetAt(i);
    if (item.GetItemType() != requested.GetItemType()) continue;
    const int64_t v = item.GetInteger();
    if (v < lo || v > hi || (v - lo) % step != 0) continue;
    if (CTWAINOneValue::FromInteger(v, requested.GetItemType()) == item) onGrid.push_back(v);
  }
  std::sort(onGrid.begin(), onGrid.end());
  onGrid.erase(std::unique(onGrid.begin(), onGrid.end()), onGrid.end());
  for (int64_t v : onGrid) m_Items.push_back(CTWAINOneValue::FromInteger(v, requested.GetItemType()));
  // Every value of the grid must be allowed for the whole request to be met.
  const bool result = static_cast<int64_t>(onGrid.size()) == (hi - lo) / step + 1;
  if (m_Items.empty()) return false;
  CTWAINOneValue wantDefault = requested.GetDefaultValue(), wantCurrent = requested.GetCurrentValue();
  if (Contains(wantDefault))
    m_DefaultIndex = IndexOf(wantDefault);
  else if (Contains(oldDefault))
    m_DefaultIndex = IndexOf(oldDefault);
  else
    m_DefaultIndex = 0;
  if (Contains(wantCurrent))
    m_CurrentIndex = IndexOf(wantCurrent);
  else if (Contains(oldCurrent))
    m_CurrentIndex = IndexOf(oldCurrent);
  else
    m_CurrentIndex = IndexOf(m_Items[m_DefaultIndex]);
  return result;
}

bool CTWAINRange::Constrain(const CTWAINRange& requested, const CTWAINRange& allowed) {
  if (m_ItemType != requested.m_ItemType || m_ItemType != allowed.m_ItemType) return false;
  if (!allowed.IsValid() || !requested.IsValid()) return false;
  CTWAINOneValue next = requested.m_Min;
  next += requested.m_Step;
  if (!allowed.Contains(requested.m_Min) || !allowed.Contains(requested.m_Max) || !allowed.Contains(next)) return false;
  CTWAINOneValue newDefault = requested.m_Min;
  if (requested.Contains(requested.m_Default))
    newDefault = requested.m_Default;
  else if (Contains(m_Default))
    newDefault = m_Default;
  *this = requested;
  m_Default = newDefault;
  m_ItemType = newDefault.GetItemType();
  return true;
}

// ---- units -------------------------------------------------------------------------------------

float ConvertUnits(float value, TW_UINT16 fromUnits, TW_UINT16 toUnits, float resolution) {
  if (fromUnits == toUnits) return value;
  const float cm = 2.54f, mm = 25.4f;
  switch (fromUnits) {
    case TWUN_CENTIMETERS: value /= cm; break;
    case TWUN_MILLIMETERS: value /= mm; break;
    case TWUN_PIXELS: value /= resolution; break;
    default: break;
  }
  switch (toUnits) {
    case TWUN_CENTIMETERS: value *= cm; break;
    case TWUN_MILLIMETERS: value *= mm; break;
    case TWUN_PIXELS: value *= resolution; break;
    default: break;
  }
  return value;
}

TW_FRAME ConvertFrameUnits(const TW_FRAME& frame, TW_FRAME& out, TW_UINT16 fromUnits, TW_UINT16 toUnits,
                           float xResolution, float yResolution) {
  if (fromUnits == toUnits) {
    out = frame;
    return out;
  }
  out.Left = FloatToFIX32(ConvertUnits(FIX32ToFloat(frame.Left), fromUnits, toUnits, xResolution));
  out.Right = FloatToFIX32(ConvertUnits(FIX32ToFloat(frame.Right), fromUnits, toUnits, xResolution));
  out.Top = FloatToFIX32(ConvertUnits(FIX32ToFloat(frame.Top), fromUnits, toUnits, yResolution));
  out.Bottom = FloatToFIX32(ConvertUnits(FIX32ToFloat(frame.Bottom), fromUnits, toUnits, yResolution));
  return out;
}

void CTWAINRange::ConvertUnits(CTWAINRange& out, TW_UINT16 fromUnits, TW_UINT16 toUnits, float resolution) const {
  if (m_ItemType != TWTY_FIX32) throw CTWAINRangeException();
  if (fromUnits == toUnits) {
    out = *this;
    return;
  }
  auto convert = [&](const CTWAINOneValue& item) {
    return ::ConvertUnits(item.GetFloat(), fromUnits, toUnits, resolution);
  };
  out.Set(convert(m_Min), convert(m_Max), convert(m_Step), convert(m_Current), convert(m_Default));
}

float ResolutionInUnits(float dpi, TW_UINT16 units) { return ConvertUnits(dpi, units, TWUN_INCHES, 1.0f); }

float ResolutionInDPI(float density, TW_UINT16 units) {
  const float dpi = ConvertUnits(density, TWUN_INCHES, units, 1.0f);
  const float whole = std::round(dpi);
  return std::fabs(dpi - whole) < 0.01f ? whole : dpi;
}

namespace {
CTWAINEnumeration ConvertEach(const CTWAINEnumeration& in, float (*convert)(float, TW_UINT16), TW_UINT16 units) {
  CTWAINEnumeration out;
  for (TW_UINT32 i = 0; i < in.GetSize(); ++i)
    out.AddValue(CTWAINOneValue(convert(in.GetAt(i).GetFloat(), units)), i == in.GetCurrentIndex(),
                 i == in.GetDefaultIndex());
  return out;
}
}  // namespace

CTWAINEnumeration ResolutionsInUnits(const CTWAINEnumeration& dpi, TW_UINT16 units) {
  return ConvertEach(dpi, ResolutionInUnits, units);
}

CTWAINEnumeration ResolutionsInDPI(const CTWAINEnumeration& densities, TW_UINT16 units) {
  return ConvertEach(densities, ResolutionInDPI, units);
}

CTWAINRange ResolutionRangeInDPI(const CTWAINRange& densities, TW_UINT16 units) {
  auto dpi = [&](const CTWAINOneValue& item) { return ResolutionInDPI(item.GetFloat(), units); };
  return CTWAINRange(dpi(densities.GetMinValue()), dpi(densities.GetMaxValue()), dpi(densities.GetStepValue()),
                     dpi(densities.GetCurrentValue()), dpi(densities.GetDefaultValue()));
}

CTWAINEnumeration ConvertEnumerationUnits(const CTWAINEnumeration& enumeration, CTWAINEnumeration& out,
                                          TW_UINT16 fromUnits, TW_UINT16 toUnits, float resolution) {
  if (fromUnits == toUnits) {
    out = enumeration;
    return out;
  }
  out.RemoveAll();
  for (TW_UINT32 i = 0; i < enumeration.GetSize(); ++i) {
    float v = ConvertUnits(enumeration.GetAt(i).GetFloat(), fromUnits, toUnits, resolution);
    out.AddValue(CTWAINOneValue(v), i == enumeration.GetCurrentIndex(), i == enumeration.GetDefaultIndex());
  }
  return out;
}
