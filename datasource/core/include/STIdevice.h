// CSTIdevice: the data source's only path to the scanner. It finds the scanner among the Still
// Image service's devices, holds the service and the device between Open and Close, takes and
// releases the device lock, and wraps each escape of the escape protocol in a typed call.
#pragma once

#include <array>
#include <string>

#include "sti/sti.h"
#include "win32/memory.h"
#include "win32/types.h"

// The nine strings at the end of the scanner's capability block: the inquiry vendor, product and
// revision, then six identification strings.
struct ScannerCapsStrings {
  std::array<std::string, 9> text;
};

// The largest colour profile the client takes from the scanner.
constexpr DWORD kMaxIccProfileSize = 16u << 20;

class CSTIdevice {
 public:
  CSTIdevice();
  ~CSTIdevice();
  CSTIdevice(const CSTIdevice&) = delete;
  CSTIdevice& operator=(const CSTIdevice&) = delete;

  HRESULT Open();
  HRESULT Close();
  HRESULT Lock();
  HRESULT UnLock();
  // Escape 2: the 381-byte fixed part into `caps`, the nine strings into `strings`.
  HRESULT GetScannerCaps(BYTE* caps, ScannerCapsStrings& strings);
  // Escape 3: a fixed global block that the caller frees (also when the second escape fails).
  HRESULT GetScannerSettings(HGLOBAL* settings);
  // Escape 4: the header and the windows whose entry in `enabled` (n = byte 677 bytes) is set.
  HRESULT SetScannerSettings(const BYTE* windowTable, const BYTE* enabled);
  HRESULT Scan(BYTE code);
  HRESULT GetImage(BYTE windowId, BYTE* buffer, DWORD* count);
  HRESULT GetImageHeader(BYTE* buffer, BOOL* valid = nullptr);
  // Escape 9: a zero-filled fixed global block with the whole profile record, which the caller frees.
  HRESULT GetICC(HGLOBAL* profile, BYTE side);
  HRESULT GetScannerStatus(BYTE request, DWORD* status = nullptr, std::string* message = nullptr);
  std::string GetStatusText(DWORD code);
  bool MatchesDriverClass(const char* name);

  // 0 closed, 1 open and not locked, 2 locked by this client.
  BYTE GetLockState() const { return m_LockState; }
  bool IsOpen() const { return m_pDevice != nullptr; }

 private:
  // One escape to the device, traced with its result.
  HRESULT Escape(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* actual);
  // The frame of every wrapper: no device fails; the lock is taken around the body unless this
  // client holds it already. A body's result other than S_OK stands; else the unlock's.
  template <class Body>
  HRESULT Framed(Body body) {
    if (m_pDevice == nullptr) return E_FAIL;
    bool locked = false;
    if (m_LockState == 1) {
      HRESULT hr = Lock();
      if (FAILED(hr)) return hr;
      locked = true;
    }
    HRESULT hr = body();
    if (locked) {
      HRESULT unlock = UnLock();
      if (hr == S_OK) hr = unlock;
    }
    return hr;
  }

  IStiDevice* m_pDevice = nullptr;
  IStillImageW* m_pStillImage = nullptr;
  BYTE m_LockState = 0;
};
