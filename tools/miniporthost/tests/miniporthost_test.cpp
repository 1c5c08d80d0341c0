// The miniport host: its report of adapters, targets and the error log, its exit codes, and the
// program itself on a command line.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "MiniportHost.h"

namespace miniporthost {
namespace {

struct Session {
  int code;
  std::string out, err;
};

Session RunWith(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = Run(args, out, err);
  return {code, out.str(), err.str()};
}

TEST(MiniportHost, ReportsTheAdapterAndEachTargetWithItsAgreements) {
  const Session s = RunWith({"--miniport", "Sarnel", "--adapter", "uw2500", "--target", "0=disk", "--target",
                             "3=cdrom", "--target", "5=scanner"});
  EXPECT_EQ(s.code, kStarted) << s.out << s.err;
  EXPECT_NE(s.out.find("adapter 0: bus 0, slot 4.0, I/O base 0xE800, IRQ 11, SCSI id 7, chip uw2500\n"),
            std::string::npos)
      << s.out;
  // The disk takes wide, synchronous and tagged transfers after its INQUIRY; the scanner's
  // identity is its own.
  EXPECT_NE(s.out.find("target 0: disk PELMO EMULATED DISK, width 8 bits, sync period 12 offset 15, tags 63\n"),
            std::string::npos)
      << s.out;
  EXPECT_NE(s.out.find("target 3: cdrom "), std::string::npos) << s.out;
  EXPECT_NE(s.out.find("target 5: scanner PELMO 4700, width 8 bits, sync period 12 offset 15, tags off\n"),
            std::string::npos)
      << s.out;
  EXPECT_EQ(s.out.find("target 1:"), std::string::npos);
  EXPECT_EQ(s.out.find("error log"), std::string::npos) << "a good EEPROM logs nothing";
}

TEST(MiniportHost, FastScsiBoardsOfEveryKind) {
  struct Case {
    const char* kind;
    const char* adapter;  // the adapter line up to the chip
    unsigned adapters;
    unsigned period;  // the disk's synchronous period
  };
  const Case cases[] = {
      {"fsisa", "adapter 0: bus 0, slot 0.0, I/O base 0x0330, IRQ 11, SCSI id 7", 1, 25},
      {"fsvl", "adapter 0: bus 0, slot 0.0, I/O base 0x0330, IRQ 11, SCSI id 7", 1, 25},
      {"fspnp", "adapter 0: bus 0, slot 0.0, I/O base 0x0330, IRQ 11, SCSI id 7", 1, 25},
      // An EISA board's channels run inside the slot's range, each at its own base.
      {"fseisa", "adapter 0: bus 0, slot 1.0, I/O base 0x1C30, IRQ 11, SCSI id 7", 1, 25},
      {"fseisa2", "adapter 1: bus 0, slot 1.0, I/O base 0x1C50, IRQ 11, SCSI id 7", 2, 25},
      {"fs1100", "adapter 0: bus 0, slot 3.0, I/O base 0xE000, IRQ 11, SCSI id 7", 1, 25},
      {"fs1200", "adapter 0: bus 0, slot 3.0, I/O base 0xE000, IRQ 11, SCSI id 7", 1, 25},
      {"fs1300", "adapter 0: bus 0, slot 3.0, I/O base 0xE000, IRQ 11, SCSI id 7", 1, 25},
      {"fsultra", "adapter 0: bus 0, slot 3.0, I/O base 0xE000, IRQ 11, SCSI id 7", 1, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const Session s =
        RunWith({"--miniport", "Tolvane", "--adapter", c.kind, "--target", "0=disk", "--target", "5=scanner"});
    EXPECT_EQ(s.code, kStarted) << s.out << s.err;
    EXPECT_NE(s.out.find(std::string(c.adapter) + ", chip " + c.kind + "\n"), std::string::npos) << s.out;
    EXPECT_EQ(s.out.find("adapter " + std::to_string(c.adapters) + ":"), std::string::npos) << s.out;
    const std::string disk = "target 0: disk PELMO EMULATED DISK, width 8 bits, sync period " +
                             std::to_string(c.period) + " offset 15, tags off\n";
    EXPECT_NE(s.out.find(disk), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("target 5: scanner PELMO 4700, width 8 bits, sync period"), std::string::npos) << s.out;
  }
}

TEST(MiniportHost, NoAdapterForTheMiniportIsExitOne) {
  const Session missing = RunWith({"--miniport", "NoSuchDriver", "--adapter", "uw2300"});
  EXPECT_EQ(missing.code, kNoAdapter);
  EXPECT_EQ(missing.out.find("adapter 0"), std::string::npos);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"--miniport", "NoSuchDriver", "--adapter", "uw2300"}, "NoSuchDriver.mpd cannot be loaded"},
      {{"--miniport", "Sarnel", "--adapter", "fs1200", "--target", "0=disk"}, "Sarnel found no adapter of kind fs1200"},
      {{"--miniport", "Tolvane", "--adapter", "uw2500"}, "Tolvane found no adapter of kind uw2500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Session s = RunWith(c.args);
    EXPECT_EQ(s.code, kNoAdapter);
    EXPECT_NE(s.err.find(c.message), std::string::npos) << s.err;
  }
}

TEST(MiniportHost, WideTargetsAndTagsShowInTheReport) {
  // A wide disk agrees on 16 bits with an Ultra-Wide adapter; a narrow one stays at 8.
  Session s = RunWith({"--miniport", "Sarnel", "--adapter", "uw2500", "--target", "0=widedisk", "--target", "9=disk"});
  EXPECT_EQ(s.code, kStarted) << s.err;
  EXPECT_NE(s.out.find("target 0: disk PELMO EMULATED DISK, width 16 bits,"), std::string::npos) << s.out;
  EXPECT_NE(s.out.find("target 9: disk PELMO EMULATED DISK, width 8 bits,"), std::string::npos) << s.out;
  // A Fast SCSI bus is narrow; --tags enables the board's tagged queuing.
  s = RunWith({"--miniport", "Tolvane", "--adapter", "fs1200", "--target", "0=widedisk", "--tags"});
  EXPECT_EQ(s.code, kStarted) << s.err;
  EXPECT_NE(s.out.find("target 0: disk PELMO EMULATED DISK, width 8 bits, sync period 25 offset 15, tags 16\n"),
            std::string::npos)
      << s.out;
}

TEST(MiniportHost, BadCommandLinesAreExitTwo) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--miniport", "Sarnel"},
      {"--adapter", "uw2500"},
      {"--miniport", "Sarnel", "--adapter", "uw9999"},
      {"--miniport", "Sarnel", "--adapter", "uw2500", "--target", "16=disk"},
      {"--miniport", "Sarnel", "--adapter", "uw2500", "--target", "7=disk"},
      {"--miniport", "Tolvane", "--adapter", "fs1200", "--target", "7=disk"},
      {"--miniport", "Tolvane", "--adapter", "fseisa2", "--target", "8=disk"},
      {"--miniport", "Sarnel", "--adapter", "uw2500", "--target", "2=tape"},
      {"--miniport", "Sarnel", "--adapter", "uw2500", "--target", "x=disk"},
      {"--miniport", "Sarnel", "--adapter", "uw2500", "--target", "2=disk", "--target", "2=cdrom"},
      {"--miniport", "Sarnel", "--adapter"},
      {"--miniport", "Sarnel", "--adapter", "uw2500", "--verbose", "1"},
  };
  for (const auto& args : bad) {
    const Session s = RunWith(args);
    EXPECT_EQ(s.code, kBadCommand) << ::testing::PrintToString(args);
    EXPECT_NE(s.err.find("usage:"), std::string::npos);
    EXPECT_TRUE(s.out.empty());
  }
}

TEST(MiniportHost, ProgramExitsWithTheSessionCode) {
  const std::string command = std::string(MINIPORTHOST_PATH) + " --miniport Sarnel --adapter uw2700 --target 2=disk 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char line[512];
  while (fgets(line, sizeof line, p)) out += line;
  const int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(out.find("chip uw2700"), std::string::npos) << out;
  EXPECT_NE(out.find("target 2: disk"), std::string::npos) << out;
  p = popen((std::string(MINIPORTHOST_PATH) + " --adapter uw2700 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  while (fgets(line, sizeof line, p)) {
  }
  const int bad = pclose(p);
  EXPECT_EQ(WEXITSTATUS(bad), 2);
}

}  // namespace
}  // namespace miniporthost
