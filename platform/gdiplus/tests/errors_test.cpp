// GDI+ status codes for bad calls and failing streams.
#include <cstring>

#include "gdiplus_test_util.h"

using namespace gdiplustest;

namespace {

// A stream that accepts `budget` bytes and then fails every write (or every seek).
class FailingStream final : public IStream {
 public:
  FailingStream(ULONG budget, bool failSeek) : budget_(budget), failSeek_(failSeek) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Read(void*, ULONG, ULONG* read) override {
    if (read != nullptr) *read = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG size, ULONG* written) override {
    if (size > budget_) return STG_E_MEDIUMFULL;
    budget_ -= size;
    position_ += size;
    size_ = std::max(size_, position_);
    if (written != nullptr) *written = size;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* to) override {
    if (failSeek_ && !(origin == STREAM_SEEK_CUR && move.QuadPart == 0)) return STG_E_INVALIDFUNCTION;
    uint64_t base = origin == STREAM_SEEK_SET ? 0 : origin == STREAM_SEEK_CUR ? position_ : size_;
    position_ = base + static_cast<uint64_t>(move.QuadPart);
    if (to != nullptr) to->QuadPart = position_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    std::memset(stat, 0, sizeof(*stat));
    stat->cbSize.QuadPart = size_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  ULONG budget_;
  bool failSeek_;
  uint64_t position_ = 0;
  uint64_t size_ = 0;
};

TEST(GdiplusStartupCalls, CheckTheirArgumentsAndGuardEveryCall) {
  win32::ScopedSystemRoot root;
  ULONG_PTR token = 0;
  GdiplusStartupInput input;
  GdiplusStartupOutput output{};
  EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), InvalidParameter);
  EXPECT_EQ(GdiplusStartup(&token, nullptr, nullptr), InvalidParameter);
  input.GdiplusVersion = 3;
  EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), UnsupportedGdiplusVersion);
  input.GdiplusVersion = 1;
  input.SuppressBackgroundThread = TRUE;
  EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), InvalidParameter);
  // Before any start-up every call answers GdiplusNotInitialized.
  GpBitmap* bitmap = nullptr;
  UINT count = 0, size = 0;
  Bytes bits(4, 0);
  EXPECT_EQ(GdipCreateBitmapFromScan0(1, 1, 4, PixelFormat1bppIndexed, bits.data(), &bitmap), GdiplusNotInitialized);
  EXPECT_EQ(GdipGetImageEncodersSize(&count, &size), GdiplusNotInitialized);
  ASSERT_EQ(GdiplusStartup(&token, &input, &output), Ok);
  EXPECT_NE(token, 0u);
  ASSERT_NE(output.NotificationHook, nullptr);
  ULONG_PTR hookToken = 0;
  EXPECT_EQ(output.NotificationHook(&hookToken), Ok);
  output.NotificationUnhook(hookToken);
  EXPECT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
  GdiplusShutdown(token);
  EXPECT_EQ(GdipGetImageEncodersSize(&count, &size), GdiplusNotInitialized);
}

class GdiplusErrors : public GdiplusTest {};

TEST_F(GdiplusErrors, BitmapArguments) {
  Bytes bits(64 * 4, 0);
  struct Case {
    const char* name;
    INT width, height, stride;
    PixelFormat format;
    bool withBits;
    GpStatus expected;
  } cases[] = {
      {"zero width", 0, 4, 4, PixelFormat1bppIndexed, true, InvalidParameter},
      {"negative height", 8, -1, 4, PixelFormat1bppIndexed, true, InvalidParameter},
      {"stride not a multiple of 4", 8, 4, 3, PixelFormat1bppIndexed, true, InvalidParameter},
      {"stride shorter than a row", 64, 4, 4, PixelFormat1bppIndexed, true, InvalidParameter},
      {"24 bits per pixel", 8, 4, 24, 0x00021808, true, NotImplemented},
      {"too large", 0x7FFFFFF0, 0x7FFFFFF0, 0, PixelFormat1bppIndexed, false, ValueOverflow},
      {"fine", 32, 4, 4, PixelFormat1bppIndexed, true, Ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GpBitmap* bitmap = reinterpret_cast<GpBitmap*>(&bits);  // overwritten on every path
    EXPECT_EQ(GdipCreateBitmapFromScan0(c.width, c.height, c.stride, c.format, c.withBits ? bits.data() : nullptr,
                                        &bitmap),
              c.expected);
    if (c.expected == Ok) {
      ASSERT_NE(bitmap, nullptr);
      EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
    } else {
      EXPECT_EQ(bitmap, nullptr);
    }
  }
  EXPECT_EQ(GdipCreateBitmapFromScan0(8, 1, 4, PixelFormat1bppIndexed, bits.data(), nullptr), InvalidParameter);
  EXPECT_EQ(GdipDisposeImage(nullptr), InvalidParameter);
}

TEST_F(GdiplusErrors, SaveArgumentsAndParameters) {
  Bytes bits(4 * 4, 0xF0);
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromScan0(20, 4, 4, PixelFormat1bppIndexed, bits.data(), &bitmap), Ok);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  CLSID other = CLSID_TiffEncoder;
  other.Data1 ^= 1;
  EXPECT_EQ(GdipSaveImageToStream(nullptr, stream, &CLSID_TiffEncoder, nullptr), InvalidParameter);
  EXPECT_EQ(GdipSaveImageToStream(bitmap, nullptr, &CLSID_TiffEncoder, nullptr), InvalidParameter);
  EXPECT_EQ(GdipSaveImageToStream(bitmap, stream, nullptr, nullptr), InvalidParameter);
  EXPECT_EQ(GdipSaveImageToStream(bitmap, stream, &other, nullptr), UnknownImageFormat);

  ULONG ccitt4 = EncoderValueCompressionCCITT4;
  ULONG unknown = 99;
  EncoderParameter good{EncoderCompression, 1, EncoderParameterValueTypeLong, &ccitt4};
  struct Case {
    const char* name;
    EncoderParameter parameter;
  } cases[] = {
      {"other parameter", {ImageFormatTIFF, 1, EncoderParameterValueTypeLong, &ccitt4}},
      {"two values", {EncoderCompression, 2, EncoderParameterValueTypeLong, &ccitt4}},
      {"short type", {EncoderCompression, 1, EncoderParameterValueTypeShort, &ccitt4}},
      {"no value", {EncoderCompression, 1, EncoderParameterValueTypeLong, nullptr}},
      {"unknown compression", {EncoderCompression, 1, EncoderParameterValueTypeLong, &unknown}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EncoderParameters params{1, {c.parameter}};
    EXPECT_EQ(GdipSaveImageToStream(bitmap, stream, &CLSID_TiffEncoder, &params), InvalidParameter);
  }
  // Nothing was written by the refused calls.
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, 0u);
  EncoderParameters params{1, {good}};
  EXPECT_EQ(GdipSaveImageToStream(bitmap, stream, &CLSID_TiffEncoder, &params), Ok);
  stream->Release();
  GdipDisposeImage(bitmap);
}

TEST_F(GdiplusErrors, FailingStreamGivesWin32Error) {
  Bytes page = MakeBilevelPage(300, 200, 4);
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromScan0(300, 200, Stride(300), PixelFormat1bppIndexed, page.data(), &bitmap), Ok);
  ULONG ccitt4 = EncoderValueCompressionCCITT4;
  EncoderParameters params{1, {{EncoderCompression, 1, EncoderParameterValueTypeLong, &ccitt4}}};
  struct Case {
    const char* name;
    ULONG budget;
    bool failSeek;
  } cases[] = {{"no room at all", 0, false},
               {"room for the header only", 8, false},
               {"room for part of the strip", 100, false},
               {"seeks fail", 1u << 20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FailingStream stream(c.budget, c.failSeek);
    EXPECT_EQ(GdipSaveImageToStream(bitmap, &stream, &CLSID_TiffEncoder, &params), Win32Error);
  }
  GdipDisposeImage(bitmap);
}

}  // namespace
