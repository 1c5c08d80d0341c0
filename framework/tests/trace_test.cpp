// The trace log with its registry switches, the code-name table and the exception messages.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "DataSource/CorvaneExceptions.h"
#include "DataSource/CorvaneTrace.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/modules.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/time.h"

namespace {

class TraceLog : public ::testing::Test {
 protected:
  void SetSwitches(DWORD debug, DWORD timing) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Selbrin Pelmo\\Document Imaging", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "DEBUG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&debug), 4);
    RegSetValueExA(key, "DEBUGTIMING", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&timing), 4);
    RegCloseKey(key);
  }
  void Init() { DebugTraceInit("Pelmo4700.log", "Selbrin Pelmo\\Document Imaging", "DSLogFileName"); }
  std::string LogText() {
    std::ifstream in(win32::MapPath(GetDebugTracePath()), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string StoredPath() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Selbrin Pelmo\\Document Imaging", 0, KEY_READ, &key) != 0)
      return "";
    char value[400] = {};
    DWORD size = sizeof(value), type = 0;
    RegQueryValueExA(key, "DSLogFileName", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return value;
  }
  void TearDown() override { DebugTraceTerm(); }

  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
};

TEST_F(TraceLog, OffWithoutSwitches) {
  Init();
  EXPECT_FALSE(IsDebugTraceOn());
  EXPECT_FALSE(IsDebugTimingOn());
  SetSwitches(0, 0);
  Init();
  EXPECT_FALSE(IsDebugTraceOn());
  EXPECT_EQ(GetDebugTracePath(), "");
}

TEST_F(TraceLog, WritesLinesToANewFileInTheTemporaryFolder) {
  char temp[MAX_PATH] = {};
  DWORD n = GetTempPathA(sizeof(temp), temp);
  std::string path = std::string(temp, n) + "Pelmo4700.log";
  {
    std::ofstream old(win32::MapPath(path));
    old << "left from the last run\n";
  }
  SetSwitches(1, 0);
  Init();
  ASSERT_TRUE(IsDebugTraceOn());
  EXPECT_EQ(GetDebugTracePath(), path);
  EXPECT_EQ(StoredPath(), path);
  DebugTrace("DS: Operation %s\n", "Control/Identity/OpenDS");
  DebugTrace("%d lines\n", 2);
  EXPECT_EQ(LogText(), "DS: Operation Control/Identity/OpenDS\n2 lines\n");
  // A second start changes nothing.
  Init();
  EXPECT_EQ(LogText(), "DS: Operation Control/Identity/OpenDS\n2 lines\n");
}

TEST_F(TraceLog, TimingPrefixFromTheStartTick) {
  SetSwitches(1, 1);
  Init();
  clock.clock().Advance(3723456);
  DebugTraceTime();
  EXPECT_EQ(LogText(), " 01:02:03:456 ");
  DebugTraceTerm();
  // Started again: 59,999 ms later reads 00:00:59:999.
  Init();
  clock.clock().Advance(59999);
  DebugTraceTime();
  EXPECT_EQ(LogText(), " 00:00:59:999 ");
}

TEST_F(TraceLog, TimingWithoutLinesWritesOnlyPrefixes) {
  SetSwitches(0, 1);
  Init();
  EXPECT_FALSE(IsDebugTraceOn());
  EXPECT_TRUE(IsDebugTimingOn());
  // A caller of the device class tests each flag before it writes.
  if (IsDebugTimingOn()) DebugTraceTime();
  if (IsDebugTraceOn()) DebugTrace("a line\n");
  EXPECT_EQ(LogText(), " 00:00:00:000 ");
}

TEST(CodeNames, TableLookups) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {GetReturnCodeText(nullptr, 2), "Partially successful TWAIN operation."},
      {GetConditionCodeText(nullptr, 9), "Unrecognized operation triplet."},
      {GetConditionCodeText(nullptr, 28), "Document too dark."},
      {GetDGText(nullptr, DG_CONTROL), "Control"},
      {GetDGText(nullptr, 0x40000001), "Control"},  // taken as 16 bits
      {GetDATText(nullptr, DAT_ICCPROFILE), "ICCProfile"},
      {GetMSGText(nullptr, MSG_PROCESSEVENT), "ProcessEvent"},
      {GetMSGText(nullptr, MSG_RESETALL), "ResetAll"},
      {GetCapabilityText(nullptr, CAP_AUTHOR), "Author"},
      {GetCapabilityText(nullptr, ICAP_SUPPORTEDPATCHCODETYPES), "SupportedPatchCodeTypes"},
      {GetCapabilityText(nullptr, 0x1202), "XferMech"},
      {GetPixelTypeText(nullptr, TWPT_INFRARED), "Infrared"},
      {GetCompressionText(nullptr, TWCP_GROUP4), "GROUP4"},
      {GetFileFormatText(nullptr, 0xFF), "Unkown File Format"},
      {LoadTWAINString(nullptr, 0xA10B), "A3"},
      {LoadTWAINString(nullptr, 0x1502), "SM Loaded"},
      {LoadTWAINString(nullptr, 0x6002), "TWAIN Error During Idle."},
      {LoadTWAINString(nullptr, 0x7007), "String not found"},
      {LoadTWAINString(nullptr, 0), "String not found"},
      {GetCapabilityText(nullptr, 0x8801), "String not found"},  // no fallback to the unknown row
      {GetTripletText(nullptr, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET), "Image/ImageMemXfer/Get"},
      {GetOperationText(nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_SET, ICAP_PIXELTYPE), "Control/Capability/Set PixelType"},
      {GetOperationText(nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_SET, 0), "Control/Capability/Set"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(CodeNames, StringResourceOfTheModuleWins) {
  static const win32::ModuleResources resources{{{0x2001, u"Scanner trouble."}, {0x2002, u""}}, {}, nullptr};
  HMODULE module = win32::RegisterBuiltinModule("TraceStrings", {}, &resources);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetConditionCodeText(module, 1), "Scanner trouble.");
  EXPECT_EQ(GetConditionCodeText(module, 2), "Not enough memory to perform operation.");  // empty: the table
  EXPECT_EQ(GetConditionCodeText(module, 3), "No Data Source.");
  win32::UnregisterBuiltinModule("TraceStrings");
}

TEST(CodeNames, FormatTWAINError) {
  EXPECT_EQ(FormatTWAINError(nullptr, TWRC_FAILURE, DG_CONTROL, DAT_CAPABILITY, MSG_SET, TWCC_BADVALUE, ICAP_PIXELTYPE),
            "TWAIN operation failed.:\nData parameter out of range.\nControl/Capability/Set\nPixelType");
  EXPECT_EQ(FormatTWAINError(nullptr, TWRC_CANCEL, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, 0, 0),
            "TWAIN action cancelled by user.\nImage/ImageNativeXfer/Get");
  EXPECT_EQ(FormatTWAINError(nullptr, TWRC_FAILURE, DG_CONTROL, DAT_CAPABILITY, MSG_GET, 13, 0),
            "TWAIN operation failed.:\nCapability not supported by source.\nControl/Capability/Get");
}

TEST(CodeNames, SamplesPerPixel) {
  struct Case {
    TW_UINT32 pixelType;
    TW_UINT16 samples;
  } cases[] = {{TWPT_BW, 1},  {TWPT_GRAY, 1},    {TWPT_INFRARED, 1}, {TWPT_CMYK, 4}, {TWPT_YUVK, 4},
               {TWPT_SCRGB, 4}, {TWPT_RGB, 3}, {TWPT_PALETTE, 3},  {TWPT_CIEXYZ, 3}, {99, 3}};
  for (const auto& c : cases) EXPECT_EQ(GetSamplesPerPixel(c.pixelType), c.samples) << c.pixelType;
}

TEST(Exceptions, OperationExceptionCarriesItsFields) {
  Corvane::CTWAINCheckStatusException e(nullptr, TWRC_CHECKSTATUS, DG_CONTROL, DAT_CAPABILITY, MSG_SET, 10,
                                        ICAP_BITDEPTH);
  Corvane::CTWAINCheckStatusException copy(e);
  EXPECT_EQ(copy.GetReturnCode(), TWRC_CHECKSTATUS);
  EXPECT_EQ(copy.GetConditionCode(), 10u);
  EXPECT_EQ(copy.GetCapability(), ICAP_BITDEPTH);
  EXPECT_EQ(copy.GetMessage(), "Partially successful TWAIN operation.:\nData parameter out of range.\n"
                               "Control/Capability/Set\nBitDepth");
  EXPECT_EQ(Corvane::CTWAINStorageException().GetMessage(), "Corvane Registry Error.");
  EXPECT_EQ(Corvane::QualifiedFunctionName("virtual void Corvane::CTWAINDataSource::SetIBitDepth(TW_UINT16)"),
            "Corvane::CTWAINDataSource::SetIBitDepth");
}

}  // namespace
