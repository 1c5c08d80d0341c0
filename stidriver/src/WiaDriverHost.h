// What the WIA side of the driver needs of the driver object that carries it: its IWiaMiniDrv
// face (for new items and the format check), its module, the WIA generation, what the first lock
// learnt about the scanner, and its settings block.
#pragma once

#include <string>

#include "wia/minidrv.h"
#include "win32/types.h"

class IWiaDriverHost {
 public:
  virtual ~IWiaDriverHost() = default;
  // The driver's own IWiaMiniDrv, lent (no reference is taken).
  virtual IWiaMiniDrv* MiniDriver() = 0;
  // The module whose string table holds the event and command texts.
  virtual HINSTANCE Module() const = 0;
  // WIA 2.0 (the system's major version is above 5) or WIA 1.0.
  virtual bool IsWia2() const = 0;
  // True until the first lock of the scan interface has read the scanner's pages.
  virtual bool DuplexSupported() const = 0;
  virtual bool ColourSupported() const = 0;
  // The scanner's firmware text (empty until the first lock).
  virtual std::u16string FirmwareText() const = 0;
  // Takes a new settings block (a fixed, zero-filled global block of `size` bytes) in place of
  // the current one, which it frees. On failure the block stays the caller's and the current
  // one stays in force.
  virtual HRESULT InstallSettingsBlock(BYTE* block, DWORD size) = 0;
};
