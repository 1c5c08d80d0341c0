// Group 4 strips wrapped in TIFF files for the readers of the tests.
#include "testsupport/g4.h"

#include <tiffio.h>

namespace pelmo::test {

bool WriteGroup4Tiff(const std::filesystem::path& file, std::span<const uint8_t> strip, uint32_t width, uint32_t lines) {
  TIFF* tiff = TIFFOpen(file.c_str(), "w");
  if (tiff == nullptr) return false;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, lines);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, lines);
  const bool written =
      TIFFWriteRawStrip(tiff, 0, const_cast<uint8_t*>(strip.data()), static_cast<tmsize_t>(strip.size())) >= 0;
  TIFFClose(tiff);
  return written;
}

}  // namespace pelmo::test
