// A driver device object on a port of a fresh system root, with the scanner emulator behind
// it and the virtual clock running.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ScannerDevice.h"
#include "emulator/port_backend.h"
#include "emulator/scanner.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/time.h"

constexpr char16_t kUsbPort[] = u"\\\\.\\Usbscan0";
constexpr char16_t kScsiPort[] = u"\\\\.\\Scanner0";

class DeviceFixture {
 public:
  explicit DeviceFixture(const char16_t* port, emulator::ScannerConfig config = {})
      : scanner_(std::make_shared<emulator::Scanner>(config)), port_(port, scanner_) {
    win32::SetVirtualWaitGrace(0);
    device_ = std::make_unique<CScannerDevice>();
    device_->SetPortName(port);
  }
  bool Open() { return device_->OpenPort(); }
  CScannerDevice& device() { return *device_; }
  emulator::Scanner& scanner() { return *scanner_; }
  win32::VirtualClock& clock() { return clock_.clock(); }
  std::vector<emulator::CommandRecord> Commands() { return scanner_->Commands(); }

 private:
  win32::ScopedSystemRoot root_;
  win32::ScopedVirtualClock clock_;
  std::shared_ptr<emulator::Scanner> scanner_;
  emulator::ScopedEmulatorPort port_;
  std::unique_ptr<CScannerDevice> device_;
};
