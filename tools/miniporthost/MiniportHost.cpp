// The miniport host session: command line, machine, port driver, report.
#include "MiniportHost.h"

#include <array>
#include <cstdio>
#include <map>
#include <memory>

#include "emulator/adapters/fastscsi/chip.h"
#include "emulator/scanner.h"
#include "emulator/scsibus/devices.h"
#include "emulator/ultrawide/chip.h"
#include "scsiport/port.h"
#include "win32/errors.h"

namespace miniporthost {
namespace {

namespace uw = emulator::ultrawide;
namespace fs = emulator::fastscsi;
namespace sb = emulator::scsibus;

struct AdapterKind {
  const char* name;
  uint8_t chipType;  // Ultra-Wide chip type; 0 for a Fast SCSI board
  fs::BoardKind board = fs::BoardKind::Isa;
};
constexpr AdapterKind kKinds[] = {
    {"uw2300", 1},
    {"uw2500", 2},
    {"uw2700", 3},
    {"fsisa", 0, fs::BoardKind::Isa},
    {"fsvl", 0, fs::BoardKind::Vl},
    {"fspnp", 0, fs::BoardKind::IsaPnp},
    {"fseisa", 0, fs::BoardKind::Eisa},
    {"fseisa2", 0, fs::BoardKind::EisaTwoChannel},
    {"fs1100", 0, fs::BoardKind::Pci1100},
    {"fs1200", 0, fs::BoardKind::Pci1200},
    {"fs1300", 0, fs::BoardKind::Pci1300},
    {"fsultra", 0, fs::BoardKind::PciUltra},
};

// What the report says about a target's tagged queuing: the queue depth, or nothing (off).
struct Tagging {
  bool on = false;
  unsigned depth = 0;
};

// The emulated adapter hardware of one session: an Ultra-Wide chip or a Fast SCSI board, each
// chip with a bus of its own.
class Hardware {
 public:
  Hardware(scsiport::Machine& machine, const AdapterKind& kind, bool tags) {
    if (kind.chipType) {
      buses_.push_back(std::make_shared<sb::Bus>());
      uw::ChipOptions options;
      options.chipType = kind.chipType;
      auto eeprom = std::make_shared<uw::Eeprom>(uw::Eeprom::Defaults(options.chipType));
      eeprom->Seal();
      wide_ = std::make_unique<uw::UltraWideChip>(machine, buses_[0], options, eeprom);
      return;
    }
    fs::BoardSetup setup;
    setup.kind = kind.board;
    if (fs::IsPci(kind.board)) setup.ioBase = 0xE000;
    const size_t chips = kind.board == fs::BoardKind::EisaTwoChannel ? 2 : 1;
    for (size_t i = 0; i < chips; ++i) buses_.push_back(std::make_shared<sb::Bus>());
    fast_ = std::make_unique<fs::FastBoard>(machine, setup, buses_);
    if (tags) {
      // The EEPROM's tag-enable byte (the low byte of word 3) for every target.
      std::array<uint16_t, 16> words = fast_->DefaultConfig();
      words[3] |= 0x00FF;
      fast_->WriteConfig(words);
    }
  }
  // The I/O base a Fast SCSI board's channel i runs at (an EISA board's channels lie inside
  // the slot's range); 0 for an Ultra-Wide chip, which runs at the range the port gave.
  uint16_t ChannelBase(size_t adapter) const {
    return fast_ && adapter < fast_->ChipCount() ? fast_->chip(adapter).base() : 0;
  }
  std::vector<std::shared_ptr<sb::Bus>>& buses() { return buses_; }
  // The bus of the port's adapter i (the channels of a board are found in order).
  sb::Bus& BusOf(size_t adapter) { return *buses_[adapter < buses_.size() ? adapter : 0]; }
  Tagging TagsOf(size_t adapter, unsigned target) {
    Tagging t;
    if (wide_) {
      t.on = wide_->RamWord(0xA0) >> target & 1;
      t.depth = wide_->RamByte(0xD0 + target);
      return t;
    }
    if (adapter < fast_->ChipCount()) {
      fs::FastChip& chip = fast_->chip(adapter);
      t.on = chip.RamByte(0x4A) >> target & 1;
      t.depth = chip.RamByte(0x20 + target);
    }
    return t;
  }

 private:
  std::vector<std::shared_ptr<sb::Bus>> buses_;
  std::unique_ptr<uw::UltraWideChip> wide_;
  std::unique_ptr<fs::FastBoard> fast_;
};

struct Options {
  std::string miniport;
  const AdapterKind* adapter = nullptr;
  std::map<unsigned, std::string> targets;
  bool tags = false;
};

// The adapter's own SCSI id on every emulated board, and the ids a bus has: 16 on the wide
// Ultra-Wide buses, 8 on the narrow Fast SCSI ones.
constexpr unsigned kAdapterId = 7;
unsigned BusIds(const AdapterKind& kind) { return kind.chipType ? 16 : 8; }

void Usage(std::ostream& err) {
  err << "usage: miniporthost --miniport NAME --adapter KIND [--target ID=disk|widedisk|cdrom|scanner]... [--tags]\n"
         "  KIND: uw2300, uw2500, uw2700 (Ultra-Wide, ids 0-15); fsisa, fsvl, fspnp, fseisa, fseisa2, fs1100,\n"
         "  fs1200, fs1300, fsultra (Fast SCSI, ids 0-7; fseisa2 has two channels, each with the targets given);\n"
         "  the adapter itself is id 7. --tags enables tagged queuing in a Fast SCSI board's EEPROM.\n";
}

bool Parse(const std::vector<std::string>& args, Options* o, std::ostream& err) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--tags") {
      o->tags = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      err << "miniporthost: " << a << " needs a value\n";
      return false;
    }
    const std::string& value = args[++i];
    if (a == "--miniport") {
      o->miniport = value;
    } else if (a == "--adapter") {
      o->adapter = nullptr;
      for (const AdapterKind& k : kKinds)
        if (value == k.name) o->adapter = &k;
      if (!o->adapter) {
        err << "miniporthost: unknown adapter kind " << value << "\n";
        return false;
      }
    } else if (a == "--target") {
      const size_t eq = value.find('=');
      unsigned id = 0;
      int used = 0;
      const std::string number = value.substr(0, eq);
      if (eq == std::string::npos || std::sscanf(number.c_str(), "%u%n", &id, &used) != 1 ||
          used != static_cast<int>(number.size()) || id > 15) {
        err << "miniporthost: bad target " << value << "\n";
        return false;
      }
      const std::string type = value.substr(eq + 1);
      if (type != "disk" && type != "widedisk" && type != "cdrom" && type != "scanner") {
        err << "miniporthost: unknown target type " << type << "\n";
        return false;
      }
      if (!o->targets.emplace(id, type).second) {
        err << "miniporthost: target " << id << " given twice\n";
        return false;
      }
    } else {
      err << "miniporthost: unknown option " << a << "\n";
      return false;
    }
  }
  if (o->miniport.empty() || !o->adapter) {
    err << "miniporthost: --miniport and --adapter are required\n";
    return false;
  }
  for (const auto& [id, type] : o->targets) {
    if (id == kAdapterId) {
      err << "miniporthost: target " << id << " is the adapter's own SCSI id\n";
      return false;
    }
    if (id >= BusIds(*o->adapter)) {
      err << "miniporthost: target " << id << " is beyond the " << BusIds(*o->adapter) << " ids of the bus of "
          << o->adapter->name << "\n";
      return false;
    }
  }
  return true;
}

std::string Field(const std::vector<uint8_t>& inquiry, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to && i < inquiry.size(); ++i) s += static_cast<char>(inquiry[i] >= 0x20 && inquiry[i] < 0x7F ? inquiry[i] : '?');
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s.empty() ? "-" : s;
}

std::string TypeName(uint8_t type) {
  switch (type) {
    case 0x00: return "disk";
    case 0x05: return "cdrom";
    case 0x06: return "scanner";
    default: {
      char b[16];
      std::snprintf(b, sizeof b, "type-%u", type);
      return b;
    }
  }
}

std::string Hex(uint32_t v, int digits) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%0*X", digits, v);
  return b;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  if (!Parse(args, &o, err)) {
    Usage(err);
    return kBadCommand;
  }
  scsiport::Machine machine;
  Hardware hardware(machine, *o.adapter, o.tags);
  std::vector<std::shared_ptr<emulator::Scanner>> scanners;
  for (auto& bus : hardware.buses()) {
    for (const auto& [id, type] : o.targets) {
      if (type == "disk") {
        bus->Attach(static_cast<uint8_t>(id), sb::BlockDevice::Disk(1u << 20));
      } else if (type == "widedisk") {
        sb::TargetSettings settings = sb::BlockDevice::DiskSettings();
        settings.inquiry.flags7 |= sb::kInquiryWide16;
        bus->Attach(static_cast<uint8_t>(id), std::make_shared<sb::BlockDevice>(settings, 1u << 20, 512, false));
      } else if (type == "cdrom") {
        bus->Attach(static_cast<uint8_t>(id), sb::BlockDevice::CdRom(300000));
      } else {
        scanners.push_back(std::make_shared<emulator::Scanner>());
        bus->Attach(static_cast<uint8_t>(id), std::make_shared<sb::ScannerTarget>(scanners.back()));
      }
    }
  }

  scsiport::PortDriver port(machine);
  const std::string module = o.miniport + ".mpd";
  port.Load(module.c_str());
  if (port.Export("DriverEntry") == nullptr) {
    err << "miniporthost: the miniport " << module << " cannot be loaded (error " << GetLastError() << ")\n";
    return kNoAdapter;
  }
  if (port.AdapterCount() == 0) {
    err << "miniporthost: " << o.miniport << " found no adapter of kind " << o.adapter->name << "\n";
    return kNoAdapter;
  }
  bool started = false;
  for (size_t i = 0; i < port.AdapterCount(); ++i) {
    scsiport::Adapter& a = port.adapter(i);
    started |= a.started;
    const ULONG channel = hardware.ChannelBase(i);
    const ULONG base = channel ? channel : a.ranges.empty() ? 0 : a.ranges[0].RangeStart.LowPart;
    out << "adapter " << i << ": bus " << a.bus << ", slot " << (a.slot & 0x1F) << "." << (a.slot >> 5) << ", I/O base "
        << Hex(base, 4) << ", IRQ " << a.config.BusInterruptLevel << ", SCSI id "
        << unsigned{a.config.InitiatorBusId[0]} << ", chip " << o.adapter->name
        << (a.started ? "" : " (not started)") << "\n";
    if (!a.started) continue;
    for (unsigned t = 0; t < 16; ++t) {
      if (a.inquiry[t].empty()) continue;
      // A command after the scan carries the negotiations that the INQUIRY enabled; the first
      // one also takes the unit attention of the start-up's bus reset.
      for (int n = 0; n < 2; ++n) {
        SCSI_REQUEST_BLOCK* srb = port.NewScsiSrb(i, static_cast<UCHAR>(t), 0, {SCSIOP_TEST_UNIT_READY, 0, 0, 0, 0, 0}, 0);
        port.Execute(i, srb, 10000000);
        port.FreeSrb(srb);
      }
      const std::vector<uint8_t>& q = a.inquiry[t];
      const sb::Agreement agreed = hardware.BusOf(i).AgreementOf(a.config.InitiatorBusId[0], static_cast<uint8_t>(t));
      const Tagging tags = hardware.TagsOf(i, t);
      out << "target " << t << ": " << TypeName(q[0] & 0x1F) << " " << Field(q, 8, 16) << " " << Field(q, 16, 32)
          << ", width " << (8u << agreed.width) << " bits, ";
      if (agreed.offset)
        out << "sync period " << unsigned{agreed.period} << " offset " << unsigned{agreed.offset}
            << (agreed.dt ? " DT" : "");
      else
        out << "async";
      out << ", tags ";
      if (tags.on)
        out << tags.depth;
      else
        out << "off";
      out << "\n";
    }
  }
  for (const auto& e : port.errorLog())
    out << "error log: adapter " << e.adapter << ", code " << e.errorCode << ", unique id " << Hex(e.uniqueId, 8) << "\n";
  if (!started) err << "miniporthost: no adapter started\n";
  return started ? kStarted : kNoAdapter;
}

}  // namespace miniporthost
