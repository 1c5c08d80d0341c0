// The driver object: the scanner's device transport, its identity, the settings block and the
// scan session that answers the escape calls. A scan session runs one job: it sends the job's
// settings, starts the feeder, reads each sheet's pages window by window, turns each page into
// the form the client asked for (streamed as it comes, the scanner's JPEG decoded to a DIB, or
// raw bilevel rows encoded as CCITT group 4) and hands it out in pieces.
#pragma once

#include "Escape/EscapeRecords.h"
#include "EscapeDispatcher.h"
#include "ScannerDevice.h"
#include "ScannerSettings.h"
#include "win32/types.h"

enum ScanSessionState : int32_t {
  kSessionIdle = 0,        // no session; settings may be replaced
  kSessionStarted = 1,     // the scanner is set up; the next image request scans a new sheet
  kSessionPageDue = 2,     // SCAN was sent; the next image request starts its window's page
  kSessionDelivering = 3,  // a page of the current window is being handed out
};

// How a window's page travels from the scanner to the client.
enum class PageForm { Streaming, Jpeg, G4 };
PageForm PageFormOf(const Escape::ScanWindowRecord& window);

// Whether the sense data (as REQUEST SENSE leaves it) reports the end of the page.
inline bool EndOfMedium(const BYTE* sense) { return (sense[2] & 0x40) != 0; }
// The bytes a READ of `asked` bytes delivered when it ended the page: asked minus the residue
// of the sense (its information field, host order after REQUEST SENSE) when its valid bit is
// set, else the bytes received. The residue is clamped to [0, asked], and the result never
// exceeds the bytes the transport really moved.
DWORD BytesOfLastPiece(DWORD asked, DWORD received, const BYTE* sense);

// The largest page the driver holds in memory; a page that claims more is refused.
constexpr DWORD kMaxHeldPage = 1u << 30;
constexpr DWORD kPagePiece = 65536;           // whole-page reads go in pieces of 64 KB
constexpr DWORD kPageGrowth = 1048576;        // into a block that grows in steps of 1 MB
constexpr BYTE kNoWindow = 0xFF;

class CPelmo4700_STIWIA_Driver : public IEscapeHandler {
 public:
  CPelmo4700_STIWIA_Driver();
  ~CPelmo4700_STIWIA_Driver() override;
  CPelmo4700_STIWIA_Driver(const CPelmo4700_STIWIA_Driver&) = delete;
  CPelmo4700_STIWIA_Driver& operator=(const CPelmo4700_STIWIA_Driver&) = delete;

  // The escape calls of the still-image client (codes 1 to 9).
  HRESULT Escape(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD actual);

  // Sends the local time to the scanner; -1 while the port is not open.
  DeviceResult SetScannerClock();

  // The scan session (escape codes 5 and 6, and the WIA acquisition). The HRESULTs are those of
  // StatusToHResult, or 776 (a session is active, or none is).
  HRESULT StartScan() override;
  HRESULT StopScan(BYTE mode) override;
  HRESULT GetImage(BYTE window, BYTE* buffer, DWORD* size) override;

  // Reads a whole page of the window (bits 0-5 the index; `back` the side) in 64 KB pieces. A
  // block given with a count already holds that many bytes and is appended to; otherwise a new
  // one is made. On failure the block is freed and the count is 0.
  HRESULT ReadPage(HGLOBAL* block, DWORD* count, bool back, BYTE window);
  // Reads a raw bilevel page of the given geometry and encodes it as CCITT group 4.
  HRESULT ReadPageG4(HGLOBAL* block, DWORD* count, DWORD pixels, DWORD lines, bool back, BYTE window);
  // Decodes a JPEG page into a DIB (grayscale or colour), with the row and channel order the
  // settings block asks for; false with the decoder's message in `errorText` (512 bytes).
  bool DecodeJpegPage(HGLOBAL jpeg, HGLOBAL* dib, char* errorText, bool colour);
  // Fits a raw bilevel page to the current window: the line count and width it is delivered
  // with go into the image header, and the block grows (padded) to hold that many 32-bit-aligned
  // rows. `*size` is the page bytes in the block on entry, the bytes of the fitted page after.
  HRESULT FitPageToWindow(HGLOBAL* block, DWORD* size);
  // Encodes `lines` rows of `pixels` bits (rows 32-bit aligned, `bitsSize` bytes at most) as
  // the single CCITT group 4 strip the TIFF encoder writes; the strip in a new movable block.
  HRESULT EncodeG4(const BYTE* bits, DWORD bitsSize, DWORD pixels, DWORD lines, HGLOBAL* out, DWORD* count);
  // The HRESULT of a device result; a check condition issues REQUEST SENSE into `sense` (18
  // bytes; a local buffer when null) and maps the scanner status it reports.
  HRESULT StatusToHResult(DeviceResult result, BYTE* sense);

  // IEscapeHandler: what the escape calls read of the driver.
  const ScannerIdentity& Identity() const override { return m_Identity; }
  bool SessionActive() const override { return m_SessionState != kSessionIdle; }
  const Escape::ImageHeaderBlock& ImageHeader() const override { return m_ImageHeader; }

  CScannerDevice& Device() { return m_Device; }
  const CScannerSettings& Settings() const { return m_Settings; }
  ScanSessionState SessionState() const { return m_SessionState; }
  BYTE CurrentWindow() const { return m_CurrentWindow; }
  DWORD SheetsDelivered() const { return m_SheetsDelivered; }
  HINSTANCE Module() const { return m_Module; }
  void SetModule(HINSTANCE module) { m_Module = module; }

 private:
  friend class DriverTestAccess;

  // Steps of the session.
  HRESULT SendJobSettings();
  HRESULT ScanSheet();
  HRESULT PreparePage(const Escape::ScanWindowRecord& window, BYTE* buffer, DWORD* size);
  HRESULT HoldDib(HGLOBAL dib, HRESULT hr);
  HRESULT DeliverHeldPage(DWORD asked, BYTE* buffer, DWORD* size, HRESULT hr);
  HRESULT DeliverStreamedPiece(const Escape::ScanWindowRecord& window, DWORD asked, BYTE* buffer, DWORD* size,
                               bool newPage);
  HRESULT SwitchPieceToG4(const Escape::ScanWindowRecord& window, const BYTE* piece, DWORD pieceSize, bool last,
                          HRESULT hr, BYTE* buffer, DWORD* size);
  // Reads the current page's image header; the device's sense of the page's failing READ is
  // put back afterwards when asked, so that the status escape still shows it.
  HRESULT ReadHeaderKeepingSense(BYTE window, bool back, bool putSenseBack);
  // Fits a raw bilevel page to its window and encodes it as group 4; the raw block is freed in
  // every case. The fit's failure, or E_OUTOFMEMORY when the encoding fails.
  HRESULT FitAndEncodeG4(HGLOBAL* raw, DWORD rawBytes, HGLOBAL* g4, DWORD* g4Bytes);
  void HoldPage(HGLOBAL page, DWORD length, DWORD position);
  void DropHeldPage();
  void EndWindow();
  void MarkWindowDone(BYTE window);
  void ClearDoneMarks();
  bool HeaderRead() const;
  HRESULT StartGdiplus();

  HINSTANCE m_Module = nullptr;
  CScannerDevice m_Device;
  BYTE m_Diagnostic = 0;
  BYTE m_Identified = 0;
  BYTE m_DuplexSupport = 1;
  BYTE m_ColourSupport = 1;
  ScannerIdentity m_Identity;  // the strings, the three pages and the colour profiles
  ULONG_PTR m_GdiplusToken = 0;
  CScannerSettings m_Settings;  // the settings block and its WindowDoneTable
  Escape::ImageHeaderBlock m_ImageHeader{};
  BYTE m_CurrentWindow = kNoWindow;
  HGLOBAL m_HeldPage = nullptr;
  DWORD m_HeldLength = 0;
  DWORD m_DeliveryPosition = 0;
  ScanSessionState m_SessionState = kSessionIdle;
  DWORD m_SheetsDelivered = 0;
};
