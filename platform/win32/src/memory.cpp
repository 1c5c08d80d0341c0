#include "win32/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "win32/errors.h"

namespace {

// One block of either heap. A movable block's handle is a token that never points to memory; a
// fixed block's handle is its data pointer.
struct Block {
  void* data;
  size_t size;
  unsigned flags;
  unsigned locks;
  bool local;
};

struct Heap {
  std::mutex lock;
  std::unordered_map<const void*, Block> byHandle;
  std::unordered_map<const void*, const void*> handleOfData;
  uintptr_t nextToken = 0x10;
  int failNext = 0;
  size_t counts[2] = {0, 0};
  size_t bytes[2] = {0, 0};
};

Heap& heap() {
  static Heap* h = new Heap;  // never destroyed: handles may be freed during static teardown
  return *h;
}

// Tokens are odd multiples of 16 plus 8 in a range no allocator hands out, so that a token is
// never confused with a data pointer.
const void* newToken(Heap& h) {
  h.nextToken += 16;
  return reinterpret_cast<const void*>(h.nextToken | 0x8);
}

void* allocData(size_t bytes, bool zero) {
  size_t n = bytes == 0 ? 1 : bytes;
  void* p = zero ? std::calloc(1, n) : std::malloc(n);
  return p;
}

HANDLE doAlloc(bool local, UINT flags, SIZE_T bytes) {
  Heap& h = heap();
  std::lock_guard<std::mutex> g(h.lock);
  if (h.failNext > 0) {
    --h.failNext;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (bytes > (size_t(1) << 40)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* data = allocData(bytes, (flags & GMEM_ZEROINIT) != 0);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  bool movable = (flags & GMEM_MOVEABLE) != 0;
  const void* handle = movable ? newToken(h) : data;
  h.byHandle[handle] = Block{data, bytes, flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE), 0, local};
  h.handleOfData[data] = handle;
  h.counts[local]++;
  h.bytes[local] += bytes;
  return const_cast<void*>(handle);
}

Block* find(Heap& h, HANDLE mem, bool local) {
  auto it = h.byHandle.find(mem);
  if (it == h.byHandle.end() || it->second.local != local) return nullptr;
  return &it->second;
}

LPVOID doLock(bool local, HANDLE mem) {
  Heap& h = heap();
  std::lock_guard<std::mutex> g(h.lock);
  Block* b = find(h, mem, local);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (b->flags & GMEM_MOVEABLE) {
    if (b->locks < GMEM_LOCKCOUNT) b->locks++;
  }
  return b->data;
}

BOOL doUnlock(bool local, HANDLE mem) {
  Heap& h = heap();
  std::lock_guard<std::mutex> g(h.lock);
  Block* b = find(h, mem, local);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(b->flags & GMEM_MOVEABLE)) {
    // Unlocking a fixed block does nothing and reports "no longer locked".
    SetLastError(NO_ERROR);
    return FALSE;
  }
  if (b->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED_VALUE);
    return FALSE;
  }
  b->locks--;
  if (b->locks == 0) {
    SetLastError(NO_ERROR);
    return FALSE;
  }
  return TRUE;
}

SIZE_T doSize(bool local, HANDLE mem) {
  Heap& h = heap();
  std::lock_guard<std::mutex> g(h.lock);
  Block* b = find(h, mem, local);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return b->size;
}

HANDLE doFree(bool local, HANDLE mem) {
  if (!mem) return nullptr;
  Heap& h = heap();
  std::lock_guard<std::mutex> g(h.lock);
  Block* b = find(h, mem, local);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return mem;
  }
  h.counts[local]--;
  h.bytes[local] -= b->size;
  h.handleOfData.erase(b->data);
  std::free(b->data);
  h.byHandle.erase(mem);
  return nullptr;
}

HANDLE doReAlloc(bool local, HANDLE mem, SIZE_T bytes, UINT flags) {
  Heap& h = heap();
  std::lock_guard<std::mutex> g(h.lock);
  Block* b = find(h, mem, local);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (flags & GMEM_MODIFY) {
    // Only the attributes change; a fixed block may become movable.
    if ((flags & GMEM_MOVEABLE) && !(b->flags & GMEM_MOVEABLE)) {
      Block copy = *b;
      copy.flags |= GMEM_MOVEABLE;
      h.byHandle.erase(mem);
      const void* token = newToken(h);
      h.byHandle[token] = copy;
      h.handleOfData[copy.data] = token;
      return const_cast<void*>(token);
    }
    return mem;
  }
  if (h.failNext > 0) {
    --h.failNext;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  bool movable = (b->flags & GMEM_MOVEABLE) != 0;
  // A block may move only when asked with GMEM_MOVEABLE, unless it is movable and unlocked.
  if (!movable && !(flags & GMEM_MOVEABLE) && bytes > b->size) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (movable && b->locks > 0 && bytes > b->size && !(flags & GMEM_MOVEABLE)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* data = std::realloc(b->data, bytes == 0 ? 1 : bytes);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Growth is always zero-filled so that no stale bytes appear.
  if (bytes > b->size) std::memset(static_cast<char*>(data) + b->size, 0, bytes - b->size);
  h.bytes[local] += bytes;
  h.bytes[local] -= b->size;
  h.handleOfData.erase(b->data);
  b->data = data;
  b->size = bytes;
  if (movable) {
    h.handleOfData[data] = mem;
    return mem;
  }
  // A fixed block's handle is its address, which may have changed.
  Block copy = *b;
  h.byHandle.erase(mem);
  h.byHandle[data] = copy;
  h.handleOfData[data] = data;
  return data;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return doAlloc(false, flags, bytes); }
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) { return doReAlloc(false, mem, bytes, flags); }
LPVOID GlobalLock(HGLOBAL mem) { return doLock(false, mem); }
BOOL GlobalUnlock(HGLOBAL mem) { return doUnlock(false, mem); }
SIZE_T GlobalSize(HGLOBAL mem) { return doSize(false, mem); }
HGLOBAL GlobalFree(HGLOBAL mem) { return doFree(false, mem); }

UINT GlobalFlags(HGLOBAL mem) {
  Heap& h = heap();
  std::lock_guard<std::mutex> g(h.lock);
  Block* b = find(h, mem, false);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GMEM_INVALID_HANDLE;
  }
  return (b->flags & GMEM_DISCARDABLE) | (b->locks & GMEM_LOCKCOUNT);
}

HGLOBAL GlobalHandle(LPCVOID pointer) {
  Heap& h = heap();
  std::lock_guard<std::mutex> g(h.lock);
  auto it = h.handleOfData.find(pointer);
  if (it == h.handleOfData.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<void*>(it->second);
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return doAlloc(true, flags, bytes); }
HLOCAL LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags) { return doReAlloc(true, mem, bytes, flags); }
LPVOID LocalLock(HLOCAL mem) { return doLock(true, mem); }
BOOL LocalUnlock(HLOCAL mem) { return doUnlock(true, mem); }
SIZE_T LocalSize(HLOCAL mem) { return doSize(true, mem); }
HLOCAL LocalFree(HLOCAL mem) { return doFree(true, mem); }

namespace win32 {
HeapCounters GetHeapCounters() {
  Heap& h = heap();
  std::lock_guard<std::mutex> g(h.lock);
  return HeapCounters{h.counts[0], h.counts[1], h.bytes[0], h.bytes[1]};
}
void FailNextAllocations(int count) {
  Heap& h = heap();
  std::lock_guard<std::mutex> g(h.lock);
  h.failNext = count;
}
}  // namespace win32
