#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "com/combase.h"
#include "com/stream.h"
#include "fixture.h"
#include "testsupport/tools.h"
#include "wia/wias.h"
#include "win32/files.h"

namespace {

uint32_t u32(const std::vector<BYTE>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t u16(const std::vector<BYTE>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

constexpr LONG kRowBytes = kFakePageWidth / 8;
constexpr LONG kImageBytes = kRowBytes * kFakePageLines;

// The pixel rows of the fake driver's page `page`, as the driver sent them.
void expectRows(const std::vector<BYTE>& bytes, size_t at, int page) {
  ASSERT_EQ(bytes.size(), at + kImageBytes);
  for (LONG r = 0; r < kFakePageLines; ++r)
    for (LONG i = 0; i < kRowBytes; ++i) ASSERT_EQ(bytes[at + r * kRowBytes + i], (page << 4) | r) << r;
}

// An information header of a 1-bit page with its black and white palette, at `at`.
void expectBilevelHeader(const std::vector<BYTE>& b, size_t at) {
  EXPECT_EQ(u32(b, at), 40u);
  EXPECT_EQ(u32(b, at + 4), static_cast<uint32_t>(kFakePageWidth));
  EXPECT_EQ(u32(b, at + 8), static_cast<uint32_t>(kFakePageLines));  // bottom-up
  EXPECT_EQ(u16(b, at + 12), 1);
  EXPECT_EQ(u16(b, at + 14), 1);
  EXPECT_EQ(u32(b, at + 20), static_cast<uint32_t>(kImageBytes));
  EXPECT_EQ(u32(b, at + 32), 2u);
  EXPECT_EQ(u32(b, at + 40), 0x00000000u);
  EXPECT_EQ(u32(b, at + 44), 0x00FFFFFFu);
}

TEST_F(WiaService, ImageInformationDescribesTheBitmapOfTheItem) {
  struct Case {
    LONG dataType;  // sets the depth through the driver's rule
    GUID format;
    LONG header;
  } cases[] = {
      {WIA_DATA_THRESHOLD, WiaImgFmt_BMP, 14 + 40 + 8},
      {WIA_DATA_THRESHOLD, WiaImgFmt_MEMORYBMP, 40 + 8},
      {WIA_DATA_GRAYSCALE, WiaImgFmt_BMP, 14 + 40 + 1024},
      {WIA_DATA_GRAYSCALE, WiaImgFmt_MEMORYBMP, 40 + 1024},
  };
  for (auto& c : cases) {
    ASSERT_EQ(feeder_->WriteLong(WIA_IPA_DATATYPE, c.dataType), S_OK);
    std::vector<BYTE> buffer(2000, 0xEE);
    MINIDRV_TRANSFER_CONTEXT t{};
    t.guidFormatID = c.format;
    t.pTransferBuffer = buffer.data();
    t.lBufferSize = static_cast<LONG>(buffer.size());
    ASSERT_EQ(wiasGetImageInformation(feeder_->Context(), 0, &t), S_OK);
    LONG depth = c.dataType == WIA_DATA_THRESHOLD ? 1 : 8;
    LONG row = (kFakePageWidth * depth + 31) / 32 * 4;
    EXPECT_EQ(t.lDepth, depth);
    EXPECT_EQ(t.cbWidthInBytes, row);
    EXPECT_EQ(t.lImageSize, row * kFakePageLines);
    EXPECT_EQ(t.lHeaderSize, c.header);
    EXPECT_EQ(t.lItemSize, c.header + row * kFakePageLines);
    EXPECT_EQ(t.lXRes, 100);
    bool file = c.format == WiaImgFmt_BMP;
    if (file) {
      EXPECT_EQ(buffer[0], 'B');
      EXPECT_EQ(u32(buffer, 2), static_cast<uint32_t>(t.lItemSize));
      EXPECT_EQ(u32(buffer, 10), static_cast<uint32_t>(c.header));
    }
    size_t info = file ? 14 : 0;
    EXPECT_EQ(u16(buffer, info + 14), depth);
    if (depth == 8) {
      EXPECT_EQ(u32(buffer, info + 40 + 4 * 200), 0x00C8C8C8u);  // the grey ramp
    }
    EXPECT_EQ(buffer[c.header], 0xEE);  // nothing written past the header
  }
  // With WIAS_INIT_CONTEXT the format and media type come from the item too.
  MINIDRV_TRANSFER_CONTEXT t{};
  ASSERT_EQ(wiasGetImageInformation(feeder_->Context(), WIAS_INIT_CONTEXT, &t), S_OK);
  EXPECT_EQ(t.guidFormatID, WiaImgFmt_BMP);
  EXPECT_EQ(t.tymed, TYMED_FILE);
  // The root has no image.
  EXPECT_EQ(wiasGetImageInformation(root_->Context(), 0, &t), E_INVALIDARG);
  EXPECT_EQ(wiasGetImageInformation(feeder_->Context(), 0, nullptr), E_INVALIDARG);
}

TEST_F(WiaService, StreamTransferHandsEachPageItsOwnStream) {
  wia::TransferOptions options;
  wia::TransferResult result;
  ASSERT_EQ(options.generation, wia::Generation::Wia2);  // chosen by the system's version
  ASSERT_EQ(device_->Acquire(feeder_, options, &result), S_OK);
  ASSERT_EQ(result.pages.size(), 2u);
  EXPECT_EQ(result.pages[1], (std::vector<BYTE>{'P', 'G', 2, 0}));
  EXPECT_EQ(result.streamRequests, (std::vector<std::u16string>{u"0000\\Root\\Feeder", u"0000\\Root\\Feeder"}));
  ASSERT_EQ(result.messages.size(), 2u);
  EXPECT_EQ(result.messages[0].lMessage, WIA_TRANSFER_MSG_STATUS);
  EXPECT_EQ(result.messages[0].ulTransferredBytes, 4u);
  // The service locked through the driver's own still-image face, and wrote the settings first.
  EXPECT_EQ(log_->lockCalls, 1);
  EXPECT_EQ(log_->unlockCalls, 1);
  EXPECT_EQ(log_->writeItemPropertiesCalls, 1);
}

TEST_F(WiaService, StreamRequestsCanSkipAndCancel) {
  log_->pages = 3;
  wia::TransferOptions options;
  options.skipStreams = {2};
  wia::TransferResult result;
  ASSERT_EQ(device_->Acquire(feeder_, options, &result), S_OK);
  ASSERT_EQ(result.pages.size(), 2u);  // the skipped page has no stream
  EXPECT_EQ(result.pages[1][2], 3);
  EXPECT_EQ(log_->callbackResults[1], WIA_STATUS_SKIP_ITEM);

  options = wia::TransferOptions{};
  options.cancelAtStream = 2;
  EXPECT_EQ(device_->Acquire(feeder_, options, &result), S_FALSE);
  EXPECT_EQ(result.pages.size(), 1u);
  EXPECT_EQ(log_->unlockCalls, 2);  // unlocked after a cancelled transfer too

  options = wia::TransferOptions{};
  options.messageAnswer = E_ABORT;
  EXPECT_EQ(device_->Acquire(feeder_, options, &result), E_ABORT);
}

TEST_F(WiaService, LockHeldElsewhereStopsTheTransferBeforeTheDriver) {
  log_->lockResult = STIERR_DEVICE_LOCKED;
  wia::TransferResult result;
  EXPECT_EQ(device_->Acquire(feeder_, wia::TransferOptions{}, &result), MAKE_HRESULT_VALUE(0x80070021u));
  EXPECT_EQ(result.result, MAKE_HRESULT_VALUE(0x80070021u));
  EXPECT_EQ(log_->acquireCalls, 0);
  EXPECT_EQ(log_->unlockCalls, 0);
  EXPECT_EQ(device_->Lock(), MAKE_HRESULT_VALUE(0x80070021u));
  log_->lockResult = S_OK;
  EXPECT_EQ(device_->Lock(), S_OK);
  EXPECT_EQ(device_->Unlock(), S_OK);
  EXPECT_EQ(device_->Acquire(root_, wia::TransferOptions{}, &result), E_INVALIDARG);  // no image there
}

TEST_F(Wia1Service, CallbackTransferDeliversMemoryBitmapsPageByPage) {
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_TYMED, TYMED_CALLBACK), S_OK);
  wia::TransferOptions options;
  ASSERT_EQ(options.generation, wia::Generation::Wia1);
  wia::TransferResult result;
  ASSERT_EQ(device_->Acquire(feeder_, options, &result), S_OK);
  ASSERT_EQ(result.pages.size(), 2u);
  for (int page = 1; page <= 2; ++page) {
    const auto& bytes = result.pages[page - 1];
    ASSERT_GE(bytes.size(), 48u);
    expectBilevelHeader(bytes, 0);
    expectRows(bytes, 48, page);
  }
  // The buffer of 48 bytes (the item's buffer size) carries the header, then the 64 bytes of
  // rows in two pieces, then the end of the page with its number.
  ASSERT_EQ(result.callbacks.size(), 8u);
  const wia::CallbackRecord& header = result.callbacks[0];
  EXPECT_EQ(header.reason, IT_MSG_DATA);
  EXPECT_EQ(header.length, 48);
  EXPECT_EQ(result.callbacks[1].offset, 48);
  EXPECT_EQ(result.callbacks[1].length, 48);
  EXPECT_EQ(result.callbacks[2].length, 16);
  EXPECT_EQ(result.callbacks[3].reason, IT_MSG_NEW_PAGE);
  EXPECT_EQ(result.callbacks[3].reserved, 1);
  EXPECT_EQ(result.callbacks[7].reserved, 2);
}

// A sink that records what it was handed, in order: the data of each page and its end.
class RecordingSink : public wia::PageSink {
 public:
  HRESULT OpenPage(IStream** stream) override {
    events.push_back("open");
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream);
    if (SUCCEEDED(hr)) {
      (*stream)->AddRef();
      streams.push_back(*stream);
    }
    return hr;
  }
  HRESULT PageData(LONG offset, const BYTE* bytes, LONG length) override {
    if (pages.empty() || ended) pages.emplace_back();
    ended = false;
    auto& page = pages.back();
    if (page.size() < static_cast<size_t>(offset + length)) page.resize(static_cast<size_t>(offset + length));
    std::memcpy(page.data() + offset, bytes, static_cast<size_t>(length));
    events.push_back("data");
    return S_OK;
  }
  void PageEnd() override {
    ended = true;
    // A stream's bytes are there when its page ends.
    if (!streams.empty()) {
      STATSTG stat{};
      streams.back()->Stat(&stat, STATFLAG_NONAME);
      events.push_back("end " + std::to_string(stat.cbSize.QuadPart));
    } else {
      events.push_back("end");
    }
  }
  ~RecordingSink() override {
    for (IStream* s : streams) s->Release();
  }
  std::vector<std::string> events;
  std::vector<std::vector<BYTE>> pages;
  std::vector<IStream*> streams;
  bool ended = false;
};

TEST_F(WiaService, ASinkGetsEachStreamAndEachPageEndAsTheyHappen) {
  RecordingSink sink;
  wia::TransferOptions options;
  options.sink = &sink;
  wia::TransferResult result;
  ASSERT_EQ(device_->Acquire(feeder_, options, &result), S_OK);
  EXPECT_TRUE(result.pages.empty()) << "the pages went to the sink";
  EXPECT_TRUE(result.messages.empty()) << "nothing that grows with the job is kept";
  EXPECT_EQ(sink.events, (std::vector<std::string>{"open", "end 4", "open", "end 4"}));
  ASSERT_EQ(result.streamRequests.size(), 2u);
}

TEST_F(Wia1Service, ASinkGetsTheCallbackDataOfEachPage) {
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_TYMED, TYMED_CALLBACK), S_OK);
  RecordingSink sink;
  wia::TransferOptions options;
  options.sink = &sink;
  wia::TransferResult result;
  ASSERT_EQ(device_->Acquire(feeder_, options, &result), S_OK);
  EXPECT_TRUE(result.pages.empty());
  EXPECT_TRUE(result.callbacks.empty());
  EXPECT_EQ(sink.events, (std::vector<std::string>{"data", "data", "data", "end", "data", "data", "data", "end"}));
  ASSERT_EQ(sink.pages.size(), 2u);
  for (int page = 1; page <= 2; ++page) {
    expectBilevelHeader(sink.pages[page - 1], 0);
    expectRows(sink.pages[page - 1], 48, page);
  }
}

TEST_F(Wia1Service, CancelledCallbackEndsTheTransfer) {
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_TYMED, TYMED_CALLBACK), S_OK);
  wia::TransferOptions options;
  options.cancelAtCallback = 2;  // the first data piece after the header
  wia::TransferResult result;
  EXPECT_EQ(device_->Acquire(feeder_, options, &result), S_FALSE);
  EXPECT_EQ(result.callbacks.size(), 2u);
  EXPECT_EQ(log_->callbackResults.back(), S_FALSE);
  EXPECT_EQ(log_->unlockCalls, 1);
}

TEST_F(Wia1Service, CallbackBufferMustHoldWhatTheDriverSends) {
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_TYMED, TYMED_CALLBACK), S_OK);
  wia::TransferOptions options;
  options.bufferSize = 16;  // smaller than the header: the fake driver refuses to go on
  wia::TransferResult result;
  EXPECT_EQ(device_->Acquire(feeder_, options, &result), E_OUTOFMEMORY);
  EXPECT_TRUE(result.pages.empty());
}

TEST_F(Wia1Service, FileTransferWritesABitmapFile) {
  log_->pages = 1;
  WCHAR temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  wia::TransferOptions options;
  options.file = std::u16string(temp) + u"scan.bmp";
  wia::TransferResult result;
  ASSERT_EQ(device_->Acquire(feeder_, options, &result), S_OK);
  ASSERT_EQ(result.pages.size(), 1u);
  const auto& bytes = result.pages[0];
  ASSERT_GE(bytes.size(), 62u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(u32(bytes, 2), 62u + kImageBytes);
  EXPECT_EQ(u32(bytes, 10), 62u);
  expectBilevelHeader(bytes, 14);
  expectRows(bytes, 62, 1);
  ASSERT_EQ(result.callbacks.size(), 1u);
  EXPECT_EQ(result.callbacks[0].reason, IT_MSG_STATUS);

  // An outside reader agrees that it is a 64 x 8 bitmap.
  std::string path = win32::MapPath(std::u16string_view(options.file)).string();
  const pelmo::test::ToolRun run =
      pelmo::test::RunCommand("identify -format '%m %w %h' " + pelmo::test::ShellQuote(path) + " 2>/dev/null");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "BMP3 64 8");  // the bitmap format with the 40-byte information header
}

TEST_F(WiaService, EndOfPageAndPageFileNeedTheirContext) {
  MINIDRV_TRANSFER_CONTEXT t{};
  EXPECT_EQ(wiasSendEndOfPage(feeder_->Context(), 1, &t), E_INVALIDARG);  // no callback
  EXPECT_EQ(wiasSendEndOfPage(feeder_->Context(), 1, nullptr), E_INVALIDARG);
  EXPECT_EQ(wiasWritePageBufToFile(&t), E_INVALIDARG);  // no buffer
  BYTE buffer[8] = {};
  t.pTransferBuffer = buffer;
  t.lBufferSize = 8;
  t.lItemSize = 8;
  t.hFile = reinterpret_cast<LONG_PTR>(INVALID_HANDLE_VALUE);
  EXPECT_EQ(wiasWritePageBufToFile(&t), E_INVALIDARG);
  EXPECT_EQ(wiasWritePageBufToFile(nullptr), E_INVALIDARG);
}

}  // namespace
