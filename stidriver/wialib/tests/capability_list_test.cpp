#include <gtest/gtest.h>

#include <string>

#include "com/combase.h"
#include "wia/types.h"
#include "wialib/DriverCapabilityList.h"
#include "win32/modules.h"

namespace {

constexpr GUID kSynchronize = WIA_CMD_SYNCHRONIZE;
constexpr GUID kConnected = WIA_EVENT_DEVICE_CONNECTED;
constexpr GUID kDisconnected = WIA_EVENT_DEVICE_DISCONNECTED;

class CapabilityList : public ::testing::Test {
 protected:
  void SetUp() override {
    resources_.strings = {{200, u"Device connected"}, {201, u"Device disconnected"},
                          {202, u"This event is sent when the device is initially connected to the computer"},
                          {206, u"WIA Synchronize command"}, {300, tooLong_.c_str()}};
    win32::RegisterModuleResources(GetModuleHandleW(nullptr), &resources_);
  }
  void TearDown() override { win32::RegisterModuleResources(GetModuleHandleW(nullptr), nullptr); }
  win32::ModuleResources resources_;
  std::u16string tooLong_ = std::u16string(400, u'n');
  CDriverCapabilityList list_;
};

TEST_F(CapabilityList, EventsGoFirstLatestFirstThenCommandsInOrder) {
  ASSERT_EQ(list_.AddCapability(kSynchronize, 206, 207, 0, u"sti.dll,-2000"), S_OK);
  ASSERT_EQ(list_.AddCapability(kConnected, 200, 202, WIA_NOTIFICATION_EVENT, u"sti.dll,-1001"), S_OK);
  ASSERT_EQ(list_.AddCapability(kDisconnected, 201, 203, WIA_NOTIFICATION_EVENT, u"sti.dll,-1001"), S_OK);
  ASSERT_EQ(list_.Count(), 3);
  WIA_DEV_CAP_DRV* e = list_.Entries();
  EXPECT_EQ(*e[0].guid, kDisconnected);
  EXPECT_EQ(*e[1].guid, kConnected);
  EXPECT_EQ(*e[2].guid, kSynchronize);
  EXPECT_EQ(e[2].ulFlags, 0u);
  EXPECT_EQ(std::u16string(e[1].wszName), u"Device connected");
  EXPECT_EQ(std::u16string(e[1].wszDescription),
            u"This event is sent when the device is initially connected to the computer");
  EXPECT_EQ(std::u16string(e[0].wszDescription), u"");  // id 203 is not in the table
  EXPECT_EQ(std::u16string(e[2].wszIcon), u"sti.dll,-2000");
  list_.FreeAll();
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(list_.Entries(), nullptr);
}

TEST_F(CapabilityList, TextsAreCutButALongIconIsRefused) {
  ASSERT_EQ(list_.AddCapability(kConnected, 300, 300, WIA_ACTION_EVENT, u"icon"), S_OK);
  EXPECT_EQ(std::u16string(list_.Entries()[0].wszName), std::u16string(259, u'n'));
  EXPECT_EQ(list_.AddCapability(kConnected, 200, 202, WIA_ACTION_EVENT, tooLong_.c_str()),
            STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(list_.AddCapability(kConnected, 200, 202, WIA_ACTION_EVENT, u""), E_FAIL);
  EXPECT_EQ(list_.AddCapability(kConnected, 200, 202, WIA_ACTION_EVENT, nullptr), E_FAIL);
  EXPECT_EQ(list_.Count(), 1);
}

TEST_F(CapabilityList, OutOfMemoryAddsNothingAndSaysSo) {
  // Each of the four blocks of an entry in turn.
  for (int block = 0; block < 4; ++block) {
    com::FailNextAllocations(1, block);
    EXPECT_EQ(list_.AddCapability(kConnected, 200, 202, WIA_NOTIFICATION_EVENT, u"icon"), E_OUTOFMEMORY) << block;
    com::FailNextAllocations(0);
  }
  EXPECT_EQ(list_.Count(), 0);
  // The list itself cannot grow: an event and a command are both reported, not lost quietly.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(list_.AddCapability(kSynchronize, 206, 207, 0, u"icon"), S_OK);
  WIA_DEV_CAP_DRV entry;
  ASSERT_EQ(list_.AllocateEntry(&entry), S_OK);
  for (ULONG flags : {ULONG{WIA_NOTIFICATION_EVENT}, ULONG{0}}) {
    // The entry's four blocks and the text loader's buffer succeed; the list's growth fails.
    com::FailNextAllocations(1, 5);
    EXPECT_EQ(list_.AddCapability(kConnected, 200, 202, flags, u"icon"), E_OUTOFMEMORY);
    com::FailNextAllocations(0);
  }
  com::FailNextAllocations(1);
  EXPECT_EQ(list_.InsertFront(entry), -1);
  EXPECT_EQ(list_.Count(), 10);
  ASSERT_EQ(list_.InsertFront(entry), 0);  // the list now owns the entry
  EXPECT_EQ(list_.Count(), 11);
}

}  // namespace
