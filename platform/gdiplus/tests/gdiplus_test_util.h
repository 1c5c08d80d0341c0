// Helpers of the GDI+ tests: a started GDI+ per test, 1-bit pages, TIFF files read back with libtiff.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gdiplus/gdiplus.h"
#include "win32/root.h"

namespace gdiplustest {

using Bytes = std::vector<uint8_t>;

class GdiplusTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path Path(const std::string& name) const { return root_.path() / name; }

  win32::ScopedSystemRoot root_;
  ULONG_PTR token_ = 0;
};

// Rows of ((width + 31) / 32) * 4 bytes, as the driver hands them over: text-like runs.
Bytes MakeBilevelPage(int width, int height, uint32_t seed);
int Stride(int width);

// What libtiff reads back from a TIFF file.
struct TiffPage {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t compression = 0;
  uint16_t photometric = 0;
  uint64_t stripOffset = 0;
  uint64_t stripBytes = 0;
  uint32_t strips = 0;
  Bytes rows;  // packed rows of (width + 7) / 8 bytes
};
TiffPage ReadTiff(const std::filesystem::path& file);

// The packed rows of a page of driver rows, bits past the width cleared.
Bytes PackRows(const Bytes& page, int width, int height, int stride);

// The whole content of a stream made by CreateStreamOnHGlobal, by GetHGlobalFromStream and Stat.
Bytes StreamBytes(IStream* stream);

// Saves a 1-bit bitmap over `page` with one compression parameter into a new memory stream.
GpStatus SaveBilevel(const Bytes& page, int width, int height, int stride, ULONG compression, Bytes* tiff);

}  // namespace gdiplustest
