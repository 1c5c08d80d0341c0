// The page codecs: the scanner's JPEG decoded by the JPEG decode wrapper, to a DIB or row by
// row as its pieces go out, and raw bilevel rows encoded as CCITT group 4 by the GDI+ TIFF
// encoder, whose single strip (between the TIFF header and the first directory) is the page the
// client gets.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "JpegDecode.h"
#include "Pelmo4700Driver.h"
#include "com/combase.h"
#include "com/stream.h"
#include "gdiplus/gdiplus.h"
#include "win32/memory.h"

namespace {

constexpr DWORD kTiffHeaderSize = 8;

// The class id of the encoder for a MIME type.
bool FindEncoder(const char16_t* mime, CLSID* clsid) {
  UINT count = 0, bytes = 0;
  if (GdipGetImageEncodersSize(&count, &bytes) != Ok || count == 0 || bytes < count * sizeof(ImageCodecInfo))
    return false;
  std::unique_ptr<BYTE[]> list(new (std::nothrow) BYTE[bytes]);
  if (!list) return false;
  auto* codecs = reinterpret_cast<ImageCodecInfo*>(list.get());
  if (GdipGetImageEncoders(count, bytes, codecs) != Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType && std::u16string_view(codecs[i].MimeType) == mime) {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

// What one encoding holds, released on every exit.
struct EncodeResources {
  GpBitmap* bitmap = nullptr;
  bool comInitialized = false;
  IStream* stream = nullptr;
  ~EncodeResources() {
    if (stream) stream->Release();
    if (comInitialized) CoUninitialize();
    if (bitmap) GdipDisposeImage(bitmap);
  }
};

uint32_t TiffWord32(const BYTE* p, bool bigEndian) {
  return bigEndian ? (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]
                   : Escape::Load<uint32_t>(p);
}

}  // namespace

HRESULT CPelmo4700_STIWIA_Driver::StartGdiplus() {
  if (m_GdiplusToken) return S_OK;
  GdiplusStartupInput input;
  input.GdiplusVersion = 1;
  ULONG_PTR token = 0;
  if (GdiplusStartup(&token, &input, nullptr) != Ok) return E_OUTOFMEMORY;
  m_GdiplusToken = token;
  return S_OK;
}

HRESULT CPelmo4700_STIWIA_Driver::EncodeG4(const BYTE* bits, DWORD bitsSize, DWORD pixels, DWORD lines, HGLOBAL* out,
                                           DWORD* count) {
  if (!out || !count) return E_INVALIDARG;
  *out = nullptr;
  *count = 0;
  if (FAILED(StartGdiplus())) return E_OUTOFMEMORY;
  const uint64_t stride = (uint64_t{pixels} + 31) / 32 * 4;
  // The bitmap reads `lines` rows of `stride` bytes: all of them must be there.
  if (!bits || pixels == 0 || lines == 0 || stride * lines > bitsSize || stride > INT32_MAX || lines > INT32_MAX)
    return E_INVALIDARG;

  EncodeResources r;
  if (GdipCreateBitmapFromScan0(static_cast<INT>(pixels), static_cast<INT>(lines), static_cast<INT>(stride),
                                PixelFormat1bppIndexed, const_cast<BYTE*>(bits), &r.bitmap) != Ok)
    return E_OUTOFMEMORY;
  CLSID tiff{};
  if (!FindEncoder(u"image/tiff", &tiff)) return E_UNEXPECTED;
  ULONG ccitt4 = EncoderValueCompressionCCITT4;
  EncoderParameters params{1, {{EncoderCompression, 1, EncoderParameterValueTypeLong, &ccitt4}}};
  HRESULT co = CoInitialize(nullptr);
  if (co != S_OK && co != S_FALSE) return E_UNEXPECTED;
  r.comInitialized = true;
  // The encoder writes into a temporary stream in memory.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &r.stream))) return E_OUTOFMEMORY;
  if (GdipSaveImageToStream(r.bitmap, r.stream, &tiff, &params) != Ok) return E_OUTOFMEMORY;

  STATSTG stat{};
  if (FAILED(r.stream->Stat(&stat, STATFLAG_NONAME))) return E_OUTOFMEMORY;
  LARGE_INTEGER start{};
  if (FAILED(r.stream->Seek(start, STREAM_SEEK_SET, nullptr))) return E_OUTOFMEMORY;
  BYTE header[kTiffHeaderSize];
  ULONG read = 0;
  if (FAILED(r.stream->Read(header, sizeof header, &read)) || read != sizeof header) return E_OUTOFMEMORY;
  // The strip lies between the header and the first directory.
  const uint64_t directory = TiffWord32(header + 4, header[0] == 'M');
  if (directory > stat.cbSize.QuadPart || directory <= kTiffHeaderSize) return E_OUTOFMEMORY;
  const DWORD stripBytes = static_cast<DWORD>(directory - kTiffHeaderSize);
  HGLOBAL strip = GlobalAlloc(GMEM_MOVEABLE, stripBytes);
  auto* p = strip ? static_cast<BYTE*>(GlobalLock(strip)) : nullptr;
  if (!p) {
    if (strip) GlobalFree(strip);
    return E_OUTOFMEMORY;
  }
  const bool complete = SUCCEEDED(r.stream->Read(p, stripBytes, &read)) && read == stripBytes;
  GlobalUnlock(strip);
  if (!complete) {
    GlobalFree(strip);
    return E_OUTOFMEMORY;
  }
  *out = strip;
  *count = stripBytes;
  return S_OK;
}

JpegDecodeOptions CPelmo4700_STIWIA_Driver::DecodeOptions(bool colour) const {
  const BYTE flags = m_Settings.HasBlock() ? m_Settings.Head().flags : 0;
  JpegDecodeOptions options{};
  options.flags = JPEG_OPTION_COLOR_SPACE | JPEG_OPTION_ROW_ORDER;
  options.outColorSpace = colour ? JCS_RGB : JCS_GRAYSCALE;
  options.flipRows = (flags & kDecodeTopDown) ? 0 : 1;       // rows bottom-up unless bit 0 asks top-down
  options.exchangeRedBlue = (flags & kDecodeBlueGreenRed) ? 1 : 0;  // blue, green, red when bit 1 asks
  return options;
}

bool CPelmo4700_STIWIA_Driver::DecodeJpegPage(HGLOBAL jpeg, HGLOBAL* dib, char* errorText, bool colour) {
  if (!dib) return false;
  *dib = nullptr;
  const JpegDecodeOptions options = DecodeOptions(colour);
  char message[512] = {};
  if (DecodeJpegMemoryToDib(jpeg, dib, &options, nullptr, nullptr, message)) return true;
  if (errorText) std::memcpy(errorText, message, sizeof message);
  *dib = nullptr;
  return false;
}

HRESULT CPelmo4700_STIWIA_Driver::HoldJpegRows(HGLOBAL jpeg, bool colour, HRESULT hr) {
  const JpegDecodeOptions options = DecodeOptions(colour);
  JpegRowLayout layout{};
  JpegRowReader* rows = OpenJpegRowReader(jpeg, &options, &layout, nullptr);
  if (!rows) {
    GlobalFree(jpeg);
    return E_UNEXPECTED;
  }
  // The page's rows are counted in 32 bits, as a held bitmap's are.
  const uint64_t bytes = uint64_t{layout.stride} * layout.height;
  bool room = bytes <= UINT32_MAX && layout.stride > 0;
  if (room) {
    try {
      m_CutRow.assign(layout.stride, 0);
    } catch (const std::bad_alloc&) {
      room = false;
    }
  }
  if (!room) {
    CloseJpegRowReader(rows);
    GlobalFree(jpeg);
    return E_OUTOFMEMORY;
  }
  DropHeldPage();
  m_PageJpeg = jpeg;
  m_PageRows = rows;
  m_RowStride = layout.stride;
  m_HeldLength = static_cast<DWORD>(bytes);
  m_DeliveryPosition = 0;
  // The header tells the client the size it gets.
  m_ImageHeader.pixelsPerLine = m_ImageHeader.pixelsPerLine2 = static_cast<uint16_t>(layout.width);
  m_ImageHeader.lines = m_ImageHeader.lines2 = static_cast<uint16_t>(layout.height);
  return hr;
}

HRESULT CPelmo4700_STIWIA_Driver::DecodeHeldBytes(BYTE* to, DWORD n) {
  // Whole rows are decoded straight into the client's buffer; a row cut by the piece's start or
  // end is decoded once into the cut row and handed out from there.
  const DWORD stride = m_RowStride;
  DWORD position = m_DeliveryPosition;
  while (n > 0) {
    const DWORD offset = position % stride;
    DWORD k = 0;
    if (offset == 0 && n >= stride) {
      const DWORD rows = n / stride;
      if (!ReadJpegRows(m_PageRows, to, rows, nullptr)) return E_UNEXPECTED;
      k = rows * stride;
    } else {
      if (offset == 0 && !ReadJpegRows(m_PageRows, m_CutRow.data(), 1, nullptr)) return E_UNEXPECTED;
      k = std::min(n, stride - offset);
      std::memcpy(to, m_CutRow.data() + offset, k);
    }
    to += k;
    position += k;
    n -= k;
  }
  return S_OK;
}
