// The result files as another program reads them (Python's configparser, keys in the file's
// order): every section and key in its place, the resolution, bar code and patch tables, escaped
// line breaks in bar code values, and the partial rewrites after a rotation and an import.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ResultFile.h"
#include "python_reader.h"
#include "scandemo_fixture.h"

namespace scandemo::test {
namespace {

constexpr const char* kFile = "C:\\Orvit\\ZYX Demo\\Images\\00000001\\00000001.INI";

// The file's sections and keys in their order, "[section]" and "key=value" lines, as configparser
// reads them (names kept as written, no interpolation).
std::vector<std::string> ReadInOrder(const std::filesystem::path& file) {
  const char* program = R"(
import configparser, sys
p = configparser.RawConfigParser(strict=True)
p.optionxform = str
with open(sys.argv[1], encoding="latin-1") as f:
    p.read_file(f)
for s in p.sections():
    print("[%s]" % s)
    for k, v in p.items(s):
        print("%s=%s" % (k, v))
)";
  const auto printed = utilities::test::RunPython(program, {file.string()});
  std::vector<std::string> lines;
  if (!printed) return lines;
  std::string line;
  for (char c : *printed) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

class ResultFile : public ScanDemoTest {
 protected:
  void SetUp() override {
    ScanDemoTest::SetUp();
    std::filesystem::create_directories(Host("C:\\Orvit\\ZYX Demo\\Images\\00000001"));
  }
};

ResultPage FullPage() {
  using namespace std::string_literals;
  ResultPage p;
  p.size = 123456;
  p.width = 2480;
  p.height = 3508;
  p.xResolutionCode = 32;
  p.yResolutionCode = 2048;
  p.compression = 4;
  p.deskew = {.available = true, .enable = 1, .correct = 1, .angle = -0.25};
  p.despeckle = {.available = true, .enable = 1, .removed = 17};
  p.blackBorderRemove = {.available = true, .value = 1};
  p.imageFilterEnable = {.available = true, .value = 0};
  p.streakRemove = {.available = true, .value = 1};
  p.deshade = {.available = true, .detect = 1, .correct = 0, .count = 3};
  p.verticalLines = {.available = true, .detect = 1, .count = 4};
  p.horizontalLines = {.available = true, .detect = 0, .count = 2};
  p.barCodes = {.available = true,
                .detect = 1,
                .codes = {{.type = 4, .value = "A\r\nB", .x = 10, .y = 20},
                          {.type = 16384, .value = "C\rD\nE", .x = -1, .y = 0}}};
  p.patchCode = {.available = true, .detect = 1, .read = 8};
  p.forms = {.available = true,
             .detectFront = 1,
             .detectBack = 0,
             .forms = {{.confidence = 0.875, .name = "Invoice", .page = 2, .offset = 12.9},
                       {.confidence = 1e-7, .name = "x\r\n[Image]\nName=forged\0rest"s, .page = 0, .offset = -3.7}}};
  return p;
}

TEST_F(ResultFile, AScannedPageGivesEverySectionAndKeyInTheTablesOrder) {
  ASSERT_TRUE(WriteScanResults(kFile, FullPage()));
  // One line per key, in the file's order.
  const std::string expected = R"([Image]
Size=123456
Width=2480
Height=3508
Hor. Res.=300
Ver. Res.=720
Compression=4
[Deskew]
Enable=1
Correct=1
Angle=-2.500000e-01
[Despeckle]
Enable=1
Removed=17
[BlackBorder]
Remove=1
[ImageFilter]
Enable=0
[Streak]
Remove=1
[Deshade]
Detect=1
Correct=0
Count=3
[Line]
Detect Vert.=1
HCount=4
Detect Horz.=0
VCount=2
[BarCodes]
Detect=1
Count=2
Type1=3
Value1=A\nB
Position1=10,20
Type2=15
Value2=C\nD\nE
Position2=-1,0
[PatchCode]
Detect=1
Read=1
[Forms]
Detect Front=1
Detect Back=0
Count=2
Confidence1=8.750000e-01
Name1=Invoice
Page1=2
Offset1=12,12
Confidence2=1.000000e-07
Name2=x\n[Image]\nName=forged
Page2=0
Offset2=-3,-3
)";
  std::string read;
  for (const std::string& line : ReadInOrder(Host(kFile))) read += line + "\n";
  EXPECT_EQ(read, expected);
}

TEST_F(ResultFile, UnavailableFunctionsLeaveTheirSectionsOutAndAnOldFileIsReplaced) {
  WriteFile(kFile, "[Forms]\r\nCount=9\r\n[Image]\r\nName=Old page\r\nSize=1\r\n");
  ResultPage p;
  p.size = 10;
  p.xResolutionCode = p.yResolutionCode = 1;
  p.verticalLines = {.available = false, .detect = 1, .count = 4};
  p.horizontalLines = {.available = true, .detect = 1, .count = 0};
  p.barCodes = {.available = true, .detect = 0, .codes = {}};
  ASSERT_TRUE(WriteScanResults(kFile, p));
  EXPECT_EQ(ReadInOrder(Host(kFile)),
            (std::vector<std::string>{"[Image]", "Size=10", "Width=0", "Height=0", "Hor. Res.=75", "Ver. Res.=75",
                                      "Compression=0", "[Line]", "Detect Horz.=1", "VCount=0", "[BarCodes]", "Detect=0",
                                      "Count=0"}));
  char name[31];
  ReadImageName(kFile, name);
  EXPECT_STREQ(name, "");
}

TEST_F(ResultFile, CodesMapThroughTheirTables) {
  struct Case {
    LONG code;
    int dpi;
  };
  const Case resolutions[] = {{1, 75},   {2, 100},   {4, 150},   {8, 200},    {16, 240},   {32, 300},
                              {64, 400}, {128, 600}, {512, 180}, {1024, 360}, {2048, 720}, {256, 0},
                              {3, 0},    {0, 0},     {-1, 0},    {4096, 0}};
  for (const Case& c : resolutions) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ResolutionDpi(c.code), c.dpi);
  }
  for (int bit = 0; bit < 15; ++bit) {
    SCOPED_TRACE(bit);
    EXPECT_EQ(BarCodeTypeNumber(1L << bit), bit + 1);
  }
  for (LONG other : {0L, 3L, 32768L, 6L, -1L, 65536L}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(BarCodeTypeNumber(other), 0);
  }
  const Case patches[] = {{1, 3}, {2, 2}, {4, 5}, {8, 1}, {16, 4}, {32, 6}, {0, 0}, {3, 0}, {64, 0}, {-1, 0}};
  for (const Case& c : patches) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(PatchTypeNumber(c.code), c.dpi);
  }
}

TEST_F(ResultFile, LineBreaksOfBarCodeValuesBecomeBackslashN) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  const Case cases[] = {{"plain", "plain"},  {"a\r\nb", "a\\nb"},  {"a\rb", "a\\nb"},
                        {"a\nb", "a\\nb"},   {"\n\r", "\\n\\n"},   {"a\r\n\r\nb", "a\\n\\nb"},
                        {"end\r", "end\\n"}, {"\r\r\n", "\\n\\n"}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EscapeLineBreaks(c.text), c.escaped);
  }
}

TEST_F(ResultFile, ARotationRewritesTheGeometryAndANameIsAddedToTheImageSection) {
  ASSERT_TRUE(WriteScanResults(kFile, FullPage()));
  ASSERT_TRUE(WriteImageGeometry(kFile, 99, 3508, 2480, 5));
  ASSERT_TRUE(WriteImageName(kFile, "A name longer than thirty characters"));
  ASSERT_TRUE(WriteImageName(kFile, "A name\r\nlonger than thirty characters"));
  const std::vector<std::string> lines = ReadInOrder(Host(kFile));
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(
      std::vector<std::string>(lines.begin(), lines.begin() + 9),
      (std::vector<std::string>{"[Image]", "Size=99", "Width=3508", "Height=2480", "Hor. Res.=300", "Ver. Res.=720",
                                "Compression=5", "Name=A name\\nlonger than thirty characters", "[Deskew]"}));
  char name[31];
  ReadImageName(kFile, name);
  EXPECT_STREQ(name, "A name\\nlonger than thirty cha");
  EXPECT_EQ(ReadImageSize(kFile), 99u);
  EXPECT_EQ(ReadImageSize("C:\\Orvit\\ZYX Demo\\none.INI"), 0u);
}

}  // namespace
}  // namespace scandemo::test
