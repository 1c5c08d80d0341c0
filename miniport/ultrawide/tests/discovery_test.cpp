// Registration and PCI discovery of the Ultra-Wide adapters through DriverEntry.
#include <functional>

#include "rig.h"

namespace sarnel::testing {
namespace {

class DiscoveryTest : public Rig {};

struct PresentCase {
  const char* name;
  std::vector<uint8_t> types;  // chips on the machine, one per PCI device from 4
  uint8_t bus;
  ULONG status;
};

void PrintTo(const PresentCase& c, std::ostream* os) { *os << c.name; }

class PresentTest : public Rig, public ::testing::WithParamInterface<PresentCase> {};

TEST_P(PresentTest, EachDeviceIdRegistersAndAnySuccessWins) {
  const PresentCase& c = GetParam();
  for (size_t i = 0; i < c.types.size(); ++i) {
    uw::ChipOptions o;
    o.chipType = c.types[i];
    o.pciBus = c.bus;
    o.pciDevice = static_cast<uint8_t>(4 + i);
    o.ioBase = static_cast<uint16_t>(0xE000 + 0x100 * i);
    Disk(Chip(o), 0);
  }
  EXPECT_EQ(Load(), c.status);
  ASSERT_EQ(port_->AdapterCount(), c.types.size());
  for (size_t i = 0; i < c.types.size(); ++i) {
    scsiport::Adapter& a = port_->adapter(i);
    EXPECT_TRUE(a.started) << i;
    EXPECT_EQ(a.config.MaximumNumberOfTargets, 16);
    EXPECT_EQ(a.config.NumberOfPhysicalBreaks, 17u);
    EXPECT_EQ(a.config.InitiatorBusId[0], 7);
    EXPECT_EQ(a.bus, c.bus);
    EXPECT_FALSE(a.inquiry[0].empty()) << "the disk answered the port's scan";
  }
  // The port's order of registration is 2700, 2500, 2300.
  if (c.types.size() == 3) {
    EXPECT_EQ(port_->adapter(0).config.MaximumTransferLength, 0xF000u);
    EXPECT_EQ(port_->adapter(2).config.MaximumTransferLength, 0xFFFFFFFFu);
  }
  for (const auto& e : port_->errorLog()) ADD_FAILURE() << "logged " << std::hex << e.uniqueId;
}

INSTANTIATE_TEST_SUITE_P(Table, PresentTest,
                         ::testing::Values(PresentCase{"One2300", {1}, 0, STATUS_SUCCESS},
                                           PresentCase{"One2700", {3}, 0, STATUS_SUCCESS},
                                           PresentCase{"AllThree", {3, 2, 1}, 0, STATUS_SUCCESS},
                                           PresentCase{"None", {}, 0, STATUS_NO_SUCH_DEVICE},
                                           PresentCase{"OnBus3", {2}, 3, STATUS_SUCCESS}),
                         CaseName());

// A second adapter whose configuration a first one changes while the port walks the places
// (through the first one's configuration writes), so that the second probe sees what the port
// did not match on.
struct RefusedCase {
  const char* name;
  std::function<void(scsiport::PciFunction&)> change;
  ULONG unique;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedTest : public Rig, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedTest, ProbeRefusesWithItsOwnLogEntry) {
  const RefusedCase& c = GetParam();
  uw::UltraWideChip& first = ChipOfType(1, 4, 0xE000);
  uw::UltraWideChip& second = ChipOfType(1, 5, 0xE400);
  scsiport::PciFunction* victim = &second.pci();
  bool changed = false;
  first.pci().onWrite = [&, victim](uint32_t, uint32_t) {
    if (!changed) c.change(*victim);
    changed = true;
  };
  EXPECT_EQ(Load(), STATUS_SUCCESS);
  EXPECT_EQ(port_->AdapterCount(), 1u);
  EXPECT_EQ(LoggedIds(), std::vector<ULONG>{c.unique});
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedTest,
    ::testing::Values(RefusedCase{"VendorFFFF", [](scsiport::PciFunction& f) { f.SetWord(0, 0xFFFF); }, 0x3291FFFF},
                      RefusedCase{"OtherVendor", [](scsiport::PciFunction& f) { f.SetWord(0, 0x1234); }, 0x329E1234},
                      RefusedCase{"OtherDevice", [](scsiport::PciFunction& f) { f.SetWord(2, 0x2400); }, 0x32B82400},
                      RefusedCase{"Irq2", [](scsiport::PciFunction& f) { f.config[0x3C] = 2; }, 0x42D40002},
                      RefusedCase{"BaseMismatch", [](scsiport::PciFunction& f) { f.SetDword(0x10, 0xD001); },
                                  0x32F6D000}),
    CaseName());

TEST_F(DiscoveryTest, ZeroRangeWalksTheSlotsAndRefusesABaseOfZero) {
  // A function whose base address register holds 0: the port offers a range at 0, the driver
  // walks every slot of every bus from the start, passes over the empty ones and refuses this one.
  machine_.AddPciFunction(0, 3, 0, 0x10CD, 0x2300, 0x1, 11);
  EXPECT_EQ(Load(), STATUS_NO_SUCH_DEVICE);
  EXPECT_EQ(port_->AdapterCount(), 0u);
  EXPECT_EQ(LoggedIds(), std::vector<ULONG>{0x33040000});
}

TEST_F(DiscoveryTest, ModuleExportsDriverEntryOnly) {
  const std::string command = std::string("nm -D --defined-only ") + SARNEL_MODULE_FILE + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> exported;
  char line[512];
  while (fgets(line, sizeof line, p)) {
    std::string s(line);
    const auto sp = s.find_last_of(' ');
    const char kind = sp != std::string::npos && sp >= 2 ? s[sp - 1] : '?';
    std::string name = s.substr(sp + 1);
    if (!name.empty() && name.back() == '\n') name.pop_back();
    if (kind == 'T' || kind == 'W' || kind == 'D' || kind == 'B' || kind == 'R') exported.push_back(name);
  }
  pclose(p);
  std::vector<std::string> ours;
  for (const std::string& n : exported)
    if (n.rfind("__", 0) != 0 && n.rfind("_init", 0) != 0 && n.rfind("_fini", 0) != 0 && n.rfind("_edata", 0) != 0 &&
        n.rfind("_end", 0) != 0)
      ours.push_back(n);
  EXPECT_EQ(ours, std::vector<std::string>{"DriverEntry"});

  // Undefined symbols: the port library's, and the toolchain's own (sanitizers, C++ support).
  p = popen((std::string("nm -D --undefined-only ") + SARNEL_MODULE_FILE).c_str(), "r");
  ASSERT_NE(p, nullptr);
  while (fgets(line, sizeof line, p)) {
    std::string s(line);
    std::string name = s.substr(s.find_last_of(' ') + 1);
    if (!name.empty() && name.back() == '\n') name.pop_back();
    const auto at = name.find('@');
    if (at != std::string::npos) name = name.substr(0, at);
    const bool port = name.rfind("ScsiPort", 0) == 0;
    const bool toolchain = name.rfind("__", 0) == 0 || name.rfind("_ITM_", 0) == 0 || name.rfind("_Jv_", 0) == 0 ||
                           name == "memset" || name == "memcpy";
    EXPECT_TRUE(port || toolchain) << "imports " << name;
  }
  pclose(p);
}

}  // namespace
}  // namespace sarnel::testing
