// Requests through hand-built carriers: data, autosense, short data, selection timeout, both
// response forms, scatter-gather chains, negotiation from the masks, idle commands and DMA
// faults.
#include "host.h"

namespace emulator::ultrawide {
namespace {

using testing::Host;

constexpr uint8_t kIn = 0x01, kOut = 0x03;
constexpr uint8_t kDisk = 2;

std::vector<uint8_t> Read10(uint32_t lba, uint16_t blocks) {
  return {0x28, 0, static_cast<uint8_t>(lba >> 24), static_cast<uint8_t>(lba >> 16), static_cast<uint8_t>(lba >> 8),
          static_cast<uint8_t>(lba), 0, static_cast<uint8_t>(blocks >> 8), static_cast<uint8_t>(blocks), 0};
}
std::vector<uint8_t> Write10(uint32_t lba, uint16_t blocks) {
  std::vector<uint8_t> c = Read10(lba, blocks);
  c[0] = 0x2A;
  return c;
}

struct Fixture {
  explicit Fixture(uint8_t type = 2, ChipOptions o = {}) : h([&] {
    o.chipType = type;
    return o;
  }()) {
    disk = scsibus::BlockDevice::Disk(1000);
    h.bus->Attach(kDisk, disk);
    h.Start(GenerateMicrocode(type));
    EXPECT_TRUE(h.chip->Running());
  }
  // Queues one request and takes its single response.
  Host::Response Run(const Host::Request& r) {
    h.Queue(r);
    const std::vector<Host::Response> got = h.Wait();
    EXPECT_EQ(got.size(), 1u);
    return got.empty() ? Host::Response{0, 0} : got[0];
  }
  Host h;
  std::shared_ptr<scsibus::BlockDevice> disk;
};

uint32_t Cookie(const Host::Request& r) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r.record)); }
uint32_t Residual(const Host::Request& r) { return Host::Get(r.record + 0x08); }

TEST(UltraWideRequests, GoodReadAnswersWithTheShortGoodFlag) {
  Fixture f;
  std::vector<uint8_t> block(512);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 3);
  f.disk->WriteBlocks(5, block);
  auto r = f.h.MakeRequest(kDisk, Read10(5, 1), 512, kIn);
  const Host::Response got = f.Run(r);
  EXPECT_EQ(got.cookie, Cookie(r));
  EXPECT_EQ(got.flags, kResponseDone | kResponseShortGood);
  EXPECT_EQ(r.record[0x18], 0);  // the short form leaves the record alone
  EXPECT_EQ(std::vector<uint8_t>(r.data, r.data + 512), block);
  EXPECT_FALSE(f.h.machine.LineRaised(11));  // acknowledged by the status read
  EXPECT_TRUE(f.h.chip->DmaFaults().empty());
}

TEST(UltraWideRequests, FullResponseFormWritesDoneAndStatuses) {
  ChipOptions o;
  o.fullResponses = true;
  Fixture f(1, o);
  auto r = f.h.MakeRequest(kDisk, Write10(7, 1), 512, kOut);
  for (int i = 0; i < 512; ++i) r.data[i] = static_cast<uint8_t>(0xA0 + i);
  const Host::Response got = f.Run(r);
  EXPECT_EQ(got.flags, kResponseDone);
  EXPECT_EQ(r.record[0x18], kDoneGood);
  EXPECT_EQ(r.record[0x19], 0);
  EXPECT_EQ(r.record[0x1A], 0);
  EXPECT_EQ(Residual(r), 0u);
  EXPECT_EQ(f.disk->ReadBlocks(7, 1), std::vector<uint8_t>(r.data, r.data + 512));
}

TEST(UltraWideRequests, CheckConditionWithAutosense) {
  Fixture f;
  scsibus::Fault fault;
  fault.kind = scsibus::FaultKind::CheckCondition;
  fault.sense = Sense::Triple(0x03, 0x11, 0x00);
  f.disk->AddFault(fault);
  auto r = f.h.MakeRequest(kDisk, Read10(0, 1), 512, kIn, 14);
  const Host::Response got = f.Run(r);
  EXPECT_EQ(got.flags, kResponseDone);
  EXPECT_EQ(r.record[0x18], kDoneError);
  EXPECT_EQ(r.record[0x19], scsibus::kCheckCondition);
  EXPECT_EQ(r.record[0x1A], 0);
  EXPECT_EQ(r.sense[2] & 0x0F, 0x03);
  EXPECT_EQ(r.sense[12], 0x11);
  EXPECT_EQ(r.sense[14], 0);  // cut at the sense length
  for (int i = 14; i < 32; ++i) EXPECT_EQ(r.sense[i], 0) << i;
}

TEST(UltraWideRequests, ShortDataLeavesAResidual) {
  Fixture f;
  scsibus::Fault fault;
  fault.kind = scsibus::FaultKind::ShortData;
  fault.length = 100;
  f.disk->AddFault(fault);
  auto r = f.h.MakeRequest(kDisk, Read10(0, 1), 512, kIn);
  const Host::Response got = f.Run(r);
  EXPECT_EQ(got.flags, kResponseDone);
  EXPECT_EQ(r.record[0x18], kDoneGood);
  EXPECT_EQ(Residual(r), 412u);
}

TEST(UltraWideRequests, HostStatusesOfFailedRequests) {
  struct Case {
    const char* what;
    uint8_t target;
    uint8_t cdbLength;
    uint8_t host;
  };
  const Case cases[] = {
      {"selection timeout", 4, 6, host::kSelectionTimeout},
      {"target past 15", 16, 6, host::kBadTarget},
      {"the adapter's own id", 7, 6, host::kBadTarget},
      {"CDB too long", kDisk, 13, host::kBadRequest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    auto r = f.h.MakeRequest(c.target, {0, 0, 0, 0, 0, 0}, 0, 0);
    r.record[0x16] = c.cdbLength;
    const Host::Response got = f.Run(r);
    EXPECT_EQ(got.flags, kResponseDone);
    EXPECT_EQ(r.record[0x18], kDoneError);
    EXPECT_EQ(r.record[0x1A], c.host);
  }
}

TEST(UltraWideRequests, HungTargetAndUnwritableSense) {
  Fixture f;
  scsibus::Fault never;
  never.kind = scsibus::FaultKind::NeverEnds;
  f.disk->AddFault(never);
  auto hung = f.h.MakeRequest(kDisk, Read10(0, 1), 512, kIn);
  f.Run(hung);
  EXPECT_EQ(hung.record[0x18], kDoneError);
  EXPECT_EQ(hung.record[0x1A], host::kBusReset);
  EXPECT_EQ(f.h.Ram(0xB6), 0);  // agreements lost with the reset

  scsibus::Fault check;
  check.kind = scsibus::FaultKind::CheckCondition;
  check.sense = Sense::Triple(0x05, 0x24, 0x00);
  f.disk->AddFault(check);
  auto r = f.h.MakeRequest(kDisk, Read10(0, 1), 512, kIn);
  Host::Put(r.record + 0x0C, 0xFFFF0000u);
  f.Run(r);
  EXPECT_EQ(r.record[0x19], scsibus::kCheckCondition);
  EXPECT_EQ(r.record[0x1A], host::kSenseDmaFailed);
}

TEST(UltraWideRequests, UnreadableRecordIsAFaultWithoutAnswer) {
  Fixture f;
  auto r = f.h.MakeRequest(kDisk, Read10(0, 1), 512, kIn);
  uint8_t* s = f.h.carriers + 16 * f.h.stopper;
  f.h.Queue(r);
  Host::Put(s + 8, 0xFFFF0000u);  // the stopper now points at no memory
  EXPECT_TRUE(f.h.Wait(10'000).empty());
  ASSERT_FALSE(f.h.chip->DmaFaults().empty());
  EXPECT_EQ(f.h.chip->DmaFaults()[0].physical, 0xFFFF0000u);
  EXPECT_FALSE(f.h.chip->DmaFaults()[0].write);
  // The queue goes on with the next request.
  auto next = f.h.MakeRequest(kDisk, Read10(1, 1), 512, kIn);
  EXPECT_EQ(f.Run(next).cookie, Cookie(next));
}

TEST(UltraWideRequests, TagsFollowTheTagMaskAndLimit) {
  struct Case {
    const char* what;
    uint16_t mask;
    uint8_t limit;
    bool tagged;
  };
  const Case cases[] = {
      {"mask and limit", 1u << kDisk, 4, true},
      {"no mask", 0, 4, false},
      {"limit zero", 1u << kDisk, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.h.SetRam(0xA0, c.mask);
    f.h.Out(reg::kRamAddress, 2, 0xD0 + kDisk);
    f.h.Out(reg::kRamData, 1, c.limit);
    f.Run(f.h.MakeRequest(kDisk, Read10(0, 1), 512, kIn));
    const std::vector<scsibus::CommandRecord> records = f.h.bus->Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().tag.has_value(), c.tagged);
  }
}

TEST(UltraWideRequests, ScatterGatherChainOfTwoBlocks) {
  Fixture f;
  constexpr int kSegments = 20, kBytes = 512;
  std::vector<uint8_t> all;
  for (int i = 0; i < kSegments; ++i) {
    std::vector<uint8_t> b(kBytes, static_cast<uint8_t>(i + 1));
    f.disk->WriteBlocks(i, b);
    all.insert(all.end(), b.begin(), b.end());
  }
  auto r = f.h.MakeRequest(kDisk, Read10(0, kSegments), kSegments * kBytes, kIn);
  auto* blocks = static_cast<uint8_t*>(f.h.machine.Allocate(256));
  std::vector<uint8_t*> pieces;
  for (int i = 0; i < kSegments; ++i) pieces.push_back(static_cast<uint8_t*>(f.h.machine.Allocate(kBytes)));
  for (int b = 0; b < 2; ++b) {
    uint8_t* blk = blocks + 128 * b;
    const int first = 15 * b, used = b == 0 ? 15 : kSegments - 15;
    blk[3] = static_cast<uint8_t>(used);
    Host::Put(blk + 4, b == 0 ? f.h.PhysOf(blocks + 128) : 0);
    for (int e = 0; e < used; ++e) {
      Host::Put(blk + 8 + 8 * e, f.h.PhysOf(pieces[first + e]));
      Host::Put(blk + 12 + 8 * e, kBytes);
    }
  }
  Host::Put(r.record + 0x28, f.h.PhysOf(blocks));
  EXPECT_EQ(f.Run(r).flags, kResponseDone | kResponseShortGood);
  std::vector<uint8_t> got;
  for (uint8_t* p : pieces) got.insert(got.end(), p, p + kBytes);
  EXPECT_EQ(got, all);
}

TEST(UltraWideRequests, SeveralRequestsComeBackInOneInterrupt) {
  Fixture f(3);  // the stopper doorbell
  auto a = f.h.MakeRequest(kDisk, Read10(0, 1), 512, kIn);
  auto b = f.h.MakeRequest(kDisk, Read10(1, 1), 512, kIn);
  f.h.Queue(a);
  f.h.Queue(b);
  f.h.machine.Advance(100'000);
  const std::vector<Host::Response> got = f.h.Wait();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].cookie, Cookie(a));
  EXPECT_EQ(got[1].cookie, Cookie(b));
}

TEST(UltraWideRequests, DmaToAMissingAddressIsAFault) {
  Fixture f;
  auto r = f.h.MakeRequest(kDisk, Read10(0, 1), 512, kIn);
  Host::Put(r.record + 0x04, 0xFFFF0000u);
  f.Run(r);
  EXPECT_EQ(r.record[0x18], kDoneError);
  EXPECT_EQ(r.record[0x1A], host::kBadRequest);
  ASSERT_FALSE(f.h.chip->DmaFaults().empty());
  EXPECT_EQ(f.h.chip->DmaFaults()[0].physical, 0xFFFF0000u);
  EXPECT_TRUE(f.h.chip->DmaFaults()[0].write);
}

TEST(UltraWideRequests, NegotiationFollowsTheMasks) {
  Fixture f(2);
  f.disk->settings().inquiry.flags7 |= scsibus::kInquiryWide16;
  const uint8_t id = f.h.chip->ScsiId();
  auto tur = [&] { return f.h.MakeRequest(kDisk, {0, 0, 0, 0, 0, 0}, 0, 0); };
  f.Run(tur());
  EXPECT_EQ(f.h.bus->AgreementOf(id, kDisk), scsibus::Agreement{});  // no masks: asynchronous, narrow
  const uint16_t bit = 1u << kDisk;
  f.h.SetRam(0x9C, bit);
  f.h.SetRam(0x9E, bit);
  f.h.SetRam(0x90, 0x0300);  // speed code 3 for target 2
  f.Run(tur());
  EXPECT_EQ(f.h.bus->AgreementOf(id, kDisk), scsibus::Agreement{});  // already settled: no new negotiation
  f.h.SetRam(0xB6, 0);
  f.h.SetRam(0x124, 0);
  f.Run(tur());
  const scsibus::Agreement a = f.h.bus->AgreementOf(id, kDisk);
  EXPECT_EQ(a.width, 1);
  EXPECT_EQ(a.period, 0x0C);
  EXPECT_NE(a.offset, 0);
  EXPECT_EQ(f.h.Ram(0xB6) & bit, bit);
  // Wide off again, renegotiated narrow.
  f.h.SetRam(0x9C, 0);
  f.h.SetRam(0xB6, 0);
  f.h.SetRam(0x124, 0);
  f.Run(tur());
  EXPECT_EQ(f.h.bus->AgreementOf(id, kDisk).width, 0);
}

TEST(UltraWideRequests, WideMaskPlaceAndDoubleTransition) {
  struct Case {
    const char* what;
    uint8_t type;
    uint16_t version;
    uint16_t wideAddress;
    bool dt;
  };
  const Case cases[] = {
      {"type 1, version 3.1", 1, 0x3100, 0x120, false},
      {"type 1, version 2.8", 1, 0x2800, 0x120, false},
      {"type 1, version 3.2", 1, 0x3200, 0x9C, false},
      {"type 2, version 3.1", 2, 0x3100, 0x9C, false},
      {"type 3 with DT", 3, 0x3400, 0x9C, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChipOptions o;
    o.chipType = c.type;
    Host h(o);
    auto disk = scsibus::BlockDevice::Disk(10);
    disk->settings().inquiry.flags7 |= scsibus::kInquiryWide16;
    disk->settings().inquiry.byte56 = scsibus::kInquiryClockingDt;
    disk->settings().limits.minPeriod = 0x09;
    h.bus->Attach(kDisk, disk);
    h.Start(GenerateMicrocode(c.type, c.version));
    ASSERT_TRUE(h.chip->Running());
    const uint16_t bit = 1u << kDisk;
    h.SetRam(c.wideAddress, bit);
    h.SetRam(0x9E, bit);
    h.SetRam(0x90, 0x0500);
    if (c.dt) h.SetRam(0x17A, bit);
    auto r = h.MakeRequest(kDisk, {0, 0, 0, 0, 0, 0}, 0, 0);
    h.Queue(r);
    ASSERT_EQ(h.Wait().size(), 1u);
    const scsibus::Agreement a = h.bus->AgreementOf(h.chip->ScsiId(), kDisk);
    EXPECT_EQ(a.width, 1);
    EXPECT_EQ(a.dt, c.dt);
    EXPECT_EQ(a.period, c.dt ? 0x09 : 0x0A);
  }
}

TEST(UltraWideRequests, IdleCommands) {
  Fixture f;
  auto idle = [&](uint16_t code, uint32_t parameter, uint64_t waitUs = 1000) {
    f.h.PostIdle(code, parameter);
    EXPECT_EQ(f.h.Ram(0xA4), 0);  // answered after a delay
    f.h.machine.Advance(waitUs);
    return f.h.Ram(0xA4);
  };
  EXPECT_EQ(idle(idle::kResetTarget, kDisk), 1);
  EXPECT_EQ(idle(idle::kResetTarget, 9), 2);  // nobody there
  EXPECT_EQ(idle(idle::kBusResetBegin, 0), 1);
  EXPECT_EQ(idle(idle::kBusResetEnd, 0), 1);
  EXPECT_EQ(idle(idle::kAbort, 0x12345678), 2);  // no such request
  f.h.chip->faults().idleSilent = true;
  EXPECT_EQ(idle(idle::kBusResetBegin, 0, 200'000), 0);
}

TEST(UltraWideRequests, AbortOfAQueuedRequest) {
  Fixture f;
  auto a = f.h.MakeRequest(kDisk, Read10(0, 1), 512, kIn);
  auto b = f.h.MakeRequest(kDisk, Read10(1, 1), 512, kIn);
  f.h.Queue(a);
  f.h.Queue(b);
  // Abort b while a is still on the bus.
  f.h.PostIdle(idle::kAbort, Cookie(b));
  f.h.machine.Advance(f.h.chip->options().idleUs);
  EXPECT_EQ(f.h.Ram(0xA4), 1);
  f.h.machine.Advance(100'000);
  const std::vector<Host::Response> got = f.h.Wait();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].flags, kResponseDone | kResponseShortGood);
  EXPECT_EQ(got[1].flags, kResponseDone);
  EXPECT_EQ(b.record[0x18], kDoneAborted);
}

}  // namespace
}  // namespace emulator::ultrawide

namespace emulator::ultrawide {
namespace {

// An idle command that arrives while a request is on the bus decides its answer.
TEST(UltraWideRequests, IdleCommandsOnTheRequestInFlight) {
  struct Case {
    const char* what;
    uint16_t code;
    bool byCookie;
    uint8_t done;
    uint8_t host;
  };
  const Case cases[] = {
      {"abort", idle::kAbort, true, kDoneAborted, host::kNone},
      {"bus reset", idle::kBusResetBegin, false, kDoneError, host::kBusReset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChipOptions o;
    o.idleUs = 1;
    Fixture f(2, o);
    f.disk->settings().latencyNs = 5'000'000;
    auto r = f.h.MakeRequest(kDisk, Read10(0, 1), 512, kIn);
    f.h.Queue(r);
    f.h.machine.Advance(o.fetchUs + 1);  // fetched and on the bus
    ASSERT_EQ(f.h.chip->RequestsRun(), 1u);
    f.h.PostIdle(c.code, c.byCookie ? Cookie(r) : 0);
    f.h.machine.Advance(2);
    EXPECT_EQ(f.h.Ram(0xA4), 1);
    const std::vector<Host::Response> got = f.h.Wait();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].flags, kResponseDone);
    EXPECT_EQ(r.record[0x18], c.done);
    EXPECT_EQ(r.record[0x1A], c.host);
  }
}

}  // namespace
}  // namespace emulator::ultrawide

namespace emulator::ultrawide {
namespace {

// Faults of the target that end in a host status of the chip.
TEST(UltraWideRequests, TargetFaultsAsHostStatuses) {
  struct Case {
    const char* what;
    std::vector<scsibus::Fault> faults;
    uint8_t scsiStatus;
    uint8_t host;
  };
  scsibus::Fault overrun;
  overrun.kind = scsibus::FaultKind::Overrun;
  overrun.length = 16;
  scsibus::Fault check;
  check.kind = scsibus::FaultKind::CheckCondition;
  check.sense = Sense::Triple(0x03, 0x11, 0x00);
  scsibus::Fault noSense;  // the REQUEST SENSE selection goes unanswered
  noSense.kind = scsibus::FaultKind::NoSelection;
  noSense.skip = 1;
  scsibus::Fault parity;
  parity.kind = scsibus::FaultKind::ParityError;
  const Case cases[] = {
      {"target has more data", {overrun}, scsibus::kGood, host::kDataOverrun},
      {"autosense gets nothing", {check, noSense}, scsibus::kCheckCondition, host::kSenseFailed},
      {"parity error", {parity}, scsibus::kGood, host::kParity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    for (const scsibus::Fault& x : c.faults) f.disk->AddFault(x);
    auto r = f.h.MakeRequest(kDisk, Read10(0, 1), 512, kIn);
    EXPECT_EQ(f.Run(r).flags, kResponseDone);
    EXPECT_EQ(r.record[0x18], kDoneError);
    EXPECT_EQ(r.record[0x19], c.scsiStatus);
    EXPECT_EQ(r.record[0x1A], c.host);
  }
}

}  // namespace
}  // namespace emulator::ultrawide
