#include "messages.h"

#include <cstdlib>

namespace jpegdecode {

namespace {
const char* const kTexts[] = {
    "Memory read error",
    "Process canceled",
    "Not enough free memory for operation",
    "Bad input file",
    "Bad input data, cannot read JPEG header",
    "Bad input data file, cannot read JPEG header",
    "Invalid parameter: null Quant table pointer",
    "Invalid parameter: null Huffman table pointer",
    "Cannot write data to out file. Disk full?",
    "Bad input data, image too large",
    "Cannot open input file",
    "Cannot open input header file",
    "Cannot open input data file",
    "Cannot open output file",
};
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == kLastWrapperMessage - kFirstWrapperMessage + 1);
}  // namespace

void InstallWrapperMessages(jpeg_error_mgr* err) {
  if (err->addon_message_table != nullptr) return;
  err->addon_message_table = kTexts;
  err->first_addon_message = kFirstWrapperMessage;
  err->last_addon_message = kLastWrapperMessage;
}

void RaiseWrapperError(j_common_ptr cinfo, WrapperMessage code) {
  cinfo->err->msg_code = code;
  (*cinfo->err->error_exit)(cinfo);
  // An error exit that returns would let libjpeg run on in a broken state.
  std::abort();
}

}  // namespace jpegdecode
