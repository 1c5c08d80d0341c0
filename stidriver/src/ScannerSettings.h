// The driver's settings block (the escape record of codes 3 and 4) and its WindowDoneTable.
#pragma once

#include "Escape/EscapeRecords.h"
#include "win32/types.h"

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
