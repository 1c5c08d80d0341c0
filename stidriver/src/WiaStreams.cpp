// The WIA 2.0 acquisition: one stream per page from the service, into which each page goes as a
// complete BMP file (file header, information header, palette, bottom-up rows), with a status
// message after every write.
#include <algorithm>
#include <cstring>
#include <new>

#include "DriverStatus.h"
#include "Pelmo4700Driver.h"
#include "WiaAcquisition.h"
#include "WiaHelpers.h"
#include "WiaMiniDriverCore.h"
#include "com/combase.h"
#include "wia/properties.h"
#include "wia/wias.h"
#include "win32/memory.h"

using Escape::Load;
using Escape::Store;

namespace {

constexpr BYTE kControlStopFeeding = 0x20;
constexpr BYTE kControlEndJob = 0x80;
constexpr DWORD kRawHeadSize = kBitmapFileHeaderSize + kBitmapInfoHeaderSize + 8;
constexpr DWORD kGreyPaletteSize = 1024;

void FillFileHeader(BYTE* head, uint64_t fileSize, DWORD pixelOffset) {
  head[0] = 'B';
  head[1] = 'M';
  Store<uint32_t>(head + 2, static_cast<uint32_t>(fileSize));
  Store<uint32_t>(head + 6, 0);
  Store<uint32_t>(head + 10, pixelOffset);
}

// Releases a COM object at the end of a scope.
template <class T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
};

}  // namespace

HRESULT CWiaAcquisition::AcquireWithStreams(BYTE* item, PMINIDRV_TRANSFER_CONTEXT t) {
  m_PagesDone = 0;
  m_BackSide = false;
  HRESULT hr = m_Core.TranslateItemSettings(item);
  if (hr != S_OK) return hr;
  m_Driver.AbandonSession();
  hr = m_Driver.StartScan();
  if (hr != S_OK) return hr;

  IWiaMiniDrvTransferCallback* callback = nullptr;
  hr = t->pIWiaMiniDrvCallBack ? t->pIWiaMiniDrvCallBack->QueryInterface(IID_IWiaMiniDrvTransferCallback,
                                                                        reinterpret_cast<void**>(&callback))
                               : E_NOINTERFACE;
  if (SUCCEEDED(hr) && callback) {
    const DWORD limit = static_cast<DWORD>(SheetCount());
    DWORD count = 0;
    for (;;) {
      hr = TransferPageToStream(item, t, callback);
      ++count;
      if (hr == WIA_STATUS_SKIP_ITEM) {
        if (count < limit) continue;
        hr = S_OK;
        break;
      }
      if (hr == S_FALSE) break;
      if (hr == DriverStatus::kEndOfMedia) {
        hr = S_OK;
        break;
      }
      if (FAILED(hr)) break;
      if (count >= limit) break;
    }
    callback->Release();
  } else if (SUCCEEDED(hr)) {
    hr = E_NOINTERFACE;
  }
  m_Driver.Device().ModeSelectControl(kControlStopFeeding);
  m_Driver.Device().ModeSelectControl(kControlEndJob);
  return hr;
}

HRESULT CWiaAcquisition::TransferPageToStream(BYTE* item, PMINIDRV_TRANSFER_CONTEXT,
                                              IWiaMiniDrvTransferCallback* callback) {
  CScopedBstr name, fullName;
  HRESULT hr = wiasReadPropStr(item, WIA_IPA_ITEM_NAME, name.out(), nullptr, TRUE);
  if (FAILED(hr)) return hr;
  hr = wiasReadPropStr(item, WIA_IPA_FULL_ITEM_NAME, fullName.out(), nullptr, TRUE);
  if (FAILED(hr)) return hr;
  if (!name.get() || !fullName.get()) return E_OUTOFMEMORY;

  Released<IStream> stream;
  hr = callback->GetNextStream(0, name.get(), fullName.get(), &stream.p);
  if (hr != S_OK) return hr;
  if (!stream.p) return E_POINTER;

  BYTE infoHeader[kBitmapInfoHeaderSize] = {};
  HGLOBAL page = nullptr;
  bool decoded = false;
  hr = AcquirePage(&page, infoHeader, &decoded);
  if (hr != S_OK) {
    if (page) GlobalFree(page);
    return hr;
  }
  return WriteBitmapToStream(stream.p, callback, page, decoded ? nullptr : infoHeader);
}

HRESULT CWiaAcquisition::AcquirePage(HGLOBAL* page, BYTE* infoHeader, bool* decoded) {
  *page = nullptr;
  *decoded = false;
  HGLOBAL block = nullptr;
  BYTE* bytes = nullptr;
  auto release = [&] {
    if (bytes) GlobalUnlock(block);
    if (block) GlobalFree(block);
    bytes = nullptr;
    block = nullptr;
  };
  HRESULT readHr = S_OK;
  try {
    HRESULT hr = StartPage();
    if (hr != S_OK) throw WiaFailure{hr};

    m_Driver.ClearImageHeader();
    DWORD count = 0;
    readHr = m_Driver.ReadPage(&block, &count, m_BackSide, 0);
    if (FAILED(readHr)) throw WiaFailure{readHr};
    // A read that ends without a page ends the acquisition.
    if (!block || count == 0) throw WiaFailure{readHr == S_OK ? DriverStatus::kEndOfMedia : readHr};

    uint64_t rowsSize = 0, width = 0, height = 0, bitsPerPixel = 0;
    BYTE* rows = nullptr;
    const BYTE composition = Composition();
    if (composition != 0) {
      *decoded = true;
      HGLOBAL dib = nullptr;
      char text[512] = {};
      const bool ok = m_Driver.DecodeJpegPage(block, &dib, text, composition == 5);
      GlobalFree(block);
      block = dib;
      if (!ok) throw WiaFailure{E_UNEXPECTED};
      bytes = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
      if (!bytes) throw WiaFailure{E_OUTOFMEMORY};
      const uint64_t blockSize = GlobalSize(block);
      if (blockSize < kBitmapInfoHeaderSize) throw WiaFailure{E_OUTOFMEMORY};
      bitsPerPixel = Load<uint16_t>(bytes + 14);
      const uint64_t palette = bitsPerPixel == 1 ? 8 : bitsPerPixel == 8 ? kGreyPaletteSize : 0;
      rowsSize = Load<uint32_t>(bytes + 20);
      if (blockSize < kBitmapInfoHeaderSize + palette + rowsSize) throw WiaFailure{E_OUTOFMEMORY};
      rows = bytes + kBitmapInfoHeaderSize + palette;
      width = static_cast<uint64_t>(std::max<int32_t>(Load<int32_t>(bytes + 4), 0));
      height = static_cast<uint64_t>(std::max<int32_t>(Load<int32_t>(bytes + 8), 0));
    } else {
      bytes = static_cast<BYTE*>(GlobalLock(block));
      if (!bytes) throw WiaFailure{E_OUTOFMEMORY};
      const Escape::ImageHeaderBlock& h = m_Driver.ImageHeader();
      rows = bytes;
      rowsSize = std::min<uint64_t>(count, GlobalSize(block));
      width = RawPageWidth(h);
      height = h.lines;
      bitsPerPixel = uint64_t{h.samplesPerPixel} * h.bitsPerSample;
    }
    const uint64_t rowBytes = BitmapRowBytes(width, bitsPerPixel);
    if (rowBytes == 0) throw WiaFailure{E_OUTOFMEMORY};
    // The bitmap holds only rows the page really has.
    height = std::min(height, rowsSize / rowBytes);
    if (composition == 0) {
      const Escape::ImageHeaderBlock& h = m_Driver.ImageHeader();
      std::memset(infoHeader, 0, kBitmapInfoHeaderSize);
      Store<uint32_t>(infoHeader, kBitmapInfoHeaderSize);
      Store<int32_t>(infoHeader + 4, static_cast<int32_t>(width));
      Store<int32_t>(infoHeader + 8, static_cast<int32_t>(height));
      Store<uint16_t>(infoHeader + 12, 1);
      Store<uint16_t>(infoHeader + 14, static_cast<uint16_t>(bitsPerPixel));
      Store<uint32_t>(infoHeader + 20, static_cast<uint32_t>(height * rowBytes));
      Store<int32_t>(infoHeader + 24, PixelsPerMetre(h.xResolution));
      Store<int32_t>(infoHeader + 28, PixelsPerMetre(h.yResolution));
    } else if (height * rowBytes < rowsSize) {
      // A decoded bitmap whose rows fall short of its image size: the file carries the rows.
      Store<int32_t>(bytes + 8, static_cast<int32_t>(height));
      Store<uint32_t>(bytes + 20, static_cast<uint32_t>(height * rowBytes));
    }

    if (readHr == S_OK && height > 1 && RowsTopDown(composition != 0)) {
      auto* temp = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<SIZE_T>(rowBytes)));
      if (!temp) throw WiaFailure{E_OUTOFMEMORY};
      ReverseRows(rows, height, rowBytes, temp);
      CoTaskMemFree(temp);
    }
    GlobalUnlock(block);
    bytes = nullptr;
    *page = block;
    block = nullptr;
    ToggleSide();
    ++m_PagesDone;
    return readHr;
  } catch (const WiaFailure& failure) {
    release();
    *decoded = false;
    return failure.hr == DriverStatus::kPaperEmpty && m_PagesDone != 0 ? DriverStatus::kEndOfMedia : failure.hr;
  } catch (const std::bad_alloc&) {
    release();
    return E_OUTOFMEMORY;
  }
}

HRESULT CWiaAcquisition::WriteBitmapToStream(IStream* stream, IWiaMiniDrvTransferCallback* callback, HGLOBAL page,
                                             const BYTE* infoHeader) {
  auto* status = static_cast<WiaTransferParams*>(CoTaskMemAlloc(sizeof(WiaTransferParams)));
  BYTE* bytes = status && page ? static_cast<BYTE*>(GlobalLock(page)) : nullptr;
  HRESULT hr = E_OUTOFMEMORY;
  if (bytes) {
    std::memset(status, 0, sizeof *status);
    const uint64_t blockSize = GlobalSize(page);
    BYTE head[kBitmapFileHeaderSize + kBitmapInfoHeaderSize + kGreyPaletteSize] = {};
    DWORD headSize = 0;
    const BYTE* pixels = nullptr;
    uint64_t imageSize = 0;
    if (infoHeader) {
      // Raw bilevel rows with a black and white palette.
      std::memcpy(head + kBitmapFileHeaderSize, infoHeader, kBitmapInfoHeaderSize);
      BYTE* palette = head + kBitmapFileHeaderSize + kBitmapInfoHeaderSize;
      std::memset(palette + 4, 0xFF, 3);
      headSize = kRawHeadSize;
      pixels = bytes;
      imageSize = std::min<uint64_t>(Load<uint32_t>(infoHeader + 20), blockSize);
    } else {
      // The decoded bitmap's own header, and its palette when it has 8 bits per pixel.
      const DWORD palette = blockSize >= kBitmapInfoHeaderSize && Load<uint16_t>(bytes + 14) == 8 ? kGreyPaletteSize : 0;
      headSize = kBitmapFileHeaderSize + kBitmapInfoHeaderSize + palette;
      const uint64_t front = kBitmapInfoHeaderSize + palette;
      if (blockSize >= front) {
        std::memcpy(head + kBitmapFileHeaderSize, bytes, front);
        pixels = bytes + front;
        imageSize = std::min<uint64_t>(Load<uint32_t>(bytes + 20), blockSize - front);
      } else {
        headSize = 0;
      }
    }
    if (headSize) {
      const uint64_t fileSize = headSize + imageSize;
      FillFileHeader(head, fileSize, headSize);
      m_StreamTotal = fileSize;
      hr = WriteStreamPiece(stream, status, callback, head, headSize);
      for (uint64_t done = 0; hr == S_OK && done < imageSize;) {
        const ULONG n = static_cast<ULONG>(std::min<uint64_t>(imageSize - done, kWiaPieceSize));
        hr = WriteStreamPiece(stream, status, callback, pixels + done, n);
        done += n;
      }
    }
    GlobalUnlock(page);
  }
  CoTaskMemFree(status);
  if (page) GlobalFree(page);
  return hr;
}

HRESULT CWiaAcquisition::WriteStreamPiece(IStream* stream, WiaTransferParams* status,
                                          IWiaMiniDrvTransferCallback* callback, const BYTE* bytes, ULONG count) {
  LARGE_INTEGER zero{};
  HRESULT hr = stream->Seek(zero, STREAM_SEEK_END, nullptr);
  if (hr != S_OK) return hr;
  ULONG written = 0;
  hr = stream->Write(bytes, count, &written);
  if (hr != S_OK) return hr;
  status->lMessage = WIA_TRANSFER_MSG_STATUS;
  status->ulTransferredBytes += written;
  status->lPercentComplete = StreamPercent(status->ulTransferredBytes, m_StreamTotal);
  return callback->SendMessage(0, status);
}
