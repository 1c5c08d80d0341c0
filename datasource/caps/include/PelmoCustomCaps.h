#pragma once
// The scanner's custom capabilities, ids 0x8801 to 0x882D (0x8815 is none of them), one row each:
//   PELMO_CUSTOM(Id, X, Constant, Class, ItemType, Index)
// X names the accessors that answer the capability (GetCurrent<X>, Set<X> ...); for the inch
// ranges it is the current-unit view, the family itself being X_inches. Constant is the
// capability's symbolic name, the base of its stored key. Class decides how every message is
// routed:
//   BOOLLIST  enumeration of TWTY_BOOL; MSG_GET answers the list in a TWAIN 2 session, else the
//             current value
//   VALUELIST enumeration of TWTY_UINT8 (TWTY_UINT16)
//   RANGE     range of TWTY_UINT8 (TWTY_FIX32)
//   INCHRANGE range held in inches, exchanged in the current units
//   SENSORS   the multifeed sensor arrays
//   WINDOWIDS the list of the window table's ids
//   READONLY  one value read from the scanner's capability block, no container
// Index says which element of a per-index family a message acts on: SINGLE, WINDOW (the current
// window), SIDE (the current camera side), PRINTER (the current printer).
#include <cstddef>

#include "twain/twain.h"

#define PELMO_CUSTOM_CAPS(PELMO_CUSTOM)                                                                  \
  PELMO_CUSTOM(0x8801, Pelmo_EnableAdvancedFrames, PELMO_CAP_ENABLE_ADVANCED_FRAMES, BOOLLIST, TWTY_BOOL, SINGLE) \
  PELMO_CUSTOM(0x8802, Pelmo_CropWidth, PELMO_CAP_CROPWIDTH, BOOLLIST, TWTY_BOOL, WINDOW)                   \
  PELMO_CUSTOM(0x8803, Pelmo_CropHeight, PELMO_CAP_CROPHEIGHT, BOOLLIST, TWTY_BOOL, WINDOW)                 \
  PELMO_CUSTOM(0x8804, Pelmo_Inverse, PELMO_CAP_NEGATIVE, BOOLLIST, TWTY_BOOL, WINDOW)                      \
  PELMO_CUSTOM(0x8805, Pelmo_ACD_BWwindow, PELMO_CAP_ACD_BW_WINDOW, VALUELIST, TWTY_UINT8, WINDOW)          \
  PELMO_CUSTOM(0x8806, Pelmo_ACDcontent, PELMO_CAP_ACD_CONTENT, RANGE, TWTY_UINT8, WINDOW)                  \
  PELMO_CUSTOM(0x8807, Pelmo_ACD_SmallObjEnable, PELMO_CAP_ACD_SMALL_OBJ_ENABLE, BOOLLIST, TWTY_BOOL, WINDOW) \
  PELMO_CUSTOM(0x8808, Pelmo_ACDsmallObj, PELMO_CAP_ACD_SMALL_OBJ, RANGE, TWTY_UINT8, WINDOW)               \
  PELMO_CUSTOM(0x8809, Pelmo_ACD_SuppressEnable, PELMO_CAP_ACD_SUPPRESS_ENABLE, BOOLLIST, TWTY_BOOL, WINDOW) \
  PELMO_CUSTOM(0x880A, Pelmo_ACDsuppress, PELMO_CAP_ACD_SUPPRESS, RANGE, TWTY_UINT8, WINDOW)                \
  PELMO_CUSTOM(0x880B, Pelmo_BkgSatMode, PELMO_CAP_BKG_SAT_MODE, VALUELIST, TWTY_UINT8, WINDOW)             \
  PELMO_CUSTOM(0x880C, Pelmo_BkgSat, PELMO_CAP_BKG_SAT, RANGE, TWTY_UINT8, WINDOW)                          \
  PELMO_CUSTOM(0x880D, Pelmo_BkgSnapToWhite, PELMO_CAP_BKG_SNAP_TO_WHITE, BOOLLIST, TWTY_BOOL, WINDOW)      \
  PELMO_CUSTOM(0x880E, Pelmo_MFDaction, PELMO_CAP_MFD_ACTION, VALUELIST, TWTY_UINT8, SINGLE)                \
  PELMO_CUSTOM(0x880F, Pelmo_MFDSensorEnable, PELMO_CAP_MFD_SENSOR_ENABLE, SENSORS, TWTY_UINT8, SINGLE)     \
  PELMO_CUSTOM(0x8810, Pelmo_MFDignoreBySize, PELMO_CAP_MFD_IGNORE_BY_SIZE, INCHRANGE, TWTY_FIX32, SINGLE)  \
  PELMO_CUSTOM(0x8811, Pelmo_DocIgnoreHole, PELMO_CAP_DOC_IGNORE_HOLE, INCHRANGE, TWTY_FIX32, SINGLE)       \
  PELMO_CUSTOM(0x8812, Pelmo_DocMode, PELMO_CAP_DOC_MODE, VALUELIST, TWTY_UINT8, SINGLE)                    \
  PELMO_CUSTOM(0x8813, Pelmo_DocVeryLong, PELMO_CAP_DOC_VERY_LONG, BOOLLIST, TWTY_BOOL, SINGLE)             \
  PELMO_CUSTOM(0x8814, Pelmo_DocHighSkew, PELMO_CAP_DOC_HIGH_SKEW, BOOLLIST, TWTY_BOOL, SINGLE)             \
  PELMO_CUSTOM(0x8816, Pelmo_CamMode, PELMO_CAP_CAM_MODE, VALUELIST, TWTY_UINT8, SINGLE)                    \
  PELMO_CUSTOM(0x8817, Pelmo_CamGamma, PELMO_CAP_CAM_GAMMA, RANGE, TWTY_FIX32, SIDE)                        \
  PELMO_CUSTOM(0x8818, Pelmo_CamBrightness, PELMO_CAP_CAM_BRIGHTNESS, RANGE, TWTY_UINT8, SIDE)              \
  PELMO_CUSTOM(0x8819, Pelmo_CamContrast, PELMO_CAP_CAM_CONTRAST, RANGE, TWTY_UINT8, SIDE)                  \
  PELMO_CUSTOM(0x881A, Pelmo_CamBrightnessEnable, PELMO_CAP_CAM_BRIGHTNESS_ENABLE, BOOLLIST, TWTY_BOOL, SINGLE) \
  PELMO_CUSTOM(0x881B, Pelmo_CamContrastEnable, PELMO_CAP_CAM_CONTRAST_ENABLE, BOOLLIST, TWTY_BOOL, SINGLE) \
  PELMO_CUSTOM(0x881C, Pelmo_CamInverse, PELMO_CAP_CAM_NEGATIVE, BOOLLIST, TWTY_BOOL, SIDE)                 \
  PELMO_CUSTOM(0x881D, Pelmo_PrnVoffset, PELMO_CAP_PRN_VOFFSET, INCHRANGE, TWTY_FIX32, PRINTER)             \
  PELMO_CUSTOM(0x881E, Pelmo_PrnFont, PELMO_CAP_PRN_FONT, VALUELIST, TWTY_UINT8, PRINTER)                   \
  PELMO_CUSTOM(0x881F, Pelmo_PrnSpace, PELMO_CAP_PRN_SPACE, VALUELIST, TWTY_UINT8, PRINTER)                 \
  PELMO_CUSTOM(0x8820, Pelmo_PrnSize, PELMO_CAP_PRN_SIZE, VALUELIST, TWTY_UINT8, PRINTER)                   \
  PELMO_CUSTOM(0x8821, Pelmo_PrnRot, PELMO_CAP_PRN_ROT, VALUELIST, TWTY_UINT16, PRINTER)                    \
  PELMO_CUSTOM(0x8822, Pelmo_PrnCntEnable, PELMO_CAP_PRN_CNT_ENABLE, BOOLLIST, TWTY_BOOL, PRINTER)          \
  PELMO_CUSTOM(0x8823, Pelmo_PrnCntMaxDig, PELMO_CAP_PRN_CNT_MAX_DIG, VALUELIST, TWTY_UINT8, PRINTER)       \
  PELMO_CUSTOM(0x8824, Pelmo_PrnCntStep, PELMO_CAP_PRN_CNT_STEP, VALUELIST, TWTY_UINT8, PRINTER)            \
  PELMO_CUSTOM(0x8825, Pelmo_PrnTimeDate, PELMO_CAP_PRN_TIME_DATE, READONLY, TWTY_UINT32, SINGLE)           \
  PELMO_CUSTOM(0x8826, Pelmo_ACD_Enable, PELMO_CAP_ACD_ENABLE, BOOLLIST, TWTY_BOOL, WINDOW)                 \
  PELMO_CUSTOM(0x8827, Pelmo_AdvWndEnable, PELMO_CAP_ADV_WND_ENABLE, BOOLLIST, TWTY_BOOL, WINDOW)           \
  PELMO_CUSTOM(0x8828, Pelmo_AdvWndID, PELMO_CAP_ADV_WND_ID, WINDOWIDS, TWTY_UINT8, SINGLE)                 \
  PELMO_CUSTOM(0x8829, Pelmo_JpegSubSampling, PELMO_CAP_JPEG_SUBSAMPLING, VALUELIST, TWTY_UINT8, SINGLE)    \
  PELMO_CUSTOM(0x882A, Pelmo_HandleScannerErrors, PELMO_CAP_HANDLE_SCANNER_ERRORS, BOOLLIST, TWTY_BOOL, SINGLE) \
  PELMO_CUSTOM(0x882B, Pelmo_HandleOutOfPaper, PELMO_CAP_HANDLE_OUT_OF_PAPER, BOOLLIST, TWTY_BOOL, SINGLE)  \
  PELMO_CUSTOM(0x882C, Pelmo_DarkDocDetEnable, PELMO_CAP_DARK_DOC_DET_ENBALE, BOOLLIST, TWTY_BOOL, SINGLE)  \
  PELMO_CUSTOM(0x882D, Pelmo_DarkDocDetSens, PELMO_CAP_DARK_DOC_DET_SENS, RANGE, TWTY_UINT8, SINGLE)

// The capability ids by their symbolic names.
#define PELMO_CUSTOM_CONSTANT(Id, X, Constant, Class, ItemType, Index) Constant = Id,
enum PelmoCustomCapability : TW_UINT16 { PELMO_CUSTOM_CAPS(PELMO_CUSTOM_CONSTANT) };
#undef PELMO_CUSTOM_CONSTANT

namespace PelmoCustom {

enum Class { kBoolList, kValueList, kRange, kInchRange, kSensors, kWindowIds, kReadOnly };
enum Index { kSingle, kWindow, kSide, kPrinter };

struct Capability {
  TW_UINT16 id;
  const char* name;      // the capability's name in the device class
  const char* constant;  // its symbolic name
  Class kind;
  TW_UINT16 itemType;
  Index index;
};

constexpr Class kClass_BOOLLIST = kBoolList, kClass_VALUELIST = kValueList, kClass_RANGE = kRange,
                kClass_INCHRANGE = kInchRange, kClass_SENSORS = kSensors, kClass_WINDOWIDS = kWindowIds,
                kClass_READONLY = kReadOnly;
constexpr Index kIndex_SINGLE = kSingle, kIndex_WINDOW = kWindow, kIndex_SIDE = kSide, kIndex_PRINTER = kPrinter;

#define PELMO_CUSTOM_ROW(Id, X, Constant, Class, ItemType, Index) \
  {Id, #X, #Constant, kClass_##Class, ItemType, kIndex_##Index},
inline constexpr Capability kCapabilities[] = {PELMO_CUSTOM_CAPS(PELMO_CUSTOM_ROW)};
#undef PELMO_CUSTOM_ROW

inline constexpr size_t kCount = sizeof(kCapabilities) / sizeof(kCapabilities[0]);
static_assert(kCount == 44, "ids 0x8801 to 0x882D without 0x8815");

// The row of a custom id, or null for any other id.
inline const Capability* Find(TW_UINT16 id) {
  for (const Capability& row : kCapabilities)
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace PelmoCustom
