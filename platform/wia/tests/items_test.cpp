#include <gtest/gtest.h>

#include "com/bstr.h"
#include "fixture.h"
#include "wia/wias.h"

namespace {

TEST_F(WiaService, OpenMirrorsTheDriversTreeWithTheStandardProperties) {
  EXPECT_EQ(device_->RootFullItemName(), u"0000\\Root");
  EXPECT_EQ(root_->Name(), u"Root");
  EXPECT_EQ(root_->Flags(), WiaItemTypeFolder | WiaItemTypeRoot | WiaItemTypeDevice);
  ASSERT_EQ(root_->Children().size(), 1u);
  EXPECT_EQ(root_->Children()[0], feeder_);
  EXPECT_EQ(feeder_->Parent(), root_);
  EXPECT_EQ(feeder_->FullName(), u"0000\\Root\\Feeder");

  std::u16string text;
  ASSERT_EQ(root_->ReadString(WIA_DIP_DEV_ID, &text), S_OK);
  EXPECT_EQ(text, u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000");
  EXPECT_FALSE(feeder_->Has(WIA_DIP_DEV_ID));  // the device id is the root's alone
  ASSERT_EQ(feeder_->ReadString(WIA_IPA_ITEM_NAME, &text), S_OK);
  EXPECT_EQ(text, u"Feeder");
  ASSERT_EQ(feeder_->ReadString(WIA_IPA_FULL_ITEM_NAME, &text), S_OK);
  EXPECT_EQ(text, u"0000\\Root\\Feeder");
  EXPECT_EQ(readLong(feeder_, WIA_IPA_ITEM_FLAGS), WiaItemTypeImage | WiaItemTypeFile | WiaItemTypeTransfer);
  EXPECT_EQ(feeder_->PropertyName(WIA_IPA_ITEM_FLAGS), u"Item Flags");

  // The driver's own properties, as its table installed them.
  EXPECT_EQ(feeder_->PropertyName(WIA_IPS_XRES), u"Horizontal Resolution");
  wia::PropertyAttributes a;
  ASSERT_EQ(feeder_->Attributes(WIA_IPS_XRES, &a), S_OK);
  EXPECT_EQ(a.access, WIA_PROP_RW | WIA_PROP_LIST);
  EXPECT_EQ(a.list, (std::vector<LONG>{100, 150, 200, 300}));
  ASSERT_EQ(feeder_->Attributes(WIA_IPA_FORMAT, &a), S_OK);
  EXPECT_EQ(a.guids.size(), 2u);
  GUID format{};
  ASSERT_EQ(feeder_->ReadGuid(WIA_IPA_FORMAT, &format), S_OK);
  EXPECT_EQ(format, WiaImgFmt_BMP);
  ASSERT_EQ(root_->ReadString(WIA_DPA_FIRMWARE_VERSION, &text), S_OK);
  EXPECT_EQ(text, u"1.00");
}

TEST_F(WiaService, ItemContextsLeadToEachOther) {
  BYTE* root = nullptr;
  ASSERT_EQ(wiasGetRootItem(feeder_->Context(), &root), S_OK);
  EXPECT_EQ(root, root_->Context());
  BYTE* found = nullptr;
  BSTR name = SysAllocString(u"0000\\ROOT\\feeder");  // names compare without regard to case
  ASSERT_EQ(wiasGetContextFromName(root, 0, name, &found), S_OK);
  EXPECT_EQ(found, feeder_->Context());
  SysFreeString(name);
  name = SysAllocString(u"0000\\Root\\Flatbed");
  EXPECT_EQ(wiasGetContextFromName(root, 0, name, &found), E_INVALIDARG);
  SysFreeString(name);
  LONG type = 0;
  ASSERT_EQ(wiasGetItemType(root, &type), S_OK);
  EXPECT_TRUE(type & WiaItemTypeRoot);
  // A pointer that is no item context of the service is refused, not followed.
  BYTE bogus[64] = {};
  EXPECT_EQ(wiasGetItemType(bogus, &type), E_INVALIDARG);
  LONG value = 0;
  EXPECT_EQ(wiasReadPropLong(bogus, WIA_IPS_XRES, &value, nullptr, TRUE), E_INVALIDARG);
  EXPECT_EQ(wiasGetRootItem(nullptr, &root), E_INVALIDARG);
}

TEST_F(WiaService, DriverItemsFormATreeThatHoldsItsChildren) {
  IWiaMiniDrv* driver = device_->Driver();
  BSTR folderName = SysAllocString(u"Folder"), folderFull = SysAllocString(u"X\\Folder");
  BSTR leafName = SysAllocString(u"Leaf"), leafFull = SysAllocString(u"X\\Folder\\Leaf");
  IWiaDrvItem *folder = nullptr, *leaf = nullptr, *other = nullptr;
  BYTE* context = nullptr;
  ASSERT_EQ(wiasCreateDrvItem(WiaItemTypeFolder, folderName, folderFull, driver, 0, nullptr, &folder), S_OK);
  ASSERT_EQ(wiasCreateDrvItem(WiaItemTypeImage, leafName, leafFull, driver, 8, &context, &leaf), S_OK);
  ASSERT_EQ(wiasCreateDrvItem(WiaItemTypeImage, leafName, leafFull, driver, 0, nullptr, &other), S_OK);
  ASSERT_NE(context, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(context[i], 0);

  EXPECT_EQ(leaf->AddItemToFolder(other), E_INVALIDARG);  // not a folder
  ASSERT_EQ(leaf->AddItemToFolder(folder), S_OK);
  EXPECT_EQ(leaf->AddItemToFolder(folder), E_INVALIDARG);  // already in one
  EXPECT_EQ(folder->AddItemToFolder(folder), E_INVALIDARG);

  IWiaDrvItem* found = nullptr;
  ASSERT_EQ(folder->FindItemByName(0, leafFull, &found), S_OK);
  EXPECT_EQ(found, leaf);
  found->Release();
  ASSERT_EQ(folder->FindChildItemByName(leafName, &found), S_OK);
  found->Release();
  ASSERT_EQ(leaf->GetParentItem(&found), S_OK);
  EXPECT_EQ(found, folder);
  found->Release();
  EXPECT_EQ(leaf->GetNextSiblingItem(&found), S_FALSE);
  EXPECT_EQ(found, nullptr);

  // The folder holds its own reference: the leaf outlives the creator's release.
  leaf->AddRef();
  EXPECT_EQ(leaf->Release(), 2u);
  leaf->Release();
  ASSERT_EQ(folder->GetFirstChildItem(&found), S_OK);
  EXPECT_EQ(found, leaf);
  EXPECT_EQ(found->Release(), 1u);
  // Unlinking hands back the folder's references; the leaf goes, and the service lets the driver
  // free what it put into the leaf's context.
  int freed = log_->freeContextCalls;
  ASSERT_EQ(folder->UnlinkItemTree(WiaItemTypeDisconnected), S_OK);
  EXPECT_EQ(log_->freeContextCalls, freed + 1);
  EXPECT_EQ(folder->GetFirstChildItem(&found), S_FALSE);
  LONG flags = 0;
  folder->GetItemFlags(&flags);
  EXPECT_TRUE(flags & WiaItemTypeDisconnected);
  EXPECT_EQ(folder->Release(), 0u);
  other->Release();
  for (BSTR s : {folderName, folderFull, leafName, leafFull}) SysFreeString(s);
  EXPECT_EQ(wiasCreateDrvItem(0, nullptr, leafFull, driver, 0, nullptr, &other), E_INVALIDARG);
}

TEST_F(WiaService, SynchronizeRebuildsTheDriversTreeAndQueuesTheEvent) {
  ASSERT_EQ(device_->Command(feeder_, WIA_CMD_SYNCHRONIZE), S_OK);
  auto events = wia::QueuedEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].deviceId, u"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000");
  EXPECT_EQ(events[0].event, WIA_EVENT_TREE_UPDATED);
  EXPECT_EQ(events[0].fullItemName, u"0000\\Root\\Feeder");
  EXPECT_EQ(log_->lockCalls, 1);  // a command runs under the device lock
  EXPECT_EQ(log_->unlockCalls, 1);
  constexpr GUID other = com::Guid("{00000000-0000-0000-0000-000000000001}");
  EXPECT_EQ(device_->Command(feeder_, other), E_NOTIMPL);
}

TEST_F(WiaService, CapabilitiesAndFormatsAreCopied) {
  std::vector<wia::Capability> caps;
  ASSERT_EQ(device_->Capabilities(WIA_DEVICE_EVENTS | WIA_DEVICE_COMMANDS, &caps), S_OK);
  ASSERT_EQ(caps.size(), 1u);
  EXPECT_EQ(caps[0].guid, WIA_EVENT_DEVICE_CONNECTED);
  EXPECT_EQ(caps[0].icon, u"sti.dll,-1001");
  std::vector<WIA_FORMAT_INFO> formats;
  ASSERT_EQ(device_->Formats(&formats), S_OK);
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_EQ(formats[1].lTymed, TYMED_FILE);
}

TEST_F(WiaService, EventsNeedADeviceAndAnEvent) {
  BSTR id = SysAllocString(u"dev");
  EXPECT_EQ(wiasQueueEvent(id, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(wiasQueueEvent(nullptr, &WIA_EVENT_TREE_UPDATED, nullptr), E_INVALIDARG);
  EXPECT_EQ(wiasQueueEvent(id, &WIA_EVENT_DEVICE_CONNECTED, nullptr), S_OK);
  ASSERT_EQ(wia::QueuedEvents().size(), 1u);
  EXPECT_EQ(wia::QueuedEvents()[0].fullItemName, u"");
  SysFreeString(id);
}

TEST(WiaServiceOpen, UnknownDeviceIsRefused) {
  win32::ScopedSystemRoot root;
  std::unique_ptr<wia::Device> device;
  EXPECT_EQ(wia::Device::Open(sti::InternalName(u"0042"), &device), STIERR_INVALID_DEVICE_NAME);
  EXPECT_EQ(device, nullptr);
}

}  // namespace
