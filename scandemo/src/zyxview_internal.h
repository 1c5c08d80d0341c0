// What the view's sources share: the command ids they name, the bar items they set, and the
// settings file's way of bringing a stored number into range.
#pragma once

#include "afx/windows.h"

namespace zyxview {

constexpr UINT kExit = 180;
constexpr UINT kAbout = 181;
constexpr UINT kProgramProperties = 182;
constexpr UINT kFocusToggle = 184;
constexpr UINT kPrintSetup = 189;
constexpr UINT kHelpContents = 190;
constexpr UINT kProgramOverview = 191;
constexpr UINT kHelpIndex = 192;
constexpr UINT kWhatsThis = 193;
constexpr UINT kFirstDisplayCommand = 200;  // 200 + display mode
constexpr UINT kPropertiesDisplay = 207;
constexpr UINT kZoomIn = 210;
constexpr UINT kZoomOut = 211;
constexpr UINT kMagnifierProperties = 212;
constexpr UINT kFirstFitCommand = 213;  // 213 + fit mode
constexpr UINT kDeleteDocument = 223;
constexpr UINT kFirstImage = 230;
constexpr UINT kPreviousScreen = 231;
constexpr UINT kNextScreen = 234;
constexpr UINT kLastImage = 235;
constexpr UINT kGoToImage = 236;
constexpr UINT kFirstScrollCommand = 237;  // 237..240 to the edges, 241..244 by a step
constexpr UINT kLastScrollCommand = 244;
constexpr UINT kSaveToFolder = 251;
constexpr UINT kFirstTool = 260;  // 260 + tool
constexpr UINT kLastTool = 270;
constexpr UINT kSmallIcons = 298;
constexpr UINT kLargeIcons = 299;
constexpr UINT kSelectScanner = 310;
constexpr UINT kResetScanner = 311;
constexpr UINT kScannerSettings = 312;
constexpr UINT kImageFileFormat = 313;
constexpr UINT kScanAllPages = 314;
constexpr UINT kScanOnePage = 315;
constexpr UINT kStop = 316;
constexpr UINT kLoadDemoImages = 320;
constexpr UINT kAdvancedSettings = 321;
constexpr UINT kImportFiles = 322;
constexpr UINT kImageProperties = 330;
constexpr UINT kScanProperties = 331;
constexpr UINT kFirstLanguage = 340;
constexpr UINT kLastLanguage = 369;

// The bar container's display-mode, fit and language buttons.
constexpr UINT kDisplayButton = 161;
constexpr UINT kFitButton = 162;
constexpr UINT kLanguageButton = 164;

// Texts of the string table.
constexpr UINT kTextStoreFull = 501;
constexpr UINT kTextDeleteDocument = 503;
constexpr UINT kTextDeleteImage = 504;
constexpr UINT kTextCannotDeleteDocument = 505;
constexpr UINT kTextCannotDeleteImage = 506;

// The magnifier's zoom in percent by its index 0..3.
constexpr int kMagnifierPercent[4] = {100, 150, 200, 250};

// A number of the settings file brought into 0 .. modulo - 1 as the non-negative remainder, so
// that a negative stored value never reads a table before its start (-1 modulo 4 is 3).
int ReadModulo(LPCSTR section, LPCSTR key, int defaultValue, int modulo);

// The scan-blocked commands: not executed while a scan runs, and disabled in its menus.
bool IsScanBlocked(UINT id);
// The commands that view-only mode does not execute.
bool IsViewOnlyBlocked(UINT id);

}  // namespace zyxview
