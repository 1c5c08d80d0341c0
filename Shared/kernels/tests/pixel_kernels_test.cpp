// The byte kernels: the vector path and the scalar path give the same bytes as a plain reading of
// what each kernel does, for every row length from 0 to 200 and at every alignment of the
// destination, and never write outside the row.
#include <gtest/gtest.h>

#include <vector>

#include "kernels/pixel_kernels.h"

namespace {

using kernels::Path;

constexpr uint8_t kGuard = 0xA5;
constexpr size_t kSlack = 32;  // guard bytes on both sides of the destination

std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<uint8_t>(seed >> 16);
  }
  return bytes;
}

// What the exchange means: the first and third byte of each whole pixel change places.
std::vector<uint8_t> Exchanged(std::vector<uint8_t> row) {
  for (size_t i = 0; i + 3 <= row.size(); i += 3) std::swap(row[i], row[i + 2]);
  return row;
}

// Runs a kernel into a guarded buffer at a given misalignment and returns the row it wrote;
// fails the test when a guard byte changed.
template <class Kernel>
std::vector<uint8_t> Into(const std::vector<uint8_t>& from, size_t offset, Kernel kernel) {
  std::vector<uint8_t> buffer(kSlack + offset + from.size() + kSlack, kGuard);
  uint8_t* to = buffer.data() + kSlack + offset;
  kernel(to, from.data(), from.size());
  for (size_t i = 0; i < kSlack + offset; ++i) EXPECT_EQ(buffer[i], kGuard) << "before the row, at " << i;
  for (size_t i = kSlack + offset + from.size(); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kGuard) << "after, at " << i;
  return std::vector<uint8_t>(to, to + from.size());
}

TEST(PixelKernels, BothPathsExchangeRedAndBlueAtEveryRowLength) {
  for (Path path : {Path::Best, Path::Scalar}) {
    for (size_t n = 0; n <= 200; ++n) {
      const std::vector<uint8_t> row = Pattern(n, static_cast<uint32_t>(n));
      const std::vector<uint8_t> expected = Exchanged(row);
      for (size_t offset : {0, 1, 7, 15}) {
        SCOPED_TRACE(::testing::Message() << (path == Path::Best ? "best" : "scalar") << " path, " << n
                                          << " bytes, offset " << offset);
        EXPECT_EQ(Into(row, offset,
                       [&](uint8_t* to, const uint8_t* from, size_t size) {
                         kernels::CopyExchangeRedBlue(to, from, size, path);
                       }),
                  expected);
      }
      std::vector<uint8_t> inPlace = row;
      kernels::ExchangeRedBlue(inPlace.data(), inPlace.size());
      EXPECT_EQ(inPlace, expected) << n << " bytes in place";
    }
  }
}

TEST(PixelKernels, BothPathsCopyAtEveryRowLengthAndAcrossTheStreamedSizes) {
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 200; ++n) lengths.push_back(n);
  // The streamed copy starts at 1 KiB past the destination's alignment.
  for (size_t n : {1023, 1024, 1039, 1040, 1041, 1100, 4096 + 63, 65536 + 5}) lengths.push_back(n);
  for (Path path : {Path::Best, Path::Scalar}) {
    for (size_t n : lengths) {
      const std::vector<uint8_t> piece = Pattern(n, static_cast<uint32_t>(n) + 7u);
      for (size_t offset : {0, 1, 8, 15}) {
        SCOPED_TRACE(::testing::Message() << (path == Path::Best ? "best" : "scalar") << " path, " << n
                                          << " bytes, offset " << offset);
        EXPECT_EQ(Into(piece, offset,
                       [&](uint8_t* to, const uint8_t* from, size_t size) {
                         kernels::CopyBypassingCache(to, from, size, path);
                       }),
                  piece);
      }
    }
  }
}

TEST(PixelKernels, TheScalarSwitchLeavesNoVectorPath) {
#if defined(PELMO_SCALAR_KERNELS)
  EXPECT_FALSE(kernels::VectorExchange());
  EXPECT_FALSE(kernels::VectorCopy());
#elif defined(__x86_64__)
  // Every x86-64 processor has SSE2.
  EXPECT_TRUE(kernels::VectorCopy());
#else
  GTEST_SKIP() << "no vector kernels on this processor";
#endif
}

}  // namespace
