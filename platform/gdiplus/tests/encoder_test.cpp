// The TIFF encoder: 1-bit pages saved into a memory stream and read back with libtiff.
#include <cstring>
#include <fstream>

#include <tiffio.h>

#include "gdiplus_test_util.h"
#include "testsupport/tools.h"

using namespace gdiplustest;

namespace {

class TiffEncoder : public GdiplusTest {};

// The encoder's class id found by MIME type, as the driver looks for it.
TEST_F(TiffEncoder, FoundByMimeType) {
  UINT count = 0;
  UINT size = 0;
  ASSERT_EQ(Gdiplus::GetImageEncodersSize(&count, &size), Ok);
  ASSERT_GE(count, 1u);
  ASSERT_GE(size, count * sizeof(ImageCodecInfo));
  std::vector<uint8_t> buffer(size);
  auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
  ASSERT_EQ(Gdiplus::GetImageEncoders(count, size, codecs), Ok);
  const ImageCodecInfo* tiff = nullptr;
  for (UINT i = 0; i < count; ++i)
    if (std::u16string_view(codecs[i].MimeType) == u"image/tiff") tiff = &codecs[i];
  ASSERT_NE(tiff, nullptr);
  EXPECT_TRUE(tiff->Clsid == CLSID_TiffEncoder);
  EXPECT_TRUE(tiff->FormatID == ImageFormatTIFF);
  EXPECT_NE(tiff->Flags & ImageCodecFlagsEncoder, 0u);
  // The texts lie inside the caller's buffer.
  auto* text = reinterpret_cast<const uint8_t*>(tiff->MimeType);
  EXPECT_TRUE(text >= buffer.data() && text < buffer.data() + size);
  // A wrong count or size is refused.
  EXPECT_EQ(Gdiplus::GetImageEncoders(count, size - 1, codecs), GenericError);
  EXPECT_EQ(Gdiplus::GetImageEncoders(count, size, nullptr), InvalidParameter);
}

// Widths around byte and 32-bit boundaries: the strip decodes to the same bits.
TEST_F(TiffEncoder, Ccitt4StripRoundTripsThroughLibtiff) {
  struct Case {
    int width;
    int height;
  } cases[] = {{1, 1}, {7, 3}, {8, 5}, {31, 9}, {32, 9}, {33, 17}, {100, 40}, {203, 61}, {1728, 50}, {2481, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    int stride = Stride(c.width);
    Bytes page = MakeBilevelPage(c.width, c.height, static_cast<uint32_t>(c.width * 31 + c.height));
    // Garbage in the padding bits must not leak into the image.
    for (int y = 0; y < c.height; ++y)
      for (int b = (c.width + 7) / 8; b < stride; ++b) page[static_cast<size_t>(y) * stride + b] = 0xA5;
    if (c.width % 8 != 0)
      for (int y = 0; y < c.height; ++y)
        page[static_cast<size_t>(y) * stride + c.width / 8] |= static_cast<uint8_t>(0xFF >> (c.width % 8));
    Bytes tiff;
    ASSERT_EQ(SaveBilevel(page, c.width, c.height, stride, EncoderValueCompressionCCITT4, &tiff), Ok);
    std::ofstream(Path("page.tif"), std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), tiff.size());
    TiffPage read = ReadTiff(Path("page.tif"));
    EXPECT_EQ(read.width, static_cast<uint32_t>(c.width));
    EXPECT_EQ(read.height, static_cast<uint32_t>(c.height));
    EXPECT_EQ(read.compression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(read.strips, 1u);
    EXPECT_EQ(read.rows, PackRows(page, c.width, c.height, stride));
    // The driver takes the bytes between the header and the first directory as the strip.
    ASSERT_GE(tiff.size(), 8u);
    EXPECT_EQ(std::memcmp(tiff.data(), "II*\0", 4), 0);
    uint32_t directory = tiff[4] | (tiff[5] << 8) | (tiff[6] << 16) | (uint32_t{tiff[7]} << 24);
    EXPECT_EQ(read.stripOffset, 8u);
    EXPECT_GE(directory - 8, read.stripBytes);
    EXPECT_LE(directory - 8, read.stripBytes + 1);  // at most the word-alignment byte
  }
}

TEST_F(TiffEncoder, OutsideToolReadsTheFileAsGroup4) {
  Bytes page = MakeBilevelPage(2480, 40, 5);
  Bytes tiff;
  ASSERT_EQ(SaveBilevel(page, 2480, 40, Stride(2480), EncoderValueCompressionCCITT4, &tiff), Ok);
  std::ofstream(Path("page.tif"), std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), tiff.size());
  const pelmo::test::ToolRun run =
      pelmo::test::RunCommand("tiffinfo -D " + pelmo::test::ShellQuote(Path("page.tif").string()) + " 2>&1");
  const std::string& out = run.output;
  EXPECT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("CCITT Group 4"), std::string::npos) << out;
  EXPECT_NE(out.find("Image Width: 2480 Image Length: 40"), std::string::npos) << out;
  EXPECT_EQ(out.find("rror"), std::string::npos) << out;
}

TEST_F(TiffEncoder, EveryCompressionRoundTrips) {
  const ULONG compressions[] = {EncoderValueCompressionLZW, EncoderValueCompressionCCITT3,
                                EncoderValueCompressionCCITT4, EncoderValueCompressionRle,
                                EncoderValueCompressionNone};
  const uint16_t expected[] = {COMPRESSION_LZW, COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX4, COMPRESSION_CCITTRLE,
                               COMPRESSION_NONE};
  Bytes page = MakeBilevelPage(77, 23, 9);
  for (size_t i = 0; i < std::size(compressions); ++i) {
    SCOPED_TRACE(compressions[i]);
    Bytes tiff;
    ASSERT_EQ(SaveBilevel(page, 77, 23, Stride(77), compressions[i], &tiff), Ok);
    std::ofstream(Path("c.tif"), std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), tiff.size());
    TiffPage read = ReadTiff(Path("c.tif"));
    EXPECT_EQ(read.compression, expected[i]);
    // The fax compressions keep the fax convention: white is 0.
    EXPECT_EQ(read.photometric, expected[i] == COMPRESSION_LZW || expected[i] == COMPRESSION_NONE ? PHOTOMETRIC_MINISBLACK
                                                                                                   : PHOTOMETRIC_MINISWHITE);
    EXPECT_EQ(read.rows, PackRows(page, 77, 23, Stride(77)));
  }
}

TEST_F(TiffEncoder, NegativeStrideRowsAndOwnBits) {
  int width = 45;
  int height = 6;
  int stride = Stride(width);
  Bytes page = MakeBilevelPage(width, height, 3);
  // The same rows stored bottom-up: scan0 is the top row at the end of the buffer.
  Bytes flipped(page.size());
  for (int y = 0; y < height; ++y)
    std::memcpy(&flipped[static_cast<size_t>(height - 1 - y) * stride], &page[static_cast<size_t>(y) * stride], stride);
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromScan0(width, height, -stride, PixelFormat1bppIndexed,
                                      &flipped[static_cast<size_t>(height - 1) * stride], &bitmap),
            Ok);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(GdipSaveImageToStream(bitmap, stream, &CLSID_TiffEncoder, nullptr), Ok);  // LZW by default
  Bytes tiff = StreamBytes(stream);
  stream->Release();
  GdipDisposeImage(bitmap);
  std::ofstream(Path("n.tif"), std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), tiff.size());
  TiffPage read = ReadTiff(Path("n.tif"));
  EXPECT_EQ(read.compression, COMPRESSION_LZW);
  EXPECT_EQ(read.rows, PackRows(page, width, height, stride));
  // Without bits of the caller's the bitmap is white... index 0: all zero bits.
  ASSERT_EQ(GdipCreateBitmapFromScan0(width, height, 0, PixelFormat1bppIndexed, nullptr, &bitmap), Ok);
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(GdipSaveImageToStream(bitmap, stream, &CLSID_TiffEncoder, nullptr), Ok);
  tiff = StreamBytes(stream);
  stream->Release();
  GdipDisposeImage(bitmap);
  std::ofstream(Path("z.tif"), std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), tiff.size());
  EXPECT_EQ(ReadTiff(Path("z.tif")).rows, Bytes(6 * 6, 0));
}

TEST_F(TiffEncoder, TiffStartsAtTheStreamPosition) {
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(stream->Write("prefix", 6, nullptr), S_OK);
  Bytes page = MakeBilevelPage(64, 8, 1);
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromScan0(64, 8, 8, PixelFormat1bppIndexed, page.data(), &bitmap), Ok);
  ASSERT_EQ(GdipSaveImageToStream(bitmap, stream, &CLSID_TiffEncoder, nullptr), Ok);
  Bytes all = StreamBytes(stream);
  stream->Release();
  GdipDisposeImage(bitmap);
  ASSERT_GT(all.size(), 6u);
  EXPECT_EQ(std::memcmp(all.data(), "prefix", 6), 0);
  Bytes tiff(all.begin() + 6, all.end());
  std::ofstream(Path("p.tif"), std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), tiff.size());
  EXPECT_EQ(ReadTiff(Path("p.tif")).rows, PackRows(page, 64, 8, 8));
}

}  // namespace
