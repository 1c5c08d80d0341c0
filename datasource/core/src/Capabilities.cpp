// What the data source does until the scan modes stand: the scan mode and the move of the settings
// into the dialog.
#include "Escape/EscapeRecords.h"
#include "Pelmo4700DataSource.h"

using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;

void CPelmo4700DataSource::RefreshScanMode() { m_ScanMode = 0; }

void CPelmo4700DataSource::TrnasferAPItoUImode() {}

void CPelmo4700DataSource::TransferStarted() {}

// ---- the scan: no image yet -----------------------------------------------------------------

bool CPelmo4700DataSource::BeforeXferReady(TW_IMAGEINFO& info) {
  Corvane::CTWAINDataSource::BeforeXferReady(info);
  return false;
}

void CPelmo4700DataSource::BeginTransfer(TW_UINT16, TW_UINT32*) { CORVANE_THROW_FAILURE(TWCC_SEQERROR); }

bool CPelmo4700DataSource::Transfer(BYTE*, TW_UINT32, TW_UINT32* count, TW_UINT16) {
  if (count != nullptr) *count = 0;
  return true;
}

TW_PENDINGXFERS CPelmo4700DataSource::GetPendingXfers() { return {m_PendingXfers, 0}; }

TW_PENDINGXFERS CPelmo4700DataSource::EndPendingXfer() {
  if (m_PendingXfers > 0) --m_PendingXfers;
  return {m_PendingXfers, 0};
}

void CPelmo4700DataSource::ResetPendingXfers() { m_PendingXfers = 0; }

void CPelmo4700DataSource::CancelTransfer() {
  m_bScanRunning = false;
  m_PendingXfers = 0;
}
