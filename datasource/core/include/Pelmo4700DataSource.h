// CPelmo4700DataSource: the one data source object of quenta, the scanner's specialisation of the
// framework's data source. It owns the still-image device client, keeps what it reads from the
// scanner at open (capability block and strings, colour profiles, settings block), builds the
// per-open window tables and answers the framework's lifecycle hooks.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "DataSource/CorvaneDataSource.h"
#include "DataSourceUI.h"
#include "PelmoCapFamilies.h"
#include "STIdevice.h"

// The header as the trace lines of the device class's capability families name it.
inline constexpr char kPelmoDataSourceHeader[] = __FILE__;

// Sizes of the escape records the object keeps.
constexpr size_t kScannerCapsSize = 381;
constexpr size_t kSettingsHeaderSize = 678;
constexpr size_t kScanWindowSize = 136;

// Texts of the string table.
enum QuentaText : UINT {
  IDS_VERSION = 1033,
  IDS_STATUS_FIRST = 300,
  IDS_UNKNOWN_ERROR = 377,
  IDS_FEEDER_NOT_MANUAL = 378,
  IDS_CANCEL = 400,
  IDS_MANUFACTURER = 10000,
  IDS_PRODUCT_FAMILY = 10001,
  IDS_PRODUCT_NAME = 10002,
  IDS_SCANNING_DOCUMENT = 10035,
  IDS_WAITING_FOR_PAPER = 10036,
  IDS_TRANSFERING_DOCUMENT = 10037,
};

class CPelmo4700DataSource : public Corvane::CTWAINDataSource {
 public:
  CPelmo4700DataSource();
  ~CPelmo4700DataSource() override;

  // ---- lifecycle --------------------------------------------------------------------------
  void InitIdentity(TW_IDENTITY& identity) override;
  TW_IDENTITY GetIdentity() override;
  void Open() override;
  void Close() override;
  void Enable(HWND parent, bool showUI, bool uiOnly) override;
  void Disable() override;
  std::unique_ptr<Corvane::CTWAINUIWindow> CreateUIDialog(HWND parent, bool uiOnly) override;
  void DestroyUIDialog() override;
  TW_SETUPMEMXFER GetDefaultSetupMemXfer() override;

  // ---- configuration and capabilities (their full rules come with the capability model) ---------
  bool InitConfiguration() override;
  void InitPhysicalExtents(float& minimumWidth, float& minimumHeight, float& physicalWidth,
                           float& physicalHeight) override;
  void InitIBitDepth(TW_UINT16 pixelType, Corvane::CTWAINEnumeration& list) override;
  void InitIPixelType(Corvane::CTWAINEnumeration& list) override;
  void InitIPlanarChunky(Corvane::CTWAINEnumeration& list) override;
  void InitIXResolution(Corvane::CTWAINEnumeration& list) override;
  void InitIYResolution(Corvane::CTWAINEnumeration& list) override;
  bool IsDeviceOnline() override;
  bool SupportsEnableDSUIOnly() override { return true; }
  bool IsUIControllable() override { return true; }
  // The supported capabilities: the framework's with the device's own families.
  void InitSupportedCaps(Corvane::CTWAINArray& list) override;
  // CAP_PRINTERINDEX starts at 1 on this device.
  TW_UINT32 GetDefaultPrinterIndex() override { return 1; }

  // ---- capability families of the device (PelmoCapFamilies.h), in declaration order ---------------
  // The families' trace lines name this declaration's line.
  PELMO_CAP_FAMILIES(PELMO_DECLARE_FAMILY) static constexpr int kFamiliesLine = __LINE__;
  // The scan window that the families without a window argument use; window 0 until the
  // advanced frames choose others.
  virtual TW_UINT32 GetCurrentWndID();
  // The current window x 3 + the current pixel type (0 black and white, 1 grey, 2 colour).
  virtual TW_UINT32 GetCurrentWndIDbyPixType();
  // Frees the per-window arrays of every family (at close; the next open builds them anew).
  virtual void DeallocateCaps();

  // ---- hand-written operations of the custom capabilities (CustomCaps.cpp) -----------------------
  // The inch lengths in the current units; pixels convert with window 0's X resolution.
  PELMO_DECLARE_UNIT_VIEW(Pelmo_MFDignoreBySize)
  PELMO_DECLARE_UNIT_VIEW(Pelmo_DocIgnoreHole)
  PELMO_DECLARE_UNIT_VIEW(Pelmo_PrnVoffset)
  float GetDefaultPelmo_PrnVoffset();
  // One camera side's or one printer's values, for the dialogs and the configuration.
  Corvane::CTWAINContainer GetAvailableIFilter(TW_UINT8 side);
  Corvane::CTWAINContainer GetCurrentIFilter(TW_UINT8 side);
  bool GetCurrentPelmo_CamInverse(TW_UINT8 side);
  Corvane::CTWAINContainer GetAvailablePelmo_CamGamma(TW_UINT8 side);
  float GetCurrentPelmo_CamGamma(TW_UINT8 side);
  float GetCurrentPelmo_PrnVoffset_inches(TW_UINT8 printer);
  // The multifeed sensors the scanner has, those used by default and those in use.
  Corvane::CTWAINArray GetAvailablePelmo_MFDSensorEnable();
  Corvane::CTWAINArray GetCurrentPelmo_MFDSensorEnable();
  Corvane::CTWAINArray GetDefaultPelmo_MFDSensorEnable();
  Corvane::CTWAINArray ResetPelmo_MFDSensorEnable();

  // ---- initialisers of the device's families: each fills the default containers and makes the
  // current ones their copy. The framework's list-filling forms stay reachable beside them.
  using Corvane::CTWAINDataSource::InitIAutomaticBorderDetection;
  using Corvane::CTWAINDataSource::InitIAutomaticDeskew;
  using Corvane::CTWAINDataSource::InitIOrientation;
  void InitIndicators(Corvane::CTWAINEnumeration& list) override;
  void InitIUndefinedImageSize(Corvane::CTWAINEnumeration& list) override;
  void InitDuplexEnabled(Corvane::CTWAINEnumeration& list) override;
  void InitAutoFeed(Corvane::CTWAINEnumeration& list) override;
  void InitCameraSide();
  void InitIAutomaticBorderDetection();
  void InitIAutomaticDeskew();
  void InitIOrientation();
  void InitExtImageInfo();
  void InitFeederEnabled();
  void InitIBitDepthReduction();
  void InitITiles();
  void InitIRotation();
  void InitAutoScan();
  void InitIJPEGQuality();
  void InitIBrightness();
  void InitIContrast();
  void InitIGamma();
  void InitIICCProfile();
  void InitIAutoBright();
  void InitIFilter();
  void InitOverScan();
  void InitCameraOrder();
  void InitPelmo_EnableAdvancedFrames();
  void InitPelmo_CropHeight();
  void InitPelmo_CropWidth();
  void InitPelmo_PrnRot();
  void InitPelmo_PrnFont();
  void InitPelmo_PrnSize();
  void InitPelmo_PrnSpace();
  void InitPelmo_PrnCntStep();
  void InitPelmo_PrnCntMaxDig();
  void InitPelmo_PrnCntEnable();
  void InitPelmo_PrnVoffset();
  void InitPelmo_CamBrightness();
  void InitPelmo_CamContrast();
  void InitPelmo_CamInverse();
  void InitPelmo_CamGamma();
  void InitPelmo_CamBrightnessEnable();
  void InitPelmo_CamContrastEnable();
  void InitPelmo_CamMode();
  void InitPelmo_ACD_SmallObjEnable();
  void InitPelmo_ACD_SuppressEnable();
  void InitPelmo_BkgSnapToWhite();
  void InitPelmo_Inverse();
  void InitPelmo_BkgSatMode();
  void InitPelmo_JpegSubSampling();
  void InitPelmo_ACDcontent();
  void InitPelmo_ACDsmallObj();
  void InitPelmo_ACDsuppress();
  void InitPelmo_BkgSat();
  void InitPelmo_ACD_BWwindow();
  void InitPelmo_ACD_Enable();
  void InitPelmo_AdvWndEnable();
  void InitPelmo_AdvWndID();
  void InitPelmo_DocHighSkew();
  void InitPelmo_HandleScannerErrors();
  void InitPelmo_HandleOutOfPaper();
  void InitPelmo_DocVeryLong();
  void InitPelmo_DarkDocDetEnable();
  void InitPelmo_MFDaction();
  void InitPelmo_DocMode();
  void InitPelmo_DocIgnoreHole();
  void InitPelmo_DarkDocDetSens();
  void InitPelmo_MFDSensorEnable();
  void InitPelmo_MFDignoreBySize();

  // The scan mode after a change that can alter it.
  virtual void RefreshScanMode();
  // Moves what the application set into the dialog's windows (before the dialog shows).
  virtual void TrnasferAPItoUImode();
  // The application controls the scan: nothing to move.
  virtual void TransferStarted();

  // ---- scan and transfer hooks (the scan sequence fills them in) ---------------------------------
  bool BeforeXferReady(TW_IMAGEINFO& info) override;
  void BeginTransfer(TW_UINT16 compression, TW_UINT32* lineLength) override;
  bool Transfer(BYTE* buffer, TW_UINT32 size, TW_UINT32* count, TW_UINT16 compression) override;
  TW_PENDINGXFERS GetPendingXfers() override;
  TW_PENDINGXFERS EndPendingXfer() override;
  void ResetPendingXfers() override;
  void CancelTransfer();

  // ---- what the dialogs and the tests read ----------------------------------------------------
  CSTIdevice& GetDevice() { return m_Device; }
  const BYTE* GetScannerCaps() const { return m_ScannerCaps.data(); }
  const ScannerCapsStrings& GetCapsStrings() const { return m_CapsStrings; }
  // The window table (header, then the windows), null while closed.
  const BYTE* GetWindowTable() const { return m_pWindowTable.get(); }
  BYTE GetWindowCount() const { return m_pWindowTable ? m_pWindowTable[677] : 0; }
  const BYTE* GetOrderTable() const { return m_pOrderTable.get(); }
  const BYTE* GetBackMirrorTable() const { return m_pBackMirror.get(); }
  HGLOBAL GetIccProfile(int side) const { return side == 0 ? m_hFrontIcc : m_hBackIcc; }
  CSettingsWindow* GetSettingsDialog() const { return m_pSettingsDlg; }
  bool IsCancelled() const { return m_bCancel; }
  void SetCancelled(bool cancel) { m_bCancel = cancel; }
  const std::string& GetVersionText() const { return m_VersionText; }
  int GetScanMode() const { return m_ScanMode; }
  BYTE GetJpegQualityPreset() const { return m_JpegQualityPreset; }
  void SetJpegQualityPreset(BYTE preset) { m_JpegQualityPreset = preset; }

 protected:
  // The current camera side, checked against the three sides the per-side families hold.
  TW_UINT32 CurrentSide();
  TW_UINT32 CheckedSide(TW_UINT32 side);
  // The current printer, checked against the eight printers the per-printer families hold.
  TW_UINT32 CurrentPrinter();
  TW_UINT32 CheckedPrinter(TW_UINT32 printer);
  // The list pair of Pelmo_HandleOutOfPaper in use: 1 while Pelmo_HandleScannerErrors is TRUE.
  TW_UINT32 OutOfPaperPair();
  void FreeIccProfiles();
  void FreeTables();

  // Version of the data source.
  std::string m_VersionText;
  int m_MajorVersion = 1;
  int m_MinorVersion = 0;
  ScannerCapsStrings m_CapsStrings;
  std::unique_ptr<BYTE[]> m_pOrderTable;
  std::unique_ptr<BYTE[]> m_pBackMirror;
  std::unique_ptr<BYTE[]> m_pWindowTable;
  std::array<BYTE, kScannerCapsSize> m_ScannerCaps{};
  CSTIdevice m_Device;
  // Scan sequence.
  TW_UINT16 m_PendingXfers = 0;
  TW_UINT32 m_PendingXfers32 = 0;
  int m_CurrentWindow = 0;
  bool m_bScanRunning = false;
  int m_ScanMode = 0;
  // Colour profiles as escape 9 returned them, and the custom-data snapshot of the dialog's open.
  HGLOBAL m_hFrontIcc = nullptr;
  HGLOBAL m_hBackIcc = nullptr;
  TW_HANDLE m_hSnapshot = nullptr;
  bool m_bCancel = false;
  CSettingsWindow* m_pSettingsDlg = nullptr;  // owned by the framework's dialog slot
  BYTE m_JpegQualityPreset = 3;
  // The device's capability families.
  PELMO_CAP_FAMILIES(PELMO_DECLARE_MEMBERS)
  // The multifeed sensor lists.
  PelmoCaps::ArrayTriple m_CapPelmo_MFDSensorEnable;
};
