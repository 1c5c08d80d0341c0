// Transfer agreements settled by messages, one table of negotiations with the agreement read
// back, and the data phase timed by the agreement in force.
#include "helpers.h"

namespace emulator::scsibus {
namespace {

using namespace testing;
using Bytes = std::vector<uint8_t>;

struct Case {
  const char* name;
  uint8_t flags7;
  uint8_t byte56;
  TransferLimits limits;
  Bytes opening;  // what the target sends at selection
  std::vector<std::pair<Bytes, Bytes>> exchanges;  // message-out and the target's answer
  Agreement agreement;
};

TransferLimits Limits(uint8_t minPeriod, uint8_t maxOffset, bool own = false, bool opens = false) {
  TransferLimits l;
  l.minPeriod = minPeriod;
  l.maxOffset = maxOffset;
  l.answersWithOwnLimits = own;
  l.opensNegotiation = opens;
  return l;
}

const Bytes kReject = {msg::kMessageReject};

TEST(Negotiation, Table) {
  using msg::Ppr;
  using msg::Sdtr;
  using msg::Wdtr;
  const uint8_t sync = kInquirySync;
  const uint8_t wide = kInquirySync | kInquiryWide16;
  const std::vector<Case> cases = {
      {"SDTR accepted as offered", sync, 0, Limits(0x0C, 15), {}, {{Sdtr(0x19, 8), Sdtr(0x19, 8)}},
       {0, 0x19, 8, false}},
      {"SDTR answered with the target's limits", sync, 0, Limits(0x0C, 15), {}, {{Sdtr(0x0A, 31), Sdtr(0x0C, 15)}},
       {0, 0x0C, 15, false}},
      {"SDTR for asynchronous transfers", sync, 0, Limits(0x0C, 15), {}, {{Sdtr(0x19, 0), Sdtr(0x19, 0)}}, {}},
      {"SDTR answered with a larger offset and a shorter period than offered", sync, 0, Limits(0x0A, 20, true), {},
       {{Sdtr(0x19, 8), Sdtr(0x0A, 20)}}, {0, 0x0A, 20, false}},
      {"initiator answers a counter-offer with its own SDTR", sync, 0, Limits(0x0A, 20, true), {},
       {{Sdtr(0x19, 8), Sdtr(0x0A, 20)}, {Sdtr(0x19, 15), {}}}, {0, 0x19, 15, false}},
      {"SDTR rejected by a target without synchronous transfers", 0, 0, Limits(0x0C, 15), {},
       {{Sdtr(0x19, 8), kReject}}, {}},
      {"initiator rejects the target's answer", sync, 0, Limits(0x0C, 15), {},
       {{Sdtr(0x0A, 31), Sdtr(0x0C, 15)}, {kReject, {}}}, {}},
      {"target opens with SDTR, initiator answers within its limits", sync, 0, Limits(0x0C, 15, false, true),
       Sdtr(0x0C, 15), {{Sdtr(0x19, 8), {}}}, {0, 0x19, 8, false}},
      {"target opens with offset 20, initiator cuts it to 15", sync, 0, Limits(0x0C, 20, false, true), Sdtr(0x0C, 20),
       {{Sdtr(0x0C, 15), {}}}, {0, 0x0C, 15, false}},
      {"target opens, initiator answers faster than the target runs", sync, 0, Limits(0x0C, 15, false, true),
       Sdtr(0x0C, 15), {{Sdtr(0x0A, 8), kReject}}, {}},
      {"target opens, initiator rejects", sync, 0, Limits(0x0C, 15, false, true), Sdtr(0x0C, 15), {{kReject, {}}}, {}},
      {"WDTR accepted", wide, 0, Limits(0x0C, 15), {}, {{Wdtr(1), Wdtr(1)}}, {1, 0, 0, false}},
      {"WDTR for 32 bits answered with 16", wide, 0, Limits(0x0C, 15), {}, {{Wdtr(2), Wdtr(1)}}, {1, 0, 0, false}},
      {"WDTR rejected by a narrow target", sync, 0, Limits(0x0C, 15), {}, {{Wdtr(1), kReject}}, {}},
      {"WDTR then SDTR", wide, 0, Limits(0x0A, 15), {}, {{Wdtr(1), Wdtr(1)}, {Sdtr(0x0A, 15), Sdtr(0x0A, 15)}},
       {1, 0x0A, 15, false}},
      {"SDTR then WDTR leaves the transfers asynchronous", wide, 0, Limits(0x0A, 15), {},
       {{Sdtr(0x0A, 15), Sdtr(0x0A, 15)}, {Wdtr(1), Wdtr(1)}}, {1, 0, 0, false}},
      {"target opens with WDTR, then SDTR", wide, 0, Limits(0x0C, 15, false, true), Wdtr(1),
       {{Wdtr(0), Sdtr(0x0C, 15)}, {Sdtr(0x0C, 15), {}}}, {0, 0x0C, 15, false}},
      {"PPR with DT accepted", wide, kInquiryClockingDt, Limits(0x09, 31), {},
       {{Ppr(0x09, 31, 1, msg::kPprDt), Ppr(0x09, 31, 1, msg::kPprDt)}}, {1, 0x09, 31, true}},
      {"PPR answered with the target's limits", wide, kInquiryClockingDt, Limits(0x0A, 15), {},
       {{Ppr(0x09, 62, 1, msg::kPprDt), Ppr(0x0A, 15, 1, msg::kPprDt)}}, {1, 0x0A, 15, true}},
      {"PPR asking DT on a narrow bus gets single transition", wide, kInquiryClockingDt, Limits(0x09, 15), {},
       {{Ppr(0x09, 15, 0, msg::kPprDt), Ppr(0x0A, 15, 0, 0)}}, {0, 0x0A, 15, false}},
      {"PPR rejected by a target without DT clocking", wide, 0, Limits(0x09, 15), {},
       {{Ppr(0x09, 15, 1, msg::kPprDt), kReject}}, {}},
      {"initiator rejects a PPR answer", wide, kInquiryClockingDt, Limits(0x0A, 15), {},
       {{Ppr(0x09, 62, 1, msg::kPprDt), Ppr(0x0A, 15, 1, msg::kPprDt)}, {kReject, {}}}, {}},
      {"an unknown extended message is rejected", wide, 0, Limits(0x0C, 15), {}, {{{0x01, 2, 0x7F, 0}, kReject}}, {}},
      {"a truncated SDTR is rejected", sync, 0, Limits(0x0C, 15), {}, {{{0x01, 3, 0x01, 0x19}, kReject}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bus bus;
    auto disk = BlockDevice::Disk(16);
    disk->settings().inquiry.flags7 = c.flags7;
    disk->settings().inquiry.byte56 = c.byte56;
    disk->settings().limits = c.limits;
    bus.Attach(3, disk);
    Step select = bus.Select(At(3));
    ASSERT_EQ(select.outcome, StepOutcome::Done);
    EXPECT_EQ(select.messageIn, c.opening);
    for (const auto& [out, in] : c.exchanges) {
      Step s = bus.MessageOut(out);
      ASSERT_EQ(s.outcome, StepOutcome::Done);
      EXPECT_EQ(s.messageIn, in);
      EXPECT_EQ(s.ns, (out.size() + in.size()) * bus.timing().asyncTransferNs);
    }
    EXPECT_EQ(bus.AgreementOf(kHost, 3), c.agreement);
    // The agreement holds for the command that follows, and its record shows it.
    ASSERT_EQ(bus.Command(TestUnitReady()).outcome, StepOutcome::Done);
    ASSERT_EQ(bus.Status().status, kGood);
    EXPECT_EQ(bus.Records().back().agreement, c.agreement);
    EXPECT_EQ(bus.AgreementOf(kHost, 3), c.agreement);
    // Other initiators keep their own agreements.
    EXPECT_EQ(bus.AgreementOf(6, 3), Agreement{});
  }
}

TEST(Negotiation, TargetOpensOnlyOnceAndNotAfterTheInitiatorNegotiated) {
  Bus bus;
  auto disk = BlockDevice::Disk(16);
  disk->settings().limits = Limits(0x0C, 15, false, true);
  bus.Attach(0, disk);
  // The initiator lets the opening go unanswered: nothing is agreed, and it is not sent again.
  EXPECT_EQ(bus.Select(At(0)).messageIn, msg::Sdtr(0x0C, 15));
  ASSERT_EQ(bus.Command(TestUnitReady()).outcome, StepOutcome::Done);
  bus.Status();
  EXPECT_EQ(bus.AgreementOf(kHost, 0), Agreement{});
  EXPECT_TRUE(bus.Select(At(0)).messageIn.empty());
  bus.Command(TestUnitReady());
  bus.Status();
  // Another initiator gets its own opening; after a reset the target opens again.
  EXPECT_EQ(bus.Select(At(0, 6)).messageIn, msg::Sdtr(0x0C, 15));
  bus.Command(TestUnitReady());
  bus.Status();
  bus.ResetBus();
  EXPECT_EQ(bus.Select(At(0)).messageIn, msg::Sdtr(0x0C, 15));
}

TEST(Negotiation, AgreementLostOnResetsAndDataTimedByIt) {
  Bus bus;
  auto disk = BlockDevice::Disk(64);
  disk->settings().inquiry.flags7 = kInquirySync | kInquiryWide16;
  disk->settings().limits = Limits(0x0A, 31);
  disk->settings().latencyNs = 0;
  bus.Attach(1, disk);
  auto readTime = [&] {
    bus.Select(At(1));
    bus.Command(Cdb10(0x28, 0, 2));
    std::vector<uint8_t> buffer(1024);
    Step data = bus.DataIn(buffer);
    EXPECT_EQ(data.moved, 1024u);
    bus.Status();
    return data.ns;
  };
  auto negotiate = [&] {
    bus.Select(At(1));
    bus.MessageOut(msg::Wdtr(1));
    bus.MessageOut(msg::Sdtr(0x0A, 31));
    bus.Command(TestUnitReady());
    bus.Status();
  };
  // Asynchronous, 8 bits: one transfer per byte.
  EXPECT_EQ(readTime(), 1024 * bus.timing().asyncTransferNs);
  negotiate();
  EXPECT_EQ(bus.AgreementOf(kHost, 1), (Agreement{1, 0x0A, 31, false}));
  // 16 bits at 25 ns: 512 transfers.
  EXPECT_EQ(readTime(), 512u * 25);

  // A bus reset loses it, and leaves a unit attention.
  EXPECT_EQ(bus.ResetBus(), bus.timing().busResetNs);
  EXPECT_EQ(bus.AgreementOf(kHost, 1), Agreement{});
  Result ua = Send(bus, 1, TestUnitReady());
  ASSERT_EQ(ua.ex.status, kCheckCondition);
  EXPECT_EQ(SenseKey(*ua.ex.sense), (std::array<uint8_t, 3>{0x06, 0x29, 0x02}));
  EXPECT_EQ(Send(bus, 1, TestUnitReady()).ex.status, kGood);

  // BUS DEVICE RESET: the same, for that target only.
  negotiate();
  auto other = BlockDevice::Disk(8);
  bus.Attach(2, other);
  ASSERT_EQ(bus.Select(At(1)).outcome, StepOutcome::Done);
  Step reset = bus.MessageOut(Bytes{msg::kBusDeviceReset});
  EXPECT_EQ(reset.next, BusPhase::BusFree);
  EXPECT_EQ(bus.phase(), BusPhase::BusFree);
  EXPECT_EQ(bus.AgreementOf(kHost, 1), Agreement{});
  Result bdr = Send(bus, 1, TestUnitReady());
  ASSERT_EQ(bdr.ex.status, kCheckCondition);
  EXPECT_EQ(SenseKey(*bdr.ex.sense), (std::array<uint8_t, 3>{0x06, 0x29, 0x03}));
  EXPECT_EQ(Send(bus, 2, TestUnitReady()).ex.status, kGood);
}

}  // namespace
}  // namespace emulator::scsibus
