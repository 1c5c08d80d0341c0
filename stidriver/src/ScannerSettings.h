// The driver's settings block (the escape record of codes 3 and 4) and its WindowDoneTable.
#pragma once

#include "Escape/EscapeRecords.h"
#include "win32/types.h"

// Bits of the settings' decode flags (byte 673) that the JPEG decoding follows.
constexpr BYTE kDecodeTopDown = 0x01;       // rows top-down; bottom-up otherwise
constexpr BYTE kDecodeBlueGreenRed = 0x02;  // colour pixels blue, green, red; red first otherwise

// The size of a window's page as the scanner sends it. The scanner samples the paper's width at
// the window's X resolution and its length at the Y resolution; a turned window (byte 61 bit 0,
// width and length exchanged) sends rows that run down the paper's length, so its rows hold
// length x Y / 1200 pixels and it has width x X / 1200 of them.
struct WindowPageSize {
  uint64_t pixels;  // per line
  uint64_t lines;
};
WindowPageSize PageSizeOfWindow(const Escape::ScanWindowRecord& window);

// The compression of one window as the client asked for it and as the scanner gets it: byte 30
// keeps what was asked, byte 32 what is sent. False when the window asks for group 4 without
// being bilevel.
bool ApplyCompressionRule(Escape::ScanWindowRecord& window);

class CScannerSettings {
 public:
  // The default block: one bilevel 100 dpi window of 8.48 by 11 inches.
  CScannerSettings();
  ~CScannerSettings();
  CScannerSettings(const CScannerSettings&) = delete;
  CScannerSettings& operator=(const CScannerSettings&) = delete;

  bool HasBlock() const { return m_Block != nullptr; }
  DWORD Size() const { return m_Size; }
  const BYTE* Data() const { return m_Block; }
  const Escape::ScannerSettingsBlock& Head() const;
  DWORD WindowCount() const;
  const Escape::ScanWindowRecord& Window(DWORD index) const;
  // The index of the window with this number, or -1.
  int FindWindow(BYTE number) const;

  // One entry per window: its number, bit 15 once its page of the current sheet is delivered.
  WORD* DoneTable() { return m_Done; }
  DWORD DoneCount() const { return m_DoneCount; }

  // Code 4: takes a new block with the compression rule applied; the old block and table stay
  // in force on E_INVALIDARG (short block, group 4 on a non-bilevel window) or E_OUTOFMEMORY.
  HRESULT Replace(const BYTE* block, DWORD size);
  // Takes over a block built by the driver itself (a fixed global block of `size` bytes, the
  // WIA settings translation): no compression rule is applied. On E_INVALIDARG (short block) or
  // E_OUTOFMEMORY the block stays the caller's and the current one stays in force.
  HRESULT Adopt(BYTE* block, DWORD size);
  // Code 3: the whole block when it fits (each window's byte 32 showing byte 30 again), else
  // the head alone; returns the bytes written.
  DWORD CopyOut(BYTE* out, DWORD outSize) const;

 private:
  BYTE* m_Block = nullptr;  // a fixed global memory block
  DWORD m_Size = 0;
  WORD* m_Done = nullptr;
  DWORD m_DoneCount = 0;
};
