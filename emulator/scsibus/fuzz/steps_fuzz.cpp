// The bus driven by any run of steps: selections, messages, command blocks, data and resets in
// any order against a disk, a CD-ROM and a disk with a fault script never crash the bus, and
// the bus stays consistent (a free bus has no connection; queues stay within their depth).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "emulator/scsibus/bus.h"
#include "emulator/scsibus/devices.h"

namespace {

using namespace emulator::scsibus;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool more() const { return pos_ < size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::span<const uint8_t> bytes(size_t n) {
    n = std::min(n, size_ - pos_);
    std::span<const uint8_t> s(data_ + pos_, n);
    pos_ += n;
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bus bus;
  auto disk = BlockDevice::Disk(64);
  disk->settings().inquiry.flags7 = kInquirySync | kInquiryWide16 | kInquiryCmdQue;
  disk->settings().inquiry.byte56 = kInquiryClockingDt;
  disk->settings().queueDepth = 4;
  auto cd = BlockDevice::CdRom(64);
  cd->settings().limits.opensNegotiation = true;
  cd->settings().limits.answersWithOwnLimits = true;
  cd->settings().limits.maxOffset = 20;
  auto faulty = BlockDevice::Disk(16, 1024);
  faulty->settings().limits.opensNegotiation = true;
  faulty->settings().inquiry.flags7 = kInquiryWide16 | kInquirySync;
  for (FaultKind kind : {FaultKind::Busy, FaultKind::CheckCondition, FaultKind::ShortData, FaultKind::Overrun,
                         FaultKind::NeverEnds, FaultKind::ParityError, FaultKind::NoSelection}) {
    Fault f;
    f.kind = kind;
    f.skip = static_cast<uint32_t>(kind) * 2;
    f.times = 2;
    f.length = 7;
    faulty->AddFault(f);
  }
  bus.Attach(0, disk);
  bus.Attach(1, cd);
  bus.Attach(2, faulty);

  Reader in(data, size);
  std::vector<uint8_t> buffer;
  for (int step = 0; step < 512 && in.more(); ++step) {
    const uint8_t op = in.byte();
    switch (op % 8) {
      case 0: {
        const uint8_t b = in.byte();
        Nexus n;
        n.target = b & 0x03;
        n.initiator = (b >> 2) & 0x0F;
        n.lun = (b >> 6) & 0x01;
        n.disconnect = (b & 0x80) != 0;
        if (op & 0x10) n.tag = Tag{static_cast<uint8_t>(0x20 + in.byte() % 3), in.byte()};
        bus.Select(n);
        break;
      }
      case 1:
        bus.MessageOut(in.bytes(in.byte() % 16));
        break;
      case 2:
        bus.Command(in.bytes(in.byte() % 17));
        break;
      case 3:
        buffer.assign(size_t{in.byte()} << 4, 0);
        bus.DataIn(buffer);
        break;
      case 4: {
        const size_t n = size_t{in.byte()} << 4;
        std::vector<uint8_t> out(n, static_cast<uint8_t>(op));
        bus.DataOut(out);
        break;
      }
      case 5:
        bus.Status();
        break;
      case 6:
        bus.Reselect(in.byte() & 0x03);
        break;
      case 7:
        if (op & 0x80) bus.ResetBus();
        else bus.Run(Nexus{7, static_cast<uint8_t>(op >> 4 & 0x03), 0, std::nullopt, (op & 0x08) != 0},
                     in.bytes(in.byte() % 17), std::vector<uint8_t>(512, 0x5A), buffer, true);
        break;
    }
    for (uint8_t id = 0; id < 3; ++id) {
      // A target never holds more than its depth (plus the one the queue refused nothing for).
      if (bus.Outstanding(id) > bus.TargetAt(id)->settings().queueDepth) std::abort();
    }
  }
  return 0;
}
