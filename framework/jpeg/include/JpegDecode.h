// JPEG decode wrapper: turns JPEG data (a file or a global memory block, also as an abbreviated
// stream whose tables come first) into a Windows bitmap: a BMP file, a device-independent bitmap
// in a movable global memory block, or bare pixel rows. Used by the data source and by the
// still-image driver's page pipeline.
//
// Every failure comes back as a return value of 0 with a message text; libjpeg's errors are
// caught per decoder (setjmp/longjmp), so concurrent decodes on several threads are safe.
#pragma once

#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include "win32/types.h"

// Input kinds of DecodeJpeg.
#define JPEG_INPUT_FILE 0u              // JpegInput::first: path of the JPEG file
#define JPEG_INPUT_MEMORY 1u            // first: HGLOBAL* of the JPEG data
#define JPEG_INPUT_ABBREVIATED_FILE 2u  // first: path of the tables-only file; second: data file
#define JPEG_INPUT_ABBREVIATED_MEMORY 3u  // first: HGLOBAL* of the tables; second: of the data

// Output kinds of DecodeJpeg.
#define JPEG_OUTPUT_BMP_FILE 0u  // output: path of the BMP file
#define JPEG_OUTPUT_DIB 1u       // output: HGLOBAL* that receives the DIB (header, palette, pixels)
#define JPEG_OUTPUT_PIXELS 2u    // output: HGLOBAL* that receives the bare rows as decoded

// JpegDecodeOptions::flags: a field counts only when its bit is set.
#define JPEG_OPTION_COLOR_SPACE 0x0001u
#define JPEG_OPTION_SCALE 0x0002u
#define JPEG_OPTION_QUANTIZE 0x0004u
#define JPEG_OPTION_DCT_METHOD 0x0010u
#define JPEG_OPTION_FANCY_UPSAMPLING 0x0020u
#define JPEG_OPTION_BLOCK_SMOOTHING 0x0040u
#define JPEG_OPTION_QUANT_TABLES 0x0200u  // also the output gamma
#define JPEG_OPTION_HUFF_TABLES 0x0400u
#define JPEG_OPTION_ROW_ORDER 0x2000u  // flip rows and exchange red and blue

// The message buffer given to the decode functions must hold at least this many bytes.
#define JPEG_MESSAGE_MIN 251

// Where the JPEG comes from; what the two pointers are depends on the input kind (above). For
// memory input the pointers lead to the caller's handle variables, which are read at every
// refill of the source.
struct JpegInput {
  const void* first;
  const void* second;
};

struct JpegDecodeOptions {
  DWORD flags;
  DWORD outColorSpace;  // J_COLOR_SPACE of the 6b interface (up to JCS_YCCK); default JCS_RGB
  DWORD scaleNum;
  DWORD scaleDenom;
  BYTE quantizeColors;
  INT desiredNumberOfColors;
  BYTE twoPassQuantize;
  DWORD ditherMode;           // J_DITHER_MODE
  JSAMPARRAY colormap;        // a caller's colour map, one row per component, or null
  INT actualNumberOfColors;   // entries in that map
  double outputGamma;
  DWORD dctMethod;  // J_DCT_METHOD
  BYTE doFancyUpsampling;
  BYTE doBlockSmoothing;
  INT quantTblNo[4];
  JQUANT_TBL* quantTbls[4];
  INT acTblNo[4];
  INT dcTblNo[4];
  JHUFF_TBL* acHuffTbls[4];
  JHUFF_TBL* dcHuffTbls[4];
  INT flipRows;         // default 1: rows bottom-up as in a DIB
  INT exchangeRedBlue;  // default 1: blue, green, red as in a DIB
};
static_assert(sizeof(JpegDecodeOptions) == 216);
static_assert(offsetof(JpegDecodeOptions, colormap) == 32);
static_assert(offsetof(JpegDecodeOptions, outputGamma) == 48);
static_assert(offsetof(JpegDecodeOptions, quantTbls) == 80);
static_assert(offsetof(JpegDecodeOptions, flipRows) == 208);

// Filled after each output pass when given.
struct JpegImageInfo {
  DWORD outputHeight;
  DWORD outputWidth;
  DWORD outColorSpace;
  DWORD outputComponents;
  DWORD hasPalette;      // 0 or 1
  DWORD paletteEntries;  // 0 without palette
  HGLOBAL palette;       // RGBQUAD entries; a handle left here is freed first; the caller owns the new one
  DWORD jpegColorSpace;
  DWORD numComponents;
  DWORD restartInterval;
  DWORD sawJfifMarker;
  BYTE jfifMajorVersion;
  BYTE jfifMinorVersion;
  BYTE densityUnit;
  WORD xDensity;
  WORD yDensity;
  DWORD sawAdobeMarker;
  BYTE adobeTransform;
  DWORD ccir601Sampling;
  // Input: nonzero keeps the APP0 to APP15 and COM markers (up to 65535 bytes each).
  DWORD keepMarkers;
  // Output: one record per saved marker, packed: code (1 byte), length in the stream (4 bytes,
  // little-endian), saved length (4 bytes, little-endian), the saved bytes. Null when none.
  HGLOBAL markers;
};
static_assert(sizeof(JpegImageInfo) == 80);
static_assert(offsetof(JpegImageInfo, palette) == 24);
static_assert(offsetof(JpegImageInfo, xDensity) == 52);
static_assert(offsetof(JpegImageInfo, keepMarkers) == 68);
static_assert(offsetof(JpegImageInfo, markers) == 72);

// Progress in percent; return nonzero to go on. The pass callback runs after each output pass
// of a progressive image (buffered-image mode); return nonzero to go on.
using JpegProgressCallback = int (*)(int percent);
using JpegPassCallback = int (*)();

// Returns 1 on success; 0 on failure with the message text (at most 250 characters) copied into
// `message` when given.
BOOL DecodeJpeg(const JpegInput* input, UINT inputKind, void* output, UINT outputKind,
                const JpegDecodeOptions* options, JpegImageInfo* info, JpegProgressCallback progress,
                JpegPassCallback pass, char* message);

BOOL DecodeJpegFileToBmp(LPCSTR jpegPath, LPCSTR bmpPath, const JpegDecodeOptions* options,
                         JpegProgressCallback progress, JpegPassCallback pass, char* message);
BOOL DecodeJpegFileToDib(LPCSTR jpegPath, HGLOBAL* dib, const JpegDecodeOptions* options,
                         JpegProgressCallback progress, JpegPassCallback pass, char* message);
BOOL DecodeJpegMemoryToDib(HGLOBAL jpeg, HGLOBAL* dib, const JpegDecodeOptions* options,
                           JpegProgressCallback progress, JpegPassCallback pass, char* message);

// The rows a JpegRowReader hands out.
struct JpegRowLayout {
  DWORD width;
  DWORD height;
  DWORD components;  // 3 for colour; 1 for grey, as palette indices
  DWORD stride;      // bytes per row: width x components, padded to 32 bits
};

// A JPEG in a global memory block decoded a few rows at a time, top row first, each row as the
// DIB of DecodeJpegMemoryToDib holds it (channel order, grey as indices of its grey palette,
// zero padding); the options' row order is not used. For a caller that hands a page out in
// pieces without holding its whole bitmap. The block stays with the caller until the reader is
// closed.
struct JpegRowReader;
// Reads the header and starts the decoding; null on failure, with the message as DecodeJpeg
// gives it.
JpegRowReader* OpenJpegRowReader(HGLOBAL jpeg, const JpegDecodeOptions* options, JpegRowLayout* layout,
                                 char* message);
// Decodes the next `count` rows into `rows`, one stride apart. 0 with the message when the data
// fail or fewer rows are left; a reader that failed only closes.
BOOL ReadJpegRows(JpegRowReader* reader, BYTE* rows, DWORD count, char* message);
void CloseJpegRowReader(JpegRowReader* reader);

// libjpeg source manager over a global memory block: reads the block whose handle the variable
// holds, 256 KiB at a time, and supplies an end-of-image marker when the data runs out. The
// source is made once per decompressor; later calls switch it to another handle variable.
void GlobalJpegSource(j_decompress_ptr cinfo, HGLOBAL* handleVariable);
