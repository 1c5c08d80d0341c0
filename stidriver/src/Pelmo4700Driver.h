// The driver object, an in-process COM object of the still-image and WIA services with three
// faces: its own (non-delegating) unknown, IStiUSD and IWiaMiniDrv; it may be aggregated, and
// then the two interface faces hand QueryInterface, AddRef and Release to the outer object. It
// holds the scanner's device transport, its identity (read at the first lock of the scan
// interface), the settings block and the scan session. A scan session runs one job: it sends
// the job's settings, starts the feeder, reads each sheet's pages window by window, turns each
// page into the form the client asked for (streamed as it comes, the scanner's JPEG decoded to
// a DIB, whole or row by row as the pieces go out, or raw bilevel rows encoded as CCITT group 4)
// and hands it out in pieces.
#pragma once

#include <atomic>
#include <cstring>
#include <vector>

#include "Escape/EscapeRecords.h"
#include "EscapeDispatcher.h"
#include "ScannerDevice.h"
#include "ScannerSettings.h"
#include "WiaAcquisition.h"
#include "WiaDriverHost.h"
#include "WiaMiniDriverCore.h"
#include "com/refcounted.h"
#include "sti/sti.h"
#include "wia/minidrv.h"
#include "win32/errors.h"
#include "win32/types.h"

struct JpegDecodeOptions;
struct JpegRowReader;

// {7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}
inline constexpr CLSID CLSID_Pelmo4700STIWIADriver = com::Guid("{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}");

// The unknown of an object that may be aggregated: it answers for the object itself, whatever
// the outer object does.
struct INonDelegatingUnknown {
  virtual HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG NonDelegatingAddRef() = 0;
  virtual ULONG NonDelegatingRelease() = 0;
};

// The module's live driver objects and class factories, and the server locks its clients hold:
// the module may be unloaded only when both are zero.
extern std::atomic<LONG> g_ModuleUsers;
extern std::atomic<LONG> g_ServerLocks;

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

class CPelmo4700_STIWIA_Driver : public INonDelegatingUnknown,
                                 public IStiUSD,
                                 public IWiaMiniDrv,
                                 public IEscapeHandler,
                                 public IWiaDriverHost {
 public:
  // The object of an outer object that aggregates it, or (outer null) an object of its own.
  // The reference count starts at 1.
  explicit CPelmo4700_STIWIA_Driver(IUnknown* outer = nullptr);
  ~CPelmo4700_STIWIA_Driver() override;
  CPelmo4700_STIWIA_Driver(const CPelmo4700_STIWIA_Driver&) = delete;
  CPelmo4700_STIWIA_Driver& operator=(const CPelmo4700_STIWIA_Driver&) = delete;

  // INonDelegatingUnknown.
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  ULONG NonDelegatingAddRef() override;
  ULONG NonDelegatingRelease() override;

  // IUnknown of the IStiUSD and IWiaMiniDrv faces: handed to the outer unknown.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // IStiUSD.
  HRESULT Initialize(PSTIDEVICECONTROL control, DWORD stiVersion, HKEY parametersKey) override;
  HRESULT GetCapabilities(PSTI_USD_CAPS caps) override;
  HRESULT GetStatus(PSTI_DEVICE_STATUS status) override;
  HRESULT DeviceReset() override;
  HRESULT Diagnostic(LPSTI_DIAG diag) override;
  // The escape calls of the still-image client (codes 1 to 9).
  HRESULT Escape(STI_RAW_CONTROL_CODE code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                 LPDWORD actual) override;
  HRESULT GetLastError(LPDWORD lastDeviceError) override;
  // Takes the scanner's named mutex without waiting, opens the port and, at the first lock of
  // the scan interface, reads the scanner's identity; 80070021h when any of it fails.
  HRESULT LockDevice() override;
  HRESULT UnLockDevice() override;
  HRESULT RawReadData(LPVOID buffer, LPDWORD bytes, LPOVERLAPPED overlapped) override;
  HRESULT RawWriteData(LPVOID buffer, DWORD bytes, LPOVERLAPPED overlapped) override;
  HRESULT RawReadCommand(LPVOID buffer, LPDWORD bytes, LPOVERLAPPED overlapped) override;
  HRESULT RawWriteCommand(LPVOID buffer, DWORD bytes, LPOVERLAPPED overlapped) override;
  HRESULT Subscribe(LPSTISUBSCRIBE subscribe) override;
  HRESULT UnSubscribe() override;
  HRESULT GetLastErrorInfo(STI_ERROR_INFO* info) override;

  // IWiaMiniDrv: the WIA mini-driver; the item tree, properties and validation are the WIA
  // core's, the transfers the acquisition's.
  HRESULT drvInitializeWia(BYTE* pWiasContext, LONG lFlags, BSTR bstrDeviceID, BSTR bstrRootFullItemName,
                           IUnknown* pStiDevice, IUnknown* pIUnknownOuter, IWiaDrvItem** ppIDrvItemRoot,
                           IUnknown** ppIUnknownInner, LONG* plDevErrVal) override;
  HRESULT drvAcquireItemData(BYTE* pWiasContext, LONG lFlags, PMINIDRV_TRANSFER_CONTEXT pmdtc,
                             LONG* plDevErrVal) override;
  HRESULT drvInitItemProperties(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) override;
  HRESULT drvValidateItemProperties(BYTE* pWiasContext, LONG lFlags, ULONG nPropSpec, const PROPSPEC* pPropSpec,
                                    LONG* plDevErrVal) override;
  HRESULT drvWriteItemProperties(BYTE* pWiasContext, LONG lFlags, PMINIDRV_TRANSFER_CONTEXT pmdtc,
                                 LONG* plDevErrVal) override;
  HRESULT drvReadItemProperties(BYTE* pWiasContext, LONG lFlags, ULONG nPropSpec, const PROPSPEC* pPropSpec,
                                LONG* plDevErrVal) override;
  HRESULT drvLockWiaDevice(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) override;
  HRESULT drvUnLockWiaDevice(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) override;
  HRESULT drvAnalyzeItem(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) override;
  HRESULT drvGetDeviceErrorStr(LONG lFlags, LONG lDevErrVal, LPOLESTR* ppszDevErrStr, LONG* plDevErr) override;
  HRESULT drvDeviceCommand(BYTE* pWiasContext, LONG lFlags, const GUID* plCommand, IWiaDrvItem** ppWiaDrvItem,
                           LONG* plDevErrVal) override;
  HRESULT drvGetCapabilities(BYTE* pWiasContext, LONG ulFlags, LONG* pcelt, WIA_DEV_CAP_DRV** ppCapabilities,
                             LONG* plDevErrVal) override;
  HRESULT drvDeleteItem(BYTE* pWiasContext, LONG lFlags, LONG* plDevErrVal) override;
  HRESULT drvFreeDrvItemContext(LONG lFlags, BYTE* pSpecContext, LONG* plDevErrVal) override;
  HRESULT drvGetWiaFormatInfo(BYTE* pWiasContext, LONG lFlags, LONG* pcelt, WIA_FORMAT_INFO** ppwfi,
                              LONG* plDevErrVal) override;
  HRESULT drvNotifyPnpEvent(const GUID* pEventGUID, BSTR bstrDeviceID, ULONG ulReserved) override;
  HRESULT drvUnInitializeWia(BYTE* pWiasContext) override;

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

  // A WIA acquisition runs its own session whatever the escape side left open, and reads each
  // page's header afresh.
  void AbandonSession() { m_SessionState = kSessionIdle; }
  void ClearImageHeader() { std::memset(&m_ImageHeader, 0, sizeof m_ImageHeader); }

  CScannerDevice& Device() { return m_Device; }
  bool IsDiagnostic() const { return m_Diagnostic != 0; }
  bool IsIdentified() const { return m_Identified != 0; }
  const CScannerSettings& Settings() const { return m_Settings; }
  ScanSessionState SessionState() const { return m_SessionState; }
  BYTE CurrentWindow() const { return m_CurrentWindow; }
  DWORD SheetsDelivered() const { return m_SheetsDelivered; }
  HINSTANCE Module() const override { return m_Module; }
  void SetModule(HINSTANCE module) { m_Module = module; }

  // IWiaDriverHost: what the WIA side reads of the driver object.
  IWiaMiniDrv* MiniDriver() override { return this; }
  bool IsWia2() const override { return m_Wia2 != 0; }
  bool DuplexSupported() const override { return m_DuplexSupport != 0; }
  bool ColourSupported() const override { return m_ColourSupport != 0; }
  // The first string of READ data type ADh.
  std::u16string FirmwareText() const override { return m_Identity.strings[3]; }
  HRESULT InstallSettingsBlock(BYTE* block, DWORD size) override { return m_Settings.Adopt(block, size); }

  // The module handle that DllMain recorded (null until then); Initialize takes it over.
  static HINSTANCE s_ModuleHandle;

 private:
  friend class DriverTestAccess;

  // Reads "MatchingDeviceId" and tells the scan and the diagnostic interface apart.
  HRESULT ReadInterfaceKind(HKEY parametersKey);
  // The first lock's identification of the scan interface: identity strings and pages, the
  // scanner's clock, its colour profiles.
  bool ReadScannerIdentity();
  void ClearIdentity();

  // Steps of the session.
  HRESULT SendJobSettings();
  HRESULT ScanSheet();
  HRESULT PreparePage(const Escape::ScanWindowRecord& window, BYTE* buffer, DWORD* size);
  HRESULT HoldDib(HGLOBAL dib, HRESULT hr);
  // Takes the JPEG page to decode as it is handed out, top row first; `hr` on success.
  HRESULT HoldJpegRows(HGLOBAL jpeg, bool colour, HRESULT hr);
  // The options of the page's JPEG decoding: colour or grey, rows and channels in the order the
  // settings ask for.
  JpegDecodeOptions DecodeOptions(bool colour) const;
  bool PageInHand() const { return m_HeldPage != nullptr || m_PageRows != nullptr; }
  HRESULT DeliverHeldPage(DWORD asked, BYTE* buffer, DWORD* size, HRESULT hr);
  // The next `n` bytes of the page in hand into `to`, from the held block or decoded.
  HRESULT CopyHeldBytes(BYTE* to, DWORD n);
  HRESULT DecodeHeldBytes(BYTE* to, DWORD n);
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

  // The non-delegating face as an IUnknown: what the object hands out as its own unknown.
  class InnerUnknown final : public IUnknown {
   public:
    explicit InnerUnknown(CPelmo4700_STIWIA_Driver* driver) : m_Driver(driver) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
      return m_Driver->NonDelegatingQueryInterface(iid, object);
    }
    ULONG AddRef() override { return m_Driver->NonDelegatingAddRef(); }
    ULONG Release() override { return m_Driver->NonDelegatingRelease(); }

   private:
    CPelmo4700_STIWIA_Driver* m_Driver;
  };

  HINSTANCE m_Module = nullptr;
  InnerUnknown m_Inner{this};
  std::atomic<LONG> m_RefCount{1};
  IUnknown* m_Outer;  // the aggregating object, or this object's own unknown
  BYTE m_Wia2 = 0;    // the system's WIA is 2.0 (Windows major version 6 or higher)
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
  // A JPEG page decoded as it is handed out, in place of a held page: the scanner's JPEG, its
  // reader, the bytes of one decoded row and the row cut by a piece's end.
  HGLOBAL m_PageJpeg = nullptr;
  JpegRowReader* m_PageRows = nullptr;
  DWORD m_RowStride = 0;
  std::vector<BYTE> m_CutRow;
  DWORD m_HeldLength = 0;
  DWORD m_DeliveryPosition = 0;
  ScanSessionState m_SessionState = kSessionIdle;
  DWORD m_SheetsDelivered = 0;
  HANDLE m_Mutex = nullptr;
  CWiaMiniDriverCore m_WiaCore{*this};
  CWiaAcquisition m_WiaAcquisition{*this, m_WiaCore, *this};
};

// The class factory of the driver's class.
class CStiWiaDriverClassFactory final : public com::RefCounted<CStiWiaDriverClassFactory, IClassFactory> {
 public:
  CStiWiaDriverClassFactory();
  HRESULT QueryInterface(REFIID iid, void** object) override;
  // With an outer object only IUnknown may be asked for (the inner object's own unknown).
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT LockServer(BOOL lock) override;

 private:
  friend class com::RefCounted<CStiWiaDriverClassFactory, IClassFactory>;
  ~CStiWiaDriverClassFactory();
};
