// The scan session: starting and stopping a job, scanning each sheet, preparing each window's
// page in the form its window asks for and handing it out in pieces.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "DriverStatus.h"
#include "JpegDecode.h"
#include "Pelmo4700Driver.h"
#include "kernels/pixel_kernels.h"
#include "win32/memory.h"

using Escape::kSessionActive;
using Escape::Load;
using Escape::ScanWindowRecord;
using Escape::Store;
using Escape::Caps::PageByte;
namespace Caps = Escape::Caps;

namespace {

constexpr BYTE kControlStopFeeding = 0x20;
constexpr BYTE kControlEndJob = 0x80;
constexpr BYTE kControlAllSheets = 0x40;
constexpr BYTE kControlCountedSheets = 0x00;
constexpr WORD kWindowDone = 0x8000;
constexpr DeviceResult kWindowEndedFlag = 0x1000;
constexpr DWORD kDibHeaderSize = 40;

bool IsBack(BYTE window) { return (window & 0x40) != 0; }
BYTE IndexOf(BYTE window) { return window & 0x3F; }

// The imprinter text of one side as SEND data type EDh takes it: side code, length, text and
// a terminating zero byte.
void BuildImprinterText(BYTE sideCode, BYTE length, const BYTE* text, BYTE* block) {
  block[0] = sideCode;
  block[1] = 0;
  block[2] = length;
  block[3] = 0;
  std::memcpy(block + 4, text, length);
  block[4 + length] = 0;
}

}  // namespace

PageForm PageFormOf(const ScanWindowRecord& w) {
  if ((w.compression == 0x81 || w.compression == 0x82) && w.requestedCompression == 0) return PageForm::Jpeg;
  if (w.compression == 0 && w.requestedCompression == 3) return PageForm::G4;
  return PageForm::Streaming;
}

HRESULT CPelmo4700_STIWIA_Driver::StartScan() {
  if (m_SessionState != kSessionIdle) {
    m_CurrentWindow = kNoWindow;
    return kSessionActive;
  }
  m_CurrentWindow = kNoWindow;
  StatusToHResult(m_Device.ModeSelectControl(kControlStopFeeding), nullptr);  // whatever it says
  m_SessionState = kSessionIdle;
  HRESULT hr = StatusToHResult(m_Device.ModeSelectControl(kControlEndJob), nullptr);
  ClearDoneMarks();
  if (hr != S_OK) return hr;
  // A failure while the job is set up leaves the session idle: the client may start again.
  hr = SendJobSettings();
  if (hr != S_OK) return hr;
  ClearDoneMarks();
  m_SessionState = kSessionStarted;
  m_SheetsDelivered = 0;
  return S_OK;
}

HRESULT CPelmo4700_STIWIA_Driver::SendJobSettings() {
  if (!m_Settings.HasBlock()) return E_OUTOFMEMORY;
  const Escape::ScannerSettingsBlock& head = m_Settings.Head();
  BYTE multifeed[kMultifeedBlockSize];
  BuildMultifeedBlock(head.multifeedFlags, Load<uint16_t>(&head.multifeedIgnoreLength),
                      m_Identity.pageF1[PageByte(Caps::kMultifeedSensors)], multifeed);
  HRESULT hr = StatusToHResult(m_Device.SendMultifeedSettings(multifeed), nullptr);
  if (hr != S_OK) return hr;

  struct Side {
    BYTE pageBit;
    BYTE sideCode;
    const Escape::SideSettingsBlock* settings;
    BYTE textLength;
    const BYTE* text;
  };
  const Side sides[2] = {{0x80, 1, &head.front, head.frontTextLength, head.frontText},
                         {0x10, 4, &head.back, head.backTextLength, head.backText}};
  for (const Side& side : sides) {
    if (!(m_Identity.pageD4[PageByte(Caps::kImprinters)] & side.pageBit)) continue;
    BYTE settings[kSideSettingsSize];
    std::memcpy(settings, side.settings, sizeof settings);  // the command turns its copy big-endian
    hr = StatusToHResult(m_Device.SendImprinterSettings(settings), nullptr);
    if (hr != S_OK) return hr;
    BYTE text[4 + 255 + 1];
    BuildImprinterText(side.sideCode, side.textLength, side.text, text);
    hr = StatusToHResult(m_Device.SendImprinterText(text), nullptr);
    if (hr != S_OK) return hr;
  }

  const int32_t sheets = Load<int32_t>(&head.sheetCount);
  hr = StatusToHResult(m_Device.ModeSelectControl(sheets < 1 ? kControlAllSheets : kControlCountedSheets), nullptr);
  if (hr != S_OK) return hr;
  hr = StatusToHResult(m_Device.SetWindows(m_Settings.Data() + Escape::kSettingsHeadSize, m_Settings.WindowCount()),
                       nullptr);
  if (hr != S_OK) return hr;
  return StatusToHResult(m_Device.LoadObject(), nullptr);
}

HRESULT CPelmo4700_STIWIA_Driver::StopScan(BYTE mode) {
  HRESULT result = S_OK;
  if (m_SessionState == kSessionDelivering) {
    if (PageInHand()) {
      DropHeldPage();
    } else {
      result = StatusToHResult(m_Device.TestUnitReady(), nullptr);
    }
    MarkWindowDone(m_CurrentWindow);
  }
  if (m_SessionState > kSessionStarted) m_SessionState = kSessionStarted;
  m_CurrentWindow = kNoWindow;
  if (mode == 1 || mode == 4) {
    result = StatusToHResult(m_Device.ModeSelectControl(kControlStopFeeding), nullptr);
    if (mode == 4) {
      m_SessionState = kSessionIdle;
      result = StatusToHResult(m_Device.ModeSelectControl(kControlEndJob), nullptr);
    }
  }
  if (mode == 3 || mode == 4) ClearDoneMarks();
  return result;
}

HRESULT CPelmo4700_STIWIA_Driver::GetImage(BYTE window, BYTE* buffer, DWORD* size) {
  if (!buffer || !size) return E_INVALIDARG;
  const DWORD asked = *size;
  if (m_SessionState == kSessionIdle) {
    *size = 0;
    return kSessionActive;
  }
  const int index = m_Settings.FindWindow(window);
  if (index < 0) {
    *size = 0;
    return E_INVALIDARG;
  }
  const ScanWindowRecord& w = m_Settings.Window(static_cast<DWORD>(index));
  if (m_SessionState == kSessionDelivering) {
    if (window != m_CurrentWindow) {
      *size = 0;
      return kSessionActive;
    }
    if (PageInHand()) return DeliverHeldPage(asked, buffer, size, S_OK);
    return DeliverStreamedPiece(w, asked, buffer, size, false);
  }
  m_CurrentWindow = window;
  if (m_SessionState == kSessionStarted) {
    HRESULT hr = ScanSheet();
    if (hr != S_OK) {
      *size = 0;
      return hr;
    }
  }
  return PreparePage(w, buffer, size);
}

HRESULT CPelmo4700_STIWIA_Driver::ScanSheet() {
  // Every window of the settings block, in ascending order without repeats, padded with FFh.
  const DWORD n = m_Settings.WindowCount();
  std::unique_ptr<BYTE[]> list(new (std::nothrow) BYTE[n ? n : 1]);
  if (!list) return E_OUTOFMEMORY;
  for (DWORD i = 0; i < n; ++i) list[i] = m_Settings.Window(i).number;
  std::sort(list.get(), list.get() + n);
  BYTE* end = std::unique(list.get(), list.get() + n);
  std::fill(end, list.get() + n, kNoWindow);
  HRESULT hr = StatusToHResult(m_Device.Scan(list.get(), static_cast<BYTE>(n)), nullptr);
  if (hr != S_OK) return hr;
  ClearDoneMarks();
  m_SessionState = kSessionPageDue;
  return S_OK;
}

HRESULT CPelmo4700_STIWIA_Driver::PreparePage(const ScanWindowRecord& w, BYTE* buffer, DWORD* size) {
  const DWORD asked = *size;
  std::memset(&m_ImageHeader, 0, sizeof m_ImageHeader);
  DropHeldPage();
  const bool back = IsBack(w.number);
  const BYTE index = IndexOf(w.number);
  HRESULT hr = S_OK;
  switch (PageFormOf(w)) {
    case PageForm::Jpeg: {
      HGLOBAL page = nullptr;
      DWORD count = 0;
      hr = ReadPage(&page, &count, back, index);
      if (!page || count == 0) {
        if (page) GlobalFree(page);
        *size = 0;
        return hr;
      }
      if (m_ImageHeader.bitsPerSample == 1) {
        // Bilevel data came instead of JPEG: passed on raw, or as group 4 when the client asked.
        if (w.clientCompression == 3) {
          HGLOBAL g4 = nullptr;
          DWORD g4Bytes = 0;
          HRESULT encoded = FitAndEncodeG4(&page, count, &g4, &g4Bytes);
          if (FAILED(encoded)) {
            *size = 0;
            return encoded;
          }
          HoldPage(g4, g4Bytes, 0);
        } else {
          HoldPage(page, count, 0);
        }
        break;
      }
      if (m_Settings.HasBlock() && (m_Settings.Head().flags & kDecodeTopDown)) {
        // Top row first, the order the JPEG holds: decoded as the pieces go out, so no whole
        // bitmap of the page is held.
        hr = HoldJpegRows(page, w.composition == 5, hr);
        if (FAILED(hr)) {
          *size = 0;
          return hr;
        }
        break;
      }
      HGLOBAL dib = nullptr;
      char text[512] = {};
      const bool decoded = DecodeJpegPage(page, &dib, text, w.composition == 5);
      GlobalFree(page);
      if (!decoded) {
        *size = 0;
        return E_UNEXPECTED;
      }
      hr = HoldDib(dib, hr);
      if (FAILED(hr)) {
        *size = 0;
        return hr;
      }
      break;
    }
    case PageForm::G4: {
      const auto [pixels, lines] = PageSizeOfWindow(w);
      if (pixels > kMaxHeldPage || lines > kMaxHeldPage) {
        *size = 0;
        return E_OUTOFMEMORY;
      }
      HGLOBAL page = nullptr;
      DWORD count = 0;
      hr = ReadPageG4(&page, &count, static_cast<DWORD>(pixels), static_cast<DWORD>(lines), back, index);
      if (!page) {
        *size = 0;
        return hr;
      }
      HoldPage(page, count, 0);
      break;
    }
    case PageForm::Streaming:
      break;
  }
  m_SessionState = kSessionDelivering;
  if (PageInHand()) return DeliverHeldPage(asked, buffer, size, hr);
  return DeliverStreamedPiece(w, asked, buffer, size, true);
}

HRESULT CPelmo4700_STIWIA_Driver::HoldDib(HGLOBAL dib, HRESULT hr) {
  const SIZE_T blockSize = GlobalSize(dib);
  auto* p = static_cast<BYTE*>(GlobalLock(dib));
  if (!p || blockSize < kDibHeaderSize) {
    if (p) GlobalUnlock(dib);
    GlobalFree(dib);
    return E_OUTOFMEMORY;
  }
  const uint16_t bitCount = Load<uint16_t>(p + 14);
  const uint64_t palette = bitCount == 1 ? 8 : bitCount == 8 ? 1024 : 0;
  const uint64_t imageBytes = Load<uint32_t>(p + 20);
  const int32_t width = Load<int32_t>(p + 4);
  const int32_t height = Load<int32_t>(p + 8);
  GlobalUnlock(dib);
  const uint64_t length = kDibHeaderSize + palette + imageBytes;
  if (blockSize < length || length > UINT32_MAX) {
    GlobalFree(dib);
    return E_OUTOFMEMORY;
  }
  // The header tells the client the size it gets.
  m_ImageHeader.pixelsPerLine = m_ImageHeader.pixelsPerLine2 = static_cast<uint16_t>(width);
  m_ImageHeader.lines = m_ImageHeader.lines2 = static_cast<uint16_t>(height);
  HoldPage(dib, static_cast<DWORD>(length), static_cast<DWORD>(kDibHeaderSize + palette));
  return hr;
}

HRESULT CPelmo4700_STIWIA_Driver::DeliverHeldPage(DWORD asked, BYTE* buffer, DWORD* size, HRESULT hr) {
  const DWORD left = m_HeldLength > m_DeliveryPosition ? m_HeldLength - m_DeliveryPosition : 0;
  const DWORD n = std::min(asked, left);
  if (n) {
    const HRESULT copied = m_PageRows ? DecodeHeldBytes(buffer, n) : CopyHeldBytes(buffer, n);
    if (FAILED(copied)) {
      DropHeldPage();
      m_SessionState = kSessionPageDue;
      *size = 0;
      return copied;
    }
    m_DeliveryPosition += n;
  }
  *size = n;
  if (left < asked) {
    // Fewer bytes were left than asked: this piece ends the page.
    DropHeldPage();
    EndWindow();
  }
  return hr;
}

HRESULT CPelmo4700_STIWIA_Driver::CopyHeldBytes(BYTE* to, DWORD n) {
  // The page block is locked only for the copy.
  auto* page = static_cast<const BYTE*>(GlobalLock(m_HeldPage));
  if (!page) return E_OUTOFMEMORY;
  // A whole page is far larger than the caches and the driver never reads the client's copy.
  kernels::CopyBypassingCache(to, page + m_DeliveryPosition, n);
  GlobalUnlock(m_HeldPage);
  return S_OK;
}

HRESULT CPelmo4700_STIWIA_Driver::DeliverStreamedPiece(const ScanWindowRecord& w, DWORD asked, BYTE* buffer,
                                                       DWORD* size, bool newPage) {
  const bool back = IsBack(w.number);
  const BYTE index = IndexOf(w.number);
  const DWORD even = asked & ~1u;
  DWORD got = even;
  BYTE sense[kSenseSize] = {};
  const DeviceResult result = m_Device.ReadImage(index, back, buffer, &got);
  HRESULT hr = StatusToHResult(result, sense);
  got = std::min(got, even);
  if (result == kDeviceBusy || result == kDeviceTransportFailure) {
    *size = got;
    return hr;
  }
  bool last = false;
  DWORD piece = got;
  if (EndOfMedium(sense)) {
    piece = BytesOfLastPiece(even, got, sense);
    last = true;
  }
  const Escape::ScannerSettingsBlock& head = m_Settings.Head();
  const bool headerNow =
      last ||
      (hr >= 0 && newPage && ((head.flags & 0x04) || (m_Identity.pageD0[PageByte(Caps::kImageHeaderFirst)] & 0x80)));
  if (headerNow) {
    HRESULT headerHr = ReadHeaderKeepingSense(index, back, hr < 0);
    if (headerHr != S_OK) {
      m_SessionState = kSessionPageDue;
      *size = 0;
      return headerHr;
    }
  }
  if (piece && newPage && (w.colourDetection & 0x80) && w.clientCompression == 3 &&
      (!HeaderRead() || m_ImageHeader.bitsPerSample == 1))
    return SwitchPieceToG4(w, buffer, piece, last, hr, buffer, size);
  *size = piece;
  if (last) EndWindow();
  return hr;
}

HRESULT CPelmo4700_STIWIA_Driver::SwitchPieceToG4(const ScanWindowRecord& w, const BYTE* piece, DWORD pieceSize,
                                                  bool last, HRESULT hr, BYTE* buffer, DWORD* size) {
  // The first piece proved to be raw bilevel data: the whole page is read and encoded, and
  // handed out from the start.
  auto fail = [&](HRESULT error) {
    m_SessionState = kSessionPageDue;
    *size = 0;
    return error;
  };
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, pieceSize);
  auto* p = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
  if (!p) {
    if (block) GlobalFree(block);
    return fail(E_OUTOFMEMORY);
  }
  std::memcpy(p, piece, pieceSize);
  GlobalUnlock(block);
  DWORD count = pieceSize;
  if (!last) {
    hr = ReadPage(&block, &count, IsBack(w.number), IndexOf(w.number));
    if (!block || count == 0) return fail(FAILED(hr) ? hr : E_OUTOFMEMORY);
  }
  if (m_ImageHeader.bitsPerSample == 1) {
    HGLOBAL g4 = nullptr;
    DWORD g4Bytes = 0;
    HRESULT encoded = FitAndEncodeG4(&block, count, &g4, &g4Bytes);
    if (FAILED(encoded)) return fail(encoded);
    HoldPage(g4, g4Bytes, 0);
  } else {
    HoldPage(block, count, 0);
  }
  return DeliverHeldPage(pieceSize, buffer, size, hr);
}

void CPelmo4700_STIWIA_Driver::EndWindow() {
  MarkWindowDone(m_CurrentWindow);
  m_SessionState = kSessionStarted;
  m_CurrentWindow = kNoWindow;
  WORD* table = m_Settings.DoneTable();
  for (DWORD i = 0; table && i < m_Settings.DoneCount(); ++i)
    if (!(table[i] & kWindowDone)) m_SessionState = kSessionPageDue;  // more pages of this sheet
  if (m_SessionState == kSessionStarted) {
    // The sheet is complete. A counted job ends with its last sheet; a job over all sheets
    // (a count below 1) runs until the feeder is empty.
    ++m_SheetsDelivered;
    const int32_t sheets = m_Settings.HasBlock() ? Load<int32_t>(&m_Settings.Head().sheetCount) : 1;
    if (sheets >= 1 && m_SheetsDelivered >= static_cast<DWORD>(sheets)) {
      m_Device.ModeSelectControl(kControlStopFeeding);
      m_SessionState = kSessionIdle;
      m_Device.ModeSelectControl(kControlEndJob);
      ClearDoneMarks();
    }
  }
  // The status escape shows the end of the window's image to the client.
  m_Device.SetLastResult(m_Device.LastResult() | kWindowEndedFlag);
}

void CPelmo4700_STIWIA_Driver::MarkWindowDone(BYTE window) {
  WORD* table = m_Settings.DoneTable();
  for (DWORD i = 0; table && i < m_Settings.DoneCount(); ++i)
    if (table[i] == window) {
      table[i] |= kWindowDone;
      return;
    }
}

void CPelmo4700_STIWIA_Driver::ClearDoneMarks() {
  WORD* table = m_Settings.DoneTable();
  for (DWORD i = 0; table && i < m_Settings.DoneCount(); ++i) table[i] &= 0x00FF;
}

void CPelmo4700_STIWIA_Driver::HoldPage(HGLOBAL page, DWORD length, DWORD position) {
  DropHeldPage();
  m_HeldPage = page;
  m_HeldLength = length;
  m_DeliveryPosition = position;
}

void CPelmo4700_STIWIA_Driver::DropHeldPage() {
  if (m_HeldPage) GlobalFree(m_HeldPage);
  m_HeldPage = nullptr;
  if (m_PageRows) CloseJpegRowReader(m_PageRows);
  m_PageRows = nullptr;
  if (m_PageJpeg) GlobalFree(m_PageJpeg);
  m_PageJpeg = nullptr;
  m_RowStride = 0;
  m_HeldLength = 0;
  m_DeliveryPosition = 0;
}
