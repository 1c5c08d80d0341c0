// libjpeg source manager over a global memory block.
#include <algorithm>
#include <cstring>

#include "JpegDecode.h"
#include "messages.h"
#include "win32/memory.h"

namespace {

constexpr size_t kBufferSize = 0x40000;  // the block is read 256 KiB at a time
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

struct GlobalSource {
  jpeg_source_mgr pub;
  HGLOBAL* handle;   // the caller's variable, read at every refill
  SIZE_T position;   // bytes of the block already read
  JOCTET* buffer;
  boolean dataRead;  // a refill found data since the source was (re)started
  boolean atEnd;     // the last refill supplied the end-of-image marker
};

GlobalSource* SourceOf(j_decompress_ptr cinfo) { return reinterpret_cast<GlobalSource*>(cinfo->src); }

void InitSource(j_decompress_ptr cinfo) { SourceOf(cinfo)->dataRead = FALSE; }

void SupplyEndOfImage(GlobalSource* src) {
  src->pub.next_input_byte = kEndOfImage;
  src->pub.bytes_in_buffer = sizeof(kEndOfImage);
  src->atEnd = TRUE;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  GlobalSource* src = SourceOf(cinfo);
  HGLOBAL block = src->handle != nullptr ? *src->handle : nullptr;
  SIZE_T size = block != nullptr ? GlobalSize(block) : 0;
  if (size == 0) {
    if (!src->dataRead) jpegdecode::RaiseWrapperError(reinterpret_cast<j_common_ptr>(cinfo), jpegdecode::kMemoryReadError);
    SupplyEndOfImage(src);
    return TRUE;
  }
  if (src->position >= size) {
    // The data ended before its end-of-image marker: finish the image with what came.
    SupplyEndOfImage(src);
    return TRUE;
  }
  auto* data = static_cast<const JOCTET*>(GlobalLock(block));
  if (data == nullptr) {
    src->position = 0;
    jpegdecode::RaiseWrapperError(reinterpret_cast<j_common_ptr>(cinfo), jpegdecode::kMemoryReadError);
  }
  size_t n = std::min<SIZE_T>(size - src->position, kBufferSize);
  std::memcpy(src->buffer, data + src->position, n);
  src->position += n;
  GlobalUnlock(block);
  src->dataRead = TRUE;
  src->atEnd = FALSE;
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {  // NOLINT(runtime/int): libjpeg's signature
  GlobalSource* src = SourceOf(cinfo);
  if (count <= 0) return;
  size_t n = static_cast<size_t>(count);
  while (n > src->pub.bytes_in_buffer) {
    n -= src->pub.bytes_in_buffer;
    FillInputBuffer(cinfo);
    // Past the end there is nothing left to skip: leave the end-of-image marker to be read.
    if (src->atEnd) return;
  }
  src->pub.next_input_byte += n;
  src->pub.bytes_in_buffer -= n;
}

void TermSource(j_decompress_ptr) {}

}  // namespace

void GlobalJpegSource(j_decompress_ptr cinfo, HGLOBAL* handleVariable) {
  jpegdecode::InstallWrapperMessages(cinfo->err);
  if (cinfo->src == nullptr || cinfo->src->init_source != InitSource) {
    auto common = reinterpret_cast<j_common_ptr>(cinfo);
    auto* src = static_cast<GlobalSource*>((*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(GlobalSource)));
    std::memset(src, 0, sizeof(GlobalSource));
    src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_large)(common, JPOOL_PERMANENT, kBufferSize));
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInputBuffer;
    src->pub.skip_input_data = SkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    cinfo->src = &src->pub;
  }
  GlobalSource* src = SourceOf(cinfo);
  src->handle = handleVariable;
  src->position = 0;
  src->atEnd = FALSE;
  src->pub.next_input_byte = nullptr;
  src->pub.bytes_in_buffer = 0;
}
