// The WIA acquisition: scans pages with the driver's scan session and hands them to the WIA
// service as bitmaps. WIA 1.0 sends each page through the transfer context's callback in pieces
// (memory bitmap) or fills the transfer buffer that the service writes to a file (BMP file);
// WIA 2.0 writes each page as a complete BMP file into a stream the service hands out, with a
// status message after every write. The driver object's drvAcquireItemData calls this.
#pragma once

#include "Escape/EscapeRecords.h"
#include "WiaDriverHost.h"
#include "com/stream.h"
#include "wia/minidrv.h"
#include "wia/types.h"
#include "win32/types.h"

class CPelmo4700_STIWIA_Driver;
class CWiaMiniDriverCore;

// A failure inside an acquisition; caught at the edge of the operation.
struct WiaFailure {
  HRESULT hr;
};

// The bitmap information header the acquisition builds and reads (little-endian).
constexpr DWORD kBitmapInfoHeaderSize = 40;
constexpr DWORD kBitmapFileHeaderSize = 14;
// Data leaves the driver in pieces of at most this many bytes.
constexpr DWORD kWiaPieceSize = 65536;
// WIA 1.0 progress stays below completion until the service has the page.
constexpr LONG kWia1MaxPercent = 95;

// Pixels per metre of a resolution in dots per inch, as the bitmap header carries it.
LONG PixelsPerMetre(LONG dpi);
// Bytes of one bitmap row of `width` pixels of `bitsPerPixel`, padded to 32 bits.
uint64_t BitmapRowBytes(uint64_t width, uint64_t bitsPerPixel);
// The width of a raw bilevel page: the header's row width, or its image width when that is
// narrower within the same padded row (the rest of the row is padding).
uint64_t RawPageWidth(const Escape::ImageHeaderBlock& header);
// Exchanges row i with row rows - 1 - i; `temp` holds one row.
void ReverseRows(BYTE* data, uint64_t rows, uint64_t rowBytes, BYTE* temp);
// The WIA 2.0 progress: bytes written of the stream's total, in percent (1 while the total is 0).
LONG StreamPercent(uint64_t written, uint64_t total);
// The WIA 1.0 progress: bytes sent of the image, in percent, at most 95.
LONG CallbackPercent(int64_t sent, int64_t imageSize);

class CWiaAcquisition {
 public:
  CWiaAcquisition(CPelmo4700_STIWIA_Driver& driver, CWiaMiniDriverCore& core, IWiaDriverHost& host)
      : m_Driver(driver), m_Core(core), m_Host(host) {}
  CWiaAcquisition(const CWiaAcquisition&) = delete;
  CWiaAcquisition& operator=(const CWiaAcquisition&) = delete;

  // IWiaMiniDrv::drvAcquireItemData: E_POINTER without the item context, the transfer context or
  // plDevErrVal; then the acquisition of the service's generation.
  HRESULT drvAcquireItemData(BYTE* pWiasContext, LONG lFlags, PMINIDRV_TRANSFER_CONTEXT pmdtc, LONG* plDevErrVal);

  // WIA 1.0: callback (TYMED_CALLBACK) or file media; the settings block is the one
  // drvWriteItemProperties installed.
  HRESULT AcquireWithCallback(BYTE* pWiasContext, PMINIDRV_TRANSFER_CONTEXT pmdtc, LONG* plDevErrVal);
  // WIA 2.0: builds the settings block from the item, then one stream per page.
  HRESULT AcquireWithStreams(BYTE* pWiasContext, PMINIDRV_TRANSFER_CONTEXT pmdtc);
  // One WIA 2.0 page: a stream from the service, the page scanned and written into it.
  HRESULT TransferPageToStream(BYTE* pWiasContext, PMINIDRV_TRANSFER_CONTEXT pmdtc,
                               IWiaMiniDrvTransferCallback* callback);
  // Scans and reads one page; hands it out as an unlocked movable block with its rows reversed.
  // `decoded`: a decoded bitmap (information header and palette in front); otherwise raw bilevel
  // rows, whose information header is built into `infoHeader` (40 bytes).
  HRESULT AcquirePage(HGLOBAL* page, BYTE* infoHeader, bool* decoded);
  // Writes the page as a BMP file into the stream; frees the page block in every case.
  HRESULT WriteBitmapToStream(IStream* stream, IWiaMiniDrvTransferCallback* callback, HGLOBAL page,
                              const BYTE* infoHeader);
  // Appends the bytes to the stream and reports the progress.
  HRESULT WriteStreamPiece(IStream* stream, WiaTransferParams* status, IWiaMiniDrvTransferCallback* callback,
                           const BYTE* bytes, ULONG count);

  LONG PagesDone() const { return m_PagesDone; }
  bool BackSideNext() const { return m_BackSide; }

 private:
  // Sends SCAN before a page: {0} before every page of one window; {0, 40h} before a front page
  // of two windows and nothing before its back page. The HRESULT of the result.
  HRESULT StartPage();
  bool TwoWindows() const;
  // Whether the page's rows lie top-down and need reversing for a bitmap: raw rows always, a
  // decoded bitmap only when the settings asked the decoder for top-down rows.
  bool RowsTopDown(bool decoded) const;
  int32_t SheetCount() const;
  BYTE Composition() const;
  void CloseScan(bool failed);
  void ToggleSide();

  // The steps of AcquireWithCallback, on the acquisition's state and one page's
  // (WiaAcquisition.cpp).
  struct CallbackTransfer;
  struct CallbackPage;
  void PrepareTransferBuffer(BYTE* item, CallbackTransfer& run);
  void BeginCallbackPage(BYTE* item, CallbackTransfer& run, CallbackPage& page);
  void ReadCallbackPage(CallbackTransfer& run, CallbackPage& page);
  void SendPageHeader(CallbackTransfer& run, CallbackPage& page);
  void FitPageRows(CallbackTransfer& run, CallbackPage& page);
  void SendPageRows(CallbackTransfer& run, CallbackPage& page);
  bool EndCallbackPage(BYTE* item, CallbackTransfer& run, CallbackPage& page);

  CPelmo4700_STIWIA_Driver& m_Driver;
  CWiaMiniDriverCore& m_Core;
  IWiaDriverHost& m_Host;
  LONG m_PagesDone = 0;      // pages delivered in this acquisition
  bool m_BackSide = false;   // the next page is a sheet's back side
  uint64_t m_StreamTotal = 0;  // bytes of the BMP file being written
};
