// The GDI+ flat interface as far as the system uses it: start-up and shut-down, 1-bit bitmaps
// over the caller's bits, the list of image encoders, and saving a bitmap as TIFF into a stream
// (over libtiff, whose CCITT codecs write the compressed strips).
#pragma once

#include "com/stream.h"
#include "win32/types.h"

enum GpStatus : int32_t {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
};

enum DebugEventLevel { DebugEventLevelFatal, DebugEventLevelWarning };
using DebugEventProc = void(WINAPI*)(DebugEventLevel level, CHAR* message);
using NotificationHookProc = GpStatus(WINAPI*)(ULONG_PTR* token);
using NotificationUnhookProc = void(WINAPI*)(ULONG_PTR token);

struct GdiplusStartupInput {
  UINT GdiplusVersion = 1;
  DebugEventProc DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
  NotificationHookProc NotificationHook;
  NotificationUnhookProc NotificationUnhook;
};

// Version 1 (and 2) are known. With SuppressBackgroundThread the output record is required.
GpStatus WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void WINAPI GdiplusShutdown(ULONG_PTR token);

using PixelFormat = INT;
#define PixelFormatIndexed 0x00010000
#define PixelFormatGDI 0x00020000
#define PixelFormat1bppIndexed (1 | (1 << 8) | PixelFormatIndexed | PixelFormatGDI)

// Opaque image objects; a bitmap is an image, so GdipDisposeImage takes either.
struct GpImage {
  virtual ~GpImage() = default;

 protected:
  GpImage() = default;
};
struct GpBitmap : GpImage {
 protected:
  GpBitmap() = default;
};

// A bitmap over the caller's bits (kept by the caller until the bitmap is disposed), or over
// zero-filled bits of its own when scan0 is null. Only PixelFormat1bppIndexed is offered; its
// palette is index 0 black, index 1 white. The stride is a multiple of 4 and may be negative
// (rows bottom-up).
GpStatus WINAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                          GpBitmap** bitmap);
GpStatus WINAPI GdipDisposeImage(GpImage* image);

// Image encoders.
struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const WCHAR* CodecName;
  const WCHAR* DllName;
  const WCHAR* FormatDescription;
  const WCHAR* FilenameExtension;
  const WCHAR* MimeType;
  DWORD Flags;
  DWORD Version;
  DWORD SigCount;
  DWORD SigSize;
  const BYTE* SigPattern;
  const BYTE* SigMask;
};
static_assert(sizeof(ImageCodecInfo) == 104);
static_assert(offsetof(ImageCodecInfo, MimeType) == 64);

#define ImageCodecFlagsEncoder 0x00000001u
#define ImageCodecFlagsDecoder 0x00000002u
#define ImageCodecFlagsSupportBitmap 0x00000004u
#define ImageCodecFlagsBuiltin 0x00010000u

// The count of encoders and the bytes GdipGetImageEncoders needs for them and their texts.
GpStatus WINAPI GdipGetImageEncodersSize(UINT* numEncoders, UINT* size);
// Fills `encoders` (numEncoders and size exactly as GdipGetImageEncodersSize told).
GpStatus WINAPI GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);

// {557CF405-1A04-11D3-9A73-0000F81EF32E}
inline constexpr CLSID CLSID_TiffEncoder = {0x557CF405, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
// {B96B3CB1-0728-11D3-9D7B-0000F81EF32E}
inline constexpr GUID ImageFormatTIFF = {0xB96B3CB1, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
// {E09D739D-CCD4-44EE-8EBA-3FBF8BE4FC58}
inline constexpr GUID EncoderCompression = {0xE09D739D, 0xCCD4, 0x44EE, {0x8E, 0xBA, 0x3F, 0xBF, 0x8B, 0xE4, 0xFC, 0x58}};

enum EncoderParameterValueType {
  EncoderParameterValueTypeByte = 1,
  EncoderParameterValueTypeASCII = 2,
  EncoderParameterValueTypeShort = 3,
  EncoderParameterValueTypeLong = 4,
  EncoderParameterValueTypeRational = 5,
  EncoderParameterValueTypeLongRange = 6,
  EncoderParameterValueTypeUndefined = 7,
  EncoderParameterValueTypeRationalRange = 8,
};

enum EncoderValue {
  EncoderValueColorTypeCMYK = 0,
  EncoderValueColorTypeYCCK = 1,
  EncoderValueCompressionLZW = 2,
  EncoderValueCompressionCCITT3 = 3,
  EncoderValueCompressionCCITT4 = 4,
  EncoderValueCompressionRle = 5,
  EncoderValueCompressionNone = 6,
};

struct EncoderParameter {
  GUID Guid;
  ULONG NumberOfValues;
  ULONG Type;  // EncoderParameterValueType
  void* Value;
};
static_assert(sizeof(EncoderParameter) == 32);
struct EncoderParameters {
  UINT Count;
  EncoderParameter Parameter[1];
};
static_assert(offsetof(EncoderParameters, Parameter) == 8);

// Writes the image as a TIFF file into the stream, starting at its current position: header,
// the one strip, then the directory. The TIFF encoder takes EncoderCompression (one long value:
// LZW, the default, CCITT3, CCITT4, Rle or None). A stream that fails gives Win32Error.
GpStatus WINAPI GdipSaveImageToStream(GpImage* image, IStream* stream, const CLSID* clsidEncoder,
                                      const EncoderParameters* encoderParams);

// The C++ interface's names for the same calls.
namespace Gdiplus {
using Status = ::GpStatus;
using ::EncoderParameter;
using ::EncoderParameters;
using ::GdiplusShutdown;
using ::GdiplusStartup;
using ::GdiplusStartupInput;
using ::GdiplusStartupOutput;
using ::ImageCodecInfo;
inline Status GetImageEncodersSize(UINT* numEncoders, UINT* size) { return GdipGetImageEncodersSize(numEncoders, size); }
inline Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders) {
  return GdipGetImageEncoders(numEncoders, size, encoders);
}
}  // namespace Gdiplus
