// CPelmo4700DataSource: the one data source object of quenta, the scanner's specialisation of the
// framework's data source. It owns the still-image device client, keeps what it reads from the
// scanner at open (capability block and strings, colour profiles, settings block), builds the
// per-open window tables and answers the framework's lifecycle hooks.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "DataSource/CorvaneDataSource.h"
#include "DataSourceUI.h"
#include "Escape/EscapeRecords.h"
#include "PelmoCapFamilies.h"
#include "STIdevice.h"

// The header as the trace lines of the device class's capability families name it.
inline constexpr char kPelmoDataSourceHeader[] = __FILE__;

// Sizes of the escape records the object keeps.
constexpr size_t kScannerCapsSize = Escape::kScannerCapsFixedSize;
constexpr size_t kSettingsHeaderSize = Escape::kSettingsHeadSize;
constexpr size_t kScanWindowSize = sizeof(Escape::ScanWindowRecord);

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
  // Whether the scanner answers a status request (PageCaps.cpp).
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

  // ---- scan windows and the advanced-frames switch (WindowCaps.cpp) -------------------------------
  // Applies a change of the switch: on, the application's values move into the scan mode's
  // windows; off, every sub-window is disabled and window 0 is current again. Either way the
  // maximum frame count is re-derived; the scan mode afterwards is the result.
  int ChangeEnableAdvancedFrames(bool enable);
  // The settings dialogs' form of the switch: re-derives the frame count and the scan mode only.
  void SetPelmo_EnableAdvancedFramesUI(bool value);
  // The frames a page may carry: 1 with advanced frames, else from the scanner's window counts.
  TW_UINT16 GetDefaultIMaxFrames() override;
  // Several pixel types on one side, or sides of different pixel types, are on (ScanSettings.cpp).
  virtual bool IfSimpleMultistream();
  // Whether the scanner has duplex: window 1 is then the back side of window 0.
  bool IsDuplexOn();
  // The first window after window 0 (and its back side with duplex).
  TW_UINT32 FirstSubWindow();
  // The window a setter writes: window 1 with duplex is written through window 0, its front side.
  TW_UINT32 FrontOf(TW_UINT32 window);
  // The X resolution per window: lists in dots per inch, read and written in the current units
  // (at resolution 1.0, as the framework converts resolutions). Window 1 with duplex is written
  // through window 0, whose changes reach window 1 and the sub-windows.
  Corvane::CTWAINContainer GetAvailableIXResolution() override;
  virtual Corvane::CTWAINContainer GetAvailableIXResolutionDPI(TW_UINT32 window);
  float GetCurrentIXResolution() override;
  float GetCurrentIXResolution(TW_UINT32 window);
  float GetCurrentIXResolutionDPI() override;
  virtual float GetCurrentIXResolutionDPI(TW_UINT32 window);
  float GetDefaultIXResolution() override;
  void SetIXResolution(float value) override;
  virtual void SetIXResolutionDPI(float value, TW_UINT32 window);
  void SetIXResolution(const Corvane::CTWAINEnumeration& value) override;
  void SetIXResolution(const Corvane::CTWAINRange& value) override;
  float ResetIXResolution() override;
  // No sub-window offers or keeps a resolution below half of window 0's current one.
  void UpdateSubWindowsResolution();
  bool AllocateIXResolution(TW_UINT32 count);
  void DeallocateIXResolution();
  // Window 0's lists from the scanner's resolutions, every other window a copy.
  void InitIXResolution();
  // The frame in inches of a paper size (ids from 0x8000 are the device's own) in an orientation;
  // landscape exchanges width and height.
  TW_FRAME SupportedSizesToFrame(TW_FRAME& frame, TW_UINT16 size, TW_UINT16 orientation);
  // The frames per window, kept in inches and shown in the current units. A frame of the
  // application's own cancels the window's page size and orientation; window 0's frames reach its
  // back side (duplex) and cut the sub-windows' page sizes.
  Corvane::CTWAINContainer GetAvailableIFrames() override;
  virtual Corvane::CTWAINContainer GetAvailableIFramesInches(TW_UINT32 window);
  TW_FRAME GetCurrentIFrame() override;
  TW_FRAME GetCurrentIFrame(TW_UINT32 window);
  TW_FRAME GetDefaultIFrame() override;
  void SetIFrames(const Corvane::CTWAINEnumeration& value) override;
  void SetIFrames(const TW_FRAME& value) override;
  void SetIFrames(const TW_FRAME& value, TW_UINT32 window);
  TW_FRAME ResetIFrames() override;
  // The maximum frame count also cuts every window's frame list.
  void SetIMaxFrames(TW_UINT16 value) override;
  bool AllocateIFrames(TW_UINT32 count);
  void DeallocateIFrames();
  // Each window's frame from its page size, or the whole scan area without one.
  void InitIFrames();

  // ---- the scanner's state, page sizes and sub-windows (PageCaps.cpp) ------------------------------
  // Whether the scanner answers, and whether it has paper: asked with a status request, the
  // client opened for the question when it is closed. Both are TRUE while a scan runs.
  bool IsFeederLoaded() override;
  TW_UINT32 QuerySupportFeederLoaded() override;
  bool IsPaperDetectable() override;
  TW_UINT32 QuerySupportPaperDetectable() override;
  // One-pass duplex when the scanner has a back camera.
  TW_UINT16 GetDuplex() override;
  TW_UINT16 GetPelmo_PrnTimeDate();
  // The device's own page sizes 0x8801 (12.25 x 17 inches) and 0x8802 (12.25 x 40 inches).
  TW_FRAME GetCustomSupportedSizeFrame(TW_UINT16 size, TW_UINT16 units, float xResolution, float yResolution) override;
  // The page sizes per window. A size gives the window its orientations (those the page fits in)
  // and its frame; a size that fits in neither orientation is refused. Window 1 with duplex is
  // written through window 0, whose sizes and frames reach window 1 and cut the sub-windows'.
  Corvane::CTWAINContainer GetAvailableISupportedSizes() override;
  virtual Corvane::CTWAINContainer GetAvailableISupportedSizes(TW_UINT32 window);
  TW_UINT16 GetCurrentISupportedSizes() override;
  virtual TW_UINT16 GetCurrentISupportedSizes(TW_UINT32 window);
  TW_UINT16 GetDefaultISupportedSizes() override;
  void SetISupportedSizes(TW_UINT16 size) override;
  virtual void SetISupportedSizes(TW_UINT16 size, TW_UINT32 window);
  void SetISupportedSizes(const Corvane::CTWAINEnumeration& value) override;
  TW_UINT16 ResetISupportedSizes() override;
  bool AllocateISupportedSizes(TW_UINT32 count);
  void DeallocateISupportedSizes();
  using Corvane::CTWAINDataSource::InitISupportedSizes;
  void InitISupportedSizes();
  // The sub-windows offer only the page sizes no longer than window 0's frame; a frame of their
  // own is cut to its length.
  virtual void UpdateSubWindowsPaperSize();

  // ---- cameras and colour profiles (CameraCaps.cpp) ----------------------------------------------
  // One stream per camera side and pixel type; enabling colour takes the top and bottom grey
  // streams away until colour is disabled again. Every change re-derives the scan mode.
  Corvane::CTWAINContainer GetAvailableCameraEnabled() override;
  bool GetCurrentCameraEnabled() override;
  bool GetCurrentCameraEnabled(TW_UINT8 side, TW_UINT8 pixelType);
  bool GetDefaultCameraEnabled() override;
  void SetCameraEnabled(bool value) override;
  void SetCameraEnabled(bool value, TW_UINT8 side, TW_UINT8 pixelType);
  void SetCameraEnabled(const Corvane::CTWAINEnumeration& value) override;
  bool ResetCameraEnabled() override;
  TW_UINT32 QuerySupportCameraEnabled() override;
  void InitCameraEnabled();
  // The pixel types the scanner has, each once, in the application's order.
  void SetCameraOrder(const Corvane::CTWAINArray& value) override;
  // One camera side's image settings, for the configuration and the dialogs.
  void SetPelmo_CamInverse(bool value, TW_UINT8 side);
  void SetPelmo_CamGamma(float value, TW_UINT8 side);
  void SetPelmo_CamBrightness(TW_UINT8 value, TW_UINT8 side);
  void SetPelmo_CamContrast(TW_UINT8 value, TW_UINT8 side);
  // The colour profile of the side the page in hand comes from.
  void GetICCProfile(TW_MEMORY& profile) override;

  // ---- one imprinter's settings by printer number (ImprinterCaps.cpp) ------------------------------
  using Corvane::CTWAINDataSource::SetPrinterEnabled;
  using Corvane::CTWAINDataSource::SetPrinterIndex;
  using Corvane::CTWAINDataSource::SetPrinterString;
  void SetPelmo_PrnFont(TW_UINT8 value, TW_UINT8 printer);
  void SetPelmo_PrnSize(TW_UINT8 value, TW_UINT8 printer);
  void SetPelmo_PrnSpace(TW_UINT8 value, TW_UINT8 printer);
  void SetPelmo_PrnCntStep(TW_UINT8 value, TW_UINT8 printer);
  void SetPelmo_PrnCntMaxDig(TW_UINT8 value, TW_UINT8 printer);
  void SetPelmo_PrnCntEnable(bool value, TW_UINT8 printer);
  void SetPelmo_PrnRot(TW_UINT16 value, TW_UINT8 printer);
  void SetPrinterEnabled(bool value, TW_UINT8 printer);
  void SetPrinterString(const std::string& text, TW_UINT8 printer);
  void SetPrinterIndex(TW_UINT32 value, TW_UINT8 printer);
  // The vertical offset in the current units (inches at window 0's resolution).
  void SetPelmo_PrnVoffset(float value, TW_UINT8 printer);
  // One printer's lists (copies), its offset range in the current units and its counter start
  // value, for the imprinter page.
  Corvane::CTWAINContainer GetAvailablePelmo_PrnSize(TW_UINT8 printer);
  Corvane::CTWAINContainer GetAvailablePelmo_PrnSpace(TW_UINT8 printer);
  Corvane::CTWAINContainer GetAvailablePelmo_PrnCntStep(TW_UINT8 printer);
  Corvane::CTWAINContainer GetAvailablePelmo_PrnCntMaxDig(TW_UINT8 printer);
  Corvane::CTWAINContainer GetAvailablePelmo_PrnCntEnable(TW_UINT8 printer);
  Corvane::CTWAINContainer GetAvailablePelmo_PrnRot(TW_UINT8 printer);
  Corvane::CTWAINContainer GetAvailablePelmo_PrnVoffset(TW_UINT8 printer);
  using Corvane::CTWAINDataSource::GetCurrentPrinterIndex;
  TW_UINT32 GetCurrentPrinterIndex(TW_UINT8 printer);

  // ---- filter and native resolution (ImageCaps.cpp) ---------------------------------------------
  // The highest resolution the current window offers, in dots per inch whatever the units.
  float GetIXNativeResolution() override;
  float GetIYNativeResolution() override;
  TW_UINT32 QuerySupportIXNativeResolution() override;
  TW_UINT32 QuerySupportIYNativeResolution() override;
  // A camera side holds one filter: a list keeps its first filter, an unavailable one is refused.
  void SetIFilter(const Corvane::CTWAINArray& value) override;
  void SetIFilter(TW_UINT16 value) override;
  virtual void SetIFilter(TW_UINT16 value, TW_UINT8 side);
  // The pixel types per window: one pair of lists for JFIF file transfers (grey and colour only),
  // one for every other transfer. Window 1 with duplex is written through window 0, whose
  // changes reach window 1 and the sub-windows.
  Corvane::CTWAINEnumeration& ConstrainedIPixelType(TW_UINT32 window);
  Corvane::CTWAINEnumeration& AvailableIPixelType(TW_UINT32 window);
  Corvane::CTWAINContainer GetAvailableIPixelType() override;
  Corvane::CTWAINContainer GetAvailableIPixelType(TW_UINT32 window);
  TW_UINT16 GetCurrentIPixelType() override;
  virtual TW_UINT16 GetCurrentIPixelType(TW_UINT32 window);
  TW_UINT16 GetDefaultIPixelType() override;
  void SetIPixelType(TW_UINT16 value) override;
  virtual void SetIPixelType(TW_UINT16 value, TW_UINT32 window);
  void SetIPixelType(const Corvane::CTWAINEnumeration& value) override;
  TW_UINT16 ResetIPixelType() override;
  bool AllocateIPixelType(TW_UINT32 count);
  void DeallocateIPixelType();
  void InitIPixelType();
  // Passes window 0's pixel type on to the sub-windows (provisional: nothing to pass yet).
  virtual void UpdateSubWindowsPixelType();
  // The compression per transfer mechanism and colour class, and the BMP and JFIF file lists.
  Corvane::CTWAINEnumeration& ConstrainedICompression();
  Corvane::CTWAINEnumeration& AvailableICompression();
  Corvane::CTWAINContainer GetAvailableICompression() override;
  TW_UINT16 GetCurrentICompression() override;
  // The compression an image of pixel type `pixelType` is transferred with.
  TW_UINT16 GetCurrentICompression(TW_UINT16 pixelType);
  TW_UINT16 GetDefaultICompression() override;
  void SetICompression(TW_UINT16 value) override;
  void SetICompression(const Corvane::CTWAINEnumeration& value) override;
  TW_UINT16 ResetICompression() override;
  bool AllocateICompression(TW_UINT32 count);
  void DeallocateICompression();
  using Corvane::CTWAINDataSource::InitICompression;
  void InitICompression();

 protected:
  PelmoCaps::IndexedPairs<Corvane::CTWAINEnumeration> m_CapIPixelType, m_CapIPixelTypeJFIF;
  PelmoCaps::IndexedPairs<Corvane::CTWAINEnumeration> m_CapICompressionBW, m_CapICompressionColour;
  PelmoCaps::Pair<Corvane::CTWAINEnumeration> m_CapICompressionBMP, m_CapICompressionJFIF;
  // The window a pixel type is written to: window 1 with duplex is window 0's back side.
  TW_UINT32 PixelTypeWindow(TW_UINT32 window);
  // The current transfer mechanism (native before the framework's lists exist), and whether the
  // transfer is a file of format `format`.
  TW_UINT16 CurrentXferMech();
  bool IsFileTransferOf(TW_UINT16 format);
  // The end of a pixel-type set on a window: refused, or passed on from window 0 and reported.
  void FinishPixelTypeSet(TW_UINT32 window, PelmoCaps::Outcome outcome);

 public:

 protected:
  PelmoCaps::IndexedPairs<Corvane::CTWAINEnumeration> m_CapIXResolution;
  // The window a resolution is written to: window 1 with duplex is window 0's back side.
  TW_UINT32 ResolutionWindow(TW_UINT32 window);
  // Window 0's resolution reaches its back side (duplex) and the sub-windows.
  void PropagateResolution();
  // The end of a resolution set on a window: refused, or propagated from window 0 and reported.
  void FinishResolutionSet(TW_UINT32 window, PelmoCaps::Outcome outcome);
  PelmoCaps::IndexedPairs<Corvane::CTWAINEnumeration> m_CapIFrames;
  // The window of a frame operation, refused when the window has no frames.
  TW_UINT32 FramesWindow(TW_UINT32 window);
  // A frame in inches in the current units at `dpi`, and one in the current units in inches at
  // the current window's resolution.
  TW_FRAME FrameInUnits(const TW_FRAME& inches, float dpi);
  TW_FRAME FrameInInches(const TW_FRAME& frame);
  // After window 0's frames changed: its back side and the sub-windows follow.
  void FollowWindowZeroFrames();
  PelmoCaps::IndexedPairs<Corvane::CTWAINEnumeration> m_CapISupportedSizes;
  TW_UINT32 SizesWindow(TW_UINT32 window);
  // The window's orientation lists: portrait and landscape as offered, the current one kept.
  void OfferOrientations(TW_UINT32 window, bool portrait, bool landscape);
  // After window 0's page size changed: its back side and the sub-windows follow.
  void FollowWindowZeroSize();
  // The streams of the cameras, side x 3 + pixel type.
  PelmoCaps::Pair<Corvane::CTWAINEnumeration> m_CapCameraEnabled[PelmoCaps::kCameraSides * 3];
  TW_UINT32 CameraStream(TW_UINT32 side, TW_UINT32 pixelType);
  TW_UINT32 CurrentCameraStream();
  void ApplyColourRule(bool colour);
  void RaiseSideOutcome(PelmoCaps::Outcome outcome);
  void SetPrinterListValue(Corvane::CTWAINEnumeration& current, const Corvane::CTWAINEnumeration& defaults,
                           const Corvane::CTWAINOneValue& value);

 public:

  // ---- the custom capabilities (CustomDispatch.cpp): every message of the ids of
  // PelmoCustomCaps.h routed by the capability's class; any other id is not handled (false).
  bool CustomGetCapability(TW_UINT16 capability, Corvane::CTWAINContainer& result) override;
  bool CustomGetCurrentCapability(TW_UINT16 capability, Corvane::CTWAINContainer& result) override;
  bool CustomGetDefaultCapability(TW_UINT16 capability, Corvane::CTWAINContainer& result) override;
  bool CustomSetCapability(TW_UINT16 capability, const Corvane::CTWAINContainer& value) override;
  bool CustomResetCapability(TW_UINT16 capability, Corvane::CTWAINContainer& result) override;
  bool CustomQueryCapability(TW_UINT16 capability, TW_UINT32& mask) override;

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
  void InitIUnits(Corvane::CTWAINEnumeration& list) override;
  void InitIImageFileFormat(Corvane::CTWAINEnumeration& list) override;
  // The imprinters the scanner has (CAP_PRINTER), their switches, counters, modes and texts;
  // printers 0 and 3 are the front and the back imprinter.
  void InitPrinters();
  void InitPrinterEnabled();
  void InitPrinterIndex();
  void InitPrinterMode();
  void InitPrinterString();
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

  // ---- tone, orientation, crop and border rules; reset of everything (CapRules.cpp) -------------
  void SetXferCount(TW_INT16 count) override;
  // The multifeed sensors to use: those of the application's that the scanner has, each once.
  void SetPelmo_MFDSensorEnable(const Corvane::CTWAINArray& value);
  // Brightness, contrast and gamma of one window and pixel type (0 black and white, 1 grey,
  // 2 colour), for the configuration store and the dialogs.
  void SetIBrightness(float value, TW_UINT32 window, TW_UINT32 pixelType);
  void SetIContrast(float value, TW_UINT32 window, TW_UINT32 pixelType);
  void SetIGamma(float value, TW_UINT32 window, TW_UINT32 pixelType);
  void GetAvailableIBrightness(Corvane::CTWAINContainer& out, TW_UINT32 window, TW_UINT32 pixelType);
  void GetAvailableIContrast(Corvane::CTWAINContainer& out, TW_UINT32 window, TW_UINT32 pixelType);
  float GetCurrentIGamma(TW_UINT32 window, TW_UINT32 pixelType);
  // Every capability back to its value after open, for the open device's window count.
  void ResetAllCapabilities() override;

 protected:
  // A window's new orientation rebuilds its frame from its paper size; window 0's reaches the
  // other windows.
  void OrientationChanged(TW_UINT32 window, TW_UINT16 orientation);

 public:
  // ---- scan modes and the settings block (ScanSettings.cpp) ---------------------------------------
  // Derives the scan mode (0 simple, 1 back only, 2 duplex, 3 simple multistream, 4 advanced
  // frames); a change into or out of modes 3 and 4 re-applies the maximum frame count.
  virtual void RefreshScanMode();
  // Moves what the application set into the dialog's windows (before the dialog shows): the
  // windows of the scan mode become advanced-frames windows.
  virtual void TrnasferAPItoUImode();
  // A scan starts: sub-windows outside advanced frames are switched off, and back windows that
  // mirror their front window take its settings.
  virtual void TransferStarted();
  // Only the bottom camera of one pixel type is on.
  virtual bool IfBackSideOnly();
  // CAP_DUPLEXENABLED is TRUE: the scan takes the back sides too.
  bool IsDuplexEnabled();
  // Fills the window table's header and the windows of the scan mode, marks in `enabled` (n bytes)
  // the windows to send and builds the window order table; false when the cameras of the
  // multistream mode cannot be combined.
  bool CapsToScannerSettings(BYTE* enabled);
  // One window record from capability window `window`, frame `frame` and pixel type `pixelType`
  // (kCurrentPixelType: the window's current one).
  static constexpr TW_UINT16 kCurrentPixelType = 0xFFFF;
  bool FillWindowData(BYTE* record, TW_UINT32 window, TW_UINT32 frame, TW_UINT16 pixelType);
  // Copies one capability window's settings to another (not its enabled switch).
  void CopySettings(TW_UINT32 destination, TW_UINT32 source);
  // The scanner has a back side: windows alternate front and back in the table.
  bool ScannerHasDuplex() const { return (m_ScannerCaps[Escape::Caps::kDuplex] & 0x40) != 0; }
  BYTE* WindowRecord(TW_UINT32 index) { return m_pWindowTable.get() + kSettingsHeaderSize + kScanWindowSize * index; }
  // The window table's head and records, read and written through their names (byte-packed).
  Escape::ScannerSettingsBlock& SettingsHead() {
    return *reinterpret_cast<Escape::ScannerSettingsBlock*>(m_pWindowTable.get());
  }
  Escape::ScanWindowRecord& Window(TW_UINT32 index) {
    return *reinterpret_cast<Escape::ScanWindowRecord*>(WindowRecord(index));
  }
  // The number of frames in a window's current list, frame `position` of it in inches (its first
  // past the end), and a window's list made of one frame.
  TW_UINT32 FrameCount(TW_UINT32 window);
  TW_FRAME GetIFrameAt(TW_UINT32 window, TW_UINT32 position);
  void SetOnlyFrame(TW_UINT32 window, const TW_FRAME& frame);

  // ---- the scan sequence and the page transfers (ScanSequence.cpp) --------------------------------
  // Before each image: the first programs and starts the scanner; each reads the start of its
  // image and describes it. False when no image follows.
  bool BeforeXferReady(TW_IMAGEINFO& info) override;
  // Reads the start of the image in hand (the whole image where it must be known first); 0 or
  // the failing escape's result.
  HRESULT Prescan1Line();
  // The image description from the scanner's image header of the window at `position`.
  void UpdateImageHeader(const BYTE* header, TW_IMAGEINFO& info, BYTE position);
  // The description holds the scanner's dots per inch whatever ICAP_UNITS says.
  float ImageDotsPerInch(const TW_IMAGEINFO& info, bool horizontal) override;
  void BeginTransfer(TW_UINT16 compression, TW_UINT32* lineLength) override;
  bool Transfer(BYTE* buffer, TW_UINT32 size, TW_UINT32* count, TW_UINT16 compression) override;
  TW_PENDINGXFERS GetPendingXfers() override;
  TW_PENDINGXFERS EndPendingXfer() override;
  void ResetPendingXfers() override;
  // Ends the scan: the progress dialog and the image data go, the scanner is told.
  bool CancelTransfer();
  bool TransferMemory(TW_IMAGEMEMXFER* strip, TW_UINT32 stripIndex) override;
  TW_HANDLE TransferNative() override;
  void TransferFile() override;
  // The condition thrown inside the acquisition when a page is to be scanned again.
  static constexpr TW_UINT32 kRetryCondition = 0x8001;
  // Retries of one escape or one page that no operator confirmed, before the scan fails.
  static constexpr int kMaxRetries = 3;
  // Reads in a row that bring neither data nor the end of the image, before the scan fails.
  static constexpr int kMaxEmptyReads = 100;
  bool IsScanActive() const { return m_bScanRunning; }
  BYTE GetOrderPosition() const { return static_cast<BYTE>(m_CurrentWindow); }

  // ---- scanner status and error reporting --------------------------------------------------------
  // The TWAIN condition of an escape's result; the scanner's status (flags removed) and its
  // message when asked.
  TW_UINT16 PelmoToTWAINerror(HRESULT hr, std::string* message = nullptr, DWORD* status = nullptr);
  // The message and recovery instruction of a status code; true when the operator is to clear
  // the error interactively with that instruction.
  bool GetErrorRecoveryText(DWORD code, std::string& message, std::string& recovery);
  // Reports a failed escape to the operator; true asks the caller to retry the escape, false to
  // go on; a remaining error is thrown as a failure.
  bool DisplayErrorMessage(HRESULT hr);
  // Whether an error dialog may be shown: progress indicators on, or the settings dialog shown.
  bool IfShowErrorDialog();
  // The window the progress dialog disables while it is shown: the settings dialog, when there is
  // one; the error dialog's: the progress dialog when it is open, else the settings dialog.
  HWND ProgressDialogParent() const;
  HWND ErrorDialogParent() const;
  // The first window of the window table is fed by hand.
  bool IsManualFeed() const;
  // The TWAIN condition of a status code without its flags.
  static TW_UINT16 ConditionOfStatus(DWORD status);

  // ---- the stored configuration (Configuration.cpp) ---------------------------------------------
  // Writes the settings into a store: the registry takes the core entries, a memory store (the
  // custom data, the profile files) all of them. A registry save ends the life of the snapshot
  // that Disable would restore.
  bool SaveConfiguration(Corvane::CTWAINStorage& storage) override;
  // Refuses a store of another window layout or duplex (failure, condition 10, nothing changed),
  // then re-initialises and applies capability after capability, lengths in inches and the
  // stored units last.
  bool LoadConfiguration(Corvane::CTWAINStorage& storage) override;
  // One printer's current values, whatever the current printer is; a printer above 7 is a
  // failure with condition 10.
  TW_UINT8 GetCurrentPelmo_PrnFont(TW_UINT8 printer);
  TW_UINT8 GetCurrentPelmo_PrnSize(TW_UINT8 printer);
  TW_UINT8 GetCurrentPelmo_PrnSpace(TW_UINT8 printer);
  TW_UINT8 GetCurrentPelmo_PrnCntStep(TW_UINT8 printer);
  TW_UINT8 GetCurrentPelmo_PrnCntMaxDig(TW_UINT8 printer);
  bool GetCurrentPelmo_PrnCntEnable(TW_UINT8 printer);
  TW_UINT16 GetCurrentPelmo_PrnRot(TW_UINT8 printer);
  using Corvane::CTWAINDataSource::GetCurrentPrinterString;
  void GetCurrentPrinterString(TW_UINT8 printer, std::string& text);
  using Corvane::CTWAINDataSource::GetCurrentPrinterEnabled;
  bool GetCurrentPrinterEnabled(TW_UINT8 printer);
  // A copy of one printer's CAP_PRINTERENABLED list (the values a user may choose).
  using Corvane::CTWAINDataSource::GetAvailablePrinterEnabled;
  Corvane::CTWAINContainer GetAvailablePrinterEnabled(TW_UINT8 printer);

 protected:
  // The entries of the configuration in their save order, handed to `sink`.
  template <class Sink>
  void VisitConfiguration(Sink& sink, bool memory);
  // The load after the layout check, and its steps.
  template <class Reader>
  void ApplyConfiguration(Reader& store);
  template <class Reader>
  void LoadScannerSwitches(Reader& store, bool memory);
  template <class Reader>
  void LoadPrinters(Reader& store, bool memory);
  template <class Reader>
  void LoadWindowLists(Reader& store);
  template <class Reader>
  void LoadWindowValues(Reader& store, bool memory);
  template <class Reader>
  void LoadCameraSides(Reader& store, bool memory);
  template <class Reader>
  void LoadTones(Reader& store);
  template <class Reader>
  void LoadFrames(Reader& store);
  template <class Reader>
  void LoadLastSwitches(Reader& store, bool memory);
  void ChooseJpegQualityPreset();
  std::vector<TW_UINT32> WindowIndexes();

 public:
  // ---- what the dialogs and the tests read ----------------------------------------------------
  CSTIdevice& GetDevice() { return m_Device; }
  const BYTE* GetScannerCaps() const { return m_ScannerCaps.data(); }
  const ScannerCapsStrings& GetCapsStrings() const { return m_CapsStrings; }
  // The window table (header, then the windows), null while closed.
  const BYTE* GetWindowTable() const { return m_pWindowTable.get(); }
  BYTE GetWindowCount() const { return m_pWindowTable ? m_pWindowTable[677] : 0; }
  const BYTE* GetOrderTable() const { return m_pOrderTable.get(); }
  const BYTE* GetBackMirrorTable() const { return m_pBackMirror.get(); }
  // The same table for the settings tree, which sets which back windows use their front
  // window's settings (one byte per window; null while closed).
  BYTE* GetSameAsFront() { return m_pBackMirror.get(); }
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
  // The scan in progress: an error kept for the next transfer, the document counter, the data of
  // the image in hand (its first read, or the whole image), its line length, the progress dialog
  // and the bounds on retries and empty reads.
  TW_INT32 m_DeferredReturnCode = 0;
  TW_UINT32 m_DeferredCondition = 0;
  TW_INT32 m_DocumentCounter = 0;
  HGLOBAL m_hFirstBlock = nullptr;
  DWORD m_FirstBlockSize = 0;
  HGLOBAL m_hImageBuffer = nullptr;
  size_t m_ImageBytesLeft = 0;
  size_t m_ImageOffset = 0;
  TW_UINT32 m_BytesPerLine = 0;
  std::unique_ptr<CProgressWindow> m_pIndicators;
  int m_Retries = 0;
  int m_EmptyReads = 0;
  // The scanner still holds data of the image in hand: an image the application ends before its
  // last byte is drained, so that the scanner moves on to the next one.
  bool m_ImageAtScanner = false;
  // The steps of Prescan1Line: the image's first block, whether the image must be read whole
  // before it is described, and the rest of it.
  HRESULT ReadFirstBlock(BYTE id, DWORD size, HGLOBAL* block, DWORD* count);
  bool NeedsWholeImage(const Escape::ScanWindowRecord& record, bool complete, bool valid);
  HRESULT ReadWholeImage(const Escape::ScanWindowRecord& record, HGLOBAL* first, DWORD count);
  // The steps of Transfer: what one call takes from the image read whole, the first block or the
  // scanner, the check of a read, the rows for TIFF files, and the finished image's description.
  struct TransferPiece {
    TW_UINT32 delivered = 0;
    bool read = false;  // the scanner was read: its status decides
    bool complete = false;
    HRESULT hr = S_OK;  // the read's result
  };
  void ShowTransferProgress(const char* function);
  TransferPiece TakeFromImageBuffer(BYTE* buffer, TW_UINT32 max);
  TransferPiece TakeFromFirstBlock(BYTE id, BYTE* buffer, TW_UINT32 max, bool lines);
  TransferPiece ReadFromScanner(BYTE id, BYTE* buffer, TW_UINT32 max, bool uncompressed, bool lines);
  void CheckScannerRead(TransferPiece& piece);
  TW_UINT32 PackRows(BYTE* buffer, TW_UINT32 delivered);
  void DescribeFinishedImage();
  // Helpers of the scan sequence.
  Escape::ScanWindowRecord* RecordInHand();
  void FreeImageData();
  void DrainImage();
  void ShowScanError(const std::string& text);
  void CountRetry(const char* function);
  std::string ProgressText(UINT id);
  // The device's capability families.
  PELMO_CAP_FAMILIES(PELMO_DECLARE_MEMBERS)
  // The multifeed sensor lists.
  PelmoCaps::ArrayTriple m_CapPelmo_MFDSensorEnable;
};
