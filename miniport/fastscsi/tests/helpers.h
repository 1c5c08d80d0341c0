// A machine with Fast SCSI boards and the port driver that loads Tolvane on it; also a
// registration with the driver's own routines linked in, whose HwFindAdapter and HwInitialize
// report the adapter's error code and can move the place the port gives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "emulator/adapters/fastscsi/chip.h"
#include "emulator/scsibus/devices.h"
#include "fastscsi.h"
#include "scsiport/port.h"

namespace tolvane_test {

using emulator::fastscsi::BoardKind;
using emulator::fastscsi::BoardSetup;
using emulator::fastscsi::FastBoard;
using emulator::fastscsi::FastChip;

inline constexpr const char* kModule = "Tolvane.mpd";

// What the linked-in registration saw.
struct Seen {
  std::vector<ULONG> findResults;
  std::vector<USHORT> findErrors;
  std::vector<USHORT> initErrors;
  std::function<void(HW_DEVICE_EXTENSION*, PPORT_CONFIGURATION_INFORMATION)> beforeFind;
};
inline Seen gSeen;

inline ULONG RecordingFind(PVOID ext, PVOID context, PVOID bus, PCHAR args, PPORT_CONFIGURATION_INFORMATION ci,
                           PBOOLEAN again) {
  auto* e = static_cast<HW_DEVICE_EXTENSION*>(ext);
  if (gSeen.beforeFind) gSeen.beforeFind(e, ci);
  ULONG r = HwFindAdapter(ext, context, bus, args, ci, again);
  gSeen.findResults.push_back(r);
  gSeen.findErrors.push_back(e->errorCode);
  return r;
}

inline BOOLEAN RecordingInitialize(PVOID ext) {
  BOOLEAN ok = HwInitialize(ext);
  gSeen.initErrors.push_back(static_cast<HW_DEVICE_EXTENSION*>(ext)->errorCode);
  return ok;
}

// The driver's registration for one interface type, through the recording routines.
inline ULONG LinkedEntry(PVOID driverObject, PVOID registryPath, INTERFACE_TYPE type) {
  static FAST_FIND_CONTEXT context;
  context = {};
  HW_INITIALIZATION_DATA hw;
  FastInitializationData(&hw, type);
  hw.HwInitialize = RecordingInitialize;
  hw.HwFindAdapter = RecordingFind;
  return ScsiPortInitialize(driverObject, registryPath, &hw, &context);
}
inline ULONG LinkedIsa(PVOID d, PVOID r) { return LinkedEntry(d, r, Isa); }
inline ULONG LinkedEisa(PVOID d, PVOID r) { return LinkedEntry(d, r, Eisa); }
inline ULONG LinkedPci(PVOID d, PVOID r) { return LinkedEntry(d, r, PCIBus); }

class TolvaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scsiport::TakeFaults();
    gSeen = Seen{};
    options_.scanOnInitialize = false;
    FastPciForgetAccessMode();
  }
  void TearDown() override {
    port_.reset();
    boards_.clear();
    gSeen = Seen{};
    for (const scsiport::Fault& f : scsiport::TakeFaults()) ADD_FAILURE() << "fault: " << f.text;
  }

  FastBoard& Board(BoardSetup s) {
    boards_.push_back(std::make_unique<FastBoard>(machine_, s));
    return *boards_.back();
  }
  static BoardSetup Kind(BoardKind kind) {
    BoardSetup s;
    s.kind = kind;
    if (emulator::fastscsi::IsPci(kind)) s.ioBase = 0xE000;
    return s;
  }
  ULONG Load() {
    port_ = std::make_unique<scsiport::PortDriver>(machine_, options_);
    return port_->Load(kModule);
  }
  ULONG Run(PDRIVER_ENTRY entry) {
    port_ = std::make_unique<scsiport::PortDriver>(machine_, options_);
    return port_->Run(entry);
  }
  HW_DEVICE_EXTENSION& Ext(size_t i = 0) {
    return *static_cast<HW_DEVICE_EXTENSION*>(port_->adapter(i).deviceExtension);
  }
  // A disk of 4096 blocks at a target id of the board's (first) bus.
  std::shared_ptr<emulator::scsibus::BlockDevice> Disk(FastBoard& board, uint8_t id, size_t chip = 0) {
    auto disk = emulator::scsibus::BlockDevice::Disk(4096);
    board.bus(chip).Attach(id, disk);
    return disk;
  }
  // An EXECUTE SCSI SRB whose data buffer of `pages` pages (or `bytes` when given) lies on
  // pages apart in physical memory, so that each page is a run of its own.
  SCSI_REQUEST_BLOCK* Spread(UCHAR target, std::initializer_list<UCHAR> cdb, ULONG bytes, bool out = false) {
    SCSI_REQUEST_BLOCK* srb = port_->NewScsiSrb(0, target, 0, cdb, bytes, out);
    auto start = reinterpret_cast<uintptr_t>(srb->DataBuffer) & ~uintptr_t{scsiport::kPageSize - 1};
    auto end = reinterpret_cast<uintptr_t>(srb->DataBuffer) + bytes;
    // The buffer's own frames in reverse order: apart, and still where ISA DMA reaches.
    std::vector<uint32_t> frames;
    for (uintptr_t p = start; p < end; p += scsiport::kPageSize) {
      uint32_t physical = 0, run = 0;
      machine_.Translate(reinterpret_cast<void*>(p), 1, &physical, &run);
      frames.insert(frames.begin(), physical);
    }
    if (frames.size() > 1) machine_.MapPages(reinterpret_cast<void*>(start), frames);
    return srb;
  }
  // An EXECUTE SCSI SRB whose data buffer is `pages` whole pages, each a run of its own.
  SCSI_REQUEST_BLOCK* Paged(UCHAR target, std::initializer_list<UCHAR> cdb, ULONG pages, bool out = false) {
    SCSI_REQUEST_BLOCK* srb = port_->NewScsiSrb(0, target, 0, cdb, 0);
    void* buffer =
        machine_.Allocate(pages * scsiport::kPageSize, scsiport::BlockKind::Buffer, nullptr, scsiport::kPageSize);
    std::vector<uint32_t> frames;
    for (ULONG p = 0; p < pages; ++p) {
      uint32_t physical = 0, run = 0;
      machine_.Translate(static_cast<uint8_t*>(buffer) + p * scsiport::kPageSize, 1, &physical, &run);
      frames.insert(frames.begin(), physical);
    }
    if (frames.size() > 1) machine_.MapPages(buffer, frames);
    srb->DataBuffer = buffer;
    srb->DataTransferLength = pages * scsiport::kPageSize;
    srb->SrbFlags =
        (srb->SrbFlags & ~(SRB_FLAGS_DATA_IN | SRB_FLAGS_DATA_OUT)) | (out ? SRB_FLAGS_DATA_OUT : SRB_FLAGS_DATA_IN);
    return srb;
  }
  // Asks for a SIMPLE QUEUE TAG: the port then hands it over beside others to the same LU.
  static SCSI_REQUEST_BLOCK* Queued(SCSI_REQUEST_BLOCK* srb) {
    srb->SrbFlags |= SRB_FLAGS_QUEUE_ACTION_ENABLE;
    srb->QueueAction = SRB_SIMPLE_TAG_REQUEST;
    return srb;
  }
  static FAST_REQUEST& Record(SCSI_REQUEST_BLOCK* srb) { return *static_cast<FAST_REQUEST*>(srb->SrbExtension); }
  static std::vector<uint8_t> DataOf(const SCSI_REQUEST_BLOCK* srb) {
    const auto* p = static_cast<const uint8_t*>(srb->DataBuffer);
    return std::vector<uint8_t>(p, p + srb->DataTransferLength);
  }
  // Takes the unit attention of the start-up's bus reset at a target.
  void TakeAttention(UCHAR target) {
    SCSI_REQUEST_BLOCK* srb = port_->NewScsiSrb(0, target, 0, {0x00, 0, 0, 0, 0, 0}, 0);
    port_->Execute(0, srb);
    port_->FreeSrb(srb);
  }

  // Writes to one port, in order.
  std::vector<scsiport::IoAccess> Writes(uint16_t port) const {
    std::vector<scsiport::IoAccess> out;
    for (const auto& a : machine_.IoLog())
      if (a.write && a.port == port) out.push_back(a);
    return out;
  }
  bool Touched(uint16_t first, uint16_t last) const {
    for (const auto& a : machine_.IoLog())
      if (a.port >= first && a.port <= last) return true;
    return false;
  }

  scsiport::Machine machine_;
  scsiport::PortOptions options_;
  std::vector<std::unique_ptr<FastBoard>> boards_;
  std::unique_ptr<scsiport::PortDriver> port_;
};

// With the port's INQUIRY scan after start-up, and BUSY requests given again after 1 ms.
class ScanningTest : public TolvaneTest {
 protected:
  void SetUp() override {
    TolvaneTest::SetUp();
    options_.scanOnInitialize = true;
    options_.busyDelayUs = 1000;
  }
};

}  // namespace tolvane_test
