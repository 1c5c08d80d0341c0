// Memory handed to the application, through the manager's memory entry points when stored.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "DataSource/CorvaneMemory.h"
#include "win32/memory.h"

namespace {
TW_ENTRYPOINT g_EntryPoint{};

// A manager whose memory is plain heap memory cannot tell a block's size: the sizes of the blocks
// the source allocated through it, and of blocks the application described, are kept here.
std::mutex g_SizesLock;
std::unordered_map<TW_HANDLE, size_t> g_Sizes;
// The manager's handles are the memory itself (calloc and free), found out by one small block.
bool g_HeapMemory = false;
}  // namespace

bool DSMIsHeapMemory() { return g_HeapMemory; }

void DSMNoteSize(TW_HANDLE handle, size_t size) {
  if (handle == nullptr) return;
  std::lock_guard<std::mutex> g(g_SizesLock);
  g_Sizes[handle] = size;
}

void DSMForgetSize(TW_HANDLE handle) {
  std::lock_guard<std::mutex> g(g_SizesLock);
  g_Sizes.erase(handle);
}

void SetEntryPoint(const TW_ENTRYPOINT* entryPoint) {
  if (entryPoint == nullptr)
    std::memset(&g_EntryPoint, 0, sizeof(g_EntryPoint));
  else
    std::memcpy(&g_EntryPoint, entryPoint, sizeof(g_EntryPoint));
  g_HeapMemory = false;
  if (g_EntryPoint.DSM_MemAllocate != nullptr && g_EntryPoint.DSM_MemLock != nullptr &&
      g_EntryPoint.DSM_MemFree != nullptr) {
    TW_HANDLE probe = g_EntryPoint.DSM_MemAllocate(1);
    if (probe != nullptr) {
      g_HeapMemory = g_EntryPoint.DSM_MemLock(probe) == probe && GlobalSize(probe) == 0;
      if (g_EntryPoint.DSM_MemUnlock != nullptr) g_EntryPoint.DSM_MemUnlock(probe);
      g_EntryPoint.DSM_MemFree(probe);
    }
  }
}

TW_ENTRYPOINT GetEntryPoint() { return g_EntryPoint; }

TW_HANDLE DSMAlloc(TW_UINT32 size) {
  if (g_EntryPoint.DSM_MemAllocate != nullptr) {
    TW_HANDLE handle = g_EntryPoint.DSM_MemAllocate(size);
    if (handle != nullptr && g_HeapMemory) DSMNoteSize(handle, size);
    return handle;
  }
  return GlobalAlloc(GMEM_MOVEABLE, size);
}

void DSMFree(TW_HANDLE handle) {
  DSMForgetSize(handle);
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
  if (handle == nullptr) return 0;
  if (size_t size = GlobalSize(handle); size != 0) return size;
  std::lock_guard<std::mutex> g(g_SizesLock);
  auto known = g_Sizes.find(handle);
  return known != g_Sizes.end() ? known->second : 0;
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
