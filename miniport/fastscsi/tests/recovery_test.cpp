// Failures and their recovery through Tolvane: MEDIUM ERROR retries, abort, device and bus reset,
// re-entry of the interrupt service and of request execution, broken chains, short INQUIRY data.
#include <algorithm>

#include "helpers.h"

namespace tolvane_test {
namespace {

namespace sb = emulator::scsibus;
namespace fs = emulator::fastscsi;

class Recovery : public ScanningTest {
 protected:
  FastBoard& Start(BoardKind kind = BoardKind::Pci1200) {
    FastBoard& board = Board(Kind(kind));
    for (uint8_t t = 0; t < 2; ++t) disks_[t] = Disk(board, t);
    EXPECT_EQ(Load(), STATUS_SUCCESS);
    TakeAttention(0);
    TakeAttention(1);
    return board;
  }
  size_t Sent(FastBoard& board, uint8_t target, uint8_t opcode) const {
    const auto records = board.bus().Records();
    return static_cast<size_t>(std::count_if(records.begin(), records.end(), [&](const sb::CommandRecord& r) {
      return r.target == target && !r.cdb.empty() && r.cdb[0] == opcode;
    }));
  }
  SCSI_REQUEST_BLOCK* Read(UCHAR target) {
    return Queued(port_->NewScsiSrb(0, target, 0, {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 512));
  }
  SCSI_REQUEST_BLOCK* Abort(SCSI_REQUEST_BLOCK* victim) {
    SCSI_REQUEST_BLOCK* abort = port_->NewSrb(0, SRB_FUNCTION_ABORT_COMMAND);
    abort->NextSrb = victim;
    return abort;
  }
  std::shared_ptr<sb::BlockDevice> disks_[2];
};

TEST_F(Recovery, MediumErrorOnWriteIsSentFiveTimes) {
  struct Case {
    const char* name;
    uint32_t failures;
    bool autosense;
    UCHAR status;
    size_t writes;
  };
  const Case cases[] = {
      {"fails for good", 5, true, SRB_STATUS_ERROR | SRB_STATUS_AUTOSENSE_VALID, 5},
      {"fourth retry succeeds", 4, true, SRB_STATUS_SUCCESS, 5},
      // Without autosense nothing tells the driver the sense key: no retry.
      {"no autosense", 5, false, SRB_STATUS_ERROR, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    FastBoard& board = Start();
    sb::Fault fault;
    fault.kind = sb::FaultKind::CheckCondition;
    fault.opcodes = {0x2A};
    fault.times = c.failures;
    fault.sense = emulator::Sense::Triple(0x03, 0x0C, 0x00);
    disks_[0]->AddFault(fault);
    SCSI_REQUEST_BLOCK* write = port_->NewScsiSrb(0, 0, 0, {0x2A, 0, 0, 0, 0, 9, 0, 0, 1, 0}, 512, true);
    if (!c.autosense) write->SrbFlags |= SRB_FLAGS_DISABLE_AUTOSENSE;
    EXPECT_EQ(port_->Execute(0, write), c.status);
    EXPECT_EQ(Sent(board, 0, 0x2A), c.writes);
    if (SRB_STATUS(c.status) == SRB_STATUS_ERROR) {
      EXPECT_EQ(write->ScsiStatus, 2);
    }
    if (c.status & SRB_STATUS_AUTOSENSE_VALID) {
      EXPECT_EQ(static_cast<const uint8_t*>(write->SenseInfoBuffer)[2] & 0x0F, 0x03);
    }
    port_->FreeSrb(write);
  }
}

TEST_F(Recovery, AbortOfAQueuedRequest) {
  FastBoard& board = Start();
  disks_[0]->settings().latencyNs = 5'000'000'000;  // the first request keeps the chip waiting
  SCSI_REQUEST_BLOCK* first = Read(0);
  SCSI_REQUEST_BLOCK* second = Read(0);
  port_->Submit(0, first);
  port_->Submit(0, second);
  port_->Pump(1000);
  ASSERT_EQ(board.chip().QueuedAtChip(), 2u);
  SCSI_REQUEST_BLOCK* abort = Abort(second);
  EXPECT_EQ(port_->Execute(0, abort, 1000), SRB_STATUS_SUCCESS);
  EXPECT_EQ(second->SrbStatus, SRB_STATUS_ABORTED);
  EXPECT_EQ(board.chip().QueuedAtChip(), 1u) << "the microcode dropped it";
  EXPECT_TRUE(port_->Pump());
  EXPECT_EQ(first->SrbStatus, SRB_STATUS_SUCCESS);
  EXPECT_EQ(Sent(board, 0, 0x28), 1u) << "the aborted request never reached the disk";
  EXPECT_EQ(Ext().blocksInUse, 0) << "its block came back too";
  for (SCSI_REQUEST_BLOCK* s : {first, second, abort}) port_->FreeSrb(s);
}

TEST_F(Recovery, AbortOfARequestNotInTheQueue) {
  FastBoard& board = Start();
  // The microcode loses the request: the abort finds nothing and ends it.
  board.chip().faults.dropBlocks = 1;
  SCSI_REQUEST_BLOCK* lost = Read(0);
  port_->Submit(0, lost);
  port_->Pump(1000);
  SCSI_REQUEST_BLOCK* abort = Abort(lost);
  EXPECT_EQ(port_->Execute(0, abort, 1000), SRB_STATUS_SUCCESS);
  EXPECT_EQ(lost->SrbStatus, SRB_STATUS_UNEXPECTED_BUS_FREE);
  EXPECT_EQ(lost->ScsiStatus, 0);
  // A request that already completed is left as it is.
  SCSI_REQUEST_BLOCK* done = Read(1);
  EXPECT_EQ(port_->Execute(0, done), SRB_STATUS_SUCCESS);
  SCSI_REQUEST_BLOCK* late = Abort(done);
  EXPECT_EQ(port_->Execute(0, late), SRB_STATUS_SUCCESS);
  EXPECT_EQ(done->SrbStatus, SRB_STATUS_SUCCESS);
  // And an abort that names nothing fails.
  SCSI_REQUEST_BLOCK* none = Abort(nullptr);
  EXPECT_EQ(port_->Execute(0, none), SRB_STATUS_ABORT_FAILED);
  for (SCSI_REQUEST_BLOCK* s : {lost, abort, done, late, none}) port_->FreeSrb(s);
}

TEST_F(Recovery, AbortWhenTheMicrocodeIsStuck) {
  FastBoard& board = Start();
  // The disk at 1 takes a command, holds the bus and never moves on.
  disks_[1]->settings().disconnects = false;
  sb::Fault hang;
  hang.kind = sb::FaultKind::NeverEnds;
  hang.opcodes = {0x28};
  disks_[1]->AddFault(hang);
  SCSI_REQUEST_BLOCK* hung = Read(1);
  SCSI_REQUEST_BLOCK* waiting = Read(0);
  port_->Submit(0, hung);
  port_->Pump(1000);
  port_->Submit(0, waiting);
  port_->Pump(1000);
  ASSERT_TRUE(board.chip().Stuck());
  SCSI_REQUEST_BLOCK* abort = Abort(waiting);
  EXPECT_EQ(port_->Execute(0, abort, 5'000'000), SRB_STATUS_ABORT_FAILED);
  EXPECT_FALSE(port_->Completed(waiting)) << "the request stays the chip's";
  // The port's time-out resets the bus, which ends both.
  EXPECT_TRUE(port_->Pump());
  EXPECT_EQ(hung->SrbStatus, SRB_STATUS_BUS_RESET);
  EXPECT_EQ(waiting->SrbStatus, SRB_STATUS_BUS_RESET);
  EXPECT_FALSE(board.chip().Stuck());
  SCSI_REQUEST_BLOCK* after = Read(0);
  EXPECT_EQ(port_->Execute(0, after), SRB_STATUS_ERROR | SRB_STATUS_AUTOSENSE_VALID) << "the reset's unit attention";
  EXPECT_EQ(port_->Execute(0, Read(0)), SRB_STATUS_SUCCESS);
  for (SCSI_REQUEST_BLOCK* s : {hung, waiting, abort, after}) port_->FreeSrb(s);
}

TEST_F(Recovery, DeviceResetSendsBusDeviceReset) {
  FastBoard& board = Start();
  ASSERT_EQ(board.bus().AgreementOf(7, 0).offset, 15);
  SCSI_REQUEST_BLOCK* reset = port_->NewSrb(0, SRB_FUNCTION_RESET_DEVICE);
  reset->TargetId = 0;
  EXPECT_EQ(port_->Execute(0, reset), SRB_STATUS_SUCCESS);
  bool sent = false;
  for (const fs::RunRecord& r : board.chip().runs) sent |= r.target == 0 && r.messagesOut == std::vector<uint8_t>{0x0C};
  EXPECT_TRUE(sent);
  EXPECT_EQ(Ext().syncDone & 0x01, 0) << "negotiation starts again";
  // The target lost its agreement and reports the reset; the next command negotiates again.
  SCSI_REQUEST_BLOCK* tur = port_->NewScsiSrb(0, 0, 0, {0x00, 0, 0, 0, 0, 0}, 0);
  EXPECT_EQ(port_->Execute(0, tur), SRB_STATUS_ERROR | SRB_STATUS_AUTOSENSE_VALID);
  EXPECT_EQ(static_cast<const uint8_t*>(tur->SenseInfoBuffer)[2] & 0x0F, 0x06);
  EXPECT_EQ(board.bus().AgreementOf(7, 0).offset, 15);
  EXPECT_EQ(Ext().blocksInUse, 0) << "the internal request's block came back";
  port_->FreeSrb(reset);
  port_->FreeSrb(tur);
}

TEST_F(Recovery, BusResetCompletesEverythingOutstanding) {
  FastBoard& board = Start();
  disks_[0]->settings().latencyNs = 5'000'000'000;
  std::vector<SCSI_REQUEST_BLOCK*> srbs = {Read(0), Read(0), Read(1)};
  for (SCSI_REQUEST_BLOCK* s : srbs) port_->Submit(0, s);
  port_->Pump(1000);
  const unsigned resets = board.chip().scsiResets;
  SCSI_REQUEST_BLOCK* reset = port_->NewSrb(0, SRB_FUNCTION_RESET_BUS);
  EXPECT_EQ(port_->Execute(0, reset, 1000), SRB_STATUS_SUCCESS);
  EXPECT_GT(board.chip().scsiResets, resets);
  for (SCSI_REQUEST_BLOCK* s : srbs) EXPECT_EQ(s->SrbStatus, SRB_STATUS_BUS_RESET);
  EXPECT_EQ(Ext().blocksInUse, 0);
  EXPECT_TRUE(port_->Pump());
  TakeAttention(0);
  EXPECT_EQ(port_->Execute(0, Read(0)), SRB_STATUS_SUCCESS) << "the queue runs again";
  srbs.push_back(reset);
  for (SCSI_REQUEST_BLOCK* s : srbs) port_->FreeSrb(s);
}

TEST_F(Recovery, ScsiResetInterruptWaitsForTheResetToEnd) {
  FastBoard& board = Start();
  board.chip().resetHoldUs = 5000;
  board.chip().ExternalBusReset();
  const uint64_t before = machine_.Now();
  EXPECT_TRUE(port_->Pump());
  EXPECT_GE(machine_.Now() - before, 5000u) << "serviced after status bit 3 cleared";
  EXPECT_EQ(Ext().syncDone, 0);
  EXPECT_EQ(Ext().errorCode, 0);
  TakeAttention(0);
  EXPECT_EQ(port_->Execute(0, Read(0)), SRB_STATUS_SUCCESS);
  EXPECT_EQ(board.bus().AgreementOf(7, 0).offset, 15) << "negotiated again";
  // A reset that never ends is waited for one second only.
  board.chip().faults.resetNeverEnds = true;
  board.chip().ExternalBusReset();
  EXPECT_TRUE(port_->Pump());
  board.chip().faults.resetNeverEnds = false;
  TakeAttention(0);
  EXPECT_EQ(port_->Execute(0, Read(0)), SRB_STATUS_SUCCESS);
}

TEST_F(Recovery, ReentryIsRefusedWithItsCode) {
  options_.interruptsInStalls = true;
  FastBoard& board = Start();
  // The reset interrupt is delivered again while the service waits for the reset to end.
  board.chip().resetHoldUs = 5000;
  board.chip().ExternalBusReset();
  EXPECT_TRUE(port_->Pump());
  EXPECT_EQ(Ext().errorCode, kErrInterruptReentered);
  TakeAttention(0);
  EXPECT_EQ(port_->Execute(0, Read(0)), SRB_STATUS_SUCCESS) << "each request starts with a clear code";

  // A request while an execution is under way.
  Ext().inExecute = 1;
  EXPECT_EQ(port_->Execute(0, Read(0)), SRB_STATUS_INVALID_REQUEST);
  EXPECT_EQ(Ext().errorCode, kErrExecuteReentered);
  Ext().inExecute = 0;
  EXPECT_EQ(port_->Execute(0, Read(0)), SRB_STATUS_SUCCESS);
}

TEST_F(Recovery, InterruptDuringExecutionIsRefused) {
  FastBoard& board = Start();
  Ext().inExecute = 1;
  board.chip().ExternalBusReset();
  port_->Pump(2000);
  EXPECT_EQ(Ext().errorCode, kErrInterruptInExecute);
  // The port gives up on a line that stays raised although claimed.
  std::vector<scsiport::Fault> faults = scsiport::TakeFaults();
  ASSERT_FALSE(faults.empty());
  for (const scsiport::Fault& f : faults) EXPECT_EQ(f.kind, scsiport::FaultKind::UnclaimedInterrupt);
  Ext().inExecute = 0;
}

TEST_F(Recovery, BrokenChainIsAQueueError) {
  FastBoard& board = Start();
  board.chip().faults.breakChains = true;
  SCSI_REQUEST_BLOCK* read = Paged(0, {0x28, 0, 0, 0, 0, 0, 0, 0, 24, 0}, 3);
  EXPECT_EQ(port_->Execute(0, read), SRB_STATUS_TIMEOUT) << "completed once, with done status 4";
  EXPECT_EQ(Ext().errorCode, kErrBrokenChain);
  board.chip().faults.breakChains = false;
  EXPECT_EQ(port_->Execute(0, Read(0)), SRB_STATUS_SUCCESS) << "the done list goes on";
  port_->FreeSrb(read);
}

TEST_F(Recovery, ShortInquiryDataIsReadOnlyAsFarAsItCame) {
  FastBoard& board = Board(Kind(BoardKind::Pci1200));
  auto disk = Disk(board, 0);
  disk->settings().inquiry.vendor = "QUANTUM";
  disk->settings().inquiry.product = "XP34301";
  disk->settings().inquiry.revision = "1071";
  disk->settings().inquiry.additionalLength = 0x5B;
  auto config = board.DefaultConfig();
  config[3] = 0xFFFF;
  board.WriteConfig(config);
  options_.scanOnInitialize = false;
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  TakeAttention(0);
  // Eight bytes: enough for the device type and the flags, not for the product: tags go on.
  SCSI_REQUEST_BLOCK* inquiry = port_->NewScsiSrb(0, 0, 0, {0x12, 0, 0, 0, 8, 0}, 8);
  EXPECT_EQ(port_->Execute(0, inquiry), SRB_STATUS_SUCCESS);
  EXPECT_EQ(Ext().deviceType[0], 0);
  EXPECT_EQ(Ext().taggedInUse & 0x01, 0x01);
  // All of it: the device is known and never tagged.
  SCSI_REQUEST_BLOCK* full = port_->NewScsiSrb(0, 0, 0, {0x12, 0, 0, 0, 36, 0}, 36);
  EXPECT_EQ(port_->Execute(0, full), SRB_STATUS_SUCCESS);
  EXPECT_EQ(Ext().taggedInUse & 0x01, 0);
  port_->FreeSrb(inquiry);
  port_->FreeSrb(full);
}

}  // namespace
}  // namespace tolvane_test
