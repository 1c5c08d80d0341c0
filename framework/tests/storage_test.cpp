// Configuration storage: registry values, the records of the custom data-source data block, the
// manager's memory, DAT_CUSTOMDSDATA, and the defensive reading of blocks from outside.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "fake_device.h"
#include "win32/errors.h"
#include "win32/memory.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/time.h"

using namespace Corvane;
using pelmo::test::FakeDataSource;
using pelmo::test::FakeDSM;
using pelmo::test::Session;

namespace {

class Storage : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
};

// Writes one value of every type and reads it back through the same storage.
void RoundTrip(CTWAINStorage& storage) {
  storage.SetInt("anInt", -123456, 0x0101);
  storage.SetBool("aBool", true, 0x1002);
  storage.SetFloat("aFloat", 2.75f, 0x1118);
  storage.SetString("aText", "Profile \xE9t\xE9", 0);
  EXPECT_EQ(storage.GetInt("anInt", 0x0101), -123456);
  EXPECT_TRUE(storage.GetBool("aBool", 0x1002));
  EXPECT_FLOAT_EQ(storage.GetFloat("aFloat", 0x1118), 2.75f);
  EXPECT_EQ(storage.GetString("aText", 0), "Profile \xE9t\xE9");
}

TEST_F(Storage, RegistryRoundTripAndErrors) {
  CTWAINRegistry registry(HKEY_CURRENT_USER);
  EXPECT_THROW(registry.SetInt("x", 1, 0), CTWAINStorageException);  // no key open
  registry.Open("SOFTWARE\\Maker\\Product\\1.0");
  RoundTrip(registry);
  registry.SetString("empty", "", 0);
  EXPECT_EQ(registry.GetString("empty", 0), "");
  EXPECT_THROW(registry.GetInt("missing", 0), CTWAINStorageException);
  EXPECT_THROW(registry.GetString("missing", 0), CTWAINStorageException);
  EXPECT_THROW(registry.GetFloat("anInt", 0), CTWAINStorageException);  // a DWORD is not a float
  EXPECT_THROW(registry.GetInt("aText", 0), CTWAINStorageException);
  EXPECT_THROW(registry.GetString("anInt", 0), CTWAINStorageException);
  registry.Close();

  // The value forms other readers rely on: a DWORD for bools, 4 binary bytes for floats, a text
  // without its terminating zero.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Maker\\Product\\1.0", 0, KEY_READ, &key), ERROR_SUCCESS);
  struct Case {
    const char* name;
    DWORD type, size;
  } cases[] = {{"aBool", REG_DWORD, 4}, {"aFloat", REG_BINARY, 4}, {"aText", REG_SZ, 11}};
  for (const auto& c : cases) {
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
  }
  RegCloseKey(key);
}

TEST_F(Storage, MemoryRoundTripAndAbsentKeys) {
  CTWAINMemoryStorage memory(nullptr, 156);
  EXPECT_EQ(memory.GetInt("anInt", 0x0101), 0);
  EXPECT_FALSE(memory.GetBool("aBool", 0));
  EXPECT_EQ(memory.GetFloat("aFloat", 0), 0.0f);
  EXPECT_EQ(memory.GetString("aText", 0), "");
  RoundTrip(memory);
  EXPECT_EQ(memory.GetBlockSize(), 156u + 16 + 13 + 16 + 12 + 12);
  EXPECT_EQ(memory.GetInt("anInt", 0x0102), 0);  // another capability id is another record
}

TEST_F(Storage, MemoryRecordsGrowAndReplace) {
  CTWAINMemoryStorage memory(nullptr, 156);
  memory.SetInt("k", 1, 0);
  memory.SetInt("k", 2, 0);  // same size: overwritten in place
  EXPECT_EQ(memory.GetBlockSize(), 156u + 16);
  memory.SetString("t", "ab", 0);
  TW_UINT32 before = memory.GetBlockSize();
  memory.SetString("t", "abcd", 0);  // another size: the old record is retired, a new one appended
  EXPECT_EQ(memory.GetBlockSize(), before + 12 + 5);
  EXPECT_EQ(memory.GetString("t", 0), "abcd");
  EXPECT_EQ(memory.GetInt("k", 0), 2);
  memory.SetInt("k", 3, 7);
  EXPECT_EQ(memory.GetInt("k", 0), 2);
  EXPECT_EQ(memory.GetInt("k", 7), 3);

  TW_HANDLE block = memory.Detach();
  auto* p = static_cast<const BYTE*>(GlobalLock(block));
  TW_UINT32 key, size, more;
  std::memcpy(&key, p + 156 + 16, 4);
  std::memcpy(&size, p + 156 + 16 + 4, 4);
  std::memcpy(&more, p + 156 + 16 + 8, 4);
  EXPECT_EQ(key, 0xBAADF00Du);
  EXPECT_EQ(size, 15u);
  EXPECT_EQ(more, 1u);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST_F(Storage, FailedAllocationStoresNothing) {
  CTWAINMemoryStorage memory(nullptr, 156);
  win32::FailNextAllocations(1);
  memory.SetInt("k", 1, 0);
  EXPECT_EQ(memory.GetBlockSize(), 0u);
  memory.SetInt("k", 1, 0);
  win32::FailNextAllocations(1);
  memory.SetInt("other", 5, 0);
  EXPECT_EQ(memory.GetInt("other", 0), 0);
  EXPECT_EQ(memory.GetInt("k", 0), 1);
}

TEST_F(Storage, RecordKeys) {
  EXPECT_EQ(CTWAINMemoryStorage::RecordKey("abc", 0), 590u);
  EXPECT_EQ(CTWAINMemoryStorage::RecordKey("capEndorser", CAP_ENDORSER), 11161u);
  EXPECT_EQ(CTWAINMemoryStorage::RecordKey("\xFF", 0), 0xFFFFFFFFu);  // bytes count as signed
}

// Every key the framework and the device class keep in a custom data block, with its capability
// id: windows 0 to 9, pixel types 0 to 2, frames 0 to 3 per window, both sides and printers.
std::vector<std::pair<std::string, TW_UINT32>> DeviceClassKeys() {
  std::vector<std::pair<std::string, TW_UINT32>> keys = {
      {"MaxWindows", 0x8000}, {"capDuplex", 0x1012}, {"capAutoFeed", 0x1007}, {"capDuplexEnabled", 0x1013},
      {"capPrinter", 0x1026}, {"icapImageFileFormat", 0x110C}, {"icapJPEGQuality", 0x1153}, {"icapUnits", 0x0102},
      {"PELMO_CAP_CAM_MODE", 0x8816}, {"PELMO_CAP_MFD_ACTION", 0x880E}, {"PELMO_CAP_MFD_IGNORE_BY_SIZE", 0x8810},
      {"PELMO_CAP_DOC_HIGH_SKEW", 0x8814}, {"PELMO_CAP_DOC_IGNORE_HOLE", 0x8811}, {"PELMO_CAP_DOC_MODE", 0x8812},
      {"PELMO_CAP_JPEG_SUBSAMPLING", 0x8829}, {"PELMO_CAP_HANDLE_SCANNER_ERRORS", 0x882A},
      {"PELMO_CAP_HANDLE_OUT_OF_PAPER", 0x882B}, {"PELMO_CAP_DARK_DOC_DET_ENBALE", 0x882C},
      {"PELMO_CAP_DARK_DOC_DET_SENS", 0x882D}, {"icapFilterTop", 0x1106}, {"icapFilterBottom", 0x1106},
      {"icapOverScan", 0x1149}, {"capCameraSide", 0x1034}, {"icapICCProfile", 0x1155},
      {"PELMO_CAP_CAM_BRIGHTNESS_ENABLE", 0x881A}, {"PELMO_CAP_CAM_CONTRAST_ENABLE", 0x881B},
      {"PELMO_CAP_DOC_VERY_LONG", 0x8813}, {"PELMO_CAP_ENABLE_ADVANCED_FRAMES", 0x8801}};
  const std::pair<const char*, TW_UINT32> perWindow[] = {
      {"icapAutoBright", 0x1100}, {"icapAutomaticBorderDetection", 0x1150}, {"icapAutomaticDeskew", 0x1151},
      {"icapOrientation", 0x1110}, {"icapRotation", 0x1121}, {"icapXResolution", 0x1118},
      {"PELMO_CAP_ACD_CONTENT", 0x8806}, {"PELMO_CAP_ACD_SMALL_OBJ", 0x8808},
      {"PELMO_CAP_ACD_SMALL_OBJ_ENABLE", 0x8807}, {"PELMO_CAP_ACD_SUPPRESS", 0x880A},
      {"PELMO_CAP_ACD_SUPPRESS_ENABLE", 0x8809}, {"PELMO_CAP_BKG_SAT", 0x880C}, {"PELMO_CAP_BKG_SAT_MODE", 0x880B},
      {"PELMO_CAP_BKG_SNAP_TO_WHITE", 0x880D}, {"PELMO_CAP_ACD_ENABLE", 0x8826}, {"PELMO_CAP_ACD_BW_WINDOW", 0x8805},
      {"PELMO_CAP_CROPHEIGHT", 0x8803}, {"PELMO_CAP_CROPWIDTH", 0x8802}, {"PELMO_CAP_NEGATIVE", 0x8804},
      {"PELMO_CAP_ADV_WND_ENABLE", 0x8827}, {"icapPixelType", 0x0101}, {"icapPixelTypeJPEG", 0x0101},
      {"icapSupportedSizes", 0x1122}, {"icapEqualFrontBack", 0x88FE}, {"icapFramesCount_", 0x1114}};
  const std::pair<const char*, TW_UINT32> perSide[] = {
      {"capPrinterString", 0x102A},     {"PELMO_CAP_CAM_BRIGHTNESS", 0x8818}, {"PELMO_CAP_CAM_CONTRAST", 0x8819},
      {"PELMO_CAP_CAM_GAMMA", 0x8817},  {"PELMO_CAP_PRN_CNT_ENABLE", 0x8822}, {"PELMO_CAP_PRN_CNT_MAX_DIG", 0x8823},
      {"PELMO_CAP_PRN_CNT_STEP", 0x8824}, {"PELMO_CAP_PRN_FONT", 0x881E},    {"PELMO_CAP_PRN_ROT", 0x8821},
      {"PELMO_CAP_PRN_SIZE", 0x8820},   {"PELMO_CAP_PRN_SPACE", 0x881F},      {"PELMO_CAP_PRN_VOFFSET", 0x881D},
      {"PELMO_CAP_CAM_NEGATIVE", 0x881C}, {"capPrinterEnabled", 0x1027},     {"capPrinterIndex", 0x1028}};
  for (int w = 0; w < 10; ++w) {
    for (const auto& [name, cap] : perWindow) keys.push_back({name + std::to_string(w), cap});
    for (const char* name : {"icapBrightness", "icapContrast", "icapGamma"})
      for (int p = 0; p < 3; ++p)
        keys.push_back({std::string(name) + "_" + std::to_string(w) + "_" + std::to_string(p),
                        std::string(name) == "icapBrightness" ? 0x1101u : std::string(name) == "icapContrast" ? 0x1103u : 0x1108u});
    for (int j = 0; j < 4; ++j)
      for (const char* edge : {".left", ".top", ".right", ".bottom"})
        keys.push_back({"icapFrames_" + std::to_string(w) + "_" + std::to_string(j) + edge, 0x1114});
  }
  for (const auto& [name, cap] : perSide)
    for (const char* side : {"Top", "Bottom"}) keys.push_back({std::string(name) + side, cap});
  for (int i = 0; i < 8; ++i) keys.push_back({"PELMO_CAP_MFD_SENSOR_ENABLE" + std::to_string(i), 0x880F});
  for (const char* side : {"Top", "Bottom"})
    for (int p = 0; p < 3; ++p) keys.push_back({std::string("capCameraEnabled_") + side + "_" + std::to_string(p), 0x1036});
  return keys;
}

std::vector<std::string> Collisions(const std::vector<std::pair<std::string, TW_UINT32>>& keys) {
  std::map<TW_UINT32, std::string> seen;
  std::vector<std::string> found;
  for (const auto& [name, cap] : keys) {
    TW_UINT32 record = CTWAINMemoryStorage::RecordKey(name, cap);
    auto [it, fresh] = seen.emplace(record, name);
    if (!fresh && it->second != name) found.push_back(it->second + " = " + name);
  }
  return found;
}

TEST_F(Storage, RecordKeysOfEveryStoredSetting) {
  const std::vector<std::pair<std::string, TW_UINT32>> framework = {
      {"capEndorser", 0x1016},        {"capFeederEnabled", 0x1002},  {"icapAutoBright", 0x1100},
      {"icapBitDepth", 0x112B},       {"icapOrientation", 0x1110},  {"icapPixelType", 0x0101},
      {"icapSupportedSizes", 0x1122}, {"icapFrames.left", 0x1114},  {"icapFrames.top", 0x1114},
      {"icapFrames.right", 0x1114},   {"icapFrames.bottom", 0x1114}, {"icapXResolution", 0x1118},
      {"icapYResolution", 0x1119}};
  EXPECT_TRUE(Collisions(framework).empty());
  // The device class's keys share one record key in a single pair, which only a scanner with a
  // tenth window could reach; the stored format keeps it.
  EXPECT_EQ(Collisions(DeviceClassKeys()), std::vector<std::string>{"icapFrames_9_0.right = capPrinterStringTop"});
}

TEST_F(Storage, WellFormedChains) {
  std::vector<BYTE> block(156, 0);
  auto append = [&](TW_UINT32 key, TW_UINT32 size, TW_UINT32 more) {
    size_t at = block.size();
    block.resize(at + std::max<TW_UINT32>(size, 12));
    std::memcpy(&block[at], &key, 4);
    std::memcpy(&block[at + 4], &size, 4);
    std::memcpy(&block[at + 8], &more, 4);
  };
  EXPECT_TRUE(CTWAINMemoryStorage::IsWellFormed(block.data(), block.size(), 156));
  EXPECT_FALSE(CTWAINMemoryStorage::IsWellFormed(block.data(), 100, 156));  // truncated header
  append(1, 16, 1);
  append(2, 13, 0);
  EXPECT_TRUE(CTWAINMemoryStorage::IsWellFormed(block.data(), block.size(), 156));
  EXPECT_FALSE(CTWAINMemoryStorage::IsWellFormed(block.data(), block.size() - 1, 156));  // runs past the end
  std::vector<BYTE> shortRecord(block.begin(), block.begin() + 156);
  block = shortRecord;
  append(1, 8, 1);  // shorter than its own header
  EXPECT_FALSE(CTWAINMemoryStorage::IsWellFormed(block.data(), block.size(), 156));
}

TEST_F(Storage, ManagerMemoryThroughTheEntryPoints) {
  FakeDSM dsm;
  TW_ENTRYPOINT entry = dsm.EntryPoint();
  SetEntryPoint(&entry);
  TW_HANDLE block = DSMAlloc(8);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(dsm.Owns(block));
  std::memcpy(DSMLock(block), "abcdefgh", 8);
  DSMUnlock(block);
  TW_HANDLE bigger = DSMReAlloc(block, 16, 8);
  ASSERT_NE(bigger, nullptr);
  EXPECT_NE(bigger, block);
  EXPECT_FALSE(dsm.Owns(block));  // the old block was freed
  EXPECT_EQ(std::memcmp(DSMLock(bigger), "abcdefgh", 8), 0);
  DSMUnlock(bigger);
  TW_HANDLE smaller = DSMReAlloc(bigger, 4, 16);
  EXPECT_EQ(std::memcmp(DSMLock(smaller), "abcd", 4), 0);
  DSMUnlock(smaller);
  dsm.FailNextAllocations(1);
  EXPECT_EQ(DSMReAlloc(smaller, 64, 4), nullptr);
  EXPECT_TRUE(dsm.Owns(smaller));  // the old block stays as it was
  EXPECT_EQ(DSMReAlloc(smaller, 0, 4), nullptr);
  EXPECT_EQ(DSMReAlloc(nullptr, 8, 0), nullptr);
  DSMFree(smaller);
  EXPECT_EQ(dsm.LiveAllocations(), 0u);
}

TEST_F(Storage, GlobalMemoryWithoutEntryPoints) {
  SetEntryPoint(nullptr);
  TW_HANDLE block = DSMAlloc(8);
  ASSERT_NE(block, nullptr);
  std::memcpy(DSMLock(block), "abcdefgh", 8);
  DSMUnlock(block);
  TW_HANDLE grown = DSMReAlloc(block, 32, 8);
  EXPECT_EQ(grown, block);  // resized in place
  EXPECT_EQ(GlobalSize(grown), 32u);
  EXPECT_EQ(std::memcmp(DSMLock(grown), "abcdefgh", 8), 0);
  DSMUnlock(grown);
  DSMFree(grown);
}

TEST_F(Storage, ConfigurationRoundTripsThroughTheRegistry) {
  {
    Session s;
    s.GoToState(4);
    s.source.SetIPixelType(TWPT_GRAY);
    s.source.SetIBitDepth(4);
    s.source.SetIXResolution(300.0f);
    ASSERT_TRUE(s.source.SaveConfigurationToRegistry());
    EXPECT_EQ(s.source.GetRegistryPath(), "SOFTWARE\\Test Maker\\Test Scanner\\1.5");
  }
  Session s;
  s.GoToState(4);  // the open loads what was stored
  EXPECT_EQ(s.source.GetCurrentIPixelType(), TWPT_GRAY);
  EXPECT_EQ(s.source.GetCurrentIBitDepth(), 4);
  EXPECT_FLOAT_EQ(s.source.GetCurrentIXResolution(), 300.0f);
}

TEST_F(Storage, CustomDataByState) {
  for (TW_INT32 state = 3; state <= 7; ++state) {
    SCOPED_TRACE(state);
    Session s;
    s.GoToState(state);
    TW_CUSTOMDSDATA custom{0, nullptr};
    TW_UINT16 rc = s.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &custom);
    if (state == 4) {
      ASSERT_EQ(rc, TWRC_SUCCESS);
      EXPECT_EQ(+custom.InfoLength, s.dsm.SizeOf(custom.hData));
      EXPECT_EQ(s.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &custom), TWRC_SUCCESS);
      s.dsm.Free(custom.hData);
    } else {
      EXPECT_EQ(rc, TWRC_FAILURE);
      EXPECT_EQ(s.Condition(), TWCC_SEQERROR);
      EXPECT_EQ(s.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &custom), TWRC_FAILURE);
      EXPECT_EQ(s.Condition(), TWCC_SEQERROR);
    }
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_RESET, &custom), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_BADPROTOCOL);
  }
}

TEST_F(Storage, CustomDataRestoresTheSettings) {
  Session s;
  s.GoToState(4);
  s.source.SetIPixelType(TWPT_GRAY);
  s.source.SetIBitDepth(4);
  TW_CUSTOMDSDATA custom{0, nullptr};
  ASSERT_EQ(s.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &custom), TWRC_SUCCESS);
  // The block starts with the source's own identity, Id 0.
  TW_IDENTITY header;
  std::memcpy(&header, DSMLock(custom.hData), sizeof(header));
  DSMUnlock(custom.hData);
  EXPECT_EQ(+header.Id, 0u);
  EXPECT_EQ(GetIdentityProductName(header), "Test Scanner");

  s.source.SetIPixelType(TWPT_RGB);
  ASSERT_EQ(s.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &custom), TWRC_SUCCESS);
  EXPECT_EQ(s.source.GetCurrentIPixelType(), TWPT_GRAY);
  EXPECT_EQ(s.source.GetCurrentIBitDepth(), 4);
  EXPECT_TRUE(s.dsm.Owns(custom.hData));  // the application's block stays the application's
  s.dsm.Free(custom.hData);
}

// Builds a block of the application's, from the source's own block with a change applied.
TW_HANDLE ChangedBlock(Session& s, const std::function<void(std::vector<BYTE>&)>& change) {
  TW_CUSTOMDSDATA custom{0, nullptr};
  EXPECT_EQ(s.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &custom), TWRC_SUCCESS);
  std::vector<BYTE> bytes(custom.InfoLength);
  std::memcpy(bytes.data(), DSMLock(custom.hData), bytes.size());
  DSMUnlock(custom.hData);
  s.dsm.Free(custom.hData);
  change(bytes);
  TW_HANDLE handle = s.dsm.EntryPoint().DSM_MemAllocate(static_cast<TW_UINT32>(bytes.size()));
  if (!bytes.empty()) std::memcpy(DSMLock(handle), bytes.data(), bytes.size());
  DSMUnlock(handle);
  return handle;
}

TEST_F(Storage, ForeignOrMalformedBlocksAreRefusedWhole) {
  struct Case {
    const char* name;
    std::function<void(std::vector<BYTE>&)> change;
    TW_UINT16 rc;
  } cases[] = {
      {"another Id", [](std::vector<BYTE>& b) { b[0] = 0x55; }, TWRC_FAILURE},
      {"Id only differs after the header is rebuilt", [](std::vector<BYTE>&) {}, TWRC_SUCCESS},
      {"another product", [](std::vector<BYTE>& b) { b[122] = 'X'; }, TWRC_FAILURE},
      {"another version", [](std::vector<BYTE>& b) { b[6] = 9; }, TWRC_FAILURE},
      {"truncated identity", [](std::vector<BYTE>& b) { b.resize(100); }, TWRC_FAILURE},
      {"record past the end", [](std::vector<BYTE>& b) { b.resize(b.size() - 2); }, TWRC_FAILURE},
      {"record shorter than its header",
       [](std::vector<BYTE>& b) {
         TW_UINT32 size = 8;
         std::memcpy(&b[156 + 4], &size, 4);
       },
       TWRC_FAILURE},
      {"record claims billions of bytes",
       [](std::vector<BYTE>& b) {
         TW_UINT32 size = 0xFFFFFFF0u;
         std::memcpy(&b[156 + 4], &size, 4);
       },
       TWRC_FAILURE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.GoToState(4);
    s.source.SetIPixelType(TWPT_GRAY);
    TW_HANDLE handle = ChangedBlock(s, c.change);
    s.source.SetIPixelType(TWPT_RGB);
    TW_CUSTOMDSDATA custom{0, handle};
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &custom), c.rc);
    if (c.rc == TWRC_FAILURE) {
      EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
      EXPECT_EQ(s.source.GetCurrentIPixelType(), TWPT_RGB);  // nothing loaded
    } else {
      EXPECT_EQ(s.source.GetCurrentIPixelType(), TWPT_GRAY);
    }
    s.dsm.Free(handle);
  }
  Session s;
  s.GoToState(4);
  TW_CUSTOMDSDATA none{0, nullptr};
  EXPECT_EQ(s.Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &none), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
}

// A source whose configuration writes no value.
class QuietSource : public FakeDataSource {
 public:
  bool SaveConfiguration(CTWAINStorage&) override { return true; }
};

TEST_F(Storage, NothingToSaveIsLowMemory) {
  FakeDSM dsm;
  TW_ENTRYPOINT entry = dsm.EntryPoint();
  SetEntryPoint(&entry);
  QuietSource source;
  source.Initialize(nullptr);
  TW_IDENTITY app{};
  app.Id = 1;
  TW_IDENTITY identity = source.GetOwnIdentity();
  ASSERT_EQ(source.DSEntry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity), TWRC_SUCCESS);
  TW_CUSTOMDSDATA custom{0, nullptr};
  EXPECT_EQ(source.DSEntry(&app, DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &custom), TWRC_FAILURE);
  EXPECT_EQ(source.GetConditionCode(), TWCC_LOWMEMORY);
  EXPECT_TRUE(custom.hData == nullptr);
}

}  // namespace

// Appended records never replace one another: keys that share a record key keep their values
// apart when they are read by occurrence in the order they were written.
TEST_F(Storage, AppendedRecordsAreReadByOccurrence) {
  ASSERT_EQ(CTWAINMemoryStorage::RecordKey("capPrinterStringTop", 0x102A),
            CTWAINMemoryStorage::RecordKey("icapFrames_9_0.right", 0x1114));
  CTWAINMemoryStorage memory(nullptr, 156);
  memory.AppendString("capPrinterStringTop", "ENDORSED", 0x102A);
  memory.AppendInt("n", 7, 0);
  memory.AppendFloat("icapFrames_9_0.right", 8.5f, 0x1114);
  memory.AppendBool("b", true, 0);
  memory.AppendBool("b", false, 0);
  EXPECT_EQ(memory.GetStringAt("capPrinterStringTop", 0x102A, 0), "ENDORSED");
  EXPECT_EQ(memory.GetFloatAt("icapFrames_9_0.right", 0x1114, 1), 8.5f);
  EXPECT_EQ(memory.GetIntAt("n", 0, 0), 7);
  EXPECT_TRUE(memory.GetBoolAt("b", 0, 0));
  EXPECT_FALSE(memory.GetBoolAt("b", 0, 1));
  // An occurrence past the last reads as absent.
  EXPECT_EQ(memory.GetIntAt("n", 0, 1), 0);
  TW_UINT32 size = 0;
  EXPECT_TRUE(memory.FindRecordSize("capPrinterStringTop", 0x102A, 0, &size));
  EXPECT_EQ(size, 9u);
  EXPECT_TRUE(memory.FindRecordSize("icapFrames_9_0.right", 0x1114, 1, &size));
  EXPECT_EQ(size, 4u);
  EXPECT_FALSE(memory.FindRecordSize("icapFrames_9_0.right", 0x1114, 2, &size));
  // The plain reads take the first record; the chain stays well formed.
  EXPECT_EQ(memory.GetString("capPrinterStringTop", 0x102A), "ENDORSED");
  TW_HANDLE block = memory.Detach();
  auto* p = static_cast<const BYTE*>(DSMLock(block));
  EXPECT_TRUE(CTWAINMemoryStorage::IsWellFormed(p, DSMSize(block), 156));
  DSMUnlock(block);
  DSMFree(block);
}
