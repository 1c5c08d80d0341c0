// The controls' image files: each format written and read back pixel by pixel, checked by the
// system's own tools (identify, tiffinfo, djpeg); PCX and paletted BMP files read; damaged files of
// each kind refused cleanly.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image.h"

namespace {

using lumicore::Image;

std::filesystem::path TestDir() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  auto dir = std::filesystem::path(testing::TempDir()) / (std::string("lumicore_image_") + info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// What a command prints; empty when it fails.
std::string Output(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) output += buffer.data();
  return pclose(pipe) == 0 ? output : std::string();
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An asymmetric picture: a colour gradient, or black and white in a pattern without symmetry.
Image Picture(int width, int height, bool mono) {
  Image image = lumicore::BlankImage(width, height, mono ? 1 : 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = image.rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
      if (mono) {
        p[0] = p[1] = p[2] = ((x * 3 + y * y) % 5 < 2) ? 0 : 255;
      } else {
        p[0] = static_cast<uint8_t>(x * 255 / (width - 1));
        p[1] = static_cast<uint8_t>(y * 255 / (height - 1));
        p[2] = static_cast<uint8_t>(200 - (x + y) * 150 / (width + height));
      }
    }
  return image;
}

// Every pixel's channels within `tolerance` of the reference.
void ExpectPixels(const Image& expected, const Image& actual, int tolerance) {
  ASSERT_EQ(expected.width, actual.width);
  ASSERT_EQ(expected.height, actual.height);
  ASSERT_EQ(expected.rgb.size(), actual.rgb.size());
  for (size_t i = 0; i < expected.rgb.size(); ++i) {
    ASSERT_LE(std::abs(expected.rgb[i] - actual.rgb[i]), tolerance)
        << "pixel " << i / 3 % static_cast<size_t>(expected.width) << "," << i / 3 / static_cast<size_t>(expected.width);
  }
}

TEST(LumicoreImage, EachFormatIsWrittenReadBackAndSeenByTheTools) {
  struct Case {
    const char* name;
    int compression;
    bool mono;
    int tolerance;    // JPEG loses a little
    const char* identify;  // width height depth compression
  };
  const Case cases[] = {
      {.name = "page24.bmp", .compression = lumicore::kCompressionBmp, .mono = false, .tolerance = 0, .identify = "37 23 8 None"},
      {.name = "page1.bmp", .compression = lumicore::kCompressionBmp, .mono = true, .tolerance = 0, .identify = "37 23 1 None"},
      {.name = "page24.tif", .compression = lumicore::kCompressionNone, .mono = false, .tolerance = 0, .identify = "37 23 8 None"},
      {.name = "page1.tif", .compression = lumicore::kCompressionNone, .mono = true, .tolerance = 0, .identify = "37 23 1 None"},
      {.name = "pageg4.tif", .compression = lumicore::kCompressionG4, .mono = true, .tolerance = 0, .identify = "37 23 1 Group4"},
      {.name = "page.jpg", .compression = lumicore::kCompressionJpeg, .mono = false, .tolerance = 12, .identify = "37 23 8 JPEG"},
  };
  const auto dir = TestDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image picture = Picture(37, 23, c.mono);
    const auto path = dir / c.name;
    std::string error;
    ASSERT_TRUE(lumicore::WriteImageFile(path.string(), picture, c.compression, &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
    Image back;
    ASSERT_TRUE(lumicore::ReadImageFile(path.string(), &back, &error)) << error;
    ExpectPixels(picture, back, c.tolerance);
    EXPECT_EQ(back.depth, c.mono ? 1 : 24);
    EXPECT_EQ(Output("identify -format '%w %h %z %C' '" + path.string() + "'"), c.identify);
  }
  const std::string g4 = Output("tiffinfo '" + (dir / "pageg4.tif").string() + "'");
  EXPECT_NE(g4.find("CCITT Group 4"), std::string::npos) << g4;
  EXPECT_NE(g4.find("Bits/Sample: 1"), std::string::npos) << g4;
  const std::string plain = Output("tiffinfo '" + (dir / "page24.tif").string() + "'");
  EXPECT_NE(plain.find("Compression Scheme: None"), std::string::npos) << plain;
  EXPECT_NE(plain.find("Samples/Pixel: 3"), std::string::npos) << plain;

  // djpeg's own decode of our JPEG gives the same pixels as our reader.
  const auto ppm = dir / "page.ppm";
  ASSERT_EQ(std::system(("djpeg -pnm -outfile '" + ppm.string() + "' '" + (dir / "page.jpg").string() + "'").c_str()), 0);
  const std::vector<uint8_t> pnm = ReadBytes(ppm);
  const std::string header = "P6\n37 23\n255\n";
  ASSERT_EQ(pnm.size(), header.size() + 37 * 23 * 3);
  ASSERT_EQ(std::string(pnm.begin(), pnm.begin() + static_cast<ptrdiff_t>(header.size())), header);
  Image ours;
  std::string error;
  ASSERT_TRUE(lumicore::ReadImageFile((dir / "page.jpg").string(), &ours, &error));
  Image theirs = ours;
  theirs.rgb.assign(pnm.begin() + static_cast<ptrdiff_t>(header.size()), pnm.end());
  ExpectPixels(theirs, ours, 1);
}

// A BMP of 1, 4 or 8 bits with a palette, bottom-up, as other programs write them.
std::vector<uint8_t> PalettedBmp(int width, int height, int bits, const std::vector<uint32_t>& palette,
                                 const std::vector<uint8_t>& indices) {
  const uint32_t stride = ((static_cast<uint32_t>(width) * static_cast<uint32_t>(bits) + 31) / 32) * 4;
  const uint32_t offset = 54 + static_cast<uint32_t>(palette.size()) * 4;
  std::vector<uint8_t> out;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  out = {'B', 'M'};
  put(offset + stride * static_cast<uint32_t>(height), 4);
  put(0, 4);
  put(offset, 4);
  put(40, 4);
  put(static_cast<uint32_t>(width), 4);
  put(static_cast<uint32_t>(height), 4);
  put(1, 2);
  put(static_cast<uint32_t>(bits), 2);
  put(0, 4);
  put(stride * static_cast<uint32_t>(height), 4);
  put(0, 4);
  put(0, 4);
  put(static_cast<uint32_t>(palette.size()), 4);
  put(0, 4);
  for (uint32_t colour : palette) put(colour, 4);  // blue, green, red, 0
  const size_t start = out.size();
  out.resize(start + stride * static_cast<uint32_t>(height), 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t index = indices[static_cast<size_t>(y * width + x)];
      uint8_t* row = out.data() + start + static_cast<size_t>(height - 1 - y) * stride;
      int bit = x * bits;
      row[bit / 8] |= static_cast<uint8_t>(index << (8 - bits - bit % 8));
    }
  return out;
}

// Every file written states the picture's resolution, as another reader finds it; a TIFF file's
// resolution is read back, a turn across swaps it, a cut keeps it; a picture with none is 300.
TEST(LumicoreImage, FilesStateThePicturesResolution) {
  struct Case {
    const char* name;
    int compression;
    const char* identify;  // x and y dots per inch
  } cases[] = {
      {.name = "page.bmp", .compression = lumicore::kCompressionBmp, .identify = "200 150"},
      {.name = "page.tif", .compression = lumicore::kCompressionNone, .identify = "200 150"},
      {.name = "pageg4.tif", .compression = lumicore::kCompressionG4, .identify = "200 150"},
      {.name = "page.jpg", .compression = lumicore::kCompressionJpeg, .identify = "200 150"},
  };
  const auto dir = TestDir();
  Image picture = Picture(37, 23, false);
  picture.xDpi = 200;
  picture.yDpi = 150;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = dir / c.name;
    std::string error;
    ASSERT_TRUE(lumicore::WriteImageFile(path.string(), picture, c.compression, &error)) << error;
    EXPECT_EQ(Output("identify -units PixelsPerInch -format '%[fx:round(resolution.x)] %[fx:round(resolution.y)]' '" +
                     path.string() + "'"),
              c.identify);
  }
  Image back;
  std::string error;
  ASSERT_TRUE(lumicore::ReadImageFile((dir / "pageg4.tif").string(), &back, &error)) << error;
  EXPECT_EQ(back.xDpi, 200);
  EXPECT_EQ(back.yDpi, 150);
  const Image turned = lumicore::Rotate(back, 1);
  EXPECT_EQ(turned.xDpi, 150);
  EXPECT_EQ(turned.yDpi, 200);
  Image part;
  ASSERT_TRUE(lumicore::Cut(turned, 1, 1, 5, 5, &part));
  EXPECT_EQ(part.xDpi, 150);
  EXPECT_EQ(part.yDpi, 200);
  EXPECT_EQ(lumicore::BlankImage(3, 3, 1).xDpi, lumicore::kDefaultDpi);
  EXPECT_EQ(lumicore::kDefaultDpi, 300);
}

TEST(LumicoreImage, PalettedBmpFilesAreRead) {
  const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080,
                                         0x123456, 0xABCDEF, 0x010203, 0xFEDCBA, 0x404040, 0xC0C0C0,
                                         0x800000, 0x008000, 0x000080, 0x808000};
  for (int bits : {1, 4, 8}) {
    SCOPED_TRACE(bits);
    const int width = 9, height = 4;
    const size_t colours = bits == 1 ? 2 : palette.size();
    std::vector<uint8_t> indices;
    for (int i = 0; i < width * height; ++i) indices.push_back(static_cast<uint8_t>((i * 7 + i / width) % colours));
    const std::vector<uint32_t> used(palette.begin(), palette.begin() + static_cast<ptrdiff_t>(colours));
    const std::vector<uint8_t> file = PalettedBmp(width, height, bits, used, indices);
    Image image;
    std::string error;
    ASSERT_TRUE(lumicore::DecodeImage(file.data(), file.size(), &image, &error)) << error;
    EXPECT_EQ(image.depth, bits);
    Image expected = lumicore::BlankImage(width, height, bits);
    for (size_t i = 0; i < indices.size(); ++i) {
      uint32_t c = used[indices[i]];
      expected.rgb[i * 3] = static_cast<uint8_t>(c >> 16);
      expected.rgb[i * 3 + 1] = static_cast<uint8_t>(c >> 8);
      expected.rgb[i * 3 + 2] = static_cast<uint8_t>(c);
    }
    ExpectPixels(expected, image, 0);
  }
}

// A PPM of the picture, for ImageMagick to turn into files of other kinds.
void WritePpm(const std::filesystem::path& path, const Image& image) {
  std::string header = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), image.rgb.begin(), image.rgb.end());
  WriteBytes(path, bytes);
}

TEST(LumicoreImage, FilesOfOtherProgramsAreRead) {
  // PCX of 8 bits (few colours: a palette) and of 24 bits, and a PackBits TIFF, all as
  // ImageMagick writes them.
  struct Case {
    const char* name;
    const char* options;
    bool fewColours;
    int depth;
  };
  const Case cases[] = {
      {.name = "page24.pcx", .options = "-type TrueColor", .fewColours = false, .depth = 24},
      {.name = "page8.pcx", .options = "-type Palette", .fewColours = true, .depth = 8},
      {.name = "packbits.tif", .options = "-compress RLE", .fewColours = false, .depth = 24},
  };
  const auto dir = TestDir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image picture = Picture(41, 13, false);
    if (c.fewColours)
      for (size_t i = 0; i < picture.rgb.size(); ++i) picture.rgb[i] = static_cast<uint8_t>(picture.rgb[i] & 0xC0);
    WritePpm(dir / "source.ppm", picture);
    const auto path = dir / c.name;
    ASSERT_EQ(std::system(("convert '" + (dir / "source.ppm").string() + "' " + c.options + " '" + path.string() + "' 2>/dev/null").c_str()), 0);
    Image image;
    std::string error;
    ASSERT_TRUE(lumicore::ReadImageFile(path.string(), &image, &error)) << error;
    EXPECT_EQ(image.depth, c.depth);
    ExpectPixels(picture, image, 0);
  }
  EXPECT_NE(Output("tiffinfo '" + (dir / "packbits.tif").string() + "'").find("PackBits"), std::string::npos);
}

TEST(LumicoreImage, DamagedFilesAreRefusedCleanly) {
  const Image colour = Picture(29, 17, false);
  const Image mono = Picture(29, 17, true);
  struct Case {
    const char* name;
    int compression;
    const Image* picture;
  };
  const Case cases[] = {
      {.name = "bmp", .compression = lumicore::kCompressionBmp, .picture = &colour},
      {.name = "tiff", .compression = lumicore::kCompressionNone, .picture = &colour},
      {.name = "g4", .compression = lumicore::kCompressionG4, .picture = &mono},
      {.name = "jpeg", .compression = lumicore::kCompressionJpeg, .picture = &colour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(lumicore::EncodeImage(*c.picture, c.compression, &file, &error)) << error;
    for (size_t keep : {size_t{0}, size_t{1}, size_t{8}, file.size() / 3, file.size() / 2}) {
      SCOPED_TRACE(keep);
      Image image;
      error.clear();
      EXPECT_FALSE(lumicore::DecodeImage(file.data(), keep, &image, &error));
      EXPECT_FALSE(error.empty());
    }
    // Bytes changed all over: read or refused, never a crash, and a picture read is whole.
    for (size_t step : {size_t{3}, size_t{7}, size_t{13}}) {
      std::vector<uint8_t> damaged = file;
      for (size_t i = 4; i < damaged.size(); i += step) damaged[i] = static_cast<uint8_t>(damaged[i] ^ 0x5A);
      Image image;
      if (lumicore::DecodeImage(damaged.data(), damaged.size(), &image, &error)) {
        EXPECT_EQ(image.rgb.size(), static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
      }
    }
  }
  // A PCX whose header promises more than the file holds, and one far too large.
  std::vector<uint8_t> pcx(128, 0);
  pcx[0] = 0x0A;
  pcx[2] = 1;
  pcx[3] = 8;
  pcx[65] = 3;
  pcx[8] = 9;     // 10 wide
  pcx[10] = 9;    // 10 high
  pcx[66] = 10;   // bytes per line
  pcx.push_back(0xC5);
  pcx.push_back(0x11);
  Image image;
  std::string error;
  EXPECT_FALSE(lumicore::DecodePcx(pcx.data(), pcx.size(), &image, &error));
  pcx[8] = pcx[9] = pcx[10] = pcx[11] = 0xFF;
  pcx[66] = pcx[67] = 0xFF;
  EXPECT_FALSE(lumicore::DecodePcx(pcx.data(), pcx.size(), &image, &error));
  EXPECT_EQ(image.width, 0);
  EXPECT_FALSE(lumicore::ReadImageFile("/nonexistent/page.tif", &image, &error));
}

// Turns clockwise of a picture of 3 by 2 whose pixels are numbered 1 to 6 (row by row), and a cut.
TEST(LumicoreImage, TurnsAndCutsMovePixelsWhereTheyBelong) {
  Image picture = lumicore::BlankImage(3, 2, 24);
  for (size_t i = 0; i < 6; ++i) picture.rgb[i * 3] = static_cast<uint8_t>(i + 1);
  auto numbers = [](const Image& image) {
    std::vector<int> out;
    for (size_t i = 0; i < image.rgb.size(); i += 3) out.push_back(image.rgb[i]);
    return out;
  };
  struct Case {
    int turns;
    int width, height;
    std::vector<int> pixels;
  };
  const Case cases[] = {
      {.turns = 0, .width = 3, .height = 2, .pixels = {1, 2, 3, 4, 5, 6}},
      {.turns = 1, .width = 2, .height = 3, .pixels = {4, 1, 5, 2, 6, 3}},
      {.turns = 2, .width = 3, .height = 2, .pixels = {6, 5, 4, 3, 2, 1}},
      {.turns = 3, .width = 2, .height = 3, .pixels = {3, 6, 2, 5, 1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turns);
    const Image turned = lumicore::Rotate(picture, c.turns);
    EXPECT_EQ(turned.width, c.width);
    EXPECT_EQ(turned.height, c.height);
    EXPECT_EQ(numbers(turned), c.pixels);
  }
  Image part;
  ASSERT_TRUE(lumicore::Cut(picture, 1, 0, 5, 1, &part));  // clipped at the right edge
  EXPECT_EQ(numbers(part), (std::vector<int>{2, 3}));
  ASSERT_TRUE(lumicore::Cut(picture, -1, 1, 2, 4, &part));  // and at the left and the bottom
  EXPECT_EQ(numbers(part), (std::vector<int>{4}));
  EXPECT_FALSE(lumicore::Cut(picture, 3, 0, 2, 2, &part));
  EXPECT_FALSE(lumicore::Cut(picture, 0, 0, 0, 2, &part));
}

TEST(LumicoreImage, UnknownCompressionIsRefused) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(lumicore::EncodeImage(Picture(4, 4, false), 1234, &out, &error));
  EXPECT_FALSE(lumicore::EncodeImage(Image{}, lumicore::kCompressionBmp, &out, &error));
}

}  // namespace
