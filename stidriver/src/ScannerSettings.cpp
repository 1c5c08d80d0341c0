#include "ScannerSettings.h"

#include <cstring>

#include "win32/errors.h"
#include "win32/memory.h"

using Escape::ScannerSettingsBlock;
using Escape::ScanWindowRecord;

namespace {

ScanWindowRecord* WindowAt(BYTE* block, DWORD index) {
  return reinterpret_cast<ScanWindowRecord*>(block + Escape::kSettingsHeadSize + sizeof(ScanWindowRecord) * index);
}

WORD* BuildDoneTable(const BYTE* block, DWORD count) {
  auto* table = static_cast<WORD*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(WORD) * (count ? count : 1)));
  if (!table) return nullptr;
  for (DWORD i = 0; i < count; ++i)
    table[i] = block[Escape::kSettingsHeadSize + sizeof(ScanWindowRecord) * i];  // the window number
  return table;
}

}  // namespace

WindowPageSize PageSizeOfWindow(const ScanWindowRecord& w) {
  const uint64_t across = uint64_t{w.width} * w.xResolution / 1200;
  const uint64_t down = uint64_t{w.length} * w.yResolution / 1200;
  return (w.deskewRotation & 0x01) ? WindowPageSize{down, across} : WindowPageSize{across, down};
}

bool ApplyCompressionRule(ScanWindowRecord& w) {
  const BYTE asked = w.compression;
  w.requestedCompression = asked;
  const bool bilevel = w.composition == 0;
  switch (asked) {
    case 0x03:
      if (!bilevel) return false;
      w.compression = 0;  // raw bits from the scanner; the driver encodes group 4
      break;
    case 0x81:
    case 0x82:
      if (bilevel) w.compression = 0;
      break;
    case 0x00:
      if (!bilevel) {
        // The scanner sends JPEG, which the driver decodes back to raw data.
        w.compression = Escape::Load<uint16_t>(&w.xResolution) <= 400 ? 0x81 : 0x82;
        w.compressionArgument = 7;
      }
      break;
    default:
      break;
  }
  return true;
}

CScannerSettings::CScannerSettings() {
  const DWORD size = Escape::SettingsBlockSize(1);
  auto* block = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size));
  if (!block) return;
  auto* head = reinterpret_cast<ScannerSettingsBlock*>(block);
  Escape::Store<int32_t>(&head->sheetCount, 1);
  head->windowCount = 1;
  head->front.sideCode = 1;
  head->front.font = 1;
  head->front.fontSize = 1;
  head->front.rotation = 1;
  head->front.spacing = 1;
  std::memcpy(&head->back, &head->front, sizeof head->back);
  head->back.sideCode = 4;
  ScanWindowRecord* w = WindowAt(block, 0);
  Escape::Store<uint16_t>(&w->xResolution, 100);
  Escape::Store<uint16_t>(&w->yResolution, 100);
  Escape::Store<uint32_t>(&w->width, 10176);
  Escape::Store<uint32_t>(&w->length, 13200);
  w->brightness = 0x80;
  w->contrast = 0x80;
  w->reverseAndPadding = 0x80;
  w->composition = 0;
  w->bitsPerPixel = 1;
  std::memcpy(w->signature, "QXNW", 4);
  const BYTE bytes64[4] = {0x00, 0x80, 0x80, 0x00};
  std::memcpy(block + Escape::kSettingsHeadSize + 64, bytes64, 4);
  std::memset(block + Escape::kSettingsHeadSize + 71, 0x80, 4);
  Escape::Store<uint16_t>(&w->word104, 100);
  Escape::Store<uint16_t>(&w->word106, 100);
  m_Done = static_cast<WORD*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(WORD)));
  m_DoneCount = m_Done ? 1 : 0;
  m_Block = block;
  m_Size = size;
}

CScannerSettings::~CScannerSettings() {
  if (m_Block) GlobalFree(m_Block);
  if (m_Done) GlobalFree(m_Done);
}

const ScannerSettingsBlock& CScannerSettings::Head() const { return *reinterpret_cast<ScannerSettingsBlock*>(m_Block); }

DWORD CScannerSettings::WindowCount() const { return m_Block ? Head().windowCount : 0; }

const ScanWindowRecord& CScannerSettings::Window(DWORD index) const { return *WindowAt(m_Block, index); }

int CScannerSettings::FindWindow(BYTE number) const {
  for (DWORD i = 0; i < WindowCount(); ++i)
    if (Window(i).number == number) return static_cast<int>(i);
  return -1;
}

HRESULT CScannerSettings::Replace(const BYTE* block, DWORD size) {
  if (!block || size < Escape::kSettingsHeadSize) return E_INVALIDARG;
  const DWORD windows = block[offsetof(ScannerSettingsBlock, windowCount)];
  const DWORD needed = Escape::SettingsBlockSize(windows);
  if (size < needed) return E_INVALIDARG;
  auto* copy = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, needed));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, block, needed);
  for (DWORD i = 0; i < windows; ++i) {
    if (!ApplyCompressionRule(*WindowAt(copy, i))) {
      GlobalFree(copy);
      return E_INVALIDARG;
    }
  }
  HRESULT hr = Adopt(copy, needed);
  if (FAILED(hr)) GlobalFree(copy);
  return hr;
}

HRESULT CScannerSettings::Adopt(BYTE* block, DWORD size) {
  if (!block || size < Escape::kSettingsHeadSize) return E_INVALIDARG;
  const DWORD windows = block[offsetof(ScannerSettingsBlock, windowCount)];
  const DWORD needed = Escape::SettingsBlockSize(windows);
  if (size < needed) return E_INVALIDARG;
  WORD* done = BuildDoneTable(block, windows);
  if (!done) return E_OUTOFMEMORY;
  if (m_Block) GlobalFree(m_Block);
  if (m_Done) GlobalFree(m_Done);
  m_Block = block;
  m_Size = needed;
  m_Done = done;
  m_DoneCount = windows;
  return S_OK;
}

DWORD CScannerSettings::CopyOut(BYTE* out, DWORD outSize) const {
  if (!m_Block || !out) return 0;
  if (outSize < m_Size) {
    std::memcpy(out, m_Block, Escape::kSettingsHeadSize);
    return Escape::kSettingsHeadSize;
  }
  std::memcpy(out, m_Block, m_Size);
  for (DWORD i = 0; i < WindowCount(); ++i) {
    ScanWindowRecord* w = WindowAt(out, i);
    w->compression = w->requestedCompression;
  }
  return m_Size;
}
