// The acceptance rules that every capability family of the device shares, and the allocator of
// the per-window arrays.
#include <cmath>
#include <new>

#include "PelmoCapFamilies.h"

namespace PelmoCaps {

namespace {

void* OrdinaryAllocate(std::size_t bytes) { return ::operator new(bytes, std::nothrow); }

Allocator g_Allocator = OrdinaryAllocate;

}  // namespace

void SetAllocator(Allocator allocator) { g_Allocator = allocator != nullptr ? allocator : OrdinaryAllocate; }

void* AllocateBytes(std::size_t bytes) { return g_Allocator(bytes); }

namespace {

Outcome From(Corvane::SetOutcome outcome) {
  switch (outcome) {
    case Corvane::kSetAccepted: return kAccepted;
    case Corvane::kSetAdjusted: return kAdjusted;
    default: return kRefused;
  }
}

}  // namespace

Outcome SetListValue(CTWAINEnumeration& current, const CTWAINEnumeration& defaults, const CTWAINOneValue& item) {
  return From(Corvane::SetEnumValue(current, defaults, item));
}

Outcome SetListContainer(CTWAINEnumeration& current, const CTWAINEnumeration& defaults,
                         const CTWAINEnumeration& requested) {
  // An application list whose own indexes lie outside it names no current or default value: it
  // is not taken, so the current list keeps valid indexes.
  const TW_UINT32 n = requested.GetSize();
  if (n == 0 || requested.GetCurrentIndex() >= n || requested.GetDefaultIndex() >= n) return kRefused;
  return From(Corvane::SetEnumList(current, defaults, requested));
}

Outcome SetRangeValue(CTWAINRange& current, const CTWAINOneValue& item) {
  bool adjusted = false;
  if (current.SelectValue(item, adjusted)) return adjusted ? kAdjusted : kAccepted;
  return current.SetCurrentValue(item) ? kAccepted : kRefused;
}

Outcome SetRangeContainer(CTWAINRange& current, const CTWAINRange& defaults, const CTWAINRange& requested) {
  CTWAINRange candidate = current;
  if (!candidate.Constrain(requested, defaults)) return kAdjusted;
  current = candidate;
  return kAccepted;
}

Outcome SetGammaValue(float& stored, float value) {
  constexpr float kLowest = 0.1f, kHighest = 10.0f;
  if (std::isnan(value)) return kAdjusted;
  if (value < kLowest) {
    stored = kLowest;
    return kAdjusted;
  }
  if (value > kHighest) {
    stored = kHighest;
    return kAdjusted;
  }
  stored = value;
  return kAccepted;
}

}  // namespace PelmoCaps
