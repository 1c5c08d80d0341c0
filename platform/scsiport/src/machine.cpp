// The machine model: I/O space, PCI configuration, interrupt lines, clock, arena and physical map.
#include "scsiport/machine.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "arena_internal.h"

namespace scsiport {

namespace {

constexpr uint32_t kDefaultFrameBase = 0x00100000;  // arena page 0 sits at 1 MB unless placed
constexpr unsigned kMaxEventsPerAdvance = 1000000;

uint32_t OnesOf(unsigned width) { return width == 1 ? 0xFFu : width == 2 ? 0xFFFFu : 0xFFFFFFFFu; }

template <class Map>
std::vector<typename Map::key_type> KeysOf(const Map& map) {
  std::vector<typename Map::key_type> keys;
  for (const auto& entry : map) keys.push_back(entry.first);
  return keys;
}

uint32_t PciKey(uint32_t bus, uint32_t device, uint32_t function) {
  return (bus & 0xFF) << 8 | (device & 0x1F) << 3 | (function & 7);
}

// The four bytes of an EISA slot's product id at slot << 12 | 0xC80.
class EisaIdDevice : public IoDevice {
 public:
  explicit EisaIdDevice(uint32_t id) : id_(id) {}
  uint32_t IoRead(uint32_t offset, unsigned width) override {
    uint32_t v = 0;
    for (unsigned i = 0; i < width; ++i) {
      uint32_t o = offset + i;
      uint32_t b = o < 4 ? (id_ >> (8 * o)) & 0xFF : 0xFF;
      v |= b << (8 * i);
    }
    return v;
  }
  void IoWrite(uint32_t, unsigned, uint32_t) override {}

 private:
  uint32_t id_;
};

}  // namespace

Machine::Machine() = default;

Machine::~Machine() {
  for (auto& [start, block] : blocks_) arena::Release(reinterpret_cast<void*>(start));
}

// ---------------------------------------------------------------- I/O space

bool Machine::MapIo(uint16_t base, uint32_t length, IoDevice* device) {
  if (!device || length == 0 || base + length > 0x10000u) return false;
  for (const Range& r : ranges_)
    if (base < r.base + r.length && r.base < base + length) return false;
  ranges_.push_back({base, length, device});
  return true;
}

void Machine::UnmapIo(IoDevice* device) {
  std::erase_if(ranges_, [device](const Range& r) { return r.device == device; });
}

uint32_t Machine::In(uint16_t port, unsigned width, const char* caller) {
  uint32_t value = Dispatch(port, width, false, 0);
  Log(port, width, false, value, caller);
  return value;
}

void Machine::Out(uint16_t port, unsigned width, uint32_t value, const char* caller) {
  value &= OnesOf(width);
  Log(port, width, true, value, caller);
  Dispatch(port, width, true, value);
}

void Machine::Log(uint16_t port, unsigned width, bool write, uint32_t value, const char* caller) {
  if (ioLogLimit_ == 0) return;
  if (ioLog_.size() >= ioLogLimit_) ioLog_.pop_front();
  ioLog_.push_back({now_, port, static_cast<uint8_t>(width), write, value, caller ? caller : ""});
}

uint32_t Machine::Dispatch(uint16_t port, unsigned width, bool write, uint32_t value) {
  if (width != 1 && width != 2 && width != 4) return 0xFFFFFFFFu;
  uint32_t v = value;
  if (PciConfigPort(port, width, write, &v)) return write ? 0 : v & OnesOf(width);
  for (const Range& r : ranges_) {
    if (port >= r.base && port < r.base + r.length) {
      if (write) {
        r.device->IoWrite(port - r.base, width, value);
        return 0;
      }
      return r.device->IoRead(port - r.base, width) & OnesOf(width);
    }
  }
  return write ? 0 : OnesOf(width);
}

bool Machine::PciConfigPort(uint16_t port, unsigned width, bool write, uint32_t* value) {
  auto access = [&](uint32_t bus, uint32_t device, uint32_t function, uint32_t reg) {
    uint32_t slot = device | function << 5;
    uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    if (write) {
      for (unsigned i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(*value >> (8 * i));
      if (FindPciFunction(static_cast<uint8_t>(bus), static_cast<uint8_t>(device), static_cast<uint8_t>(function)))
        WritePciConfig(bus, slot, bytes, reg, width);
      return;
    }
    if (HasPciBus(static_cast<uint8_t>(bus)) &&
        FindPciFunction(static_cast<uint8_t>(bus), static_cast<uint8_t>(device), static_cast<uint8_t>(function)))
      ReadPciConfig(bus, slot, bytes, reg, width);
    *value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  };

  if (pciMechanisms_ & kPciMechanism1) {
    if (port == 0xCF8 && width == 4) {
      if (write)
        mech1Address_ = *value;
      else
        *value = mech1Address_;
      return true;
    }
    if (port >= 0xCFC && port <= 0xCFF && (mech1Address_ & 0x80000000u)) {
      uint32_t a = mech1Address_;
      access((a >> 16) & 0xFF, (a >> 11) & 0x1F, (a >> 8) & 7, (a & 0xFC) + (port - 0xCFCu));
      return true;
    }
  }
  if (pciMechanisms_ & kPciMechanism2) {
    if (port == 0xCF8 && width == 1) {
      if (write)
        mech2Enable_ = static_cast<uint8_t>(*value);
      else
        *value = mech2Enable_;
      return true;
    }
    if (port == 0xCFA && width == 1) {
      if (write)
        mech2Forward_ = static_cast<uint8_t>(*value);
      else
        *value = mech2Forward_;
      return true;
    }
    if (port >= 0xC000 && port <= 0xCFFF && (mech2Enable_ & 0xF0) && !(port >= 0xCF8 && port <= 0xCFF)) {
      access(mech2Forward_, (port >> 8) & 0xF, (mech2Enable_ >> 1) & 7, port & 0xFF);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- PCI

void Machine::AddPciBus(uint8_t bus) { pciBuses_.insert(bus); }

bool Machine::HasPciBus(uint8_t bus) const { return pciBuses_.count(bus) != 0; }

PciFunction& Machine::AddPciFunction(uint8_t bus, uint8_t device, uint8_t function, uint16_t vendorId,
                                     uint16_t deviceId, uint32_t bar0, uint8_t interruptLine) {
  AddPciBus(bus);
  auto f = std::make_unique<PciFunction>();
  f->SetWord(0x00, vendorId);
  f->SetWord(0x02, deviceId);
  f->SetDword(0x10, bar0);
  f->config[0x3C] = interruptLine;
  f->config[0x3D] = 1;  // INTA
  f->writable.fill(0xFF);
  for (uint32_t o : {0x00u, 0x01u, 0x02u, 0x03u, 0x08u, 0x09u, 0x0Au, 0x0Bu, 0x0Eu, 0x3Du}) f->writable[o] = 0;
  PciFunction& ref = *f;
  pci_[PciKey(bus, device, function)] = std::move(f);
  return ref;
}

PciFunction* Machine::FindPciFunction(uint8_t bus, uint8_t device, uint8_t function) {
  auto it = pci_.find(PciKey(bus, device, function));
  return it == pci_.end() ? nullptr : it->second.get();
}

uint32_t Machine::ReadPciConfig(uint32_t bus, uint32_t slotNumber, void* buffer, uint32_t offset, uint32_t length) {
  if (bus > 0xFF || !HasPciBus(static_cast<uint8_t>(bus)) || !buffer) return 0;
  PciFunction* f = FindPciFunction(static_cast<uint8_t>(bus), slotNumber & 0x1F, (slotNumber >> 5) & 7);
  if (!f) {
    uint32_t n = std::min<uint32_t>(length, 2);
    std::memset(buffer, 0xFF, n);
    return n;
  }
  if (offset >= 256) return 0;
  uint32_t n = std::min<uint32_t>(length, 256 - offset);
  std::memcpy(buffer, f->config.data() + offset, n);
  return n;
}

uint32_t Machine::WritePciConfig(uint32_t bus, uint32_t slotNumber, const void* buffer, uint32_t offset,
                                 uint32_t length) {
  if (bus > 0xFF || !HasPciBus(static_cast<uint8_t>(bus)) || !buffer || offset >= 256) return 0;
  PciFunction* f = FindPciFunction(static_cast<uint8_t>(bus), slotNumber & 0x1F, (slotNumber >> 5) & 7);
  if (!f) return 0;
  uint32_t n = std::min<uint32_t>(length, 256 - offset);
  const auto* in = static_cast<const uint8_t*>(buffer);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t mask = f->writable[offset + i];
    f->config[offset + i] = static_cast<uint8_t>((f->config[offset + i] & ~mask) | (in[i] & mask));
  }
  if (f->onWrite) f->onWrite(offset, n);
  return n;
}

std::vector<Machine::PciLocation> Machine::PciFunctions() const {
  std::vector<PciLocation> out;
  for (uint32_t key : KeysOf(pci_))
    out.push_back({static_cast<uint8_t>(key >> 8), static_cast<uint8_t>((key >> 3) & 0x1F),
                   static_cast<uint8_t>(key & 7)});
  return out;
}

// ---------------------------------------------------------------- EISA

void Machine::AddEisaSlot(unsigned slot, uint32_t productId) {
  if (slot < 1 || slot > 15 || eisa_.count(slot)) return;
  eisa_[slot] = productId;
  eisaIds_.push_back(std::make_unique<EisaIdDevice>(productId));
  MapIo(static_cast<uint16_t>(slot << 12 | 0xC80), 4, eisaIds_.back().get());
}

std::vector<unsigned> Machine::EisaSlots() const { return KeysOf(eisa_); }

// ---------------------------------------------------------------- interrupt lines

void Machine::SetLine(unsigned line, const void* source, bool raised) {
  if (raised)
    lines_[line].insert(source);
  else if (auto it = lines_.find(line); it != lines_.end()) {
    it->second.erase(source);
    if (it->second.empty()) lines_.erase(it);
  }
}

bool Machine::LineRaised(unsigned line) const { return lines_.count(line) != 0; }

std::vector<unsigned> Machine::RaisedLines() const { return KeysOf(lines_); }

// ---------------------------------------------------------------- clock

void Machine::Advance(uint64_t us) { AdvanceTo(now_ + us); }

void Machine::AdvanceTo(uint64_t timeUs) {
  for (unsigned n = 0; n < kMaxEventsPerAdvance && !events_.empty(); ++n) {
    auto it = events_.begin();
    if (it->first.first > timeUs) break;
    now_ = std::max(now_, it->first.first);
    std::function<void()> event = std::move(it->second);
    events_.erase(it);
    event();
  }
  now_ = std::max(now_, timeUs);
}

void Machine::Schedule(uint64_t atUs, std::function<void()> event) {
  events_.emplace(std::make_pair(std::max(atUs, now_), eventSeq_++), std::move(event));
}

uint64_t Machine::NextEventTime() const { return events_.empty() ? UINT64_MAX : events_.begin()->first.first; }

// ---------------------------------------------------------------- arena blocks

void* Machine::Allocate(size_t bytes, BlockKind kind, const void* owner, size_t align, size_t offsetInPage) {
  size_t size = std::max<size_t>(bytes, 1);
  void* p = arena::Acquire(size, align, offsetInPage);
  if (!p) return nullptr;
  blocks_[reinterpret_cast<uintptr_t>(p)] = {reinterpret_cast<uintptr_t>(p), size, kind, owner};
  return p;
}

void Machine::Free(void* block) {
  auto it = blocks_.find(reinterpret_cast<uintptr_t>(block));
  if (it == blocks_.end()) return;
  arena::Release(block);
  blocks_.erase(it);
}

const Machine::Block* Machine::FindBlock(const void* address) const {
  auto a = reinterpret_cast<uintptr_t>(address);
  auto it = blocks_.upper_bound(a);
  if (it == blocks_.begin()) return nullptr;
  --it;
  return a < it->second.start + it->second.size ? &it->second : nullptr;
}

bool Machine::BlockFenceIntact(const void* block) const { return arena::FenceIntact(block); }

// ---------------------------------------------------------------- physical map

uint32_t Machine::FrameOf(uint32_t page) const {
  auto it = frames_.find(page);
  return it != frames_.end() ? it->second : kDefaultFrameBase + page * kPageSize;
}

void Machine::MapPages(const void* start, const std::vector<uint32_t>& frames) {
  if (!arena::Contains(start)) return;
  uint32_t page = static_cast<uint32_t>((reinterpret_cast<uintptr_t>(start) - arena::Base()) / kPageSize);
  uint32_t pages = static_cast<uint32_t>(arena::Size() / kPageSize);
  for (size_t i = 0; i < frames.size() && page + i < pages; ++i) {
    uint32_t p = page + static_cast<uint32_t>(i);
    if (auto old = frames_.find(p); old != frames_.end()) {
      for (auto it = pages_.lower_bound(old->second); it != pages_.end() && it->first == old->second; ++it)
        if (it->second == p) {
          pages_.erase(it);
          break;
        }
    }
    uint32_t frame = frames[i] & ~(kPageSize - 1);
    frames_[p] = frame;
    pages_.emplace(frame, p);
  }
}

void Machine::MapContiguous(const void* start, size_t bytes, uint32_t physical) {
  uintptr_t s = reinterpret_cast<uintptr_t>(start) & ~uintptr_t{kPageSize - 1};
  uintptr_t e = reinterpret_cast<uintptr_t>(start) + std::max<size_t>(bytes, 1);
  std::vector<uint32_t> frames;
  for (uintptr_t p = s; p < e; p += kPageSize)
    frames.push_back((physical & ~(kPageSize - 1)) + static_cast<uint32_t>(p - s));
  MapPages(reinterpret_cast<const void*>(s), frames);
}

bool Machine::Translate(const void* address, size_t limit, uint32_t* physical, uint32_t* run) const {
  if (!arena::Contains(address)) return false;
  uintptr_t offset = reinterpret_cast<uintptr_t>(address) - arena::Base();
  uint32_t page = static_cast<uint32_t>(offset / kPageSize);
  uint32_t inPage = static_cast<uint32_t>(offset % kPageSize);
  uint32_t pages = static_cast<uint32_t>(arena::Size() / kPageSize);
  uint32_t frame = FrameOf(page);
  uint64_t length = kPageSize - inPage;
  while (length < limit && page + 1 < pages) {
    uint32_t next = FrameOf(page + 1);
    if (frame > 0xFFFFFFFFu - kPageSize || next != frame + kPageSize) break;
    ++page;
    frame = next;
    length += kPageSize;
  }
  *physical = FrameOf(static_cast<uint32_t>(offset / kPageSize)) + inPage;
  *run = static_cast<uint32_t>(std::min<uint64_t>(length, limit));
  return true;
}

uint8_t* Machine::HostOf(uint32_t physical, size_t* room) const {
  uint32_t frame = physical & ~(kPageSize - 1);
  uint32_t page;
  if (auto it = pages_.find(frame); it != pages_.end()) {
    page = it->second;
  } else {
    if (frame < kDefaultFrameBase) return nullptr;
    page = (frame - kDefaultFrameBase) / kPageSize;
    if (page >= arena::Size() / kPageSize || frames_.count(page)) return nullptr;
  }
  auto* host = reinterpret_cast<uint8_t*>(arena::Base() + uintptr_t{page} * kPageSize + (physical % kPageSize));
  // Devices reach only memory that a block holds, up to the block's end or the page's.
  const Block* b = FindBlock(host);
  if (!b) return nullptr;
  *room = std::min<size_t>(kPageSize - physical % kPageSize, b->start + b->size - reinterpret_cast<uintptr_t>(host));
  return host;
}

bool Machine::DmaRead(uint32_t physical, void* out, size_t bytes) const {
  auto* o = static_cast<uint8_t*>(out);
  for (size_t done = 0; done < bytes;) {
    size_t room;
    const uint8_t* h = HostOf(static_cast<uint32_t>(physical + done), &room);
    if (!h) return false;
    size_t n = std::min(room, bytes - done);
    std::memcpy(o + done, h, n);
    done += n;
  }
  return true;
}

bool Machine::DmaWrite(uint32_t physical, const void* in, size_t bytes) {
  const auto* i = static_cast<const uint8_t*>(in);
  for (size_t done = 0; done < bytes;) {
    size_t room;
    uint8_t* h = HostOf(static_cast<uint32_t>(physical + done), &room);
    if (!h) return false;
    size_t n = std::min(room, bytes - done);
    std::memcpy(h, i + done, n);
    done += n;
  }
  return true;
}

}  // namespace scsiport
