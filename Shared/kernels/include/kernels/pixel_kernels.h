// The byte kernels of page transfers, with vector code where the processor has it: the
// red-blue exchange of colour rows and the copy of a page piece that bypasses the cache. Each
// kernel can be asked for its scalar path; building with PELMO_SCALAR_KERNELS makes the scalar
// path the only one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kernels {

enum class Path : uint8_t {
  Best,    // vector code where this build and this processor have it
  Scalar,  // plain byte loops and memcpy
};

// Whether Path::Best takes vector code for the red-blue exchange, and for the copy.
bool VectorExchange();
bool VectorCopy();

// Copies `n` bytes of a row of 3-byte pixels, exchanging the first and third byte of every whole
// pixel; the bytes after the last whole pixel are copied as they are. `to` and `from` do not
// overlap.
void CopyExchangeRedBlue(uint8_t* to, const uint8_t* from, size_t n, Path path = Path::Best);

// The same exchange in place.
void ExchangeRedBlue(uint8_t* row, size_t n);

// Copies `n` bytes; a large copy on x86 stores around the cache, for a destination that the
// caller will not read back soon (a client's buffer). `to` and `from` do not overlap.
void CopyBypassingCache(uint8_t* to, const uint8_t* from, size_t n, Path path = Path::Best);

}  // namespace kernels
