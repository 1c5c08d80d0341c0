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
  // Takes over `block`, after freeing the one held.
  void Adopt(HGLOBAL block) {
    Release();
    m_Block = block;
  }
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

// One WIA 1.0 acquisition: its transfer context and buffer, the page block not yet handed to a
// lock, the pages left (-1: until the feeder is empty), and how it stands.
struct CWiaAcquisition::CallbackTransfer {
  PMINIDRV_TRANSFER_CONTEXT t;
  bool callbackMedia;
  DWORD pieceSize = 0;
  int64_t pagesLeft = -1;
  bool ownBuffer = false;
  bool cancelled = false;
  bool endOfPageFailed = false;
  HGLOBAL pageBlock = nullptr;
  HRESULT hr = S_OK;
};

// One page of it: where its data goes, what the service expects, the page's rows and what has
// been sent.
struct CWiaAcquisition::CallbackPage {
  BYTE* buffer = nullptr;
  int64_t bufferSize = 0;
  int64_t imageSize = 0;
  int64_t headerSize = 0;
  int64_t bytesPerLine = 0;
  int64_t bytesSent = 0;
  BYTE composition = 0;
  LockedPage locked{nullptr};
  PageRows rows;
  uint64_t rowBytes = 0;
};

HRESULT CWiaAcquisition::AcquireWithCallback(BYTE* item, PMINIDRV_TRANSFER_CONTEXT t, LONG* plDevErrVal) {
  CallbackTransfer run{t, t->tymed == TYMED_CALLBACK};
  m_PagesDone = 0;
  m_BackSide = false;
  try {
    // The geometry the last settings translation kept, and the pages asked for.
    t->lWidthInPixels = m_Core.PixelsPerLine();
    t->lLines = m_Core.NumberOfLines();
    const int32_t sheets = SheetCount();
    run.pagesLeft = sheets < 1 ? -1 : sheets;
    PrepareTransferBuffer(item, run);
    // A new session, whatever the escape side left.
    m_Driver.AbandonSession();
    run.hr = m_Driver.StartScan();
    if (run.hr != S_OK) Fail(run.hr);
    do {
      CallbackPage page;
      BeginCallbackPage(item, run, page);
      ReadCallbackPage(run, page);
      SendPageHeader(run, page);
      if (!run.cancelled && run.hr == S_OK) {
        FitPageRows(run, page);
        SendPageRows(run, page);
      }
      if (!EndCallbackPage(item, run, page)) break;
    } while (run.pagesLeft != 0 && SUCCEEDED(run.hr) && run.hr != S_FALSE);
    // The end of the scan.
    const HRESULT closed = m_Driver.StatusToHResult(m_Driver.Device().ModeSelectControl(kControlStopFeeding), nullptr);
    if (closed != S_OK) Fail(closed);
    run.hr = run.cancelled ? S_FALSE : run.endOfPageFailed ? run.hr : S_OK;
  } catch (const WiaFailure& failure) {
    run.hr = failure.hr;
    if (run.hr == DriverStatus::kPaperEmpty && m_PagesDone > 0) run.hr = DriverStatus::kEndOfMedia;
    CloseScan(true);
  } catch (const std::bad_alloc&) {
    run.hr = E_OUTOFMEMORY;
    CloseScan(true);
  }

  // Clean up. The device error is 0 for success and for the feeder's end.
  if (run.pageBlock) GlobalFree(run.pageBlock);
  if (run.ownBuffer) {
    CoTaskMemFree(t->pTransferBuffer);
    t->pTransferBuffer = nullptr;
    t->lBufferSize = 0;
  }
  const HRESULT hr = run.hr;
  if (SUCCEEDED(hr) || hr == DriverStatus::kPaperEmpty || hr == DriverStatus::kEndOfMedia) *plDevErrVal = 0;
  return hr;
}

// The transfer buffer: the service's, or one of the driver's for this call.
void CWiaAcquisition::PrepareTransferBuffer(BYTE* item, CallbackTransfer& run) {
  PMINIDRV_TRANSFER_CONTEXT t = run.t;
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
    run.ownBuffer = true;
  } else if (!t->pTransferBuffer || t->lBufferSize <= 0) {
    // The service says it allocated the buffer but gave none: nothing can be delivered.
    Fail(E_INVALIDARG);
  }
  run.pieceSize = std::min<DWORD>(static_cast<DWORD>(t->lBufferSize), kWiaPieceSize);
}

// A page starts: the service's image information, SCAN, the resolutions into the bitmap header
// and the sizes the page is sent in.
void CWiaAcquisition::BeginCallbackPage(BYTE* item, CallbackTransfer& run, CallbackPage& page) {
  PMINIDRV_TRANSFER_CONTEXT t = run.t;
  HRESULT step = wiasGetImageInformation(item, 0, t);
  if (FAILED(step)) Fail(step);
  step = StartPage();
  if (step != S_OK) Fail(step);

  page.buffer = t->pTransferBuffer;
  page.bufferSize = t->lBufferSize;
  const int64_t headerOffset = run.callbackMedia ? 0 : kBitmapFileHeaderSize;
  if (page.bufferSize >= headerOffset + kBitmapInfoHeaderSize) {
    Store<int32_t>(page.buffer + headerOffset + 24, PixelsPerMetre(t->lXRes));
    Store<int32_t>(page.buffer + headerOffset + 28, PixelsPerMetre(t->lYRes));
  }
  if (run.pieceSize > static_cast<DWORD>(t->lBufferSize)) Fail(E_OUTOFMEMORY);
  page.imageSize = t->lImageSize ? t->lImageSize : static_cast<int64_t>(t->cbWidthInBytes) * t->lLines;
  page.headerSize = std::max<LONG>(t->lHeaderSize, 0);
  page.bytesPerLine = t->cbWidthInBytes;
  page.bytesSent = run.callbackMedia ? 0 : page.headerSize;
}

// The page, whole, and its pixel rows: a JPEG page decoded into a bitmap, raw bilevel rows as
// the image header describes them; never more rows than the page holds.
void CWiaAcquisition::ReadCallbackPage(CallbackTransfer& run, CallbackPage& page) {
  m_Driver.ClearImageHeader();
  DWORD count = 0;
  const HRESULT readHr = m_Driver.ReadPage(&run.pageBlock, &count, m_BackSide, 0);
  if (FAILED(readHr)) Fail(readHr);
  if (!run.pageBlock || count == 0) Fail(readHr);
  run.hr = readHr;

  PageRows& rows = page.rows;
  page.composition = Composition();
  HGLOBAL held = run.pageBlock;
  if (page.composition != 0) {
    HGLOBAL dib = nullptr;
    char text[512] = {};
    const bool decodedOk = m_Driver.DecodeJpegPage(run.pageBlock, &dib, text, page.composition == 5);
    GlobalFree(run.pageBlock);
    run.pageBlock = dib;
    if (!decodedOk) Fail(E_UNEXPECTED);
    held = dib;
  }
  page.locked.Adopt(held);
  run.pageBlock = nullptr;  // the lock owns it now
  BYTE* bytes = page.locked.Lock();
  if (!bytes) Fail(E_OUTOFMEMORY);
  if (page.composition != 0) {
    const uint64_t blockSize = page.locked.Size();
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
    rows.size = std::min<uint64_t>(count, page.locked.Size());
    rows.width = RawPageWidth(h);
    rows.height = h.lines;
    rows.bitsPerPixel = uint64_t{h.samplesPerPixel} * h.bitsPerSample;
  }
  page.rowBytes = BitmapRowBytes(rows.width, rows.bitsPerPixel);
  // Row operations stay inside the rows the page really holds.
  if (page.rowBytes == 0) Fail(E_OUTOFMEMORY);
  rows.height = std::min(rows.height, rows.size / page.rowBytes);
  rows.size = rows.height * page.rowBytes;
}

// Callback media: the header goes first.
void CWiaAcquisition::SendPageHeader(CallbackTransfer& run, CallbackPage& page) {
  if (!run.callbackMedia) return;
  PMINIDRV_TRANSFER_CONTEXT t = run.t;
  const HRESULT step = t->pIWiaMiniDrvCallBack->MiniDrvCallback(IT_MSG_DATA, IT_STATUS_TRANSFER_TO_CLIENT, 0,
                                                                t->cbOffset, static_cast<LONG>(page.headerSize), t, 0);
  if (FAILED(step)) Fail(step);
  run.hr = step;
  if (step == S_FALSE) run.cancelled = true;
  t->cbOffset += static_cast<LONG>(page.headerSize);
  page.bytesSent += page.headerSize;
}

// The page fitted to the lines the service expects (rows beyond them dropped, missing rows sent
// blank), then into bitmap row order.
void CWiaAcquisition::FitPageRows(CallbackTransfer& run, CallbackPage& page) {
  PMINIDRV_TRANSFER_CONTEXT t = run.t;
  PageRows& rows = page.rows;
  const uint64_t expected = static_cast<uint64_t>(std::max<LONG>(t->lLines, 0));
  if (rows.height > expected) {
    const uint64_t drop = (rows.height - expected) * page.rowBytes;
    rows.data += drop;
    rows.height = expected;
    rows.size = rows.height * page.rowBytes;
  } else if (rows.height < expected && page.bytesPerLine > 0) {
    const int64_t missing = static_cast<int64_t>(expected - rows.height) * page.bytesPerLine;
    if (!run.callbackMedia) {
      // The missing rows are blank, never what an earlier page left in the buffer.
      const int64_t from = std::min(page.bytesSent, page.bufferSize);
      const int64_t to = std::min(page.bytesSent + missing, page.bufferSize);
      std::memset(page.buffer + from, 0, static_cast<size_t>(to - from));
      page.bytesSent += missing;
    } else {
      for (int64_t left = missing; left > 0 && run.hr == S_OK;) {
        const LONG n = static_cast<LONG>(std::min<int64_t>(left, run.pieceSize));
        std::memset(page.buffer, 0, static_cast<size_t>(n));
        run.hr = t->pIWiaMiniDrvCallBack->MiniDrvCallback(IT_MSG_DATA, IT_STATUS_TRANSFER_TO_CLIENT,
                                                          CallbackPercent(page.bytesSent, page.imageSize), t->cbOffset,
                                                          n, t, 0);
        if (FAILED(run.hr)) Fail(run.hr);
        if (run.hr == S_FALSE) run.cancelled = true;
        t->cbOffset += n;
        page.bytesSent += n;
        left -= n;
      }
    }
  }
  if (run.hr == S_OK && rows.height > 1 && RowsTopDown(page.composition != 0)) {
    auto* temp = static_cast<BYTE*>(CoTaskMemAlloc(static_cast<SIZE_T>(page.rowBytes)));
    if (!temp) Fail(E_OUTOFMEMORY);
    ReverseRows(rows.data, rows.height, page.rowBytes, temp);
    CoTaskMemFree(temp);
  }
}

// The data, piece by piece: through the callback, or into the buffer behind the file's header
// as far as it holds; the callback's image is completed with blank rows up to every row it was
// told of.
void CWiaAcquisition::SendPageRows(CallbackTransfer& run, CallbackPage& page) {
  PMINIDRV_TRANSFER_CONTEXT t = run.t;
  const PageRows& rows = page.rows;
  uint64_t offset = 0;
  bool last = false, full = false;
  while (run.hr == S_OK && !last && !full) {
    uint64_t n = run.pieceSize;
    if (offset + n >= rows.size) {
      n = rows.size - offset;
      last = true;
    }
    BYTE* destination = page.buffer;
    if (!run.callbackMedia) {
      const int64_t room = std::max<int64_t>(page.bufferSize - page.bytesSent, 0);
      destination = page.buffer + std::min(page.bytesSent, page.bufferSize);
      if (static_cast<uint64_t>(room) < n) {
        n = static_cast<uint64_t>(room);
        full = true;
      }
    }
    std::memcpy(destination, rows.data + offset, static_cast<size_t>(n));
    offset += n;
    const LONG percent = CallbackPercent(page.bytesSent, page.imageSize);
    if (run.callbackMedia) {
      run.hr = t->pIWiaMiniDrvCallBack->MiniDrvCallback(IT_MSG_DATA, IT_STATUS_TRANSFER_TO_CLIENT, percent, t->cbOffset,
                                                        static_cast<LONG>(n), t, 0);
      t->cbOffset += static_cast<LONG>(n);
    } else {
      run.hr =
          t->pIWiaMiniDrvCallBack->MiniDrvCallback(IT_MSG_STATUS, IT_STATUS_TRANSFER_TO_CLIENT, percent, 0, 0, t, 0);
    }
    if (FAILED(run.hr)) Fail(run.hr);
    if (run.hr == S_FALSE) run.cancelled = true;
    page.bytesSent += static_cast<int64_t>(n);
  }
  if (!last || !run.callbackMedia || run.hr != S_OK || page.bytesPerLine <= 0) return;
  // The client's image is complete only with every row it was told of.
  while (page.bytesSent < page.imageSize + page.headerSize) {
    const LONG n = static_cast<LONG>(
        std::min<int64_t>({page.bytesPerLine, page.imageSize + page.headerSize - page.bytesSent, page.bufferSize}));
    std::memset(page.buffer, 0, static_cast<size_t>(n));
    const HRESULT step =
        t->pIWiaMiniDrvCallBack->MiniDrvCallback(IT_MSG_DATA, IT_STATUS_TRANSFER_TO_CLIENT,
                                                 CallbackPercent(page.bytesSent, page.imageSize), t->cbOffset, n, t, 0);
    if (FAILED(step)) Fail(step);
    t->cbOffset += n;
    page.bytesSent += n;
  }
}

// The page is done: the next side, the page freed, and unless the client cancelled, the page
// counted and handed over (the end of the page to the callback, the buffer to the file). False
// when the client cancelled.
bool CWiaAcquisition::EndCallbackPage(BYTE* item, CallbackTransfer& run, CallbackPage& page) {
  ToggleSide();
  page.locked.Release();
  if (run.cancelled) return false;
  ++m_PagesDone;
  if (run.pagesLeft > 0) --run.pagesLeft;
  if (run.callbackMedia) {
    run.hr = wiasSendEndOfPage(item, m_PagesDone, run.t);
    run.endOfPageFailed = FAILED(run.hr);
    run.t->cbOffset = 0;
  } else {
    wiasWritePageBufToFile(run.t);
  }
  if (run.pagesLeft == 0 && SUCCEEDED(run.hr)) run.hr = S_OK;
  return true;
}
