// What the capability tests share: capability items of each type; containers written as text
// for the tables (E[items c<current> d<default>], R[min..max/step d c], O[value], A[items]; an
// item as its integer, fixed point as whole x 65536 + fraction, a text in quotes, a frame as its
// four edges in that form), with the expected texts built the same way; the answer to a
// capability message in that form, MSG_SET of a container, and an allocator that fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "DataSource/CorvaneDataSource.h"

namespace caps_test {

using Corvane::CTWAINArray;
using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;
using Corvane::CTWAINRange;

inline CTWAINOneValue U16(TW_UINT16 v) { return CTWAINOneValue(v, TWTY_UINT16); }
inline CTWAINOneValue I16(TW_INT16 v) { return CTWAINOneValue::FromInteger(v, TWTY_INT16); }
inline CTWAINOneValue Bool(bool v) { return CTWAINOneValue(v ? 1u : 0u, TWTY_BOOL); }
inline CTWAINOneValue U8(TW_UINT8 v) { return CTWAINOneValue(v, TWTY_UINT8); }

inline std::string Text(const CTWAINOneValue& item) {
  if (item.GetItemType() == TWTY_FRAME) {
    const TW_FRAME f = item.GetFrame();
    std::string text;
    for (const TW_FIX32& edge : {f.Left, f.Top, f.Right, f.Bottom})
      text += (text.empty() ? "" : " ") + std::to_string(CTWAINOneValue(FIX32ToFloat(edge)).GetInteger());
    return "(" + text + ")";
  }
  if (item.GetItemType() >= TWTY_STR32 && item.GetItemType() <= TWTY_STR255) return "'" + item.GetString() + "'";
  return std::to_string(item.GetInteger());
}

inline std::string Items(const CTWAINArray& list) {
  std::string text;
  for (TW_UINT32 i = 0; i < list.GetSize(); ++i) text += (i ? "," : "") + Text(list.GetAt(i));
  return text;
}

inline std::string Describe(const CTWAINContainer& c) {
  switch (c.GetKind()) {
    case TWON_ENUMERATION: {
      const CTWAINEnumeration e = c.GetEnumeration();
      return "E[" + Items(e) + " c" + std::to_string(e.GetCurrentIndex()) + " d" + std::to_string(e.GetDefaultIndex()) +
             "]";
    }
    case TWON_RANGE: {
      const CTWAINRange r = c.GetRange();
      return "R[" + Text(r.GetMinValue()) + ".." + Text(r.GetMaxValue()) + "/" + Text(r.GetStepValue()) + " d" +
             Text(r.GetDefaultValue()) + " c" + Text(r.GetCurrentValue()) + "]";
    }
    case TWON_ONEVALUE:
      return "O[" + Text(c.GetOneValue()) + "]";
    case TWON_ARRAY:
      return "A[" + Items(c.GetArray()) + "]";
    default:
      return "?";
  }
}

// The expected texts.
inline std::string E(std::vector<int64_t> items, TW_UINT32 index = 0) {
  std::string text = "E[";
  for (size_t i = 0; i < items.size(); ++i) text += (i ? "," : "") + std::to_string(items[i]);
  return text + " c" + std::to_string(index) + " d" + std::to_string(index) + "]";
}
inline std::string R(int64_t minimum, int64_t maximum, int64_t step, int64_t initial) {
  return "R[" + std::to_string(minimum) + ".." + std::to_string(maximum) + "/" + std::to_string(step) + " d" +
         std::to_string(initial) + " c" + std::to_string(initial) + "]";
}
inline std::string A(std::vector<int64_t> items) {
  std::string text = "A[";
  for (size_t i = 0; i < items.size(); ++i) text += (i ? "," : "") + std::to_string(items[i]);
  return text + "]";
}
constexpr int64_t Fix(double value) { return static_cast<int64_t>(value * 65536); }

// The answer to a capability message, described; "fails <condition>" when it fails. `call` sends
// the message as DS_Entry takes it, `condition` asks for the failure's condition.
template <class Call, class Condition>
std::string DescribeAnswer(TW_UINT16 cap, TW_UINT16 msg, Call call, Condition condition) {
  TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
  if (call(DG_CONTROL, DAT_CAPABILITY, msg, &capability) != TWRC_SUCCESS) return "fails " + std::to_string(condition());
  const std::string text = Describe(CTWAINContainer(capability));
  DSMFree(capability.hContainer);
  return text;
}

// MSG_SET of a container through `call`; the return code.
template <class Call>
TW_UINT16 SendSet(TW_UINT16 cap, const CTWAINContainer& value, Call call) {
  TW_CAPABILITY capability{cap, static_cast<TW_UINT16>(value.GetKind()), value.ToTWAINHandle()};
  const TW_UINT16 rc = call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  DSMFree(capability.hContainer);
  return rc;
}

// Allocations after the first `g_allocationsLeft` fail.
inline int g_allocationsLeft = 0;
inline void* FailingAllocator(std::size_t bytes) {
  if (g_allocationsLeft-- <= 0) return nullptr;
  return ::operator new(bytes, std::nothrow);
}

}  // namespace caps_test
