// Whole-page reads: a page read in 64 KB pieces into a growing block, a raw bilevel page read
// into a block of its window's size, and the fitting of a raw bilevel page to its window. The
// scanner's claims about a page (its header's width and lines, the residue of its last READ)
// never lead a copy or a fill past the bytes the driver holds.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "DriverStatus.h"
#include "Pelmo4700Driver.h"
#include "win32/memory.h"

using Escape::Load;

DWORD BytesOfLastPiece(DWORD asked, DWORD received, const BYTE* sense) {
  DWORD bytes = received;
  if (sense[0] & 0x80) {
    const int32_t residue = Load<int32_t>(sense + 3);
    const DWORD clamped = residue < 0 ? 0 : std::min(static_cast<DWORD>(residue), asked);
    bytes = asked - clamped;
  }
  return std::min(bytes, received);
}

bool CPelmo4700_STIWIA_Driver::HeaderRead() const { return std::memcmp(m_ImageHeader.signature, "QXNI", 4) == 0; }

HRESULT CPelmo4700_STIWIA_Driver::ReadHeaderKeepingSense(BYTE window, bool back, bool putSenseBack) {
  BYTE kept[kSenseSize];
  std::memcpy(kept, m_Device.KeptSense(), sizeof kept);
  HRESULT hr =
      StatusToHResult(m_Device.ReadImageHeader(window, back, reinterpret_cast<BYTE*>(&m_ImageHeader)), nullptr);
  if (putSenseBack) m_Device.SetKeptSense(kept);
  return hr;
}

HRESULT CPelmo4700_STIWIA_Driver::ReadPage(HGLOBAL* block, DWORD* count, bool back, BYTE window) {
  if (!block || !count) return E_INVALIDARG;
  HGLOBAL mem = *block;
  DWORD capacity = *count;
  if (*count == 0 || !mem) {
    if (mem) GlobalFree(mem);
    *block = nullptr;
    *count = 0;
    mem = GlobalAlloc(GMEM_MOVEABLE, kPageGrowth);
    if (!mem) return E_OUTOFMEMORY;
    capacity = kPageGrowth;
  }
  auto drop = [&](HRESULT hr) {
    GlobalFree(mem);
    *block = nullptr;
    *count = 0;
    return hr;
  };

  HRESULT hr = S_OK;
  DeviceResult result = kDeviceGood;
  bool complete = false;
  while (hr >= 0 && !complete) {
    if (capacity - *count < kPagePiece) {
      if (capacity > kMaxHeldPage - kPageGrowth) return drop(E_OUTOFMEMORY);  // no page is that long
      HGLOBAL grown = GlobalReAlloc(mem, capacity + kPageGrowth, GMEM_MOVEABLE);
      if (!grown) return drop(E_OUTOFMEMORY);
      mem = grown;
      capacity += kPageGrowth;
    }
    auto* p = static_cast<BYTE*>(GlobalLock(mem));
    if (!p) return drop(E_OUTOFMEMORY);
    DWORD got = kPagePiece;
    BYTE sense[kSenseSize] = {};
    result = m_Device.ReadImage(window, back, p + *count, &got);
    GlobalUnlock(mem);
    got = std::min(got, kPagePiece);
    hr = StatusToHResult(result, sense);
    if ((result == kDeviceGood || result == kDeviceCheckCondition) && EndOfMedium(sense)) {
      *count += BytesOfLastPiece(kPagePiece, got, sense);
      complete = true;
    } else {
      *count += got;
    }
  }
  if (result == kDeviceBusy || result == kDeviceTransportFailure || !complete) return drop(hr);
  if (!HeaderRead()) {
    HRESULT headerHr = ReadHeaderKeepingSense(window, back, hr < 0);
    // A page without its header cannot be delivered; the header's failure says why.
    if (headerHr != S_OK) return drop(FAILED(headerHr) ? headerHr : DriverStatus::kDeviceCommunication);
  }
  *block = mem;
  return hr;
}

HRESULT CPelmo4700_STIWIA_Driver::ReadPageG4(HGLOBAL* block, DWORD* count, DWORD pixels, DWORD lines, bool back,
                                             BYTE window) {
  if (!block || !count) return E_INVALIDARG;
  *block = nullptr;
  *count = 0;
  // Rows of 32-bit words, and two bytes more.
  const uint64_t total = (uint64_t{pixels} + 31) / 32 * 4 * lines + 2;
  if (total > kMaxHeldPage) return E_OUTOFMEMORY;
  const DWORD size = static_cast<DWORD>(total);
  // Every byte is written: by the scanner's pieces, or by the zeros after the page's end.
  HGLOBAL raw = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!raw) return E_OUTOFMEMORY;
  auto* p = static_cast<BYTE*>(GlobalLock(raw));
  if (!p) {
    GlobalFree(raw);
    return E_OUTOFMEMORY;
  }

  HRESULT hr = S_OK;
  DeviceResult result = kDeviceGood;
  bool complete = false;
  DWORD fill = 0;
  DWORD piece = kPagePiece;
  while (hr >= 0 && !complete) {
    const DWORD asked = std::min(size - fill, piece);
    if (asked == 0) break;  // the buffer is full
    DWORD got = asked;
    BYTE sense[kSenseSize] = {};
    result = m_Device.ReadImage(window, back, p + fill, &got);
    got = std::min(got, asked);
    hr = StatusToHResult(result, sense);
    if ((result == kDeviceGood || result == kDeviceCheckCondition) && EndOfMedium(sense)) {
      fill += BytesOfLastPiece(asked, got, sense);
      std::memset(p + fill, 0, size - fill);
      complete = true;
    } else {
      fill += got;
      piece = got;
    }
  }
  GlobalUnlock(raw);

  if (!complete && hr >= 0) {
    // The page is longer than its window: the rest is read and dropped, up to the page's end.
    std::unique_ptr<BYTE[]> scratch(new (std::nothrow) BYTE[kPagePiece]);
    if (!scratch) {
      GlobalFree(raw);
      return E_OUTOFMEMORY;
    }
    uint64_t dropped = 0;
    while (hr >= 0 && !complete && dropped <= kMaxHeldPage) {
      DWORD got = kPagePiece;
      BYTE sense[kSenseSize] = {};
      result = m_Device.ReadImage(window, back, scratch.get(), &got);
      hr = StatusToHResult(result, sense);
      if ((result == kDeviceGood || result == kDeviceCheckCondition) && EndOfMedium(sense)) complete = true;
      dropped += std::min(got, kPagePiece);
    }
  }
  if (result == kDeviceBusy || result == kDeviceTransportFailure || !complete) {
    GlobalFree(raw);
    return hr;
  }
  if (!HeaderRead()) {
    HRESULT headerHr = ReadHeaderKeepingSense(window, back, hr < 0);
    if (headerHr != S_OK) {
      GlobalFree(raw);
      return FAILED(headerHr) ? headerHr : DriverStatus::kDeviceCommunication;
    }
  }
  if (hr < 0) {
    GlobalFree(raw);
    return hr;
  }
  HRESULT encoded = FitAndEncodeG4(&raw, fill, block, count);
  return FAILED(encoded) ? encoded : hr;
}

HRESULT CPelmo4700_STIWIA_Driver::FitPageToWindow(HGLOBAL* block, DWORD* size) {
  const int index = m_Settings.FindWindow(m_CurrentWindow);
  if (index < 0) return S_OK;
  const Escape::ScanWindowRecord& w = m_Settings.Window(static_cast<DWORD>(index));
  uint64_t lines = PageSizeOfWindow(w).lines;
  uint32_t pixels = m_ImageHeader.pixelsPerLine;
  if ((w.cropping & 0x50) && m_ImageHeader.pixelsPerLine2 < m_ImageHeader.pixelsPerLine) {
    // The rows carry up to 31 pixels of padding: the width is the second value, as long as it
    // keeps the rows' 32-bit words.
    const uint32_t rounded = (pixels + 31) / 32 * 32 - 31;
    pixels = std::max<uint32_t>(rounded, m_ImageHeader.pixelsPerLine2);
  }
  if (w.cropping & 0x40) lines = m_ImageHeader.lines;
  lines = std::min<uint64_t>(lines, 0xFFFF);  // the header holds 16 bits

  if (block && *block && size) {
    const uint64_t need = (uint64_t{pixels} + 31) / 32 * 4 * lines;
    if (need > kMaxHeldPage) {
      GlobalFree(*block);
      *block = nullptr;
      *size = 0;
      return E_OUTOFMEMORY;
    }
    if (need > GlobalSize(*block)) {
      HGLOBAL grown = GlobalReAlloc(*block, static_cast<SIZE_T>(need), GMEM_MOVEABLE | GMEM_ZEROINIT);
      if (!grown) {
        GlobalFree(*block);
        *block = nullptr;
        *size = 0;
        return E_OUTOFMEMORY;
      }
      *block = grown;
    }
    // Lines the page lacks are padded after its last byte: white or black by the window's
    // reverse-image and padding settings. A longer page is cut at the window's end.
    const DWORD data = static_cast<DWORD>(std::min<uint64_t>(*size, need));
    if (need > data) {
      auto* p = static_cast<BYTE*>(GlobalLock(*block));
      if (!p) {
        GlobalFree(*block);
        *block = nullptr;
        *size = 0;
        return E_OUTOFMEMORY;
      }
      const bool ones = (w.reverseAndPadding == 0) != ((w.documentFlags & 0x01) != 0);
      std::memset(p + data, ones ? 0xFF : 0x00, static_cast<size_t>(need - data));
      GlobalUnlock(*block);
    }
    *size = static_cast<DWORD>(need);
  }
  m_ImageHeader.lines = m_ImageHeader.lines2 = static_cast<uint16_t>(lines);
  m_ImageHeader.pixelsPerLine = m_ImageHeader.pixelsPerLine2 = static_cast<uint16_t>(pixels);
  return S_OK;
}

HRESULT CPelmo4700_STIWIA_Driver::FitAndEncodeG4(HGLOBAL* raw, DWORD rawBytes, HGLOBAL* g4, DWORD* g4Bytes) {
  *g4 = nullptr;
  *g4Bytes = 0;
  DWORD size = rawBytes;
  HRESULT hr = FitPageToWindow(raw, &size);
  if (FAILED(hr)) return hr;
  auto* bits = static_cast<const BYTE*>(GlobalLock(*raw));
  hr = bits ? EncodeG4(bits, std::min<SIZE_T>(size, GlobalSize(*raw)), m_ImageHeader.pixelsPerLine,
                       m_ImageHeader.lines, g4, g4Bytes)
            : E_OUTOFMEMORY;
  if (bits) GlobalUnlock(*raw);
  GlobalFree(*raw);
  *raw = nullptr;
  return FAILED(hr) ? E_OUTOFMEMORY : S_OK;
}
