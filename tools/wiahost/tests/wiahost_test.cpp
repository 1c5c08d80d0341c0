// The WIA host's scans through the WIA service with the driver's acquisition over the emulated
// scanner: the BMP files it writes, its lines, and its failures.
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "WiaHost.h"
#include "acquisition_fixture.h"

namespace {

std::vector<BYTE> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

class WiaHostScan : public AcquisitionFixture {
 protected:
  void SetUp() override {
    AcquisitionFixture::SetUp();
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("wiahost_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    options_.outDir = dir_.string();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    AcquisitionFixture::TearDown();
  }
  int Run(bool wia2) {
    Open(wia2);
    return wiahost::Scan(*device_, wia2 ? wia::Generation::Wia2 : wia::Generation::Wia1, options_, out_, err_);
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    if (!std::filesystem::exists(dir_)) return names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path dir_;
  wiahost::Options options_;
  std::ostringstream out_, err_;
};

TEST_F(WiaHostScan, DuplexSheetsBecomeTwoFilesEach) {
  options_.duplex = true;
  options_.sheets = 2;
  EXPECT_EQ(Run(true), wiahost::kExitOk) << err_.str();
  EXPECT_EQ(Files(), (std::vector<std::string>{"page-001.bmp", "page-002.bmp", "page-003.bmp", "page-004.bmp"}));
  for (const auto& name : Files()) EXPECT_EQ(Identify(ReadFile(dir_ / name), name), "848 1100 1 100 100");
  const std::string text = out_.str();
  EXPECT_NE(text.find("page 1: 848 x 1100 pixels, 1 bits, 118862 bytes"), std::string::npos) << text;
  EXPECT_NE(text.find("page 4: "), std::string::npos) << text;
  EXPECT_NE(text.find("4 pages, 475448 bytes, "), std::string::npos) << text;
  EXPECT_TRUE(err_.str().empty());
}

TEST_F(WiaHostScan, Wia1ScansEverySheetInGrey) {
  options_.type = wiahost::DataType::Grey;
  options_.resolution = 200;
  EXPECT_EQ(Run(false), wiahost::kExitOk) << err_.str();
  ASSERT_EQ(Files().size(), 3u);
  for (const auto& name : Files()) {
    const std::string id = Identify(ReadFile(dir_ / name), name);
    EXPECT_EQ(id.substr(id.find(' ', id.find(' ') + 1) + 1), "8 200 200") << id;
  }
  EXPECT_NE(out_.str().find("3 pages, "), std::string::npos) << out_.str();
}

TEST_F(WiaHostScan, APaperJamKeepsThePagesBeforeIt) {
  options_.sheets = 3;
  emulator::Fault jam;
  jam.kind = emulator::FaultKind::CheckCondition;
  jam.opcode = 0x1B;
  jam.skip = 1;
  jam.sense = emulator::sense::PaperJam();
  f_.scanner().AddFault(jam);
  EXPECT_EQ(Run(true), wiahost::kExitScanFailed);
  EXPECT_EQ(Files(), (std::vector<std::string>{"page-001.bmp"}));
  EXPECT_NE(err_.str().find("paper jam"), std::string::npos) << err_.str();
  EXPECT_NE(out_.str().find("1 page, "), std::string::npos) << out_.str();
}

TEST_F(WiaHostScan, AScannerThatVanishesIsReported) {
  options_.sheets = 1;
  f_.scanner().Disconnect();
  EXPECT_EQ(Run(true), wiahost::kExitScanFailed);
  EXPECT_TRUE(Files().empty());
  EXPECT_NE(err_.str().find("the scanner does not answer"), std::string::npos) << err_.str();
}

TEST_F(WiaHostScan, NoPaperIsReported) {
  f_.scanner().AddFault([] {
    emulator::Fault f;
    f.kind = emulator::FaultKind::CheckCondition;
    f.opcode = 0x31;  // LOAD finds the feeder empty
    f.sense = emulator::sense::PaperEmpty();
    return f;
  }());
  EXPECT_EQ(Run(true), wiahost::kExitScanFailed);
  EXPECT_TRUE(Files().empty());
  EXPECT_NE(err_.str().find("no paper"), std::string::npos) << err_.str();
  EXPECT_NE(out_.str().find("0 pages, 0 bytes"), std::string::npos) << out_.str();
}

// An output whose every finished line is handed to a hook at the moment it is written.
class LineProbe : public std::stringbuf {
 public:
  explicit LineProbe(std::function<void(const std::string&)> hook) : hook_(std::move(hook)) {}

 protected:
  int_type overflow(int_type c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    if (c == '\n') {
      hook_(line_);
      line_.clear();
    } else {
      line_ += static_cast<char>(c);
    }
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    for (std::streamsize i = 0; i < n; ++i) overflow(traits_type::to_int_type(s[i]));
    return n;
  }

 private:
  std::function<void(const std::string&)> hook_;
  std::string line_;
};

class WiaHostLines : public WiaHostScan, public ::testing::WithParamInterface<bool> {};

// Each page's line is printed the moment that page is whole on disk, while the job goes on: the
// feeder still holds the sheets after it, and the file is there with the size the line names.
TEST_P(WiaHostLines, ComeAsEachPageCompletes) {
  struct Seen {
    std::string line;
    uint32_t sheetsLeft;
    std::string fileSize;  // of the page the line names, when it names one
  };
  std::vector<Seen> seen;
  LineProbe probe([&](const std::string& line) {
    Seen s{line, f_.scanner().SheetsInFeeder(), ""};
    const size_t arrow = line.find(" -> ");
    if (arrow != std::string::npos) {
      std::error_code ec;
      s.fileSize = std::to_string(std::filesystem::file_size(line.substr(arrow + 4), ec));
    }
    seen.push_back(s);
  });
  std::ostream out(&probe);
  Open(GetParam());
  options_.type = wiahost::DataType::Colour;
  ASSERT_EQ(wiahost::Scan(*device_, GetParam() ? wia::Generation::Wia2 : wia::Generation::Wia1, options_, out, err_),
            wiahost::kExitOk)
      << err_.str();
  ASSERT_EQ(seen.size(), 4u);
  for (uint32_t page = 1; page <= 3; ++page) {
    const Seen& s = seen[page - 1];
    EXPECT_EQ(s.line.rfind("page " + std::to_string(page) + ": 848 x 1100 pixels, 24 bits, 2798454 bytes", 0), 0u)
        << s.line;
    EXPECT_EQ(s.sheetsLeft, 3 - page) << s.line;
    EXPECT_EQ(s.fileSize, "2798454") << s.line;
  }
  EXPECT_EQ(seen[3].line.rfind("3 pages, 8395362 bytes, ", 0), 0u) << seen[3].line;
  EXPECT_EQ(Files(), (std::vector<std::string>{"page-001.bmp", "page-002.bmp", "page-003.bmp"}));
}

INSTANTIATE_TEST_SUITE_P(Generations, WiaHostLines, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Wia2" : "Wia1"); });

TEST_F(WiaHostScan, TheSummarySaysWhenTheFeederRanEmptyBeforeTheSheetsAskedFor) {
  for (bool wia2 : {false, true}) {
    f_.scanner().LoadSheets(3 - f_.scanner().SheetsInFeeder());
    std::filesystem::remove_all(dir_);
    out_.str("");
    options_.sheets = 5;
    device_.reset();
    EXPECT_EQ(Run(wia2), wiahost::kExitOk) << err_.str();
    EXPECT_EQ(Files().size(), 3u);
    EXPECT_NE(out_.str().find("3 pages, 356586 bytes, "), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("; the feeder ran empty after 3 of 5 sheets\n"), std::string::npos) << out_.str();
  }
  // A job that got all it asked for says nothing of the feeder.
  f_.scanner().LoadSheets(3);
  out_.str("");
  options_.sheets = 2;
  device_.reset();
  EXPECT_EQ(Run(true), wiahost::kExitOk) << err_.str();
  EXPECT_EQ(out_.str().find("feeder"), std::string::npos) << out_.str();
}

// A page that fails while it is being read leaves no file behind, and an older page in the folder
// stays as it was (the job's pages follow it); the pages before it are kept.
TEST_F(WiaHostScan, APageCutShortLeavesNoFileAndKeepsAnOlderOne) {
  std::filesystem::create_directories(dir_);
  { std::ofstream(dir_ / "page-002.bmp") << "an older page"; }
  emulator::Fault jam = ReadFault(emulator::FaultKind::CheckCondition, 0x00);
  jam.page = 2;
  jam.sense = emulator::sense::PaperJam();
  f_.scanner().AddFault(jam);
  options_.sheets = 3;
  EXPECT_EQ(Run(true), wiahost::kExitScanFailed);
  EXPECT_EQ(Files(), (std::vector<std::string>{"page-002.bmp", "page-003.bmp"}));
  std::ifstream older(dir_ / "page-002.bmp");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "an older page");
  EXPECT_NE(err_.str().find("paper jam"), std::string::npos) << err_.str();
  EXPECT_NE(out_.str().find("1 page, "), std::string::npos) << out_.str();
}

// A page that cannot be written ends the job with its own message; the feeder is not blamed.
TEST_F(WiaHostScan, AWriteFailureIsNotAnEmptyFeeder) {
  std::filesystem::create_directories(dir_ / "page-002.bmp.part" / "in the way");
  options_.sheets = 3;
  EXPECT_EQ(Run(true), wiahost::kExitWriteFailed);
  EXPECT_NE(err_.str().find("cannot write"), std::string::npos) << err_.str();
  EXPECT_EQ(out_.str().find("feeder"), std::string::npos) << out_.str();
}

struct ArgumentCase {
  std::vector<const char*> args;
  bool ok;
  const char* error;  // a part of the message
};

void PrintTo(const ArgumentCase& c, std::ostream* os) {
  for (const char* a : c.args) *os << a << ' ';
}

class WiaHostArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(WiaHostArguments, AreCheckedBeforeAnyScan) {
  std::vector<const char*> argv = {"wiahost"};
  argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
  wiahost::Options o;
  std::string error;
  EXPECT_EQ(wiahost::ParseArguments(static_cast<int>(argv.size()), argv.data(), &o, &error), GetParam().ok);
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WiaHostArguments,
    ::testing::Values(ArgumentCase{{"--out", "d", "--duplex", "--sheets", "3", "--type", "grey"}, true, ""},
                      ArgumentCase{{"--duplex"}, false, "--out DIR is required"},
                      ArgumentCase{{"--out", "d", "--sheets", "-1"}, false, "bad number of sheets"},
                      ArgumentCase{{"--out", "d", "--resolution", "12x"}, false, "bad resolution"},
                      ArgumentCase{{"--out", "d", "--type", "sepia"}, false, "bad data type"},
                      ArgumentCase{{"--out", "d", "--resolution"}, false, "missing value"},
                      ArgumentCase{{"--out", "d", "--colour"}, false, "unknown argument"}),
    // The arguments themselves, in letters, digits and underscores.
    [](const auto& i) {
      std::string name;
      for (const char* arg : i.param.args) {
        if (!name.empty()) name += '_';
        for (const char* c = arg; *c; ++c)
          if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

TEST(WiaHostMessages, SayWhatToDoWithTheCodeAfter) {
  struct Case {
    uint32_t hr;
    const char* text;
  };
  const Case cases[] = {
      {0x80210002u, "paper jam: clear the paper path and scan again (80210002)"},
      {0x80210003u, "no paper: put the sheets into the feeder (80210003)"},
      {0x8021000Au, "the scanner does not answer: check that it is switched on and connected (8021000A)"},
      {0x80070057u, "the scanner does not take a setting asked for (invalid argument) (80070057)"},
      {0x800703F4u,
       "the scanner's data cannot be read: switch the scanner off and on and scan again (800703F4)"},
      {0x80004005u, "the driver failed: switch the scanner off and on and scan again (80004005)"},
      {0x80001234u, "the scan failed (80001234)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(wiahost::FailureText(static_cast<HRESULT>(c.hr)), c.text);
  }
}
