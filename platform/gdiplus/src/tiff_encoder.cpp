// GdipSaveImageToStream with the TIFF encoder: libtiff writes the file through the stream.
#include <tiffio.h>

#include <cstdarg>
#include <cstring>
#include <vector>

#include "internal.h"

namespace {

// The stream as libtiff's client I/O; offsets are relative to where the TIFF starts.
struct StreamFile {
  IStream* stream;
  uint64_t base;
  bool failed;  // a stream call failed
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* file = static_cast<StreamFile*>(handle);
  ULONG read = 0;
  if (size < 0 || size > static_cast<tmsize_t>(UINT32_MAX) ||
      FAILED(file->stream->Read(buffer, static_cast<ULONG>(size), &read))) {
    file->failed = true;
    return -1;
  }
  return static_cast<tmsize_t>(read);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size) {
  auto* file = static_cast<StreamFile*>(handle);
  ULONG written = 0;
  if (size < 0 || size > static_cast<tmsize_t>(UINT32_MAX) ||
      FAILED(file->stream->Write(buffer, static_cast<ULONG>(size), &written)) || written != size) {
    file->failed = true;
    return -1;
  }
  return size;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<StreamFile*>(handle);
  LARGE_INTEGER move;
  DWORD origin = STREAM_SEEK_SET;
  move.QuadPart = static_cast<LONGLONG>(offset);
  if (whence == SEEK_SET) {
    move.QuadPart = static_cast<LONGLONG>(file->base + offset);
  } else if (whence == SEEK_CUR) {
    origin = STREAM_SEEK_CUR;
  } else {
    origin = STREAM_SEEK_END;
  }
  ULARGE_INTEGER position{};
  if (FAILED(file->stream->Seek(move, origin, &position)) || position.QuadPart < file->base) {
    file->failed = true;
    return static_cast<toff_t>(-1);
  }
  return position.QuadPart - file->base;
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t handle) {
  auto* file = static_cast<StreamFile*>(handle);
  STATSTG stat{};
  if (FAILED(file->stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart < file->base) {
    file->failed = true;
    return 0;
  }
  return stat.cbSize.QuadPart - file->base;
}

int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's messages for this file are dropped; the status code says what went wrong.
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The libtiff compression for the encoder's compression parameter; 0 when it is not one.
uint16_t CompressionFor(const EncoderParameters* params, GpStatus* status) {
  *status = Ok;
  uint16_t compression = COMPRESSION_LZW;  // the encoder's default
  if (params == nullptr) return compression;
  for (UINT i = 0; i < params->Count; ++i) {
    const EncoderParameter& p = params->Parameter[i];
    if (!(p.Guid == EncoderCompression) || p.NumberOfValues != 1 || p.Type != EncoderParameterValueTypeLong ||
        p.Value == nullptr) {
      *status = InvalidParameter;
      return 0;
    }
    switch (*static_cast<const ULONG*>(p.Value)) {
      case EncoderValueCompressionLZW: compression = COMPRESSION_LZW; break;
      case EncoderValueCompressionCCITT3: compression = COMPRESSION_CCITTFAX3; break;
      case EncoderValueCompressionCCITT4: compression = COMPRESSION_CCITTFAX4; break;
      case EncoderValueCompressionRle: compression = COMPRESSION_CCITTRLE; break;
      case EncoderValueCompressionNone: compression = COMPRESSION_NONE; break;
      default: *status = InvalidParameter; return 0;
    }
  }
  return compression;
}

// One strip with all rows, written right after the header; libtiff puts the directory after it.
bool WriteTiff(TIFF* tiff, const gdiplus::BilevelBitmap& bitmap, uint16_t compression) {
  uint32_t width = static_cast<uint32_t>(bitmap.width);
  uint32_t height = static_cast<uint32_t>(bitmap.height);
  // Palette index 0 is black. The fax compressions keep the fax convention, white 0 and black 1,
  // as every reader of a bare CCITT strip takes it: their rows go out inverted, min-is-white.
  const bool fax = compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4 ||
                   compression == COMPRESSION_CCITTRLE;
  bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width) && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height) &&
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1) && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) &&
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression) &&
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, fax ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK) &&
            TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) &&
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  if (!ok) return false;
  // Row by row through one row of scratch (libtiff may change the row it is given, and the
  // bitmap's bits are the caller's): the strip comes out the same as from a copy of the whole
  // page, without that copy.
  size_t rowBytes = (size_t{width} + 7) / 8;
  std::vector<BYTE> row(rowBytes);
  for (uint32_t y = 0; y < height; ++y) {
    std::memcpy(row.data(), bitmap.Row(static_cast<INT>(y)), rowBytes);
    if (fax)
      for (BYTE& b : row) b = static_cast<BYTE>(~b);
    if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0) return false;
  }
  return TIFFWriteDirectory(tiff) != 0;
}

}  // namespace

GpStatus WINAPI GdipSaveImageToStream(GpImage* image, IStream* stream, const CLSID* clsidEncoder,
                                      const EncoderParameters* encoderParams) {
  if (!gdiplus::Started()) return GdiplusNotInitialized;
  if (image == nullptr || stream == nullptr || clsidEncoder == nullptr) return InvalidParameter;
  if (!(*clsidEncoder == CLSID_TiffEncoder)) return UnknownImageFormat;
  auto* bitmap = dynamic_cast<gdiplus::BilevelBitmap*>(image);
  if (bitmap == nullptr) return InvalidParameter;
  GpStatus status;
  uint16_t compression = CompressionFor(encoderParams, &status);
  if (status != Ok) return status;

  StreamFile file{stream, 0, false};
  ULARGE_INTEGER start{};
  LARGE_INTEGER none{};
  if (FAILED(stream->Seek(none, STREAM_SEEK_CUR, &start))) return Win32Error;
  file.base = start.QuadPart;

  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return OutOfMemory;
  TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
  TIFF* tiff = TIFFClientOpenExt("stream", "wl", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                 UnmapProc, options);
  TIFFOpenOptionsFree(options);
  if (tiff == nullptr) return file.failed ? Win32Error : OutOfMemory;
  bool written = false;
  try {
    written = WriteTiff(tiff, *bitmap, compression);
  } catch (const std::bad_alloc&) {
    TIFFCleanup(tiff);
    return OutOfMemory;
  }
  TIFFClose(tiff);
  if (file.failed) return Win32Error;
  return written ? Ok : GenericError;
}
