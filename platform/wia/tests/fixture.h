// A fresh root with the fake WIA driver registered as the driver of one still-image device, and
// the device opened through the service.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "com/combase.h"
#include "fake_driver/fake_wia_driver.h"
#include "sti/service.h"
#include "wia/properties.h"
#include "wia/service.h"
#include "win32/modules.h"
#include "win32/root.h"
#include "win32/system.h"

class WiaService : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::SetModuleSearchPath({PELMO_TEST_MODULE_DIR});
    win32::SetOsVersion(os());
    HMODULE module = LoadLibraryW(u"PelmoWiaFakeDriver");
    ASSERT_NE(module, nullptr);
    auto get = reinterpret_cast<GetFakeWiaLogFunc>(GetProcAddress(module, "GetFakeWiaLog"));
    ASSERT_NE(get, nullptr);
    log_ = get();
    *log_ = FakeWiaLog{};
    wia::ClearQueuedEvents();
    ASSERT_EQ(com::RegisterInprocServer(kFakeWiaDriverClass, u"PelmoWiaFakeDriver"), S_OK);
    sti::DeviceEntry entry;
    entry.subkey = u"0000";
    entry.friendlyName = u"Fake scanner";
    entry.usdClass = com::FormatGuid(kFakeWiaDriverClass);
    entry.portName = u"\\\\.\\Usbscan0";
    ASSERT_EQ(sti::RegisterDevice(entry), S_OK);
    ASSERT_EQ(wia::Device::Open(sti::InternalName(u"0000"), &device_), S_OK);
    root_ = device_->Root();
    feeder_ = device_->Find(u"0000\\Root\\Feeder");
    ASSERT_NE(feeder_, nullptr);
  }
  void TearDown() override {
    device_.reset();
    EXPECT_EQ(log_->liveObjects, 0);
    win32::SetOsVersion(win32::OsWindows10());
    win32::SetModuleSearchPath({});
  }
  virtual win32::OsVersion os() { return win32::OsWindows10(); }

  LONG readLong(wia::Item* item, PROPID id) {
    LONG v = -1;
    EXPECT_EQ(item->ReadLong(id, &v), S_OK) << id;
    return v;
  }

  win32::ScopedSystemRoot systemRoot_;
  FakeWiaLog* log_ = nullptr;
  std::unique_ptr<wia::Device> device_;
  wia::Item* root_ = nullptr;
  wia::Item* feeder_ = nullptr;
};

// The same under a system that runs WIA 1.0.
class Wia1Service : public WiaService {
 protected:
  win32::OsVersion os() override { return win32::OsWindowsXP(); }
};
