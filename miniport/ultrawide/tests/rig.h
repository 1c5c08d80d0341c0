// A machine with Ultra-Wide chips, their SCSI buses and targets, and the port driver that loads
// "Sarnel.mpd" and calls its DriverEntry.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "emulator/scsibus/devices.h"
#include "emulator/ultrawide/chip.h"
#include "scsiport/port.h"
#include "win32/modules.h"

namespace sarnel::testing {

namespace uw = emulator::ultrawide;

constexpr ULONG kLogStartFailed = 0x14530000;

inline std::shared_ptr<uw::Eeprom> GoodEeprom(uint8_t chipType) {
  auto e = std::make_shared<uw::Eeprom>(uw::Eeprom::Defaults(chipType));
  e->Seal();
  return e;
}

class Rig : public ::testing::Test {
 protected:
  void SetUp() override {
    scsiport::TakeFaults();
    win32::SetModuleSearchPath({PELMO_MODULE_DIR});
    options_.busyDelayUs = 1000;
  }
  void TearDown() override {
    port_.reset();
    chips_.clear();
    for (const scsiport::Fault& f : scsiport::TakeFaults()) ADD_FAILURE() << "fault: " << f.text;
    win32::SetModuleSearchPath({});
  }

  // A chip with a good EEPROM of its type unless one is given.
  uw::UltraWideChip& Chip(uw::ChipOptions o, std::shared_ptr<uw::Eeprom> eeprom = nullptr) {
    if (!eeprom) eeprom = GoodEeprom(o.chipType);
    auto bus = std::make_shared<emulator::scsibus::Bus>();
    chips_.push_back(std::make_unique<uw::UltraWideChip>(machine_, bus, o, eeprom));
    return *chips_.back();
  }
  uw::UltraWideChip& ChipOfType(uint8_t type, uint8_t device = 4, uint16_t base = 0xE800) {
    uw::ChipOptions o;
    o.chipType = type;
    o.pciDevice = device;
    o.ioBase = base;
    return Chip(o);
  }
  std::shared_ptr<emulator::scsibus::BlockDevice> Disk(uw::UltraWideChip& chip, uint8_t id, uint64_t blocks = 4096) {
    auto disk = emulator::scsibus::BlockDevice::Disk(blocks);
    chip.bus().Attach(id, disk);
    return disk;
  }

  ULONG Load() {
    port_ = std::make_unique<scsiport::PortDriver>(machine_, options_);
    return port_->Load("Sarnel.mpd");
  }
  std::vector<ULONG> LoggedIds() const {
    std::vector<ULONG> ids;
    for (const auto& e : port_->errorLog()) ids.push_back(e.uniqueId);
    return ids;
  }
  bool Logged(ULONG id) const {
    for (ULONG v : LoggedIds())
      if (v == id) return true;
    return false;
  }
  // Port writes to a register of the chip, since the mark in the I/O log.
  size_t Writes(uw::UltraWideChip& chip, uint32_t reg, size_t mark = 0) const {
    size_t n = 0;
    const auto& log = machine_.IoLog();
    for (size_t i = mark; i < log.size(); ++i)
      n += log[i].write && log[i].port == chip.options().ioBase + reg;
    return n;
  }

  scsiport::Machine machine_;
  scsiport::PortOptions options_;
  std::vector<std::unique_ptr<uw::UltraWideChip>> chips_;
  std::unique_ptr<scsiport::PortDriver> port_;
};

// Names parameterised cases by their name field.
struct CaseName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return info.param.name;
  }
};

}  // namespace sarnel::testing
