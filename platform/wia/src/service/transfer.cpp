// The transfer side of the service functions: image information with the bitmap header, the end
// of a page, and the page buffer written to the transfer's file.
#include <cstring>

#include "service_internal.h"
#include "wia/properties.h"
#include "wia_functions.h"
#include "win32/errors.h"
#include "win32/files.h"

namespace wia::detail {

namespace {

void putWord(BYTE* p, uint16_t v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
void putLong(BYTE* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Palette entries of a bitmap of this depth: black and white, or grey ramps.
LONG paletteEntries(LONG depth) { return depth == 1 ? 2 : depth == 4 ? 16 : depth == 8 ? 256 : 0; }

// The file header (when `file`), the information header and the palette of a bottom-up bitmap.
void writeBitmapHeader(BYTE* out, bool file, const MINIDRV_TRANSFER_CONTEXT& t) {
  LONG entries = paletteEntries(t.lDepth);
  if (file) {
    out[0] = 'B';
    out[1] = 'M';
    putLong(out + 2, static_cast<uint32_t>(t.lItemSize));
    putLong(out + 6, 0);
    putLong(out + 10, static_cast<uint32_t>(t.lHeaderSize));
    out += 14;
  }
  std::memset(out, 0, 40);
  putLong(out, 40);
  putLong(out + 4, static_cast<uint32_t>(t.lWidthInPixels));
  putLong(out + 8, static_cast<uint32_t>(t.lLines));
  putWord(out + 12, 1);
  putWord(out + 14, static_cast<uint16_t>(t.lDepth));
  putLong(out + 20, static_cast<uint32_t>(t.lImageSize));
  putLong(out + 32, static_cast<uint32_t>(entries));
  BYTE* palette = out + 40;
  for (LONG i = 0; i < entries; ++i) {
    BYTE level = static_cast<BYTE>(entries == 2 ? i * 255 : entries == 16 ? i * 17 : i);
    palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = level;
    palette[4 * i + 3] = 0;
  }
}

}  // namespace

HRESULT GetImageInformation(BYTE* context, LONG flags, PMINIDRV_TRANSFER_CONTEXT t) {
  if (!t) return E_INVALIDARG;
  Guard g(ServiceLock());
  Item* item = ItemFromContext(context);
  if (!item) return E_INVALIDARG;
  PropertyStore& props = item->state().props;
  auto readLong = [&](PROPID id, LONG* out) {
    const Property* p = props.Find(id);
    return p && AsLong(p->current.get(), out);
  };
  LONG depth = 0, xres = 0, yres = 0, width = 0, lines = 0, compression = 0;
  if (!readLong(WIA_IPA_DEPTH, &depth) || !readLong(WIA_IPS_XRES, &xres) || !readLong(WIA_IPS_YRES, &yres) ||
      !readLong(WIA_IPA_PIXELS_PER_LINE, &width) || !readLong(WIA_IPA_NUMBER_OF_LINES, &lines))
    return E_INVALIDARG;
  readLong(WIA_IPA_COMPRESSION, &compression);
  if (flags & WIAS_INIT_CONTEXT) {
    const Property* format = props.Find(WIA_IPA_FORMAT);
    LONG tymed = 0;
    if (!format || format->current.get().vt != VT_CLSID || !format->current.get().puuid ||
        !readLong(WIA_IPA_TYMED, &tymed))
      return E_INVALIDARG;
    t->guidFormatID = *format->current.get().puuid;
    t->tymed = tymed;
  }
  if (depth <= 0 || depth > 64 || width < 0 || lines < 0) return E_INVALIDARG;
  int64_t rowBytes = (static_cast<int64_t>(width) * depth + 31) / 32 * 4;
  int64_t imageBytes = rowBytes * lines;
  bool file = t->guidFormatID == WiaImgFmt_BMP;
  bool bitmap = file || t->guidFormatID == WiaImgFmt_MEMORYBMP;
  int64_t headerBytes = bitmap ? (file ? 14 : 0) + 40 + 4 * paletteEntries(depth) : 0;
  if (imageBytes + headerBytes > 0x7FFFFFFF) return E_INVALIDARG;
  t->lDepth = depth;
  t->lXRes = xres;
  t->lYRes = yres;
  t->lWidthInPixels = width;
  t->lLines = lines;
  t->lCompression = compression;
  t->cbWidthInBytes = static_cast<LONG>(rowBytes);
  t->lImageSize = static_cast<LONG>(imageBytes);
  t->lHeaderSize = static_cast<LONG>(headerBytes);
  t->lItemSize = static_cast<LONG>(imageBytes + headerBytes);
  if (bitmap && t->pTransferBuffer && t->lBufferSize >= t->lHeaderSize) writeBitmapHeader(t->pTransferBuffer, file, *t);
  return S_OK;
}

HRESULT SendEndOfPage(BYTE* context, LONG pageCount, PMINIDRV_TRANSFER_CONTEXT t) {
  if (!t || !t->pIWiaMiniDrvCallBack) return E_INVALIDARG;
  {
    Guard g(ServiceLock());
    if (!ItemFromContext(context)) return E_INVALIDARG;
  }
  return t->pIWiaMiniDrvCallBack->MiniDrvCallback(IT_MSG_NEW_PAGE, IT_STATUS_TRANSFER_TO_CLIENT, 0, 0, 0, t,
                                                  pageCount);
}

HRESULT WritePageBufToFile(PMINIDRV_TRANSFER_CONTEXT t) {
  if (!t || !t->pTransferBuffer || t->lBufferSize <= 0 || t->lItemSize <= 0) return E_INVALIDARG;
  HANDLE file = reinterpret_cast<HANDLE>(t->hFile);
  if (!file || file == INVALID_HANDLE_VALUE) return E_INVALIDARG;
  DWORD bytes = static_cast<DWORD>(t->lItemSize < t->lBufferSize ? t->lItemSize : t->lBufferSize);
  DWORD written = 0;
  if (!WriteFile(file, t->pTransferBuffer, bytes, &written, nullptr)) return HRESULT_FROM_WIN32(GetLastError());
  return written == bytes ? S_OK : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
}

}  // namespace wia::detail
