// The device data source object: identity, open, close, enable, disable, the settings dialog and
// the default memory-transfer sizes.
#include "Pelmo4700DataSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "DataSource/CorvaneScopeGuard.h"
#include "Escape/EscapeRecords.h"
#include "LoadResString.h"
#include "afx/afxapp.h"
#include "core_internal.h"
#include "win32/memory.h"
#include "win32/modules.h"

using quenta_detail::TraceEntry;

CPelmo4700DataSource::CPelmo4700DataSource() {
  TraceEntry("CPelmo4700DataSource::CPelmo4700DataSource");
  m_VersionText = LoadResString(IDS_VERSION);
  // The version resource of the library: FileVersion "1, 7, 0, 0" gives 1.7 and "1. 7. 0. 0".
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(AfxGetInstanceHandle(), path, 259);
  if (length == 0) return;
  std::string file(path, length);
  size_t slash = file.find_last_of('\\');
  if (slash != std::string::npos) file = file.substr(slash + 1);
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(file.c_str(), &handle);
  if (size == 0) return;
  HGLOBAL block = GlobalAlloc(GPTR, size);
  if (block == nullptr) return;
  void* data = block;
  void* value = nullptr;
  UINT valueLength = 0;
  if (GetFileVersionInfoA(file.c_str(), handle, size, data) &&
      VerQueryValueA(data, "\\VarFileInfo\\Translation", &value, &valueLength) && valueLength >= 4) {
    WORD translation[2];
    std::memcpy(translation, value, sizeof translation);
    char subBlock[64];
    std::snprintf(subBlock, sizeof subBlock, "\\StringFileInfo\\%04x%04x\\FileVersion", translation[0],
                  translation[1]);
    char* text = nullptr;
    if (VerQueryValueA(data, subBlock, reinterpret_cast<void**>(&text), &valueLength) && text != nullptr) {
      m_VersionText.assign(text, strnlen(text, valueLength));
      std::sscanf(m_VersionText.c_str(), "%d, %d", &m_MajorVersion, &m_MinorVersion);
      std::replace(m_VersionText.begin(), m_VersionText.end(), ',', '.');
    }
  }
  GlobalFree(block);
}

CPelmo4700DataSource::~CPelmo4700DataSource() {
  TraceEntry("CPelmo4700DataSource::~CPelmo4700DataSource");
  if (m_hSnapshot != nullptr) DSMFree(m_hSnapshot);
  m_hSnapshot = nullptr;
  CPelmo4700DataSource::Close();
}

void CPelmo4700DataSource::InitIdentity(TW_IDENTITY& identity) {
  TraceEntry("CPelmo4700DataSource::InitIdentity");
  HMODULE strings = AfxGetResourceHandle();
  MakeIdentity(identity, LoadTWAINString(strings, IDS_MANUFACTURER), LoadTWAINString(strings, IDS_PRODUCT_FAMILY),
               LoadTWAINString(strings, IDS_PRODUCT_NAME), static_cast<TW_UINT16>(m_MajorVersion),
               static_cast<TW_UINT16>(m_MinorVersion), TWLG_ENGLISH_USA, TWCY_USA, m_VersionText, 2, 0,
               DG_CONTROL | DG_IMAGE | DF_DS2);
}

TW_IDENTITY CPelmo4700DataSource::GetIdentity() {
  TraceEntry("CPelmo4700DataSource::GetIdentity");
  return m_Identity;
}

TW_SETUPMEMXFER CPelmo4700DataSource::GetDefaultSetupMemXfer() { return {65536, 65536, 1048576}; }

void CPelmo4700DataSource::FreeIccProfiles() {
  if (m_hFrontIcc != nullptr) GlobalFree(m_hFrontIcc);
  if (m_hBackIcc != nullptr) GlobalFree(m_hBackIcc);
  m_hFrontIcc = m_hBackIcc = nullptr;
}

void CPelmo4700DataSource::FreeTables() {
  m_pWindowTable.reset();
  m_pOrderTable.reset();
  m_pBackMirror.reset();
}

void CPelmo4700DataSource::Open() {
  TraceEntry("CPelmo4700DataSource::Open");
  m_PendingXfers = 0;
  HGLOBAL settings = nullptr;
  auto deviceFailed = [this](HRESULT hr) {
    if (IsDebugTraceOn())
      DebugTrace(" CPelmo4700DataSource::Open m_Device.Open() failed with 0x%X\r\n", static_cast<unsigned>(hr));
    PELMO_FAIL(TWCC_CHECKDEVICEONLINE, "CPelmo4700DataSource::Open");
  };
  Corvane::ScopeGuard failed([&] {
    if (settings != nullptr) GlobalFree(settings);
    Close();
  });
  HRESULT hr = m_Device.Open();
  if (FAILED(hr)) deviceFailed(hr);
  BYTE* caps = m_ScannerCaps.data();
  if (Escape::Load<uint16_t>(caps) == 0) {
    hr = m_Device.GetScannerCaps(caps, m_CapsStrings);
    if (FAILED(hr)) {
      m_ScannerCaps.fill(0);  // read again at the next open
      deviceFailed(hr);
    }
    // The imprinter description has a floor of 1; without an imprinter every value is 1.
    namespace Caps = Escape::Caps;
    const bool imprinter = caps[Caps::kImprinters] != 0;
    for (size_t offset : {Caps::kImprinterFonts, Caps::kImprinterSizes, Caps::kImprinterSpacings,
                          Caps::kCounterDigitsMin, Caps::kCounterDigitsMax, Caps::kImprinterCapacity})
      if (!imprinter || caps[offset] == 0) caps[offset] = 1;
    if (!imprinter || Escape::Load<uint16_t>(caps + Caps::kCounterSteps) == 0)
      Escape::Store<uint16_t>(caps + Caps::kCounterSteps, 1);
  }
  if (m_hFrontIcc == nullptr) {
    hr = m_Device.GetICC(&m_hFrontIcc, 0);
    if (FAILED(hr)) deviceFailed(hr);
  }
  const bool duplex = ScannerHasDuplex();
  if (duplex && m_hBackIcc == nullptr) {
    hr = m_Device.GetICC(&m_hBackIcc, 1);
    if (FAILED(hr)) deviceFailed(hr);
  }
  hr = m_Device.GetScannerSettings(&settings);
  if (FAILED(hr)) deviceFailed(hr);

  // The window count from the scanner's window counts (upper and lower four bits).
  const BYTE counts = caps[Escape::Caps::kWindowCounts];
  const BYTE hi = counts >> 4, lo = counts & 0x0F;
  const BYTE n = duplex ? static_cast<BYTE>((std::min(lo, hi) + 1) * 2) : static_cast<BYTE>(hi + 1);
  const size_t tableSize = kSettingsHeaderSize + kScanWindowSize * n;
  m_pWindowTable.reset(new (std::nothrow) BYTE[tableSize]);
  m_pOrderTable.reset(new (std::nothrow) BYTE[n]);
  m_pBackMirror.reset(new (std::nothrow) BYTE[n]);
  if (!m_pWindowTable || !m_pOrderTable || !m_pBackMirror) PELMO_FAIL(TWCC_LOWMEMORY, "CPelmo4700DataSource::Open");
  BYTE* table = m_pWindowTable.get();
  std::memset(table, 0, tableSize);
  std::memset(m_pOrderTable.get(), 0xFF, n);
  std::memset(m_pBackMirror.get(), 0, n);
  m_pOrderTable[0] = 0;
  // Only the windows that the scanner's block really holds are taken, whatever its count says.
  const auto* block = static_cast<const BYTE*>(settings);
  const size_t blockSize = GlobalSize(settings);
  const size_t held = blockSize > kSettingsHeaderSize ? (blockSize - kSettingsHeaderSize) / kScanWindowSize : 0;
  constexpr size_t kWindowCountByte = offsetof(Escape::ScannerSettingsBlock, windowCount);
  const size_t scannerWindows = std::min<size_t>({block[kWindowCountByte], held, n});
  std::memcpy(table, block, kSettingsHeaderSize + kScanWindowSize * scannerWindows);
  SettingsHead().windowCount = n;
  for (TW_UINT32 i = static_cast<TW_UINT32>(scannerWindows); i < n; ++i) {
    std::memcpy(WindowRecord(i), WindowRecord(0), kScanWindowSize);
    Window(i).number = duplex ? static_cast<BYTE>((i % 2) * 0x40 + i / 2) : static_cast<BYTE>(i);
  }
  GlobalFree(settings);
  settings = nullptr;

  Corvane::CTWAINDataSource::Open();
  RefreshScanMode();
  failed.Dismiss();
}

void CPelmo4700DataSource::Close() {
  TraceEntry("CPelmo4700DataSource::Close");
  CancelTransfer();
  if (m_Device.Close() != S_OK && IsDebugTraceOn()) DebugTrace(" CPelmo4700DataSource::Close m_Device.Close failed\r\n");
  FreeTables();
  FreeIccProfiles();
  DeallocateCaps();
}

void CPelmo4700DataSource::Enable(HWND parent, bool showUI, bool uiOnly) {
  if (IsDebugTraceOn())
    DebugTrace(" %s Param1=0x%X, Param3=0x%X, Param3=0x%X\r\n", "CPelmo4700DataSource::Enable",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(parent)), showUI ? 1u : 0u, uiOnly ? 1u : 0u);
  if (!IsDeviceOnline()) {
    if (IsDebugTraceOn()) DebugTrace(" CPelmo4700DataSource::Enable device offline\r\n");
    PELMO_FAIL(TWCC_CHECKDEVICEONLINE, "CPelmo4700DataSource::Enable");
  }
  m_bCancel = false;
  if (showUI || uiOnly || !IsUIControllable()) {
    if (m_hSnapshot != nullptr) DSMFree(m_hSnapshot);
    m_hSnapshot = nullptr;
    TW_UINT32 size = 0;
    GetCustomDSData(m_hSnapshot, size);
    TrnasferAPItoUImode();
  } else {
    TransferStarted();
  }
  if (m_Device.Lock() != S_OK) {
    if (IsDebugTraceOn()) DebugTrace(" CPelmo4700DataSource::Enable device offline\r\n");
    PELMO_FAIL(TWCC_CHECKDEVICEONLINE, "CPelmo4700DataSource::Enable");
  }
  Corvane::ScopeGuard unlock([&] { m_Device.UnLock(); });
  Corvane::CTWAINDataSource::Enable(parent, showUI, uiOnly);
  unlock.Dismiss();
}

void CPelmo4700DataSource::Disable() {
  TraceEntry("CPelmo4700DataSource::Disable");
  CancelTransfer();
  if (m_Device.UnLock() != S_OK && IsDebugTraceOn()) DebugTrace(" CPelmo4700DataSource::Disable UnLock failed\r\n");
  if (m_bCancel && m_hSnapshot != nullptr) {
    TW_HANDLE snapshot = m_hSnapshot;
    m_hSnapshot = nullptr;
    Corvane::ScopeGuard failed([&] {
      DSMFree(snapshot);
      DestroyUIDialog();
    });
    SetCustomDSData(snapshot);
    failed.Dismiss();
    DSMFree(snapshot);
  }
  DestroyUIDialog();
}

std::unique_ptr<Corvane::CTWAINUIWindow> CPelmo4700DataSource::CreateUIDialog(HWND parent, bool uiOnly) {
  if (IsDebugTraceOn())
    DebugTrace(" %s Param1=0x%X, Param2=0x%X\r\n", "CPelmo4700DataSource::CreateUIDialog",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(parent)), uiOnly ? 1u : 0u);
  std::unique_ptr<CSettingsWindow> dialog = DataSourceUI().CreateSettingsDialog(*this, parent, uiOnly);
  if (!dialog) {
    if (IsDebugTraceOn()) DebugTrace(" CPelmo4700DataSource::CreateUIDialog Create window failed\r\n");
    PELMO_FAIL(TWCC_LOWMEMORY, "CPelmo4700DataSource::CreateUIDialog");
  }
  m_pSettingsDlg = dialog.get();
  return dialog;
}

void CPelmo4700DataSource::DestroyUIDialog() {
  TraceEntry("CPelmo4700DataSource::DestroyUIDialog");
  Corvane::CTWAINDataSource::DestroyUIDialog();
  m_pSettingsDlg = nullptr;
}
