// The machine under the SCSI port library: I/O space dispatched by range to devices, PCI buses
// with both configuration mechanisms, ISA adapters and EISA slots, level interrupt lines, a
// virtual microsecond clock with device events, and the host memory that devices reach by DMA
// (the low-memory arena and its map onto 32-bit physical frames).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace scsiport {

// A device on the I/O bus. Offsets are relative to the start of the range it was mapped at;
// width is 1, 2 or 4 bytes.
class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual uint32_t IoRead(uint32_t offset, unsigned width) = 0;
  virtual void IoWrite(uint32_t offset, unsigned width, uint32_t value) = 0;
};

struct IoAccess {
  uint64_t timeUs;
  uint16_t port;
  uint8_t width;
  bool write;
  uint32_t value;
  std::string caller;  // the port library call in progress, or "machine" for direct accesses
};

// One PCI function: its 256-byte configuration space. Bytes whose writable mask is 0 keep their
// value on writes (vendor, device, class, header type by default).
struct PciFunction {
  std::array<uint8_t, 256> config{};
  std::array<uint8_t, 256> writable{};
  uint32_t bar0Length = 0x100;  // length of the range that base address register 0 decodes
  // Called after every write, with the offset and bytes written.
  std::function<void(uint32_t offset, uint32_t length)> onWrite;

  uint16_t Word(uint32_t offset) const { return static_cast<uint16_t>(config[offset] | config[offset + 1] << 8); }
  uint32_t Dword(uint32_t offset) const { return Word(offset) | static_cast<uint32_t>(Word(offset + 2)) << 16; }
  void SetWord(uint32_t offset, uint16_t v) {
    config[offset] = static_cast<uint8_t>(v);
    config[offset + 1] = static_cast<uint8_t>(v >> 8);
  }
  void SetDword(uint32_t offset, uint32_t v) {
    SetWord(offset, static_cast<uint16_t>(v));
    SetWord(offset + 2, static_cast<uint16_t>(v >> 16));
  }
};

// An ISA adapter as the system is configured for it (base, interrupt, DMA channel).
struct IsaAdapterSetting {
  uint16_t base = 0;
  uint32_t length = 0x20;
  uint32_t interruptLevel = 0;
  uint32_t dmaChannel = 0xFFFFFFFFu;  // 0xFFFFFFFF: none given
};

// What a block of the arena holds; the port library's translation rules depend on it.
enum class BlockKind { Buffer, Srb, SrbExtension, Sense, Uncached, DeviceExtension };

// Configuration mechanisms the chipset answers.
constexpr unsigned kPciMechanism1 = 1;
constexpr unsigned kPciMechanism2 = 2;

constexpr uint32_t kPageSize = 4096;

class Machine {
 public:
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // ---- I/O space. Ranges may not overlap; unmapped ports read all ones and ignore writes.
  bool MapIo(uint16_t base, uint32_t length, IoDevice* device);
  void UnmapIo(IoDevice* device);
  // Accesses through the bus, logged with the caller given.
  uint32_t In(uint16_t port, unsigned width, const char* caller = "machine");
  void Out(uint16_t port, unsigned width, uint32_t value, const char* caller = "machine");
  const std::deque<IoAccess>& IoLog() const { return ioLog_; }
  void ClearIoLog() { ioLog_.clear(); }
  void SetIoLogLimit(size_t entries) { ioLogLimit_ = entries; }

  // ---- PCI.
  void AddPciBus(uint8_t bus);
  bool HasPciBus(uint8_t bus) const;
  // A function with vendor and device id, BAR0 (an I/O base gets bit 0) and interrupt line.
  PciFunction& AddPciFunction(uint8_t bus, uint8_t device, uint8_t function, uint16_t vendorId, uint16_t deviceId,
                              uint32_t bar0 = 0, uint8_t interruptLine = 0);
  PciFunction* FindPciFunction(uint8_t bus, uint8_t device, uint8_t function);
  // Bus data reads: a missing bus gives 0 bytes; an empty slot 2 bytes of 0xFFFF; else the bytes
  // asked for that lie inside the 256-byte space. Slot numbers carry the device in bits 0-4 and
  // the function in bits 5-7.
  uint32_t ReadPciConfig(uint32_t bus, uint32_t slotNumber, void* buffer, uint32_t offset, uint32_t length);
  uint32_t WritePciConfig(uint32_t bus, uint32_t slotNumber, const void* buffer, uint32_t offset, uint32_t length);
  void SetPciMechanisms(unsigned mask) { pciMechanisms_ = mask; }
  // Every present function in bus, device, function order.
  struct PciLocation {
    uint8_t bus, device, function;
  };
  std::vector<PciLocation> PciFunctions() const;

  // ---- ISA and EISA.
  void AddIsaAdapter(const IsaAdapterSetting& setting) { isa_.push_back(setting); }
  const std::vector<IsaAdapterSetting>& IsaAdapters() const { return isa_; }
  // An occupied EISA slot (1-15) whose product id answers at slot << 12 | 0xC80 (four bytes).
  void AddEisaSlot(unsigned slot, uint32_t productId);
  std::vector<unsigned> EisaSlots() const;

  // ---- Level interrupt lines: a line is raised while any source holds it.
  void SetLine(unsigned line, const void* source, bool raised);
  bool LineRaised(unsigned line) const;
  std::vector<unsigned> RaisedLines() const;

  // ---- Virtual clock in microseconds, with device events that run when it passes their time.
  uint64_t Now() const { return now_; }
  void Advance(uint64_t us);
  void AdvanceTo(uint64_t timeUs);
  void Schedule(uint64_t atUs, std::function<void()> event);
  bool HasEvents() const { return !events_.empty(); }
  uint64_t NextEventTime() const;

  // ---- Host memory in the arena. Blocks are zeroed and fenced by poisoned red zones; all of a
  // machine's blocks go with it. The owner tags a block for the port library's rules.
  void* Allocate(size_t bytes, BlockKind kind = BlockKind::Buffer, const void* owner = nullptr, size_t align = 16,
                 size_t offsetInPage = SIZE_MAX);
  void Free(void* block);
  struct Block {
    uintptr_t start;
    size_t size;
    BlockKind kind;
    const void* owner;
  };
  const Block* FindBlock(const void* address) const;  // the block that holds the address
  // False when the red zones around the block were written (only checked without AddressSanitizer,
  // which catches the write itself).
  bool BlockFenceIntact(const void* block) const;

  // ---- Physical map: each arena page has a 32-bit frame. By default pages are contiguous from
  // 1 MB; a test places pages anywhere.
  void MapPages(const void* start, const std::vector<uint32_t>& frames);       // one frame per page
  void MapContiguous(const void* start, size_t bytes, uint32_t physical);     // page-granular
  // The physical address of an arena address and the contiguous run from it within limit bytes;
  // false for an address outside the arena.
  bool Translate(const void* address, size_t limit, uint32_t* physical, uint32_t* run) const;
  // Device DMA through the same map; false (nothing moved past the failure) when any byte has no
  // block of the arena behind it.
  bool DmaRead(uint32_t physical, void* out, size_t bytes) const;
  bool DmaWrite(uint32_t physical, const void* in, size_t bytes);

 private:
  struct Range {
    uint32_t base, length;
    IoDevice* device;
  };
  uint32_t Dispatch(uint16_t port, unsigned width, bool write, uint32_t value);
  bool PciConfigPort(uint16_t port, unsigned width, bool write, uint32_t* value);
  void Log(uint16_t port, unsigned width, bool write, uint32_t value, const char* caller);
  uint32_t FrameOf(uint32_t page) const;
  uint8_t* HostOf(uint32_t physical, size_t* room) const;

  std::vector<Range> ranges_;
  std::deque<IoAccess> ioLog_;
  size_t ioLogLimit_ = 1u << 20;

  std::set<uint8_t> pciBuses_;
  std::map<uint32_t, std::unique_ptr<PciFunction>> pci_;  // key bus << 8 | device << 3 | function
  unsigned pciMechanisms_ = kPciMechanism1 | kPciMechanism2;
  uint32_t mech1Address_ = 0;
  uint8_t mech2Enable_ = 0, mech2Forward_ = 0;

  std::vector<IsaAdapterSetting> isa_;
  std::vector<std::unique_ptr<IoDevice>> eisaIds_;
  std::map<unsigned, uint32_t> eisa_;

  std::map<unsigned, std::set<const void*>> lines_;

  uint64_t now_ = 0;
  uint64_t eventSeq_ = 0;
  std::map<std::pair<uint64_t, uint64_t>, std::function<void()>> events_;

  std::map<uintptr_t, Block> blocks_;
  std::map<uint32_t, uint32_t> frames_;       // arena page -> frame, where placed by a test
  std::multimap<uint32_t, uint32_t> pages_;   // frame -> arena page, the inverse
};

// The low-memory arena shared by all machines of the process.
namespace arena {
bool Contains(const void* address, size_t bytes = 1);
uintptr_t Base();
size_t Size();
}  // namespace arena

}  // namespace scsiport
