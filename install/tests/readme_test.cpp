// The README's blocks for the install tools, run as a new user runs them: in a folder laid out as
// a clone (the build in build/release, the sources beside it), with a system root that nobody
// prepared. Only the block's build line is left out: the test's own build made the programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/tools.h"

namespace {

namespace fs = std::filesystem;

// The first "```sh" block after the README's heading, without its build lines.
std::string Block(const std::string& heading) {
  std::ifstream in(fs::path(PELMO_SOURCE_DIR) / "README.md");
  std::string line, block;
  bool seen = false, inside = false;
  while (std::getline(in, line)) {
    if (!seen) {
      seen = line == heading;
      continue;
    }
    if (!inside) {
      inside = line == "```sh";
      continue;
    }
    if (line == "```") return block;
    if (line.rfind("cmake ", 0) == 0) continue;
    block += line + "\n";
  }
  return {};
}

class ReadmeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pelmo-readme-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    clone_ = pattern;
    fs::create_directories(clone_ / "build");
    fs::create_directory_symlink(PELMO_BINARY_DIR, clone_ / "build" / "release");
    fs::create_directory_symlink(fs::path(PELMO_SOURCE_DIR) / "install", clone_ / "install");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(clone_, ec);
  }
  pelmo::test::ToolRun Run(const std::string& block) {
    const fs::path script = clone_ / "block.sh";
    std::ofstream(script) << block;
    return pelmo::test::RunCommand("cd " + pelmo::test::ShellQuote(clone_.string()) + " && bash block.sh 2>&1");
  }
  fs::path Windows(const std::string& example) const {
    return clone_ / "try" / example / "root" / "drives" / "c" / "Windows";
  }

  fs::path clone_;
};

TEST_F(ReadmeTest, TheScsiInstallToolsBlockInstallsTheSampleDisk) {
  const std::string block = Block("### XJQScsiInstall, the SCSI adapter driver install tool");
  ASSERT_NE(block.find("XJQScsiInstall /S"), std::string::npos) << block;
  const auto run = Run(block);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "0\n");
  EXPECT_TRUE(fs::is_regular_file(Windows("scsiinstall") / "System32" / "drivers" / "Sarnel.mpd")) << run.output;
  EXPECT_TRUE(fs::is_regular_file(Windows("scsiinstall") / "System32" / "drivers" / "Sarnel.inf")) << run.output;
  // No adapter is present: the INF waits in the Windows folder's "Inf" for the one to come.
  EXPECT_TRUE(fs::is_regular_file(Windows("scsiinstall") / "Inf" / "oem0.inf"));
}

TEST_F(ReadmeTest, TheAspiLayerToolsBlockInstallsAndRemoves) {
  const std::string block = Block("### Fenmor, the ASPI layer install tool");
  ASSERT_NE(block.find("try/fenmor/disk/Fenmor remove"), std::string::npos) << block;
  const auto run = Run(block);
  EXPECT_EQ(run.status, 0) << run.output;
  // Each run's lines end with its exit code: 0 for the install and for the removal.
  EXPECT_NE(run.output.find("CreateFile SUCCESS\n0\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("DeleteService SUCCESS\n0\n"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(Windows("fenmor") / "System32" / "drivers" / "DaZuze32.sys"));
  EXPECT_TRUE(fs::is_directory(Windows("fenmor") / "System32" / "drivers"));
}

}  // namespace
