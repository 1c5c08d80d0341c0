// The result file of a stored image ("<number>.INI" beside it): what the scan, the image
// processing, the bar code, patch code and forms recognition reported for the page.
//
// The view fills a ResultPage from the imaging controls and writes it when the page is scanned;
// after a rotation or cut only the image's size, width, height and compression are written again;
// an import and the Image Properties dialog write the image's name. Sections come in this order:
// [Image], [Deskew], [Despeckle], [BlackBorder], [ImageFilter], [Streak], [Deshade], [Line],
// [BarCodes], [PatchCode], [Forms]; a processing section is written only when its function is
// available. Numbers are decimal ("%i"), the deskew angle and form confidences "%e"; texts end at
// their first NUL and their line breaks are written as "\n". A write that fails returns FALSE; a
// file that cannot be read gives the defaults.
#pragma once

#include <string>
#include <vector>

#include "afx/windows.h"

struct ResultPage {
  // [Image]: size in bytes, pixels, the scan control's one-bit resolution codes and its
  // compression code.
  LONG size = 0;
  LONG width = 0;
  LONG height = 0;
  LONG xResolutionCode = 0;
  LONG yResolutionCode = 0;
  LONG compression = 0;

  struct Deskew {
    bool available = false;
    LONG enable = 0, correct = 0;
    double angle = 0;
  } deskew{};
  struct Despeckle {
    bool available = false;
    LONG enable = 0, removed = 0;
  } despeckle{};
  struct Switch {
    bool available = false;
    LONG value = 0;
  };
  Switch blackBorderRemove{}, imageFilterEnable{}, streakRemove{};
  struct Deshade {
    bool available = false;
    LONG detect = 0, correct = 0, count = 0;
  } deshade{};
  struct Lines {
    bool available = false;
    LONG detect = 0, count = 0;
  };
  Lines verticalLines{}, horizontalLines{};

  struct BarCode {
    LONG type = 0;  // the control's one-bit type code
    std::string value{};
    LONG x = 0, y = 0;
  };
  struct BarCodes {
    bool available = false;
    LONG detect = 0;
    std::vector<BarCode> codes{};  // Count is their number
  } barCodes{};
  struct PatchCode {
    bool available = false;
    LONG detect = 0;
    LONG read = 0;  // the control's one-bit patch code
  } patchCode{};

  struct Form {
    double confidence = 0;
    std::string name{};
    LONG page = 0;
    double offset = 0;  // the control reports one offset per form
  };
  struct Forms {
    bool available = false;
    LONG detectFront = 0, detectBack = 0;
    std::vector<Form> forms{};  // Count is their number
  } forms{};
};

// Dots per inch of a scan control resolution code (1 75, 2 100, 4 150, 8 200, 16 240, 32 300,
// 64 400, 128 600, 512 180, 1024 360, 2048 720); 0 for any other code.
int ResolutionDpi(LONG code);
// The stored number of a one-bit bar code type: the bit's position + 1 (1 gives 1 ... 16384
// gives 15); 0 for anything else.
int BarCodeTypeNumber(LONG type);
// The stored number of a one-bit patch code: 1 gives 3, 2 gives 2, 4 gives 5, 8 gives 1, 16
// gives 4, 32 gives 6; 0 for anything else.
int PatchTypeNumber(LONG read);
// Every CR LF, then every lone CR and every lone LF, becomes the two characters "\n".
std::string EscapeLineBreaks(const std::string& text);

// Writes the page's results as a new file: whatever the file held before is replaced.
BOOL WriteScanResults(LPCSTR file, const ResultPage& page);
// After a rotation or cut: [Image] Size, Width, Height and Compression; the rest stays.
BOOL WriteImageGeometry(LPCSTR file, LONG size, LONG width, LONG height, LONG compression);
// [Image] Name; the rest stays.
BOOL WriteImageName(LPCSTR file, LPCSTR name);

// [Image] Name, at most 30 characters (`name` holds 31 bytes); empty when absent.
void ReadImageName(LPCSTR file, LPSTR name);
// The controls count bar codes and forms in 16 bits: a [BarCodes] or [Forms] Count outside
// 0 .. kMaxResultCount is a damaged file's and reads as 0.
constexpr int kMaxResultCount = 32767;
int ReadResultCount(LPCSTR file, LPCSTR section);
// [Image] Size; 0 when absent.
DWORD ReadImageSize(LPCSTR file);
