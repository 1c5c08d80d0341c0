#pragma once
// Operations of the device class that the custom-capability dispatch and the configuration call
// before the device class has them: each body here does what the operation does, over the
// device's members. When the device class's own operation stands, the body becomes a call of it.
#include <string>

#include "DataSource/CorvaneDataSource.h"
#include "PelmoCapFamilies.h"

class CPelmo4700DataSource;

struct PelmoForward {
  using Source = CPelmo4700DataSource;

  // The multifeed sensors in use become the requested ones that the scanner has, each once:
  // none of them is a failure (condition 10, nothing changed), some of them a check status.
  static void SetPelmo_MFDSensorEnable(Source& source, const Corvane::CTWAINArray& requested);
  // The imprinter's date-and-time word: capability block byte 182 low, byte 183 high.
  static TW_UINT16 GetPelmo_PrnTimeDate(Source& source);
  // Border detection of one window, for now without the crop rule that comes with it.
  static void SetIAutomaticBorderDetection(Source& source, bool value, TW_UINT32 window);
  // 1 for a duplex scanner (capability block byte 70 bit 6), else 0.
  static TW_UINT16 GetDuplex(Source& source);

  // Frames and supported sizes of a window. The framework holds one frame list (in inches) and
  // one pair of size lists, which every window shares until they are held per window.
  static Corvane::CTWAINEnumeration& IFramesInches(Source& source, TW_UINT32 window);
  static void InitIFrames(Source& source);
  static Corvane::CTWAINEnumeration& CurrentISupportedSizes(Source& source, TW_UINT32 window);
  static Corvane::CTWAINEnumeration& DefaultISupportedSizes(Source& source, TW_UINT32 window);
  static void InitISupportedSizes(Source& source);
  // Carries window 0's paper size to the sub-windows: nothing to carry while they share it.
  static void UpdateSubWindowsPaperSize(Source& source);

  // The framework's per-printer imprinter values, set for one printer (0 to 7; any other is a
  // failure with condition 10) whatever the current printer is.
  static void InitPrinterString(Source& source);
  static void SetPrinterString(Source& source, const std::string& text, TW_UINT32 printer);
  static void InitPrinterEnabled(Source& source);
  static void SetPrinterEnabled(Source& source, bool value, TW_UINT32 printer);
  static void InitPrinterIndex(Source& source);
  static void SetPrinterIndex(Source& source, TW_UINT32 value, TW_UINT32 printer);

  // The camera enables per side and pixel type. The device holds none yet: every camera counts
  // as enabled, and a value set is not kept.
  static bool GetCurrentCameraEnabled(Source& source, TW_UINT32 side, TW_UINT32 pixelType);
  static void SetCameraEnabled(Source& source, bool value, TW_UINT32 side, TW_UINT32 pixelType);

  // One value into one element (a camera side's, a printer's) of a family, by the families'
  // acceptance rules: adjusted is a check status, refused a failure, both of condition 10.
  static void SetListAt(Source& source, PelmoCaps::Pair<Corvane::CTWAINEnumeration>& pair, bool value);
  static void SetListAt(Source& source, PelmoCaps::Pair<Corvane::CTWAINEnumeration>& pair, TW_UINT8 value);
  static void SetListAt(Source& source, PelmoCaps::Pair<Corvane::CTWAINEnumeration>& pair, TW_UINT16 value);
  static void SetRangeAt(Source& source, PelmoCaps::Pair<Corvane::CTWAINRange>& pair, TW_UINT8 value);
  static void SetRangeAt(Source& source, PelmoCaps::Pair<Corvane::CTWAINRange>& pair, float value);
};
