// The controls' pages as image files: read (BMP, TIFF, JPEG, PCX) into one form of pixels, and
// written (BMP; TIFF uncompressed or G4; JPEG) in the compression the controls name by its code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lumicore {

// The compression codes of the controls' output formats.
inline constexpr int kCompressionG4 = 8;
inline constexpr int kCompressionNone = 16;  // TIFF, uncompressed
inline constexpr int kCompressionJpeg = 8192;
inline constexpr int kCompressionBmp = 16384;

// The resolution of a picture that states none.
inline constexpr int kDefaultDpi = 300;

// The largest picture read, in pixels; a larger header is refused before anything is allocated.
inline constexpr uint64_t kMaxImagePixels = uint64_t{1} << 26;

struct Image {
  int width = 0;
  int height = 0;
  int depth = 0;              // bits per pixel of the file read: 1, 4, 8 or 24
  std::vector<uint8_t> rgb;   // rows top-down, red, green and blue per pixel
  // Dots per inch across and down, as the files written state them: a scanned page's own, a TIFF
  // file's when it names them, else 300.
  int xDpi = kDefaultDpi;
  int yDpi = kDefaultDpi;
};

// An image of this size and depth, all white.
Image BlankImage(int width, int height, int depth);

// The image turned clockwise by this many quarter turns (0 to 3; others taken modulo 4).
Image Rotate(const Image& image, int quarterTurns);
// The part of the image in the rectangle (pixels), clipped to the image; false when nothing of
// the picture lies in it.
bool Cut(const Image& image, int left, int top, int width, int height, Image* out);

// Bytes of any supported kind made into an image; false with a message for anything else.
bool DecodeImage(const uint8_t* data, size_t size, Image* image, std::string* error);
bool DecodePcx(const uint8_t* data, size_t size, Image* image, std::string* error);
bool ReadImageFile(const std::string& path, Image* image, std::string* error);

// The image in the format of this compression code (a G4 page is black and white).
bool EncodeImage(const Image& image, int compression, std::vector<uint8_t>* out, std::string* error);
// Written whole to a temporary file first and renamed, so a failure leaves no partial file.
bool WriteImageFile(const std::string& path, const Image& image, int compression, std::string* error);
bool WriteEncodedFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace lumicore
