// The port driver and the services a miniport imports.
#include "scsiport/port.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "win32/modules.h"

namespace scsiport {

// ---------------------------------------------------------------- faults

namespace {

std::mutex& FaultLock() {
  static std::mutex m;
  return m;
}
std::vector<Fault>& FaultList() {
  static std::vector<Fault> f;
  return f;
}

void RaiseFault(FaultKind kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
void RaiseFault(FaultKind kind, const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::lock_guard<std::mutex> guard(FaultLock());
  FaultList().push_back({kind, text});
}

}  // namespace

std::vector<Fault> TakeFaults() {
  std::lock_guard<std::mutex> guard(FaultLock());
  std::vector<Fault> out;
  out.swap(FaultList());
  return out;
}

size_t FaultCount() {
  std::lock_guard<std::mutex> guard(FaultLock());
  return FaultList().size();
}

// ---------------------------------------------------------------- the call in progress

namespace {

struct CallFrame {
  PortDriver* port;
  PortDriver::Impl* impl;
  Adapter* adapter;
  const char* name;
  SCSI_REQUEST_BLOCK* starting;  // the SRB HwStartIo was given
};

thread_local std::vector<CallFrame> tCalls;

class CallScope {
 public:
  CallScope(PortDriver* port, PortDriver::Impl* impl, Adapter* adapter, const char* name,
            SCSI_REQUEST_BLOCK* starting = nullptr) {
    tCalls.push_back({port, impl, adapter, name, starting});
  }
  ~CallScope() { tCalls.pop_back(); }
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;
};

CallFrame* CurrentCall() { return tCalls.empty() ? nullptr : &tCalls.back(); }

constexpr ULONG kSenseLength = 18;
constexpr uint32_t kIsaDmaLimit = 16u << 20;

}  // namespace

// ---------------------------------------------------------------- port state

struct PortDriver::Impl {
  enum class State { Idle, Pending, Waiting, Outstanding, Completed };
  struct SrbState {
    size_t adapter;
    State state = State::Idle;
    unsigned busyCount = 0;
    uint64_t deadline = UINT64_MAX;
    uint64_t resubmitAt = 0;
    void* ownedData = nullptr;
  };
  struct ResetState {
    bool active = false;
    unsigned attempts = 0;
    uint64_t retryAt = 0;
    ULONG pathId = 0;
  };

  PortDriver& port;
  std::map<SCSI_REQUEST_BLOCK*, SrbState> srbs;
  std::map<size_t, ResetState> resets;
  std::set<unsigned> maskedLines;

  bool nestedInterrupt = false;

  explicit Impl(PortDriver& p) : port(p) {}

  // The adapter's raised line, delivered inside a call of its miniport.
  void DeliverInside(Adapter* a) {
    if (nestedInterrupt || !a || !a->started || !a->hw.HwInterrupt ||
        !machine().LineRaised(a->config.BusInterruptLevel))
      return;
    nestedInterrupt = true;
    {
      CallScope call(&port, this, a, "HwInterrupt");
      a->hw.HwInterrupt(a->deviceExtension);
    }
    nestedInterrupt = false;
  }

  Machine& machine() { return port.machine_; }

  Adapter* ByExtension(const void* deviceExtension, const char* service) {
    for (auto& a : port.adapters_)
      if (a->deviceExtension == deviceExtension) return a.get();
    RaiseFault(FaultKind::BadCall, "%s with unknown device extension %p", service, deviceExtension);
    return nullptr;
  }

  // ---- discovery
  struct Place {
    INTERFACE_TYPE type;
    ULONG bus, slot;
    uint32_t start, length;
    bool inMemory;
    ULONG level;
    ULONG dma;
    KINTERRUPT_MODE mode;
  };

  static bool HexPrefix(uint16_t value, const HW_INITIALIZATION_DATA* hw, bool device) {
    USHORT length = device ? hw->DeviceIdLength : hw->VendorIdLength;
    const char* want = static_cast<const char*>(device ? hw->DeviceId : hw->VendorId);
    if (length == 0) return true;
    if (!want || length > 4) return false;
    char have[8];
    std::snprintf(have, sizeof have, "%04X", value);
    for (USHORT i = 0; i < length; ++i)
      if (std::toupper(static_cast<unsigned char>(want[i])) != have[i]) return false;
    return true;
  }

  bool Claimed(INTERFACE_TYPE type, ULONG bus, ULONG slot, uint32_t start) const {
    for (const auto& a : port.adapters_) {
      if (a->interfaceType != type) continue;
      if (type == PCIBus ? (a->bus == bus && a->slot == slot) : a->placeStart == start) return true;
    }
    return false;
  }

  std::vector<Place> Places(const HW_INITIALIZATION_DATA* hw) {
    std::vector<Place> places;
    Machine& m = machine();
    switch (hw->AdapterInterfaceType) {
      case PCIBus:
        for (const auto& loc : m.PciFunctions()) {
          PciFunction* f = m.FindPciFunction(loc.bus, loc.device, loc.function);
          if (!HexPrefix(f->Word(0), hw, false) || !HexPrefix(f->Word(2), hw, true)) continue;
          uint32_t bar = f->Dword(0x10);
          bool io = bar & 1;
          places.push_back({PCIBus, loc.bus, static_cast<ULONG>(loc.device | loc.function << 5),
                            io ? bar & ~3u : bar & ~0xFu, f->bar0Length, !io, f->config[0x3C], SP_UNINITIALIZED_VALUE,
                            LevelSensitive});
        }
        break;
      case Isa:
        for (const auto& s : m.IsaAdapters())
          places.push_back({Isa, 0, 0, s.base, s.length, false, s.interruptLevel, s.dmaChannel, Latched});
        break;
      case Eisa:
        for (unsigned slot : m.EisaSlots())
          places.push_back({Eisa, 0, slot, slot << 12 | 0xC00, 0x100, false, 0, SP_UNINITIALIZED_VALUE, Latched});
        break;
      default:
        break;
    }
    return places;
  }

  void FillConfig(Adapter& a, const Place& p, const HW_INITIALIZATION_DATA* hw) {
    a.interfaceType = p.type;
    a.placeStart = p.start;
    a.bus = p.bus;
    a.slot = p.slot;
    a.hw = *hw;
    a.ranges.assign(std::max<ULONG>(hw->NumberOfAccessRanges, 1), ACCESS_RANGE{});
    a.ranges[0].RangeStart.QuadPart = p.start;
    a.ranges[0].RangeLength = p.length;
    a.ranges[0].RangeInMemory = p.inMemory;
    PORT_CONFIGURATION_INFORMATION& c = a.config;
    c = {};
    c.Length = sizeof(PORT_CONFIGURATION_INFORMATION);
    c.SystemIoBusNumber = p.bus;
    c.AdapterInterfaceType = p.type;
    c.BusInterruptLevel = p.level;
    c.InterruptMode = p.mode;
    c.MaximumTransferLength = SP_UNINITIALIZED_VALUE;
    c.NumberOfPhysicalBreaks = SP_UNINITIALIZED_VALUE;
    c.DmaChannel = p.dma;
    c.DmaPort = SP_UNINITIALIZED_VALUE;
    c.DmaChannel2 = SP_UNINITIALIZED_VALUE;
    c.DmaPort2 = SP_UNINITIALIZED_VALUE;
    c.NumberOfAccessRanges = hw->NumberOfAccessRanges;
    c.AccessRanges = reinterpret_cast<ACCESS_RANGE(*)[]>(a.ranges.data());
    std::memset(c.InitiatorBusId, 0xFF, sizeof c.InitiatorBusId);
    c.MapBuffers = hw->MapBuffers;
    c.NeedPhysicalAddresses = hw->NeedPhysicalAddresses;
    c.TaggedQueuing = hw->TaggedQueuing;
    c.AutoRequestSense = hw->AutoRequestSense;
    c.MultipleRequestPerLu = hw->MultipleRequestPerLu;
    c.ReceiveEvent = hw->ReceiveEvent;
    c.MaximumNumberOfTargets = 8;
    c.SlotNumber = p.slot;
    c.DeviceExtensionSize = hw->DeviceExtensionSize;
    c.SpecificLuExtensionSize = hw->SpecificLuExtensionSize;
    c.SrbExtensionSize = hw->SrbExtensionSize;
  }

  void DropAdapter(Adapter* a) {
    if (a->uncached) machine().Free(a->uncached);
    machine().Free(a->deviceExtension);
    std::erase_if(port.adapters_, [a](const std::unique_ptr<Adapter>& p) { return p.get() == a; });
  }

  // One HwFindAdapter call at a place; true when an adapter started.
  bool TryPlace(const Place& p, const HW_INITIALIZATION_DATA* hw, PVOID context, BOOLEAN* again) {
    auto owned = std::make_unique<Adapter>();
    Adapter* a = owned.get();
    a->index = static_cast<int>(port.adapters_.size());
    FillConfig(*a, p, hw);
    a->deviceExtension = machine().Allocate(std::max<ULONG>(hw->DeviceExtensionSize, 1), BlockKind::DeviceExtension, a);
    port.adapters_.push_back(std::move(owned));
    *again = FALSE;
    ULONG result;
    {
      CallScope call(&port, this, a, "HwFindAdapter");
      result = hw->HwFindAdapter(a->deviceExtension, context, nullptr, nullptr, &a->config, again);
    }
    if (result != SP_RETURN_FOUND) {
      DropAdapter(a);
      return false;
    }
    a->found = true;
    BOOLEAN ok;
    {
      CallScope call(&port, this, a, "HwInitialize");
      ok = hw->HwInitialize(a->deviceExtension);
    }
    if (!ok) return false;  // kept as found but not started
    a->started = true;
    a->nextAllowed = true;
    if (port.options_.scanOnInitialize) Scan(*a);
    return true;
  }

  void Scan(Adapter& a) {
    unsigned targets = a.config.MaximumNumberOfTargets ? std::min<unsigned>(a.config.MaximumNumberOfTargets, 16) : 8;
    for (unsigned t = 0; t < targets; ++t) {
      if (t == a.config.InitiatorBusId[0]) continue;
      SCSI_REQUEST_BLOCK* srb =
          port.NewScsiSrb(static_cast<size_t>(a.index), static_cast<UCHAR>(t), 0, {SCSIOP_INQUIRY, 0, 0, 0, 36, 0}, 36);
      if (!srb) return;
      UCHAR status = port.Execute(static_cast<size_t>(a.index), srb, 30000000);
      if (SRB_STATUS(status) == SRB_STATUS_SUCCESS || SRB_STATUS(status) == SRB_STATUS_DATA_OVERRUN) {
        const auto* data = static_cast<const uint8_t*>(srb->DataBuffer);
        a.inquiry[t].assign(data, data + std::min<ULONG>(srb->DataTransferLength, 36));
      }
      port.FreeSrb(srb);
    }
  }

  ULONG Initialize(PVOID argument1, PHW_INITIALIZATION_DATA hw, PVOID context) {
    if (argument1 != this) return STATUS_INVALID_PARAMETER;
    if (!hw || hw->HwInitializationDataSize != sizeof(HW_INITIALIZATION_DATA)) return STATUS_REVISION_MISMATCH;
    if (!hw->HwFindAdapter || !hw->HwInitialize || !hw->HwStartIo) return STATUS_INVALID_PARAMETER;
    bool started = false;
    for (const Place& p : Places(hw)) {
      if (Claimed(p.type, p.bus, p.slot, p.start)) continue;
      unsigned calls = p.type == PCIBus ? 1 : port.options_.maxAgainCalls;
      for (unsigned n = 0; n < calls; ++n) {
        BOOLEAN again = FALSE;
        started |= TryPlace(p, hw, context, &again);
        if (!again) break;
      }
    }
    return started ? STATUS_SUCCESS : STATUS_NO_SUCH_DEVICE;
  }

  // ---- requests
  bool WithinLimits(const Adapter& a, const SCSI_REQUEST_BLOCK* srb) {
    const PORT_CONFIGURATION_INFORMATION& c = a.config;
    if (srb->Function != SRB_FUNCTION_EXECUTE_SCSI || srb->DataTransferLength == 0) return true;
    if (c.MaximumTransferLength != SP_UNINITIALIZED_VALUE && srb->DataTransferLength > c.MaximumTransferLength)
      return false;
    if (reinterpret_cast<uintptr_t>(srb->DataBuffer) & c.AlignmentMask) return false;
    if (c.NumberOfPhysicalBreaks != SP_UNINITIALIZED_VALUE) {
      const auto* p = static_cast<const uint8_t*>(srb->DataBuffer);
      ULONG left = srb->DataTransferLength, runs = 0;
      while (left) {
        uint32_t phys, run;
        if (!machine().Translate(p, left, &phys, &run) || run == 0) return false;
        ++runs;
        p += run;
        left -= run;
      }
      if (runs > c.NumberOfPhysicalBreaks + 1) return false;
    }
    return true;
  }

  void Deliver(Adapter& a, SCSI_REQUEST_BLOCK* srb, SrbState& st) {
    st.state = State::Completed;
    port.completions_.push_back({machine().Now(), a.index, srb, srb->SrbStatus});
  }

  void Complete(Adapter& a, SCSI_REQUEST_BLOCK* srb) {
    auto it = srbs.find(srb);
    if (it == srbs.end()) {
      RaiseFault(FaultKind::UnknownCompletion, "adapter %d completed SRB %p that the port never issued", a.index,
                 static_cast<void*>(srb));
      return;
    }
    SrbState& st = it->second;
    if (st.state == State::Completed) {
      RaiseFault(FaultKind::SecondCompletion, "adapter %d completed SRB %p a second time", a.index,
                 static_cast<void*>(srb));
      return;
    }
    if (st.state != State::Outstanding || st.adapter != static_cast<size_t>(a.index)) {
      RaiseFault(FaultKind::UnknownCompletion, "adapter %d completed SRB %p that it does not hold", a.index,
                 static_cast<void*>(srb));
      return;
    }
    if (srb->SrbExtension && !machine().BlockFenceIntact(srb->SrbExtension))
      RaiseFault(FaultKind::ExtensionOverrun, "adapter %d wrote past the SRB extension of SRB %p", a.index,
                 static_cast<void*>(srb));
    std::erase(a.outstanding, srb);
    if (SRB_STATUS(srb->SrbStatus) == SRB_STATUS_BUSY && st.busyCount < port.options_.busyRetries) {
      ++st.busyCount;
      st.state = State::Waiting;
      st.resubmitAt = machine().Now() + port.options_.busyDelayUs;
      return;
    }
    Deliver(a, srb, st);
  }

  void CompleteMatching(Adapter& a, UCHAR path, UCHAR target, UCHAR lun, UCHAR status) {
    SCSI_REQUEST_BLOCK* starting = nullptr;
    for (auto it = tCalls.rbegin(); it != tCalls.rend(); ++it)
      if (it->adapter == &a && it->starting) {
        starting = it->starting;
        break;
      }
    std::vector<SCSI_REQUEST_BLOCK*> held = a.outstanding;
    for (SCSI_REQUEST_BLOCK* srb : held) {
      if (srb == starting) continue;
      if ((path != 0xFF && srb->PathId != path) || (target != 0xFF && srb->TargetId != target) ||
          (lun != 0xFF && srb->Lun != lun))
        continue;
      srb->SrbStatus = status;
      Complete(a, srb);
    }
  }

  bool ServiceInterrupts() {
    Machine& m = machine();
    std::erase_if(maskedLines, [&m](unsigned l) { return !m.LineRaised(l); });
    bool called = false;
    for (unsigned line : m.RaisedLines()) {
      if (maskedLines.count(line)) continue;
      std::vector<Adapter*> on;
      for (auto& a : port.adapters_)
        if (a->started && a->hw.HwInterrupt && a->config.BusInterruptLevel == line) on.push_back(a.get());
      if (on.empty()) {
        // Lines of another port driver on the same machine are that driver's business.
        if (!OtherPortOwns(line)) {
          RaiseFault(FaultKind::UnclaimedInterrupt, "line %u raised with no adapter connected", line);
          maskedLines.insert(line);
        }
        continue;
      }
      bool storm = true;
      for (unsigned pass = 0; pass < 64 && m.LineRaised(line); ++pass) {
        bool claimed = false;
        for (Adapter* a : on) {
          if (!m.LineRaised(line)) break;
          CallScope call(&port, this, a, "HwInterrupt");
          claimed |= a->hw.HwInterrupt(a->deviceExtension) != FALSE;
          called = true;
        }
        if (!m.LineRaised(line)) {
          storm = false;
          break;
        }
        if (!claimed) {
          RaiseFault(FaultKind::UnclaimedInterrupt, "line %u stays raised and no adapter claims it", line);
          maskedLines.insert(line);
          storm = false;
          break;
        }
      }
      if (storm && m.LineRaised(line)) {
        RaiseFault(FaultKind::UnclaimedInterrupt, "line %u stays raised although its adapters claim it", line);
        maskedLines.insert(line);
      }
    }
    return called;
  }

  bool OtherPortOwns(unsigned line);

  bool StartOne(Adapter& a) {
    if (!a.started || !a.nextAllowed) return false;
    bool perLu = a.hw.MultipleRequestPerLu || a.hw.TaggedQueuing;
    for (auto it = a.pending.begin(); it != a.pending.end(); ++it) {
      SCSI_REQUEST_BLOCK* srb = *it;
      // A tagged request goes beside others to its LU when the adapter said it queues tags.
      bool tagged = a.config.TaggedQueuing && (srb->SrbFlags & SRB_FLAGS_QUEUE_ACTION_ENABLE);
      if (srb->Function == SRB_FUNCTION_EXECUTE_SCSI && !perLu && !tagged &&
          std::any_of(a.outstanding.begin(), a.outstanding.end(), [srb](const SCSI_REQUEST_BLOCK* o) {
            return o->Function == SRB_FUNCTION_EXECUTE_SCSI && o->PathId == srb->PathId &&
                   o->TargetId == srb->TargetId && o->Lun == srb->Lun;
          }))
        continue;
      a.pending.erase(it);
      SrbState& st = srbs[srb];
      st.state = State::Outstanding;
      ULONG seconds = srb->TimeOutValue ? srb->TimeOutValue : port.options_.defaultTimeOutSeconds;
      st.deadline = machine().Now() + uint64_t{seconds} * 1000000;
      a.outstanding.push_back(srb);
      a.nextAllowed = false;
      ++port.startCount_;
      CallScope call(&port, this, &a, "HwStartIo", srb);
      a.hw.HwStartIo(a.deviceExtension, srb);
      return true;
    }
    return false;
  }

  bool StartRequests() {
    bool any = false;
    for (size_t i = 0; i < port.adapters_.size(); ++i) any |= StartOne(*port.adapters_[i]);
    return any;
  }

  void Reset(Adapter& a, ULONG pathId) {
    ResetState& rs = resets[static_cast<size_t>(a.index)];
    BOOLEAN accepted = FALSE;
    if (a.hw.HwResetBus) {
      CallScope call(&port, this, &a, "HwResetBus");
      accepted = a.hw.HwResetBus(a.deviceExtension, pathId);
    }
    port.resets_.push_back({machine().Now(), a.index, pathId, accepted != FALSE});
    if (accepted) {
      rs = {};
      // Whatever the miniport still holds on that bus died with the reset.
      std::vector<SCSI_REQUEST_BLOCK*> held = a.outstanding;
      for (SCSI_REQUEST_BLOCK* srb : held) {
        if (srb->PathId != pathId) continue;
        std::erase(a.outstanding, srb);
        srb->SrbStatus = SRB_STATUS_BUS_RESET;
        Deliver(a, srb, srbs[srb]);
      }
      a.nextAllowed = true;
      return;
    }
    if (rs.attempts < port.options_.resetRetries) {
      rs.active = true;
      rs.pathId = pathId;
      ++rs.attempts;
      rs.retryAt = machine().Now() + port.options_.resetRetryDelayUs;
      return;
    }
    // Given up: the timed-out requests stay with the miniport and are not timed again.
    rs = {};
    for (SCSI_REQUEST_BLOCK* srb : a.outstanding)
      if (srbs[srb].deadline <= machine().Now()) srbs[srb].deadline = UINT64_MAX;
  }

  bool HandleDue() {
    uint64_t now = machine().Now();
    bool any = false;
    for (auto& [srb, st] : srbs) {
      if (st.state == State::Waiting && st.resubmitAt <= now) {
        st.state = State::Pending;
        srb->SrbStatus = SRB_STATUS_PENDING;
        port.adapters_[st.adapter]->pending.push_front(srb);
        any = true;
      }
    }
    for (auto& ap : port.adapters_) {
      Adapter& a = *ap;
      ResetState& rs = resets[static_cast<size_t>(a.index)];
      if (rs.active) {
        if (rs.retryAt <= now) {
          Reset(a, rs.pathId);
          any = true;
        }
        continue;
      }
      for (SCSI_REQUEST_BLOCK* srb : a.outstanding) {
        if (srbs[srb].deadline <= now) {
          Reset(a, srb->PathId);
          any = true;
          break;
        }
      }
    }
    return any;
  }

  // Interrupts first, then starts, then what is due; else the clock moves to the next thing to
  // happen. Ends when nothing is left (true), at the time limit, or when the SRB completed.
  bool Run(uint64_t limit, const SCSI_REQUEST_BLOCK* until) {
    for (uint64_t step = 0; step < port.options_.maxPumpSteps; ++step) {
      if (until && port.Completed(until)) return false;
      if (ServiceInterrupts() || StartRequests() || HandleDue()) continue;
      uint64_t next = NextDue();
      if (next == UINT64_MAX) return true;
      if (next > limit) {
        if (!until) machine().AdvanceTo(limit);
        return false;
      }
      machine().AdvanceTo(next);
    }
    return false;
  }

  uint64_t NextDue() {
    uint64_t next = machine().NextEventTime();
    for (auto& [srb, st] : srbs) {
      if (st.state == State::Waiting) next = std::min(next, st.resubmitAt);
      // A deadline already passed is being dealt with (a reset, or its retries).
      if (st.state == State::Outstanding && st.deadline > machine().Now()) next = std::min(next, st.deadline);
    }
    for (auto& [i, rs] : resets)
      if (rs.active) next = std::min(next, rs.retryAt);
    return next;
  }
};

namespace {
std::mutex gPortsLock;
std::set<PortDriver::Impl*> gPorts;
}  // namespace

bool PortDriver::Impl::OtherPortOwns(unsigned line) {
  std::lock_guard<std::mutex> guard(gPortsLock);
  for (Impl* other : gPorts) {
    if (other == this || &other->machine() != &machine()) continue;
    for (auto& a : other->port.adapters_)
      if (a->started && a->config.BusInterruptLevel == line) return true;
  }
  return false;
}

// ---------------------------------------------------------------- PortDriver

PortDriver::PortDriver(Machine& machine, PortOptions options)
    : machine_(machine), options_(options), impl_(std::make_unique<Impl>(*this)) {
  std::lock_guard<std::mutex> guard(gPortsLock);
  gPorts.insert(impl_.get());
}

PortDriver::~PortDriver() {
  {
    std::lock_guard<std::mutex> guard(gPortsLock);
    gPorts.erase(impl_.get());
  }
  for (auto& [srb, st] : impl_->srbs) {
    if (st.ownedData) machine_.Free(st.ownedData);
    if (srb->SrbExtension) machine_.Free(srb->SrbExtension);
    if (srb->SenseInfoBuffer) machine_.Free(srb->SenseInfoBuffer);
    machine_.Free(srb);
  }
  for (auto& a : adapters_) {
    if (a->uncached) machine_.Free(a->uncached);
    machine_.Free(a->deviceExtension);
  }
  if (module_) FreeLibrary(module_);
}

ULONG PortDriver::Load(const char* moduleName) {
  module_ = LoadLibraryA(moduleName);
  if (!module_) return STATUS_DEVICE_DOES_NOT_EXIST;
  FARPROC entry = GetProcAddress(module_, "DriverEntry");
  if (!entry) return STATUS_DEVICE_DOES_NOT_EXIST;
  return Run(win32::ProcAs<PDRIVER_ENTRY>(entry));
}

ULONG PortDriver::Run(PDRIVER_ENTRY entry) {
  static char registryPath[] = "\\Registry\\Machine\\System\\CurrentControlSet\\Services\\Miniport";
  CallScope call(this, impl_.get(), nullptr, "DriverEntry");
  return entry(impl_.get(), registryPath);
}

void* PortDriver::Export(const char* name) const {
  return module_ ? reinterpret_cast<void*>(GetProcAddress(module_, name)) : nullptr;
}

SCSI_REQUEST_BLOCK* PortDriver::NewSrb(size_t adapter, UCHAR function) {
  if (adapter >= adapters_.size()) return nullptr;
  Adapter& a = *adapters_[adapter];
  auto* srb = static_cast<SCSI_REQUEST_BLOCK*>(machine_.Allocate(sizeof(SCSI_REQUEST_BLOCK), BlockKind::Srb, &a));
  if (!srb) return nullptr;
  srb->Length = sizeof(SCSI_REQUEST_BLOCK);
  srb->Function = function;
  srb->QueueTag = SP_UNTAGGED;
  srb->QueueAction = SRB_SIMPLE_TAG_REQUEST;
  srb->TimeOutValue = options_.defaultTimeOutSeconds;
  if (a.hw.SrbExtensionSize)
    srb->SrbExtension = machine_.Allocate(a.hw.SrbExtensionSize, BlockKind::SrbExtension, &a);
  srb->SenseInfoBuffer = machine_.Allocate(kSenseLength, BlockKind::Sense, srb);
  srb->SenseInfoBufferLength = kSenseLength;
  impl_->srbs[srb] = {adapter};
  return srb;
}

SCSI_REQUEST_BLOCK* PortDriver::NewScsiSrb(size_t adapter, UCHAR target, UCHAR lun, std::initializer_list<UCHAR> cdb,
                                           ULONG dataLength, bool dataOut) {
  SCSI_REQUEST_BLOCK* srb = NewSrb(adapter);
  if (!srb) return nullptr;
  srb->TargetId = target;
  srb->Lun = lun;
  srb->CdbLength = static_cast<UCHAR>(std::min<size_t>(cdb.size(), sizeof srb->Cdb));
  std::copy_n(cdb.begin(), srb->CdbLength, srb->Cdb);
  if (dataLength) {
    void* data = machine_.Allocate(dataLength, BlockKind::Buffer, srb);
    impl_->srbs[srb].ownedData = data;
    srb->DataBuffer = data;
    srb->DataTransferLength = dataLength;
    srb->SrbFlags = dataOut ? SRB_FLAGS_DATA_OUT : SRB_FLAGS_DATA_IN;
  }
  return srb;
}

void PortDriver::FreeSrb(SCSI_REQUEST_BLOCK* srb) {
  auto it = impl_->srbs.find(srb);
  if (it == impl_->srbs.end()) return;
  if (it->second.state != Impl::State::Idle && it->second.state != Impl::State::Completed) return;
  if (it->second.ownedData) machine_.Free(it->second.ownedData);
  if (srb->SrbExtension) machine_.Free(srb->SrbExtension);
  if (srb->SenseInfoBuffer) machine_.Free(srb->SenseInfoBuffer);
  impl_->srbs.erase(it);
  machine_.Free(srb);
}

void PortDriver::Submit(size_t adapter, SCSI_REQUEST_BLOCK* srb) {
  auto it = impl_->srbs.find(srb);
  if (adapter >= adapters_.size() || it == impl_->srbs.end() || it->second.adapter != adapter ||
      (it->second.state != Impl::State::Idle && it->second.state != Impl::State::Completed)) {
    RaiseFault(FaultKind::BadCall, "SRB %p submitted while not free for adapter %zu", static_cast<void*>(srb),
               adapter);
    return;
  }
  Adapter& a = *adapters_[adapter];
  Impl::SrbState& st = it->second;
  st.busyCount = 0;
  srb->SrbStatus = SRB_STATUS_PENDING;
  if (!impl_->WithinLimits(a, srb)) {
    if (!options_.letOnePast) {
      srb->SrbStatus = SRB_STATUS_INVALID_REQUEST;
      impl_->Deliver(a, srb, st);
      return;
    }
    options_.letOnePast = false;
  }
  st.state = Impl::State::Pending;
  a.pending.push_back(srb);
}

bool PortDriver::Pump(uint64_t maxUs) { return impl_->Run(machine_.Now() + maxUs, nullptr); }

UCHAR PortDriver::Execute(size_t adapter, SCSI_REQUEST_BLOCK* srb, uint64_t maxUs) {
  Submit(adapter, srb);
  impl_->Run(machine_.Now() + maxUs, srb);
  return Completed(srb) ? srb->SrbStatus : static_cast<UCHAR>(SRB_STATUS_PENDING);
}

bool PortDriver::Completed(const SCSI_REQUEST_BLOCK* srb) const {
  auto it = impl_->srbs.find(const_cast<SCSI_REQUEST_BLOCK*>(srb));
  return it != impl_->srbs.end() && it->second.state == Impl::State::Completed;
}

}  // namespace scsiport

// ---------------------------------------------------------------- services

using scsiport::Adapter;
using scsiport::CallFrame;
using scsiport::CurrentCall;
using scsiport::FaultKind;
using scsiport::RaiseFault;

namespace {

// The adapter of a service call, checked against the call in progress.
Adapter* ServiceAdapter(PVOID deviceExtension, const char* service, CallFrame** frame) {
  *frame = CurrentCall();
  if (!*frame) {
    RaiseFault(FaultKind::BadCall, "%s outside any port library call", service);
    return nullptr;
  }
  return (*frame)->impl->ByExtension(deviceExtension, service);
}

uint16_t PortNumber(const void* port, const char* service, bool* ok) {
  auto p = reinterpret_cast<uintptr_t>(port);
  *ok = p <= 0xFFFF;
  if (!*ok) RaiseFault(FaultKind::BadCall, "%s on port address %p beyond the I/O space", service, port);
  return static_cast<uint16_t>(p);
}

uint32_t PortRead(const void* port, unsigned width, const char* service) {
  CallFrame* frame = CurrentCall();
  if (!frame) {
    RaiseFault(FaultKind::PortIoOutsideCall, "%s of port %p outside any port library call", service, port);
    return 0xFFFFFFFFu;
  }
  bool ok;
  uint16_t p = PortNumber(port, service, &ok);
  return ok ? frame->port->machine().In(p, width, frame->name) : 0xFFFFFFFFu;
}

void PortWrite(const void* port, unsigned width, uint32_t value, const char* service) {
  CallFrame* frame = CurrentCall();
  if (!frame) {
    RaiseFault(FaultKind::PortIoOutsideCall, "%s of port %p outside any port library call", service, port);
    return;
  }
  bool ok;
  uint16_t p = PortNumber(port, service, &ok);
  if (ok) frame->port->machine().Out(p, width, value, frame->name);
}

}  // namespace

extern "C" {

ULONG ScsiPortInitialize(PVOID Argument1, PVOID, PHW_INITIALIZATION_DATA HwInitializationData, PVOID HwContext) {
  CallFrame* frame = CurrentCall();
  if (!frame || frame->adapter) {
    RaiseFault(FaultKind::BadCall, "ScsiPortInitialize outside DriverEntry");
    return STATUS_INVALID_PARAMETER;
  }
  return frame->impl->Initialize(Argument1, HwInitializationData, HwContext);
}

ULONG ScsiPortGetBusData(PVOID DeviceExtension, ULONG BusDataType, ULONG SystemIoBusNumber, ULONG SlotNumber,
                         PVOID Buffer, ULONG Length) {
  CallFrame* frame;
  if (!ServiceAdapter(DeviceExtension, "ScsiPortGetBusData", &frame)) return 0;
  if (BusDataType != PCIConfiguration) return 0;
  return frame->port->machine().ReadPciConfig(SystemIoBusNumber, SlotNumber, Buffer, 0, Length);
}

ULONG ScsiPortSetBusDataByOffset(PVOID DeviceExtension, ULONG BusDataType, ULONG SystemIoBusNumber, ULONG SlotNumber,
                                 PVOID Buffer, ULONG Offset, ULONG Length) {
  CallFrame* frame;
  if (!ServiceAdapter(DeviceExtension, "ScsiPortSetBusDataByOffset", &frame)) return 0;
  if (BusDataType != PCIConfiguration) return 0;
  return frame->port->machine().WritePciConfig(SystemIoBusNumber, SlotNumber, Buffer, Offset, Length);
}

PVOID ScsiPortGetDeviceBase(PVOID HwDeviceExtension, INTERFACE_TYPE, ULONG, SCSI_PHYSICAL_ADDRESS IoAddress,
                            ULONG NumberOfBytes, BOOLEAN InIoSpace) {
  CallFrame* frame;
  if (!ServiceAdapter(HwDeviceExtension, "ScsiPortGetDeviceBase", &frame)) return nullptr;
  // Only I/O space is modelled; its addresses are the port numbers themselves.
  if (!InIoSpace || IoAddress.QuadPart < 0 || IoAddress.QuadPart + NumberOfBytes > 0x10000) return nullptr;
  return reinterpret_cast<PVOID>(static_cast<uintptr_t>(IoAddress.LowPart));
}

VOID ScsiPortFreeDeviceBase(PVOID, PVOID) {}

SCSI_PHYSICAL_ADDRESS ScsiPortConvertUlongToPhysicalAddress(ULONG UlongAddress) {
  SCSI_PHYSICAL_ADDRESS a;
  a.QuadPart = UlongAddress;
  return a;
}

ULONG ScsiPortConvertPhysicalAddressToUlong(SCSI_PHYSICAL_ADDRESS Address) { return Address.LowPart; }

PVOID ScsiPortGetUncachedExtension(PVOID HwDeviceExtension, PPORT_CONFIGURATION_INFORMATION, ULONG NumberOfBytes) {
  CallFrame* frame;
  Adapter* a = ServiceAdapter(HwDeviceExtension, "ScsiPortGetUncachedExtension", &frame);
  if (!a) return nullptr;
  if (std::strcmp(frame->name, "HwFindAdapter") != 0) {
    RaiseFault(FaultKind::BadCall, "ScsiPortGetUncachedExtension outside HwFindAdapter (in %s)", frame->name);
    return nullptr;
  }
  if (a->uncached) return NumberOfBytes <= a->uncachedSize ? a->uncached : nullptr;
  // A common buffer starts on a page, as the system's DMA allocator gives it.
  a->uncached = frame->port->machine().Allocate(NumberOfBytes, scsiport::BlockKind::Uncached, a, scsiport::kPageSize);
  if (!a->uncached) return nullptr;
  a->uncachedSize = NumberOfBytes;
  if (frame->port->options().onUncachedExtension) frame->port->options().onUncachedExtension(a->uncached, NumberOfBytes);
  return a->uncached;
}

SCSI_PHYSICAL_ADDRESS ScsiPortGetPhysicalAddress(PVOID HwDeviceExtension, PSCSI_REQUEST_BLOCK Srb,
                                                 PVOID VirtualAddress, ULONG* Length) {
  SCSI_PHYSICAL_ADDRESS result;
  result.QuadPart = 0;
  if (Length) *Length = 0;
  CallFrame* frame;
  Adapter* a = ServiceAdapter(HwDeviceExtension, "ScsiPortGetPhysicalAddress", &frame);
  if (!a) return result;
  if (!Length) {
    RaiseFault(FaultKind::BadCall, "ScsiPortGetPhysicalAddress without a length");
    return result;
  }
  scsiport::Machine& m = frame->port->machine();
  const auto* va = static_cast<const uint8_t*>(VirtualAddress);
  const uint8_t* end = nullptr;  // end of the memory the rules allow from va
  if (!Srb) {
    const scsiport::Machine::Block* b = m.FindBlock(va);
    if (b && b->owner == a &&
        (b->kind == scsiport::BlockKind::Uncached || b->kind == scsiport::BlockKind::SrbExtension))
      end = reinterpret_cast<const uint8_t*>(b->start + b->size);
  } else {
    auto inside = [va](const void* start, ULONG bytes) {
      const auto* s = static_cast<const uint8_t*>(start);
      return s && bytes && va >= s && va < s + bytes ? s + bytes : nullptr;
    };
    const scsiport::Machine::Block* sb = m.FindBlock(Srb);
    if (sb && sb->kind == scsiport::BlockKind::Srb && sb->owner == a) {
      end = inside(Srb->DataBuffer, Srb->DataTransferLength);
      if (!end) end = inside(Srb->SenseInfoBuffer, Srb->SenseInfoBufferLength);
    }
  }
  uint32_t physical = 0, run = 0;
  if (!end || !m.Translate(va, static_cast<size_t>(end - va), &physical, &run)) {
    RaiseFault(FaultKind::BadTranslation, "adapter %d asked the physical address of %p with SRB %p (in %s)", a->index,
               VirtualAddress, static_cast<void*>(Srb), frame->name);
    return result;
  }
  if (!a->config.Dma32BitAddresses && a->found) {
    if (physical >= scsiport::kIsaDmaLimit) {
      RaiseFault(FaultKind::BadTranslation, "adapter %d without 32-bit DMA got physical address 0x%08X", a->index,
                 physical);
      return result;
    }
    run = std::min<uint32_t>(run, scsiport::kIsaDmaLimit - physical);
  }
  result.QuadPart = physical;
  *Length = run;
  return result;
}

VOID ScsiPortNotification(SCSI_NOTIFICATION_TYPE NotificationType, PVOID HwDeviceExtension, ...) {
  CallFrame* frame;
  Adapter* a = ServiceAdapter(HwDeviceExtension, "ScsiPortNotification", &frame);
  if (!a) return;
  scsiport::NotificationRecord record{frame->port->machine().Now(), a->index, NotificationType, nullptr, 0, 0, 0};
  va_list args;
  va_start(args, HwDeviceExtension);
  switch (NotificationType) {
    case RequestComplete:
      record.srb = va_arg(args, PSCSI_REQUEST_BLOCK);
      break;
    case NextLuRequest:
      record.pathId = static_cast<UCHAR>(va_arg(args, int));
      record.targetId = static_cast<UCHAR>(va_arg(args, int));
      record.lun = static_cast<UCHAR>(va_arg(args, int));
      break;
    default:
      break;
  }
  va_end(args);
  frame->impl->port.RecordNotification(record);
  switch (NotificationType) {
    case RequestComplete:
      frame->impl->Complete(*a, record.srb);
      break;
    case NextRequest:
    case NextLuRequest:
      a->nextAllowed = true;
      break;
    default:
      break;
  }
}

VOID ScsiPortCompleteRequest(PVOID HwDeviceExtension, UCHAR PathId, UCHAR TargetId, UCHAR Lun, UCHAR SrbStatus) {
  CallFrame* frame;
  Adapter* a = ServiceAdapter(HwDeviceExtension, "ScsiPortCompleteRequest", &frame);
  if (a) frame->impl->CompleteMatching(*a, PathId, TargetId, Lun, SrbStatus);
}

VOID ScsiPortLogError(PVOID HwDeviceExtension, PSCSI_REQUEST_BLOCK Srb, UCHAR PathId, UCHAR TargetId, UCHAR Lun,
                      ULONG ErrorCode, ULONG UniqueId) {
  CallFrame* frame;
  Adapter* a = ServiceAdapter(HwDeviceExtension, "ScsiPortLogError", &frame);
  if (!a) return;
  frame->impl->port.RecordError(
      {frame->port->machine().Now(), a->index, Srb, PathId, TargetId, Lun, ErrorCode, UniqueId});
}

VOID ScsiPortStallExecution(ULONG Delay) {
  CallFrame* frame = CurrentCall();
  if (!frame) {
    RaiseFault(FaultKind::BadCall, "ScsiPortStallExecution outside any port library call");
    return;
  }
  frame->port->machine().Advance(Delay);
  if (frame->port->options().interruptsInStalls) frame->impl->DeliverInside(frame->adapter);
}

UCHAR ScsiPortReadPortUchar(PUCHAR Port) {
  return static_cast<UCHAR>(PortRead(Port, 1, "ScsiPortReadPortUchar"));
}
USHORT ScsiPortReadPortUshort(PUSHORT Port) {
  return static_cast<USHORT>(PortRead(Port, 2, "ScsiPortReadPortUshort"));
}
ULONG ScsiPortReadPortUlong(PULONG Port) { return PortRead(Port, 4, "ScsiPortReadPortUlong"); }
VOID ScsiPortWritePortUchar(PUCHAR Port, UCHAR Value) { PortWrite(Port, 1, Value, "ScsiPortWritePortUchar"); }
VOID ScsiPortWritePortUshort(PUSHORT Port, USHORT Value) { PortWrite(Port, 2, Value, "ScsiPortWritePortUshort"); }
VOID ScsiPortWritePortUlong(PULONG Port, ULONG Value) { PortWrite(Port, 4, Value, "ScsiPortWritePortUlong"); }

ULONG ScsiPortArenaToUlong(const void* Address) {
  if (!Address) return 0;
  if (!scsiport::arena::Contains(Address)) {
    RaiseFault(FaultKind::BadArenaValue, "address %p outside the low-memory arena", Address);
    return 0;
  }
  return static_cast<ULONG>(reinterpret_cast<uintptr_t>(Address));
}

PVOID ScsiPortUlongToArena(ULONG Value) {
  if (!Value) return nullptr;
  auto* p = reinterpret_cast<void*>(static_cast<uintptr_t>(Value));
  if (!scsiport::arena::Contains(p)) {
    RaiseFault(FaultKind::BadArenaValue, "value 0x%08X is no address in the low-memory arena", Value);
    return nullptr;
  }
  return p;
}

}  // extern "C"
