// The capability table of the dispatchers: every capability id the framework knows, with the
// dispatch group that says how each message reaches its family. One row per capability:
//   CORVANE_CAP_ROW(Group, X, CapabilityId, Extra)
// Extra is the item type of scalar answers where the group needs one.
#pragma once

#define CORVANE_CAPABILITY_TABLE(CORVANE_CAP_ROW)                                    \
  /* 16-bit choices */                                                             \
  CORVANE_CAP_ROW(CHOICE16, ICompression, ICAP_COMPRESSION, TWTY_UINT16)            \
  CORVANE_CAP_ROW(CHOICE16, IPixelType, ICAP_PIXELTYPE, TWTY_UINT16)                \
  CORVANE_CAP_ROW(CHOICE16, IUnits, ICAP_UNITS, TWTY_UINT16)                        \
  CORVANE_CAP_ROW(CHOICE16, IXferMech, ICAP_XFERMECH, TWTY_UINT16)                  \
  CORVANE_CAP_ROW(CHOICE16, IImageFileFormat, ICAP_IMAGEFILEFORMAT, TWTY_UINT16)    \
  CORVANE_CAP_ROW(CHOICE16, ILightSource, ICAP_LIGHTSOURCE, TWTY_UINT16)            \
  CORVANE_CAP_ROW(CHOICE16, IOrientation, ICAP_ORIENTATION, TWTY_UINT16)            \
  CORVANE_CAP_ROW(CHOICE16, IPlanarChunky, ICAP_PLANARCHUNKY, TWTY_UINT16)          \
  CORVANE_CAP_ROW(CHOICE16, ISupportedSizes, ICAP_SUPPORTEDSIZES, TWTY_UINT16)      \
  CORVANE_CAP_ROW(CHOICE16, IJPEGPixelType, ICAP_JPEGPIXELTYPE, TWTY_UINT16)        \
  CORVANE_CAP_ROW(CHOICE16, IBitDepth, ICAP_BITDEPTH, TWTY_UINT16)                  \
  CORVANE_CAP_ROW(CHOICE16, IBitDepthReduction, ICAP_BITDEPTHREDUCTION, TWTY_UINT16) \
  CORVANE_CAP_ROW(CHOICE16, OverScan, ICAP_OVERSCAN, TWTY_UINT16)                   \
  CORVANE_CAP_ROW(CHOICE16, IBarCodeSearchMode, ICAP_BARCODESEARCHMODE, TWTY_UINT16) \
  CORVANE_CAP_ROW(CHOICE16, IPatchCodeSearchMode, ICAP_PATCHCODESEARCHMODE, TWTY_UINT16) \
  CORVANE_CAP_ROW(CHOICE16, Printer, CAP_PRINTER, TWTY_UINT16)                      \
  CORVANE_CAP_ROW(CHOICE16, PrinterMode, CAP_PRINTERMODE, TWTY_UINT16)              \
  CORVANE_CAP_ROW(CHOICE16, CameraSide, CAP_CAMERASIDE, TWTY_UINT16)                \
  CORVANE_CAP_ROW(CHOICE16, Segmented, CAP_SEGMENTED, TWTY_UINT16)                  \
  /* 16-bit choice, value only */                                                  \
  CORVANE_CAP_ROW(FLAVOR, IPixelFlavor, ICAP_PIXELFLAVOR, TWTY_UINT16)              \
  /* truth values whose MSG_GET depends on the protocol version */                  \
  CORVANE_CAP_ROW(BOOLV, FeederEnabled, CAP_FEEDERENABLED, TWTY_BOOL)               \
  CORVANE_CAP_ROW(BOOLV, AutoFeed, CAP_AUTOFEED, TWTY_BOOL)                         \
  CORVANE_CAP_ROW(BOOLV, Indicators, CAP_INDICATORS, TWTY_BOOL)                     \
  CORVANE_CAP_ROW(BOOLV, AutoScan, CAP_AUTOSCAN, TWTY_BOOL)                         \
  CORVANE_CAP_ROW(BOOLV, ThumbnailsEnabled, CAP_THUMBNAILSENABLED, TWTY_BOOL)       \
  CORVANE_CAP_ROW(BOOLV, DuplexEnabled, CAP_DUPLEXENABLED, TWTY_BOOL)               \
  CORVANE_CAP_ROW(BOOLV, PrinterEnabled, CAP_PRINTERENABLED, TWTY_BOOL)             \
  CORVANE_CAP_ROW(BOOLV, CameraEnabled, CAP_CAMERAENABLED, TWTY_BOOL)               \
  CORVANE_CAP_ROW(BOOLV, IAutoBright, ICAP_AUTOBRIGHT, TWTY_BOOL)                   \
  CORVANE_CAP_ROW(BOOLV, IFlashUsed, ICAP_FLASHUSED, TWTY_BOOL)                     \
  CORVANE_CAP_ROW(BOOLV, ITile, ICAP_TILES, TWTY_BOOL)                              \
  CORVANE_CAP_ROW(BOOLV, IUndefinedImageSize, ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL)   \
  CORVANE_CAP_ROW(BOOLV, IExtImageInfo, ICAP_EXTIMAGEINFO, TWTY_BOOL)               \
  CORVANE_CAP_ROW(BOOLV, IBarCodeDetectionEnabled, ICAP_BARCODEDETECTIONENABLED, TWTY_BOOL) \
  CORVANE_CAP_ROW(BOOLV, IPatchCodeDetectionEnabled, ICAP_PATCHCODEDETECTIONENABLED, TWTY_BOOL) \
  CORVANE_CAP_ROW(BOOLV, IAutomaticBorderDetection, ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL) \
  CORVANE_CAP_ROW(BOOLV, IAutomaticDeskew, ICAP_AUTOMATICDESKEW, TWTY_BOOL)         \
  CORVANE_CAP_ROW(BOOLV, TIFFMultipage, CAP_TIFFMULTIPAGE, TWTY_BOOL)               \
  CORVANE_CAP_ROW(ONLINEV, FeederLoaded, CAP_FEEDERLOADED, IsFeederLoaded)          \
  /* truth values */                                                                \
  CORVANE_CAP_ROW(BOOL, MICREnabled, CAP_MICRENABLED, TWTY_BOOL)                    \
  CORVANE_CAP_ROW(BOOL, FeederPrep, CAP_FEEDERPREP, TWTY_BOOL)                      \
  CORVANE_CAP_ROW(BOOL, ILampState, ICAP_LAMPSTATE, TWTY_BOOL)                      \
  CORVANE_CAP_ROW(ONLINE, DeviceOnline, CAP_DEVICEONLINE, IsDeviceOnline)           \
  /* truth values with one getter */                                                \
  CORVANE_CAP_ROW(BOOLGETTER, PaperDetectable, CAP_PAPERDETECTABLE, IsPaperDetectable) \
  CORVANE_CAP_ROW(BOOLGETTER, UIControllable, CAP_UICONTROLLABLE, IsUIControllable) \
  CORVANE_CAP_ROW(BOOLGETTER, EnableDSUIOnly, CAP_ENABLEDSUIONLY, SupportsEnableDSUIOnly) \
  CORVANE_CAP_ROW(BOOLGETTER_NORESET, CustomDSData, CAP_CUSTOMDSDATA, SupportsCustomDSData) \
  /* fixed-point values with ranges */                                              \
  CORVANE_CAP_ROW(RANGED, IBrightness, ICAP_BRIGHTNESS, TWTY_FIX32)                 \
  CORVANE_CAP_ROW(RANGED, IContrast, ICAP_CONTRAST, TWTY_FIX32)                     \
  CORVANE_CAP_ROW(RANGED, IExposureTime, ICAP_EXPOSURETIME, TWTY_FIX32)             \
  CORVANE_CAP_ROW(RANGED, IHighlight, ICAP_HIGHLIGHT, TWTY_FIX32)                   \
  CORVANE_CAP_ROW(RANGED, IShadow, ICAP_SHADOW, TWTY_FIX32)                         \
  CORVANE_CAP_ROW(RANGED, IThreshold, ICAP_THRESHOLD, TWTY_FIX32)                   \
  CORVANE_CAP_ROW(RANGED, IXScaling, ICAP_XSCALING, TWTY_FIX32)                     \
  CORVANE_CAP_ROW(RANGED, IYScaling, ICAP_YSCALING, TWTY_FIX32)                     \
  CORVANE_CAP_ROW(RANGED, IXResolution, ICAP_XRESOLUTION, TWTY_FIX32)               \
  CORVANE_CAP_ROW(RANGED, IYResolution, ICAP_YRESOLUTION, TWTY_FIX32)               \
  /* 32-bit values with ranges */                                                   \
  CORVANE_CAP_ROW(RANGED, MaxBatchBuffers, CAP_MAXBATCHBUFFERS, TWTY_UINT32)        \
  CORVANE_CAP_ROW(RANGED, IBarCodeMaxSearchPriorities, ICAP_BARCODEMAXSEARCHPRIORITIES, TWTY_UINT32) \
  CORVANE_CAP_ROW(RANGED, IBarCodeMaxRetries, ICAP_BARCODEMAXRETRIES, TWTY_UINT32)  \
  CORVANE_CAP_ROW(RANGED, IBarCodeTimeout, ICAP_BARCODETIMEOUT, TWTY_UINT32)        \
  CORVANE_CAP_ROW(RANGED, IPatchCodeMaxSearchPriorities, ICAP_PATCHCODEMAXSEARCHPRIORITIES, TWTY_UINT32) \
  CORVANE_CAP_ROW(RANGED, IPatchCodeMaxRetries, ICAP_PATCHCODEMAXRETRIES, TWTY_UINT32) \
  CORVANE_CAP_ROW(RANGED, IPatchCodeTimeout, ICAP_PATCHCODETIMEOUT, TWTY_UINT32)    \
  /* single values with a choice list */                                            \
  CORVANE_CAP_ROW(SINGLE, JobControl, CAP_JOBCONTROL, TWTY_UINT16)                  \
  CORVANE_CAP_ROW(SINGLE, IBitOrder, ICAP_BITORDER, TWTY_UINT16)                    \
  CORVANE_CAP_ROW(SINGLE, ILightPath, ICAP_LIGHTPATH, TWTY_UINT16)                  \
  CORVANE_CAP_ROW(SINGLE, IBitOrderCodes, ICAP_BITORDERCODES, TWTY_UINT16)          \
  CORVANE_CAP_ROW(SINGLE, IPixelFlavorCodes, ICAP_PIXELFLAVORCODES, TWTY_UINT16)    \
  CORVANE_CAP_ROW(SINGLE, ITimeFill, ICAP_TIMEFILL, TWTY_UINT16)                    \
  CORVANE_CAP_ROW(SINGLE, IRotation, ICAP_ROTATION, TWTY_FIX32)                     \
  /* scalars */                                                                     \
  CORVANE_CAP_ROW(SCALAR, XferCount, CAP_XFERCOUNT, TWTY_INT16)                     \
  CORVANE_CAP_ROW(SCALAR1, Author, CAP_AUTHOR, TWTY_STR128)                         \
  CORVANE_CAP_ROW(SCALAR1, Caption, CAP_CAPTION, TWTY_STR255)                       \
  CORVANE_CAP_ROW(SCALAR, Endorser, CAP_ENDORSER, TWTY_UINT32)                      \
  CORVANE_CAP_ROW(SCALAR, PrinterIndex, CAP_PRINTERINDEX, TWTY_UINT32)              \
  CORVANE_CAP_ROW(SCALAR, PrinterSuffix, CAP_PRINTERSUFFIX, TWTY_STR255)            \
  CORVANE_CAP_ROW(SCALAR, IGamma, ICAP_GAMMA, TWTY_FIX32)                           \
  CORVANE_CAP_ROW(SCALAR, IMaxFrames, ICAP_MAXFRAMES, TWTY_UINT16)                  \
  CORVANE_CAP_ROW(SCALAR, ICCITTKFactor, ICAP_CCITTKFACTOR, TWTY_UINT16)            \
  /* read-only scalars: (item type, getter) */                                      \
  CORVANE_CAP_ROW(ROSCALAR, TimeDate, CAP_TIMEDATE, (TWTY_STR32, GetTimeDate))      \
  CORVANE_CAP_ROW(ROSCALAR, Duplex, CAP_DUPLEX, (TWTY_UINT16, GetDuplex))           \
  CORVANE_CAP_ROW(ROSCALAR_NORESET, SerialNumber, CAP_SERIALNUMBER, (TWTY_STR255, GetSerialNumber)) \
  CORVANE_CAP_ROW(ROSCALAR_NORESET, FeederAlignment, CAP_FEEDERALIGNMENT, (TWTY_UINT16, GetFeederAlignment)) \
  CORVANE_CAP_ROW(ROSCALAR, IPhysicalWidth, ICAP_PHYSICALWIDTH, (TWTY_FIX32, GetIPhysicalWidth)) \
  CORVANE_CAP_ROW(ROSCALAR, IPhysicalHeight, ICAP_PHYSICALHEIGHT, (TWTY_FIX32, GetIPhysicalHeight)) \
  CORVANE_CAP_ROW(ROSCALAR, IXNativeResolution, ICAP_XNATIVERESOLUTION, (TWTY_FIX32, GetIXNativeResolution)) \
  CORVANE_CAP_ROW(ROSCALAR, IYNativeResolution, ICAP_YNATIVERESOLUTION, (TWTY_FIX32, GetIYNativeResolution)) \
  CORVANE_CAP_ROW(ROSCALAR, IMinimumHeight, ICAP_MINIMUMHEIGHT, (TWTY_FIX32, GetIMinimumHeight)) \
  CORVANE_CAP_ROW(ROSCALAR, IMinimumWidth, ICAP_MINIMUMWIDTH, (TWTY_FIX32, GetIMinimumWidth)) \
  /* lists */                                                                       \
  CORVANE_CAP_ROW(LIST, ExtendedCaps, CAP_EXTENDEDCAPS, 0)                          \
  CORVANE_CAP_ROW(LIST, ICustHalftone, ICAP_CUSTHALFTONE, 0)                        \
  CORVANE_CAP_ROW(LIST, IBarCodeSearchPriorities, ICAP_BARCODESEARCHPRIORITIES, 0)  \
  CORVANE_CAP_ROW(LIST, IPatchCodeSearchPriorities, ICAP_PATCHCODESEARCHPRIORITIES, 0) \
  CORVANE_CAP_ROW(ARRAYLIST, CameraOrder, CAP_CAMERAORDER, 0)                       \
  CORVANE_CAP_ROW(ARRAYLIST, FeederPocket, CAP_FEEDERPOCKET, 0)                     \
  CORVANE_CAP_ROW(ROLIST, SupportedCaps, CAP_SUPPORTEDCAPS, GetSupportedCaps)       \
  CORVANE_CAP_ROW(ROLIST_NORESET, ISupportedBarCodeTypes, ICAP_SUPPORTEDBARCODETYPES, GetISupportedBarCodeTypes) \
  CORVANE_CAP_ROW(ROLIST, ISupportedPatchCodeTypes, ICAP_SUPPORTEDPATCHCODETYPES, GetISupportedPatchCodeTypes) \
  /* the capabilities dispatched one of a kind */                                   \
  CORVANE_CAP_ROW(FRAMES, IFrames, ICAP_FRAMES, TWTY_FRAME)                         \
  CORVANE_CAP_ROW(FILTER, IFilter, ICAP_FILTER, TWTY_UINT16)                        \
  CORVANE_CAP_ROW(HALFTONES, IHalftones, ICAP_HALFTONES, TWTY_STR32)                \
  CORVANE_CAP_ROW(JPEGQ, IJPEGQuality, ICAP_JPEGQUALITY, TWTY_INT16)                \
  CORVANE_CAP_ROW(ONESET, IFeederType, ICAP_FEEDERTYPE, TWTY_UINT16)                \
  CORVANE_CAP_ROW(ONESET, ICCProfile, ICAP_ICCPROFILE, TWTY_UINT16)                 \
  CORVANE_CAP_ROW(AUTOSIZE, IAutoSize, ICAP_AUTOSIZE, 0)                            \
  CORVANE_CAP_ROW(PSTRING, PrinterString, CAP_PRINTERSTRING, TWTY_STR255)           \
  CORVANE_CAP_ROW(DATASET, IImageDataSet, ICAP_IMAGEDATASET, TWTY_UINT32)           \
  CORVANE_CAP_ROW(REWIND, RewindPage, CAP_REWINDPAGE, 0)                            \
  CORVANE_CAP_ROW(PAGEACTION, ClearPage, CAP_CLEARPAGE, GetClearPage)               \
  CORVANE_CAP_ROW(PAGEACTION, FeedPage, CAP_FEEDPAGE, GetFeedPage)                  \
  CORVANE_CAP_ROW(SUPPORTEDCAPSEXT, SupportedCapsExt, CAP_SUPPORTEDCAPSEXT, 0)
