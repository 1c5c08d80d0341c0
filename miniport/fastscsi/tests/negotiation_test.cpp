// Transfer negotiation through the microcode's halts, checked at the target; the synchronous
// data the driver keeps; renegotiation before REQUEST SENSE; queue full and tagged queuing.
#include <algorithm>
#include <string>

#include "helpers.h"

namespace tolvane_test {
namespace {

namespace sb = emulator::scsibus;
namespace fs = emulator::fastscsi;

class Negotiation : public ScanningTest {
 protected:
  // A board with a disk at target 2 set up by `adjust`; Tolvane is loaded (the port's scan
  // reads each INQUIRY) and two commands follow, which carry the negotiations.
  FastBoard& Run(const std::function<void(sb::TargetSettings&)>& adjust,
                 const std::function<void(FastBoard&)>& afterScan = nullptr) {
    FastBoard& board = Board(Kind(BoardKind::Pci1200));
    auto disk = Disk(board, 2);
    if (adjust) adjust(disk->settings());
    EXPECT_EQ(Load(), STATUS_SUCCESS);
    EXPECT_FALSE(port_->adapter(0).inquiry[2].empty());
    if (afterScan) afterScan(board);
    TakeAttention(2);
    TakeAttention(2);
    return board;
  }
};

struct Case {
  const char* name;
  std::function<void(sb::TargetSettings&)> adjust;
  std::function<void(FastBoard&)> afterScan;
  sb::Agreement agreed;       // at the target afterwards
  UCHAR syncRegister;         // the chip's synchronous register for the target
  bool syncWanted;            // the driver still negotiates with it
  std::vector<uint8_t> sent;  // a message the driver sent on the way
};

TEST_F(Negotiation, AgreementsAtTheTarget) {
  auto opens = [](uint8_t period, uint8_t offset) {
    return [=](sb::TargetSettings& s) {
      s.limits.opensNegotiation = true;
      s.limits.minPeriod = period;
      s.limits.maxOffset = offset;
    };
  };
  const std::vector<Case> cases = {
      {"accept", nullptr, nullptr, {0, 25, 15, false}, 0x0F, true, {0x01, 0x03, 0x01, 25, 15}},
      {"offset 20 becomes 15", opens(25, 20), nullptr, {0, 25, 15, false}, 0x0F, true, {0x01, 0x03, 0x01, 25, 15}},
      {"period below the table", opens(12, 15), nullptr, {0, 25, 15, false}, 0x0F, true, {0x01, 0x03, 0x01, 25, 15}},
      {"offset 0", opens(25, 0), nullptr, {0, 0, 0, false}, 0x00, false, {}},
      {"reject",
       nullptr,
       [](FastBoard& b) { b.bus().TargetAt(2)->settings().inquiry.flags7 &= static_cast<uint8_t>(~sb::kInquirySync); },
       {0, 0, 0, false},
       0x00,
       false,
       {0x01, 0x03, 0x01, 25, 15}},
      {"target first", opens(50, 15), nullptr, {0, 50, 15, false}, 0x4F, true, {0x01, 0x03, 0x01, 50, 15}},
      {"wide to narrow",
       [](sb::TargetSettings& s) {
         s.inquiry.flags7 |= sb::kInquiryWide16;
         s.limits.opensNegotiation = true;
         s.limits.minPeriod = 25;
       },
       nullptr,
       {0, 25, 15, false},
       0x0F,
       true,
       {0x01, 0x02, 0x03, 0x00}},
      {"other message rejected",
       nullptr,
       [](FastBoard& b) {
         b.chip().SendMessageIn(2, {0x01, 0x06, 0x04, 10, 0, 15, 1, 2});
       },
       {0, 25, 15, false},
       0x0F,
       true,
       {0x07}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    FastBoard& board = Run(c.adjust, c.afterScan);
    const sb::Agreement a = board.bus().AgreementOf(7, 2);
    EXPECT_EQ(a.width, c.agreed.width);
    EXPECT_EQ(a.period, c.agreed.period);
    EXPECT_EQ(a.offset, c.agreed.offset);
    EXPECT_EQ(board.chip().syncRegister[2], c.syncRegister);
    EXPECT_EQ((Ext().syncWanted & 0x04) != 0, c.syncWanted);
    if (!c.sent.empty()) {
      const std::vector<uint8_t>& m = c.sent;
      bool found = false;
      for (const fs::RunRecord& r : board.chip().runs)
        found |= std::search(r.messagesOut.begin(), r.messagesOut.end(), m.begin(), m.end()) != r.messagesOut.end();
      EXPECT_TRUE(found);
    }
  }
}

TEST_F(Negotiation, PeriodsMapToTheTable) {
  // Table 25, 30, 35, 40, 50, 60, 70, 85: entry 70 is never chosen.
  const std::pair<uint8_t, UCHAR> cases[] = {{25, 0x0F}, {26, 0x1F}, {50, 0x4F}, {60, 0x5F},
                                             {61, 0x7F}, {70, 0x7F}, {85, 0x7F}};
  for (const auto& [period, data] : cases) {
    SCOPED_TRACE(int{period});
    TearDown();
    SetUp();
    FastBoard& board = Run([p = period](sb::TargetSettings& s) {
      s.limits.opensNegotiation = true;
      s.limits.minPeriod = p;
    });
    EXPECT_EQ(board.bus().AgreementOf(7, 2).period, period);
    EXPECT_EQ(board.chip().syncRegister[2], data);
  }
}

TEST_F(Negotiation, RequestSenseRenegotiates) {
  FastBoard& board = Run(nullptr);
  ASSERT_EQ(board.bus().AgreementOf(7, 2).offset, 15);
  sb::Fault fault;
  fault.kind = sb::FaultKind::CheckCondition;
  fault.opcodes = {0x28};
  fault.sense = emulator::Sense::Triple(0x05, 0x24, 0x00);
  board.bus().TargetAt(2)->AddFault(fault);
  SCSI_REQUEST_BLOCK* read = port_->NewScsiSrb(0, 2, 0, {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 512);
  EXPECT_EQ(port_->Execute(0, read), SRB_STATUS_ERROR | SRB_STATUS_AUTOSENSE_VALID);
  EXPECT_EQ(read->ScsiStatus, 2);
  EXPECT_EQ(static_cast<const uint8_t*>(read->SenseInfoBuffer)[2] & 0x0F, 0x05);
  const fs::RunRecord& sense = board.chip().runs.back();
  ASSERT_TRUE(sense.requestSense);
  EXPECT_EQ(sense.messagesOut, (std::vector<uint8_t>{0x01, 0x03, 0x01, 25, 15}));
  EXPECT_EQ(board.bus().AgreementOf(7, 2).offset, 15);
  EXPECT_EQ(board.bus().AgreementOf(7, 2).period, 25);
  port_->FreeSrb(read);
}

class Tags : public Negotiation {
 protected:
  // A board whose EEPROM enables tags for every target, with a disk at 0.
  FastBoard& Start(const std::function<void(sb::TargetSettings&)>& adjust = nullptr) {
    FastBoard& board = Board(Kind(BoardKind::Pci1200));
    auto config = board.DefaultConfig();
    config[3] = 0xFFFF;  // tag-enable and start-motor masks
    board.WriteConfig(config);
    disk_ = Disk(board, 0);
    if (adjust) adjust(disk_->settings());
    EXPECT_EQ(Load(), STATUS_SUCCESS);
    TakeAttention(0);
    return board;
  }
  std::shared_ptr<sb::BlockDevice> disk_;
};

TEST_F(Tags, QueueFullLowersTheLimitFromEightOn) {
  for (int queued : {10, 7}) {
    SCOPED_TRACE(queued);
    TearDown();
    SetUp();
    FastBoard& board = Start();
    ASSERT_EQ(Ext().taggedInUse & 0x01, 0x01);
    ASSERT_EQ(Ext().queueLimit[0], 16);
    disk_->settings().queueDepth = 0;  // every tagged command meets a full queue
    std::vector<SCSI_REQUEST_BLOCK*> srbs;
    for (int i = 0; i < queued; ++i) {
      srbs.push_back(Queued(port_->NewScsiSrb(0, 0, 0, {0x28, 0, 0, 0, 0, static_cast<UCHAR>(i), 0, 0, 1, 0}, 512)));
      port_->Submit(0, srbs.back());
    }
    port_->Pump(1000);
    EXPECT_GE(board.chip().haltsForHost, 1u);
    EXPECT_EQ(Ext().queueFullTargets & 0x01, 0x01);
    const UCHAR limit = queued >= 8 ? queued - 1 : 16;
    EXPECT_EQ(Ext().queueLimit[0], limit);
    EXPECT_EQ(board.chip().RamByte(0x20), limit) << "the microcode's copy";
    disk_->settings().queueDepth = 8;
    EXPECT_TRUE(port_->Pump());
    for (SCSI_REQUEST_BLOCK* srb : srbs) EXPECT_EQ(srb->SrbStatus, SRB_STATUS_SUCCESS);
    EXPECT_TRUE(board.chip().runs.back().tagged);
    EXPECT_EQ(Ext().queueFullTargets, 0);
  }
}

TEST_F(Tags, QuirkDeviceIsNeverTagged) {
  // Only that revision of that disk goes without tags.
  for (const char* revision : {"1071", "1072"}) {
    SCOPED_TRACE(revision);
    TearDown();
    SetUp();
    const bool quirk = std::string(revision) == "1071";
    FastBoard& board = Start([revision](sb::TargetSettings& s) {
      s.inquiry.vendor = "QUANTUM";
      s.inquiry.product = "XP34301";
      s.inquiry.revision = revision;
      s.inquiry.additionalLength = 0x5B;
    });
    EXPECT_EQ((Ext().taggedInUse & 0x01) != 0, !quirk);
    SCSI_REQUEST_BLOCK* read = Queued(port_->NewScsiSrb(0, 0, 0, {0x28, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 512));
    EXPECT_EQ(port_->Execute(0, read), SRB_STATUS_SUCCESS);
    EXPECT_EQ(board.chip().runs.back().tagged, !quirk);
    port_->FreeSrb(read);
  }
}

}  // namespace
}  // namespace tolvane_test
