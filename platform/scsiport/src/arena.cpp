// The low-memory arena. Addresses in it fit the 32-bit fields of chip records.
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "arena_internal.h"
#include "scsiport/machine.h"

#if defined(__SANITIZE_ADDRESS__)
#define PELMO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELMO_ASAN 1
#endif
#endif
#ifdef PELMO_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POISON(p, n) ((void)(p), (void)(n))
#define UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace scsiport::arena {

namespace {

constexpr size_t kArenaSize = size_t{64} << 20;
constexpr size_t kRedZone = 64;
constexpr uint8_t kFence = 0xFD;

struct Used {
  size_t blockStart;  // offset of the lower red zone
  size_t blockEnd;    // end of the upper red zone
  size_t size;        // bytes handed out
};

struct State {
  std::mutex lock;
  uint8_t* base = nullptr;
  std::map<size_t, size_t> free;  // offset -> length
  std::map<size_t, Used> used;    // offset of the user bytes -> block
};

State& Arena() {
  static State* s = [] {
    auto* st = new State;
    void* p = mmap(nullptr, kArenaSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT | MAP_NORESERVE,
                   -1, 0);
    if (p == MAP_FAILED || reinterpret_cast<uintptr_t>(p) + kArenaSize > (uintptr_t{1} << 32)) {
      std::fprintf(stderr, "scsiport: no memory below 4 GB for the arena\n");
      std::abort();
    }
    st->base = static_cast<uint8_t*>(p);
    st->free[0] = kArenaSize;
    POISON(st->base, kArenaSize);
    return st;
  }();
  return *s;
}

size_t RoundUp(size_t v, size_t a) { return (v + a - 1) / a * a; }

}  // namespace

uintptr_t BaseAddress() { return reinterpret_cast<uintptr_t>(Arena().base); }

void* Acquire(size_t bytes, size_t align, size_t offsetInPage) {
  State& s = Arena();
  std::lock_guard<std::mutex> guard(s.lock);
  if (align == 0 || (align & (align - 1))) align = 16;
  align = std::max<size_t>(align, 8);
  for (auto it = s.free.begin(); it != s.free.end(); ++it) {
    size_t regionStart = it->first, regionEnd = it->first + it->second;
    size_t user = RoundUp(regionStart + kRedZone, align);
    if (offsetInPage != SIZE_MAX) {
      size_t want = offsetInPage % kPageSize;
      size_t pageStart = user / kPageSize * kPageSize;
      user = pageStart + want;
      while (user < regionStart + kRedZone) user += kPageSize;
    }
    size_t blockEnd = RoundUp(user + bytes + kRedZone, 16);
    if (blockEnd > regionEnd) continue;
    size_t blockStart = user - kRedZone;
    s.free.erase(it);
    if (blockStart > regionStart) s.free[regionStart] = blockStart - regionStart;
    if (regionEnd > blockEnd) s.free[blockEnd] = regionEnd - blockEnd;
    s.used[user] = {blockStart, blockEnd, bytes};
    uint8_t* p = s.base + user;
    UNPOISON(s.base + blockStart, blockEnd - blockStart);
    std::memset(s.base + blockStart, kFence, blockEnd - blockStart);
    std::memset(p, 0, bytes);
    POISON(s.base + blockStart, user - blockStart);
    POISON(p + bytes, blockEnd - user - bytes);
    return p;
  }
  return nullptr;
}

void Release(void* block) {
  State& s = Arena();
  std::lock_guard<std::mutex> guard(s.lock);
  size_t user = static_cast<uint8_t*>(block) - s.base;
  auto it = s.used.find(user);
  if (it == s.used.end()) return;
  Used u = it->second;
  s.used.erase(it);
  POISON(s.base + u.blockStart, u.blockEnd - u.blockStart);
  size_t start = u.blockStart, end = u.blockEnd;
  auto next = s.free.find(end);
  if (next != s.free.end()) {
    end += next->second;
    s.free.erase(next);
  }
  auto prev = s.free.lower_bound(start);
  if (prev != s.free.begin()) {
    --prev;
    if (prev->first + prev->second == start) {
      start = prev->first;
      s.free.erase(prev);
    }
  }
  s.free[start] = end - start;
}

bool FenceIntact(const void* block) {
#ifdef PELMO_ASAN
  (void)block;
  return true;  // AddressSanitizer stops the write itself
#else
  State& s = Arena();
  std::lock_guard<std::mutex> guard(s.lock);
  size_t user = static_cast<const uint8_t*>(block) - s.base;
  auto it = s.used.find(user);
  if (it == s.used.end()) return true;
  const Used& u = it->second;
  for (size_t o = u.blockStart; o < user; ++o)
    if (s.base[o] != kFence) return false;
  for (size_t o = user + u.size; o < u.blockEnd; ++o)
    if (s.base[o] != kFence) return false;
  return true;
#endif
}

}  // namespace scsiport::arena

namespace scsiport::arena {

uintptr_t Base() { return BaseAddress(); }
size_t Size() { return kArenaSize; }
bool Contains(const void* address, size_t bytes) {
  auto a = reinterpret_cast<uintptr_t>(address);
  uintptr_t b = Base();
  return a >= b && bytes <= kArenaSize && a - b <= kArenaSize - bytes;
}

}  // namespace scsiport::arena
