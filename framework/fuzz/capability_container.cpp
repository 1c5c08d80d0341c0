// Reads arbitrary bytes as the container of a TW_CAPABILITY (the first byte picks the kind) and
// writes back what was read.
#include <cstring>

#include "DataSource/CorvaneMemory.h"
#include "DataSource/CorvaneValues.h"
#include "win32/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TW_UINT16 kind = static_cast<TW_UINT16>(TWON_ARRAY + data[0] % 5);  // 3..6 and one invalid kind
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size - 1);
  if (block == nullptr) return 0;
  if (size > 1) {
    void* p = GlobalLock(block);
    std::memcpy(p, data + 1, size - 1);
    GlobalUnlock(block);
  }
  TW_CAPABILITY capability{0x1118, kind, block};
  try {
    Corvane::CTWAINContainer container(capability);
    TW_HANDLE copy = container.ToTWAINHandle();
    if (copy != nullptr) {
      Corvane::CTWAINContainer again;
      again.FromTWAINHandle(copy, container.GetKind());
      DSMFree(copy);
    }
    if (container.GetKind() == TWON_ENUMERATION) {
      Corvane::CTWAINEnumeration e = container.GetEnumeration();
      bool adjusted = false;
      if (!e.IsEmpty()) e.SelectValue(e.GetCurrentValue(), adjusted);
      Corvane::CTWAINEnumeration allowed = e;
      e.Constrain(container.GetEnumeration(), allowed);
    }
    if (container.GetKind() == TWON_RANGE) {
      Corvane::CTWAINRange r = container.GetRange();
      Corvane::CTWAINEnumeration e;
      e.AddValue(r.GetMinValue(), true, true);
      e.ConstrainToRange(r, e);
      bool adjusted = false;
      r.SelectValue(r.GetMaxValue(), adjusted);
    }
  } catch (const Corvane::CTWAINException&) {
  }
  GlobalFree(block);
  return 0;
}
