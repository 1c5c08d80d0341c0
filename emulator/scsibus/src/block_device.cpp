// Disk and CD-ROM targets over one sparse block store.
#include <algorithm>
#include <cstring>

#include "emulator/scsibus/devices.h"

namespace emulator::scsibus {

namespace {

constexpr uint8_t kRead6 = 0x08;
constexpr uint8_t kWrite6 = 0x0A;
constexpr uint8_t kModeSelect6 = 0x15;
constexpr uint8_t kModeSense6 = 0x1A;
constexpr uint8_t kStartStopUnit = 0x1B;
constexpr uint8_t kReadCapacity = 0x25;
constexpr uint8_t kRead10 = 0x28;
constexpr uint8_t kWrite10 = 0x2A;
constexpr uint8_t kWriteAndVerify10 = 0x2E;
constexpr uint8_t kVerify10 = 0x2F;
constexpr uint8_t kReadToc = 0x43;
constexpr uint8_t kModeSelect10 = 0x55;
constexpr uint8_t kModeSense10 = 0x5A;

constexpr uint8_t kPageErrorRecovery = 0x01;
constexpr uint8_t kPageCaching = 0x08;
constexpr uint8_t kAllPages = 0x3F;
constexpr uint8_t kLeadOut = 0xAA;

Sense NotReady() { return Sense::Triple(0x02, 0x04, 0x02); }  // an initializing command required
Sense InvalidOpcode() { return Sense::Triple(0x05, 0x20, 0x00); }
Sense LbaOutOfRange() { return Sense::Triple(0x05, 0x21, 0x00); }
Sense InvalidFieldInCdb() { return Sense::Triple(0x05, 0x24, 0x00); }
Sense InvalidFieldInList() { return Sense::Triple(0x05, 0x26, 0x00); }
Sense ListLengthError() { return Sense::Triple(0x05, 0x1A, 0x00); }
Sense SavingNotSupported() { return Sense::Triple(0x05, 0x39, 0x00); }
Sense Miscompare() { return Sense::Triple(0x0E, 0x1D, 0x00); }

uint32_t Be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }
void PutBe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void PutBe24(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 16);
  PutBe16(p + 1, v);
}
void PutBe32(uint8_t* p, uint32_t v) {
  PutBe16(p, v >> 16);
  PutBe16(p + 2, v);
}

bool IsWrite(uint8_t op) { return op == kWrite6 || op == kWrite10 || op == kWriteAndVerify10; }
bool IsModeSelect(uint8_t op) { return op == kModeSelect6 || op == kModeSelect10; }
// Bytes of the operation's CDB (group code), for checking that a CDB is whole.
size_t CdbLength(uint8_t op) {
  switch (op >> 5) {
    case 0: return 6;
    case 1:
    case 2: return 10;
    case 4: return 16;
    case 5: return 12;
    default: return 6;
  }
}

// Current values and the mask of bits an initiator may change, per page.
std::vector<uint8_t> DefaultPage(uint8_t code) {
  switch (code) {
    case kPageErrorRecovery: return {0x01, 0x0A, 0xC0, 0x08, 0, 0, 0, 0, 0x08, 0, 0, 0};
    case kPageCaching: {
      std::vector<uint8_t> p(20, 0);
      p[0] = kPageCaching;
      p[1] = 0x12;
      p[2] = 0x04;  // write cache enabled
      return p;
    }
    default: return {};
  }
}
std::vector<uint8_t> ChangeableMask(uint8_t code) {
  std::vector<uint8_t> m(DefaultPage(code).size(), 0);
  if (code == kPageErrorRecovery) m[2] = m[3] = m[8] = 0xFF;
  if (code == kPageCaching) m[2] = 0x05;  // write cache enabled, read cache disabled
  return m;
}

}  // namespace

TargetSettings BlockDevice::DiskSettings() {
  TargetSettings s;
  s.inquiry.deviceType = 0x00;
  s.inquiry.flags7 = kInquirySync | kInquiryCmdQue;
  s.inquiry.vendor = "PELMO";
  s.inquiry.product = "EMULATED DISK";
  s.inquiry.revision = "1.00";
  return s;
}

TargetSettings BlockDevice::CdRomSettings() {
  TargetSettings s;
  s.inquiry.deviceType = 0x05;
  s.inquiry.removable = true;
  s.inquiry.flags7 = kInquirySync;
  s.inquiry.vendor = "PELMO";
  s.inquiry.product = "EMULATED CD-ROM";
  s.inquiry.revision = "1.00";
  return s;
}

std::shared_ptr<BlockDevice> BlockDevice::Disk(uint64_t blocks, uint32_t blockSize) {
  return std::make_shared<BlockDevice>(DiskSettings(), blocks, blockSize, false);
}

std::shared_ptr<BlockDevice> BlockDevice::CdRom(uint64_t blocks) {
  return std::make_shared<BlockDevice>(CdRomSettings(), blocks, 2048, true);
}

BlockDevice::BlockDevice(TargetSettings settings, uint64_t blocks, uint32_t blockSize, bool cdrom)
    : Target(std::move(settings)), blocks_(blocks), blockSize_(std::clamp<uint32_t>(blockSize, 1, kMaxBlockTransfer)),
      cdrom_(cdrom) {
  pages_[kPageErrorRecovery] = DefaultPage(kPageErrorRecovery);
  if (!cdrom_) pages_[kPageCaching] = DefaultPage(kPageCaching);
}

std::vector<uint8_t> BlockDevice::ReadBlocks(uint64_t lba, uint32_t count) const {
  std::vector<uint8_t> out(size_t{count} * blockSize_, 0);
  for (uint32_t i = 0; i < count; ++i) {
    auto it = store_.find(lba + i);
    if (it != store_.end()) std::memcpy(out.data() + size_t{i} * blockSize_, it->second.data(), blockSize_);
  }
  return out;
}

void BlockDevice::WriteBlocks(uint64_t lba, std::span<const uint8_t> data) {
  for (size_t off = 0; off + blockSize_ <= data.size(); off += blockSize_, ++lba) {
    const std::span<const uint8_t> block = data.subspan(off, blockSize_);
    if (std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; })) {
      store_.erase(lba);
    } else {
      store_[lba].assign(block.begin(), block.end());
    }
  }
}

std::optional<BlockDevice::Range> BlockDevice::RangeOf(std::span<const uint8_t> cdb) const {
  if (cdb.size() < CdbLength(cdb[0])) return std::nullopt;
  Range r;
  if (cdb[0] == kRead6 || cdb[0] == kWrite6) {
    r.lba = uint64_t{cdb[1] & 0x1Fu} << 16 | Be16(&cdb[2]);
    r.count = cdb[4] ? cdb[4] : 256;
  } else {
    r.lba = Be32(&cdb[2]);
    r.count = Be16(&cdb[7]);
  }
  if (r.lba > blocks_ || r.count > blocks_ - r.lba) return std::nullopt;
  if (uint64_t{r.count} * blockSize_ > kMaxBlockTransfer) return std::nullopt;
  return r;
}

uint32_t BlockDevice::DataOutLength(std::span<const uint8_t> cdb) const {
  const uint8_t op = cdb[0];
  if (cdb.size() < CdbLength(op) || (!motorOn_ && !IsModeSelect(op))) return 0;
  if (op == kModeSelect6) return cdb[4];
  if (op == kModeSelect10) return Be16(&cdb[7]);
  const bool compares = op == kVerify10 && (cdb[1] & 0x02);
  if ((IsWrite(op) && !cdrom_) || compares) {
    auto range = RangeOf(cdb);
    return range ? range->count * blockSize_ : 0;
  }
  return 0;
}

BlockDevice::Answer BlockDevice::Execute(uint8_t, std::span<const uint8_t> cdb, std::span<const uint8_t> dataOut) {
  const uint8_t op = cdb[0];
  if (cdb.size() < CdbLength(op)) return Check(InvalidOpcode());
  switch (op) {
    case kOpTestUnitReady:
      return motorOn_ ? Good() : Check(NotReady());
    case kOpRequestSense: {
      auto bytes = Sense{}.Bytes();
      return Data({bytes.begin(), bytes.end()}, cdb[4]);
    }
    case kOpInquiry:
      if (cdb[1] & 0x01) {
        if (cdb[2] != 0x00) return Check(InvalidFieldInCdb());
        return Data({static_cast<uint8_t>(settings().inquiry.deviceType), 0x00, 0x00, 0x01, 0x00}, cdb[4]);
      }
      if (cdb[2] != 0) return Check(InvalidFieldInCdb());
      return Data(settings().inquiry.Bytes(), cdb[4]);
    case kStartStopUnit:
      motorOn_ = (cdb[4] & 0x01) != 0;
      return Good();
    case kModeSense6:
    case kModeSense10:
      return ModeSense(cdb);
    case kModeSelect6:
    case kModeSelect10:
      return ModeSelect(cdb, dataOut);
    default:
      break;
  }
  const bool media = op == kReadCapacity || op == kRead6 || op == kRead10 || op == kVerify10 ||
                     (op == kReadToc && cdrom_) || (IsWrite(op) && !cdrom_);
  if (!media) return Check(InvalidOpcode());
  if (!motorOn_) return Check(NotReady());
  if (op == kReadCapacity) {
    std::vector<uint8_t> d(8, 0);
    PutBe32(&d[0], blocks_ ? static_cast<uint32_t>(std::min<uint64_t>(blocks_ - 1, 0xFFFFFFFF)) : 0);
    PutBe32(&d[4], blockSize_);
    return Data(std::move(d), 8);
  }
  if (op == kReadToc) return ReadToc(cdb);
  auto range = RangeOf(cdb);
  if (!range) {
    const uint64_t count = (op == kRead6 || op == kWrite6) ? (cdb[4] ? cdb[4] : 256) : Be16(&cdb[7]);
    return Check(count * blockSize_ > kMaxBlockTransfer ? InvalidFieldInCdb() : LbaOutOfRange());
  }
  if (op == kRead6 || op == kRead10) return Data(ReadBlocks(range->lba, range->count), UINT32_MAX);
  if (IsWrite(op)) {
    WriteBlocks(range->lba, dataOut);
    return Good();
  }
  // VERIFY: with the byte check the data sent is compared with the medium.
  if ((cdb[1] & 0x02) && ReadBlocks(range->lba, range->count) != std::vector<uint8_t>(dataOut.begin(), dataOut.end()))
    return Check(Miscompare());
  return Good();
}

std::vector<uint8_t> BlockDevice::Page(uint8_t code, uint8_t control) const {
  switch (control) {
    case 1: return ChangeableMask(code);
    case 2: return DefaultPage(code);
    default: return pages_.at(code);
  }
}

BlockDevice::Answer BlockDevice::ModeSense(std::span<const uint8_t> cdb) const {
  const bool ten = cdb[0] == kModeSense10;
  const bool blockDescriptor = (cdb[1] & 0x08) == 0;
  const uint8_t control = cdb[2] >> 6;
  const uint8_t code = cdb[2] & 0x3F;
  if (control == 3) return Check(SavingNotSupported());
  if (code != kAllPages && !pages_.count(code)) return Check(InvalidFieldInCdb());
  const size_t header = ten ? 8 : 4;
  std::vector<uint8_t> d(header, 0);
  const uint8_t deviceSpecific = cdrom_ ? 0x80 : 0x00;  // write protected
  d[ten ? 3 : 2] = deviceSpecific;
  if (blockDescriptor) {
    d[ten ? 7 : 3] = 8;
    uint8_t desc[8] = {};
    PutBe24(&desc[1], static_cast<uint32_t>(std::min<uint64_t>(blocks_, 0xFFFFFF)));
    PutBe24(&desc[5], blockSize_);
    d.insert(d.end(), desc, desc + 8);
  }
  for (const auto& [c, page] : pages_) {
    if (code != kAllPages && c != code) continue;
    const std::vector<uint8_t> p = Page(c, control);
    d.insert(d.end(), p.begin(), p.end());
  }
  if (ten) PutBe16(&d[0], static_cast<uint32_t>(d.size() - 2));
  else d[0] = static_cast<uint8_t>(d.size() - 1);
  return Data(std::move(d), ten ? Be16(&cdb[7]) : cdb[4]);
}

BlockDevice::Answer BlockDevice::ModeSelect(std::span<const uint8_t> cdb, std::span<const uint8_t> d) {
  const bool ten = cdb[0] == kModeSelect10;
  if (cdb[1] & 0x01) return Check(InvalidFieldInCdb());  // pages cannot be saved
  const size_t header = ten ? 8 : 4;
  if (d.empty()) return Good();
  if (d.size() < header) return Check(ListLengthError());
  const size_t descriptors = ten ? Be16(&d[6]) : d[3];
  if (descriptors != 0 && descriptors != 8) return Check(InvalidFieldInList());
  if (d.size() < header + descriptors) return Check(ListLengthError());
  if (descriptors == 8) {
    const uint32_t length = uint32_t{d[header + 5]} << 16 | Be16(&d[header + 6]);
    if (length != blockSize_) return Check(InvalidFieldInList());
  }
  // Every page is checked before any is taken, so a bad list changes nothing.
  std::map<uint8_t, std::vector<uint8_t>> changed;
  for (size_t off = header + descriptors; off < d.size();) {
    if (d.size() - off < 2) return Check(ListLengthError());
    const uint8_t code = d[off] & 0x3F;
    const size_t length = size_t{d[off + 1]} + 2;
    auto it = pages_.find(code);
    if (it == pages_.end() || length != it->second.size() || d.size() - off < length)
      return Check(InvalidFieldInList());
    const std::vector<uint8_t> mask = ChangeableMask(code);
    std::vector<uint8_t> page(d.begin() + off, d.begin() + off + length);
    page[0] = code;
    for (size_t i = 2; i < length; ++i) {
      if ((page[i] ^ it->second[i]) & ~mask[i]) return Check(InvalidFieldInList());
    }
    changed[code] = std::move(page);
    off += length;
  }
  for (auto& [code, page] : changed) pages_[code] = std::move(page);
  return Good();
}

BlockDevice::Answer BlockDevice::ReadToc(std::span<const uint8_t> cdb) const {
  const bool msf = (cdb[1] & 0x02) != 0;
  const uint8_t format = (cdb[2] & 0x0F) ? (cdb[2] & 0x0F) : static_cast<uint8_t>(cdb[9] >> 6);
  const uint8_t track = cdb[6];
  auto descriptor = [&](uint8_t number, uint64_t lba) {
    std::vector<uint8_t> e(8, 0);
    e[1] = 0x14;  // ADR 1, a data track
    e[2] = number;
    if (msf) {
      const uint64_t frames = lba + 150;
      e[5] = static_cast<uint8_t>(std::min<uint64_t>(frames / (60 * 75), 0xFF));
      e[6] = static_cast<uint8_t>(frames / 75 % 60);
      e[7] = static_cast<uint8_t>(frames % 75);
    } else {
      PutBe32(&e[4], static_cast<uint32_t>(std::min<uint64_t>(lba, 0xFFFFFFFF)));
    }
    return e;
  };
  std::vector<uint8_t> d = {0, 0, 1, 1};
  if (format == 0) {
    if (track > 1 && track != kLeadOut) return Check(InvalidFieldInCdb());
    if (track <= 1) {
      auto e = descriptor(1, 0);
      d.insert(d.end(), e.begin(), e.end());
    }
    auto e = descriptor(kLeadOut, blocks_);
    d.insert(d.end(), e.begin(), e.end());
  } else if (format == 1) {
    auto e = descriptor(1, 0);
    d.insert(d.end(), e.begin(), e.end());
  } else {
    return Check(InvalidFieldInCdb());
  }
  PutBe16(&d[0], static_cast<uint32_t>(d.size() - 2));
  return Data(std::move(d), Be16(&cdb[7]));
}

}  // namespace emulator::scsibus
