// The program's dialogs: their template numbers, the ids of their controls, the pictures they show
// and the texts they use. The templates (scandemo/res) and the dialog classes share them.
#pragma once

#include "afx/windows.h"

// Templates; each number is also the language text of the dialog's caption.
constexpr UINT IDD_ABOUT = 20;
constexpr UINT IDD_PROGRAM_PROPERTIES = 22;
constexpr UINT IDD_MAGNIFIER_PROPERTIES = 23;
constexpr UINT IDD_GOTO_IMAGE = 24;
constexpr UINT IDD_IMAGE_PROPERTIES = 25;
constexpr UINT IDD_SCAN_PROPERTIES = 26;

// Pictures: the About box's logo, on light grey (RGB 192, 192, 192); the magnifier's small and
// large lens, on olive (RGB 128, 128, 0). Loading maps that colour to the button face.
constexpr UINT IDB_ABOUT_LOGO = 1000;
constexpr UINT IDB_MAGNIFIER_SMALL = 1001;
constexpr UINT IDB_MAGNIFIER_LARGE = 1002;
constexpr COLORREF kLogoBackground = RGB(192, 192, 192);
constexpr COLORREF kMagnifierBackground = RGB(128, 128, 0);
// The program's icon.
constexpr UINT IDI_PROGRAM = 128;

// Texts: the maker's web address; the Go to Image label and its refusal (formats with the number
// of images).
constexpr UINT IDS_WEB_ADDRESS = 10;
constexpr UINT IDS_GOTO_RANGE = 510;
constexpr UINT IDS_GOTO_LABEL = 2620;

// The What's This? command that a dialog posts to itself.
constexpr UINT ID_WHATS_THIS = 194;

// About (20).
constexpr int IDC_ABOUT_LOGO = 2500;
constexpr int IDC_ABOUT_TITLE = 2501;
constexpr int IDC_ABOUT_LINE = 2502;
constexpr int IDC_ABOUT_LINK = 2503;
constexpr int IDC_ABOUT_MODULE_HEAD = 2509;
constexpr int IDC_ABOUT_VERSION_HEAD = 2510;
// Rows of a module name (odd) and its version (the next, even id), from 2511 / 2512.
constexpr int IDC_ABOUT_APPLICATION = 2511;
constexpr int IDC_ABOUT_PRODUCT_VERSION = 2512;
constexpr int IDC_ABOUT_EXECUTABLE = 2513;
constexpr int IDC_ABOUT_FILE_VERSION = 2514;
constexpr int IDC_ABOUT_SCAN_VERSION = 2516;
constexpr int IDC_ABOUT_VIEW_VERSION = 2518;
constexpr int IDC_ABOUT_PRINT_VERSION = 2520;
constexpr int IDC_ABOUT_IMGP_VERSION = 2522;
constexpr int IDC_ABOUT_FORM_VERSION = 2524;

// Program Properties (22).
constexpr int IDC_PROG_BARS = 2570;
constexpr int IDC_PROG_TOOL_BAR = 2571;
constexpr int IDC_PROG_MENU_BAR = 2572;
constexpr int IDC_PROG_ICONS = 2573;
constexpr int IDC_PROG_ICONS_SMALL = 2574;  // + icon size
constexpr int IDC_PROG_ICONS_LARGE = 2575;
constexpr int IDC_PROG_TOP_MENU = 2576;
constexpr int IDC_PROG_TOP_SINGLE = 2577;  // + top-level menu
constexpr int IDC_PROG_TOP_FULL = 2578;
constexpr int IDC_PROG_ICONS_ONLY = 2579;  // + menu type
constexpr int IDC_PROG_TEXT_ONLY = 2580;
constexpr int IDC_PROG_ICONS_TEXT = 2581;
constexpr int IDC_PROG_FONT = 2582;
constexpr int IDC_PROG_IMAGE_FONT = 2583;

// Magnifier Properties (23).
constexpr int IDC_MAG_100 = 2600;  // + magnification index
constexpr int IDC_MAG_150 = 2601;
constexpr int IDC_MAG_200 = 2602;
constexpr int IDC_MAG_250 = 2603;
constexpr int IDC_MAG_LEFT_PICTURE = 2604;
constexpr int IDC_MAG_CORNER = 2605;
constexpr int IDC_MAG_RIGHT_PICTURE = 2606;

// Go to Image (24).
constexpr int IDC_GOTO_LABEL = 2620;
constexpr int IDC_GOTO_NUMBER = 2621;

// Image Properties (25).
constexpr int IDC_IMAGE_NAME_LABEL = 2640;
constexpr int IDC_IMAGE_NAME = 2641;

// Image Scanning Properties (26).
constexpr int IDC_SCAN_ENHANCEMENT = 2660;
constexpr int IDC_SCAN_BLACK_BORDER = 2661;
constexpr int IDC_SCAN_DESHADE = 2662;
constexpr int IDC_SCAN_DESHADE_DETECT = 2663;
constexpr int IDC_SCAN_DESHADE_CORRECT = 2664;
constexpr int IDC_SCAN_DESKEW = 2665;
constexpr int IDC_SCAN_DESKEW_DETECT = 2666;
constexpr int IDC_SCAN_DESKEW_CORRECT = 2667;
constexpr int IDC_SCAN_DESPECKLE = 2668;
constexpr int IDC_SCAN_FILTER = 2669;
constexpr int IDC_SCAN_LINES = 2670;
constexpr int IDC_SCAN_HORZ_LINES = 2671;
constexpr int IDC_SCAN_VERT_LINES = 2672;
constexpr int IDC_SCAN_STREAKS = 2673;
constexpr int IDC_SCAN_BLACK_BORDER_SET = 2674;
constexpr int IDC_SCAN_DESHADE_SET = 2675;
constexpr int IDC_SCAN_DESKEW_SET = 2676;
constexpr int IDC_SCAN_DESPECKLE_SET = 2677;
constexpr int IDC_SCAN_FILTER_SET = 2678;
constexpr int IDC_SCAN_LINES_SET = 2679;
constexpr int IDC_SCAN_STREAKS_SET = 2680;
constexpr int IDC_SCAN_RECOGNITION = 2681;
constexpr int IDC_SCAN_BAR_CODE = 2682;
constexpr int IDC_SCAN_BAR_CODE_SET = 2683;
constexpr int IDC_SCAN_PATCH_CODE = 2684;
constexpr int IDC_SCAN_PATCH_CODE_SET = 2685;
constexpr int IDC_SCAN_FORMS = 2686;
constexpr int IDC_SCAN_FORMS_FRONT = 2687;
constexpr int IDC_SCAN_FORMS_BACK = 2688;
constexpr int IDC_SCAN_FORMS_SET = 2689;
