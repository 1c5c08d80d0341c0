// Corvane::CTWAINDataSource: the generic TWAIN data source. Every triplet enters at DSEntry,
// which keeps the TWAIN state (3 to 7), routes the triplet, and turns the failures that travel as
// exceptions into return and condition codes. The device class derives from it: it supplies the
// identity, the dialog, the scan primitives and the pending transfers, and overrides the
// lifecycle hooks and the capability families of its scanner.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "DataSource/CorvaneCapFamilies.h"
#include "DataSource/CorvaneExceptions.h"
#include "DataSource/CorvaneMemory.h"
#include "DataSource/CorvaneStorage.h"
#include "DataSource/CorvaneTIFF.h"
#include "DataSource/CorvaneTrace.h"
#include "DataSource/CorvaneValues.h"
#include "DataSource/CorvaneWindow.h"
#include "twain/twain.h"

// Raise a TWAIN outcome from inside the data source, after its trace line. The line names the
// source file, or CORVANE_TRACE_FILE where a source defines it: the capability families and the
// base operations, which belong to the class, name this header.
#ifndef CORVANE_TRACE_FILE
#define CORVANE_TRACE_FILE __FILE__
#endif
#define CORVANE_FUNCTION ::Corvane::QualifiedFunctionName(__PRETTY_FUNCTION__).c_str()
#define CORVANE_THROW_FAILURE(condition) ThrowFailure((condition), CORVANE_TRACE_FILE, CORVANE_FUNCTION, __LINE__)
#define CORVANE_THROW_CHECKSTATUS(condition) \
  ThrowCheckStatus((condition), CORVANE_TRACE_FILE, CORVANE_FUNCTION, __LINE__)
#define CORVANE_THROW_CANCEL() ThrowCancel(CORVANE_TRACE_FILE, CORVANE_FUNCTION, __LINE__)
#define CORVANE_THROW_XFERDONE() ThrowXferDone(CORVANE_TRACE_FILE, CORVANE_FUNCTION, __LINE__)

namespace Corvane {

// The framework's chief header, as the trace lines of the class's own operations name it.
inline constexpr char kFrameworkHeaderFile[] = __FILE__;

constexpr int kPixelTypeCount = 9;      // TWPT_BW to TWPT_CIEXYZ
constexpr int kXferMechCount = 3;       // TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY
constexpr int kPrinterCount = 8;        // TWPR_IMPRINTERTOPBEFORE to TWPR_ENDORSERBOTTOMAFTER

// The grey response of DAT_GRAYRESPONSE: the 256 entries of an 8-bit grey image.
using CTWAINGrayResponse = std::array<TW_ELEMENT8, 256>;
// The most entries a DAT_EXTIMAGEINFO request may list: far above any real request (every TWEI
// id and hundreds of bar codes); a larger count is refused as a malformed record.
constexpr TW_UINT32 kMaxExtImageInfos = 4096;

class CTWAINDataSource {
 public:
  CTWAINDataSource();
  CTWAINDataSource(const CTWAINDataSource&) = delete;
  CTWAINDataSource& operator=(const CTWAINDataSource&) = delete;

  // ---- entry and routing -----------------------------------------------------------------
  TW_UINT16 DSEntry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  void DispatchMessageA(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  void DispatchIdentityMessage(TW_UINT16 msg, TW_MEMREF data);
  void DispatchStatusMessage(TW_UINT16 msg, TW_MEMREF data);
  void DispatchXferGroupMessage(TW_UINT16 msg, TW_MEMREF data);
  void DispatchEntryPointMessage(TW_UINT16 msg, TW_MEMREF data);
  void DispatchCustomDSDataMessage(TW_UINT16 msg, TW_MEMREF data);
  void DispatchCapabilityMessage(TW_UINT16 msg, TW_CAPABILITY* capability);
  void DispatchGetCapabilityMessage(TW_CAPABILITY& capability);
  void DispatchGetCurrentCapabilityMessage(TW_CAPABILITY& capability);
  void DispatchGetDefaultCapabilityMessage(TW_CAPABILITY& capability);
  void DispatchResetCapabilityMessage(TW_CAPABILITY& capability);
  void DispatchSetCapabilityMessage(TW_CAPABILITY& capability);
  void SetTwainState(TW_INT32 state);
  void NotifyDSM(TW_UINT16 msg);

  // The dialog's callbacks: scan, OK in UI-only mode, cancel and close.
  void XferReady();
  void CloseDSOK();
  void CloseDSReq();

  void SetPalette8(const TW_PALETTE8& palette);

  // ---- image-data triplets: colour data, responses, JPEG tables, palettes, extended image
  // information and the colour profile. Each takes the message and the application's record.
  // True when the DAT is one of them (and was served).
  bool DispatchImageDataMessage(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  void DispatchCIEColorMessage(TW_UINT16 msg, TW_MEMREF data);
  void DispatchExtImageInfoMessage(TW_UINT16 msg, TW_MEMREF data);
  void DispatchGrayResponseMessage(TW_UINT16 msg, TW_MEMREF data);
  void DispatchJPEGCompressionMessage(TW_UINT16 msg, TW_MEMREF data);
  void DispatchRGBResponseMessage(TW_UINT16 msg, TW_MEMREF data);
  void DispatchICCProfileMessage(TW_UINT16 msg, TW_MEMREF data);
  void DispatchPalette8Message(TW_UINT16 msg, TW_MEMREF data);
  bool SaveConfigurationToRegistry();
  bool LoadConfigurationFromRegistry();

  // ---- capability support --------------------------------------------------------------------
  bool IsCapSupported(int capability);
  [[noreturn]] void DefaultBadCap(int capability);
  TW_UINT32 QuerySupportCapability(int capability);

  // ---- scan geometry (lengths kept in inches, resolutions in dots per inch) ----------------------
  // A length in the current units, converted into `units` at the current X (Y) resolution.
  float ConvertFromCurrentUnitsX(float value, TW_UINT16 units);
  float ConvertFromCurrentUnitsY(float value, TW_UINT16 units);
  // A frame in inches, widened, cut and moved to fit the scanner's minimum and physical sizes.
  TW_FRAME ClampFrame(const TW_FRAME& frame);
  void DispatchImageLayoutMessage(TW_UINT16 msg, TW_MEMREF data);

  // ---- image transfers and their set-up ------------------------------------------------------
  void DispatchImageInfoMessage(TW_UINT16 msg, TW_MEMREF data);
  void DispatchImageNativeXferMessage(TW_UINT16 msg, TW_MEMREF data);
  void RequireXferMech(TW_UINT16 mech);
  void DispatchImageMemXferMessage(TW_UINT16 msg, TW_MEMREF data);
  void DispatchImageFileXferMessage(TW_UINT16 msg, TW_MEMREF data);
  void DispatchSetupMemXferMessage(TW_UINT16 msg, TW_MEMREF data);
  void DispatchSetupFileXferMessage(TW_UINT16 msg, TW_MEMREF data);
  // The byte that stands for image data the device did not deliver (white).
  BYTE GetFillByte() const { return m_FillByte; }

  // ---- raising outcomes ----------------------------------------------------------------------
  [[noreturn]] void ThrowFailure(TW_UINT32 condition, const char* file, const char* function, int line);
  [[noreturn]] void ThrowCheckStatus(TW_UINT32 condition, const char* file, const char* function, int line);
  [[noreturn]] void ThrowCancel(const char* file, const char* function, int line);
  [[noreturn]] void ThrowXferDone(const char* file, const char* function, int line);

  // ---- state read by the device class, the dialogs and tests --------------------------------
  TW_INT32 GetTwainState() const { return m_TwainState; }
  bool IsTransferDone() const { return m_bTransferDone; }
  TW_UINT32 GetConditionCode() const { return m_ConditionCode; }
  TW_IDENTITY GetApplicationIdentity() const { return m_AppIdentity; }
  TW_IDENTITY GetOwnIdentity() const { return m_Identity; }
  std::string GetHelpFilePath() const { return m_HelpFilePath; }
  CTWAINUIWindow* GetUIDialog() const { return m_pUIDialog.get(); }
  HWND GetParentWindow() const { return m_pParentWindow ? m_pParentWindow->GetSafeHwnd() : nullptr; }
  TW_UINT32 GetStripCounter() const { return m_StripCounter; }
  const CTIFFFile& GetTIFFFile() const { return m_TIFFFile; }
  // Both sides declare TWAIN 2: the application DF_APP2, the source DF_DS2.
  bool IsTWAIN2Session();

  // ---- virtual operations, in their fixed order ----------------------------------------------
  virtual void BeforeOpenDS(const TW_IDENTITY& application);
  virtual void DispatchUserInterfaceMessage(TW_UINT16 msg, TW_MEMREF data);
  virtual void DispatchPendingXfersMessage(TW_UINT16 msg, TW_MEMREF data);
  virtual bool DispatchCustomImageMessage(TW_UINT16 msg, TW_MEMREF data);
  virtual ~CTWAINDataSource();
  virtual bool SaveConfiguration(CTWAINStorage& storage);
  virtual bool LoadConfiguration(CTWAINStorage& storage);
  virtual bool DispatchCustomControlMessage(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  virtual bool Initialize(HINSTANCE instance);
  virtual void Terminate();
  virtual TW_FRAME GetCustomSupportedSizeFrame(TW_UINT16 size, TW_UINT16 units, float xResolution, float yResolution);
  virtual bool InitConfiguration();
  virtual void ResetAllCapabilities();
  virtual HKEY GetRegistryRoot();
  virtual std::string GetRegistryPath();
  virtual void InitIdentity(TW_IDENTITY& identity) = 0;
  virtual void InitPhysicalExtents(float& minimumWidth, float& minimumHeight, float& physicalWidth,
                                   float& physicalHeight) = 0;
  virtual void InitFeederAlignment(TW_UINT32& alignment);
  virtual void InitSupportedCaps(CTWAINArray& list);
  virtual void InitJobControl(CTWAINEnumeration& list);
  virtual void InitIBitDepth(TW_UINT16 pixelType, CTWAINEnumeration& list) = 0;
  virtual void InitIBitOrder(CTWAINEnumeration& list);
  virtual void InitICompression(TW_UINT16 xferMech, CTWAINEnumeration& list);
  virtual void InitIImageFileFormat(CTWAINEnumeration& list);
  virtual void InitIOrientation(CTWAINEnumeration& list);
  virtual void InitIPixelFlavor(CTWAINEnumeration& list);
  virtual void InitIPixelType(CTWAINEnumeration& list) = 0;
  virtual void InitIPlanarChunky(CTWAINEnumeration& list) = 0;
  virtual void InitISupportedSizes(CTWAINEnumeration& list);
  virtual void InitIUnits(CTWAINEnumeration& list);
  virtual void InitIXferMech(CTWAINEnumeration& list);
  virtual void InitIXResolution(CTWAINEnumeration& list) = 0;
  virtual void InitIYResolution(CTWAINEnumeration& list) = 0;
  virtual void InitThumbnailsEnabled(CTWAINEnumeration& list);
  virtual void InitIPatchCodeDetectionEnabled(CTWAINEnumeration& list);
  virtual void InitIBarCodeDetectionEnabled(CTWAINEnumeration& list);
  virtual void InitAutoFeed(CTWAINEnumeration& list);
  virtual void InitDuplexEnabled(CTWAINEnumeration& list);
  virtual void InitIndicators(CTWAINEnumeration& list);
  virtual void InitIUndefinedImageSize(CTWAINEnumeration& list);
  virtual void InitIAutomaticBorderDetection(CTWAINEnumeration& list);
  virtual void InitTIFFMultipage(CTWAINEnumeration& list);
  virtual void InitIAutomaticDeskew(CTWAINEnumeration& list);
  virtual bool AttachParentWindow(HWND parent);
  virtual void DetachParentWindow();
  // The image as a device-independent bitmap in a new manager block (header, palette, rows
  // bottom-up, blue-green-red); `size` receives the size of the bitmap in the block.
  virtual TW_HANDLE TransferDIB(TW_UINT32* size);
  // Before the items of one DAT_EXTIMAGEINFO request: the number of bar codes it asks about.
  virtual void BeginExtImageInfo(int barCodes);
  virtual bool GetCustomExtImageInfo(TW_INFO& info);
  virtual bool GetOtherExtImageInfo(TW_INFO& info);
  virtual void EndExtImageInfo();
  virtual bool BeforeXferReady(TW_IMAGEINFO& info);
  virtual bool CanTransferFile();
  virtual bool CanTransferMemory(const TW_SETUPMEMXFER& setup);
  virtual bool CanTransferNative();
  // Prepares one image: stores the length of one line of the data Transfer delivers.
  virtual void BeginTransfer(TW_UINT16 compression, TW_UINT32* lineLength) = 0;
  // Fills at most `size` bytes, stores the count; true when the image is complete.
  virtual bool Transfer(BYTE* buffer, TW_UINT32 size, TW_UINT32* count, TW_UINT16 compression) = 0;
  virtual std::unique_ptr<CTWAINUIWindow> CreateUIDialog(HWND parent, bool uiOnly) = 0;
  virtual void DestroyUIDialog();
  virtual TW_IDENTITY GetIdentity();
  virtual void Open();
  virtual void Close();
  virtual void Enable(HWND parent, bool showUI, bool uiOnly);
  virtual void Disable();
  virtual TW_PENDINGXFERS GetPendingXfers() = 0;
  virtual TW_PENDINGXFERS EndPendingXfer() = 0;
  virtual void ResetPendingXfers() = 0;
  virtual TW_SETUPFILEXFER GetSetupFileXfer();
  virtual TW_SETUPFILEXFER GetDefaultSetupFileXfer();
  virtual void SetSetupFileXfer(const TW_SETUPFILEXFER& setup);
  virtual TW_SETUPFILEXFER ResetSetupFileXfer();
  virtual TW_SETUPMEMXFER GetSetupMemXfer();
  virtual TW_SETUPMEMXFER GetDefaultSetupMemXfer();
  virtual TW_SETUPMEMXFER ResetSetupMemXfer();
  virtual void GetCustomDSData(TW_HANDLE& handle, TW_UINT32& size);
  virtual void SetCustomDSData(TW_HANDLE handle);
  virtual TW_UINT32 GetStatus();
  virtual void GetCIEColor(TW_CIECOLOR& color);
  virtual TW_UINT32 GetInfoBarCodeConfidence(TW_UINT32 n, TW_UINT16& rc);
  virtual TW_UINT32 GetInfoBarCodeCount(TW_UINT16& rc);
  virtual TW_UINT32 GetInfoBarCodeRotation(TW_UINT32 n, TW_UINT16& rc);
  virtual std::string GetInfoBarCodeText(TW_UINT32 n, TW_UINT16& rc);
  virtual TW_UINT32 GetInfoBarCodeTextLength(TW_UINT32 n, TW_UINT16& rc);
  virtual TW_UINT32 GetInfoBarCodeType(TW_UINT32 n, TW_UINT16& rc);
  virtual TW_UINT32 GetInfoBarCodeX(TW_UINT32 n, TW_UINT16& rc);
  virtual TW_UINT32 GetInfoBarCodeY(TW_UINT32 n, TW_UINT16& rc);
  virtual TW_UINT32 GetInfoPatchCode(TW_UINT16& rc);
  virtual TW_UINT32 GetInfoDocumentNumber(TW_UINT16& rc);
  virtual TW_UINT32 GetInfoPageNumber(TW_UINT16& rc);
  virtual std::string GetInfoCamera(TW_UINT16& rc);
  virtual TW_UINT32 GetInfoFrameNumber(TW_UINT16& rc);
  virtual TW_FRAME GetInfoFrame(TW_UINT16& rc);
  virtual TW_UINT16 GetInfoPixelFlavor(TW_UINT16& rc);
  virtual TW_UINT32 GetInfoPageSide(TW_UINT16& rc);
  virtual void ResetGrayResponse(CTWAINGrayResponse& response);
  virtual void SetGrayResponse(const CTWAINGrayResponse& response);
  virtual TW_IMAGEINFO GetImageInfo();
  virtual TW_IMAGELAYOUT GetImageLayout();
  virtual TW_IMAGELAYOUT GetDefaultImageLayout();
  virtual TW_IMAGELAYOUT ResetImageLayout();
  virtual void SetImageLayout(const TW_IMAGELAYOUT& layout);
  // One strip of a memory transfer; true when the image is complete.
  virtual bool TransferMemory(TW_IMAGEMEMXFER* strip, TW_UINT32 stripIndex);
  virtual TW_HANDLE TransferNative();
  // Writes the image to the file of the current file set-up.
  virtual void TransferFile();
  virtual void GetJPEGCompression(TW_JPEGCOMPRESSION& compression);
  virtual void GetDefaultJPEGCompression(TW_JPEGCOMPRESSION& compression);
  virtual void ResetJPEGCompression(TW_JPEGCOMPRESSION& compression);
  virtual void SetJPEGCompression(const TW_JPEGCOMPRESSION& compression);
  virtual TW_PALETTE8 GetPalette8();
  virtual TW_PALETTE8 GetDefaultPalette8();
  virtual TW_PALETTE8 ResetPalette8();
  virtual void ResetRGBResponse(TW_RGBRESPONSE& response);
  virtual void SetRGBResponse(const TW_RGBRESPONSE& response);
  virtual TW_UINT32 GetXferGroup();
  virtual void GetICCProfile(TW_MEMORY& profile);

  // ---- capability families, in slot order (CorvaneCapFamilies.h) ------------------------------
  CORVANE_CAP_FAMILIES(CORVANE_DECLARE_FAMILY)

  // ---- custom capabilities: true when the id was handled -----------------------------------
  virtual bool CustomGetCapability(TW_UINT16 capability, CTWAINContainer& result);
  virtual bool CustomGetCurrentCapability(TW_UINT16 capability, CTWAINContainer& result);
  virtual bool CustomGetDefaultCapability(TW_UINT16 capability, CTWAINContainer& result);
  virtual bool CustomSetCapability(TW_UINT16 capability, const CTWAINContainer& value);
  virtual bool CustomResetCapability(TW_UINT16 capability, CTWAINContainer& result);
  virtual bool CustomQueryCapability(TW_UINT16 capability, TW_UINT32& mask);

  // Decodes a JPEG file: to a BMP file at the file set-up's name when the transfer mechanism is
  // TWSX_FILE, else to a bitmap in a new global block (rows top-down and red-green-blue for
  // TWSX_MEMORY). On failure `message` receives the decoder's text.
  virtual bool DecodeJpegFile(const std::string& path, HGLOBAL* handle, int (*progress)(int percent),
                              std::string& message);

 protected:
  // The end-of-transfer step of MSG_ENDXFER and MSG_DISABLEDS.
  TW_PENDINGXFERS EndTransfer();
  [[noreturn]] void ThrowOutcome(TW_INT32 returnCode, TW_UINT32 condition);
  // A capability kept for each camera side while CAP_CAMERASIDE is TWCS_BOTH: queries go to the
  // top side, MSG_SET and MSG_RESET to both.
  void DispatchPerSideCapability(TW_UINT16 msg, TW_CAPABILITY* capability);
  // ICAP_UNDEFINEDIMAGESIZE is supported and on: the device tells the length at the end.
  bool IsUndefinedImageSize();
  // The resolution of an image in dots per inch, whatever the units of its description; the files
  // of file transfers and the bitmaps of native transfers carry it. The framework's description
  // holds the resolution in the current units, converted like a length; a device whose
  // description holds dots per inch in every unit says so here.
  virtual float ImageDotsPerInch(const TW_IMAGEINFO& info, bool horizontal);
  // The white of the current pixel flavour, where data the device did not deliver is made up.
  void PresetFillByte();
  // One page of a TIFF file transfer into the file `name`, appended to an open file in multi-page
  // mode.
  void TransferTIFFPage(bool multipage, const char* name);
  // The file set-up names the multi-page TIFF file that is open, to which pages go on.
  bool ContinuesOpenTIFFFile(const TW_SETUPFILEXFER& setup);
  // The four Get-type messages share one dispatcher.
  void DispatchGetTypeMessage(int kind, TW_CAPABILITY& capability);
  // The lists behind the enumeration families (keyed families pick their pair here).
  CTWAINEnumeration& KeyedPair(CTWAINEnumeration* pairs, int count, TW_UINT32 key);
  CORVANE_CAP_FAMILIES(CORVANE_DECLARE_LISTS)

  // ---- members -------------------------------------------------------------------------------
  TW_IDENTITY m_Identity;
  TW_IDENTITY m_AppIdentity;
  HINSTANCE m_hInstance = nullptr;
  HMODULE m_hStringModule = nullptr;
  std::unique_ptr<CTWAINParentWindow> m_pParentWindow;
  std::unique_ptr<CTWAINUIWindow> m_pUIDialog;
  TW_INT32 m_TwainState = 3;
  bool m_bTransferDone = false;
  TW_UINT32 m_ConditionCode = 0;
  TW_UINT32 m_CurrentDG = 0;
  TW_UINT32 m_CurrentDAT = 0;
  TW_UINT32 m_CurrentMSG = 0;
  TW_UINT32 m_CurrentCap = 0;
  std::string m_HelpFilePath;
  TW_UINT32 m_StripCounter = 0;
  // Transfers: the bytes per line of the data Transfer delivers (BeginTransfer sets it), the fill
  // byte, and the rows of the current memory transfer delivered so far, with the flag that says
  // the device ended early and the remaining rows are made up.
  TW_UINT32 m_LineLength = 0xFFFFFFFFu;
  BYTE m_FillByte = 0xFF;
  CTIFFFile m_TIFFFile;
  std::vector<BYTE> m_TransferBuffer;  // lent to each transfer for the device's data
  TW_UINT32 m_RowsDelivered = 0;
  bool m_bFillIn = false;
  CTWAINArray m_SupportedCaps;
  TW_IMAGEINFO m_ImageInfo;
  float m_MinimumWidth = 0, m_MinimumHeight = 0, m_PhysicalWidth = 0, m_PhysicalHeight = 0;
  TW_UINT32 m_DocumentNumber = 0, m_PageNumber = 0, m_FrameNumber = 0, m_PageSide = 0;
  TW_SETUPMEMXFER m_SetupMemXfer;
  TW_SETUPFILEXFER m_SetupFileXfer;
  TW_PALETTE8 m_BWPalette;
  TW_PALETTE8 m_GrayPalette;

  // The capability store.
  CTWAINEnumeration m_Frames;
  CTWAINEnumeration m_SupportedSizes, m_SupportedSizesDefault;
  CTWAINEnumeration m_XResolution, m_XResolutionDefault;
  CTWAINEnumeration m_YResolution, m_YResolutionDefault;
  CTWAINArray m_ImageDataSet;
  TW_UINT32 m_ImageCount = 0;  // images the source can deliver: the bound of the data set
  TW_UINT32 m_FeederAlignment = TWFA_NONE;
  CTWAINArray m_PerSideCaps;
  CTWAINEnumeration m_JobControl;
  std::string m_TimeDate;
  CTWAINEnumeration m_BitDepth[kPixelTypeCount], m_BitDepthDefault[kPixelTypeCount];
  CTWAINEnumeration m_BitOrder;
  CTWAINEnumeration m_Compression[kXferMechCount], m_CompressionDefault[kXferMechCount];
  CTWAINEnumeration m_ImageFileFormat, m_ImageFileFormatDefault;
  CTWAINEnumeration m_Orientation, m_OrientationDefault;
  CTWAINEnumeration m_PixelFlavor;
  CTWAINEnumeration m_PixelType, m_PixelTypeDefault;
  CTWAINEnumeration m_PlanarChunky, m_PlanarChunkyDefault;
  CTWAINEnumeration m_Units, m_UnitsDefault;
  CTWAINEnumeration m_XferMech, m_XferMechDefault;
  CTWAINEnumeration m_TIFFCompression, m_TIFFCompressionDefault;
  CTWAINEnumeration m_TIFFMultipage, m_TIFFMultipageDefault;
  CTWAINEnumeration m_AutomaticDeskew, m_AutomaticDeskewDefault;
  CTWAINRange m_MaxBatchBuffers, m_MaxBatchBuffersDefault;
  CTWAINEnumeration m_BarCodeDetectionEnabled, m_BarCodeDetectionEnabledDefault;
  CTWAINEnumeration m_BarCodeSearchMode, m_BarCodeSearchModeDefault;
  CTWAINArray m_BarCodeSearchPriorities, m_BarCodeSearchPrioritiesDefault;
  CTWAINArray m_SupportedBarCodeTypes;
  CTWAINEnumeration m_PatchCodeDetectionEnabled, m_PatchCodeDetectionEnabledDefault;
  CTWAINEnumeration m_PatchCodeSearchMode, m_PatchCodeSearchModeDefault;
  CTWAINArray m_PatchCodeSearchPriorities, m_PatchCodeSearchPrioritiesDefault, m_PatchCodeSearchPrioritiesAvailable;
  CTWAINArray m_SupportedPatchCodeTypes;
  CTWAINEnumeration m_Printer, m_PrinterDefault;
  CTWAINEnumeration m_PrinterEnabled[kPrinterCount], m_PrinterEnabledDefault[kPrinterCount];
  CTWAINEnumeration m_PrinterMode[kPrinterCount], m_PrinterModeDefault[kPrinterCount];
  CTWAINEnumeration m_PrinterString[kPrinterCount], m_PrinterStringDefault[kPrinterCount];
  TW_UINT32 m_PrinterIndex[kPrinterCount] = {};
  std::string m_PrinterSuffix[kPrinterCount];
  CTWAINEnumeration m_AutomaticBorderDetection, m_AutomaticBorderDetectionDefault;
  CTWAINEnumeration m_ThumbnailsEnabled, m_ThumbnailsEnabledDefault;
  TW_INT16 m_XferCount = 0;
  TW_UINT16 m_MaxFrames = 0;
};

}  // namespace Corvane
