// Abort, device and bus reset, the 0xAA refusal, asynchronous events, the transfer modes an
// INQUIRY enables, and the START STOP UNIT bit.
#include "rig.h"
#include "sarnel.h"

namespace sarnel::testing {
namespace {

namespace sb = emulator::scsibus;

class ControlTest : public Rig {
 protected:
  void Start(uint8_t type = 1) {
    chip_ = &ChipOfType(type);
    ASSERT_EQ(Load(), STATUS_SUCCESS);
    ASSERT_TRUE(port_->adapter(0).started);
  }
  // A disk attached after the scan that works the given time on each command.
  void SlowDisk(uint8_t id, uint64_t latencyUs) {
    sb::TargetSettings s = sb::BlockDevice::DiskSettings();
    s.latencyNs = latencyUs * 1000;
    chip_->bus().Attach(id, std::make_shared<sb::BlockDevice>(s, 4096, 512, false));
  }
  SCSI_REQUEST_BLOCK* Read(uint8_t target, UCHAR opcode = SCSIOP_READ) {
    return port_->NewScsiSrb(0, target, 0, {opcode, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 512);
  }
  SCSI_REQUEST_BLOCK* Function(UCHAR function, uint8_t target = 0) {
    SCSI_REQUEST_BLOCK* srb = port_->NewSrb(0, function);
    srb->TargetId = target;
    return srb;
  }
  size_t IdleDoorbells(size_t mark) const {
    size_t n = 0;
    const auto& log = machine_.IoLog();
    for (size_t i = mark; i < log.size(); ++i)
      n += log[i].write && log[i].port == chip_->options().ioBase + uw::reg::kDoorbell && log[i].value == 2;
    return n;
  }
  size_t Notified(SCSI_NOTIFICATION_TYPE type) const {
    size_t n = 0;
    for (const auto& r : port_->notifications()) n += r.type == type;
    return n;
  }
  uw::UltraWideChip* chip_ = nullptr;
};

TEST_F(ControlTest, AbortTakesAQueuedRequestOff) {
  Start(2);
  SlowDisk(1, 200000);
  SCSI_REQUEST_BLOCK* first = Read(1);
  SCSI_REQUEST_BLOCK* second = Read(1);
  port_->Submit(0, first);
  port_->Submit(0, second);
  port_->Pump(1000);
  ASSERT_FALSE(port_->Completed(second));
  SCSI_REQUEST_BLOCK* abort = Function(SRB_FUNCTION_ABORT_COMMAND, 1);
  abort->NextSrb = second;
  EXPECT_EQ(port_->Execute(0, abort, 50000), SRB_STATUS_SUCCESS);
  port_->Pump();
  EXPECT_TRUE(port_->Completed(first));
  EXPECT_EQ(second->SrbStatus, SRB_STATUS_ABORTED);
}

TEST_F(ControlTest, AbortOfNothingOrOfAForeignSrbFailsWithoutAnIdleCommand) {
  Start(1);
  SCSI_REQUEST_BLOCK* never = Read(0);  // built by nobody: its extension holds no record
  for (SCSI_REQUEST_BLOCK* victim : {static_cast<SCSI_REQUEST_BLOCK*>(nullptr), never}) {
    const size_t mark = machine_.IoLog().size();
    SCSI_REQUEST_BLOCK* abort = Function(SRB_FUNCTION_ABORT_COMMAND);
    abort->NextSrb = victim;
    EXPECT_EQ(port_->Execute(0, abort), SRB_STATUS_ABORT_FAILED);
    EXPECT_EQ(IdleDoorbells(mark), 0u);
  }
}

TEST_F(ControlTest, DeviceResetAnswersByIdleStatus) {
  Start(3);
  Disk(*chip_, 0);
  EXPECT_EQ(port_->Execute(0, Function(SRB_FUNCTION_RESET_DEVICE, 0)), SRB_STATUS_SUCCESS);
  chip_->faults().idleSilent = true;
  const uint64_t before = machine_.Now();
  EXPECT_EQ(port_->Execute(0, Function(SRB_FUNCTION_RESET_DEVICE, 0)), SRB_STATUS_ERROR);
  EXPECT_GE(machine_.Now() - before, 100000u) << "100 000 polls of 1 us";
}

TEST_F(ControlTest, BusResetIsRefusedWhileAnAARequestIsOutAndEventsClearTheCount) {
  for (uint8_t event : {2, 0x80}) {
    SCOPED_TRACE(int(event));
    Start(1);
    SlowDisk(1, 200000);
    SCSI_REQUEST_BLOCK* aa = Read(1, 0xAA);
    port_->Submit(0, aa);
    port_->Pump(1000);
    ASSERT_FALSE(port_->Completed(aa));
    EXPECT_EQ(port_->Execute(0, Function(SRB_FUNCTION_RESET_BUS), 50000), SRB_STATUS_ERROR);
    const size_t detected = Notified(ResetDetected);
    chip_->RaiseEvent(event);
    port_->Pump(1000);
    EXPECT_EQ(Notified(ResetDetected), detected + 1);
    EXPECT_EQ(port_->Execute(0, Function(SRB_FUNCTION_RESET_BUS), 50000000), SRB_STATUS_SUCCESS);
    EXPECT_TRUE(chip_->Running());
    EXPECT_EQ(aa->SrbStatus, SRB_STATUS_BUS_RESET);
    port_.reset();
    chips_.clear();
  }
}

TEST_F(ControlTest, EventOneLogsAndRestartsTheChip) {
  Start(2);
  const size_t mark = machine_.IoLog().size();
  chip_->RaiseEvent(1);
  port_->Pump();
  EXPECT_TRUE(Logged(0xAC1C0000));
  EXPECT_GT(Writes(*chip_, uw::reg::kRiscControl, mark), 1u) << "stopped and started again";
  EXPECT_TRUE(chip_->Running());
  Disk(*chip_, 0);
  SCSI_REQUEST_BLOCK* srb = port_->NewScsiSrb(0, 0, 0, {SCSIOP_INQUIRY, 0, 0, 0, 36, 0}, 36);
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_SUCCESS) << "the restarted chip serves requests";
}

TEST_F(ControlTest, OneInterruptWalksNoMoreResponsesThanCarriersAreOut) {
  Start(2);
  SlowDisk(1, 200000);
  SCSI_REQUEST_BLOCK* srb = Read(1);
  port_->Submit(0, srb);
  port_->Pump(1000);
  // A response chain that points back at itself with the done bit set.
  auto* ext = static_cast<HW_DEVICE_EXTENSION*>(port_->adapter(0).deviceExtension);
  ASSERT_EQ(ext->CarriersInUse, 1);
  WIDE_CARRIER* head = ext->ResponseHead;
  head->Request = 0;
  head->Next = head->Physical | 1;
  chip_->RaiseEvent(0x55);  // an event code the driver ignores, to raise the line
  port_->Pump(1000);
  EXPECT_EQ(ext->CarriersInUse, 0) << "one response taken, then the walk stopped";
}

TEST_F(ControlTest, InquiryEnablesModesAndDtOnlyFromReceivedBytes) {
  uw::ChipOptions o;
  o.chipType = 3;
  uw::UltraWideChip& chip = Chip(o);
  chip_ = &chip;
  sb::TargetSettings s = sb::BlockDevice::DiskSettings();
  s.inquiry.flags7 = sb::kInquiryWide16 | sb::kInquirySync | sb::kInquiryCmdQue;
  s.inquiry.byte56 = sb::kInquiryClockingDt;
  s.inquiry.totalLength = 64;
  s.inquiry.version = 3;
  auto shortDisk = std::make_shared<sb::BlockDevice>(s, 4096, 512, false);
  sb::Fault f;
  f.kind = sb::FaultKind::ShortData;
  f.opcodes = {SCSIOP_INQUIRY};
  f.length = 4;
  f.times = 1000;
  shortDisk->AddFault(f);
  chip.bus().Attach(2, std::make_shared<sb::BlockDevice>(s, 4096, 512, false));
  chip.bus().Attach(3, shortDisk);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  chip.SetRamWord(0x9C, 0);
  chip.SetRamWord(0x9E, 0);
  chip.SetRamWord(0xA0, 0);
  chip.SetRamWord(0x17A, 0);
  // An INQUIRY of 36 bytes enables wide, sync and tags but not DT; of 64 bytes DT too.
  for (UCHAR allocation : {36, 64}) {
    for (uint8_t target : {2, 3}) {
      SCSI_REQUEST_BLOCK* srb = port_->NewScsiSrb(0, target, 0, {SCSIOP_INQUIRY, 0, 0, 0, allocation, 0}, allocation);
      port_->Execute(0, srb);
      port_->FreeSrb(srb);
    }
    const bool dt = allocation == 64;
    EXPECT_EQ(chip.RamWord(0x9C), 1u << 2);
    EXPECT_EQ(chip.RamWord(0x9E), 1u << 2);
    EXPECT_EQ(chip.RamWord(0xA0), 1u << 2);
    EXPECT_EQ(chip.RamWord(0x17A), dt ? 1u << 2 : 0u);
  }
  // A short INQUIRY (4 bytes back of a 36 byte buffer) enables nothing; an allocation of 5 nothing.
  SCSI_REQUEST_BLOCK* small = port_->NewScsiSrb(0, 2, 0, {SCSIOP_INQUIRY, 0, 0, 0, 5, 0}, 5);
  chip.SetRamWord(0x9C, 0);
  EXPECT_EQ(port_->Execute(0, small), SRB_STATUS_SUCCESS);
  EXPECT_EQ(chip.RamWord(0x9C), 0u);
}

TEST_F(ControlTest, StartStopCarriesBitOneOnlyToAnInquiredDisk) {
  uw::ChipOptions o;
  uw::UltraWideChip& chip = Chip(o);
  chip_ = &chip;
  Disk(chip, 0);
  // A disk whose INQUIRY brings no data back: nothing is known of its type.
  auto mute = Disk(chip, 4);
  sb::Fault f;
  f.kind = sb::FaultKind::ShortData;
  f.opcodes = {SCSIOP_INQUIRY};
  f.length = 0;
  f.times = 1000;
  mute->AddFault(f);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  Disk(chip, 3);  // never inquired
  for (uint8_t target : {0, 3, 4}) {
    SCSI_REQUEST_BLOCK* srb = port_->NewScsiSrb(0, target, 0, {SCSIOP_START_STOP_UNIT, 0, 0, 0, 1, 0}, 0);
    port_->Execute(0, srb);
    const auto* head = static_cast<const WIDE_SRB_EXTENSION_HEAD*>(srb->SrbExtension);
    const auto* request = static_cast<const WIDE_REQUEST*>(ScsiPortUlongToArena(head->Request));
    EXPECT_EQ(request->Control2 & 0x02, target == 0 ? 0x02 : 0x00) << int(target);
  }
}

}  // namespace
}  // namespace sarnel::testing
