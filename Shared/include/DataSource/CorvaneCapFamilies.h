#pragma once
// The capability families of Corvane::CTWAINDataSource in slot order, one row per capability:
//   CORVANE_FAMILY(Kind, Shape, X, CapabilityId, Type)
// X is the family's name part (GetCurrent<X>, Set<X> ...), Type the scalar of its values.
// Shape says which operations the family has:
//   E  GetAvailable, GetCurrent, GetDefault, Set(enumeration), Set(value), Reset, QuerySupport
//   S  GetAvailable, GetCurrent, GetDefault, Set(value), Reset, QuerySupport
//   V  GetCurrent, GetDefault, Set(value), Reset, QuerySupport
//   R  GetAvailable, GetCurrent, GetDefault, Set(range), Set(enumeration), Set(value), Reset,
//      QuerySupport
//   A  GetAvailable, GetCurrent, GetDefault, Set(array), Reset, QuerySupport (lists)
//   G  one read-only getter, named by the row's Type argument list, and QuerySupport (GPURE:
//      the getter is pure, every device class answers it)
//   and the few shapes of one family each (AUTHOR, ONLINE, REWIND, FILTER, FRAMES, HALFTONES,
//   RES, JPEGQ, DATASET, AUTOSIZE, PSTRING).
// Kind says where the bodies come from: STUB (every operation fails through DefaultBadCap),
// ENUM2 (two-list enumeration over the member pair Current<X>List/Default<X>List), ENUM1 (one
// list holding both indexes, member <X>List), HAND (written by hand).
#include "twain/twain.h"

#define CORVANE_CAP_FAMILIES(CORVANE_FAMILY)                                          \
  CORVANE_FAMILY(HAND, AUTHOR, Author, CAP_AUTHOR, std::string)                       \
  CORVANE_FAMILY(STUB, E, AutoFeed, CAP_AUTOFEED, bool)                               \
  CORVANE_FAMILY(STUB, E, AutoScan, CAP_AUTOSCAN, bool)                               \
  CORVANE_FAMILY(STUB, AUTHOR, Caption, CAP_CAPTION, std::string)                     \
  CORVANE_FAMILY(STUB, G, ClearPage, CAP_CLEARPAGE, (bool, GetClearPage))             \
  CORVANE_FAMILY(HAND, G, CustomDSData, CAP_CUSTOMDSDATA, (bool, SupportsCustomDSData)) \
  CORVANE_FAMILY(HAND, ONLINEPURE, DeviceOnline, CAP_DEVICEONLINE, IsDeviceOnline)        \
  CORVANE_FAMILY(HAND, G, Duplex, CAP_DUPLEX, (TW_UINT16, GetDuplex))                 \
  CORVANE_FAMILY(STUB, E, DuplexEnabled, CAP_DUPLEXENABLED, bool)                     \
  CORVANE_FAMILY(HAND, GPURE, EnableDSUIOnly, CAP_ENABLEDSUIONLY, (bool, SupportsEnableDSUIOnly)) \
  CORVANE_FAMILY(STUB, V, Endorser, CAP_ENDORSER, TW_UINT32)                          \
  CORVANE_FAMILY(STUB, A, ExtendedCaps, CAP_EXTENDEDCAPS, CTWAINArray)                \
  CORVANE_FAMILY(STUB, E, FeederEnabled, CAP_FEEDERENABLED, bool)                     \
  CORVANE_FAMILY(HAND, ONLINE, FeederLoaded, CAP_FEEDERLOADED, IsFeederLoaded)        \
  CORVANE_FAMILY(STUB, G, FeedPage, CAP_FEEDPAGE, (bool, GetFeedPage))                \
  CORVANE_FAMILY(HAND, G, FeederAlignment, CAP_FEEDERALIGNMENT, (TW_UINT16, GetFeederAlignment)) \
  CORVANE_FAMILY(STUB, E, Indicators, CAP_INDICATORS, bool)                           \
  CORVANE_FAMILY(ENUM1, S, JobControl, CAP_JOBCONTROL, TW_UINT16)                     \
  CORVANE_FAMILY(HAND, REWIND, RewindPage, CAP_REWINDPAGE, bool)                      \
  CORVANE_FAMILY(HAND, G, SupportedCaps, CAP_SUPPORTEDCAPS, (CTWAINArray, GetSupportedCaps)) \
  CORVANE_FAMILY(STUB, G, PaperDetectable, CAP_PAPERDETECTABLE, (bool, IsPaperDetectable)) \
  CORVANE_FAMILY(HAND, G, TimeDate, CAP_TIMEDATE, (std::string, GetTimeDate))         \
  CORVANE_FAMILY(HAND, GPURE, UIControllable, CAP_UICONTROLLABLE, (bool, IsUIControllable)) \
  CORVANE_FAMILY(HAND, V, XferCount, CAP_XFERCOUNT, TW_INT16)                         \
  CORVANE_FAMILY(STUB, E, IAutoBright, ICAP_AUTOBRIGHT, bool)                         \
  CORVANE_FAMILY(ENUM2, E, IBitDepth, ICAP_BITDEPTH, TW_UINT16)                       \
  CORVANE_FAMILY(STUB, E, IBitDepthReduction, ICAP_BITDEPTHREDUCTION, TW_UINT16)      \
  CORVANE_FAMILY(ENUM1, S, IBitOrder, ICAP_BITORDER, TW_UINT16)                       \
  CORVANE_FAMILY(STUB, S, IBitOrderCodes, ICAP_BITORDERCODES, TW_UINT16)              \
  CORVANE_FAMILY(STUB, R, IBrightness, ICAP_BRIGHTNESS, float)                        \
  CORVANE_FAMILY(STUB, V, ICCITTKFactor, ICAP_CCITTKFACTOR, TW_UINT16)                \
  CORVANE_FAMILY(ENUM2, E, ICompression, ICAP_COMPRESSION, TW_UINT16)                 \
  CORVANE_FAMILY(STUB, R, IContrast, ICAP_CONTRAST, float)                            \
  CORVANE_FAMILY(STUB, A, ICustHalftone, ICAP_CUSTHALFTONE, CTWAINArray)              \
  CORVANE_FAMILY(STUB, R, IExposureTime, ICAP_EXPOSURETIME, float)                    \
  CORVANE_FAMILY(HAND, E, IExtImageInfo, ICAP_EXTIMAGEINFO, bool)                     \
  CORVANE_FAMILY(STUB, FILTER, IFilter, ICAP_FILTER, TW_UINT16)                       \
  CORVANE_FAMILY(STUB, E, IFlashUsed, ICAP_FLASHUSED, bool)                           \
  CORVANE_FAMILY(HAND, FRAMES, IFrames, ICAP_FRAMES, TW_FRAME)                        \
  CORVANE_FAMILY(STUB, V, IGamma, ICAP_GAMMA, float)                                  \
  CORVANE_FAMILY(STUB, HALFTONES, IHalftones, ICAP_HALFTONES, std::string)            \
  CORVANE_FAMILY(STUB, R, IHighlight, ICAP_HIGHLIGHT, float)                          \
  CORVANE_FAMILY(ENUM2, E, IImageFileFormat, ICAP_IMAGEFILEFORMAT, TW_UINT16)         \
  CORVANE_FAMILY(STUB, E, IJPEGPixelType, ICAP_JPEGPIXELTYPE, TW_UINT16)              \
  CORVANE_FAMILY(STUB, E, ILampState, ICAP_LAMPSTATE, bool)                           \
  CORVANE_FAMILY(STUB, S, ILightPath, ICAP_LIGHTPATH, TW_UINT16)                      \
  CORVANE_FAMILY(STUB, E, ILightSource, ICAP_LIGHTSOURCE, TW_UINT16)                  \
  CORVANE_FAMILY(HAND, V, IMaxFrames, ICAP_MAXFRAMES, TW_UINT16)                      \
  CORVANE_FAMILY(HAND, G, IMinimumHeight, ICAP_MINIMUMHEIGHT, (float, GetIMinimumHeight)) \
  CORVANE_FAMILY(HAND, G, IMinimumWidth, ICAP_MINIMUMWIDTH, (float, GetIMinimumWidth)) \
  CORVANE_FAMILY(ENUM2, E, IOrientation, ICAP_ORIENTATION, TW_UINT16)                 \
  CORVANE_FAMILY(HAND, G, IPhysicalHeight, ICAP_PHYSICALHEIGHT, (float, GetIPhysicalHeight)) \
  CORVANE_FAMILY(HAND, G, IPhysicalWidth, ICAP_PHYSICALWIDTH, (float, GetIPhysicalWidth)) \
  CORVANE_FAMILY(ENUM1, S, IPixelFlavor, ICAP_PIXELFLAVOR, TW_UINT16)                 \
  CORVANE_FAMILY(STUB, S, IPixelFlavorCodes, ICAP_PIXELFLAVORCODES, TW_UINT16)        \
  CORVANE_FAMILY(ENUM2, E, IPixelType, ICAP_PIXELTYPE, TW_UINT16)                     \
  CORVANE_FAMILY(ENUM2, E, IPlanarChunky, ICAP_PLANARCHUNKY, TW_UINT16)               \
  CORVANE_FAMILY(STUB, S, IRotation, ICAP_ROTATION, float)                            \
  CORVANE_FAMILY(STUB, R, IShadow, ICAP_SHADOW, float)                                \
  CORVANE_FAMILY(HAND, E, ISupportedSizes, ICAP_SUPPORTEDSIZES, TW_UINT16)            \
  CORVANE_FAMILY(STUB, R, IThreshold, ICAP_THRESHOLD, float)                          \
  CORVANE_FAMILY(STUB, E, ITile, ICAP_TILES, bool)                                    \
  CORVANE_FAMILY(STUB, S, ITimeFill, ICAP_TIMEFILL, TW_UINT16)                        \
  CORVANE_FAMILY(STUB, E, IUndefinedImageSize, ICAP_UNDEFINEDIMAGESIZE, bool)         \
  CORVANE_FAMILY(ENUM2, E, IUnits, ICAP_UNITS, TW_UINT16)                             \
  CORVANE_FAMILY(ENUM2, E, IXferMech, ICAP_XFERMECH, TW_UINT16)                       \
  CORVANE_FAMILY(STUB, G, IXNativeResolution, ICAP_XNATIVERESOLUTION, (float, GetIXNativeResolution)) \
  CORVANE_FAMILY(HAND, RES, IXResolution, ICAP_XRESOLUTION, float)                    \
  CORVANE_FAMILY(STUB, R, IXScaling, ICAP_XSCALING, float)                            \
  CORVANE_FAMILY(STUB, G, IYNativeResolution, ICAP_YNATIVERESOLUTION, (float, GetIYNativeResolution)) \
  CORVANE_FAMILY(HAND, RES, IYResolution, ICAP_YRESOLUTION, float)                    \
  CORVANE_FAMILY(STUB, R, IYScaling, ICAP_YSCALING, float)                            \
  CORVANE_FAMILY(STUB, G, SerialNumber, CAP_SERIALNUMBER, (std::string, GetSerialNumber)) \
  CORVANE_FAMILY(ENUM2, E, TIFFMultipage, CAP_TIFFMULTIPAGE, bool)                    \
  CORVANE_FAMILY(ENUM2, E, IAutomaticDeskew, ICAP_AUTOMATICDESKEW, bool)              \
  CORVANE_FAMILY(HAND, R, MaxBatchBuffers, CAP_MAXBATCHBUFFERS, TW_UINT32)            \
  CORVANE_FAMILY(ENUM2, E, IBarCodeDetectionEnabled, ICAP_BARCODEDETECTIONENABLED, bool) \
  CORVANE_FAMILY(STUB, R, IBarCodeMaxRetries, ICAP_BARCODEMAXRETRIES, TW_UINT32)      \
  CORVANE_FAMILY(STUB, R, IBarCodeMaxSearchPriorities, ICAP_BARCODEMAXSEARCHPRIORITIES, TW_UINT32) \
  CORVANE_FAMILY(ENUM2, E, IBarCodeSearchMode, ICAP_BARCODESEARCHMODE, TW_UINT16)     \
  CORVANE_FAMILY(HAND, A, IBarCodeSearchPriorities, ICAP_BARCODESEARCHPRIORITIES, CTWAINArray) \
  CORVANE_FAMILY(STUB, R, IBarCodeTimeout, ICAP_BARCODETIMEOUT, TW_UINT32)            \
  CORVANE_FAMILY(HAND, G, ISupportedBarCodeTypes, ICAP_SUPPORTEDBARCODETYPES, (CTWAINArray, GetISupportedBarCodeTypes)) \
  CORVANE_FAMILY(ENUM2, E, IPatchCodeDetectionEnabled, ICAP_PATCHCODEDETECTIONENABLED, bool) \
  CORVANE_FAMILY(STUB, R, IPatchCodeMaxRetries, ICAP_PATCHCODEMAXRETRIES, TW_UINT32)  \
  CORVANE_FAMILY(STUB, R, IPatchCodeMaxSearchPriorities, ICAP_PATCHCODEMAXSEARCHPRIORITIES, TW_UINT32) \
  CORVANE_FAMILY(ENUM2, E, IPatchCodeSearchMode, ICAP_PATCHCODESEARCHMODE, TW_UINT16) \
  CORVANE_FAMILY(HAND, A, IPatchCodeSearchPriorities, ICAP_PATCHCODESEARCHPRIORITIES, CTWAINArray) \
  CORVANE_FAMILY(STUB, R, IPatchCodeTimeout, ICAP_PATCHCODETIMEOUT, TW_UINT32)        \
  CORVANE_FAMILY(HAND, G, ISupportedPatchCodeTypes, ICAP_SUPPORTEDPATCHCODETYPES, (CTWAINArray, GetISupportedPatchCodeTypes)) \
  CORVANE_FAMILY(ENUM2, E, Printer, CAP_PRINTER, TW_UINT16)                           \
  CORVANE_FAMILY(ENUM2, E, PrinterEnabled, CAP_PRINTERENABLED, bool)                  \
  CORVANE_FAMILY(HAND, V, PrinterIndex, CAP_PRINTERINDEX, TW_UINT32)                  \
  CORVANE_FAMILY(ENUM2, E, PrinterMode, CAP_PRINTERMODE, TW_UINT16)                   \
  CORVANE_FAMILY(HAND, PSTRING, PrinterString, CAP_PRINTERSTRING, std::string)        \
  CORVANE_FAMILY(HAND, V, PrinterSuffix, CAP_PRINTERSUFFIX, std::string)              \
  CORVANE_FAMILY(STUB, JPEGQ, IJPEGQuality, ICAP_JPEGQUALITY, TW_INT16)               \
  CORVANE_FAMILY(STUB, E, CameraSide, CAP_CAMERASIDE, TW_UINT16)                      \
  CORVANE_FAMILY(STUB, E, Segmented, CAP_SEGMENTED, TW_UINT16)                        \
  CORVANE_FAMILY(STUB, E, CameraEnabled, CAP_CAMERAENABLED, bool)                     \
  CORVANE_FAMILY(STUB, A, CameraOrder, CAP_CAMERAORDER, CTWAINArray)                  \
  CORVANE_FAMILY(STUB, E, MICREnabled, CAP_MICRENABLED, bool)                         \
  CORVANE_FAMILY(STUB, E, FeederPrep, CAP_FEEDERPREP, bool)                           \
  CORVANE_FAMILY(STUB, A, FeederPocket, CAP_FEEDERPOCKET, CTWAINArray)                \
  CORVANE_FAMILY(STUB, S, IFeederType, ICAP_FEEDERTYPE, TW_UINT16)                    \
  CORVANE_FAMILY(STUB, S, ICCProfile, ICAP_ICCPROFILE, TW_UINT16)                     \
  CORVANE_FAMILY(STUB, AUTOSIZE, IAutoSize, ICAP_AUTOSIZE, CTWAINEnumeration)         \
  CORVANE_FAMILY(STUB, E, OverScan, ICAP_OVERSCAN, TW_UINT16)                         \
  CORVANE_FAMILY(HAND, DATASET, IImageDataSet, ICAP_IMAGEDATASET, TW_UINT32)          \
  CORVANE_FAMILY(ENUM2, E, IAutomaticBorderDetection, ICAP_AUTOMATICBORDERDETECTION, bool) \
  CORVANE_FAMILY(ENUM2, E, ThumbnailsEnabled, CAP_THUMBNAILSENABLED, bool)

// The framework's own capability: multi-page TIFF output.
constexpr TW_UINT16 CAP_TIFFMULTIPAGE = CAP_CUSTOMBASE + 0x65;

// The member lists of the working enumeration families.
#define CORVANE_DECLARE_LISTS(Kind, Shape, X, Id, Type) CORVANE_LISTS_##Kind(X)
#define CORVANE_LISTS_STUB(X)
#define CORVANE_LISTS_HAND(X)
#define CORVANE_LISTS_ENUM2(X)          \
  CTWAINEnumeration& Current##X##List(); \
  CTWAINEnumeration& Default##X##List();
#define CORVANE_LISTS_ENUM1(X) CTWAINEnumeration& X##List();

// ---- declarations per shape ------------------------------------------------------------------
#define CORVANE_UNPAREN(...) __VA_ARGS__
#define CORVANE_APPLY(M, ...) M(__VA_ARGS__)
#define CORVANE_DECLARE_FAMILY(Kind, Shape, X, Id, Type) CORVANE_DECLARE_##Shape(X, Type)

#define CORVANE_DECLARE_E(X, T)                            \
  virtual CTWAINContainer GetAvailable##X();               \
  virtual T GetCurrent##X();                               \
  virtual T GetDefault##X();                               \
  virtual void Set##X(const CTWAINEnumeration& value);     \
  virtual void Set##X(T value);                            \
  virtual T Reset##X();                                    \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_S(X, T)                            \
  virtual CTWAINContainer GetAvailable##X();               \
  virtual T GetCurrent##X();                               \
  virtual T GetDefault##X();                               \
  virtual void Set##X(T value);                            \
  virtual T Reset##X();                                    \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_V(X, T)                            \
  virtual T GetCurrent##X();                               \
  virtual T GetDefault##X();                               \
  virtual void Set##X(T value);                            \
  virtual T Reset##X();                                    \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_R(X, T)                            \
  virtual CTWAINContainer GetAvailable##X();               \
  virtual T GetCurrent##X();                               \
  virtual T GetDefault##X();                               \
  virtual void Set##X(const CTWAINRange& value);           \
  virtual void Set##X(const CTWAINEnumeration& value);     \
  virtual void Set##X(T value);                            \
  virtual T Reset##X();                                    \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_RES(X, T)                          \
  virtual CTWAINContainer GetAvailable##X();               \
  virtual T GetCurrent##X();                               \
  virtual T GetCurrent##X##DPI();                          \
  virtual T GetDefault##X();                               \
  virtual void Set##X(const CTWAINRange& value);           \
  virtual void Set##X(const CTWAINEnumeration& value);     \
  virtual void Set##X(T value);                            \
  virtual T Reset##X();                                    \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_A(X, T)                            \
  virtual CTWAINArray GetAvailable##X();                   \
  virtual CTWAINArray GetCurrent##X();                     \
  virtual CTWAINArray GetDefault##X();                     \
  virtual void Set##X(const CTWAINArray& value);           \
  virtual CTWAINArray Reset##X();                          \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_G_(X, T, Getter)                   \
  virtual T Getter();                                      \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_G(X, TG) CORVANE_APPLY(CORVANE_DECLARE_G_, X, CORVANE_UNPAREN TG)
#define CORVANE_DECLARE_GPURE_(X, T, Getter)               \
  virtual T Getter() = 0;                                  \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_GPURE(X, TG) CORVANE_APPLY(CORVANE_DECLARE_GPURE_, X, CORVANE_UNPAREN TG)
#define CORVANE_DECLARE_ONLINEPURE(X, Getter)              \
  virtual CTWAINContainer GetAvailable##X();               \
  virtual bool Getter() = 0;                               \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_AUTHOR(X, T)                       \
  virtual T Get##X();                                      \
  virtual void Set##X(T value);                            \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_ONLINE(X, Getter)                  \
  virtual CTWAINContainer GetAvailable##X();               \
  virtual bool Getter();                                   \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_REWIND(X, T)                       \
  virtual void Set##X(T value);                            \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_FILTER(X, T)                       \
  virtual CTWAINContainer GetAvailable##X();               \
  virtual CTWAINContainer GetCurrent##X();                 \
  virtual CTWAINContainer GetDefault##X();                 \
  virtual void Set##X(const CTWAINArray& value);           \
  virtual void Set##X(T value);                            \
  virtual CTWAINContainer Reset##X();                      \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_FRAMES(X, T)                       \
  virtual CTWAINContainer GetAvailableIFrames();           \
  virtual T GetCurrentIFrame();                            \
  virtual T GetDefaultIFrame();                            \
  virtual void SetIFrames(const CTWAINEnumeration& value); \
  virtual void SetIFrames(const T& value);                 \
  virtual T ResetIFrames();                                \
  virtual TW_UINT32 QuerySupportIFrames();
#define CORVANE_DECLARE_HALFTONES(X, T)                    \
  virtual CTWAINContainer GetAvailable##X();               \
  virtual T GetCurrent##X();                               \
  virtual T GetDefault##X();                               \
  virtual void Set##X(const CTWAINEnumeration& value);     \
  virtual void Set##X(const CTWAINArray& value);           \
  virtual void Set##X(T value);                            \
  virtual T Reset##X();                                    \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_JPEGQ(X, T)                        \
  virtual CTWAINContainer GetAvailable##X();               \
  virtual T GetCurrent##X();                               \
  virtual T GetDefault##X();                               \
  virtual void Set##X(const CTWAINRange& value);           \
  virtual void Set##X(T value);                            \
  virtual T Reset##X();                                    \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_DATASET(X, T)                      \
  virtual void GetAvailable##X(T& count, CTWAINArray& list); \
  virtual CTWAINContainer GetCurrent##X();                 \
  virtual T GetDefault##X();                               \
  virtual void Set##X(const CTWAINRange& value);           \
  virtual void Set##X(const CTWAINArray& value);           \
  virtual void Set##X(T value);                            \
  virtual T Reset##X();                                    \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_AUTOSIZE(X, T)                     \
  virtual T GetAvailable##X();                             \
  virtual T GetCurrent##X();                               \
  virtual T GetDefault##X();                               \
  virtual void Set##X(const CTWAINEnumeration& value);     \
  virtual T Reset##X();                                    \
  virtual TW_UINT32 QuerySupport##X();
#define CORVANE_DECLARE_PSTRING(X, T)                      \
  virtual CTWAINEnumeration GetAvailable##X();             \
  virtual CTWAINEnumeration GetCurrent##X();               \
  virtual CTWAINEnumeration GetDefault##X();               \
  virtual void Set##X(const CTWAINEnumeration& value);     \
  virtual void Set##X(T value);                            \
  virtual CTWAINEnumeration Reset##X();                    \
  virtual TW_UINT32 QuerySupport##X();
