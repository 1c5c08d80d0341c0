// Failures: each gives its message, leaves no output behind and leaks nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "jpeg_test_util.h"

using namespace jpegtest;

namespace {

Bytes WithSofSize(Bytes jpeg, uint16_t width, uint16_t height) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[i + 8] = static_cast<uint8_t>(width);
      break;
    }
  }
  return jpeg;
}

// The first Huffman table claims more codes than a table can hold.
Bytes WithBadHuffmanTable(Bytes jpeg) {
  for (size_t i = 2; i + 5 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC4) {
      for (int k = 0; k < 16; ++k) jpeg[i + 5 + k] = 0xFF;
      break;
    }
  }
  return jpeg;
}

class JpegDecodeFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    good_ = FixturePath("color_420.jpg");
    full_ = ReadFileBytes(good_);
    std::tie(tables_, data_) = SplitTables(full_);
    WriteFileBytes(Path("tables.jpg"), tables_);
    WriteFileBytes(Path("not.jpg"), Bytes{'B', 'M', 0, 0, 0, 0, 0, 0});
    before_ = win32::GetHeapCounters();
  }
  std::string Path(const std::string& name) const { return (root_.path() / name).string(); }

  win32::ScopedSystemRoot root_;
  std::string good_;
  Bytes full_, tables_, data_;
  win32::HeapCounters before_{};
};

struct Call {
  // What the decode gets; null members mean "not given".
  const char* name;
  std::function<BOOL(char* message, HGLOBAL* out, JpegImageInfo* info)> run;
  std::string expected;
};

int Cancel(int) { return 0; }
int CancelPass() { return 0; }
int Continue(int) { return 1; }

TEST_F(JpegDecodeFailure, EachFailureGivesItsMessageAndLeavesNothing) {
  JpegDecodeOptions grey{};
  grey.flags = JPEG_OPTION_COLOR_SPACE;
  grey.outColorSpace = JCS_GRAYSCALE;
  auto memory = [](const Bytes& bytes, HGLOBAL* out, char* message, const JpegDecodeOptions* o = nullptr) {
    HGLOBAL h = MakeGlobal(bytes);
    BOOL ok = DecodeJpegMemoryToDib(h, out, o, nullptr, nullptr, message);
    GlobalFree(h);
    return ok;
  };
  auto abbreviated = [](const Bytes& first, const Bytes& second, HGLOBAL* out, char* message) {
    HGLOBAL a = MakeGlobal(first);
    HGLOBAL b = MakeGlobal(second);
    JpegInput input{&a, &b};
    BOOL ok = DecodeJpeg(&input, JPEG_INPUT_ABBREVIATED_MEMORY, out, JPEG_OUTPUT_DIB, nullptr, nullptr, nullptr,
                         nullptr, message);
    GlobalFree(a);
    GlobalFree(b);
    return ok;
  };
  const std::string missing = Path("missing.jpg");
  const std::string tables = Path("tables.jpg");
  const std::string notJpeg = Path("not.jpg");
  const std::string good = good_;
  std::vector<Call> calls = {
      {"output kind 3",
       [&](char* m, HGLOBAL* out, JpegImageInfo* info) {
         JpegInput in{good.c_str(), nullptr};
         return DecodeJpeg(&in, JPEG_INPUT_FILE, out, 3, nullptr, info, nullptr, nullptr, m);
       },
       "Unsupported input/output requested"},
      {"input kind 4",
       [&](char* m, HGLOBAL* out, JpegImageInfo* info) {
         JpegInput in{good.c_str(), nullptr};
         return DecodeJpeg(&in, 4, out, JPEG_OUTPUT_DIB, nullptr, info, nullptr, nullptr, m);
       },
       "Unsupported input/output requested"},
      {"no handle pointer",
       [&](char* m, HGLOBAL*, JpegImageInfo*) {
         return DecodeJpegFileToDib(good.c_str(), nullptr, nullptr, nullptr, nullptr, m);
       },
       "Invalid function call parameter"},
      {"no BMP path",
       [&](char* m, HGLOBAL*, JpegImageInfo*) {
         return DecodeJpegFileToBmp(good.c_str(), nullptr, nullptr, nullptr, nullptr, m);
       },
       "Invalid function call parameter"},
      {"bare rows without options",
       [&](char* m, HGLOBAL* out, JpegImageInfo* info) {
         JpegInput in{good.c_str(), nullptr};
         return DecodeJpeg(&in, JPEG_INPUT_FILE, out, JPEG_OUTPUT_PIXELS, nullptr, info, nullptr, nullptr, m);
       },
       "Invalid function call parameter"},
      {"bare rows without image info",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) {
         JpegInput in{good.c_str(), nullptr};
         return DecodeJpeg(&in, JPEG_INPUT_FILE, out, JPEG_OUTPUT_PIXELS, &grey, nullptr, nullptr, nullptr, m);
       },
       "Invalid function call parameter"},
      {"no input path",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) {
         return DecodeJpegFileToDib(nullptr, out, nullptr, nullptr, nullptr, m);
       },
       "Invalid function call parameter"},
      {"abbreviated without the data path",
       [&](char* m, HGLOBAL* out, JpegImageInfo* info) {
         JpegInput in{tables.c_str(), nullptr};
         return DecodeJpeg(&in, JPEG_INPUT_ABBREVIATED_FILE, out, JPEG_OUTPUT_DIB, nullptr, info, nullptr, nullptr, m);
       },
       "Invalid function call parameter"},
      {"colour space out of range",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) {
         JpegDecodeOptions o = grey;
         o.outColorSpace = 999;
         return DecodeJpegFileToDib(good.c_str(), out, &o, nullptr, nullptr, m);
       },
       "Invalid function call parameter"},
      {"missing file",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) {
         return DecodeJpegFileToDib(missing.c_str(), out, nullptr, nullptr, nullptr, m);
       },
       "Cannot open input file"},
      {"missing tables file",
       [&](char* m, HGLOBAL* out, JpegImageInfo* info) {
         JpegInput in{missing.c_str(), good.c_str()};
         return DecodeJpeg(&in, JPEG_INPUT_ABBREVIATED_FILE, out, JPEG_OUTPUT_DIB, nullptr, info, nullptr, nullptr, m);
       },
       "Cannot open input header file"},
      {"missing data file",
       [&](char* m, HGLOBAL* out, JpegImageInfo* info) {
         JpegInput in{tables.c_str(), missing.c_str()};
         return DecodeJpeg(&in, JPEG_INPUT_ABBREVIATED_FILE, out, JPEG_OUTPUT_DIB, nullptr, info, nullptr, nullptr, m);
       },
       "Cannot open input data file"},
      {"not a JPEG",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) {
         return DecodeJpegFileToDib(notJpeg.c_str(), out, nullptr, nullptr, nullptr, m);
       },
       "Not a JPEG file: starts with 0x42 0x4d"},
      {"tables only where an image is due",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) { return memory(tables_, out, m); },
       "Bad input data, cannot read JPEG header"},
      {"an image where tables are due",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) { return abbreviated(full_, data_, out, m); },
       "Bad input data, cannot read JPEG header"},
      {"tables where the image is due",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) { return abbreviated(tables_, tables_, out, m); },
       "Bad input data file, cannot read JPEG header"},
      {"empty block",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) { return memory(Bytes{}, out, m); },
       "Memory read error"},
      {"no block",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) {
         return DecodeJpegMemoryToDib(nullptr, out, nullptr, nullptr, nullptr, m);
       },
       "Memory read error"},
      {"null quantization table",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) {
         JQUANT_TBL t{};
         JpegDecodeOptions o{};
         o.flags = JPEG_OPTION_QUANT_TABLES;
         o.quantTbls[0] = o.quantTbls[1] = o.quantTbls[2] = &t;
         return DecodeJpegFileToDib(good.c_str(), out, &o, nullptr, nullptr, m);
       },
       "Invalid parameter: null Quant table pointer"},
      {"null Huffman table",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) {
         JHUFF_TBL t{};
         JpegDecodeOptions o{};
         o.flags = JPEG_OPTION_HUFF_TABLES;
         for (int i = 0; i < 4; ++i) o.acHuffTbls[i] = &t;
         o.dcHuffTbls[0] = &t;
         return DecodeJpegFileToDib(good.c_str(), out, &o, nullptr, nullptr, m);
       },
       "Invalid parameter: null Huffman table pointer"},
      {"header larger than the bitmap fields",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) { return memory(WithSofSize(full_, 65500, 65500), out, m); },
       "Bad input data, image too large"},
      {"scaled past 100 inches at 1200 dpi",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) {
         JpegDecodeOptions o{};
         o.flags = JPEG_OPTION_SCALE | JPEG_OPTION_COLOR_SPACE;
         o.outColorSpace = JCS_GRAYSCALE;
         o.scaleNum = 16;
         o.scaleDenom = 8;
         return memory(WithSofSize(full_, 60004, 16), out, m, &o);
       },
       "Bad input data, image too large"},
      {"bad Huffman table",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) { return memory(WithBadHuffmanTable(full_), out, m); },
       "Bogus Huffman table definition"},
      {"progress cancelled",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) {
         return DecodeJpegFileToDib(good.c_str(), out, nullptr, Cancel, nullptr, m);
       },
       "Process canceled"},
      {"pass cancelled",
       [&](char* m, HGLOBAL* out, JpegImageInfo*) {
         return DecodeJpegFileToDib(FixturePath("progressive.jpg").c_str(), out, nullptr, Continue, CancelPass, m);
       },
       "Process canceled"},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    char message[JPEG_MESSAGE_MIN + 8] = {};
    HGLOBAL out = GlobalAlloc(GMEM_MOVEABLE, 100);  // left from before: freed by every call
    JpegImageInfo info{};
    info.keepMarkers = 1;
    EXPECT_FALSE(call.run(message, &out, &info));
    EXPECT_EQ(std::string(message), call.expected);
    if (out != nullptr) out = GlobalFree(out);  // the calls that never reached the decode
    EXPECT_EQ(win32::GetHeapCounters().globalBlocks, before_.globalBlocks);
  }
}

TEST_F(JpegDecodeFailure, FailureClearsTheOutputAndTheImageInfo) {
  Bytes bad = WithBadHuffmanTable(full_);
  HGLOBAL jpeg = MakeGlobal(bad);
  HGLOBAL out = GlobalAlloc(GMEM_MOVEABLE, 100);
  GlobalLock(out);  // even a locked block is let go
  JpegImageInfo info{};
  info.keepMarkers = 1;
  info.palette = GlobalAlloc(GHND, 1024);
  JpegInput in{&jpeg, nullptr};
  char message[JPEG_MESSAGE_MIN] = {};
  EXPECT_FALSE(DecodeJpeg(&in, JPEG_INPUT_MEMORY, &out, JPEG_OUTPUT_DIB, nullptr, &info, nullptr, nullptr, message));
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(info.palette, nullptr);
  EXPECT_EQ(info.markers, nullptr);
  EXPECT_EQ(info.keepMarkers, 0u);
  GlobalFree(jpeg);
  EXPECT_EQ(win32::GetHeapCounters().globalBlocks, before_.globalBlocks);
}

TEST_F(JpegDecodeFailure, CancelledBmpLeavesNoFile) {
  std::string bmp = Path("page.bmp");
  WriteFileBytes(bmp, Bytes{'o', 'l', 'd'});
  char message[JPEG_MESSAGE_MIN] = {};
  EXPECT_FALSE(DecodeJpegFileToBmp(good_.c_str(), bmp.c_str(), nullptr, Cancel, nullptr, message));
  EXPECT_STREQ(message, "Process canceled");
  EXPECT_FALSE(std::filesystem::exists(bmp));
  // A folder that does not exist.
  std::string nowhere = Path("no/such/folder/page.bmp");
  EXPECT_FALSE(DecodeJpegFileToBmp(good_.c_str(), nowhere.c_str(), nullptr, nullptr, nullptr, message));
  EXPECT_STREQ(message, "Cannot open output file");
}

TEST_F(JpegDecodeFailure, TruncatedFilesFailOrFinishCleanly) {
  // Every prefix of a page: each either decodes (the end is made up) or fails with a message.
  for (size_t length = 0; length < full_.size(); length += 97) {
    Bytes cut(full_.begin(), full_.begin() + static_cast<std::ptrdiff_t>(length));
    HGLOBAL jpeg = MakeGlobal(cut);
    HGLOBAL dib = nullptr;
    char message[JPEG_MESSAGE_MIN] = {};
    BOOL ok = DecodeJpegMemoryToDib(jpeg, &dib, nullptr, nullptr, nullptr, message);
    if (ok) {
      EXPECT_NE(dib, nullptr);
      GlobalFree(dib);
    } else {
      EXPECT_EQ(dib, nullptr);
      EXPECT_NE(message[0], '\0') << length;
    }
    GlobalFree(jpeg);
  }
  EXPECT_EQ(win32::GetHeapCounters().globalBlocks, before_.globalBlocks);
}

TEST_F(JpegDecodeFailure, ConcurrentDecodesKeepTheirOwnMessages) {
  Bytes notJpeg = {'G', 'I', 'F', '8', '9', 'a'};
  Bytes badHuffman = WithBadHuffmanTable(full_);
  std::atomic<int> wrong{0};
  auto worker = [&](int kind) {
    for (int i = 0; i < 20; ++i) {
      const Bytes& input = kind == 0 ? full_ : kind == 1 ? notJpeg : badHuffman;
      HGLOBAL jpeg = MakeGlobal(input);
      HGLOBAL dib = nullptr;
      char message[JPEG_MESSAGE_MIN] = {};
      BOOL ok = DecodeJpegMemoryToDib(jpeg, &dib, nullptr, nullptr, nullptr, message);
      std::string text = message;
      bool right = kind == 0 ? ok && text.empty()
                   : kind == 1 ? !ok && text == "Not a JPEG file: starts with 0x47 0x49"
                               : !ok && text == "Bogus Huffman table definition";
      if (!right) ++wrong;
      if (dib != nullptr) GlobalFree(dib);
      GlobalFree(jpeg);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) threads.emplace_back(worker, t % 3);
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
