// IStiUSD::Escape: the size rules of escape codes 1 to 9, the raw command, the settings block,
// the status record and the colour profiles. Identification, scan sessions and image reads are
// the work of the driver object, reached through IEscapeHandler.
#pragma once

#include <string>

#include "Escape/EscapeRecords.h"
#include "ScannerDevice.h"
#include "ScannerSettings.h"
#include "win32/types.h"

// What the first lock of the scan interface reads from the scanner (all zero and empty for
// the diagnostic interface, which is never identified).
struct ScannerIdentity {
  BYTE pageD0[64] = {};
  BYTE pageF1[56] = {};   // host order
  BYTE pageD4[255] = {};  // host order
  // INQUIRY vendor, product and revision, then READ data type ADh qualifiers 0 to 5.
  std::u16string strings[Escape::kScannerCapsStringCount];
  HGLOBAL frontProfile = nullptr;
  DWORD frontProfileSize = 0;
  HGLOBAL backProfile = nullptr;
  DWORD backProfileSize = 0;
};

class IEscapeHandler {
 public:
  virtual ~IEscapeHandler() = default;
  virtual const ScannerIdentity& Identity() const = 0;
  // A scan session is active (its state is not idle).
  virtual bool SessionActive() const = 0;
  virtual HRESULT StartScan() = 0;
  virtual HRESULT StopScan(BYTE mode) = 0;
  // Hands out the next piece of the window's page; *size is the piece size asked, then given.
  virtual HRESULT GetImage(BYTE window, BYTE* buffer, DWORD* size) = 0;
  virtual const Escape::ImageHeaderBlock& ImageHeader() const = 0;
};

class CEscapeDispatcher {
 public:
  CEscapeDispatcher(CScannerDevice& device, CScannerSettings& settings, IEscapeHandler& handler, HINSTANCE module)
      : m_Device(device), m_Settings(settings), m_Handler(handler), m_Module(module) {}

  HRESULT Escape(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* actual);

 private:
  HRESULT RunRawCommand(const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* actual);
  HRESULT WriteScannerCaps(BYTE* out, DWORD outSize, DWORD* actual);
  HRESULT WriteScannerSettings(BYTE* out, DWORD outSize, DWORD* actual);
  HRESULT TakeScannerSettings(const BYTE* in, DWORD inSize);
  HRESULT WriteScannerStatus(BYTE kind, BYTE* out, DWORD outSize, DWORD* actual);
  HRESULT WriteIccProfile(BYTE side, BYTE* out, DWORD outSize, DWORD* actual);

  CScannerDevice& m_Device;
  CScannerSettings& m_Settings;
  IEscapeHandler& m_Handler;
  HINSTANCE m_Module;
};
