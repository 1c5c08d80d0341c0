// The scanner on the bus answers exactly as on its own SCSI path: INQUIRY, a scan job and one
// whole page read in pieces, with the sense of every CHECK CONDITION.
#include <memory>

#include "emulator/ports.h"
#include "helpers.h"

namespace emulator::scsibus {
namespace {

using namespace testing;
using Bytes = std::vector<uint8_t>;

struct Command {
  Bytes cdb;
  Bytes out;
  uint32_t in = 0;
};

Command ModeSelect(uint8_t control) { return {{0x15, 0x10, 0, 0, 9, 0}, {0, 0, 0, 0, 0x27, 3, 0, control, 0}, 0}; }

Command SetWindow() {
  Bytes data(8 + 136, 0);
  data[7] = 136;
  uint8_t* w = &data[8];
  w[2] = w[4] = 100 >> 8;  // 100 dpi
  w[3] = w[5] = 100 & 0xFF;
  w[16] = w[20] = 2400 >> 8;  // 2 by 2 inches
  w[17] = w[21] = 2400 & 0xFF;
  w[25] = 2;  // grey
  w[26] = 8;
  const auto n = static_cast<uint8_t>(data.size());
  return {{0x24, 0, 0, 0, 0, 0, 0, 0, n, 0}, data, 0};
}

Command Read(uint8_t type, uint8_t qualifier, uint32_t length) {
  return {{0x28, 0, type, 0, 0, qualifier, static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 8),
           static_cast<uint8_t>(length), 0},
          {},
          length};
}

// What one command gave the host.
struct Seen {
  uint8_t status = 0;
  Bytes data;
  std::optional<Bytes> sense;
  bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
  *os << "status " << int{s.status} << ", " << s.data.size() << " bytes";
  if (s.sense) *os << ", sense " << ::testing::PrintToString(*s.sense);
}

Seen Direct(Scanner& scanner, const Command& c) {
  const bool in = c.in != 0;
  Bytes buffer = in ? Bytes(c.in) : c.out;
  ScsiExchange ex = ExecuteScsi(scanner, c.cdb, in, buffer.empty() ? nullptr : buffer.data(),
                                static_cast<uint32_t>(buffer.size()), true);
  Seen s;
  s.status = ex.status;
  if (in) s.data.assign(buffer.begin(), buffer.begin() + ex.transferred);
  if (ex.autosense) {
    auto bytes = ex.autosense->Bytes();
    s.sense = Bytes(bytes.begin(), bytes.end());
  }
  return s;
}

Seen OverBus(Bus& bus, uint8_t id, const Command& c) {
  Result r = Send(bus, id, c.cdb, c.out, c.in);
  EXPECT_EQ(r.ex.outcome, StepOutcome::Done);
  Seen s;
  s.status = r.ex.status;
  s.data = r.in;
  s.sense = r.ex.sense;
  return s;
}

TEST(ScannerTarget, AnswersAsOnItsOwnScsiPath) {
  ScannerConfig config;
  config.sheets = 1;
  auto own = std::make_shared<Scanner>(config);
  auto behind = std::make_shared<Scanner>(config);
  Bus bus;
  bus.Attach(2, std::make_shared<ScannerTarget>(behind));

  const std::vector<Command> job = {
      {TestUnitReady(), {}, 0},
      {InquiryCdb(96), {}, 96},
      {{0x12, 0x01, 0xD0, 0, 64, 0}, {}, 64},
      {{0x12, 0x01, 0x77, 0, 64, 0}, {}, 64},  // no such page: CHECK CONDITION with its sense
      ModeSelect(0x80),
      ModeSelect(0x40),
      SetWindow(),
      {{0x31, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {}, 0},  // the sheet in
      {{0x1B, 0, 0, 0, 1, 0}, {0x00}, 0},          // scan window 0
  };
  for (size_t i = 0; i < job.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(OverBus(bus, 2, job[i]), Direct(*own, job[i]));
  }
  // One page in pieces of 20000 bytes, until the end of the page.
  Bytes pageOwn, pageBus;
  Seen last;
  for (int piece = 0; piece < 100; ++piece) {
    const Command read = Read(0x00, 0x00, 20000);
    Seen a = Direct(*own, read);
    Seen b = OverBus(bus, 2, read);
    ASSERT_EQ(b.status, a.status);
    ASSERT_EQ(b.sense, a.sense);
    pageOwn.insert(pageOwn.end(), a.data.begin(), a.data.end());
    pageBus.insert(pageBus.end(), b.data.begin(), b.data.end());
    last = b;
    if (a.status != kGood) break;
  }
  EXPECT_EQ(last.status, kCheckCondition);
  ASSERT_TRUE(last.sense.has_value());
  EXPECT_TRUE(Sense::Parse(last.sense->data()).endOfMedium);
  EXPECT_EQ(pageBus.size(), 200u * 200);  // 2 by 2 inches of grey at 100 dpi
  EXPECT_EQ(pageBus, pageOwn);
  // The image header of that page.
  EXPECT_EQ(OverBus(bus, 2, Read(0x01, 0x00, 241)), Direct(*own, Read(0x01, 0x00, 241)));

  // The scanner went through its SCSI path for every command.
  const auto commands = behind->Commands();
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.front().transport, Transport::Scsi);
  EXPECT_EQ(commands.size(), own->Commands().size());
}

TEST(ScannerTarget, GoneScannerAnswersNoSelection) {
  auto scanner = std::make_shared<Scanner>();
  Bus bus;
  bus.Attach(2, std::make_shared<ScannerTarget>(scanner));
  EXPECT_EQ(Send(bus, 2, TestUnitReady()).ex.status, kGood);
  // Vanishing in the middle of a command drops it off the bus.
  emulator::Fault gone;
  gone.kind = emulator::FaultKind::Disconnect;
  gone.point = DisconnectPoint::BeforeStatus;
  scanner->AddFault(gone);
  Result r = Send(bus, 2, InquiryCdb(36), {}, 36);
  EXPECT_EQ(r.ex.outcome, StepOutcome::TargetGone);
  EXPECT_EQ(bus.phase(), BusPhase::BusFree);
  EXPECT_EQ(Send(bus, 2, TestUnitReady()).ex.outcome, StepOutcome::SelectionTimeout);
  scanner->Reconnect();
  EXPECT_EQ(Send(bus, 2, TestUnitReady()).ex.status, kGood);
}

}  // namespace
}  // namespace emulator::scsibus
