// Tagged queuing with its depth and reconnection order, the fault script of a target, and the
// record of every command.
#include "helpers.h"

namespace emulator::scsibus {
namespace {

using namespace testing;
using Bytes = std::vector<uint8_t>;
using Triple = std::array<uint8_t, 3>;

Nexus Tagged(uint8_t target, uint8_t tag, uint8_t type = msg::kSimpleQueueTag, uint8_t initiator = kHost) {
  Nexus n = At(target, initiator);
  n.tag = Tag{type, tag};
  n.disconnect = true;
  return n;
}

TEST(Queue, QueueFullAtTheSetDepth) {
  Bus bus;
  auto disk = BlockDevice::Disk(100);
  disk->settings().queueDepth = 3;
  bus.Attach(1, disk);
  for (uint8_t tag = 1; tag <= 3; ++tag) {
    ASSERT_EQ(bus.Select(Tagged(1, tag)).outcome, StepOutcome::Done);
    EXPECT_TRUE(bus.Command(Cdb10(0x28, tag, 1)).disconnected) << int{tag};
  }
  EXPECT_EQ(bus.Outstanding(1), 3u);
  // The fourth tagged command: QUEUE FULL at once, without disconnecting.
  bus.Select(Tagged(1, 4));
  Step full = bus.Command(Cdb10(0x28, 4, 1));
  EXPECT_FALSE(full.disconnected);
  EXPECT_EQ(full.next, BusPhase::Status);
  EXPECT_EQ(bus.Status().status, kQueueFull);
  // An untagged one from another initiator: BUSY.
  bus.Select(At(1, 6));
  bus.Command(TestUnitReady());
  EXPECT_EQ(bus.Status().status, kBusy);
  // A tag already in use by the same initiator: overlapped.
  bus.Select(Tagged(1, 2));
  bus.Command(TestUnitReady());
  EXPECT_EQ(bus.Status().status, kCheckCondition);
  EXPECT_EQ(SenseKey(*bus.RequestSense(kHost, 1, 0, 18).sense), (Triple{0x0B, 0x4D, 0x02}));
  EXPECT_EQ(bus.Outstanding(1), 3u);

  // One finishes; there is room again. A head-of-queue command reconnects before the others.
  Step first = bus.Reselect(1);
  EXPECT_EQ(first.nexus.tag, (Tag{msg::kSimpleQueueTag, 1}));
  EXPECT_EQ(first.messageIn, (Bytes{msg::kIdentify, msg::kSimpleQueueTag, 1}));
  Bytes block(512);
  bus.DataIn(block);
  EXPECT_EQ(bus.Status().status, kGood);
  bus.Select(Tagged(1, 9, msg::kHeadOfQueueTag));
  EXPECT_TRUE(bus.Command(TestUnitReady()).disconnected);
  std::vector<uint8_t> order;
  for (Step s = bus.Reselect(1); s.outcome == StepOutcome::Done; s = bus.Reselect(1)) {
    order.push_back(s.nexus.tag->value);
    if (s.next == BusPhase::DataIn) bus.DataIn(block);
    EXPECT_EQ(bus.Status().status, kGood);
  }
  EXPECT_EQ(order, (Bytes{9, 2, 3}));
  EXPECT_EQ(bus.Outstanding(1), 0u);

  // Untagged commands of one initiator do not overlap either.
  bus.Select(Nexus{kHost, 1, 0, std::nullopt, true});
  EXPECT_TRUE(bus.Command(TestUnitReady()).disconnected);
  Exchange second = bus.Run(At(1), TestUnitReady(), {}, {}, true);
  EXPECT_EQ(second.status, kCheckCondition);
  EXPECT_EQ(SenseKey(*second.sense), (Triple{0x0B, 0x4E, 0x00}));
}

// One fault, one command sent until the fault is spent.
struct FaultCase {
  const char* name;
  Fault fault;
  Bytes cdb;
  size_t out;
  size_t in;
  bool disconnect;
  StepOutcome outcome;
  uint8_t status;
  uint32_t moved;
  uint32_t residual;
  bool overrun;
  bool parity;
  Triple sense;
};

Fault MakeFault(FaultKind kind, uint32_t times = 1, Bytes opcodes = {}, uint32_t length = 0, Sense sense = {},
                uint32_t skip = 0) {
  Fault f;
  f.kind = kind;
  f.times = times;
  f.opcodes = std::move(opcodes);
  f.length = length;
  f.sense = sense;
  f.skip = skip;
  return f;
}

TEST(Faults, Table) {
  const Bytes writes = {0x0A, 0x2A, 0x2E};
  const Sense medium = Sense::Triple(0x03, 0x0C, 0x00);
  const Triple none = {0, 0, 0};
  const std::vector<FaultCase> cases = {
      {"busy twice", MakeFault(FaultKind::Busy, 2), TestUnitReady(), 0, 0, false, StepOutcome::Done, kBusy, 0, 0,
       false, false, none},
      {"medium error on the next two writes", MakeFault(FaultKind::CheckCondition, 2, writes, 0, medium),
       Cdb10(0x2A, 3, 1), 512, 0, false, StepOutcome::Done, kCheckCondition, 512, 0, false, false, {0x03, 0x0C, 0x00}},
      {"medium error on write and verify", MakeFault(FaultKind::CheckCondition, 1, writes, 0, medium),
       Cdb10(0x2E, 3, 1), 512, 0, true, StepOutcome::Done, kCheckCondition, 512, 0, false, false, {0x03, 0x0C, 0x00}},
      {"short data", MakeFault(FaultKind::ShortData, 1, {0x28}, 100), Cdb10(0x28, 0, 1), 0, 512, false,
       StepOutcome::Done, kGood, 100, 412, false, false, none},
      {"overrun on a read", MakeFault(FaultKind::Overrun, 1, {0x28}, 16), Cdb10(0x28, 0, 1), 0, 512, false,
       StepOutcome::Done, kGood, 512, 0, true, false, none},
      {"overrun on a write", MakeFault(FaultKind::Overrun, 1, {0x2A}, 16), Cdb10(0x2A, 0, 1), 512, 0, false,
       StepOutcome::Done, kCheckCondition, 512, 0, true, false, {0x0B, 0x4B, 0x00}},
      {"never ends, connected", MakeFault(FaultKind::NeverEnds), Cdb10(0x28, 0, 1), 0, 512, false, StepOutcome::Hung,
       kNoStatus, 0, 512, false, false, none},
      {"never ends, disconnected", MakeFault(FaultKind::NeverEnds), Cdb10(0x28, 0, 1), 0, 512, true,
       StepOutcome::Hung, kNoStatus, 0, 512, false, false, none},
      {"parity error on read data", MakeFault(FaultKind::ParityError), Cdb10(0x28, 0, 1), 0, 512, false,
       StepOutcome::Done, kGood, 512, 0, false, true, none},
      {"parity error on write data", MakeFault(FaultKind::ParityError), Cdb10(0x2A, 0, 1), 512, 0, false,
       StepOutcome::Done, kCheckCondition, 512, 0, false, false, {0x0B, 0x47, 0x00}},
      {"parity error without data", MakeFault(FaultKind::ParityError), TestUnitReady(), 0, 0, false,
       StepOutcome::Done, kCheckCondition, 0, 0, false, false, {0x0B, 0x47, 0x00}},
      {"no answer to selection", MakeFault(FaultKind::NoSelection, 3), TestUnitReady(), 0, 0, false,
       StepOutcome::SelectionTimeout, kNoStatus, 0, 0, false, false, none},
      {"check condition after one good command",
       MakeFault(FaultKind::CheckCondition, 1, {}, 0, Sense::Triple(0x04, 0x44, 0x00), 1), TestUnitReady(), 0, 0,
       false, StepOutcome::Done, kCheckCondition, 0, 0, false, false, {0x04, 0x44, 0x00}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bus bus;
    auto disk = BlockDevice::Disk(100);
    disk->AddFault(c.fault);
    bus.Attach(0, disk);
    const Bytes data = Pattern(c.out, 5);
    Nexus nexus = At(0);
    nexus.disconnect = c.disconnect;
    for (uint32_t i = 0; i < c.fault.skip; ++i) EXPECT_EQ(bus.Run(nexus, c.cdb, data, {}, true).status, kGood);
    for (uint32_t i = 0; i < c.fault.times; ++i) {
      SCOPED_TRACE(i);
      Bytes in(c.in);
      Exchange ex = bus.Run(nexus, c.cdb, data, in, true);
      EXPECT_EQ(ex.outcome, c.outcome);
      EXPECT_EQ(ex.status, c.status);
      EXPECT_EQ(ex.moved, c.moved);
      EXPECT_EQ(ex.residual, c.residual);
      EXPECT_EQ(ex.overrun, c.overrun);
      EXPECT_EQ(ex.parityError, c.parity);
      EXPECT_EQ(ex.sense ? SenseKey(*ex.sense) : none, c.sense);
      // A failed write leaves the medium as it was.
      if (c.status != kGood) {
        EXPECT_EQ(disk->StoredBlocks(), 0u);
      }
      if (ex.outcome == StepOutcome::Hung) bus.ResetBus();
    }
    // Spent: the same command goes through (after the reset's unit attention, if any).
    Bytes in(c.in);
    Exchange ex = bus.Run(nexus, c.cdb, data, in, true);
    if (ex.status == kCheckCondition && SenseKey(*ex.sense)[0] == 0x06) ex = bus.Run(nexus, c.cdb, data, in, true);
    EXPECT_EQ(ex.outcome, StepOutcome::Done);
    EXPECT_EQ(ex.status, kGood);
    EXPECT_FALSE(ex.parityError);
  }
}

TEST(Faults, HungTargetHoldsTheBusUntilReset) {
  Bus bus;
  auto disk = BlockDevice::Disk(10);
  disk->AddFault(MakeFault(FaultKind::NeverEnds, 2));
  bus.Attach(0, disk);
  bus.Select(At(0));
  EXPECT_EQ(bus.Command(TestUnitReady()).outcome, StepOutcome::Hung);
  EXPECT_EQ(bus.Status().outcome, StepOutcome::Hung);
  EXPECT_EQ(bus.MessageOut(Bytes{msg::kAbort}).outcome, StepOutcome::Hung);
  EXPECT_EQ(bus.Select(At(0)).outcome, StepOutcome::BusBusy);
  bus.ResetBus();
  EXPECT_EQ(bus.phase(), BusPhase::BusFree);
  // The reset's unit attention comes before any fault.
  EXPECT_EQ(SenseKey(*bus.RequestSense(kHost, 0, 0, 18).sense), (Triple{0x06, 0x29, 0x02}));
  // Disconnected, it never reselects, and the bus stays usable.
  Nexus n = At(0);
  n.disconnect = true;
  bus.Select(n);
  EXPECT_TRUE(bus.Command(TestUnitReady()).disconnected);
  EXPECT_EQ(bus.Outstanding(0), 1u);
  EXPECT_EQ(bus.Reselect(0).outcome, StepOutcome::NothingToReselect);
  // Another initiator still gets through (after the reset's unit attention); this one's next
  // untagged command overlaps the one that hangs.
  EXPECT_EQ(bus.Run(At(0, 6), InquiryCdb(36), {}, {}, true).status, kGood);
  EXPECT_EQ(bus.Run(At(0, 6), TestUnitReady(), {}, {}, true).status, kCheckCondition);
  EXPECT_EQ(bus.Run(At(0, 6), TestUnitReady(), {}, {}, true).status, kGood);
  Exchange overlap = bus.Run(At(0), InquiryCdb(36), {}, {}, true);
  EXPECT_EQ(SenseKey(*overlap.sense), (Triple{0x0B, 0x4E, 0x00}));
}

TEST(Faults, InitiatorDetectedErrorFailsTheCommand) {
  Bus bus;
  auto disk = BlockDevice::Disk(10);
  disk->AddFault(MakeFault(FaultKind::ParityError));
  bus.Attach(0, disk);
  bus.Select(At(0));
  bus.Command(Cdb10(0x28, 0, 1));
  Bytes block(512);
  EXPECT_TRUE(bus.DataIn(block).parityError);
  bus.MessageOut(Bytes{msg::kInitiatorDetectedError});
  EXPECT_EQ(bus.Status().status, kCheckCondition);
  EXPECT_EQ(SenseKey(*bus.RequestSense(kHost, 0, 0, 18).sense), (Triple{0x0B, 0x48, 0x00}));
}

TEST(Records, EveryCommandWithItsDataStatusSenseAndAgreement) {
  Bus bus;
  auto disk = BlockDevice::Disk(100);
  disk->settings().inquiry.flags7 = kInquirySync | kInquiryWide16 | kInquiryCmdQue;
  disk->settings().limits.minPeriod = 0x0A;
  bus.Attach(4, disk);
  disk->AddFault(MakeFault(FaultKind::CheckCondition, 1, {0x28}, 0, Sense::Triple(0x03, 0x11, 0x00)));

  const Bytes data = Pattern(1024, 40);
  Exchange write = bus.Run(Tagged(4, 5, msg::kOrderedQueueTag), Cdb10(0x2A, 10, 2), data, {}, true,
                           Bytes{0x01, 2, 0x03, 1, 0x01, 3, 0x01, 0x0A, 15});
  ASSERT_EQ(write.status, kGood);
  Bytes in(1024);
  Exchange read = bus.Run(At(4), Cdb10(0x28, 10, 2), {}, in, true);
  ASSERT_EQ(read.status, kCheckCondition);
  // Aborted before its status.
  bus.Select(Tagged(4, 6));
  bus.Command(TestUnitReady());
  bus.Select(Tagged(4, 6));
  bus.MessageOut(Bytes{msg::kAbortTag});

  const std::vector<CommandRecord> records = bus.Records();
  ASSERT_EQ(records.size(), 4u);  // the write, the read, its REQUEST SENSE, the aborted command
  const Agreement fast{1, 0x0A, 15, false};
  const CommandRecord& w = records[0];
  EXPECT_EQ(w.initiator, kHost);
  EXPECT_EQ(w.target, 4);
  EXPECT_EQ(w.tag, (Tag{msg::kOrderedQueueTag, 5}));
  EXPECT_EQ(w.cdb, Cdb10(0x2A, 10, 2));
  EXPECT_EQ(w.dataOut, data);
  EXPECT_EQ(w.moved, 1024u);
  EXPECT_EQ(w.status, kGood);
  EXPECT_TRUE(w.sense.IsNone());
  EXPECT_EQ(w.agreement, fast);
  const CommandRecord& r = records[1];
  EXPECT_FALSE(r.tag.has_value());
  EXPECT_EQ(r.status, kCheckCondition);
  EXPECT_EQ(r.sense, Sense::Triple(0x03, 0x11, 0x00));
  EXPECT_EQ(r.moved, 0u);
  EXPECT_EQ(r.agreement, fast);
  const CommandRecord& s = records[2];
  EXPECT_EQ(s.cdb[0], kOpRequestSense);
  EXPECT_EQ(s.moved, 18u);
  EXPECT_EQ(s.status, kGood);
  EXPECT_EQ(records[3].status, kNoStatus);
  EXPECT_EQ(bus.Outstanding(4), 0u);
  bus.ClearRecords();
  EXPECT_TRUE(bus.Records().empty());
}

}  // namespace
}  // namespace emulator::scsibus
