// The bus phases step by step: selection, command, data, status, disconnection and
// reselection, their bus times, the steps a target refuses, and messages that end a connection.
#include "helpers.h"

namespace emulator::scsibus {
namespace {

using namespace testing;

class BusSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    disk = BlockDevice::Disk(100);
    disk->WriteBlocks(4, Pattern(1024, 9));
    bus.Attach(0, disk);
  }
  uint64_t Async(size_t n) { return n * bus.timing().asyncTransferNs; }
  Bus bus;
  std::shared_ptr<BlockDevice> disk;
};

TEST_F(BusSteps, SelectionTimeoutOnAnEmptyId) {
  for (uint8_t id : {uint8_t{5}, uint8_t{kHost}, uint8_t{16}}) {
    SCOPED_TRACE(int{id});
    Step s = bus.Select(At(id));
    EXPECT_EQ(s.outcome, StepOutcome::SelectionTimeout);
    EXPECT_EQ(s.ns, bus.timing().selectionTimeoutNs);
    EXPECT_EQ(bus.phase(), BusPhase::BusFree);
  }
  Result r = Send(bus, 9, TestUnitReady());
  EXPECT_EQ(r.ex.outcome, StepOutcome::SelectionTimeout);
  EXPECT_EQ(r.ex.status, kNoStatus);
  EXPECT_TRUE(bus.Records().empty());
}

TEST_F(BusSteps, ReadStepByStepWithBusTimes) {
  const Timing& t = bus.timing();
  Step select = bus.Select(At(0));
  ASSERT_EQ(select.outcome, StepOutcome::Done);
  EXPECT_EQ(select.ns, t.selectionNs);
  EXPECT_EQ(select.next, BusPhase::Command);

  const std::vector<uint8_t> cdb = Cdb10(0x28, 4, 2);
  Step command = bus.Command(cdb);
  EXPECT_EQ(command.next, BusPhase::DataIn);
  EXPECT_EQ(command.dataLength, 1024u);
  EXPECT_FALSE(command.disconnected);
  EXPECT_EQ(command.ns, Async(10) + disk->settings().latencyNs);

  // The initiator offers less than the target has: an overrun, and the target stays in the
  // in-phase for the initiator's next segment.
  std::vector<uint8_t> buffer(600);
  Step data = bus.DataIn(buffer);
  EXPECT_EQ(data.moved, 600u);
  EXPECT_EQ(data.residual, 0u);
  EXPECT_TRUE(data.overrun);
  EXPECT_EQ(data.ns, Async(600));
  EXPECT_EQ(data.next, BusPhase::DataIn);
  std::vector<uint8_t> rest(1000);
  Step more = bus.DataIn(rest);
  EXPECT_EQ(more.moved, 424u);
  EXPECT_EQ(more.residual, 576u);
  EXPECT_FALSE(more.overrun);
  EXPECT_EQ(more.next, BusPhase::Status);
  buffer.insert(buffer.end(), rest.begin(), rest.begin() + 424);
  EXPECT_EQ(buffer, Pattern(1024, 9));

  Step status = bus.Status();
  EXPECT_EQ(status.status, kGood);
  EXPECT_EQ(status.messageIn, std::vector<uint8_t>{msg::kCommandComplete});
  EXPECT_EQ(status.ns, Async(2) + t.busFreeNs);
  EXPECT_EQ(bus.phase(), BusPhase::BusFree);
}

TEST_F(BusSteps, StepsOutOfTurnAreRefused) {
  std::vector<uint8_t> buffer(512);
  EXPECT_EQ(bus.Command(TestUnitReady()).outcome, StepOutcome::NoConnection);
  EXPECT_EQ(bus.DataIn(buffer).outcome, StepOutcome::NoConnection);
  EXPECT_EQ(bus.Status().outcome, StepOutcome::NoConnection);
  EXPECT_EQ(bus.MessageOut(std::vector<uint8_t>{msg::kNoOperation}).outcome, StepOutcome::NoConnection);

  ASSERT_EQ(bus.Select(At(0)).outcome, StepOutcome::Done);
  EXPECT_EQ(bus.Select(At(0)).outcome, StepOutcome::BusBusy);
  EXPECT_EQ(bus.Reselect(0).outcome, StepOutcome::BusBusy);
  EXPECT_EQ(bus.Status().outcome, StepOutcome::WrongPhase);
  ASSERT_EQ(bus.Command(Cdb10(0x28, 4, 1)).next, BusPhase::DataIn);
  EXPECT_EQ(bus.Command(TestUnitReady()).outcome, StepOutcome::WrongPhase);
  EXPECT_EQ(bus.DataOut(buffer).outcome, StepOutcome::WrongPhase);
  EXPECT_EQ(bus.DataIn(buffer).moved, 512u);
  EXPECT_EQ(bus.DataIn(buffer).outcome, StepOutcome::WrongPhase);
  EXPECT_EQ(bus.Status().status, kGood);
}

TEST_F(BusSteps, DataInPiecesAndStatusBeforeTheDataEnds) {
  // Out-data in two pieces is one write.
  bus.Select(At(0));
  ASSERT_EQ(bus.Command(Cdb10(0x2A, 20, 2)).dataLength, 1024u);
  const std::vector<uint8_t> data = Pattern(1024, 31);
  Step first = bus.DataOut(std::span(data).first(300));
  EXPECT_TRUE(first.overrun);
  EXPECT_EQ(first.next, BusPhase::DataOut);
  EXPECT_EQ(disk->StoredBlocks(), 2u);  // the two blocks written in SetUp only
  Step second = bus.DataOut(std::span(data).subspan(300));
  EXPECT_FALSE(second.overrun);
  EXPECT_EQ(second.moved, 724u);
  EXPECT_EQ(bus.Status().status, kGood);
  EXPECT_EQ(disk->ReadBlocks(20, 2), data);
  EXPECT_EQ(bus.Records().back().dataOut, data);
  EXPECT_EQ(bus.Records().back().moved, 1024u);

  // An initiator out of data before the target has all it wants: nothing is written.
  bus.Select(At(0));
  bus.Command(Cdb10(0x2A, 30, 1));
  bus.DataOut(std::span(data).first(100));
  EXPECT_EQ(bus.Status().status, kCheckCondition);
  EXPECT_EQ(disk->ReadBlocks(30, 1), std::vector<uint8_t>(512, 0));
  EXPECT_EQ(SenseKey(*bus.RequestSense(kHost, 0, 0, 18).sense), (std::array<uint8_t, 3>{0x0B, 0x4B, 0x00}));

  // An initiator that takes part of the in-data and goes on to status: the rest is dropped.
  bus.Select(At(0));
  bus.Command(Cdb10(0x28, 4, 2));
  std::vector<uint8_t> part(100);
  EXPECT_TRUE(bus.DataIn(part).overrun);
  EXPECT_EQ(bus.Status().status, kGood);
  EXPECT_EQ(bus.Records().back().moved, 100u);
}

TEST_F(BusSteps, DisconnectAndReselect) {
  Nexus n = At(0);
  n.disconnect = true;
  ASSERT_EQ(bus.Select(n).outcome, StepOutcome::Done);
  Step command = bus.Command(Cdb10(0x28, 4, 1));
  EXPECT_TRUE(command.disconnected);
  EXPECT_EQ(command.readyNs, disk->settings().latencyNs);
  EXPECT_EQ(command.messageIn, std::vector<uint8_t>{msg::kDisconnect});
  EXPECT_EQ(command.next, BusPhase::BusFree);
  EXPECT_EQ(bus.Outstanding(0), 1u);
  EXPECT_EQ(bus.phase(), BusPhase::BusFree);

  Step back = bus.Reselect(0);
  ASSERT_EQ(back.outcome, StepOutcome::Done);
  EXPECT_EQ(back.messageIn, std::vector<uint8_t>{msg::kIdentify});
  EXPECT_EQ(back.next, BusPhase::DataIn);
  EXPECT_EQ(back.dataLength, 512u);
  EXPECT_EQ(back.nexus.initiator, kHost);
  EXPECT_EQ(back.ns, bus.timing().reselectionNs + Async(1));
  EXPECT_EQ(bus.Outstanding(0), 0u);
  std::vector<uint8_t> buffer(512);
  EXPECT_EQ(bus.DataIn(buffer).moved, 512u);
  EXPECT_EQ(bus.Status().status, kGood);
  EXPECT_EQ(bus.Reselect(0).outcome, StepOutcome::NothingToReselect);

  // A write keeps the connection through its out-phase and disconnects after it.
  ASSERT_EQ(bus.Select(n).outcome, StepOutcome::Done);
  Step write = bus.Command(Cdb10(0x2A, 50, 1));
  EXPECT_FALSE(write.disconnected);
  EXPECT_EQ(write.next, BusPhase::DataOut);
  Step out = bus.DataOut(Pattern(512, 77));
  EXPECT_TRUE(out.disconnected);
  EXPECT_EQ(out.moved, 512u);
  Step again = bus.Reselect(0);
  EXPECT_EQ(again.next, BusPhase::Status);
  EXPECT_EQ(bus.Status().status, kGood);
  EXPECT_EQ(disk->ReadBlocks(50, 1), Pattern(512, 77));
}

TEST_F(BusSteps, TagMessagesAndAborts) {
  auto queued = [&](uint8_t tag, uint8_t initiator = kHost) {
    Nexus n = At(0, initiator);
    n.tag = Tag{msg::kSimpleQueueTag, tag};
    n.disconnect = true;
    EXPECT_TRUE(bus.Select(n).messageIn.empty());
    EXPECT_TRUE(bus.Command(TestUnitReady()).disconnected);
  };
  queued(1);
  queued(2);
  queued(3);
  queued(4, 6);
  ASSERT_EQ(bus.Outstanding(0), 4u);
  // ABORT TAG drops that tag only.
  Nexus n = At(0);
  n.tag = Tag{msg::kSimpleQueueTag, 2};
  bus.Select(n);
  Step abortTag = bus.MessageOut(std::vector<uint8_t>{msg::kAbortTag});
  EXPECT_EQ(abortTag.next, BusPhase::BusFree);
  EXPECT_EQ(abortTag.ns, Async(1) + bus.timing().busFreeNs);
  EXPECT_EQ(bus.Outstanding(0), 3u);
  // ABORT drops this initiator's commands; CLEAR QUEUE everyone's.
  bus.Select(At(0));
  bus.MessageOut(std::vector<uint8_t>{msg::kAbort});
  EXPECT_EQ(bus.Outstanding(0), 1u);
  bus.Select(At(0));
  bus.MessageOut(std::vector<uint8_t>{msg::kClearQueue});
  EXPECT_EQ(bus.Outstanding(0), 0u);
  EXPECT_EQ(bus.Reselect(0).outcome, StepOutcome::NothingToReselect);

  // A tag given as a message after selection; a target without tagged queuing rejects tags.
  bus.Select(At(0));
  EXPECT_TRUE(bus.MessageOut(std::vector<uint8_t>{msg::kOrderedQueueTag, 9}).messageIn.empty());
  bus.Command(TestUnitReady());
  bus.Status();
  EXPECT_EQ(bus.Records().back().tag, (Tag{msg::kOrderedQueueTag, 9}));
  auto cd = BlockDevice::CdRom(10);
  bus.Attach(5, cd);
  Nexus tagged = At(5);
  tagged.tag = Tag{msg::kSimpleQueueTag, 1};
  EXPECT_EQ(bus.Select(tagged).messageIn, std::vector<uint8_t>{msg::kMessageReject});
  bus.Command(TestUnitReady());
  EXPECT_EQ(bus.Status().status, kGood);
  EXPECT_FALSE(bus.Records().back().tag.has_value());
  // Unknown messages are rejected one by one.
  bus.Select(At(5));
  EXPECT_EQ(bus.MessageOut(std::vector<uint8_t>{0x1F, msg::kNoOperation, 0x1E}).messageIn,
            (std::vector<uint8_t>{msg::kMessageReject, msg::kMessageReject}));
}

TEST_F(BusSteps, RequestSenseReportsUnitAttentionAndHeldSense) {
  bus.ResetBus();
  // INQUIRY does not clear a unit attention; REQUEST SENSE reports it and does.
  EXPECT_EQ(Send(bus, 0, InquiryCdb(36), {}, 36).ex.status, kGood);
  Exchange sense = bus.RequestSense(kHost, 0, 0, 18);
  EXPECT_EQ(sense.status, kGood);
  ASSERT_TRUE(sense.sense.has_value());
  EXPECT_EQ(SenseKey(*sense.sense), (std::array<uint8_t, 3>{0x06, 0x29, 0x02}));
  EXPECT_EQ(Send(bus, 0, TestUnitReady()).ex.status, kGood);
  // Each initiator has its own.
  Result other = Send(bus, 0, TestUnitReady());
  EXPECT_EQ(other.ex.status, kGood);
  Exchange six = bus.Run(At(0, 6), TestUnitReady(), {}, {}, true);
  EXPECT_EQ(six.status, kCheckCondition);
  // Without autosense the sense stays held until the initiator asks for it, and the next
  // command clears it.
  Result bad = Send(bus, 0, Cdb10(0x28, 500, 1), {}, 512, false);
  EXPECT_EQ(bad.ex.status, kCheckCondition);
  EXPECT_FALSE(bad.ex.sense.has_value());
  EXPECT_EQ(SenseKey(*bus.RequestSense(kHost, 0, 0, 18).sense), (std::array<uint8_t, 3>{0x05, 0x21, 0x00}));
  EXPECT_EQ(SenseKey(*bus.RequestSense(kHost, 0, 0, 18).sense), (std::array<uint8_t, 3>{0, 0, 0}));
  Send(bus, 0, Cdb10(0x28, 500, 1), {}, 512, false);
  Send(bus, 0, TestUnitReady());
  EXPECT_EQ(SenseKey(*bus.RequestSense(kHost, 0, 0, 18).sense), (std::array<uint8_t, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace emulator::scsibus
