// The program run as its user runs it: a driver disk folder inside the system root or beside it,
// a fresh root that nobody prepared, and description files that copy files, delete them and name
// paths of every kind, hostile ones included.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "testsupport/tools.h"
#include "win32/root.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every regular file below a folder with its bytes, by its path relative to the folder.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) files[fs::relative(it->path(), folder).string()] = ReadFile(it->path());
  return files;
}

class ProgramTest : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Beside("disk"), ec);
    fs::remove_all(Beside("victim"), ec);
  }
  // A host folder beside the root, outside it.
  fs::path Beside(const std::string& what) const {
    return root_.path().parent_path() / (root_.path().filename().string() + "-" + what);
  }
  fs::path Drive() const { return root_.path() / "drives" / "c"; }
  // The driver disk: the program and its files, in C:\Disk of the root or in a host folder.
  void PlaceDisk(bool outside) {
    disk_ = outside ? Beside("disk") : Drive() / "Disk";
    fs::create_directories(disk_);
    fs::create_directories(Drive());
    std::error_code ec;
    if (!fs::exists(disk_ / "XJQScsiInstall")) fs::create_hard_link(SCSIINSTALL_PROGRAM, disk_ / "XJQScsiInstall", ec);
    if (ec) fs::copy_file(SCSIINSTALL_PROGRAM, disk_ / "XJQScsiInstall");
    WriteFile(disk_ / "sarnel.sys", "sys bytes");
    WriteFile(disk_ / "sarnel.cat", "catalogue");
    WriteFile(disk_ / "Win2K" / "sarnel.sys", "sub sys bytes");
    WriteFile(disk_ / "Win2K" / "sarnel.cat", "sub catalogue");
  }
  pelmo::test::ToolRun Run(const std::string& description) {
    WriteFile(disk_ / "Delvins.INI", description);
    return pelmo::test::RunCommand("PELMO_SYSTEM_ROOT=" + pelmo::test::ShellQuote(root_.path().string()) + " " +
                                   pelmo::test::ShellQuote((disk_ / "XJQScsiInstall").string()) + " /S 2>&1");
  }
  std::string Installed(const std::string& name) const {
    return ReadFile(Drive() / "Windows" / "System32" / "drivers" / name);
  }

  win32::ScopedSystemRoot root_;
  fs::path disk_;
};

TEST_F(ProgramTest, CopiesTheFilesOfTheDiskFromAnyFolder) {
  struct Case {
    bool outside;    // the disk lies outside the system root
    bool subFolder;  // its files lie in a sub-folder of the program's folder
    bool support;    // the section names a support file
  };
  for (bool outside : {false, true})
    for (bool subFolder : {false, true})
      for (bool support : {false, true}) {
        const Case c{.outside = outside, .subFolder = subFolder, .support = support};
        SCOPED_TRACE(std::string(c.outside ? "outside" : "inside") + (c.subFolder ? ", sub-folder" : "") +
                     (c.support ? ", support file" : ""));
        fs::remove_all(Drive() / "Windows");
        PlaceDisk(c.outside);
        const std::string folder = c.subFolder ? "SETUP_DIR\\Win2K\\" : "SETUP_DIR\\";
        std::string ini = "[Win2K_Copy1]\r\nFile=" + folder + "sarnel.sys\r\nCopyTo=SYS_DIR\\drivers\r\n";
        if (c.support) ini += "SupportFile1=" + folder + "sarnel.cat\r\nSupportCopyTo1=SYS_DIR\\drivers\r\n";
        const auto run = Run(ini);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(Installed("sarnel.sys"), c.subFolder ? "sub sys bytes" : "sys bytes");
        EXPECT_EQ(fs::exists(Drive() / "Windows" / "System32" / "drivers" / "sarnel.cat"), c.support);
        if (c.support) {
          EXPECT_EQ(Installed("sarnel.cat"), c.subFolder ? "sub catalogue" : "catalogue");
        }
      }
}

TEST_F(ProgramTest, PathsOfTheDescriptionNeverReachTheHostOutsideTheRoot) {
  const fs::path victim = Beside("victim");
  const std::string v = victim.string();
  const std::string name = victim.filename().string();
  struct Case {
    const char* what;
    std::string description;
    int status;
  };
  const Case cases[] = {
      {"a host file deleted", "[Delete]\r\nFile1=" + v + "/x\r\n", 0},
      {"a host file deleted with backslashes", "[Delete]\r\nFile1=" + v + "\\x\r\n", 0},
      {"climbing out of the program's folder", "[Delete]\r\nFile1=SETUP_DIR\\..\\..\\..\\" + name + "\\x\r\n", 0},
      {"a copy onto the host", "[Win2K_Copy1]\r\nFile=SETUP_DIR\\sarnel.sys\r\nCopyTo=" + v + "\r\n", 1},
      {"a support file onto the host",
       "[Win2K_Copy1]\r\nFile=SETUP_DIR\\sarnel.sys\r\nCopyTo=SYS_DIR\\drivers\r\nSupportFile1=SETUP_DIR\\sarnel."
       "cat\r\n"
       "SupportCopyTo1=SETUP_DIR\\..\\" +
           name + "\r\n",
       1},
      {"a host file copied in", "[Win2K_Copy1]\r\nFile=" + v + "/x\r\nCopyTo=SYS_DIR\\drivers\r\n", 1},
      {"a host file's entries commented out",
       "[DisableEntries]\r\nFile1=" + v + "/system.ini\r\nFile1Section1=386Enh\r\nFile1Section1Flag1=device\r\n", 0},
      {"a link in the root to the host", "[Delete]\r\nFile1=C:\\link\\x\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceDisk(true);
    WriteFile(victim / "x", "keep");
    WriteFile(victim / "system.ini", "[386Enh]\r\ndevice=x.vxd\r\n");
    fs::remove(Drive() / "link");
    fs::create_directory_symlink(victim, Drive() / "link");
    const auto victimBefore = Contents(victim);
    const auto diskBefore = Contents(disk_);
    const auto run = Run(c.description);
    EXPECT_EQ(run.status, c.status) << run.output;
    if (c.status != 0) {
      EXPECT_FALSE(run.output.empty());
    }
    EXPECT_EQ(Contents(victim), victimBefore);
    auto disk = Contents(disk_);
    disk.erase("Delvins.INI");
    auto before = diskBefore;
    before.erase("Delvins.INI");
    EXPECT_EQ(disk, before);
  }
}

TEST_F(ProgramTest, FailuresEndWithExitCodeOneAndTheirMessage) {
  struct Case {
    const char* what;
    const char* description;  // nullptr: no "Delvins.INI" at all
    const char* message;      // a part of the output
  };
  const Case cases[] = {
      {"no description", nullptr, "Delvins.INI"},
      {"a missing file", "[Win2K_Copy1]\r\nFile=SETUP_DIR\\none.sys\r\nCopyTo=SYS_DIR\\drivers\r\n", "none.sys"},
      {"a missing INF",
       "[Win2K_Copy1]\r\nFile=SETUP_DIR\\sarnel.sys\r\nCopyTo=SYS_DIR\\drivers\r\nINF_File=SETUP_DIR\\none.inf\r\n"
       "HardwareID1=PCI\\VEN_10CD&DEV_2500\r\n",
       "none.inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceDisk(true);
    pelmo::test::ToolRun run;
    if (c.description) {
      run = Run(c.description);
    } else {
      fs::remove(disk_ / "Delvins.INI");
      run = pelmo::test::RunCommand("PELMO_SYSTEM_ROOT=" + pelmo::test::ShellQuote(root_.path().string()) + " " +
                                    pelmo::test::ShellQuote((disk_ / "XJQScsiInstall").string()) + " /S 2>&1");
    }
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Driver Update Complete"), std::string::npos) << run.output;
  }
}

}  // namespace
