// Reading and writing the controls' image files: BMP through the window layer's decoder, TIFF
// through libtiff and JPEG through libjpeg, both on memory; PCX in pcx.cpp.
#include "image.h"

#include <algorithm>
#include <csetjmp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <tiffio.h>

#include "afx/wingdi.h"

namespace lumicore {
namespace {

bool Fail(std::string* error, const std::string& text) {
  *error = text;
  return false;
}

size_t PixelCount(const Image& image) { return static_cast<size_t>(image.width) * static_cast<size_t>(image.height); }

bool SizeAllowed(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF && width * height <= kMaxImagePixels;
}

// Black or white for a G4 page: darker than middle grey is black.
bool IsBlack(const uint8_t* pixel) { return pixel[0] * 30 + pixel[1] * 59 + pixel[2] * 11 < 128 * 100; }

// ---- BMP

bool DecodeBmpImage(const uint8_t* data, size_t size, Image* image, std::string* error) {
  HBITMAP bitmap = afx::DecodeBmp(data, size);
  if (bitmap == nullptr) return Fail(error, "BMP file cannot be read");
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  bool read = afx::ReadBitmapPixels(bitmap, &width, &height, &pixels);
  DeleteObject(bitmap);
  if (!read || !SizeAllowed(static_cast<uint64_t>(width), static_cast<uint64_t>(height)))
    return Fail(error, "BMP file cannot be read");
  Image out;
  out.width = width;
  out.height = height;
  out.depth = size >= 30 ? (data[28] | data[29] << 8) : 24;  // the info header's bit count
  out.rgb.resize(pixels.size() * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    out.rgb[i * 3] = GetRValue(pixels[i]);
    out.rgb[i * 3 + 1] = GetGValue(pixels[i]);
    out.rgb[i * 3 + 2] = GetBValue(pixels[i]);
  }
  *image = std::move(out);
  return true;
}

void PutLe(std::vector<uint8_t>* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The resolution a file written states: the picture's own, the default one for none.
int StatedDpi(int dotsPerInch) { return dotsPerInch > 0 ? dotsPerInch : kDefaultDpi; }

// A resolution in dots per inch as a BMP header states it.
uint32_t PixelsPerMetre(int dotsPerInch) {
  return static_cast<uint32_t>((static_cast<int64_t>(StatedDpi(dotsPerInch)) * 10000 + 127) / 254);
}

// A bottom-up BMP of 1 bit (black and white pages) or 24 bits.
void EncodeBmp(const Image& image, std::vector<uint8_t>* out) {
  const bool mono = image.depth == 1;
  const uint32_t bits = mono ? 1 : 24;
  const uint32_t stride = ((static_cast<uint32_t>(image.width) * bits + 31) / 32) * 4;
  const uint32_t paletteSize = mono ? 8 : 0;
  const uint32_t offset = 14 + 40 + paletteSize;
  const uint32_t imageSize = stride * static_cast<uint32_t>(image.height);
  out->clear();
  out->push_back('B');
  out->push_back('M');
  PutLe(out, offset + imageSize, 4);
  PutLe(out, 0, 4);
  PutLe(out, offset, 4);
  PutLe(out, 40, 4);
  PutLe(out, static_cast<uint32_t>(image.width), 4);
  PutLe(out, static_cast<uint32_t>(image.height), 4);
  PutLe(out, 1, 2);
  PutLe(out, bits, 2);
  PutLe(out, 0, 4);  // BI_RGB
  PutLe(out, imageSize, 4);
  PutLe(out, PixelsPerMetre(image.xDpi), 4);
  PutLe(out, PixelsPerMetre(image.yDpi), 4);
  PutLe(out, mono ? 2 : 0, 4);
  PutLe(out, 0, 4);
  if (mono) {
    PutLe(out, 0x00000000, 4);
    PutLe(out, 0x00FFFFFF, 4);
  }
  const size_t start = out->size();
  out->resize(start + imageSize, 0);
  for (int y = 0; y < image.height; ++y) {
    uint8_t* row = out->data() + start + static_cast<size_t>(image.height - 1 - y) * stride;
    const uint8_t* src = image.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 3;
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* pixel = src + static_cast<size_t>(x) * 3;
      if (mono) {
        if (!IsBlack(pixel)) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      } else {
        row[x * 3] = pixel[2];
        row[x * 3 + 1] = pixel[1];
        row[x * 3 + 2] = pixel[0];
      }
    }
  }
}

// ---- TIFF on memory

struct MemoryFile {
  std::vector<uint8_t>* bytes;  // written
  const uint8_t* data;          // read
  size_t size;
  size_t position = 0;
};

tmsize_t TiffRead(thandle_t handle, void* buffer, tmsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (size < 0) return -1;
  size_t count = std::min(static_cast<size_t>(size), file->position < file->size ? file->size - file->position : 0);
  if (count > 0) std::memcpy(buffer, file->data + file->position, count);
  file->position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t TiffWrite(thandle_t handle, void* buffer, tmsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (size < 0 || file->bytes == nullptr) return -1;
  size_t count = static_cast<size_t>(size);
  if (file->bytes->size() < file->position + count) file->bytes->resize(file->position + count);
  std::memcpy(file->bytes->data() + file->position, buffer, count);
  file->position += count;
  file->data = file->bytes->data();
  file->size = file->bytes->size();
  return size;
}

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  uint64_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->size : 0;
  uint64_t target = base + offset;
  if (target > (uint64_t{1} << 32)) return static_cast<toff_t>(-1);
  file->position = static_cast<size_t>(target);
  return target;
}

int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

void QuietTiff(const char*, const char*, va_list) {}

TIFF* OpenTiff(MemoryFile* file, const char* mode) {
  TIFFSetErrorHandler(QuietTiff);
  TIFFSetWarningHandler(QuietTiff);
  return TIFFClientOpen("page", mode, file, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap);
}

bool DecodeTiff(const uint8_t* data, size_t size, Image* image, std::string* error) {
  MemoryFile file{nullptr, data, size};
  TIFF* tiff = OpenTiff(&file, "rm");
  if (tiff == nullptr) return Fail(error, "TIFF file cannot be read");
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, samples = 1;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  // The resolution the file states, in dots per inch (a centimetre unit converted); a value out
  // of reason is none.
  float xResolution = 0, yResolution = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  const float perInch = unit == RESUNIT_CENTIMETER ? 2.54f : 1.0f;
  auto dpi = [&](float value) {
    const float inch = value * perInch;
    return unit != RESUNIT_NONE && inch >= 1.0f && inch <= 65535.0f ? static_cast<int>(std::lround(inch)) : kDefaultDpi;
  };
  const int xDpi = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xResolution) ? dpi(xResolution) : kDefaultDpi;
  const int yDpi = TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &yResolution) ? dpi(yResolution) : kDefaultDpi;
  char message[1024] = {};
  if (!SizeAllowed(width, height) || !TIFFRGBAImageOK(tiff, message)) {
    TIFFClose(tiff);
    return Fail(error, "TIFF file cannot be read");
  }
  std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
  int read = TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1);
  TIFFClose(tiff);
  if (!read) return Fail(error, "TIFF file cannot be read");
  Image out;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.depth = bits * samples >= 24 ? 24 : bits * samples;
  out.xDpi = xDpi;
  out.yDpi = yDpi;
  out.rgb.resize(raster.size() * 3);
  for (size_t i = 0; i < raster.size(); ++i) {
    out.rgb[i * 3] = static_cast<uint8_t>(TIFFGetR(raster[i]));
    out.rgb[i * 3 + 1] = static_cast<uint8_t>(TIFFGetG(raster[i]));
    out.rgb[i * 3 + 2] = static_cast<uint8_t>(TIFFGetB(raster[i]));
  }
  *image = std::move(out);
  return true;
}

// Uncompressed (1 bit for a black and white page, else 24) or G4 (always 1 bit).
bool EncodeTiff(const Image& image, bool g4, std::vector<uint8_t>* out, std::string* error) {
  out->clear();
  MemoryFile file{out, nullptr, 0};
  TIFF* tiff = OpenTiff(&file, "w");
  if (tiff == nullptr) return Fail(error, "TIFF file cannot be written");
  const bool mono = g4 || image.depth == 1;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, mono ? 1 : 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, mono ? 1 : 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, mono ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, g4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(image.height));
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<double>(StatedDpi(image.xDpi)));
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<double>(StatedDpi(image.yDpi)));
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  const size_t stride = mono ? (static_cast<size_t>(image.width) + 7) / 8 : static_cast<size_t>(image.width) * 3;
  std::vector<uint8_t> row(stride);
  bool ok = true;
  for (int y = 0; y < image.height && ok; ++y) {
    const uint8_t* src = image.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 3;
    if (mono) {
      std::fill(row.begin(), row.end(), 0);
      for (int x = 0; x < image.width; ++x)
        if (IsBlack(src + static_cast<size_t>(x) * 3)) row[static_cast<size_t>(x) / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    } else {
      std::memcpy(row.data(), src, stride);
    }
    ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  ok = ok && TIFFWriteDirectory(tiff);
  TIFFClose(tiff);
  return ok ? true : Fail(error, "TIFF file cannot be written");
}

// ---- JPEG

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool corrupt;  // libjpeg warned of damaged data (it goes on with made-up pixels)
};

void JpegExit(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, error->message);
  std::longjmp(error->jump, 1);
}

void JpegWarning(j_common_ptr info, int level) {
  if (level < 0) reinterpret_cast<JpegError*>(info->err)->corrupt = true;
}

// No object with a destructor lives between setjmp and the calls that may jump back to it.
bool DecodeJpeg(const uint8_t* data, size_t size, Image* image, std::string* error) {
  jpeg_decompress_struct info{};
  JpegError jerr{};
  info.err = jpeg_std_error(&jerr.manager);
  jerr.manager.error_exit = JpegExit;
  jerr.manager.emit_message = JpegWarning;
  image->rgb.clear();
  if (setjmp(jerr.jump)) {
    jpeg_destroy_decompress(&info);
    image->rgb.clear();
    return Fail(error, std::string("JPEG file cannot be read: ") + jerr.message);
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  if (!SizeAllowed(info.output_width, info.output_height) || info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return Fail(error, "JPEG file cannot be read");
  }
  image->width = static_cast<int>(info.output_width);
  image->height = static_cast<int>(info.output_height);
  image->depth = info.num_components == 1 ? 8 : 24;
  image->rgb.resize(static_cast<size_t>(info.output_width) * info.output_height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image->rgb.data() + static_cast<size_t>(info.output_scanline) * info.output_width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (jerr.corrupt) {
    image->rgb.clear();
    return Fail(error, "JPEG file damaged or truncated");
  }
  return true;
}

bool EncodeJpeg(const Image& image, std::vector<uint8_t>* out, std::string* error) {
  jpeg_compress_struct info{};
  JpegError jerr{};
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  info.err = jpeg_std_error(&jerr.manager);
  jerr.manager.error_exit = JpegExit;
  if (setjmp(jerr.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return Fail(error, std::string("JPEG file cannot be written: ") + jerr.message);
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &length);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  info.density_unit = 1;
  info.X_density = static_cast<UINT16>(std::min(StatedDpi(image.xDpi), 65535));
  info.Y_density = static_cast<UINT16>(std::min(StatedDpi(image.yDpi), 65535));
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(image.rgb.data()) + static_cast<size_t>(info.next_scanline) * info.image_width * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  out->assign(buffer, buffer + length);
  std::free(buffer);
  return true;
}

}  // namespace

Image BlankImage(int width, int height, int depth) {
  Image image;
  image.width = width;
  image.height = height;
  image.depth = depth;
  image.rgb.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 255);
  return image;
}

Image Rotate(const Image& image, int quarterTurns) {
  const int turns = ((quarterTurns % 4) + 4) % 4;
  if (turns == 0) return image;
  const bool across = turns % 2 == 1;
  Image out = BlankImage(across ? image.height : image.width, across ? image.width : image.height, image.depth);
  out.xDpi = across ? image.yDpi : image.xDpi;
  out.yDpi = across ? image.xDpi : image.yDpi;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      int tx = x, ty = y;
      if (turns == 1) {
        tx = image.height - 1 - y;
        ty = x;
      } else if (turns == 2) {
        tx = image.width - 1 - x;
        ty = image.height - 1 - y;
      } else {
        tx = y;
        ty = image.width - 1 - x;
      }
      std::memcpy(out.rgb.data() + (static_cast<size_t>(ty) * static_cast<size_t>(out.width) + static_cast<size_t>(tx)) * 3,
                  image.rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3, 3);
    }
  return out;
}

bool Cut(const Image& image, int left, int top, int width, int height, Image* out) {
  const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{left} + width, image.width);
  const int64_t y1 = std::min<int64_t>(int64_t{top} + height, image.height);
  if (x1 <= x0 || y1 <= y0) return false;
  Image part = BlankImage(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), image.depth);
  part.xDpi = image.xDpi;
  part.yDpi = image.yDpi;
  for (int64_t y = y0; y < y1; ++y)
    std::memcpy(part.rgb.data() + static_cast<size_t>(y - y0) * static_cast<size_t>(part.width) * 3,
                image.rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x0)) * 3,
                static_cast<size_t>(part.width) * 3);
  *out = std::move(part);
  return true;
}

bool DecodeImage(const uint8_t* data, size_t size, Image* image, std::string* error) {
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return DecodeBmpImage(data, size, image, error);
  if (size >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                    (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42)))
    return DecodeTiff(data, size, image, error);
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return DecodeJpeg(data, size, image, error);
  if (size >= 1 && data[0] == 0x0A) return DecodePcx(data, size, image, error);
  return Fail(error, "not an image file of a known kind");
}

bool ReadImageFile(const std::string& path, Image* image, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeImage(bytes.data(), bytes.size(), image, error);
}

bool EncodeImage(const Image& image, int compression, std::vector<uint8_t>* out, std::string* error) {
  if (image.width <= 0 || image.height <= 0 || image.rgb.size() != PixelCount(image) * 3)
    return Fail(error, "no picture to write");
  switch (compression) {
    case kCompressionBmp:
      EncodeBmp(image, out);
      return true;
    case kCompressionNone:
      return EncodeTiff(image, false, out, error);
    case kCompressionG4:
      return EncodeTiff(image, true, out, error);
    case kCompressionJpeg:
      return EncodeJpeg(image, out, error);
    default:
      return Fail(error, "unknown compression " + std::to_string(compression));
  }
}

bool WriteImageFile(const std::string& path, const Image& image, int compression, std::string* error) {
  std::vector<uint8_t> bytes;
  return EncodeImage(image, compression, &bytes, error) && WriteEncodedFile(path, bytes, error);
}

bool WriteEncodedFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      return Fail(error, "cannot write " + path);
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return Fail(error, "cannot write " + path);
  }
  return true;
}

}  // namespace lumicore
