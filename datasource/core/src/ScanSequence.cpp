// The scan sequence and the page transfers: the first image of a scan programs and starts the
// scanner; each image's start is read before the application is told it is ready; the image then
// goes out in blocks of at most 65536 bytes (whole lines when uncompressed) in native, memory or
// file transfers; the pending transfers walk the window order table sheet by sheet.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "DataSource/CorvaneScopeGuard.h"
#include "Escape/EscapeRecords.h"
#include "LoadResString.h"
#include "Pelmo4700DataSource.h"
#include "core_internal.h"
#include "win32/memory.h"

using quenta_detail::kFile;
using quenta_detail::TraceEntry;

namespace {

// The driver's answer to an image read when the scanner's job has ended (a success code).
constexpr HRESULT kEndOfMedia = 0x00210001;
constexpr DWORD kEndOfImage = 0x1000;
constexpr DWORD kBlock = 65536;
constexpr size_t kImageHeaderSize = 241;

// The conversions of a format text ("%d", "%s" ...), "%%" left out.
std::vector<std::string> Conversions(const std::string& text) {
  std::vector<std::string> found;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < text.size() && std::strchr("-+ #0123456789.hlLqjzt", text[j]) != nullptr) ++j;
    found.push_back(text.substr(i, j < text.size() ? j - i + 1 : j - i));
    i = j;
  }
  return found;
}

// A movable block that frees itself unless released.
struct GlobalBlock {
  HGLOBAL handle = nullptr;
  ~GlobalBlock() {
    if (handle != nullptr) GlobalFree(handle);
  }
  HGLOBAL Release() {
    HGLOBAL h = handle;
    handle = nullptr;
    return h;
  }
};

// The bits of one pixel of a window's image.
uint64_t BitsPerPixelOf(const Escape::ScanWindowRecord& record) {
  return record.composition == 5 ? 24 : record.composition == 2 ? 8 : 1;
}

// The size of the image's first read: one line of the window uncompressed (at least 4 bytes),
// a whole block compressed.
DWORD FirstBlockSize(const Escape::ScanWindowRecord& record) {
  const bool turned = (record.deskewRotation & 1) != 0;
  if (record.compression != 0) return kBlock;
  const uint64_t xdpi = Escape::Load<uint16_t>(&record.xResolution), ydpi = Escape::Load<uint16_t>(&record.yResolution);
  const uint64_t width = static_cast<uint64_t>(std::max<int32_t>(Escape::Load<int32_t>(&record.width), 0));
  const uint64_t length = static_cast<uint64_t>(std::max<int32_t>(Escape::Load<int32_t>(&record.length), 0));
  const uint64_t pixels = turned ? ydpi * length / 1200 : xdpi * width / 1200;
  return static_cast<DWORD>(std::clamp<uint64_t>((pixels * BitsPerPixelOf(record) + 31) / 32 * 4, 4, kBlock));
}

}  // namespace

// ---- helpers ---------------------------------------------------------------------------------------

Escape::ScanWindowRecord* CPelmo4700DataSource::RecordInHand() {
  const TW_UINT32 n = GetWindowCount();
  if (m_pOrderTable == nullptr || static_cast<TW_UINT32>(m_CurrentWindow) >= n) return nullptr;
  const BYTE index = m_pOrderTable[m_CurrentWindow];
  return index < n ? &Window(index) : nullptr;
}

void CPelmo4700DataSource::FreeImageData() {
  if (m_hFirstBlock != nullptr) GlobalFree(m_hFirstBlock);
  if (m_hImageBuffer != nullptr) GlobalFree(m_hImageBuffer);
  m_hFirstBlock = m_hImageBuffer = nullptr;
  m_FirstBlockSize = 0;
  m_ImageBytesLeft = m_ImageOffset = 0;
}

void CPelmo4700DataSource::DrainImage() {
  if (!m_ImageAtScanner) return;
  m_ImageAtScanner = false;
  const Escape::ScanWindowRecord* record = RecordInHand();
  if (record == nullptr) return;
  TraceEntry("CPelmo4700DataSource::DrainImage");
  // At most twice the window's size uncompressed, in blocks, and a few reads without data.
  const uint64_t xdpi = Escape::Load<uint16_t>(&record->xResolution),
                 ydpi = Escape::Load<uint16_t>(&record->yResolution);
  const uint64_t width = static_cast<uint64_t>(std::max<int32_t>(Escape::Load<int32_t>(&record->width), 0));
  const uint64_t length = static_cast<uint64_t>(std::max<int32_t>(Escape::Load<int32_t>(&record->length), 0));
  const uint64_t bytes = (xdpi * width / 1200 * 24 + 31) / 32 * 4 * (ydpi * length / 1200);
  const uint64_t reads = 2 * bytes / kBlock + kMaxEmptyReads + 2;
  std::unique_ptr<BYTE[]> scratch(new (std::nothrow) BYTE[kBlock]);
  if (!scratch) return;
  for (uint64_t i = 0; i < reads; ++i) {
    DWORD got = kBlock;
    if (FAILED(m_Device.GetImage(record->number, scratch.get(), &got))) return;
    DWORD status = 0;
    if (FAILED(m_Device.GetScannerStatus(0, &status))) return;
    if ((status & kEndOfImage) != 0) {
      BYTE header[kImageHeaderSize] = {};
      BOOL valid = FALSE;
      m_Device.GetImageHeader(header, &valid);
      return;
    }
  }
  if (IsDebugTraceOn()) DebugTrace(" CPelmo4700DataSource::DrainImage: the image does not end\r\n");
}

void CPelmo4700DataSource::ShowScanError(const std::string& text) {
  if (!IfShowErrorDialog()) return;
  std::unique_ptr<CErrorWindow> dialog = DataSourceUI().CreateErrorDialog(ErrorDialogParent());
  if (dialog == nullptr) return;
  dialog->ShowErrorAndWait(text, std::string());
  dialog->DestroyWindow();
}

void CPelmo4700DataSource::CountRetry(const char* function) {
  // An operator who cleared the error at the scanner may retry without end; retries that nobody
  // confirmed end the scan.
  if (IfShowErrorDialog()) return;
  if (++m_Retries > kMaxRetries) {
    if (IsDebugTraceOn()) DebugTrace(" %s: %d retries, the scan fails\r\n", function, kMaxRetries);
    PELMO_FAIL(TWCC_OPERATIONERROR, function);
  }
}

std::string CPelmo4700DataSource::ProgressText(UINT id) {
  // A language module's text is a format only when it converts exactly what quenta's own does.
  std::string text = LoadResString(id);
  const std::string own = LoadTWAINString(m_hInstance, id);
  if (Conversions(text) != Conversions(own) || Conversions(own) != std::vector<std::string>{"%d"}) text = own;
  if (Conversions(text) != std::vector<std::string>{"%d"}) return text;
  char line[1024];
  std::snprintf(line, sizeof line, text.c_str(), static_cast<int>(m_DocumentCounter));
  return line;
}

// ---- before each image ---------------------------------------------------------------------------------

bool CPelmo4700DataSource::BeforeXferReady(TW_IMAGEINFO& info) {
  TraceEntry("CPelmo4700DataSource::BeforeXferReady");
  constexpr char kName[] = "CPelmo4700DataSource::BeforeXferReady";
  Corvane::CTWAINDataSource::BeforeXferReady(info);
  m_DeferredReturnCode = 0;
  m_DeferredCondition = 0;
  const bool first = !m_bScanRunning;
  try {
    const TW_UINT32 n = GetWindowCount();
    if (first) {
      m_PendingXfers = static_cast<TW_UINT16>(GetCurrentXferCount());
      m_DocumentCounter = 1;
      m_PageNumber = 0;
      m_DocumentNumber = 1;
      m_Retries = 0;
      std::unique_ptr<BYTE[]> enabled(new (std::nothrow) BYTE[std::max<TW_UINT32>(n, 1)]);
      if (!enabled || m_pWindowTable == nullptr) {
        ShowScanError(LoadResString(357));
        PELMO_FAIL(TWCC_LOWMEMORY, kName);
      }
      if (!CapsToScannerSettings(enabled.get())) {
        ShowScanError(LoadResString(358));
        PELMO_FAIL(TWCC_BUMMER, kName);
      }
      m_CurrentWindow = 0;
      const HRESULT set = m_Device.SetScannerSettings(m_pWindowTable.get(), enabled.get());
      enabled.reset();
      if (set != S_OK) {
        std::string text;
        const TW_UINT16 cond = PelmoToTWAINerror(set, &text);
        ShowScanError(text);
        PELMO_FAIL(cond != 0 ? cond : TWCC_BUMMER, kName);
      }
      HRESULT hr = m_Device.Scan(0);
      while (DisplayErrorMessage(hr)) {
        CountRetry(kName);
        m_Device.Scan(3);
        hr = m_Device.Scan(0);
      }
    }
    m_Retries = 0;

    // The window in hand; an order table without a window here has no more images.
    const Escape::ScanWindowRecord* record = RecordInHand();
    if (record == nullptr) {
      if (IsDebugTraceOn()) DebugTrace(" %s: no window at order position %d\r\n", kName, m_CurrentWindow);
      if (first) PELMO_FAIL(TWCC_OPERATIONERROR, kName);
      CancelTransfer();
      return false;
    }
    if (m_CurrentWindow == 0) ++m_PageNumber;
    m_FrameNumber = static_cast<TW_UINT32>(m_CurrentWindow);
    m_PageSide = (record->number & 0x40) != 0 ? TWCS_BOTTOM : TWCS_TOP;

    const uint32_t xdpi = Escape::Load<uint16_t>(&record->xResolution),
                   ydpi = Escape::Load<uint16_t>(&record->yResolution);
    const uint32_t width = static_cast<uint32_t>(std::max<int32_t>(Escape::Load<int32_t>(&record->width), 0));
    const uint32_t length = static_cast<uint32_t>(std::max<int32_t>(Escape::Load<int32_t>(&record->length), 0));
    info.XResolution = FloatToFIX32(static_cast<float>(xdpi));
    info.YResolution = FloatToFIX32(static_cast<float>(ydpi));
    if (IsUndefinedImageSize()) {
      info.ImageWidth = info.ImageLength = -1;
    } else if ((record->deskewRotation & 1) != 0) {
      info.ImageLength = static_cast<TW_INT32>(uint64_t{xdpi} * width / 1200);
      info.ImageWidth = static_cast<TW_INT32>(uint64_t{ydpi} * length / 1200);
    } else {
      info.ImageWidth = static_cast<TW_INT32>(uint64_t{xdpi} * width / 1200);
      info.ImageLength = static_cast<TW_INT32>(uint64_t{ydpi} * length / 1200);
    }
    for (auto& bits : info.BitsPerSample) bits = 0;
    if (record->composition == 5) {
      info.SamplesPerPixel = 3;
      info.BitsPerSample[0] = info.BitsPerSample[1] = info.BitsPerSample[2] = 8;
      info.BitsPerPixel = 24;
      info.PixelType = TWPT_RGB;
    } else if (record->composition == 2) {
      info.SamplesPerPixel = 1;
      info.BitsPerSample[0] = 8;
      info.BitsPerPixel = 8;
      info.PixelType = TWPT_GRAY;
    } else {
      info.SamplesPerPixel = 1;
      info.BitsPerSample[0] = 1;
      info.BitsPerPixel = 1;
      info.PixelType = TWPT_BW;
    }
    info.Planar = GetCurrentIPlanarChunky() == TWPC_PLANAR ? TRUE : FALSE;
    info.Compression = record->compression == 3                                       ? TWCP_GROUP4
                       : (record->compression == 0x81 || record->compression == 0x82) ? TWCP_JPEG
                                                                                      : TWCP_NONE;

    if (m_pIndicators == nullptr && IfShowErrorDialog()) {
      m_pIndicators = DataSourceUI().CreateProgressDialog(*this, ProgressDialogParent());
      if (m_pIndicators == nullptr) PELMO_FAIL(TWCC_LOWMEMORY, kName);
      m_pIndicators->SetTitle(LoadResString(IDS_MANUFACTURER) + " " + LoadResString(IDS_PRODUCT_FAMILY) + " " +
                              m_CapsStrings.text[1]);
      m_pIndicators->PumpMessages();
      m_pIndicators->SetStatusText(ProgressText(IDS_SCANNING_DOCUMENT));
    }

    for (;;) {
      HRESULT r = S_OK;
      try {
        r = Prescan1Line();
      } catch (const Corvane::CTWAINOperationException& e) {
        if (e.GetConditionCode() != kRetryCondition) throw;
        CountRetry(kName);
        continue;
      }
      if (r == S_OK) break;
      std::string text;
      const TW_UINT16 cond = PelmoToTWAINerror(r, &text);
      ShowScanError(text);
      PELMO_FAIL(cond != 0 ? cond : TWCC_BUMMER, kName);
    }
    if (m_pIndicators != nullptr) m_pIndicators->PumpMessages();
    m_bScanRunning = true;
    return true;
  } catch (const Corvane::CTWAINOperationException& e) {
    CancelTransfer();
    m_DeferredReturnCode = e.GetReturnCode();
    m_DeferredCondition = e.GetConditionCode();
    if (e.GetConditionCode() == TWCC_NOMEDIA) {
      if (first) PELMO_FAIL(TWCC_OPERATIONERROR, kName);
      return false;  // the feeder ran empty
    }
    if (first) throw;
    return true;  // the next transfer reports the error
  } catch (...) {
    CancelTransfer();
    m_DeferredReturnCode = TWRC_FAILURE;
    m_DeferredCondition = TWCC_BUMMER;
    if (first) throw;
    return true;
  }
}

HRESULT CPelmo4700DataSource::Prescan1Line() {
  TraceEntry("CPelmo4700DataSource::Prescan1Line");
  const Escape::ScanWindowRecord* record = RecordInHand();
  if (record == nullptr) return E_UNEXPECTED;

  FreeImageData();
  GlobalBlock block;
  DWORD count = 0;
  HRESULT hr = ReadFirstBlock(record->number, FirstBlockSize(*record), &block.handle, &count);
  if (FAILED(hr)) return hr;

  DWORD status = 0;
  hr = m_Device.GetScannerStatus(0, &status);
  if (FAILED(hr)) return hr;
  const bool complete = status == kEndOfImage;
  if (complete) {
    m_hImageBuffer = block.Release();
    m_ImageBytesLeft = count;
    m_ImageOffset = 0;
    m_FirstBlockSize = 0;
  }
  BYTE header[kImageHeaderSize] = {};
  BOOL valid = FALSE;
  hr = m_Device.GetImageHeader(header, &valid);
  if (FAILED(hr)) return hr;
  m_BytesPerLine = static_cast<TW_UINT32>(
      (static_cast<uint64_t>(std::max<TW_INT16>(m_ImageInfo.BitsPerPixel, 0)) *
           static_cast<uint64_t>(std::max<TW_INT32>(m_ImageInfo.ImageWidth, 0)) +
       31) /
      32 * 4);

  m_ImageAtScanner = !complete;
  if (!NeedsWholeImage(*record, complete, valid != FALSE)) {
    if (!complete) m_hFirstBlock = block.Release();
    if (valid) UpdateImageHeader(header, m_ImageInfo, static_cast<BYTE>(m_CurrentWindow));
    return S_OK;
  }
  if (!complete) {
    hr = ReadWholeImage(*record, &block.handle, count);
    if (FAILED(hr)) return hr;
  }
  hr = m_Device.GetImageHeader(header, &valid);
  if (FAILED(hr) || !valid) {
    FreeImageData();
    return FAILED(hr) ? hr : E_UNEXPECTED;
  }
  UpdateImageHeader(header, m_ImageInfo, static_cast<BYTE>(m_CurrentWindow));
  return S_OK;
}

// The first block of the image into a new block at `*block` (the caller's), `*count` the bytes it
// holds: none when the read fails. The scanner's end of the job where an image should begin
// fails the transfer; a read the operator retries is read again.
HRESULT CPelmo4700DataSource::ReadFirstBlock(BYTE id, DWORD size, HGLOBAL* block, DWORD* count) {
  constexpr char kName[] = "CPelmo4700DataSource::Prescan1Line";
  *block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (*block == nullptr) return E_OUTOFMEMORY;
  auto* data = static_cast<BYTE*>(GlobalLock(*block));
  if (data == nullptr) return E_OUTOFMEMORY;
  *count = size;
  HRESULT hr = m_Device.GetImage(id, data, count);
  // The scanner's end of the job (the driver's end-of-media success code) where an image should
  // begin: the feeder is done, there is nothing to retry.
  if (hr == kEndOfMedia) {
    GlobalUnlock(*block);
    if (IsDebugTraceOn()) DebugTrace(" %s: end of the job\r\n", kName);
    PELMO_FAIL(TWCC_NOMEDIA, kName);
  }
  while (DisplayErrorMessage(hr)) {
    CountRetry(kName);
    m_Device.Scan(3);
    *count = size;
    hr = m_Device.GetImage(id, data, count);
  }
  GlobalUnlock(*block);
  if (FAILED(hr)) *count = 0;
  *count = std::min(*count, size);
  m_FirstBlockSize = *count;
  return S_OK;
}

// Whether the image must be read whole before it is described: with a valid header, the first
// front window of a memory transfer whose multifeed action stops the scanner; without one, a
// cropped window whose size is not left undefined (or, in memory, uncompressed), colour
// detection, or a turned window.
bool CPelmo4700DataSource::NeedsWholeImage(const Escape::ScanWindowRecord& record, bool complete, bool valid) {
  const bool memory = CurrentXferMech() == TWSX_MEMORY;
  if (valid) return !complete && m_CurrentWindow == 0 && (SettingsHead().multifeedFlags & 6) == 2 && memory;
  const bool crop = (record.cropping & 0xE0) != 0;
  const bool compressed = record.compression != 0;
  const bool turned = (record.deskewRotation & 1) != 0;
  return (crop && !IsUndefinedImageSize()) || (crop && memory && !compressed) || (record.colourDetection & 0x80) != 0 ||
         turned;
}

// The rest of the image behind the first block's `count` bytes (the block at `*first` is freed),
// into the image buffer: an estimate first, grown by blocks, never past twice the window's size
// uncompressed.
HRESULT CPelmo4700DataSource::ReadWholeImage(const Escape::ScanWindowRecord& record, HGLOBAL* first, DWORD count) {
  constexpr char kName[] = "CPelmo4700DataSource::Prescan1Line";
  const uint64_t xdpi = Escape::Load<uint16_t>(&record.xResolution), ydpi = Escape::Load<uint16_t>(&record.yResolution);
  const uint64_t width = static_cast<uint64_t>(std::max<int32_t>(Escape::Load<int32_t>(&record.width), 0));
  const uint64_t length = static_cast<uint64_t>(std::max<int32_t>(Escape::Load<int32_t>(&record.length), 0));
  const uint64_t area = width * length;
  const uint64_t estimate = record.composition == 0 ? area / 8 : record.composition == 5 ? area * 3 / 10 : area / 10;
  const uint64_t limit =
      2 * ((xdpi * width / 1200 * BitsPerPixelOf(record) + 7) / 8) * (ydpi * length / 1200) + 2 * kBlock;
  size_t capacity = static_cast<size_t>(std::clamp<uint64_t>(estimate, uint64_t{count} + kBlock, limit));
  GlobalBlock image;
  image.handle = GlobalAlloc(GMEM_MOVEABLE, capacity);
  if (image.handle == nullptr) return E_OUTOFMEMORY;
  auto* bytes = static_cast<BYTE*>(GlobalLock(image.handle));
  if (bytes == nullptr) return E_OUTOFMEMORY;
  const auto* firstData = static_cast<const BYTE*>(GlobalLock(*first));
  if (firstData != nullptr && count > 0) std::memcpy(bytes, firstData, count);
  GlobalUnlock(*first);
  GlobalFree(*first);
  *first = nullptr;
  size_t held = count;
  DWORD status = 0;
  int empty = 0;
  while (status == 0) {
    if (held + kBlock > capacity) {
      if (held + kBlock > limit) {
        GlobalUnlock(image.handle);
        if (IsDebugTraceOn()) DebugTrace(" %s: the image outgrows its window\r\n", kName);
        PELMO_FAIL(TWCC_OPERATIONERROR, kName);
      }
      GlobalUnlock(image.handle);
      HGLOBAL grown = GlobalReAlloc(image.handle, capacity + kBlock, GMEM_MOVEABLE);
      if (grown == nullptr) return E_OUTOFMEMORY;
      image.handle = grown;
      capacity += kBlock;
      bytes = static_cast<BYTE*>(GlobalLock(image.handle));
      if (bytes == nullptr) return E_OUTOFMEMORY;
    }
    DWORD got = kBlock;
    HRESULT hr = m_Device.GetImage(record.number, bytes + held, &got);
    if (FAILED(hr)) {
      GlobalUnlock(image.handle);
      if (DisplayErrorMessage(hr)) {
        m_Device.Scan(3);
        PELMO_FAIL(kRetryCondition, kName);
      }
      bytes = static_cast<BYTE*>(GlobalLock(image.handle));
      if (bytes == nullptr) return E_OUTOFMEMORY;
      got = 0;
    }
    got = std::min<DWORD>(got, kBlock);
    held += got;
    hr = m_Device.GetScannerStatus(0, &status);
    if (FAILED(hr)) {
      GlobalUnlock(image.handle);
      return hr;
    }
    empty = got == 0 && status == 0 ? empty + 1 : 0;
    if (empty >= kMaxEmptyReads) {
      GlobalUnlock(image.handle);
      if (IsDebugTraceOn()) DebugTrace(" %s: %d reads without data\r\n", kName, kMaxEmptyReads);
      PELMO_FAIL(TWCC_OPERATIONERROR, kName);
    }
  }
  GlobalUnlock(image.handle);
  m_ImageAtScanner = false;
  m_hImageBuffer = image.Release();
  m_ImageBytesLeft = held;
  m_ImageOffset = 0;
  return S_OK;
}

float CPelmo4700DataSource::ImageDotsPerInch(const TW_IMAGEINFO& info, bool horizontal) {
  // The description takes its resolution from the window record or the scanner's image header,
  // dots per inch in every unit; converting it from the current units would write a millimetre
  // scan's files with a 25.4th of their resolution.
  return FIX32ToFloat(horizontal ? info.XResolution : info.YResolution);
}

void CPelmo4700DataSource::UpdateImageHeader(const BYTE* header, TW_IMAGEINFO& info, BYTE position) {
  if (IsDebugTraceOn()) DebugTrace(" %s Param1=0x%X\r\n", "CPelmo4700DataSource::UpdateImageHeader", position);
  const TW_UINT32 n = GetWindowCount();
  const Escape::ScanWindowRecord* record = m_pOrderTable != nullptr && position < n && m_pOrderTable[position] < n
                                               ? &Window(m_pOrderTable[position])
                                               : nullptr;
  const auto& image = *reinterpret_cast<const Escape::ImageHeaderBlock*>(header);
  const BYTE bits = image.bitsPerSample, samples = image.samplesPerPixel;
  const uint32_t sent = Escape::Load<uint16_t>(&image.pixelsPerLine);
  // A header whose pixels no line can carry is the scanner's fault: the image cannot be read.
  if (record == nullptr || (bits != 1 && bits != 8) || (samples != 1 && samples != 3) || sent == 0) {
    if (IsDebugTraceOn())
      DebugTrace(" CPelmo4700DataSource::UpdateImageHeader invalid header: %d bits, %d samples, %u pixels\r\n", bits,
                 samples, sent);
    PELMO_FAIL(TWCC_OPERATIONERROR, "CPelmo4700DataSource::UpdateImageHeader");
  }
  info.XResolution = FloatToFIX32(Escape::Load<uint16_t>(&image.xResolution));
  info.YResolution = FloatToFIX32(Escape::Load<uint16_t>(&image.yResolution));
  info.BitsPerPixel = static_cast<TW_INT16>(samples * bits);
  info.Planar = GetCurrentIPlanarChunky() == TWPC_PLANAR ? TRUE : FALSE;
  info.PixelType = samples == 3 ? TWPT_RGB : bits == 8 ? TWPT_GRAY : TWPT_BW;
  info.Compression = GetCurrentICompression(static_cast<TW_UINT16>(info.PixelType));
  const uint64_t lineBytes = (uint64_t{static_cast<uint16_t>(info.BitsPerPixel)} * sent + 31) / 32 * 4;
  uint32_t width = sent;
  const uint32_t cropped = Escape::Load<uint16_t>(&image.pixelsPerLine2);
  if ((record->cropping & 0x50) != 0 && cropped < sent && record->compression == 0) {
    uint64_t narrow;
    if (samples == 3) {
      narrow = (lineBytes == 3ull * sent ? lineBytes - 3 : lineBytes) / 3;
    } else if (bits == 8) {
      narrow = lineBytes - 3;
    } else {
      narrow = lineBytes * 8 - 31;
    }
    width = static_cast<uint32_t>(std::max<uint64_t>(narrow, cropped));
  }
  info.ImageWidth = static_cast<TW_INT32>(width);
  m_BytesPerLine = static_cast<TW_UINT32>(lineBytes);
  if ((record->cropping & 0x40) != 0 || record->compression != 0)
    info.ImageLength = Escape::Load<uint16_t>(&image.lines);
  info.SamplesPerPixel = samples;
  for (int i = 0; i < 8; ++i) info.BitsPerSample[i] = i < samples ? bits : 0;
}

// ---- the transfer of one image -----------------------------------------------------------------------------

void CPelmo4700DataSource::BeginTransfer(TW_UINT16, TW_UINT32* lineLength) {
  TraceEntry("CPelmo4700DataSource::BeginTransfer");
  if (m_DeferredReturnCode != 0 || m_DeferredCondition != 0) {
    const TW_INT32 rc = m_DeferredReturnCode;
    const TW_UINT32 cond = m_DeferredCondition;
    m_DeferredReturnCode = 0;
    m_DeferredCondition = 0;
    ThrowOutcome(rc != 0 ? rc : TWRC_FAILURE, cond);
  }
  m_EmptyReads = 0;
  const Escape::ScanWindowRecord* record = RecordInHand();
  m_FillByte = 0;
  if (record != nullptr) {
    const bool negative = (record->documentFlags & 1) != 0;
    if (record->composition == 0) m_FillByte = (negative != (record->reverseAndPadding == 0)) ? 0xFF : 0;
    if (record->composition == 2) m_FillByte = negative ? 0xFF : 0;
  }
  if (lineLength != nullptr) *lineLength = m_BytesPerLine;
}

bool CPelmo4700DataSource::Transfer(BYTE* buffer, TW_UINT32 max, TW_UINT32* count, TW_UINT16 compression) {
  if (IsDebugTraceOn())
    DebugTrace(" %s Param1=0x%X, Param3=0x%X, Param3=0x%X\r\n", "CPelmo4700DataSource::Transfer",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(buffer)), max, compression);
  constexpr char kName[] = "CPelmo4700DataSource::Transfer";
  if (count != nullptr) *count = 0;
  try {
    ShowTransferProgress(kName);
    const Escape::ScanWindowRecord* record = RecordInHand();
    if (record == nullptr || buffer == nullptr) PELMO_FAIL(TWCC_SEQERROR, kName);
    const bool uncompressed = compression == TWCP_NONE;
    const TW_UINT32 bpl = m_BytesPerLine;
    const bool lines = uncompressed && m_ImageInfo.ImageWidth > 0 && bpl > 0;
    if (lines && max >= bpl) max = bpl * (max / bpl);

    TransferPiece piece;
    if (m_hImageBuffer != nullptr)
      piece = TakeFromImageBuffer(buffer, max);
    else if (m_hFirstBlock != nullptr)
      piece = TakeFromFirstBlock(record->number, buffer, max, lines);
    else
      piece = ReadFromScanner(record->number, buffer, max, uncompressed, lines);
    if (piece.read) CheckScannerRead(piece);

    // TIFF files keep lines without the scanner's 32-bit padding.
    if (uncompressed && CurrentXferMech() == TWSX_FILE &&
        (IsFileTransferOf(TWFF_TIFF) || IsFileTransferOf(TWFF_TIFFMULTI)) && lines)
      piece.delivered = PackRows(buffer, piece.delivered);
    if (count != nullptr) *count = piece.delivered;
    if (!piece.complete) return false;
    DescribeFinishedImage();
    return true;
  } catch (const Corvane::CTWAINOperationException& e) {
    if (e.GetConditionCode() == kRetryCondition) throw;
    CancelTransfer();
    if (e.GetConditionCode() == TWCC_NOMEDIA) PELMO_FAIL(TWCC_OPERATIONERROR, kName);
    throw;
  } catch (...) {
    CancelTransfer();
    throw;
  }
}

// The progress dialog shows the transfer; a cancel there ends it.
void CPelmo4700DataSource::ShowTransferProgress(const char* function) {
  if (m_pIndicators == nullptr) return;
  m_pIndicators->SetStatusText(ProgressText(IDS_TRANSFERING_DOCUMENT));
  m_pIndicators->PumpMessages();
  if (m_pIndicators->IsCancelled()) {
    FreeImageData();
    ThrowCancel(kFile, function, __LINE__);
  }
}

// From the image read whole: what fits, the image complete with its last byte.
CPelmo4700DataSource::TransferPiece CPelmo4700DataSource::TakeFromImageBuffer(BYTE* buffer, TW_UINT32 max) {
  TransferPiece piece;
  const auto* data = static_cast<const BYTE*>(GlobalLock(m_hImageBuffer));
  if (data == nullptr) PELMO_FAIL(TWCC_LOWMEMORY, "CPelmo4700DataSource::Transfer");
  piece.delivered = static_cast<TW_UINT32>(std::min<size_t>(max, m_ImageBytesLeft));
  std::memcpy(buffer, data + m_ImageOffset, piece.delivered);
  GlobalUnlock(m_hImageBuffer);
  m_ImageOffset += piece.delivered;
  m_ImageBytesLeft -= piece.delivered;
  if (m_ImageBytesLeft == 0) {
    GlobalFree(m_hImageBuffer);
    m_hImageBuffer = nullptr;
    m_ImageOffset = 0;
    piece.complete = true;
  }
  return piece;
}

// From the first block read by Prescan1Line: all of it, or what fits (whole lines where the
// image has them), the rest staying for the next call; a block that leaves room for more lines
// is followed by one read from the scanner.
CPelmo4700DataSource::TransferPiece CPelmo4700DataSource::TakeFromFirstBlock(BYTE id, BYTE* buffer, TW_UINT32 max,
                                                                             bool lines) {
  constexpr char kName[] = "CPelmo4700DataSource::Transfer";
  TransferPiece piece;
  const TW_UINT32 bpl = m_BytesPerLine;
  const auto* data = static_cast<const BYTE*>(GlobalLock(m_hFirstBlock));
  if (data == nullptr) PELMO_FAIL(TWCC_LOWMEMORY, kName);
  const TW_UINT32 block = m_FirstBlockSize;
  // What goes out of the block now, and what stays for the next call.
  TW_UINT32 take = block;
  TW_UINT32 extra = 0;
  if (!lines) {
    take = std::min(block, max);  // a longer block goes out in parts
  } else {
    // The block and, read right behind it, the bytes that fill the buffer with whole lines
    // (one read of at most 65536 bytes); a block longer than that goes out in whole lines.
    const TW_UINT32 limit = max > kBlock && bpl <= kBlock ? kBlock / bpl * bpl : max;
    if (block <= limit) {
      extra = limit - block;
    } else {
      take = limit / bpl * bpl;
      if (take == 0) take = limit;
    }
  }
  std::memcpy(buffer, data, take);
  piece.delivered = take;
  if (take < block) {
    // The rest of the block stays as the new first block.
    HGLOBAL rest = GlobalAlloc(GMEM_MOVEABLE, block - take);
    auto* restData = rest != nullptr ? static_cast<BYTE*>(GlobalLock(rest)) : nullptr;
    if (restData == nullptr) {
      GlobalUnlock(m_hFirstBlock);
      if (rest != nullptr) GlobalFree(rest);
      PELMO_FAIL(TWCC_LOWMEMORY, kName);
    }
    std::memcpy(restData, data + take, block - take);
    GlobalUnlock(rest);
    GlobalUnlock(m_hFirstBlock);
    GlobalFree(m_hFirstBlock);
    m_hFirstBlock = rest;
    m_FirstBlockSize = block - take;
    return piece;
  }
  GlobalUnlock(m_hFirstBlock);
  GlobalFree(m_hFirstBlock);
  m_hFirstBlock = nullptr;
  m_FirstBlockSize = 0;
  if (extra > 0) {
    DWORD got = extra;
    piece.hr = m_Device.GetImage(id, buffer + piece.delivered, &got);
    if (SUCCEEDED(piece.hr)) piece.delivered += std::min<DWORD>(got, extra);
    piece.read = true;
  }
  return piece;
}

// One read from the scanner of at most a block (whole lines where the image has them).
CPelmo4700DataSource::TransferPiece CPelmo4700DataSource::ReadFromScanner(BYTE id, BYTE* buffer, TW_UINT32 max,
                                                                          bool uncompressed, bool lines) {
  TransferPiece piece;
  const TW_UINT32 bpl = m_BytesPerLine;
  TW_UINT32 size = max;
  if (size > kBlock) size = (!uncompressed || !lines || bpl > kBlock) ? kBlock : kBlock / bpl * bpl;
  DWORD got = size;
  piece.hr = m_Device.GetImage(id, buffer, &got);
  if (SUCCEEDED(piece.hr)) piece.delivered = std::min<DWORD>(got, size);
  piece.read = true;
  return piece;
}

// After a read from the scanner: a failed read ends a memory transfer with its error, or is
// retried when the operator asks; the scanner's status says whether the image is complete, and
// reads that keep bringing nothing end the transfer.
void CPelmo4700DataSource::CheckScannerRead(TransferPiece& piece) {
  constexpr char kName[] = "CPelmo4700DataSource::Transfer";
  if (FAILED(piece.hr)) {
    if (CurrentXferMech() == TWSX_MEMORY) {
      std::string text;
      const TW_UINT16 cond = PelmoToTWAINerror(piece.hr, &text);
      ShowScanError(text);
      PELMO_FAIL(cond != 0 ? cond : TWCC_BUMMER, kName);
    }
    if (DisplayErrorMessage(piece.hr)) {
      CountRetry(kName);
      m_Device.Scan(3);
      PELMO_FAIL(kRetryCondition, kName);
    }
  }
  DWORD status = 0;
  const HRESULT hr = m_Device.GetScannerStatus(0, &status);
  if (FAILED(hr)) {
    std::string text;
    const TW_UINT16 cond = PelmoToTWAINerror(hr, &text);
    ShowScanError(text);
    PELMO_FAIL(cond != 0 ? cond : TWCC_BUMMER, kName);
  }
  piece.complete = (status & kEndOfImage) != 0;
  if (piece.complete) m_ImageAtScanner = false;
  m_EmptyReads = piece.delivered == 0 && !piece.complete ? m_EmptyReads + 1 : 0;
  if (m_EmptyReads >= kMaxEmptyReads) {
    if (IsDebugTraceOn()) DebugTrace(" %s: %d reads without data\r\n", kName, kMaxEmptyReads);
    PELMO_FAIL(TWCC_OPERATIONERROR, kName);
  }
}

// The delivered lines without the scanner's 32-bit padding; the count of bytes they keep.
TW_UINT32 CPelmo4700DataSource::PackRows(BYTE* buffer, TW_UINT32 delivered) {
  const TW_UINT32 bpl = m_BytesPerLine;
  const TW_UINT32 packed = static_cast<TW_UINT32>(
      (uint64_t{static_cast<uint16_t>(m_ImageInfo.BitsPerPixel)} * static_cast<uint32_t>(m_ImageInfo.ImageWidth) + 7) /
      8);
  if (packed >= bpl) return delivered;
  const TW_UINT32 rows = delivered / bpl;
  for (TW_UINT32 r = 1; r < rows; ++r) std::memmove(buffer + r * packed, buffer + r * bpl, packed);
  return rows * packed + (delivered % bpl > packed ? packed : delivered % bpl);
}

// The image is complete: its description from the scanner's header, which must be there.
void CPelmo4700DataSource::DescribeFinishedImage() {
  constexpr char kName[] = "CPelmo4700DataSource::Transfer";
  BYTE header[kImageHeaderSize] = {};
  BOOL valid = FALSE;
  const HRESULT hr = m_Device.GetImageHeader(header, &valid);
  if (SUCCEEDED(hr) && valid) {
    UpdateImageHeader(header, m_ImageInfo, static_cast<BYTE>(m_CurrentWindow));
    return;
  }
  std::string text;
  const TW_UINT16 cond = FAILED(hr) ? PelmoToTWAINerror(hr, &text) : TW_UINT16{TWCC_OPERATIONERROR};
  if (!FAILED(hr)) text = LoadResString(358);
  ShowScanError(text);
  PELMO_FAIL(cond != 0 ? cond : TWCC_OPERATIONERROR, kName);
}

// ---- pending transfers and the end of the scan ---------------------------------------------------------------

TW_PENDINGXFERS CPelmo4700DataSource::GetPendingXfers() {
  TraceEntry("CPelmo4700DataSource::GetPendingXfers");
  return {m_PendingXfers, 0};
}

TW_PENDINGXFERS CPelmo4700DataSource::EndPendingXfer() {
  TraceEntry("CPelmo4700DataSource::EndPendingXfer");
  DrainImage();
  FreeImageData();
  ++m_CurrentWindow;
  ++m_DocumentCounter;
  const TW_UINT32 n = GetWindowCount();
  if (static_cast<TW_UINT32>(m_CurrentWindow) >= n || m_pOrderTable == nullptr ||
      m_pOrderTable[m_CurrentWindow] == 0xFF) {
    m_CurrentWindow = 0;
    m_Device.Scan(3);  // the sheet is done
  }
  if (GetCurrentXferCount() != -1 && m_PendingXfers > 0) --m_PendingXfers;
  if (m_pIndicators != nullptr) {
    m_pIndicators->PumpMessages();
    if (m_pIndicators->IsCancelled()) m_PendingXfers = 0;
  }
  if (m_PendingXfers == 0) CancelTransfer();
  return {m_PendingXfers, 0};
}

void CPelmo4700DataSource::ResetPendingXfers() {
  TraceEntry("CPelmo4700DataSource::ResetPendingXfers");
  CancelTransfer();
}

bool CPelmo4700DataSource::CancelTransfer() {
  TraceEntry("CPelmo4700DataSource::CancelTransfer");
  m_pIndicators.reset();
  FreeImageData();
  m_ImageAtScanner = false;
  m_PendingXfers = 0;
  m_bScanRunning = false;
  m_CurrentWindow = 0;
  m_Device.Scan(4);
  return true;
}

// ---- the transfer modes ----------------------------------------------------------------------------------------

bool CPelmo4700DataSource::TransferMemory(TW_IMAGEMEMXFER* strip, TW_UINT32 stripIndex) {
  try {
    return Corvane::CTWAINDataSource::TransferMemory(strip, stripIndex);
  } catch (const Corvane::CTWAINFailureException&) {
    // The error was shown already; the application learns that the operation failed.
    PELMO_FAIL(TWCC_OPERATIONERROR, "CPelmo4700DataSource::TransferMemory");
  }
}

TW_HANDLE CPelmo4700DataSource::TransferNative() {
  for (;;) {
    try {
      return Corvane::CTWAINDataSource::TransferNative();
    } catch (const Corvane::CTWAINFailureException& e) {
      if (e.GetConditionCode() != kRetryCondition) throw;
    }
  }
}

void CPelmo4700DataSource::TransferFile() {
  const bool group4 = m_ImageInfo.Compression == TWCP_GROUP4;
  const Corvane::CTWAINEnumeration flavours = m_PixelFlavor;
  if (group4) {
    m_PixelFlavor.RemoveAll();
    m_PixelFlavor.AddValue(Corvane::CTWAINOneValue(TWPF_VANILLA, TWTY_UINT16), true, true);
  }
  auto restore = [&] {
    if (!group4) return;
    m_PixelFlavor = flavours;
    bool adjusted = false;
    if (!m_PixelFlavor.SelectValue(Corvane::CTWAINOneValue(TWPF_CHOCOLATE, TWTY_UINT16), adjusted)) {
      m_PixelFlavor.RemoveAll();
      m_PixelFlavor.AddValue(Corvane::CTWAINOneValue(TWPF_CHOCOLATE, TWTY_UINT16), true, true);
    }
  };
  Corvane::ScopeGuard restored([&] { restore(); });
  for (;;) {
    try {
      Corvane::CTWAINDataSource::TransferFile();
      break;
    } catch (const Corvane::CTWAINFailureException& e) {
      if (e.GetConditionCode() != kRetryCondition) throw;
    }
  }
}
