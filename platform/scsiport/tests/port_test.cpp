// The port driver with the test miniport and its chip: discovery per interface type, requests,
// BUSY, completion matching, time-outs and reset, shared interrupt lines, stalls, and the faults
// a miniport can commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "scsiport/port.h"
#include "test_chip.h"
#include "win32/modules.h"

namespace scsiport {
namespace {

using testing::TestChip;

constexpr const char* kMiniport = "TestPort.mpd";
constexpr uint16_t kVendor = 0x1A2B;

std::vector<FaultKind> Kinds(const std::vector<Fault>& faults) {
  std::vector<FaultKind> out;
  for (const Fault& f : faults) out.push_back(f.kind);
  return out;
}

// Names parameterised cases by their name field.
struct CaseName {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    return info.param.name;
  }
};

class PortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeFaults();
    win32::SetModuleSearchPath({PELMO_SCSIPORT_TEST_MODULE_DIR});
    module_ = LoadLibraryA(kMiniport);
    ASSERT_NE(module_, nullptr);
    set_ = win32::ProcAs<void (*)(const char*, ULONG)>(GetProcAddress(module_, "TestMiniportSet"));
    get_ = win32::ProcAs<ULONG (*)(const char*)>(GetProcAddress(module_, "TestMiniportGet"));
    ASSERT_NE(set_, nullptr);
    ASSERT_NE(get_, nullptr);
    set_("reset", 0);
  }

  void TearDown() override {
    port_.reset();
    chips_.clear();
    for (const Fault& f : TakeFaults()) ADD_FAILURE() << "fault: " << f.text;
    if (module_) FreeLibrary(module_);
    win32::SetModuleSearchPath({});
  }

  TestChip& Chip(uint16_t base, unsigned line) {
    chips_.push_back(std::make_unique<TestChip>(machine_, base, line));
    return *chips_.back();
  }
  TestChip& PciChip(uint8_t bus, uint8_t device, uint8_t function, uint16_t base, uint8_t line,
                    uint16_t deviceId = 0x0001) {
    machine_.AddPciFunction(bus, device, function, kVendor, deviceId, base | 1u, line);
    return Chip(base, line);
  }
  ULONG Load() {
    port_ = std::make_unique<PortDriver>(machine_, options_);
    return port_->Load(kMiniport);
  }
  // Completions the host saw for the SRB since the mark (SRB addresses are reused once freed).
  size_t CompletionsSince(size_t mark, const SCSI_REQUEST_BLOCK* srb) const {
    size_t n = 0;
    for (size_t i = mark; i < port_->completions().size(); ++i) n += port_->completions()[i].srb == srb;
    return n;
  }
  // One PCI adapter with its chip on line 11; the chip's record of the discovery is cleared.
  TestChip& OneAdapter() {
    TestChip& chip = PciChip(0, 4, 0, 0xE000, 11);
    EXPECT_EQ(Load(), STATUS_SUCCESS);
    EXPECT_EQ(port_->AdapterCount(), 1u);
    chip.seen.clear();
    return chip;
  }
  // An INQUIRY-like read of n bytes to the target.
  SCSI_REQUEST_BLOCK* Read(UCHAR target, ULONG n, UCHAR opcode = SCSIOP_READ, size_t adapter = 0) {
    return port_->NewScsiSrb(adapter, target, 0, {opcode, 0, 0, 0, 0, 0, 0, 0, 0, 0}, n);
  }

  Machine machine_;
  PortOptions options_;
  std::vector<std::unique_ptr<TestChip>> chips_;
  std::unique_ptr<PortDriver> port_;
  HMODULE module_ = nullptr;
  void (*set_)(const char*, ULONG) = nullptr;
  ULONG (*get_)(const char*) = nullptr;
};

// ---------------------------------------------------------------- discovery

TEST_F(PortTest, PciDiscoveryMatchesHexPrefixesOnEveryBusDeviceAndFunction) {
  TestChip& first = PciChip(0, 4, 0, 0xE000, 11);
  PciChip(1, 7, 2, 0xE100, 10);
  machine_.AddPciFunction(0, 5, 0, kVendor, 0x1001, 0xE201, 9);  // device id does not begin with 0
  machine_.AddPciFunction(0, 6, 0, 0x1A2C, 0x0001, 0xE301, 9);   // other vendor
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  EXPECT_EQ(get_("findCalls"), 2u) << "one call per matching function";
  ASSERT_EQ(port_->AdapterCount(), 2u);
  const Adapter& a = port_->adapter(0);
  EXPECT_TRUE(a.started);
  EXPECT_EQ(a.config.AdapterInterfaceType, PCIBus);
  EXPECT_EQ(a.config.SystemIoBusNumber, 0u);
  EXPECT_EQ(a.config.SlotNumber, 4u);
  EXPECT_EQ(a.config.BusInterruptLevel, 11u);
  EXPECT_EQ(a.config.DmaChannel, 0xFFFFFFFFu);
  EXPECT_EQ(a.ranges[0].RangeStart.LowPart, 0xE000u);
  EXPECT_FALSE(a.ranges[0].RangeInMemory);
  const Adapter& b = port_->adapter(1);
  EXPECT_EQ(b.config.SystemIoBusNumber, 1u);
  EXPECT_EQ(b.config.SlotNumber, 7u | 2u << 5);
  EXPECT_EQ(b.config.BusInterruptLevel, 10u);

  // INQUIRY to LUN 0 of targets 0-6 (7 is the adapter's own id); target 0 answered.
  std::vector<unsigned> targets;
  for (const auto& s : first.seen) {
    EXPECT_EQ(s.opcode, SCSIOP_INQUIRY);
    EXPECT_EQ(s.lun, 0);
    targets.push_back(s.target);
  }
  EXPECT_EQ(targets, (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(a.inquiry[0].size(), 36u);
  EXPECT_EQ(a.inquiry[0][0], 0x06);
  EXPECT_EQ(std::string(a.inquiry[0].begin() + 8, a.inquiry[0].begin() + 16), "PLEXARIS");
  EXPECT_TRUE(a.inquiry[1].empty());
}

TEST_F(PortTest, NoAdapterGivesAnErrorStatus) {
  machine_.AddPciFunction(0, 5, 0, kVendor, 0x1001, 0xE201, 9);
  EXPECT_EQ(Load(), STATUS_NO_SUCH_DEVICE);
  EXPECT_EQ(port_->AdapterCount(), 0u);
  EXPECT_EQ(get_("findCalls"), 0u);
}

struct PlaceCase {
  const char* name;
  ULONG interfaces;
  bool again;
  std::vector<uint32_t> expectedBases;
  unsigned expectedCalls;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlaceTest : public PortTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceTest, IsaAndEisaCallsRepeatAtOnePlaceWhileAgain) {
  const PlaceCase& c = GetParam();
  // ISA: two configured adapters, a chip only at the first (and its second channel).
  machine_.AddIsaAdapter({0x300, 0x20, 10, 5});
  machine_.AddIsaAdapter({0x340, 0x20, 11, SP_UNINITIALIZED_VALUE});
  Chip(0x300, 10);
  Chip(0x310, 10);
  // EISA: slot 2 holds the board, slot 4 another product.
  machine_.AddEisaSlot(2, 0x0100AB1A);
  machine_.AddEisaSlot(4, 0x01745004);
  Chip(0x2C00, 12);
  Chip(0x2C10, 12);
  set_("interfaces", c.interfaces);
  set_("again", c.again);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  EXPECT_EQ(get_("findCalls"), c.expectedCalls);
  std::vector<uint32_t> bases;
  for (size_t i = 0; i < port_->AdapterCount(); ++i) {
    const Adapter& a = port_->adapter(i);
    EXPECT_TRUE(a.started);
    bases.push_back(a.ranges[0].RangeStart.LowPart);
    if (a.interfaceType == Isa) {
      EXPECT_EQ(a.config.BusInterruptLevel, 10u);
      EXPECT_EQ(a.config.DmaChannel, 5u);
      EXPECT_EQ(a.config.InterruptMode, Latched);
    } else {
      EXPECT_EQ(a.interfaceType, Eisa);
      EXPECT_EQ(a.config.SlotNumber, 2u);
    }
  }
  EXPECT_EQ(bases, c.expectedBases);
}

INSTANTIATE_TEST_SUITE_P(
    Places, PlaceTest,
    ::testing::Values(PlaceCase{"IsaOnce", 1, false, {0x300}, 2},
                      PlaceCase{"IsaAgain", 1, true, {0x300, 0x310}, 4},
                      PlaceCase{"EisaOnce", 2, false, {0x2C00}, 2},
                      PlaceCase{"EisaAgain", 2, true, {0x2C00, 0x2C10}, 3}),
    CaseName());

TEST_F(PortTest, IsaAdapterDmaStaysBelow16MB) {
  machine_.AddIsaAdapter({0x300, 0x20, 10, 5});
  Chip(0x300, 10);
  set_("interfaces", 1);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  ASSERT_FALSE(port_->adapter(0).config.Dma32BitAddresses);
  SCSI_REQUEST_BLOCK* srb = Read(0, 0x1000);
  machine_.MapContiguous(srb->DataBuffer, 0x1000, 0x01000000);
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_INVALID_REQUEST);
  EXPECT_EQ(Kinds(TakeFaults()), std::vector<FaultKind>{FaultKind::BadTranslation});
}

// An entry point inside the test that registers a record the port library must refuse.
enum class BadRecord { Size32Bit, NoCallbacks, OtherDriverObject };
BadRecord gBadRecord;

ULONG BadRecordEntry(PVOID driverObject, PVOID argument2) {
  HW_INITIALIZATION_DATA hw{};
  hw.HwInitializationDataSize = sizeof hw;
  hw.AdapterInterfaceType = PCIBus;
  hw.HwFindAdapter = [](PVOID, PVOID, PVOID, PCHAR, PPORT_CONFIGURATION_INFORMATION, PBOOLEAN) -> ULONG {
    return SP_RETURN_NOT_FOUND;
  };
  hw.HwInitialize = [](PVOID) -> BOOLEAN { return TRUE; };
  hw.HwStartIo = [](PVOID, PSCSI_REQUEST_BLOCK) -> BOOLEAN { return TRUE; };
  switch (gBadRecord) {
    case BadRecord::Size32Bit:
      hw.HwInitializationDataSize = 76;
      break;
    case BadRecord::NoCallbacks:
      hw.HwStartIo = nullptr;
      break;
    case BadRecord::OtherDriverObject:
      driverObject = &hw;
      break;
  }
  return ScsiPortInitialize(driverObject, argument2, &hw, nullptr);
}

TEST_F(PortTest, InitializeRefusesABadRegistration) {
  machine_.AddPciFunction(0, 4, 0, kVendor, 0x0001, 0xE001, 11);
  port_ = std::make_unique<PortDriver>(machine_, options_);
  const std::pair<BadRecord, ULONG> cases[] = {{BadRecord::Size32Bit, STATUS_REVISION_MISMATCH},
                                               {BadRecord::NoCallbacks, STATUS_INVALID_PARAMETER},
                                               {BadRecord::OtherDriverObject, STATUS_INVALID_PARAMETER}};
  for (const auto& [record, status] : cases) {
    gBadRecord = record;
    EXPECT_EQ(port_->Run(BadRecordEntry), status) << static_cast<int>(record);
  }
  EXPECT_EQ(port_->AdapterCount(), 0u);
  // Outside DriverEntry there is no driver to register.
  HW_INITIALIZATION_DATA hw{};
  hw.HwInitializationDataSize = sizeof hw;
  EXPECT_EQ(ScsiPortInitialize(nullptr, nullptr, &hw, nullptr), STATUS_INVALID_PARAMETER);
  EXPECT_EQ(Kinds(TakeFaults()), std::vector<FaultKind>{FaultKind::BadCall});
}

TEST_F(PortTest, CommonBufferIsContiguousUnlessTheTestBreaksIt) {
  PciChip(0, 4, 0, 0xE000, 11);
  std::vector<std::pair<uint32_t, uint32_t>> given;
  options_.onUncachedExtension = [this, &given](void* block, size_t bytes) {
    uint32_t physical, run;
    ASSERT_TRUE(machine_.Translate(block, bytes, &physical, &run));
    given.emplace_back(physical, run);
    EXPECT_EQ(physical % kPageSize, 0u) << "a common buffer starts on a page";
    machine_.MapPages(block, {0x800000, 0x900000});
  };
  EXPECT_EQ(Load(), STATUS_NO_SUCH_DEVICE) << "the miniport refuses a broken common buffer";
  ASSERT_EQ(given.size(), 1u);
  EXPECT_EQ(given[0].second, 0x1100u) << "contiguous as given";
  EXPECT_EQ(port_->AdapterCount(), 0u);
}

// ---------------------------------------------------------------- translation and limits

TEST_F(PortTest, TranslationFollowsBreaksAndDeviceDmaUsesTheSameMap) {
  TestChip& chip = OneAdapter();
  SCSI_REQUEST_BLOCK* srb = Read(0, 0);
  auto* buffer = static_cast<uint8_t*>(machine_.Allocate(0x3000, BlockKind::Buffer, nullptr, 16, 0x800));
  machine_.MapPages(buffer, {0x200000, 0x201000, 0x500000, 0x000000});
  srb->DataBuffer = buffer;
  srb->DataTransferLength = 0x3000;
  srb->SrbFlags = SRB_FLAGS_DATA_IN;
  ASSERT_EQ(port_->Execute(0, srb), SRB_STATUS_SUCCESS);
  ASSERT_EQ(chip.seen.size(), 1u);
  using Segments = std::vector<std::pair<uint32_t, uint32_t>>;
  EXPECT_EQ(chip.seen[0].segments, (Segments{{0x200800, 0x1800}, {0x500000, 0x1000}, {0x000000, 0x800}}));
  for (uint32_t i = 0; i < 0x3000; ++i) ASSERT_EQ(buffer[i], static_cast<uint8_t>(i)) << "byte " << i;
}

struct LimitCase {
  const char* name;
  ULONG breaks, maxTransfer, alignment;
  size_t offsetInPage;
  bool letOnePast;
  bool reachesMiniport;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class LimitTest : public PortTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, SrbsRespectBreaksLengthAndAlignment) {
  const LimitCase& c = GetParam();
  set_("breaks", c.breaks);
  set_("maxTransfer", c.maxTransfer);
  set_("alignment", c.alignment);
  OneAdapter();
  options_.letOnePast = c.letOnePast;
  port_->options().letOnePast = c.letOnePast;
  SCSI_REQUEST_BLOCK* srb = Read(0, 0);
  // Three physical runs: two breaks.
  auto* buffer = static_cast<uint8_t*>(machine_.Allocate(0x2000, BlockKind::Buffer, nullptr, 1, c.offsetInPage));
  machine_.MapPages(buffer, {0x300000, 0x400000, 0x600000});
  srb->DataBuffer = buffer;
  srb->DataTransferLength = 0x2000;
  srb->SrbFlags = SRB_FLAGS_DATA_IN;
  size_t starts = port_->startCount();
  UCHAR status = port_->Execute(0, srb);
  EXPECT_EQ(port_->startCount() - starts, c.reachesMiniport ? 1u : 0u);
  EXPECT_EQ(status, c.reachesMiniport ? SRB_STATUS_SUCCESS : SRB_STATUS_INVALID_REQUEST);
  EXPECT_FALSE(port_->options().letOnePast) << "the switch lets one SRB past, then closes";
}

INSTANTIATE_TEST_SUITE_P(
    Limits, LimitTest,
    ::testing::Values(LimitCase{"WithinLimits", 2, 0x10000, 3, 0x800, false, true},
                      LimitCase{"TooManyBreaks", 1, 0x10000, 3, 0x800, false, false},
                      LimitCase{"TooLong", 2, 0x1000, 3, 0x800, false, false},
                      LimitCase{"Misaligned", 2, 0x10000, 3, 0x801, false, false},
                      LimitCase{"LetOnePast", 1, 0x10000, 3, 0x800, true, true}),
    CaseName());

struct ScopeCase {
  const char* name;
  const char* knob;
};
void PrintTo(const ScopeCase& c, std::ostream* os) { *os << c.name; }

class ScopeTest : public PortTest, public ::testing::WithParamInterface<ScopeCase> {};

TEST_P(ScopeTest, TranslationOutsideItsScopeIsAFault) {
  OneAdapter();
  set_(GetParam().knob, 1);
  SCSI_REQUEST_BLOCK* srb = Read(0, 0x200);
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_INVALID_REQUEST);
  EXPECT_EQ(Kinds(TakeFaults()), std::vector<FaultKind>{FaultKind::BadTranslation});
}

INSTANTIATE_TEST_SUITE_P(Scope, ScopeTest,
                         ::testing::Values(ScopeCase{"DataBufferWithNullSrb", "dataWithoutSrb"},
                                           ScopeCase{"StackAddress", "badTranslation"}),
                         CaseName());

// ---------------------------------------------------------------- request flow

TEST_F(PortTest, NewSrbOnlyAfterNextRequest) {
  set_("multiLu", 1);
  TestChip& chip = OneAdapter();
  for (bool gate : {false, true}) {
    SCOPED_TRACE(gate ? "gated until completion" : "next request at once");
    set_("gate", gate);
    chip.seen.clear();
    std::vector<SCSI_REQUEST_BLOCK*> srbs;
    for (int i = 0; i < 3; ++i) {
      srbs.push_back(Read(0, 0x100));
      port_->Submit(0, srbs.back());
    }
    EXPECT_TRUE(port_->Pump());
    for (auto* srb : srbs) EXPECT_EQ(srb->SrbStatus, SRB_STATUS_SUCCESS);
    ASSERT_EQ(chip.seen.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
      if (gate)
        EXPECT_GE(chip.seen[i].timeUs, chip.seen[i - 1].timeUs + chip.latencyUs);
      else
        EXPECT_EQ(chip.seen[i].timeUs, chip.seen[0].timeUs);
    }
    for (auto* srb : srbs) port_->FreeSrb(srb);
  }
}

TEST_F(PortTest, NextLuRequestHoldsTheBusyLuOnly) {
  set_("nextLu", 1);
  TestChip& chip = OneAdapter();
  chip.presentTargets = 0x03;
  SCSI_REQUEST_BLOCK* a = Read(0, 0x100);
  SCSI_REQUEST_BLOCK* b = Read(0, 0x100);
  SCSI_REQUEST_BLOCK* c = Read(1, 0x100);
  for (auto* srb : {a, b, c}) port_->Submit(0, srb);
  EXPECT_TRUE(port_->Pump());
  ASSERT_EQ(chip.seen.size(), 3u);
  EXPECT_EQ(chip.seen[0].target, 0);
  EXPECT_EQ(chip.seen[1].target, 1) << "the other LU goes ahead of the second request to LU 0";
  EXPECT_EQ(chip.seen[1].timeUs, chip.seen[0].timeUs);
  EXPECT_EQ(chip.seen[2].target, 0);
  EXPECT_GE(chip.seen[2].timeUs, chip.seen[0].timeUs + chip.latencyUs);
  auto next = std::count_if(port_->notifications().begin(), port_->notifications().end(),
                            [](const NotificationRecord& n) { return n.type == NextLuRequest; });
  EXPECT_GE(next, 3);
}

TEST_F(PortTest, TaggedRequestsGoBesideOthersWhenTheAdapterQueuesTags) {
  for (ULONG tagged : {0u, 1u}) {
    SCOPED_TRACE(tagged);
    TearDown();
    SetUp();
    set_("tagged", tagged);
    TestChip& chip = OneAdapter();
    SCSI_REQUEST_BLOCK* a = Read(0, 0x100);
    SCSI_REQUEST_BLOCK* b = Read(0, 0x100);
    SCSI_REQUEST_BLOCK* plain = Read(0, 0x100);
    for (auto* srb : {a, b}) {
      srb->SrbFlags |= SRB_FLAGS_QUEUE_ACTION_ENABLE;
      srb->QueueAction = SRB_SIMPLE_TAG_REQUEST;
    }
    for (auto* srb : {a, b, plain}) port_->Submit(0, srb);
    EXPECT_TRUE(port_->Pump());
    ASSERT_EQ(chip.seen.size(), 3u);
    // Only tagged requests to an adapter that queues tags overlap on one LU; an untagged one
    // always waits for the LU.
    EXPECT_EQ(chip.seen[1].timeUs == chip.seen[0].timeUs, tagged == 1);
    EXPECT_GE(chip.seen[2].timeUs, chip.seen[1].timeUs + chip.latencyUs);
  }
}

struct BusyCase {
  const char* name;
  unsigned busyAnswers, retries;
  UCHAR status;
  size_t attempts;
};
void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }

class BusyTest : public PortTest, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(BusyTest, BusyIsResubmittedAfterADelayABoundedNumberOfTimes) {
  const BusyCase& c = GetParam();
  options_.busyRetries = c.retries;
  TestChip& chip = OneAdapter();
  chip.busyAnswers = c.busyAnswers;
  SCSI_REQUEST_BLOCK* srb = Read(0, 0x100);
  size_t mark = port_->completions().size();
  EXPECT_EQ(port_->Execute(0, srb), c.status);
  ASSERT_EQ(chip.seen.size(), c.attempts);
  for (size_t i = 1; i < chip.seen.size(); ++i)
    EXPECT_GE(chip.seen[i].timeUs - chip.seen[i - 1].timeUs, options_.busyDelayUs);
  EXPECT_EQ(CompletionsSince(mark, srb), 1u) << "the host sees one completion";
}

INSTANTIATE_TEST_SUITE_P(Busy, BusyTest,
                         ::testing::Values(BusyCase{"ThenGood", 2, 20, SRB_STATUS_SUCCESS, 3},
                                           BusyCase{"GivesUp", 100, 3, SRB_STATUS_BUSY, 4}),
                         CaseName());

TEST_F(PortTest, CompleteRequestCompletesMatchingHeldSrbsButNotTheOneStarting) {
  set_("multiLu", 1);
  set_("completeAllOpcode", 0xC1);
  TestChip& chip = OneAdapter();
  chip.hang = true;
  SCSI_REQUEST_BLOCK* a = Read(0, 0x100);
  SCSI_REQUEST_BLOCK* b = Read(1, 0x100);
  port_->Submit(0, a);
  port_->Submit(0, b);
  EXPECT_FALSE(port_->Pump(1000));
  EXPECT_EQ(port_->adapter(0).outstanding.size(), 2u);
  SCSI_REQUEST_BLOCK* c = port_->NewScsiSrb(0, 0, 0, {0xC1, 0, 0, 0, 0, 0}, 0);
  EXPECT_EQ(port_->Execute(0, c, 1000), SRB_STATUS_SUCCESS);
  EXPECT_TRUE(port_->Completed(a));
  EXPECT_EQ(a->SrbStatus, SRB_STATUS_ABORTED);
  EXPECT_FALSE(port_->Completed(b)) << "another target";
  EXPECT_EQ(port_->adapter(0).outstanding, std::vector<SCSI_REQUEST_BLOCK*>{b});
}

TEST_F(PortTest, SecondCompletionIsCaught) {
  OneAdapter();
  set_("completeTwice", 1);
  SCSI_REQUEST_BLOCK* srb = Read(0, 0x100);
  size_t mark = port_->completions().size();
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_SUCCESS);
  EXPECT_EQ(Kinds(TakeFaults()), std::vector<FaultKind>{FaultKind::SecondCompletion});
  EXPECT_EQ(CompletionsSince(mark, srb), 1u);
}

TEST_F(PortTest, CompletionOfAnSrbNotHeldIsCaught) {
  set_("gate", 1);
  OneAdapter();
  set_("completeNextSrb", 1);
  SCSI_REQUEST_BLOCK* queued = Read(0, 0x100);
  SCSI_REQUEST_BLOCK* srb = Read(0, 0x100);
  srb->NextSrb = queued;
  port_->Submit(0, srb);
  port_->Submit(0, queued);
  EXPECT_TRUE(port_->Pump());
  EXPECT_EQ(Kinds(TakeFaults()), std::vector<FaultKind>{FaultKind::UnknownCompletion});
  EXPECT_EQ(srb->SrbStatus, SRB_STATUS_SUCCESS);
  EXPECT_EQ(queued->SrbStatus, SRB_STATUS_SUCCESS) << "the queued SRB still ran";
}

struct ResetCase {
  const char* name;
  ULONG refusals;
  std::vector<bool> answers;
};
void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }

class ResetTest : public PortTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetTest, TimeoutResetsTheBusAndARefusalIsRetried) {
  const ResetCase& c = GetParam();
  TestChip& chip = OneAdapter();
  chip.hang = true;
  set_("refuseReset", c.refusals);
  unsigned chipResets = chip.resets;
  SCSI_REQUEST_BLOCK* srb = Read(0, 0x100);
  srb->TimeOutValue = 2;
  uint64_t start = machine_.Now();
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_BUS_RESET);
  ASSERT_EQ(port_->resets().size(), c.answers.size());
  for (size_t i = 0; i < c.answers.size(); ++i) {
    EXPECT_EQ(port_->resets()[i].accepted, c.answers[i]);
    EXPECT_EQ(port_->resets()[i].timeUs, start + 2000000 + i * options_.resetRetryDelayUs);
  }
  EXPECT_EQ(chip.resets, chipResets + 1);
  EXPECT_TRUE(std::any_of(port_->notifications().begin(), port_->notifications().end(),
                          [](const NotificationRecord& n) { return n.type == ResetDetected; }));
  // The bus works again afterwards.
  chip.hang = false;
  SCSI_REQUEST_BLOCK* next = Read(0, 0x100);
  EXPECT_EQ(port_->Execute(0, next), SRB_STATUS_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Reset, ResetTest,
                         ::testing::Values(ResetCase{"Accepted", 0, {true}},
                                           ResetCase{"RefusedTwice", 2, {false, false, true}}),
                         CaseName());

TEST_F(PortTest, ResetBusRequestReachesTheMiniport) {
  TestChip& chip = OneAdapter();
  unsigned chipResets = chip.resets;
  SCSI_REQUEST_BLOCK* srb = port_->NewSrb(0, SRB_FUNCTION_RESET_BUS);
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_SUCCESS);
  EXPECT_EQ(chip.resets, chipResets + 1);
}

// ---------------------------------------------------------------- interrupts and time

TEST_F(PortTest, TwoAdaptersShareOneLevelLine) {
  TestChip& first = PciChip(0, 4, 0, 0xE000, 11);
  TestChip& second = PciChip(0, 5, 0, 0xE100, 11);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  ASSERT_EQ(port_->AdapterCount(), 2u);
  EXPECT_EQ(port_->adapter(0).inquiry[0].size(), 36u);
  EXPECT_EQ(port_->adapter(1).inquiry[0].size(), 36u);
  SCSI_REQUEST_BLOCK* a = Read(0, 0x100, SCSIOP_READ, 0);
  SCSI_REQUEST_BLOCK* b = Read(0, 0x100, SCSIOP_READ, 1);
  port_->Submit(0, a);
  port_->Submit(1, b);
  EXPECT_TRUE(port_->Pump());
  EXPECT_EQ(a->SrbStatus, SRB_STATUS_SUCCESS);
  EXPECT_EQ(b->SrbStatus, SRB_STATUS_SUCCESS);
  EXPECT_EQ(first.seen.back().timeUs, second.seen.back().timeUs) << "both finished together, one line";
  EXPECT_FALSE(machine_.LineRaised(11));

  // A source that no adapter answers for is caught, not spun on.
  int stray = 0;
  machine_.SetLine(11, &stray, true);
  EXPECT_TRUE(port_->Pump());
  machine_.SetLine(9, &stray, true);
  EXPECT_TRUE(port_->Pump());
  EXPECT_EQ(Kinds(TakeFaults()), (std::vector<FaultKind>{FaultKind::UnclaimedInterrupt, FaultKind::UnclaimedInterrupt}));
  machine_.SetLine(11, &stray, false);
  machine_.SetLine(9, &stray, false);
}

TEST_F(PortTest, StallsAdvanceTheClockAndRunDeviceEvents) {
  TestChip& chip = PciChip(0, 4, 0, 0xE000, 11);
  chip.readyAfterUs = 500;
  options_.scanOnInitialize = false;
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  std::vector<const IoAccess*> polls;
  for (const IoAccess& a : machine_.IoLog())
    if (a.port == 0xE00D) polls.push_back(&a);
  ASSERT_EQ(polls.size(), 51u);
  for (size_t i = 0; i < polls.size(); ++i) {
    EXPECT_EQ(polls[i]->caller, "HwInitialize");
    EXPECT_EQ(polls[i]->timeUs, polls[0]->timeUs + 10 * i);
    EXPECT_EQ(polls[i]->value, i + 1 == polls.size() ? 1u : 0u);
  }
  EXPECT_GE(machine_.Now(), 500u);
}

TEST_F(PortTest, AdapterThatDoesNotStartIsNotUsed) {
  TestChip& chip = PciChip(0, 4, 0, 0xE000, 11);
  chip.readyAfterUs = 20000;  // beyond the miniport's 10 ms of polling
  EXPECT_EQ(Load(), STATUS_NO_SUCH_DEVICE);
  ASSERT_EQ(port_->AdapterCount(), 1u);
  EXPECT_FALSE(port_->adapter(0).started);
  EXPECT_TRUE(chip.seen.empty());
}

// ---------------------------------------------------------------- faults and records

TEST_F(PortTest, SrbExtensionOverrunIsCaught) {
  OneAdapter();
  set_("overrun", 1);
  SCSI_REQUEST_BLOCK* srb = Read(0, 0x100);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_DEATH(port_->Execute(0, srb), "AddressSanitizer");
#else
  port_->Execute(0, srb);
  EXPECT_EQ(Kinds(TakeFaults()), std::vector<FaultKind>{FaultKind::ExtensionOverrun});
#endif
}

TEST_F(PortTest, PortIoOutsideACallAndForeignPointersAreFaults) {
  OneAdapter();
  auto readOutside = win32::ProcAs<UCHAR (*)(ULONG)>(GetProcAddress(module_, "TestMiniportReadOutside"));
  ASSERT_NE(readOutside, nullptr);
  size_t logged = machine_.IoLog().size();
  EXPECT_EQ(readOutside(0xE000), 0xFF);
  EXPECT_EQ(machine_.IoLog().size(), logged) << "the access never reached the bus";
  int local = 0;
  EXPECT_EQ(ScsiPortArenaToUlong(&local), 0u);
  EXPECT_EQ(ScsiPortUlongToArena(0x10), nullptr);
  EXPECT_EQ(Kinds(TakeFaults()),
            (std::vector<FaultKind>{FaultKind::PortIoOutsideCall, FaultKind::BadArenaValue, FaultKind::BadArenaValue}));
  void* block = machine_.Allocate(16);
  ULONG value = ScsiPortArenaToUlong(block);
  EXPECT_EQ(value, static_cast<ULONG>(reinterpret_cast<uintptr_t>(block)));
  EXPECT_EQ(ScsiPortUlongToArena(value), block);
  EXPECT_EQ(ScsiPortArenaToUlong(nullptr), 0u);
}

TEST_F(PortTest, NotificationsAndErrorLogEntriesAreRecorded) {
  set_("logError", 1);
  OneAdapter();
  ASSERT_EQ(port_->errorLog().size(), 1u);
  EXPECT_EQ(port_->errorLog()[0].errorCode, SP_INTERNAL_ADAPTER_ERROR);
  EXPECT_EQ(port_->errorLog()[0].uniqueId, 0x1001u);
  EXPECT_EQ(port_->errorLog()[0].adapter, 0);
  SCSI_REQUEST_BLOCK* srb = Read(0, 0x100);
  size_t before = port_->notifications().size();
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_SUCCESS);
  std::vector<SCSI_NOTIFICATION_TYPE> types;
  for (size_t i = before; i < port_->notifications().size(); ++i) types.push_back(port_->notifications()[i].type);
  EXPECT_EQ(types, (std::vector<SCSI_NOTIFICATION_TYPE>{NextRequest, RequestComplete}));
  EXPECT_EQ(port_->notifications().back().srb, srb);
}

}  // namespace
}  // namespace scsiport

