// The item tree, the initialisation count, the device lock, the events and command, and the
// formats of the driver's WIA side.
#include <gtest/gtest.h>

#include "WiaHelpers.h"
#include "wia_fixture.h"

namespace {

class WiaTree : public WiaCoreFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    WiaCoreFixture::SetUp();
    host_.wia2 = GetParam();
  }
};

TEST_P(WiaTree, InitializeBuildsTheRootAndItsFeeder) {
  Open();
  EXPECT_EQ(root_->Name(), u"Root");
  EXPECT_EQ(root_->FullName(), kRootName);
  EXPECT_EQ(root_->Flags(), 0x4C);
  ASSERT_EQ(root_->Children().size(), 1u);
  EXPECT_EQ(root_->Children()[0], feeder_);
  EXPECT_EQ(feeder_->Name(), u"Feeder");
  EXPECT_EQ(feeder_->FullName(), kFeederName);
  EXPECT_EQ(feeder_->Flags(), GetParam() ? 0x82003 : 0x3);
  // Neither item has a context of the driver's.
  BYTE* context = reinterpret_cast<BYTE*>(1);
  ASSERT_EQ(feeder_->DriverItem()->GetDeviceSpecContext(&context), S_OK);
  EXPECT_EQ(context, nullptr);
  EXPECT_EQ(core().InitCount(), 1);
}

TEST_P(WiaTree, FormatsFollowTheGeneration) {
  Open();
  std::vector<WIA_FORMAT_INFO> formats;
  ASSERT_EQ(device_->Formats(&formats), S_OK);
  if (GetParam()) {
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].guidFormatID, WiaImgFmt_BMP);
    EXPECT_EQ(formats[0].lTymed, TYMED_FILE);
  } else {
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0].guidFormatID, WiaImgFmt_MEMORYBMP);
    EXPECT_EQ(formats[0].lTymed, TYMED_CALLBACK);
    EXPECT_EQ(formats[1].guidFormatID, WiaImgFmt_BMP);
    EXPECT_EQ(formats[1].lTymed, TYMED_FILE);
  }
  // The list is made once and stays the driver's.
  LONG count = 0, error = -1;
  WIA_FORMAT_INFO *first = nullptr, *second = nullptr;
  ASSERT_EQ(driver_->drvGetWiaFormatInfo(root_->Context(), 0, &count, &first, &error), S_OK);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(driver_->drvGetWiaFormatInfo(root_->Context(), 0, &count, &second, &error), S_OK);
  EXPECT_EQ(first, second);
}

INSTANTIATE_TEST_SUITE_P(Generations, WiaTree, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Wia2" : "Wia1"; });

class WiaCore : public WiaCoreFixture {};

TEST_F(WiaCore, InitializeTwiceKeepsTheTreeUntilTheLastUninitialize) {
  Open();
  IWiaDrvItem* first = core().RootItem();
  CScopedBstr id(kWiaDeviceId), name(u"other\\Root");
  IWiaDrvItem* again = nullptr;
  IUnknown* inner = reinterpret_cast<IUnknown*>(1);
  LONG error = 0;
  ASSERT_EQ(driver_->drvInitializeWia(root_->Context(), 0, id.get(), name.get(), &sti_, nullptr, &again, &inner, &error),
            S_OK);
  EXPECT_EQ(again, first);
  EXPECT_EQ(inner, nullptr);
  EXPECT_EQ(core().InitCount(), 2);

  ASSERT_EQ(driver_->drvUnInitializeWia(root_->Context()), S_OK);
  EXPECT_EQ(core().RootItem(), first);
  EXPECT_NE(core().StiDevice(), nullptr);
  ASSERT_EQ(driver_->drvUnInitializeWia(root_->Context()), S_OK);
  EXPECT_EQ(core().RootItem(), nullptr);
  EXPECT_EQ(core().StiDevice(), nullptr);
  // The tree went away as disconnected.
  LONG flags = 0;
  ASSERT_EQ(root_->DriverItem()->GetItemFlags(&flags), S_OK);
  EXPECT_EQ(flags & WiaItemTypeDisconnected, WiaItemTypeDisconnected);
  // A third uninitialisation keeps the count at 0.
  EXPECT_EQ(driver_->drvUnInitializeWia(root_->Context()), S_OK);
  EXPECT_EQ(core().InitCount(), 0);

  // The next initialisation builds a new tree, with the names of the first one.
  ASSERT_EQ(driver_->drvInitializeWia(root_->Context(), 0, id.get(), name.get(), &sti_, nullptr, &again, nullptr,
                                      &error),
            S_OK);
  ASSERT_NE(again, nullptr);
  BSTR full = nullptr;
  ASSERT_EQ(again->GetFullItemName(&full), S_OK);
  EXPECT_EQ(com::BstrText(full), kRootName);
  SysFreeString(full);
}

TEST_F(WiaCore, TheStillImageDeviceIsHeldFromInitializeToTheLastUninitialize) {
  ULONG before = sti_.refs;
  Open();
  EXPECT_EQ(sti_.refs.load(), before + 2);  // the service's and the driver's
  ASSERT_EQ(device_->Lock(), S_OK);
  EXPECT_EQ(sti_.lastTimeout, 1000u);
  ASSERT_EQ(device_->Unlock(), S_OK);
  EXPECT_EQ(sti_.locks, 1);
  EXPECT_EQ(sti_.unlocks, 1);
  // A lock held elsewhere comes back unchanged.
  sti_.lockResult = HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION);
  EXPECT_EQ(device_->Lock(), HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION));
  device_.reset();
  EXPECT_EQ(sti_.refs.load(), before);
  // Without a device the lock has nothing to do.
  LONG error = 0;
  BYTE context = 0;
  EXPECT_EQ(driver_->drvLockWiaDevice(&context, 0, &error), S_OK);
  EXPECT_EQ(driver_->drvUnLockWiaDevice(&context, 0, &error), S_OK);
  EXPECT_EQ(sti_.locks, 2);
}

TEST_F(WiaCore, TheFeederIsHeldByItsFolderOnly) {
  wia::RegisterServiceModule();
  CScopedBstr id(kWiaDeviceId), name(kRootName);
  BYTE context = 0;
  IWiaDrvItem* root = nullptr;
  LONG error = 0;
  ASSERT_EQ(driver_->drvInitializeWia(&context, 0, id.get(), name.get(), &sti_, nullptr, &root, nullptr, &error), S_OK);
  IWiaDrvItem* feeder = nullptr;
  ASSERT_EQ(root->GetFirstChildItem(&feeder), S_OK);
  // Ours and the folder's: the reference of its creation is gone.
  EXPECT_EQ(feeder->Release(), 1u);
  ASSERT_EQ(driver_->drvUnInitializeWia(&context), S_OK);
}

TEST_F(WiaCore, AFailedTreeLeavesNoHalfTreeAndNoDeviceBehind) {
  Open();
  BYTE* context = root_->Context();
  ASSERT_EQ(driver_->drvUnInitializeWia(context), S_OK);
  ULONG before = sti_.refs;
  CScopedBstr id(kWiaDeviceId), name(kRootName);
  IWiaDrvItem* root = reinterpret_cast<IWiaDrvItem*>(1);
  LONG error = 0;
  // "Root" is made, "Feeder" is not.
  com::FailNextAllocations(1, 1);
  EXPECT_EQ(driver_->drvInitializeWia(context, 0, id.get(), name.get(), &sti_, nullptr, &root, nullptr, &error),
            E_OUTOFMEMORY);
  com::FailNextAllocations(0);
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(core().InitCount(), 0);
  EXPECT_EQ(sti_.refs.load(), before);
  // The next initialisation builds the whole tree.
  ASSERT_EQ(driver_->drvInitializeWia(context, 0, id.get(), name.get(), &sti_, nullptr, &root, nullptr, &error), S_OK);
  IWiaDrvItem* feeder = nullptr;
  ASSERT_EQ(root->GetFirstChildItem(&feeder), S_OK);
  feeder->Release();
  // The service's own uninitialisation balances this one.
}

TEST_F(WiaCore, MissingArgumentsAreRefused) {
  Open();
  BYTE* c = root_->Context();
  CScopedBstr id(kWiaDeviceId), name(kRootName);
  IWiaDrvItem* item = nullptr;
  LONG e = 0, n = 0;
  WIA_DEV_CAP_DRV* caps = nullptr;
  PROPSPEC spec = PropSpecOf(WIA_IPS_XRES);
  GUID command = WIA_CMD_SYNCHRONIZE;
  EXPECT_EQ(driver_->drvInitializeWia(nullptr, 0, id.get(), name.get(), &sti_, nullptr, &item, nullptr, &e), E_INVALIDARG);
  EXPECT_EQ(driver_->drvInitializeWia(c, 0, nullptr, name.get(), &sti_, nullptr, &item, nullptr, &e), E_INVALIDARG);
  EXPECT_EQ(driver_->drvInitializeWia(c, 0, id.get(), nullptr, &sti_, nullptr, &item, nullptr, &e), E_INVALIDARG);
  EXPECT_EQ(driver_->drvInitializeWia(c, 0, id.get(), name.get(), nullptr, nullptr, &item, nullptr, &e), E_INVALIDARG);
  EXPECT_EQ(driver_->drvInitializeWia(c, 0, id.get(), name.get(), &sti_, nullptr, nullptr, nullptr, &e), E_INVALIDARG);
  EXPECT_EQ(driver_->drvInitializeWia(c, 0, id.get(), name.get(), &sti_, nullptr, &item, nullptr, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(driver_->drvInitItemProperties(nullptr, 0, &e), E_INVALIDARG);
  EXPECT_EQ(driver_->drvInitItemProperties(c, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(driver_->drvValidateItemProperties(c, 0, 0, &spec, &e), E_INVALIDARG);
  EXPECT_EQ(driver_->drvValidateItemProperties(c, 0, 1, nullptr, &e), E_INVALIDARG);
  EXPECT_EQ(driver_->drvValidateItemProperties(nullptr, 0, 1, &spec, &e), E_INVALIDARG);
  EXPECT_EQ(driver_->drvValidateItemProperties(c, 0, 1, &spec, nullptr), E_INVALIDARG);
  EXPECT_EQ(driver_->drvWriteItemProperties(nullptr, 0, nullptr, &e), E_POINTER);
  EXPECT_EQ(driver_->drvWriteItemProperties(c, 0, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(driver_->drvReadItemProperties(c, 0, 1, nullptr, &e), E_INVALIDARG);
  EXPECT_EQ(driver_->drvLockWiaDevice(nullptr, 0, &e), E_INVALIDARG);
  EXPECT_EQ(driver_->drvUnLockWiaDevice(c, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(driver_->drvDeviceCommand(c, 0, nullptr, &item, &e), E_INVALIDARG);
  EXPECT_EQ(driver_->drvDeviceCommand(c, 0, &command, nullptr, &e), E_INVALIDARG);
  EXPECT_EQ(driver_->drvGetCapabilities(c, 3, nullptr, &caps, &e), E_INVALIDARG);
  EXPECT_EQ(driver_->drvGetCapabilities(c, 3, &n, &caps, nullptr), E_INVALIDARG);
  EXPECT_EQ(driver_->drvGetWiaFormatInfo(c, 0, &n, nullptr, &e), E_INVALIDARG);
  EXPECT_EQ(driver_->drvNotifyPnpEvent(nullptr, id.get(), 0), E_INVALIDARG);
  EXPECT_EQ(driver_->drvUnInitializeWia(nullptr), E_INVALIDARG);
  EXPECT_EQ(core().InitCount(), 1);
  EXPECT_EQ(sti_.locks, 0);
}

TEST_F(WiaCore, WhatTheDriverDoesNotDo) {
  Open();
  BYTE* c = feeder_->Context();
  LONG e = 0;
  LPOLESTR text = nullptr;
  PROPSPEC spec = PropSpecOf(WIA_IPS_XRES);
  EXPECT_EQ(driver_->drvAnalyzeItem(c, 0, &e), E_NOTIMPL);
  EXPECT_EQ(driver_->drvGetDeviceErrorStr(0, 0, &text, &e), E_NOTIMPL);
  EXPECT_EQ(driver_->drvDeleteItem(c, 0, &e), E_NOTIMPL);
  EXPECT_EQ(driver_->drvFreeDrvItemContext(0, c, &e), E_NOTIMPL);
  GUID other = WIA_EVENT_DEVICE_CONNECTED;
  EXPECT_EQ(driver_->drvNotifyPnpEvent(&other, nullptr, 0), S_OK);
  EXPECT_EQ(driver_->drvReadItemProperties(c, 0, 1, &spec, &e), S_OK);
  // Any command but synchronize leaves the tree alone.
  IWiaDrvItem* root = core().RootItem();
  EXPECT_EQ(device_->Command(feeder_, WIA_EVENT_DEVICE_CONNECTED), E_NOTIMPL);
  EXPECT_EQ(core().RootItem(), root);
  EXPECT_TRUE(wia::QueuedEvents().empty());
}

TEST_F(WiaCore, SynchronizeRebuildsTheTreeAndTellsTheService) {
  Open();
  IWiaDrvItem* old = core().RootItem();
  ASSERT_EQ(device_->Command(feeder_, WIA_CMD_SYNCHRONIZE), S_OK);
  IWiaDrvItem* fresh = core().RootItem();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, old);
  IWiaDrvItem* feeder = nullptr;
  ASSERT_EQ(fresh->GetFirstChildItem(&feeder), S_OK);
  BSTR name = nullptr;
  ASSERT_EQ(feeder->GetFullItemName(&name), S_OK);
  EXPECT_EQ(com::BstrText(name), kFeederName);
  SysFreeString(name);
  feeder->Release();
  // The old tree was let go as disconnected.
  LONG flags = 0;
  ASSERT_EQ(feeder_->DriverItem()->GetItemFlags(&flags), S_OK);
  EXPECT_EQ(flags & WiaItemTypeDisconnected, WiaItemTypeDisconnected);

  auto events = wia::QueuedEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].deviceId, kWiaDeviceId);
  EXPECT_EQ(events[0].event, WIA_EVENT_TREE_UPDATED);
  EXPECT_EQ(events[0].fullItemName, kFeederName);
  EXPECT_EQ(core().InitCount(), 1);
}

struct CapabilityCase {
  LONG flags;
  std::vector<GUID> guids;
};

TEST_F(WiaCore, CapabilitiesListEventsThenTheCommand) {
  Open();
  const GUID connected = WIA_EVENT_DEVICE_CONNECTED, disconnected = WIA_EVENT_DEVICE_DISCONNECTED,
             synchronize = WIA_CMD_SYNCHRONIZE;
  const CapabilityCase cases[] = {
      {WIA_DEVICE_COMMANDS | WIA_DEVICE_EVENTS, {disconnected, connected, synchronize}},
      {WIA_DEVICE_EVENTS, {disconnected, connected}},
      {WIA_DEVICE_COMMANDS, {synchronize}},
  };
  for (const auto& c : cases) {
    std::vector<wia::Capability> entries;
    ASSERT_EQ(device_->Capabilities(c.flags, &entries), S_OK);
    ASSERT_EQ(entries.size(), c.guids.size()) << c.flags;
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].guid, c.guids[i]) << c.flags << " " << i;
  }
  std::vector<wia::Capability> all;
  ASSERT_EQ(device_->Capabilities(3, &all), S_OK);
  EXPECT_EQ(all[0].flags, static_cast<ULONG>(WIA_NOTIFICATION_EVENT));
  EXPECT_EQ(all[0].name, u"Device disconnected");
  EXPECT_EQ(all[0].description, u"This event is sent when the device is disconnected from the computer");
  EXPECT_EQ(all[0].icon, u"sti.dll,-1001");
  EXPECT_EQ(all[1].name, u"Device connected");
  EXPECT_EQ(all[1].description, u"This event is sent when the device is initially connected to the computer");
  EXPECT_EQ(all[2].flags, 0u);
  EXPECT_EQ(all[2].name, u"WIA Synchronize command");
  EXPECT_EQ(all[2].description, u"This command instrcuts the driver to rebuild its driver item tree");
  EXPECT_EQ(all[2].icon, u"sti.dll,-2000");

  // With neither flag nothing is handed out; the device error is cleared either way.
  LONG count = -1, error = -1;
  WIA_DEV_CAP_DRV* caps = reinterpret_cast<WIA_DEV_CAP_DRV*>(1);
  ASSERT_EQ(driver_->drvGetCapabilities(root_->Context(), 0, &count, &caps, &error), S_OK);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(caps, reinterpret_cast<WIA_DEV_CAP_DRV*>(1));
  EXPECT_EQ(error, 0);
}

TEST_F(WiaCore, OutOfMemoryForListsIsReportedAndTriedAgain) {
  Open();
  LONG count = 5, error = 0;
  WIA_FORMAT_INFO* formats = reinterpret_cast<WIA_FORMAT_INFO*>(1);
  com::FailNextAllocations(1);
  EXPECT_EQ(driver_->drvGetWiaFormatInfo(root_->Context(), 0, &count, &formats, &error), E_OUTOFMEMORY);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(formats, nullptr);
  EXPECT_EQ(driver_->drvGetWiaFormatInfo(root_->Context(), 0, &count, &formats, &error), S_OK);
  EXPECT_EQ(count, 1);

  // The second event cannot be added: no part of the list is kept.
  WIA_DEV_CAP_DRV* caps = nullptr;
  com::FailNextAllocations(1, 6);
  EXPECT_EQ(driver_->drvGetCapabilities(root_->Context(), 3, &count, &caps, &error), E_OUTOFMEMORY);
  com::FailNextAllocations(0);
  ASSERT_EQ(driver_->drvGetCapabilities(root_->Context(), 3, &count, &caps, &error), S_OK);
  EXPECT_EQ(count, 3);
}

TEST_F(WiaCore, FailedPropertyInitialisationReportsADeviceError) {
  Open();
  LONG error = 0;
  BYTE notAnItem = 0;
  EXPECT_EQ(driver_->drvInitItemProperties(&notAnItem, 0, &error), E_INVALIDARG);
  EXPECT_EQ(error, static_cast<LONG>(0x8021000Bu));
  error = 0;
  com::FailNextAllocations(1, 3);
  EXPECT_EQ(driver_->drvInitItemProperties(feeder_->Context(), 0, &error), E_OUTOFMEMORY);
  com::FailNextAllocations(0);
  EXPECT_EQ(error, static_cast<LONG>(0x80210001u));
  // Success leaves the device error alone.
  error = 7;
  EXPECT_EQ(driver_->drvInitItemProperties(feeder_->Context(), 0, &error), S_OK);
  EXPECT_EQ(error, 7);
}

}  // namespace
