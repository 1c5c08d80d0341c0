// The WIA acquisition's common steps and its WIA 1.0 form: each page scanned, fitted to the
// line count the service expects, its rows reversed into bitmap order, and sent through the
// transfer context's callback or placed in the transfer buffer behind the file's header.
#include "WiaAcquisition.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "DriverStatus.h"
#include "Pelmo4700Driver.h"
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
constexpr BYTE kBackWindow = 0x40;

// A page or decoded bitmap locked for delivery.
class LockedPage {
 public:
  explicit LockedPage(HGLOBAL block) : m_Block(block) {}
  ~LockedPage() { Release(); }
  LockedPage(const LockedPage&) = delete;
  LockedPage& operator=(const LockedPage&) = delete;

  BYTE* Lock() {
    if (!m_Block) return nullptr;
    m_Bytes = static_cast<BYTE*>(GlobalLock(m_Block));
    return m_Bytes;
  }
  SIZE_T Size() const { return m_Block ? GlobalSize(m_Block) : 0; }
  void Release() {
    if (m_Bytes) GlobalUnlock(m_Block);
    if (m_Block) GlobalFree(m_Block);
    m_Bytes = nullptr;
    m_Block = nullptr;
  }

 private:
  HGLOBAL m_Block;
  BYTE* m_Bytes = nullptr;
};

// Where a page's pixel rows lie and how they are laid out.
struct PageRows {
  BYTE* data = nullptr;
  uint64_t size = 0;  // bytes of pixel data held
  uint64_t width = 0;
  uint64_t height = 0;
  uint64_t bitsPerPixel = 0;
};

[[noreturn]] void Fail(HRESULT hr) { throw WiaFailure{hr}; }

}  // namespace

LONG PixelsPerMetre(LONG dpi) { return static_cast<LONG>(static_cast<double>(dpi) * 100.0 / 2.54 + 1.0); }

uint64_t BitmapRowBytes(uint64_t width, uint64_t bitsPerPixel) { return (bitsPerPixel * width + 31) / 32 * 4; }

uint64_t RawPageWidth(const Escape::ImageHeaderBlock& h) {
  const uint64_t bits = uint64_t{h.samplesPerPixel} * h.bitsPerSample;
  const uint64_t rowWidth = h.pixelsPerLine, imageWidth = h.pixelsPerLine2;
  if (imageWidth && imageWidth < rowWidth && BitmapRowBytes(imageWidth, bits) == BitmapRowBytes(rowWidth, bits))
    return imageWidth;
  return rowWidth;
}

void ReverseRows(BYTE* data, uint64_t rows, uint64_t rowBytes, BYTE* temp) {
  for (uint64_t i = 0; i < rows / 2; ++i) {
    BYTE* a = data + i * rowBytes;
    BYTE* b = data + (rows - 1 - i) * rowBytes;
    std::memcpy(temp, a, rowBytes);
    std::memcpy(a, b, rowBytes);
    std::memcpy(b, temp, rowBytes);
  }
}

LONG StreamPercent(uint64_t written, uint64_t total) {
  if (total == 0) return 1;
  return static_cast<LONG>(std::min<uint64_t>(written, total) * 100 / total);
}

LONG CallbackPercent(int64_t sent, int64_t imageSize) {
  if (imageSize <= 0 || sent <= 0) return 0;
  const double percent = static_cast<double>(sent) * 100.0 / static_cast<double>(imageSize);
  return percent >= kWia1MaxPercent ? kWia1MaxPercent : static_cast<LONG>(percent);
}

HRESULT CWiaAcquisition::drvAcquireItemData(BYTE* pWiasContext, LONG, PMINIDRV_TRANSFER_CONTEXT pmdtc,
                                            LONG* plDevErrVal) {
  if (!pWiasContext || !pmdtc || !plDevErrVal) return E_POINTER;
  if (m_Host.IsWia2()) return AcquireWithStreams(pWiasContext, pmdtc);
  return AcquireWithCallback(pWiasContext, pmdtc, plDevErrVal);
}

bool CWiaAcquisition::TwoWindows() const { return m_Driver.Settings().HasBlock() && m_Driver.Settings().WindowCount() == 2; }

int32_t CWiaAcquisition::SheetCount() const {
  return m_Driver.Settings().HasBlock() ? Load<int32_t>(&m_Driver.Settings().Head().sheetCount) : 1;
}

BYTE CWiaAcquisition::Composition() const {
  const CScannerSettings& s = m_Driver.Settings();
  return s.HasBlock() && s.WindowCount() > 0 ? s.Window(0).composition : 0;
}

bool CWiaAcquisition::RowsTopDown(bool decoded) const {
  return !decoded || (m_Driver.Settings().HasBlock() && (m_Driver.Settings().Head().flags & kDecodeTopDown));
}

void CWiaAcquisition::ToggleSide() {
  if (TwoWindows()) m_BackSide = !m_BackSide;
}

HRESULT CWiaAcquisition::StartPage() {
  DeviceResult result = kDeviceGood;
  if (!TwoWindows()) {
    const BYTE list[1] = {0};
    result = m_Driver.Device().Scan(list, 1);
  } else if (!m_BackSide) {
    const BYTE list[2] = {0, kBackWindow};
    result = m_Driver.Device().Scan(list, 2);
  }
  return m_Driver.StatusToHResult(result, nullptr);
}

void CWiaAcquisition::CloseScan(bool failed) {
  m_Driver.Device().ModeSelectControl(kControlStopFeeding);
  if (failed) m_Driver.Device().ModeSelectControl(kControlEndJob);
}

HRESULT CWiaAcquisition::AcquireWithCallback(BYTE* item, PMINIDRV_TRANSFER_CONTEXT t, LONG* plDevErrVal) {
  const bool callbackMedia = t->tymed == TYMED_CALLBACK;
  m_PagesDone = 0;
  m_BackSide = false;
  bool cancelled = false;
  bool ownBuffer = false;
  bool endOfPageFailed = false;
  HGLOBAL pageBlock = nullptr;
  HRESULT hr = S_OK;

  try {
    // 1. The geometry the last settings translation kept, and the pages asked for.
    t->lWidthInPixels = m_Core.PixelsPerLine();
    t->lLines = m_Core.NumberOfLines();
    const int32_t sheets = SheetCount();
    int64_t pagesLeft = sheets < 1 ? -1 : sheets;

    // 2. The transfer buffer: the service's, or one of the driver's for this call.
    if (!t->bClassDrvAllocBuf) {
      LONG size = 0;
      HRESULT read = wiasReadPropLong(item, WIA_IPA_BUFFER_SIZE, &size, nullptr, TRUE);
      if (FAILED(read)) Fail(read);
      if (size <= 0) Fail(E_INVALIDARG);
      auto* buffer = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<SIZE_T>(size)));
      if (!buffer) Fail(E_OUTOFMEMORY);
      std::memset(buffer, 0, static_cast<size_t>(size));
      t->pTransferBuffer = buffer;
      t->lBufferSize = size;
      ownBuffer = true;
    } else if (!t->pTransferBuffer || t->lBufferSize <= 0) {
      // The service says it allocated the buffer but gave none: nothing can be delivered.
      Fail(E_INVALIDARG);
    }
    const DWORD pieceSize = std::min<DWORD>(static_cast<DWORD>(t->lBufferSize), kWiaPieceSize);

    // 3. A new session, whatever the escape side left.
    m_Driver.AbandonSession();
    hr = m_Driver.StartScan();
    if (hr != S_OK) Fail(hr);

    // 4. The pages.
    do {
      HRESULT step = wiasGetImageInformation(item, 0, t);
      if (FAILED(step)) Fail(step);
      step = StartPage();
      if (step != S_OK) Fail(step);

      BYTE* buffer = t->pTransferBuffer;
      const int64_t bufferSize = t->lBufferSize;
      const int64_t headerOffset = callbackMedia ? 0 : kBitmapFileHeaderSize;
      if (bufferSize >= headerOffset + kBitmapInfoHeaderSize) {
        Store<int32_t>(buffer + headerOffset + 24, PixelsPerMetre(t->lXRes));
        Store<int32_t>(buffer + headerOffset + 28, PixelsPerMetre(t->lYRes));
      }
      if (pieceSize > static_cast<DWORD>(t->lBufferSize)) Fail(E_OUTOFMEMORY);
      const int64_t imageSize =
          t->lImageSize ? t->lImageSize : static_cast<int64_t>(t->cbWidthInBytes) * t->lLines;
      const int64_t headerSize = std::max<LONG>(t->lHeaderSize, 0);
      const int64_t bytesPerLine = t->cbWidthInBytes;
      int64_t bytesSent = callbackMedia ? 0 : headerSize;

      // 5. The page, whole.
      m_Driver.ClearImageHeader();
      DWORD count = 0;
      const HRESULT readHr = m_Driver.ReadPage(&pageBlock, &count, m_BackSide, 0);
      if (FAILED(readHr)) Fail(readHr);
      if (!pageBlock || count == 0) Fail(readHr);
      hr = readHr;

      // 6. Its pixel rows.
      PageRows rows;
      const BYTE composition = Composition();
      HGLOBAL held = pageBlock;
      if (composition != 0) {
        HGLOBAL dib = nullptr;
        char text[512] = {};
        const bool decodedOk = m_Driver.DecodeJpegPage(pageBlock, &dib, text, composition == 5);
        GlobalFree(pageBlock);
        pageBlock = dib;
        if (!decodedOk) Fail(E_UNEXPECTED);
        held = dib;
      }
      LockedPage page(held);
      pageBlock = nullptr;  // the lock owns it now
      BYTE* bytes = page.Lock();
      if (!bytes) Fail(E_OUTOFMEMORY);
      if (composition != 0) {
        const uint64_t blockSize = page.Size();
        if (blockSize < kBitmapInfoHeaderSize) Fail(E_OUTOFMEMORY);
        rows.bitsPerPixel = Load<uint16_t>(bytes + 14);
        const uint64_t palette = rows.bitsPerPixel == 1 ? 8 : rows.bitsPerPixel == 8 ? 1024 : 0;
        rows.size = Load<uint32_t>(bytes + 20);
        if (blockSize < kBitmapInfoHeaderSize + palette + rows.size) Fail(E_OUTOFMEMORY);
        rows.data = bytes + kBitmapInfoHeaderSize + palette;
        rows.width = static_cast<uint64_t>(std::max<int32_t>(Load<int32_t>(bytes + 4), 0));
        rows.height = static_cast<uint64_t>(std::max<int32_t>(Load<int32_t>(bytes + 8), 0));
      } else {
        const Escape::ImageHeaderBlock& h = m_Driver.ImageHeader();
        rows.data = bytes;
        rows.size = std::min<uint64_t>(count, page.Size());
        rows.width = RawPageWidth(h);
        rows.height = h.lines;
        rows.bitsPerPixel = uint64_t{h.samplesPerPixel} * h.bitsPerSample;
      }
      const uint64_t rowBytes = BitmapRowBytes(rows.width, rows.bitsPerPixel);
      // Row operations stay inside the rows the page really holds.
      if (rowBytes == 0) Fail(E_OUTOFMEMORY);
      rows.height = std::min(rows.height, rows.size / rowBytes);
      rows.size = rows.height * rowBytes;

      // 7. Callback media: the header first.
      if (callbackMedia) {
        step = t->pIWiaMiniDrvCallBack->MiniDrvCallback(IT_MSG_DATA, IT_STATUS_TRANSFER_TO_CLIENT, 0, t->cbOffset,
                                                        static_cast<LONG>(headerSize), t, 0);
        if (FAILED(step)) Fail(step);
        hr = step;
        if (step == S_FALSE) cancelled = true;
        t->cbOffset += static_cast<LONG>(headerSize);
        bytesSent += headerSize;
      }

      if (!cancelled && hr == S_OK) {
        // 8. Fit the page to the lines the service expects, then into bitmap row order.
        const uint64_t expected = static_cast<uint64_t>(std::max<LONG>(t->lLines, 0));
        if (rows.height > expected) {
          const uint64_t drop = (rows.height - expected) * rowBytes;
          rows.data += drop;
          rows.height = expected;
          rows.size = rows.height * rowBytes;
        } else if (rows.height < expected && bytesPerLine > 0) {
          const int64_t missing = static_cast<int64_t>(expected - rows.height) * bytesPerLine;
          if (!callbackMedia) {
            // The missing rows are blank, never what an earlier page left in the buffer.
            const int64_t from = std::min(bytesSent, bufferSize);
            const int64_t to = std::min(bytesSent + missing, bufferSize);
            std::memset(buffer + from, 0, static_cast<size_t>(to - from));
            bytesSent += missing;
          } else {
            for (int64_t left = missing; left > 0 && hr == S_OK;) {
              const LONG n = static_cast<LONG>(std::min<int64_t>(left, pieceSize));
              std::memset(buffer, 0, static_cast<size_t>(n));
              hr = t->pIWiaMiniDrvCallBack->MiniDrvCallback(IT_MSG_DATA, IT_STATUS_TRANSFER_TO_CLIENT,
                                                            CallbackPercent(bytesSent, imageSize), t->cbOffset, n,
                                                            t, 0);
              if (FAILED(hr)) Fail(hr);
              if (hr == S_FALSE) cancelled = true;
              t->cbOffset += n;
              bytesSent += n;
              left -= n;
            }
          }
        }
        if (hr == S_OK && rows.height > 1 && RowsTopDown(composition != 0)) {
          auto* temp = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<SIZE_T>(rowBytes)));
          if (!temp) Fail(E_OUTOFMEMORY);
          ReverseRows(rows.data, rows.height, rowBytes, temp);
          CoTaskMemFree(temp);
        }

        // 9. The data, piece by piece.
        uint64_t offset = 0;
        bool last = false, full = false;
        while (hr == S_OK && !last && !full) {
          uint64_t n = pieceSize;
          if (offset + n >= rows.size) {
            n = rows.size - offset;
            last = true;
          }
          BYTE* destination = buffer;
          if (!callbackMedia) {
            const int64_t room = std::max<int64_t>(bufferSize - bytesSent, 0);
            destination = buffer + std::min(bytesSent, bufferSize);
            if (static_cast<uint64_t>(room) < n) {
              n = static_cast<uint64_t>(room);
              full = true;
            }
          }
          std::memcpy(destination, rows.data + offset, static_cast<size_t>(n));
          offset += n;
          const LONG percent = CallbackPercent(bytesSent, imageSize);
          if (callbackMedia) {
            hr = t->pIWiaMiniDrvCallBack->MiniDrvCallback(IT_MSG_DATA, IT_STATUS_TRANSFER_TO_CLIENT, percent,
                                                          t->cbOffset, static_cast<LONG>(n), t, 0);
            t->cbOffset += static_cast<LONG>(n);
          } else {
            hr = t->pIWiaMiniDrvCallBack->MiniDrvCallback(IT_MSG_STATUS, IT_STATUS_TRANSFER_TO_CLIENT, percent, 0, 0,
                                                          t, 0);
          }
          if (FAILED(hr)) Fail(hr);
          if (hr == S_FALSE) cancelled = true;
          bytesSent += static_cast<int64_t>(n);
        }
        if (last && callbackMedia && hr == S_OK && bytesPerLine > 0) {
          // The client's image is complete only with every row it was told of.
          while (bytesSent < imageSize + headerSize) {
            const LONG n = static_cast<LONG>(
                std::min<int64_t>({bytesPerLine, imageSize + headerSize - bytesSent, bufferSize}));
            std::memset(buffer, 0, static_cast<size_t>(n));
            step = t->pIWiaMiniDrvCallBack->MiniDrvCallback(IT_MSG_DATA, IT_STATUS_TRANSFER_TO_CLIENT,
                                                            CallbackPercent(bytesSent, imageSize), t->cbOffset, n, t,
                                                            0);
            if (FAILED(step)) Fail(step);
            t->cbOffset += n;
            bytesSent += n;
          }
        }
      }

      // 10-13. The page is done.
      ToggleSide();
      page.Release();
      if (cancelled) break;
      ++m_PagesDone;
      if (pagesLeft > 0) --pagesLeft;
      if (callbackMedia) {
        hr = wiasSendEndOfPage(item, m_PagesDone, t);
        endOfPageFailed = FAILED(hr);
        t->cbOffset = 0;
      } else {
        wiasWritePageBufToFile(t);
      }
      if (pagesLeft == 0 && SUCCEEDED(hr)) hr = S_OK;
    } while (pagesLeft != 0 && SUCCEEDED(hr) && hr != S_FALSE);

    // 5. The end of the scan.
    const HRESULT closed = m_Driver.StatusToHResult(m_Driver.Device().ModeSelectControl(kControlStopFeeding), nullptr);
    if (closed != S_OK) Fail(closed);
    hr = cancelled ? S_FALSE : endOfPageFailed ? hr : S_OK;
  } catch (const WiaFailure& failure) {
    hr = failure.hr;
    if (hr == DriverStatus::kPaperEmpty && m_PagesDone > 0) hr = DriverStatus::kEndOfMedia;
    CloseScan(true);
  } catch (const std::bad_alloc&) {
    hr = E_OUTOFMEMORY;
    CloseScan(true);
  }

  // 6. Clean up.
  if (pageBlock) GlobalFree(pageBlock);
  if (ownBuffer) {
    CoTaskMemFree(t->pTransferBuffer);
    t->pTransferBuffer = nullptr;
    t->lBufferSize = 0;
  }
  // 7. The device error is 0 for success and for the feeder's end.
  if (SUCCEEDED(hr) || hr == DriverStatus::kPaperEmpty || hr == DriverStatus::kEndOfMedia) *plDevErrVal = 0;
  return hr;
}
