// DecodeJpeg: one libjpeg decompressor per call, driven from header to bitmap.
//
// libjpeg reports errors through its error exit, which must not return. Each decode keeps its
// own error record with a jmp_buf; the error exit formats the message into that record and jumps
// back to RunDecode. Nothing between RunDecode and the jump owns resources of its own: every
// handle, file and lock lives in the Decoder record, and CleanUp releases them afterwards.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "JpegDecode.h"
#include "host_files.h"
#include "messages.h"
#include "win32/memory.h"

using namespace jpegdecode;

namespace {

// Widest and tallest bitmap the wrapper makes: a page of 100 inches at 1200 dpi.
constexpr uint64_t kMaxSide = 100 * 1200;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kMaxPaletteEntries = 256;
constexpr JDIMENSION kRowsPerRead = 16;

const char kUnsupportedKind[] = "Unsupported input/output requested";
const char kInvalidParameter[] = "Invalid function call parameter";

struct Decoder;

struct ErrorRecord {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

struct ProgressRecord {
  jpeg_progress_mgr pub;
  Decoder* decoder;
};

struct Decoder {
  // The call's arguments.
  const JpegInput* input;
  UINT inputKind;
  void* output;
  UINT outputKind;
  const JpegDecodeOptions* options;
  JpegImageInfo* info;
  JpegProgressCallback progress;
  JpegPassCallback pass;

  // What the options make of the output.
  J_COLOR_SPACE askedSpace;
  bool flip;
  bool exchange;
  bool decoderSwaps;  // libjpeg writes blue, green, red itself
  bool buffered;
  bool lastPassDue;

  jpeg_decompress_struct cinfo;
  bool created;
  ErrorRecord err;
  ProgressRecord progressRecord;

  FILE* in;
  FILE* out;
  HGLOBAL scratch;  // the DIB behind a BMP file
  HGLOBAL locked;   // the block locked right now
  HGLOBAL palette;  // this pass's palette until the image-info record takes it
  uint32_t paletteEntries;

  uint64_t stride;
  uint64_t imageBytes;
  JDIMENSION rowsDone;   // rows put in place in this pass, for progress
  JDIMENSION extraRows;  // rows that count towards the progress total besides libjpeg's
  JSAMPROW rows[kRowsPerRead];
};

j_common_ptr Common(Decoder* d) { return reinterpret_cast<j_common_ptr>(&d->cinfo); }

[[noreturn]] void Fail(Decoder* d, WrapperMessage code) { RaiseWrapperError(Common(d), code); }

void ErrorExit(j_common_ptr cinfo) {
  auto* record = reinterpret_cast<ErrorRecord*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, record->text);
  std::longjmp(record->jump, 1);
}

void IgnoreMessage(j_common_ptr, int) {}
void IgnoreOutput(j_common_ptr) {}

void ReportProgress(Decoder* d) {
  if (d->progress == nullptr) return;
  int64_t done = static_cast<int64_t>(d->cinfo.progress->pass_counter) + d->rowsDone;
  int64_t total = static_cast<int64_t>(d->cinfo.progress->pass_limit) + d->extraRows;
  int percent = total > 0 ? static_cast<int>(std::clamp<int64_t>(100 * done / total, 0, 100)) : 0;
  if (!d->progress(percent)) Fail(d, kProcessCanceled);
}

void ProgressMonitor(j_common_ptr cinfo) {
  ReportProgress(reinterpret_cast<ProgressRecord*>(cinfo->progress)->decoder);
}

// Argument checks that come before anything is touched; nullptr when the call may go on.
const char* CheckArguments(const JpegInput* input, UINT inputKind, void* output, UINT outputKind,
                           const JpegDecodeOptions* options, const JpegImageInfo* info) {
  if (outputKind > JPEG_OUTPUT_PIXELS || inputKind > JPEG_INPUT_ABBREVIATED_MEMORY) return kUnsupportedKind;
  if (output == nullptr) return kInvalidParameter;
  if (outputKind == JPEG_OUTPUT_PIXELS && (options == nullptr || info == nullptr)) return kInvalidParameter;
  if (input == nullptr || input->first == nullptr) return kInvalidParameter;
  bool abbreviated = inputKind == JPEG_INPUT_ABBREVIATED_FILE || inputKind == JPEG_INPUT_ABBREVIATED_MEMORY;
  if (abbreviated && input->second == nullptr) return kInvalidParameter;
  if (options != nullptr) {
    DWORD f = options->flags;
    if ((f & JPEG_OPTION_COLOR_SPACE) && options->outColorSpace > JCS_YCCK) return kInvalidParameter;
    if ((f & JPEG_OPTION_DCT_METHOD) && options->dctMethod > JDCT_FLOAT) return kInvalidParameter;
    if ((f & JPEG_OPTION_QUANTIZE) && options->quantizeColors) {
      if (options->ditherMode > JDITHER_FS) return kInvalidParameter;
      if (options->colormap != nullptr &&
          (options->actualNumberOfColors < 1 || options->actualNumberOfColors > static_cast<INT>(kMaxPaletteEntries)))
        return kInvalidParameter;
    }
  }
  return nullptr;
}

void CopyTables(Decoder* d) {
  const JpegDecodeOptions* o = d->options;
  jpeg_decompress_struct& c = d->cinfo;
  int components = std::min(c.num_components, 4);
  if (o->flags & JPEG_OPTION_QUANT_TABLES) {
    for (JQUANT_TBL* t : o->quantTbls)
      if (t == nullptr) Fail(d, kNullQuantTable);
    for (int i = 0; i < components; ++i) c.comp_info[i].quant_tbl_no = o->quantTblNo[i];
    for (int i = 0; i < 4; ++i) {
      JQUANT_TBL* t = jpeg_alloc_quant_table(Common(d));
      if (t == nullptr) Fail(d, kNoMemory);
      *t = *o->quantTbls[i];
      c.quant_tbl_ptrs[i] = t;
    }
  }
  if (o->flags & JPEG_OPTION_HUFF_TABLES) {
    for (int i = 0; i < 4; ++i)
      if (o->acHuffTbls[i] == nullptr || o->dcHuffTbls[i] == nullptr) Fail(d, kNullHuffTable);
    for (int i = 0; i < components; ++i) {
      c.comp_info[i].ac_tbl_no = o->acTblNo[i];
      c.comp_info[i].dc_tbl_no = o->dcTblNo[i];
    }
    for (int i = 0; i < 4; ++i) {
      JHUFF_TBL* ac = jpeg_alloc_huff_table(Common(d));
      JHUFF_TBL* dc = jpeg_alloc_huff_table(Common(d));
      if (ac == nullptr || dc == nullptr) Fail(d, kNoMemory);
      *ac = *o->acHuffTbls[i];
      *dc = *o->dcHuffTbls[i];
      c.ac_huff_tbl_ptrs[i] = ac;
      c.dc_huff_tbl_ptrs[i] = dc;
    }
  }
}

void ApplyOptions(Decoder* d) {
  const JpegDecodeOptions* o = d->options;
  DWORD f = o != nullptr ? o->flags : 0;
  jpeg_decompress_struct& c = d->cinfo;
  d->askedSpace = (f & JPEG_OPTION_COLOR_SPACE) ? static_cast<J_COLOR_SPACE>(o->outColorSpace) : JCS_RGB;
  c.out_color_space = d->askedSpace;
  if (f & JPEG_OPTION_SCALE) {
    c.scale_num = o->scaleNum;
    c.scale_denom = o->scaleDenom;
  }
  c.quantize_colors = (f & JPEG_OPTION_QUANTIZE) && o->quantizeColors ? TRUE : FALSE;
  if (c.quantize_colors) {
    c.desired_number_of_colors = o->desiredNumberOfColors;
    c.two_pass_quantize = o->twoPassQuantize ? TRUE : FALSE;
    c.dither_mode = static_cast<J_DITHER_MODE>(o->ditherMode);
    if (o->colormap != nullptr) {
      c.colormap = o->colormap;
      c.actual_number_of_colors = o->actualNumberOfColors;
    }
  }
  if (f & JPEG_OPTION_QUANT_TABLES) c.output_gamma = o->outputGamma;
  if (f & JPEG_OPTION_DCT_METHOD) c.dct_method = static_cast<J_DCT_METHOD>(o->dctMethod);
  if (f & JPEG_OPTION_FANCY_UPSAMPLING) c.do_fancy_upsampling = o->doFancyUpsampling ? TRUE : FALSE;
  if (f & JPEG_OPTION_BLOCK_SMOOTHING) c.do_block_smoothing = o->doBlockSmoothing ? TRUE : FALSE;
  if (o != nullptr) CopyTables(d);
  // Grey output always comes as palette indices with a grey palette.
  if (c.out_color_space == JCS_GRAYSCALE) c.quantize_colors = TRUE;
  d->flip = (f & JPEG_OPTION_ROW_ORDER) ? o->flipRows != 0 : true;
  d->exchange = (f & JPEG_OPTION_ROW_ORDER) ? o->exchangeRedBlue != 0 : true;
  d->lastPassDue = ((f & JPEG_OPTION_FANCY_UPSAMPLING) && o->doFancyUpsampling) ||
                   ((f & JPEG_OPTION_QUANTIZE) && o->quantizeColors && o->twoPassQuantize);
  // A bitmap wants blue, green, red: let libjpeg's colour conversion write that order directly.
  d->decoderSwaps = d->outputKind != JPEG_OUTPUT_PIXELS && d->exchange && !c.quantize_colors &&
                    c.out_color_space == JCS_RGB;
  if (d->decoderSwaps) c.out_color_space = JCS_EXT_BGR;
}

// Sizes of the bitmap, from the output dimensions, refused when they pass a page of 100 inches
// at 1200 dpi or do not fit the bitmap headers' 32-bit fields.
void ComputeSizes(Decoder* d) {
  const jpeg_decompress_struct& c = d->cinfo;
  uint64_t width = c.output_width;
  uint64_t height = c.output_height;
  uint64_t components = static_cast<uint64_t>(std::max(c.output_components, 0));
  if (width == 0 || height == 0 || components == 0 || width > kMaxSide || height > kMaxSide) Fail(d, kImageTooLarge);
  d->stride = (width * components + 3) & ~uint64_t{3};
  d->imageBytes = d->stride * height;
  uint64_t largestFile = kFileHeaderSize + kInfoHeaderSize + 4 * kMaxPaletteEntries + d->imageBytes;
  if (largestFile > UINT32_MAX || d->imageBytes > SIZE_MAX) Fail(d, kImageTooLarge);
}

bool WantsPalette(const Decoder* d) {
  return d->askedSpace == JCS_GRAYSCALE || (d->askedSpace == JCS_RGB && d->cinfo.quantize_colors);
}

void SwapRedBlue(JSAMPROW row, JDIMENSION width) {
  for (JDIMENSION x = 0; x < width; ++x, row += 3) std::swap(row[0], row[2]);
}

// Decodes up to `count` rows (at most kRowsPerRead) into the places d->rows points at: colour
// pixels exchanged when `swap`, each row's padding after its `rowBytes` cleared. Returns the
// rows decoded, at least one.
JDIMENSION ReadBatch(Decoder* d, JDIMENSION count, bool swap, size_t rowBytes, size_t padding) {
  jpeg_decompress_struct& c = d->cinfo;
  JDIMENSION got = jpeg_read_scanlines(&c, d->rows, count);
  if (got == 0) Fail(d, kBadInputFile);
  for (JDIMENSION i = 0; i < got; ++i) {
    if (swap) SwapRedBlue(d->rows[i], c.output_width);
    std::memset(d->rows[i] + rowBytes, 0, padding);
  }
  return got;
}

// Reads the pass's rows straight into their places in the output block.
void ReadRows(Decoder* d, BYTE* pixels) {
  jpeg_decompress_struct& c = d->cinfo;
  JDIMENSION height = c.output_height;
  bool bitmap = d->outputKind != JPEG_OUTPUT_PIXELS;
  bool flip = bitmap && d->flip;
  bool swap = bitmap && d->exchange && !d->decoderSwaps && !c.quantize_colors && c.output_components == 3;
  size_t rowBytes = static_cast<size_t>(c.output_width) * static_cast<size_t>(c.output_components);
  size_t padding = static_cast<size_t>(d->stride) - rowBytes;
  d->rowsDone = 0;
  d->extraRows = bitmap ? height : 0;
  while (c.output_scanline < height) {
    JDIMENSION first = c.output_scanline;
    JDIMENSION count = std::min(kRowsPerRead, height - first);
    for (JDIMENSION i = 0; i < count; ++i) {
      JDIMENSION y = flip ? height - 1 - (first + i) : first + i;
      d->rows[i] = pixels + static_cast<size_t>(y) * d->stride;
    }
    ReadBatch(d, count, swap, rowBytes, padding);
  }
  if (bitmap) {
    // The rows are in bitmap order now; count them for the progress total. libjpeg's own
    // counter last showed the start of the final row group: the pass is complete.
    d->cinfo.progress->pass_counter = d->cinfo.progress->pass_limit;
    d->rowsDone = height;
    ReportProgress(d);
  }
}

// The pass's palette in a new block: the colour map's entries as blue, green, red, or a grey ramp.
void BuildPalette(Decoder* d) {
  if (d->palette != nullptr) d->palette = GlobalFree(d->palette);
  d->paletteEntries = 0;
  if (!WantsPalette(d)) return;
  const jpeg_decompress_struct& c = d->cinfo;
  uint32_t n = static_cast<uint32_t>(std::max(c.actual_number_of_colors, 0));
  if (n == 0 || n > kMaxPaletteEntries || c.colormap == nullptr) n = kMaxPaletteEntries;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n * 4);
  if (block == nullptr) Fail(d, kNoMemory);
  d->palette = block;
  auto* entries = static_cast<BYTE*>(GlobalLock(block));
  if (entries == nullptr) Fail(d, kNoMemory);
  for (uint32_t i = 0; i < n; ++i) {
    BYTE* e = entries + 4 * i;
    if (c.colormap == nullptr || static_cast<int>(i) >= c.actual_number_of_colors) {
      e[0] = e[1] = e[2] = static_cast<BYTE>(i);
    } else if (c.out_color_components >= 3) {
      e[0] = c.colormap[2][i];
      e[1] = c.colormap[1][i];
      e[2] = c.colormap[0][i];
    } else {
      e[0] = e[1] = e[2] = c.colormap[0][i];
    }
  }
  GlobalUnlock(block);
  d->paletteEntries = n;
}

void Put16(BYTE* p, uint32_t v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
void Put32(BYTE* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

uint32_t PelsPerMeter(UINT8 unit, UINT16 density) {
  if (unit == 1) return density * 39u;  // dots per inch
  if (unit == 2) return density * 100u;  // dots per centimetre
  return 0;
}

// BITMAPINFOHEADER and palette at the start of a DIB block.
void WriteInfoHeader(Decoder* d, BYTE* dib) {
  const jpeg_decompress_struct& c = d->cinfo;
  Put32(dib + 0, kInfoHeaderSize);
  Put32(dib + 4, c.output_width);
  Put32(dib + 8, c.output_height);
  Put16(dib + 12, 1);
  Put16(dib + 14, static_cast<uint32_t>(c.output_components) * 8);
  Put32(dib + 16, 0);
  Put32(dib + 20, static_cast<uint32_t>(d->imageBytes));
  Put32(dib + 24, PelsPerMeter(c.density_unit, c.X_density));
  Put32(dib + 28, PelsPerMeter(c.density_unit, c.Y_density));
  Put32(dib + 32, d->paletteEntries);
  Put32(dib + 36, 0);
  if (d->paletteEntries == 0) return;
  auto* entries = static_cast<BYTE*>(GlobalLock(d->palette));
  if (entries == nullptr) Fail(d, kNoMemory);
  std::memcpy(dib + kInfoHeaderSize, entries, d->paletteEntries * 4);
  GlobalUnlock(d->palette);
}

// Makes the handle variable hold a block of exactly `bytes`, keeping one of that size. The block
// is not cleared: every byte of it is written (the row padding by ReadRows), which spares a
// page-sized memset.
HGLOBAL EnsureBlock(Decoder* d, HGLOBAL* variable, uint64_t bytes) {
  if (*variable != nullptr && GlobalSize(*variable) != bytes) *variable = GlobalFree(*variable);
  if (*variable == nullptr) {
    *variable = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes));
    if (*variable == nullptr) Fail(d, kNoMemory);
  }
  return *variable;
}

BYTE* Lock(Decoder* d, HGLOBAL block) {
  auto* p = static_cast<BYTE*>(GlobalLock(block));
  if (p == nullptr) Fail(d, kNoMemory);
  d->locked = block;
  return p;
}

void Unlock(Decoder* d) {
  GlobalUnlock(d->locked);
  d->locked = nullptr;
}

void FillInfo(Decoder* d) {
  JpegImageInfo* info = d->info;
  const jpeg_decompress_struct& c = d->cinfo;
  info->outputHeight = c.output_height;
  info->outputWidth = c.output_width;
  info->outColorSpace = d->askedSpace;
  info->outputComponents = static_cast<DWORD>(c.output_components);
  info->hasPalette = d->paletteEntries != 0 ? 1 : 0;
  info->paletteEntries = d->paletteEntries;
  if (info->palette != nullptr) GlobalFree(info->palette);
  info->palette = d->palette;
  d->palette = nullptr;
  info->jpegColorSpace = c.jpeg_color_space;
  info->numComponents = static_cast<DWORD>(c.num_components);
  info->restartInterval = c.restart_interval;
  info->sawJfifMarker = c.saw_JFIF_marker;
  info->jfifMajorVersion = c.JFIF_major_version;
  info->jfifMinorVersion = c.JFIF_minor_version;
  info->densityUnit = c.density_unit;
  info->xDensity = c.X_density;
  info->yDensity = c.Y_density;
  info->sawAdobeMarker = c.saw_Adobe_marker;
  info->adobeTransform = c.Adobe_transform;
  info->ccir601Sampling = c.CCIR601_sampling;
}

void WriteBmpFile(Decoder* d, const BYTE* dib, uint64_t dibBytes) {
  BYTE header[kFileHeaderSize] = {'B', 'M'};
  uint32_t offBits = kFileHeaderSize + kInfoHeaderSize + d->paletteEntries * 4;
  Put32(header + 2, static_cast<uint32_t>(kFileHeaderSize + dibBytes));
  Put32(header + 6, 0);
  Put32(header + 10, offBits);
  if (std::fseek(d->out, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof(header), d->out) != sizeof(header) ||
      std::fwrite(dib, 1, static_cast<size_t>(dibBytes), d->out) != dibBytes || std::fflush(d->out) != 0)
    Fail(d, kWriteFailed);
}

// One output pass: rows, palette, image information and the output itself.
void OutputPass(Decoder* d) {
  jpeg_decompress_struct& c = d->cinfo;
  if (d->buffered) jpeg_start_output(&c, c.input_scan_number);
  BuildPalette(d);
  if (d->outputKind == JPEG_OUTPUT_PIXELS) {
    BYTE* pixels = Lock(d, EnsureBlock(d, static_cast<HGLOBAL*>(d->output), d->imageBytes));
    ReadRows(d, pixels);
  } else {
    uint64_t headerBytes = kInfoHeaderSize + uint64_t{d->paletteEntries} * 4;
    uint64_t dibBytes = headerBytes + d->imageBytes;
    HGLOBAL* variable = d->outputKind == JPEG_OUTPUT_DIB ? static_cast<HGLOBAL*>(d->output) : &d->scratch;
    BYTE* dib = Lock(d, EnsureBlock(d, variable, dibBytes));
    ReadRows(d, dib + headerBytes);
    WriteInfoHeader(d, dib);
    if (d->outputKind == JPEG_OUTPUT_BMP_FILE) WriteBmpFile(d, dib, dibBytes);
  }
  Unlock(d);
  if (d->buffered) jpeg_finish_output(&c);
  if (d->info != nullptr) FillInfo(d);
}

void SaveMarkers(Decoder* d) {
  uint64_t total = 0;
  for (jpeg_saved_marker_ptr m = d->cinfo.marker_list; m != nullptr; m = m->next) total += 9 + m->data_length;
  if (d->info->markers != nullptr) d->info->markers = GlobalFree(d->info->markers);
  if (total == 0) return;
  if (total > SIZE_MAX) Fail(d, kNoMemory);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(total));
  if (block == nullptr) Fail(d, kNoMemory);
  d->info->markers = block;
  BYTE* p = Lock(d, block);
  for (jpeg_saved_marker_ptr m = d->cinfo.marker_list; m != nullptr; m = m->next) {
    p[0] = m->marker;
    Put32(p + 1, m->original_length);
    Put32(p + 5, m->data_length);
    if (m->data_length != 0) std::memcpy(p + 9, m->data, m->data_length);
    p += 9 + m->data_length;
  }
  Unlock(d);
}

void OpenSource(Decoder* d) {
  const JpegInput* input = d->input;
  if (d->inputKind == JPEG_INPUT_FILE || d->inputKind == JPEG_INPUT_ABBREVIATED_FILE) {
    d->in = OpenHostFile(static_cast<const char*>(input->first), "rb");
    if (d->in == nullptr) Fail(d, d->inputKind == JPEG_INPUT_FILE ? kCannotOpenInput : kCannotOpenHeader);
    jpeg_stdio_src(&d->cinfo, d->in);
  } else {
    GlobalJpegSource(&d->cinfo, static_cast<HGLOBAL*>(const_cast<void*>(input->first)));
  }
}

void ReadHeader(Decoder* d) {
  jpeg_decompress_struct& c = d->cinfo;
  int result = jpeg_read_header(&c, FALSE);
  if (d->inputKind == JPEG_INPUT_FILE || d->inputKind == JPEG_INPUT_MEMORY) {
    if (result != JPEG_HEADER_OK) Fail(d, kBadHeader);
    return;
  }
  if (result != JPEG_HEADER_TABLES_ONLY) Fail(d, kBadHeader);
  if (d->inputKind == JPEG_INPUT_ABBREVIATED_FILE) {
    std::fclose(d->in);
    d->in = OpenHostFile(static_cast<const char*>(d->input->second), "rb");
    if (d->in == nullptr) Fail(d, kCannotOpenData);
    jpeg_stdio_src(&c, d->in);
  } else {
    GlobalJpegSource(&c, static_cast<HGLOBAL*>(const_cast<void*>(d->input->second)));
  }
  if (jpeg_read_header(&c, FALSE) != JPEG_HEADER_OK) Fail(d, kBadDataHeader);
}

// Everything up to the first output pass: the decompressor, its source, the header, the options
// and the output's sizes.
void StartDecode(Decoder* d) {
  jpeg_decompress_struct& c = d->cinfo;
  c.err = jpeg_std_error(&d->err.pub);
  d->err.pub.error_exit = ErrorExit;
  d->err.pub.emit_message = IgnoreMessage;
  d->err.pub.output_message = IgnoreOutput;
  InstallWrapperMessages(&d->err.pub);
  d->created = true;
  jpeg_create_decompress(&c);
  d->progressRecord.pub.progress_monitor = ProgressMonitor;
  d->progressRecord.decoder = d;
  c.progress = &d->progressRecord.pub;

  OpenSource(d);
  if (d->outputKind == JPEG_OUTPUT_BMP_FILE) {
    d->out = OpenHostFile(static_cast<const char*>(d->output), "wb");
    if (d->out == nullptr) Fail(d, kCannotOpenOutput);
  }
  if (d->info != nullptr && d->info->keepMarkers) {
    jpeg_save_markers(&c, JPEG_COM, 0xFFFF);
    for (int m = 0; m < 16; ++m) jpeg_save_markers(&c, JPEG_APP0 + m, 0xFFFF);
  }
  ReadHeader(d);

  d->buffered = d->pass != nullptr && jpeg_has_multiple_scans(&c);
  c.buffered_image = d->buffered ? TRUE : FALSE;
  ApplyOptions(d);
  jpeg_calc_output_dimensions(&c);
  ComputeSizes(d);
  if (!jpeg_start_decompress(&c)) Fail(d, kBadInputFile);
}

void Decode(Decoder* d) {
  jpeg_decompress_struct& c = d->cinfo;
  StartDecode(d);
  if (!d->buffered) {
    OutputPass(d);
  } else {
    // Progressive image with a pass callback: show each scan as it comes, cheaply, then the
    // finished image once more at full quality when the options ask for it.
    for (;;) {
      c.do_fancy_upsampling = FALSE;
      OutputPass(d);
      if (!d->pass()) Fail(d, kProcessCanceled);
      if (jpeg_input_complete(&c)) break;
    }
    if (d->lastPassDue) {
      c.do_fancy_upsampling = TRUE;
      OutputPass(d);
    }
  }
  if (d->info != nullptr && d->info->keepMarkers) SaveMarkers(d);
  jpeg_finish_decompress(&c);
}

// The one place that catches libjpeg's error exit; true when the decode ran through.
bool RunDecode(Decoder* d) {
  if (setjmp(d->err.jump) != 0) return false;
  Decode(d);
  return true;
}

void CopyMessage(char* message, const char* text) {
  if (message == nullptr) return;
  size_t n = std::min<size_t>(std::strlen(text), JPEG_MESSAGE_MIN - 1);
  std::memcpy(message, text, n);
  message[n] = '\0';
}

// Frees whatever a handle variable holds, unlocking it first.
void Release(HGLOBAL* variable) {
  if (*variable == nullptr) return;
  while (GlobalFlags(*variable) & GMEM_LOCKCOUNT) GlobalUnlock(*variable);
  *variable = GlobalFree(*variable);
}

void CleanUp(Decoder* d, bool ok, char* message) {
  if (d->locked != nullptr) Unlock(d);
  if (d->created) jpeg_destroy_decompress(&d->cinfo);
  if (d->in != nullptr) std::fclose(d->in);
  if (d->out != nullptr) std::fclose(d->out);
  if (d->scratch != nullptr) GlobalFree(d->scratch);
  if (d->palette != nullptr) GlobalFree(d->palette);
  if (ok) return;
  if (d->outputKind == JPEG_OUTPUT_BMP_FILE) {
    DeleteHostFile(static_cast<const char*>(d->output));
  } else {
    Release(static_cast<HGLOBAL*>(d->output));
  }
  if (d->info != nullptr) {
    if (d->info->palette != nullptr) GlobalFree(d->info->palette);
    if (d->info->markers != nullptr) GlobalFree(d->info->markers);
    std::memset(d->info, 0, sizeof(*d->info));
  }
  CopyMessage(message, d->err.text);
}

// The next `count` rows of the image, top row first, `stride` bytes apart from `at`, laid out as
// ReadRows lays out a bitmap's rows.
void ReadRowsDown(Decoder* d, BYTE* at, JDIMENSION count) {
  jpeg_decompress_struct& c = d->cinfo;
  if (count > c.output_height - c.output_scanline) Fail(d, kBadInputFile);
  bool swap = d->exchange && !d->decoderSwaps && !c.quantize_colors && c.output_components == 3;
  size_t rowBytes = static_cast<size_t>(c.output_width) * static_cast<size_t>(c.output_components);
  size_t padding = static_cast<size_t>(d->stride) - rowBytes;
  while (count > 0) {
    JDIMENSION batch = std::min(kRowsPerRead, count);
    for (JDIMENSION i = 0; i < batch; ++i) d->rows[i] = at + static_cast<size_t>(i) * d->stride;
    JDIMENSION got = ReadBatch(d, batch, swap, rowBytes, padding);
    at += static_cast<size_t>(got) * d->stride;
    count -= got;
  }
}

// The places that catch libjpeg's error exit for a row reader; true when the step ran through.
bool RunStart(Decoder* d) {
  if (setjmp(d->err.jump) != 0) return false;
  StartDecode(d);
  return true;
}

bool RunRowsDown(Decoder* d, BYTE* at, JDIMENSION count) {
  if (setjmp(d->err.jump) != 0) return false;
  ReadRowsDown(d, at, count);
  return true;
}

}  // namespace

struct JpegRowReader {
  HGLOBAL source;  // the handle variable the source manager reads
  JpegInput input;
  Decoder decoder;
  bool failed;
};

JpegRowReader* OpenJpegRowReader(HGLOBAL jpeg, const JpegDecodeOptions* options, JpegRowLayout* layout,
                                 char* message) {
  if (layout == nullptr) {
    CopyMessage(message, kInvalidParameter);
    return nullptr;
  }
  *layout = JpegRowLayout{};
  static_assert(std::is_trivially_destructible_v<JpegRowReader>);
  auto* r = new (std::nothrow) JpegRowReader{};
  if (r == nullptr) {
    CopyMessage(message, "Not enough free memory for operation");
    return nullptr;
  }
  r->source = jpeg;
  r->input = JpegInput{&r->source, nullptr};
  if (const char* failure = CheckArguments(&r->input, JPEG_INPUT_MEMORY, &r->source, JPEG_OUTPUT_DIB, options, nullptr)) {
    CopyMessage(message, failure);
    delete r;
    return nullptr;
  }
  Decoder* d = &r->decoder;
  d->input = &r->input;
  d->inputKind = JPEG_INPUT_MEMORY;
  d->outputKind = JPEG_OUTPUT_DIB;  // rows as a bitmap holds them
  d->options = options;
  const bool started = RunStart(d);
  d->options = nullptr;  // the caller's options served the start only
  if (!started) {
    CopyMessage(message, d->err.text);
    CloseJpegRowReader(r);
    return nullptr;
  }
  const jpeg_decompress_struct& c = d->cinfo;
  layout->width = c.output_width;
  layout->height = c.output_height;
  layout->components = static_cast<DWORD>(c.output_components);
  layout->stride = static_cast<DWORD>(d->stride);
  return r;
}

BOOL ReadJpegRows(JpegRowReader* reader, BYTE* rows, DWORD count, char* message) {
  if (reader == nullptr || rows == nullptr || reader->failed) {
    CopyMessage(message, kInvalidParameter);
    return FALSE;
  }
  Decoder* d = &reader->decoder;
  if (!RunRowsDown(d, rows, count)) {
    reader->failed = true;
    CopyMessage(message, d->err.text);
    return FALSE;
  }
  return TRUE;
}

void CloseJpegRowReader(JpegRowReader* reader) {
  if (reader == nullptr) return;
  Decoder* d = &reader->decoder;
  if (d->created) jpeg_destroy_decompress(&d->cinfo);
  if (d->palette != nullptr) GlobalFree(d->palette);
  delete reader;
}

BOOL DecodeJpeg(const JpegInput* input, UINT inputKind, void* output, UINT outputKind,
                const JpegDecodeOptions* options, JpegImageInfo* info, JpegProgressCallback progress,
                JpegPassCallback pass, char* message) {
  if (const char* failure = CheckArguments(input, inputKind, output, outputKind, options, info)) {
    CopyMessage(message, failure);
    return FALSE;
  }
  if (outputKind == JPEG_OUTPUT_BMP_FILE)
    DeleteHostFile(static_cast<const char*>(output));
  else
    Release(static_cast<HGLOBAL*>(output));

  // Plain data only: RunDecode may leave Decode by a jump at any libjpeg call.
  static_assert(std::is_trivially_destructible_v<Decoder>);
  Decoder decoder{};
  Decoder* d = &decoder;
  d->input = input;
  d->inputKind = inputKind;
  d->output = output;
  d->outputKind = outputKind;
  d->options = options;
  d->info = info;
  d->progress = progress;
  d->pass = pass;
  bool ok = RunDecode(d);
  CleanUp(d, ok, message);
  return ok ? TRUE : FALSE;
}

BOOL DecodeJpegFileToBmp(LPCSTR jpegPath, LPCSTR bmpPath, const JpegDecodeOptions* options,
                         JpegProgressCallback progress, JpegPassCallback pass, char* message) {
  JpegInput input{jpegPath, nullptr};
  return DecodeJpeg(&input, JPEG_INPUT_FILE, const_cast<char*>(bmpPath), JPEG_OUTPUT_BMP_FILE, options, nullptr,
                    progress, pass, message);
}

BOOL DecodeJpegFileToDib(LPCSTR jpegPath, HGLOBAL* dib, const JpegDecodeOptions* options,
                         JpegProgressCallback progress, JpegPassCallback pass, char* message) {
  JpegInput input{jpegPath, nullptr};
  return DecodeJpeg(&input, JPEG_INPUT_FILE, dib, JPEG_OUTPUT_DIB, options, nullptr, progress, pass, message);
}

BOOL DecodeJpegMemoryToDib(HGLOBAL jpeg, HGLOBAL* dib, const JpegDecodeOptions* options,
                           JpegProgressCallback progress, JpegPassCallback pass, char* message) {
  HGLOBAL data = jpeg;
  JpegInput input{&data, nullptr};
  return DecodeJpeg(&input, JPEG_INPUT_MEMORY, dib, JPEG_OUTPUT_DIB, options, nullptr, progress, pass, message);
}
