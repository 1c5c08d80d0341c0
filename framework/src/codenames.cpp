// Names of TWAIN codes: return and condition codes, triplets, capabilities and a few value sets,
// for the trace log and the exception messages. A string resource of the module wins over the
// built-in table.
#include <cstring>

#include "DataSource/CorvaneTrace.h"
#include "win32/modules.h"

namespace {

struct CodeName {
  TW_UINT32 id;
  const char* text;
};

// Each id is a group base plus a TWAIN value; the table ends with an id 0 row without text.
const CodeName kCodeNames[] = {
    // Return codes
    {0x1000, "TWAIN success."},
    {0x1001, "TWAIN operation failed."},
    {0x1002, "Partially successful TWAIN operation."},
    {0x1003, "TWAIN action cancelled by user."},
    {0x1004, "TWAIN Data Source event."},
    {0x1005, "Not a TWAIN Data Source event."},
    {0x1006, "TWAIN transfer done."},
    {0x1007, "End of TWAIN Data Source list."},
    {0x1008, "Image info not supported."},
    {0x1009, "Image info data not available."},
    {0x14FF, "Unknown TWAIN return code."},
    // TWAIN states
    {0x1501, "Pre Session"},
    {0x1502, "SM Loaded"},
    {0x1503, "SM Open"},
    {0x1504, "DS Open"},
    {0x1505, "DS Enabled"},
    {0x1506, "DS Xfer Ready"},
    {0x1507, "DS Transferring"},
    // Condition codes
    {0x2000, "It worked!"},
    {0x2001, "Failure due to unknown causes."},
    {0x2002, "Not enough memory to perform operation."},
    {0x2003, "No Data Source."},
    {0x2004, "Data Source is connected to the maximum possible applications."},
    {0x2005, "DS or DSM reported error already."},
    {0x2006, "Unknown capability."},
    {0x2009, "Unrecognized operation triplet."},
    {0x200A, "Data parameter out of range."},
    {0x200B, "Command out of expected sequence."},
    {0x200C, "Unknown destination in DSM_Entry."},
    {0x200D, "Capability not supported by source."},
    {0x200E, "Operation not supported by capability."},
    {0x200F, "Capability has dependency on other capability."},
    {0x2010, "File System operation is denied (file is protected)."},
    {0x2011, "Operation failed because file already exists."},
    {0x2012, "File not found."},
    {0x2013, "Operation failed because directory is not empty."},
    {0x2014, "The feeder is jammed."},
    {0x2015, "The feeder detected multiple pages."},
    {0x2016, "Error writing the file (meant for things like disk full conditions)."},
    {0x2017, "The device went offline prior to or during this operation."},
    {0x2018, "Cover or door is open"},
    {0x2019, "Document has damaged corner"},
    {0x201A, "Focusing error during document capture"},
    {0x201B, "Document too light."},
    {0x201C, "Document too dark."},
    {0x2FFF, "Unknown TWAIN condition."},
    // Data groups
    {0x3001, "Control"},
    {0x3002, "Image"},
    {0x3004, "Audio"},
    {0x3FFF, "Unknown DG"},
    // Data argument types
    {0x4000, "Null"},
    {0x4001, "Capability"},
    {0x4002, "Event"},
    {0x4003, "Identity"},
    {0x4004, "Parent"},
    {0x4005, "PendingXfers"},
    {0x4006, "SetupMemXfer"},
    {0x4007, "SetupFileXfer"},
    {0x4008, "Status"},
    {0x4009, "UserInterface"},
    {0x400A, "XferGroup"},
    {0x400B, "TwunkIdentity"},
    {0x400C, "CustomDSData"},
    {0x400D, "DeviceEvent"},
    {0x400E, "FileSystem"},
    {0x400F, "PassThru"},
    {0x4010, "Callback"},
    {0x4101, "ImageInfo"},
    {0x4102, "ImageLayout"},
    {0x4103, "ImageMemXfer"},
    {0x4104, "ImageNativeXfer"},
    {0x4105, "ImageFileXfer"},
    {0x4106, "CIEColor"},
    {0x4107, "GrayResponse"},
    {0x4108, "RGBResponse"},
    {0x4109, "JPEGCompression"},
    {0x410A, "Palette8"},
    {0x410B, "ExtImageInfo"},
    {0x4201, "AudioFileXfer"},
    {0x4202, "AudioInfo"},
    {0x4203, "AudioNativeXfer"},
    {0x4401, "ICCProfile"},
    {0x4402, "ImageMemFileXfer"},
    {0x4FFF, "Unknown DAT"},
    // Messages
    {0x5000, "Null"},
    {0x5001, "Get"},
    {0x5002, "GetCurrent"},
    {0x5003, "GetDefault"},
    {0x5004, "GetFirst"},
    {0x5005, "GetNext"},
    {0x5006, "Set"},
    {0x5007, "Reset"},
    {0x5008, "QuerySupport"},
    {0x5101, "XferReady"},
    {0x5102, "CloseDSReq"},
    {0x5103, "CloseDSOK"},
    {0x5104, "DeviceEvent"},
    {0x5201, "CheckStatus"},
    {0x5301, "OpenDSM"},
    {0x5302, "CloseDSM"},
    {0x5401, "OpenDS"},
    {0x5402, "CloseDS"},
    {0x5403, "UserSelect"},
    {0x5501, "DisableDS"},
    {0x5502, "EnableDS"},
    {0x5503, "EnableDSUIOnly"},
    {0x5601, "ProcessEvent"},
    {0x5701, "EndXfer"},
    {0x5801, "ChangeDirectory"},
    {0x5802, "CreateDirectory"},
    {0x5803, "Delete"},
    {0x5804, "FormatMedia"},
    {0x5805, "GetClose"},
    {0x5806, "GetFirstFile"},
    {0x5807, "GetInfo"},
    {0x5808, "GetNextFile"},
    {0x5809, "Rename"},
    {0x5901, "PassThru"},
    {0x5902, "Registry_Callback"},
    {0x5A01, "ResetAll"},
    {0x5FFF, "Unknown MSG"},
    // General texts
    {0x6000, "Error Initializing TWAIN."},
    {0x6001, "Error Processing TWAIN Messages."},
    {0x6002, "TWAIN Error During Idle."},
    // Capabilities
    {0x7001, "XferCount"},
    {0x7100, "Compression"},
    {0x7101, "PixelType"},
    {0x7102, "Units"},
    {0x7103, "XferMech"},
    {0x8000, "Author"},
    {0x8001, "Caption"},
    {0x8002, "FeederEnabled"},
    {0x8003, "FeederLoaded"},
    {0x8004, "TimeDate"},
    {0x8005, "SupportedCaps"},
    {0x8006, "ExtendedCaps"},
    {0x8007, "AutoFeed"},
    {0x8008, "ClearPage"},
    {0x8009, "FeedPage"},
    {0x800A, "RewindPage"},
    {0x800B, "Indicators"},
    {0x800C, "SupportedCapsExt"},
    {0x800D, "PaperDetectable"},
    {0x800E, "UIControllable"},
    {0x800F, "DeviceOnline"},
    {0x8010, "AutoScan"},
    {0x8011, "ThumbnailsEnabled"},
    {0x8012, "Duplex"},
    {0x8013, "DuplexEnabled"},
    {0x8014, "EnableDSUIOnly"},
    {0x8015, "CustomDSData"},
    {0x8016, "Endorser"},
    {0x8017, "JobControl"},
    {0x8018, "Alarms"},
    {0x8019, "AlarmVolume"},
    {0x801A, "AutomaticCapture"},
    {0x801B, "BeforeFirstCapture"},
    {0x801C, "BetweenCaptures"},
    {0x801D, "ClearBuffers"},
    {0x801E, "MaxBatchBuffers"},
    {0x801F, "DeviceTimeDate"},
    {0x8020, "PowerSupply"},
    {0x8021, "CameraPreviewUI"},
    {0x8022, "DeviceEvent"},
    {0x8024, "SerialNumber"},
    {0x8026, "Printer"},
    {0x8027, "PrinterEnabled"},
    {0x8028, "PrinterIndex"},
    {0x8029, "PrinterMode"},
    {0x802A, "PrinterString"},
    {0x802B, "PrinterSuffix"},
    {0x802C, "Language"},
    {0x802D, "FeederAlignment"},
    {0x802E, "FeederOrder"},
    {0x8030, "ReacquireAllowed"},
    {0x8032, "BatteryMinutes"},
    {0x8033, "BatteryPercentage"},
    {0x8034, "CameraSide"},
    {0x8035, "Segmented"},
    {0x8036, "CameraEnabled"},
    {0x8037, "CameraOrder"},
    {0x8038, "Micrenabled"},
    {0x8039, "FeederPrep"},
    {0x803A, "FeederPocket"},
    {0x8100, "AutoBright"},
    {0x8101, "Brightness"},
    {0x8103, "Contrast"},
    {0x8104, "CustHalfTone"},
    {0x8105, "ExposureTime"},
    {0x8106, "Filter"},
    {0x8107, "FlashUsed"},
    {0x8108, "Gamma"},
    {0x8109, "HalfTones"},
    {0x810A, "Highlight"},
    {0x810C, "ImageFileFormat"},
    {0x810D, "LampState"},
    {0x810E, "LightSource"},
    {0x8110, "Orientation"},
    {0x8111, "PhysicalWidth"},
    {0x8112, "PhysicalHeight"},
    {0x8113, "Shadow"},
    {0x8114, "Frames"},
    {0x8116, "XNativeResolution"},
    {0x8117, "YNativeResolution"},
    {0x8118, "XResolution"},
    {0x8119, "YResolution"},
    {0x811A, "MaxFrames"},
    {0x811B, "Tiles"},
    {0x811C, "BitOrder"},
    {0x811D, "CCITTKFactor"},
    {0x811E, "LightPath"},
    {0x811F, "PixelFlavor"},
    {0x8120, "PlanarChunky"},
    {0x8121, "Rotation"},
    {0x8122, "SupportedSizes"},
    {0x8123, "Threshold"},
    {0x8124, "XScaling"},
    {0x8125, "YScaling"},
    {0x8126, "BitOrderCodes"},
    {0x8127, "PixelFlavorCodes"},
    {0x8128, "JPEGPixelType"},
    {0x812A, "TimeFill"},
    {0x812B, "BitDepth"},
    {0x812C, "BitDepthReduction"},
    {0x812D, "UndefinedImageSize"},
    {0x812E, "ImageDataSet"},
    {0x812F, "ExtImageInfo"},
    {0x8130, "MinimumHeight"},
    {0x8131, "MinimumWidth"},
    {0x8136, "FlipRotation"},
    {0x8137, "BarCodeDetectionEnabled"},
    {0x8138, "SupportedBarCodeTypes"},
    {0x8139, "BarMaxCodeSearchPriorities"},
    {0x813A, "BarCodeSearchPriorities"},
    {0x813B, "BarCodeSearchMode"},
    {0x813C, "BarCodeMaxRetries"},
    {0x813D, "BarCodeTimeout"},
    {0x813E, "ZoomFactor"},
    {0x813F, "PatchCodeDetectionEnabled"},
    {0x8140, "SupportedPatchCodeTypes"},
    {0x8141, "PatchMaxCodeSearchPriorities"},
    {0x8142, "PatchCodeSearchPriorities"},
    {0x8143, "PatchCodeSearchMode"},
    {0x8144, "PatchCodeMaxRetries"},
    {0x8145, "PatchCodeTimeout"},
    {0x8146, "FlashUsed2"},
    {0x8147, "ImageFilter"},
    {0x8148, "NoiseFilter"},
    {0x8149, "OverScan"},
    {0x8150, "AutomaticBorderDetection"},
    {0x8151, "AutomaticDeskew"},
    {0x8152, "AutomaticRotate"},
    {0x8153, "JPEGQuality"},
    {0x8154, "FeederType"},
    {0x8155, "ICCProfile"},
    {0x8156, "AutoSize"},
    {0x8201, "AudioFileFormat"},
    {0x8202, "XferMech"},
    {0x7FFF, "Unknown Capability."},
    // Pixel types
    {0xA000, "Black/White"},
    {0xA001, "Grayscale"},
    {0xA002, "RGB"},
    {0xA003, "Palette"},
    {0xA004, "CMY"},
    {0xA005, "CMYK"},
    {0xA006, "YUV"},
    {0xA007, "YUVK"},
    {0xA008, "CIEXYZ"},
    {0xA00A, "SRGB"},
    {0xA00B, "SCRGB"},
    {0xA010, "Infrared"},
    {0xA0FF, "Unknown Pixel Type."},
    // Supported sizes
    {0xA100, "Custom"},
    {0xA101, "A4 Letter"},
    {0xA102, "B5 Letter"},
    {0xA103, "US Letter"},
    {0xA104, "US Legal"},
    {0xA105, "A5"},
    {0xA106, "B4"},
    {0xA107, "B6"},
    {0xA109, "US Ledger"},
    {0xA10A, "US Executive"},
    {0xA10B, "A3"},
    {0xA10C, "B3"},
    {0xA10D, "A6"},
    {0xA10E, "C4"},
    {0xA10F, "C5"},
    {0xA110, "C6"},
    {0xA111, "4A0"},
    {0xA112, "2A0"},
    {0xA113, "A0"},
    {0xA114, "A1"},
    {0xA115, "A2"},
    {0xA116, "A7"},
    {0xA117, "A8"},
    {0xA118, "A9"},
    {0xA119, "A10"},
    {0xA11A, "ISOB0"},
    {0xA11B, "ISOB1"},
    {0xA11C, "ISOB2"},
    {0xA11D, "ISOB5"},
    {0xA11E, "ISOB7"},
    {0xA11F, "ISOB8"},
    {0xA120, "ISOB9"},
    {0xA121, "ISOB10"},
    {0xA122, "JISB0"},
    {0xA123, "JISB1"},
    {0xA124, "JISB2"},
    {0xA125, "JISB3"},
    {0xA126, "JISB4"},
    {0xA127, "JISB6"},
    {0xA128, "JISB7"},
    {0xA129, "JISB8"},
    {0xA12A, "JISB9"},
    {0xA12B, "JISB10"},
    {0xA12C, "C0"},
    {0xA12D, "C1"},
    {0xA12E, "C2"},
    {0xA12F, "C3"},
    {0xA130, "C7"},
    {0xA131, "C8"},
    {0xA132, "C9"},
    {0xA133, "C10"},
    {0xA134, "US Statement"},
    {0xA135, "Business Card"},
    {0xA1FF, "Unknown Supported Size."},
    // Compressions
    {0xA200, "NONE"},
    {0xA201, "PACKBITS"},
    {0xA202, "GROUP31D"},
    {0xA203, "GROUP31DEOL"},
    {0xA204, "GROUP32D"},
    {0xA205, "GROUP4"},
    {0xA206, "JPEG"},
    {0xA207, "LZW"},
    {0xA208, "JBIG"},
    {0xA209, "PNG"},
    {0xA20A, "RLE4"},
    {0xA20B, "RLE8"},
    {0xA20C, "BITFIELDS"},
    {0xA2FF, "Unknown Compression Type."},
    // Units
    {0xA300, "Inches"},
    {0xA301, "Centimeters"},
    {0xA302, "Picas"},
    {0xA303, "Points"},
    {0xA304, "Twips"},
    {0xA305, "Pixels"},
    {0xA3FF, "Unknown Unit Type"},
    // File formats
    {0xA400, "Tagged Image File Format"},
    {0xA401, "Macintosh PICT"},
    {0xA402, "Windows Bitmap"},
    {0xA403, "X-Windows Bitmap"},
    {0xA404, "JPEG File Interchange Format"},
    {0xA405, "Flash Pix"},
    {0xA406, "Multi-page tiff"},
    {0xA407, "PNG"},
    {0xA408, "SPIFF"},
    {0xA409, "EXIF"},
    {0xA40A, "PDF"},
    {0xA40B, "JP2"},
    {0xA40C, "JPN"},
    {0xA40D, "JPX"},
    {0xA40E, "DEJAVU"},
    {0xA40F, "PDFA"},
    {0xA4FF, "Unkown File Format"},
    // Bar-code types
    {0xA500, "3OF9"},
    {0xA501, "2OF5Interleaved"},
    {0xA502, "2OF5NonInterleaved"},
    {0xA503, "Code93"},
    {0xA504, "Code128"},
    {0xA505, "UCC128"},
    {0xA506, "CodaBar"},
    {0xA507, "UPCA"},
    {0xA508, "UPCE"},
    {0xA509, "EAN8"},
    {0xA50A, "EAN13"},
    {0xA50B, "POSTNET"},
    {0xA50C, "PDF417"},
    {0xA50D, "2OF5Industrial"},
    {0xA50E, "2OF5Matrix"},
    {0xA50F, "2OF5DataLogic"},
    {0xA510, "2OF5IATA"},
    {0xA511, "3OF9FullASCII"},
    {0xA512, "CodaBarWithStartStop"},
    {0xA513, "MaxiCode"},
    {0xA5FF, "Unknown Barcode Type"},
    // Patch codes
    {0xA600, "Patch 1"},
    {0xA601, "Patch 2"},
    {0xA602, "Patch 3"},
    {0xA603, "Patch 4"},
    {0xA604, "Patch 6"},
    {0xA605, "Patch T"},
    {0xA6FF, "Unknown Patchcode Type"},
    // Orientations
    {0xA700, "0 degrees"},
    {0xA701, "90 degrees"},
    {0xA702, "180 degrees"},
    {0xA703, "270 degrees"},
    {0xA7FF, "Unknown Image Orientation"},
    {0, nullptr},
};

}  // namespace
std::string LoadTWAINString(HMODULE module, TW_UINT32 id) {
  if (module != nullptr) {
    char buffer[256] = {};
    int n = LoadStringA(module, id, buffer, sizeof(buffer));
    if (n > 0) return std::string(buffer, static_cast<size_t>(n));
  }
  for (const CodeName* row = kCodeNames; row->text != nullptr; ++row)
    if (row->id == id) return row->text;
  return "String not found";
}

std::string GetReturnCodeText(HMODULE module, TW_UINT32 returnCode) {
  return LoadTWAINString(module, 0x1000 + returnCode);
}
std::string GetConditionCodeText(HMODULE module, TW_UINT32 conditionCode) {
  return LoadTWAINString(module, 0x2000 + conditionCode);
}
std::string GetDGText(HMODULE module, TW_UINT32 dg) { return LoadTWAINString(module, 0x3000 + (dg & 0xFFFF)); }
std::string GetDATText(HMODULE module, TW_UINT32 dat) { return LoadTWAINString(module, 0x4000 + dat); }
std::string GetMSGText(HMODULE module, TW_UINT32 msg) { return LoadTWAINString(module, 0x5000 + msg); }
std::string GetCapabilityText(HMODULE module, TW_UINT32 capability) {
  return LoadTWAINString(module, 0x7000 + capability);
}
std::string GetPixelTypeText(HMODULE module, TW_UINT32 pixelType) { return LoadTWAINString(module, 0xA000 + pixelType); }
std::string GetCompressionText(HMODULE module, TW_UINT32 compression) {
  return LoadTWAINString(module, 0xA200 + compression);
}
std::string GetFileFormatText(HMODULE module, TW_UINT32 fileFormat) {
  return LoadTWAINString(module, 0xA400 + fileFormat);
}

std::string GetTripletText(HMODULE module, TW_UINT32 dg, TW_UINT32 dat, TW_UINT32 msg) {
  return GetDGText(module, dg) + "/" + GetDATText(module, dat) + "/" + GetMSGText(module, msg);
}

std::string GetOperationText(HMODULE module, TW_UINT32 dg, TW_UINT32 dat, TW_UINT32 msg, TW_UINT32 capability) {
  std::string text = GetTripletText(module, dg, dat, msg);
  if (dg == DG_CONTROL && dat == DAT_CAPABILITY && capability != 0) {
    text += ' ';
    text += GetCapabilityText(module, capability);
  }
  return text;
}

std::string FormatTWAINError(HMODULE module, TW_INT32 returnCode, TW_UINT32 dg, TW_UINT32 dat, TW_UINT32 msg,
                             TW_UINT32 conditionCode, TW_UINT32 capability) {
  std::string text = GetReturnCodeText(module, static_cast<TW_UINT32>(returnCode));
  // Appended piece by piece: g++ 12 warns falsely about `"literal" + string` here.
  if (conditionCode != 0) {
    text += ":\n";
    text += GetConditionCodeText(module, conditionCode);
  }
  text += '\n';
  text += GetTripletText(module, dg, dat, msg);
  if (dg == DG_CONTROL && dat == DAT_CAPABILITY && capability != 0) {
    text += '\n';
    text += GetCapabilityText(module, capability);
  }
  return text;
}

TW_UINT16 GetSamplesPerPixel(TW_UINT32 pixelType) {
  switch (pixelType) {
    case TWPT_BW:
    case TWPT_GRAY:
    case TWPT_INFRARED: return 1;
    case TWPT_CMYK:
    case TWPT_YUVK:
    case TWPT_SCRGB: return 4;
    default: return 3;
  }
}
