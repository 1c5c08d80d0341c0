// Reads arbitrary bytes as a custom data-source data block (the profile file format): the chain
// check, then record lookups and rewrites over the block.
#include <cstring>

#include "DataSource/CorvaneMemory.h"
#include "DataSource/CorvaneStorage.h"
#include "win32/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return 0;
  if (size > 0) {
    void* p = GlobalLock(block);
    std::memcpy(p, data, size);
    GlobalUnlock(block);
  }
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  bool wellFormed = Corvane::CTWAINMemoryStorage::IsWellFormed(bytes, size, 156);
  GlobalUnlock(block);
  static const char* const kKeys[] = {"icapPixelType", "icapBitDepth", "icapXResolution", "capFeederEnabled",
                                      "icapFrames.left", "LastUsedProfileName"};
  {
    // Reading never runs past the block, whatever its chain holds.
    Corvane::CTWAINMemoryStorage storage(block, 156);
    for (const char* key : kKeys) {
      storage.GetInt(key, 0x0101);
      storage.GetString(key, 0);
      storage.GetFloat(key, 0x1118);
      storage.GetBool(key, 0x1002);
    }
    if (wellFormed) {
      storage.SetInt("icapPixelType", 2, 0x0101);
      storage.SetString("LastUsedProfileName", "profile", 0);
      TW_HANDLE grown = storage.Detach();
      DSMFree(grown);
      return 0;
    }
    storage.Detach();
  }
  GlobalFree(block);
  return 0;
}
