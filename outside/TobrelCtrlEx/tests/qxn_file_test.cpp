// The firmware file container: what the writer makes the reader takes back; every kind of damage
// is told apart; the command mkqxn writes files the reader accepts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "qxn_file.h"
#include "testsupport/tools.h"
#include "tobrel_rig.h"

namespace {

qxn::FirmwareImage Image() {
  qxn::FirmwareImage image;
  image.component = 3;
  image.version = "FI 4.2.0";
  image.payload = {1, 2, 3, 4, 5, 250};
  return image;
}

TEST(FirmwareFile, WhatIsWrittenIsReadBack) {
  const std::vector<uint8_t> bytes = qxn::BuildFirmware(Image());
  ASSERT_EQ(bytes.size(), qxn::kHeaderSize + 6 + qxn::kChecksumSize);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "QXNF");
  qxn::FirmwareImage back;
  ASSERT_EQ(qxn::ParseFirmware(bytes, &back), qxn::ReadResult::Ok);
  EXPECT_EQ(back.component, 3);
  EXPECT_EQ(back.version, "FI 4.2.0");
  EXPECT_EQ(back.payload, Image().payload);
  // The checksum is zip's CRC-32.
  const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(qxn::Crc32(text), 0xCBF43926u);
}

TEST(FirmwareFile, DamageIsToldApart) {
  const std::vector<uint8_t> good = qxn::BuildFirmware(Image());
  struct Case {
    const char* name;
    size_t offset;
    uint8_t value;
    qxn::ReadResult expected;
  };
  const Case cases[] = {
      {"magic", 0, 'X', qxn::ReadResult::Corrupt},
      {"container version", 4, 2, qxn::ReadResult::Corrupt},
      {"component", 5, 6, qxn::ReadResult::Corrupt},
      {"reserved", 6, 1, qxn::ReadResult::Corrupt},
      {"unprintable version", 8, 0x01, qxn::ReadResult::Corrupt},
      {"empty version", 8, 0x00, qxn::ReadResult::Corrupt},
      {"text after the version's end", 20, 'x', qxn::ReadResult::Corrupt},
      {"length", 24, 7, qxn::ReadResult::Corrupt},
      {"huge length", 27, 0x7F, qxn::ReadResult::Corrupt},
      {"payload", qxn::kHeaderSize + 1, 9, qxn::ReadResult::Checksum},
      {"checksum", good.size() - 1, 0, qxn::ReadResult::Checksum},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    bytes[c.offset] = c.value == bytes[c.offset] ? static_cast<uint8_t>(c.value + 1) : c.value;
    EXPECT_EQ(qxn::ParseFirmware(bytes, nullptr), c.expected) << c.name;
  }
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_EQ(qxn::ParseFirmware(longer, nullptr), qxn::ReadResult::Corrupt);
  for (size_t n : {size_t{0}, size_t{4}, qxn::kHeaderSize, good.size() - 1})
    EXPECT_EQ(qxn::ParseFirmware(std::span<const uint8_t>(good).first(n), nullptr), qxn::ReadResult::Corrupt) << n;
}

TEST(FirmwareFile, TheWriterRefusesWhatCannotBeStored) {
  qxn::FirmwareImage image = Image();
  image.component = 6;
  EXPECT_TRUE(qxn::BuildFirmware(image).empty());
  image = Image();
  image.version = "";
  EXPECT_TRUE(qxn::BuildFirmware(image).empty());
  image.version = std::string(17, '1');
  EXPECT_TRUE(qxn::BuildFirmware(image).empty());
  image.version = "tab\there";
  EXPECT_TRUE(qxn::BuildFirmware(image).empty());
  image = Image();
  image.payload.clear();
  EXPECT_TRUE(qxn::BuildFirmware(image).empty());
}

TEST(FirmwareFile, FilesAreReadByPathAndOversizedOnesRefused) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qxn-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string good = tobrel::test::WriteFirmware((dir / "good.qxn").string(), 0, "3.10", 5000);
  qxn::FirmwareImage image;
  EXPECT_EQ(qxn::ReadFirmwareFile(good, &image), qxn::ReadResult::Ok);
  EXPECT_EQ(image.payload.size(), 5000u);
  EXPECT_EQ(qxn::ReadFirmwareFile((dir / "missing.qxn").string(), &image), qxn::ReadResult::CannotOpen);
  EXPECT_EQ(qxn::ReadFirmwareFile("", &image), qxn::ReadResult::CannotOpen);
  EXPECT_EQ(qxn::ReadFirmwareFile(dir.string(), &image), qxn::ReadResult::CannotOpen);
  std::filesystem::resize_file(dir / "good.qxn", qxn::kMaxFileSize + 100);
  EXPECT_EQ(qxn::ReadFirmwareFile(good, &image), qxn::ReadResult::Corrupt);
  std::filesystem::remove_all(dir);
}

TEST(FirmwareFile, MkqxnWritesFilesTheReaderTakes) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("mkqxn-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "new.qxn").string();
  using pelmo::test::RunCommand;
  using pelmo::test::ShellQuote;
  const auto run = RunCommand(std::string(MKQXN_PATH) + " 1 B1.08 " + ShellQuote(file) + " --size 1000");
  ASSERT_EQ(run.status, 0) << run.output;
  qxn::FirmwareImage image;
  ASSERT_EQ(qxn::ReadFirmwareFile(file, &image), qxn::ReadResult::Ok);
  EXPECT_EQ(image.component, 1);
  EXPECT_EQ(image.version, "B1.08");
  EXPECT_EQ(image.payload.size(), 1000u);
  EXPECT_EQ(std::filesystem::file_size(file), 1032u);
  const std::string bad[] = {"",
                             "6 1.0 x.qxn",
                             "-1 1.0 x.qxn",
                             "0 1.0",
                             "0 '' x.qxn",
                             "0 1.0 x.qxn --size 0",
                             "0 1.0 x.qxn --size 99999999",
                             "0 1.0 x.qxn --colour 3"};
  for (const std::string& arguments : bad)
    EXPECT_EQ(
        RunCommand("cd " + ShellQuote(dir.string()) + " && " + MKQXN_PATH + " " + arguments + " 2>/dev/null").status, 2)
        << arguments;
  EXPECT_FALSE(std::filesystem::exists(dir / "x.qxn"));
  EXPECT_EQ(
      RunCommand(std::string(MKQXN_PATH) + " 0 1.0 " + ShellQuote((dir / "no" / "x.qxn").string()) + " 2>/dev/null")
          .status,
      1);
  std::filesystem::remove_all(dir);
}

}  // namespace
