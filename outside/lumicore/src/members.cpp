// The members of the five controls: dispatch id, kind, type and the wrapper's name for each.
#include "Lumicore.h"

namespace lumicore {

namespace {

const Member kScanMembers[] = {
    {1, kGet, VT_BSTR, "GetVersion"},
    {3, kPut, VT_I4, "SetAction"},
    {4, kPut, VT_I4, "SetResetMode"},
    {5, kPut, VT_I4, "SetDialogPage"},
    {8, kPut, VT_I4, "SetSourceKind"},
    {11, kGet, VT_I4, "GetDialogResult"},
    {12, kPut, VT_I4, "SetAllPages"},
    {29, kGet, VT_BOOL, "GetDuplex"},
    {40, kGet, VT_I4, "GetSide"},
    {40, kPut, VT_I4, "SetSide"},
    {53, kGet, VT_I4, "GetCompression"},
    {55, kPut, VT_BSTR, "SetFileFormat"},
    {56, kIndexedGet, VT_BSTR, "GetFileFormatName"},
    {59, kGet, VT_BSTR, "GetFileType"},
    {60, kPut, VT_I4, "SetOption60"},
    {61, kPut, VT_I4, "SetFallbackMode"},
    {66, kGet, VT_BOOL, "GetScannerOpen"},
    {69, kPut, VT_BOOL, "SetRegionEnable"},
    {70, kPut, VT_BOOL, "SetOption70"},
    {71, kPut, VT_R4, "SetRegionTop"},
    {72, kPut, VT_R4, "SetRegionLeft"},
    {73, kPut, VT_R4, "SetRegionWidth"},
    {74, kPut, VT_R4, "SetRegionHeight"},
    {77, kPut, VT_BOOL, "SetSideEnable"},
    {78, kPut, VT_I4, "SetRotation"},
    {79, kPut, VT_BSTR, "SetIniFileName"},
    {80, kPut, VT_BSTR, "SetIniSection"},
    {81, kPut, VT_BOOL, "SetOption81"},
    {82, kPut, VT_I4, "SetFrontDisplay"},
    {83, kPut, VT_I4, "SetBackDisplay"},
    {84, kPut, VT_I4, "SetImgpLink"},
    {85, kPut, VT_I4, "SetFormLink"},
    {86, kGet, VT_I4, "GetErrorNumber"},
    {86, kPut, VT_I4, "SetErrorNumber"},
    {87, kGet, VT_BSTR, "GetErrorText"},
    {88, kPut, VT_BSTR, "SetPageSource"},
    {91, kPut, VT_I2, "SetPageSourceReady"},
    {96, kPut, VT_BSTR, "SetImageFileName"},
    {98, kGet, VT_I4, "GetImageSize"},
    {99, kGet, VT_I2, "GetImageWidth"},
    {100, kGet, VT_I2, "GetImageHeight"},
    {108, kPut, VT_BOOL, "SetOption108"},
    {112, kGet, VT_BSTR, "GetScannerName"},
    {112, kPut, VT_BSTR, "SetScannerName"},
    {114, kIndexedGet, VT_BSTR, "GetScannerListName"},
    {164, kGet, VT_I4, "GetXResolution"},
    {165, kGet, VT_I4, "GetYResolution"},
};

const Member kImgpMembers[] = {
    {1, kGet, VT_BSTR, "GetVersion"},
    {2, kPut, VT_I4, "SetAction"},
    {3, kPut, VT_I4, "SetDialogPage"},
    {6, kGet, VT_I4, "GetDialogResult"},
    {7, kPut, VT_BSTR, "SetIniFileName"},
    {8, kPut, VT_BSTR, "SetIniSection"},
    {9, kGet, VT_BOOL, "GetBarCodeDetect"},
    {9, kPut, VT_BOOL, "SetBarCodeDetect"},
    {10, kGet, VT_BOOL, "GetBarCodeAvailable"},
    {26, kGet, VT_BOOL, "GetImageFilterEnable"},
    {26, kPut, VT_BOOL, "SetImageFilterEnable"},
    {27, kGet, VT_BOOL, "GetImageFilterAvailable"},
    {29, kGet, VT_BOOL, "GetPatchCodeDetect"},
    {29, kPut, VT_BOOL, "SetPatchCodeDetect"},
    {30, kGet, VT_BOOL, "GetPatchCodeAvailable"},
    {34, kGet, VT_BOOL, "GetDeskewCorrect"},
    {34, kPut, VT_BOOL, "SetDeskewCorrect"},
    {35, kGet, VT_BOOL, "GetDeskewAvailable"},
    {36, kGet, VT_BOOL, "GetDeskewEnable"},
    {36, kPut, VT_BOOL, "SetDeskewEnable"},
    {46, kGet, VT_BOOL, "GetDespeckleEnable"},
    {46, kPut, VT_BOOL, "SetDespeckleEnable"},
    {47, kGet, VT_BOOL, "GetDespeckleAvailable"},
    {50, kGet, VT_BOOL, "GetBlackBorderRemove"},
    {50, kPut, VT_BOOL, "SetBlackBorderRemove"},
    {51, kGet, VT_BOOL, "GetBlackBorderAvailable"},
    {53, kGet, VT_BOOL, "GetStreakRemove"},
    {53, kPut, VT_BOOL, "SetStreakRemove"},
    {54, kGet, VT_BOOL, "GetStreakAvailable"},
    {56, kGet, VT_BOOL, "GetDeshadeDetect"},
    {56, kPut, VT_BOOL, "SetDeshadeDetect"},
    {57, kGet, VT_BOOL, "GetDeshadeAvailable"},
    {58, kGet, VT_BOOL, "GetDeshadeCorrect"},
    {58, kPut, VT_BOOL, "SetDeshadeCorrect"},
    {65, kGet, VT_BOOL, "GetHorzLineDetect"},
    {65, kPut, VT_BOOL, "SetHorzLineDetect"},
    {66, kGet, VT_BOOL, "GetHorzLineAvailable"},
    {74, kGet, VT_BOOL, "GetVertLineDetect"},
    {74, kPut, VT_BOOL, "SetVertLineDetect"},
    {75, kGet, VT_BOOL, "GetVertLineAvailable"},
    {83, kPut, VT_I4, "SetErrorNumber"},
    {84, kGet, VT_BSTR, "GetErrorText"},
    {93, kGet, VT_R4, "GetDeskewAngle"},
    {94, kGet, VT_I4, "GetDespeckleRemoved"},
    {95, kGet, VT_I2, "GetPatchCodeRead"},
    {97, kGet, VT_I2, "GetBarCodeCount"},
    {98, kIndexedGet, VT_BSTR, "GetBarCodeValue"},
    {99, kIndexedGet, VT_I2, "GetBarCodeY"},
    {100, kIndexedGet, VT_I2, "GetBarCodeX"},
    {101, kIndexedGet, VT_I2, "GetBarCodeType"},
    {102, kGet, VT_I2, "GetDeshadeCount"},
    {108, kGet, VT_I2, "GetHorzLineCount"},
    {113, kGet, VT_I2, "GetVertLineCount"},
    {127, kGet, VT_I4, "GetLink"},
};

const Member kFormMembers[] = {
    {1, kGet, VT_BSTR, "GetVersion"},
    {2, kPut, VT_I4, "SetAction"},
    {3, kPut, VT_I4, "SetDialogPage"},
    {5, kGet, VT_I4, "GetDialogResult"},
    {6, kGet, VT_BOOL, "GetDetectFront"},
    {6, kPut, VT_BOOL, "SetDetectFront"},
    {7, kGet, VT_BOOL, "GetFormsAvailable"},
    {8, kPut, VT_I4, "SetErrorNumber"},
    {9, kGet, VT_BSTR, "GetErrorText"},
    {10, kPut, VT_BSTR, "SetIniFileName"},
    {11, kPut, VT_BSTR, "SetIniSection"},
    {12, kPut, VT_BSTR, "SetMasterFileName"},
    {13, kGet, VT_I2, "GetFormCount"},
    {14, kIndexedGet, VT_R4, "GetFormConfidence"},
    {15, kIndexedGet, VT_R4, "GetFormOffset"},
    {17, kIndexedGet, VT_BSTR, "GetFormName"},
    {20, kGet, VT_BOOL, "GetDetectBack"},
    {20, kPut, VT_BOOL, "SetDetectBack"},
    {26, kPut, VT_I2, "SetMasterIndex"},
    {27, kGet, VT_I2, "GetMasterCount"},
    {30, kPut, VT_BSTR, "SetMasterSection"},
    {41, kGet, VT_I4, "GetLink"},
    {43, kIndexedGet, VT_I2, "GetFormPage"},
};

const Member kPrntMembers[] = {
    {1, kGet, VT_BSTR, "GetVersion"},
    {2, kPut, VT_I4, "SetAction"},
    {3, kPut, VT_I4, "SetSetupOption"},
    {15, kPut, VT_I4, "SetOption15"},
    {16, kGet, VT_I4, "GetSetupResult"},
    {18, kPut, VT_BSTR, "SetJobTitle"},
    {23, kPut, VT_BOOL, "SetOption23"},
    {24, kPut, VT_BOOL, "SetOption24"},
    {66, kPut, VT_BSTR, "SetPrintFile"},
    {69, kPut, VT_I2, "SetPrintFileReady"},
};

const Member kViewMembers[] = {
    {17, kPut, VT_I4, "SetImageCommand"},
    {19, kPut, VT_I4, "SetOption19"},
    {20, kPut, VT_I4, "SetOption20"},
    {21, kPut, VT_I2, "SetOption21"},
    {28, kPut, VT_BOOL, "SetOption28"},
    {30, kPut, VT_BOOL, "SetOption30"},
    {31, kGet, VT_BSTR, "GetImageFile"},
    {31, kPut, VT_BSTR, "SetImageFile"},
    {32, kPut, VT_BOOL, "SetOption32"},
    {33, kPut, VT_BOOL, "SetOption33"},
    {34, kPut, VT_BOOL, "SetOption34"},
    {39, kGet, VT_I2, "GetZoomDenominator"},
    {39, kPut, VT_I2, "SetZoomDenominator"},
    {40, kGet, VT_I2, "GetZoomNumerator"},
    {40, kPut, VT_I2, "SetZoomNumerator"},
    {41, kPut, VT_BOOL, "SetOption41"},
    {44, kGet, VT_BSTR, "GetVersion"},
    {45, kGet, VT_I2, "GetScrollX"},
    {45, kPut, VT_I2, "SetScrollX"},
    {46, kPut, VT_BOOL, "SetXSaturation"},
    {47, kGet, VT_I2, "GetScrollY"},
    {47, kPut, VT_I2, "SetScrollY"},
    {48, kPut, VT_BOOL, "SetYSaturation"},
    {51, kPut, VT_I2, "SetOption51"},
    {57, kPut, VT_I2, "SetCurrentObject"},
    {58, kGet, VT_I2, "GetObjectCount"},
    {64, kPut, VT_I4, "SetObjectColor"},
    {65, kPut, VT_I4, "SetOption65"},
    {66, kPut, VT_I4, "SetObjectColor2"},
    {68, kGet, VT_R4, "GetObjectHeight"},
    {68, kPut, VT_R4, "SetObjectHeight"},
    {69, kGet, VT_R4, "GetObjectWidth"},
    {69, kPut, VT_R4, "SetObjectWidth"},
    {70, kGet, VT_R4, "GetObjectTop"},
    {70, kPut, VT_R4, "SetObjectTop"},
    {71, kGet, VT_R4, "GetObjectLeft"},
    {71, kPut, VT_R4, "SetObjectLeft"},
    {73, kPut, VT_I4, "SetObjectType"},
    {77, kPut, VT_I4, "SetObjectCommand"},
    {80, kGet, VT_I2, "GetImageWidth"},
    {81, kGet, VT_I2, "GetImageHeight"},
    {82, kGet, VT_I2, "GetDisplayWidth"},
    {83, kGet, VT_I2, "GetDisplayHeight"},
    {85, kGet, VT_I4, "GetDisplayHandle"},
    {-501, kPut, VT_I4, "SetBackColor"},
    {-550, kMethod, VT_EMPTY, "Refresh"},
};
template <size_t N>
constexpr ControlTable Make(const char* name, const CLSID& clsid, const Member (&members)[N]) {
  return ControlTable{name, clsid, members, N};
}

const ControlTable kTables[kControlKinds] = {
    Make("Scan", CLSID_LumicoreScan, kScanMembers), Make("Imgp", CLSID_LumicoreImgp, kImgpMembers),
    Make("Form", CLSID_LumicoreForm, kFormMembers), Make("Prnt", CLSID_LumicorePrnt, kPrntMembers),
    Make("View", CLSID_LumicoreView, kViewMembers),
};

}  // namespace

const ControlTable& Table(ControlKind kind) { return kTables[kind]; }

const Member* FindMember(const ControlTable& table, DISPID dispid, MemberKind kind) {
  for (size_t i = 0; i < table.count; ++i)
    if (table.members[i].dispid == dispid && table.members[i].kind == kind) return &table.members[i];
  return nullptr;
}

bool HasDispid(const ControlTable& table, DISPID dispid) {
  for (size_t i = 0; i < table.count; ++i)
    if (table.members[i].dispid == dispid) return true;
  return false;
}

}  // namespace lumicore
