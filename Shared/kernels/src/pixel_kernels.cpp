#include "kernels/pixel_kernels.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if !defined(PELMO_SCALAR_KERNELS) && (defined(__x86_64__) || defined(__i386__))
#define PELMO_X86_KERNELS 1
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace kernels {

namespace {

// The bytes from `i` on, one pixel at a time.
void CopyExchangeFrom(uint8_t* to, const uint8_t* from, size_t i, size_t n) {
  const size_t whole = n - n % 3;
  for (; i < whole; i += 3) {
    const uint8_t r = from[i], g = from[i + 1], b = from[i + 2];
    to[i] = b;
    to[i + 1] = g;
    to[i + 2] = r;
  }
  if (i < n) std::memcpy(to + i, from + i, n - i);
}

#if defined(PELMO_X86_KERNELS)
// Four pixels per 16-byte shuffle; each store writes 4 bytes past the pixels, which the next
// store (or the tail) overwrites, and never past the row.
__attribute__((target("ssse3"))) void CopyExchangeShuffled(uint8_t* to, const uint8_t* from, size_t n) {
  // Output byte j is input byte j + 2 - 2 (j mod 3). A block of 16 output bytes at i needs the
  // input from i - 2 to i + 17: two loads and two shuffles. Three blocks make 48 bytes, after
  // which the pattern repeats, so the six masks stay in registers.
  const size_t whole = n - n % 3;
  size_t i = 0;
  auto scalar = [&](size_t end) {
    for (; i < end; ++i) to[i] = from[i + 2 - 2 * (i % 3)];
  };
  scalar(std::min<size_t>(3, whole));
  if (whole >= 3 + 48 + 2) {
    __m128i low[3], high[3];
    for (int r = 0; r < 3; ++r) {
      alignas(16) uint8_t lowMask[16], highMask[16];
      for (int k = 0; k < 16; ++k) {
        const int index = k + 4 - 2 * ((r + k) % 3);  // counted from the block's start - 2
        lowMask[k] = static_cast<uint8_t>(index < 16 ? index : 0x80);
        highMask[k] = static_cast<uint8_t>(index >= 16 ? index - 4 : 0x80);
      }
      low[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(lowMask));
      high[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(highMask));
    }
    // i is 3 here, a multiple of 3: the blocks at i, i + 16, i + 32 have phases 0, 1, 2.
    for (; i + 48 + 2 <= whole; i += 48) {
      for (int b = 0; b < 3; ++b) {
        const uint8_t* at = from + i + 16 * b;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 2));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 16 * b),
                         _mm_or_si128(_mm_shuffle_epi8(a, low[b]), _mm_shuffle_epi8(c, high[b])));
      }
    }
  }
  CopyExchangeFrom(to, from, i, n);  // i is a multiple of 3: whole pixels so far
}

const bool kHasShuffle = __builtin_cpu_supports("ssse3");

// A whole page is far larger than the caches, so the stores go around the cache: the copy then
// does not first read every line of the destination it overwrites.
__attribute__((target("sse2"))) void CopyStreamed(uint8_t* to, const uint8_t* from, size_t n) {
  constexpr size_t kBlock = 64;
  const size_t head = (16 - reinterpret_cast<uintptr_t>(to) % 16) % 16;
  if (n < head + 16 * kBlock) {
    std::memcpy(to, from, n);
    return;
  }
  std::memcpy(to, from, head);
  to += head;
  from += head;
  n -= head;
  for (; n >= kBlock; n -= kBlock, to += kBlock, from += kBlock) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(to), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(to + 48), d);
  }
  _mm_sfence();
  std::memcpy(to, from, n);
}

const bool kHasSse2 = __builtin_cpu_supports("sse2");
#endif

}  // namespace

bool VectorExchange() {
#if defined(PELMO_X86_KERNELS)
  return kHasShuffle;
#else
  return false;
#endif
}

bool VectorCopy() {
#if defined(PELMO_X86_KERNELS)
  return kHasSse2;
#else
  return false;
#endif
}

void CopyExchangeRedBlue(uint8_t* to, const uint8_t* from, size_t n, Path path) {
#if defined(PELMO_X86_KERNELS)
  if (path == Path::Best && kHasShuffle) {
    CopyExchangeShuffled(to, from, n);
    return;
  }
#endif
  (void)path;
  CopyExchangeFrom(to, from, 0, n);
}

void ExchangeRedBlue(uint8_t* row, size_t n) {
  for (size_t i = 0; i + 3 <= n; i += 3) std::swap(row[i], row[i + 2]);
}

void CopyBypassingCache(uint8_t* to, const uint8_t* from, size_t n, Path path) {
  if (n == 0) return;
#if defined(PELMO_X86_KERNELS)
  if (path == Path::Best && kHasSse2) {
    CopyStreamed(to, from, n);
    return;
  }
#endif
  (void)path;
  std::memcpy(to, from, n);
}

}  // namespace kernels
