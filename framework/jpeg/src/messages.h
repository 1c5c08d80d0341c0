// The wrapper's own failure texts, as a libjpeg add-on message table: every failure inside a
// decode, libjpeg's or the wrapper's, leaves through the decoder's error exit with a message code.
#pragma once

#include <cstdio>

#include <jpeglib.h>

namespace jpegdecode {

enum WrapperMessage {
  kFirstWrapperMessage = 1000,
  kMemoryReadError = kFirstWrapperMessage,
  kProcessCanceled,
  kNoMemory,
  kBadInputFile,
  kBadHeader,
  kBadDataHeader,
  kNullQuantTable,
  kNullHuffTable,
  kWriteFailed,
  kImageTooLarge,
  kCannotOpenInput,
  kCannotOpenHeader,
  kCannotOpenData,
  kCannotOpenOutput,
  kLastWrapperMessage = kCannotOpenOutput,
};

// Makes the error manager know the wrapper's texts (unless it already has an add-on table).
void InstallWrapperMessages(jpeg_error_mgr* err);

// Fails the decode in hand with one of the texts above: through the error manager's error exit,
// which does not return.
[[noreturn]] void RaiseWrapperError(j_common_ptr cinfo, WrapperMessage code);

}  // namespace jpegdecode
