// The encoder list: the TIFF encoder, the one this layer has.
#include <cstring>
#include <string>

#include "internal.h"

namespace {

const char16_t kCodecName[] = u"Built-in TIFF Codec";
const char16_t kFormat[] = u"TIFF";
const char16_t kExtensions[] = u"*.TIF;*.TIFF";
const char16_t kMime[] = u"image/tiff";
const char16_t* const kTexts[] = {kCodecName, kFormat, kExtensions, kMime};
constexpr UINT kTextBytes = sizeof(kCodecName) + sizeof(kFormat) + sizeof(kExtensions) + sizeof(kMime);
constexpr UINT kEncoderCount = 1;
constexpr UINT kListBytes = kEncoderCount * sizeof(ImageCodecInfo) + kTextBytes;

}  // namespace

GpStatus WINAPI GdipGetImageEncodersSize(UINT* numEncoders, UINT* size) {
  if (!gdiplus::Started()) return GdiplusNotInitialized;
  if (numEncoders == nullptr || size == nullptr) return InvalidParameter;
  *numEncoders = kEncoderCount;
  *size = kListBytes;
  return Ok;
}

GpStatus WINAPI GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders) {
  if (!gdiplus::Started()) return GdiplusNotInitialized;
  if (encoders == nullptr) return InvalidParameter;
  if (numEncoders != kEncoderCount || size != kListBytes) return GenericError;
  // The texts follow the records in the caller's buffer.
  auto* text = reinterpret_cast<WCHAR*>(encoders + kEncoderCount);
  const WCHAR* placed[4];
  for (int i = 0; i < 4; ++i) {
    size_t bytes = (std::char_traits<char16_t>::length(kTexts[i]) + 1) * sizeof(WCHAR);
    std::memcpy(text, kTexts[i], bytes);
    placed[i] = text;
    text += bytes / sizeof(WCHAR);
  }
  ImageCodecInfo& tiff = encoders[0];
  tiff.Clsid = CLSID_TiffEncoder;
  tiff.FormatID = ImageFormatTIFF;
  tiff.CodecName = placed[0];
  tiff.DllName = nullptr;
  tiff.FormatDescription = placed[1];
  tiff.FilenameExtension = placed[2];
  tiff.MimeType = placed[3];
  tiff.Flags = ImageCodecFlagsEncoder | ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin;
  tiff.Version = 1;
  tiff.SigCount = 0;
  tiff.SigSize = 0;
  tiff.SigPattern = nullptr;
  tiff.SigMask = nullptr;
  return Ok;
}
