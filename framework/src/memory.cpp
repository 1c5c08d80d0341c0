// Memory handed to the application, through the manager's memory entry points when stored.
#include <algorithm>
#include <cstring>

#include "DataSource/CorvaneMemory.h"
#include "win32/memory.h"

namespace {
TW_ENTRYPOINT g_EntryPoint{};
}

void SetEntryPoint(const TW_ENTRYPOINT* entryPoint) {
  if (entryPoint == nullptr)
    std::memset(&g_EntryPoint, 0, sizeof(g_EntryPoint));
  else
    std::memcpy(&g_EntryPoint, entryPoint, sizeof(g_EntryPoint));
}

TW_ENTRYPOINT GetEntryPoint() { return g_EntryPoint; }

TW_HANDLE DSMAlloc(TW_UINT32 size) {
  if (g_EntryPoint.DSM_MemAllocate != nullptr) return g_EntryPoint.DSM_MemAllocate(size);
  return GlobalAlloc(GMEM_MOVEABLE, size);
}

void DSMFree(TW_HANDLE handle) {
  if (g_EntryPoint.DSM_MemFree != nullptr)
    g_EntryPoint.DSM_MemFree(handle);
  else
    GlobalFree(handle);
}

TW_MEMREF DSMLock(TW_HANDLE handle) {
  if (g_EntryPoint.DSM_MemLock != nullptr) return g_EntryPoint.DSM_MemLock(handle);
  return GlobalLock(handle);
}

void DSMUnlock(TW_HANDLE handle) {
  if (g_EntryPoint.DSM_MemUnlock != nullptr)
    g_EntryPoint.DSM_MemUnlock(handle);
  else
    GlobalUnlock(handle);
}

size_t DSMSize(TW_HANDLE handle) {
  // The manager's blocks are global memory blocks too, whose size the heap layer knows; a
  // handle it does not know reports 0.
  return handle != nullptr ? GlobalSize(handle) : 0;
}

TW_HANDLE DSMReAlloc(TW_HANDLE handle, TW_UINT32 newSize, TW_UINT32 oldSize) {
  if (newSize == 0 || handle == nullptr) return nullptr;
  if (g_EntryPoint.DSM_MemAllocate == nullptr) return GlobalReAlloc(handle, newSize, GMEM_MOVEABLE);
  void* oldData = DSMLock(handle);
  if (oldData == nullptr) return nullptr;
  TW_HANDLE fresh = DSMAlloc(newSize);
  if (fresh == nullptr) {
    DSMUnlock(handle);
    return nullptr;
  }
  void* newData = DSMLock(fresh);
  if (newData == nullptr) {
    DSMFree(fresh);
    DSMUnlock(handle);
    return nullptr;
  }
  std::memcpy(newData, oldData, std::min(newSize, oldSize));
  DSMUnlock(fresh);
  DSMUnlock(handle);
  DSMFree(handle);
  return fresh;
}
