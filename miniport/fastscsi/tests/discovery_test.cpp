// Registration and discovery through the module's DriverEntry: the bus order, ISA, VL, Plug and
// Play, EISA with one and two channels, and PCI per device.
#include <cstdio>
#include <set>
#include <string>

#include "helpers.h"

namespace tolvane_test {
namespace {

using Registration = TolvaneTest;

TEST_F(Registration, StopsAtTheFirstBusWithACountedAdapter) {
  BoardSetup isa = Kind(BoardKind::Isa);
  isa.irq = 11;
  isa.configuredIrq = 10;  // the system says 10, the chip is set to 11
  Board(isa);
  BoardSetup eisa = Kind(BoardKind::Eisa);
  eisa.eisaSlot = 3;
  Board(eisa);
  Board(Kind(BoardKind::Pci1200));
  EXPECT_EQ(Load(), STATUS_NO_SUCH_DEVICE);
  EXPECT_EQ(port_->AdapterCount(), 0u);
  EXPECT_FALSE(Touched(0x3C80, 0x3CFF)) << "no EISA registration";
  EXPECT_FALSE(Touched(0xE000, 0xE00F)) << "no PCI registration";
}

TEST_F(Registration, WithoutIsaAdaptersGoesOnToEisaThenPci) {
  Board(Kind(BoardKind::Pci1200));
  EXPECT_EQ(Load(), STATUS_SUCCESS);
  ASSERT_EQ(port_->AdapterCount(), 1u);
  EXPECT_EQ(port_->adapter(0).interfaceType, PCIBus);
  EXPECT_TRUE(port_->adapter(0).started);
}

// An ISA board on DMA channel 5 with the system's setting given; a PCI board waits behind it.
class IsaDma : public TolvaneTest {
 protected:
  void Check(uint32_t configured, bool found) {
    BoardSetup s = Kind(BoardKind::Isa);
    s.dmaChannel = 5;
    s.configuredDma = configured;
    Board(s);
    Board(Kind(BoardKind::Pci1200));
    Load();
    if (!found) {
      EXPECT_EQ(port_->AdapterCount(), 0u) << "a refused ISA adapter still ends registration";
      EXPECT_FALSE(Touched(0xE000, 0xE00F));
      return;
    }
    ASSERT_EQ(port_->AdapterCount(), 1u);
    EXPECT_EQ(port_->adapter(0).config.DmaChannel, 5u);
    EXPECT_EQ(port_->adapter(0).config.Dma32BitAddresses, FALSE);
    EXPECT_EQ(Ext().busType, kBusIsa);
    EXPECT_EQ(Ext().physicalMask, 0xFFFFFFu);
    EXPECT_EQ(Ext().config->dmaChannel, 5);
  }
};

TEST_F(IsaDma, NotGivenTakesTheChipsChannel) { Check(0xFFFFFFFFu, true); }
TEST_F(IsaDma, SameChannelIsFound) { Check(5, true); }
TEST_F(IsaDma, OtherChannelIsCountedButNotFound) { Check(6, false); }

TEST_F(Registration, VlBoard) {
  BoardSetup s = Kind(BoardKind::Vl);
  s.irq = 12;
  FastBoard& b = Board(s);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  ASSERT_EQ(port_->AdapterCount(), 1u);
  EXPECT_TRUE(port_->adapter(0).started);
  EXPECT_EQ(Ext().busType, kBusVl);
  EXPECT_EQ(port_->adapter(0).config.Dma32BitAddresses, TRUE);
  EXPECT_EQ(Ext().interruptLevel, 12);
  EXPECT_EQ(Ext().physicalMask, 0x7FFFFFFu);
  EXPECT_EQ(b.chip().eepromWrites, 0u) << "a sound EEPROM at the VL word addresses is left alone";
  EXPECT_TRUE(b.chip().running);
}

TEST_F(Registration, PlugAndPlayBoardAndItsBusReset) {
  FastBoard& b = Board(Kind(BoardKind::IsaPnp));
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  ASSERT_EQ(port_->AdapterCount(), 1u);
  EXPECT_EQ(Ext().busType, kBusIsaPnp);
  EXPECT_EQ(b.chip().extraControl, 0x49);
  EXPECT_EQ(Ext().fixFlags & 0x02, 0x02) << "version 0x21 gets the asynchronous-transfer fix";
  machine_.ClearIoLog();
  SCSI_REQUEST_BLOCK* srb = port_->NewSrb(0, SRB_FUNCTION_RESET_BUS);
  EXPECT_EQ(port_->Execute(0, srb), SRB_STATUS_SUCCESS);
  auto a = Writes(0x279), c = Writes(0xA79);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(a[0].value, 2u);
  EXPECT_EQ(c[0].value, 2u);
  EXPECT_TRUE(b.chip().running) << "the microcode runs again after the reset";
  port_->FreeSrb(srb);
}

using Eisa = TolvaneTest;

TEST_F(Eisa, OneChannelBoard) {
  BoardSetup s = Kind(BoardKind::Eisa);
  s.eisaSlot = 4;
  s.irq = 14;
  Board(s);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  ASSERT_EQ(port_->AdapterCount(), 1u);
  EXPECT_EQ(Ext().ioBase, 0x4C30);
  EXPECT_EQ(Ext().busType, kBusEisa);
  EXPECT_EQ(Ext().interruptLevel, 14);
  EXPECT_EQ(port_->adapter(0).config.InterruptMode, LevelSensitive);
  EXPECT_EQ(port_->adapter(0).config.BusInterruptLevel, 14u);
  EXPECT_TRUE(port_->adapter(0).started);
}

TEST_F(Eisa, TwoTwoChannelBoardsAreFoundWhole) {
  BoardSetup s = Kind(BoardKind::EisaTwoChannel);
  s.eisaSlot = 1;
  FastBoard& first = Board(s);
  s.eisaSlot = 2;
  FastBoard& second = Board(s);
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  ASSERT_EQ(port_->AdapterCount(), 4u);
  std::vector<USHORT> bases;
  for (size_t i = 0; i < 4; ++i) {
    bases.push_back(Ext(i).ioBase);
    EXPECT_TRUE(port_->adapter(i).started);
  }
  EXPECT_EQ(bases, (std::vector<USHORT>{0x1C30, 0x1C50, 0x2C30, 0x2C50}));
  for (FastBoard* b : {&first, &second})
    for (size_t c = 0; c < 2; ++c) EXPECT_TRUE(b->chip(c).running);
}

TEST_F(Eisa, SlotBaseNotEndingInC00IsNotProbed) {
  BoardSetup s = Kind(BoardKind::Eisa);
  s.eisaSlot = 1;
  Board(s);
  gSeen.beforeFind = [](HW_DEVICE_EXTENSION*, PPORT_CONFIGURATION_INFORMATION ci) {
    ScsiPortAccessRange(ci, 0).RangeStart.QuadPart = 0x1D00;
  };
  machine_.ClearIoLog();
  EXPECT_EQ(Run(LinkedEisa), STATUS_NO_SUCH_DEVICE);
  EXPECT_EQ(gSeen.findResults, std::vector<ULONG>{SP_RETURN_NOT_FOUND});
  EXPECT_FALSE(Touched(0x1C00, 0x1DFF));
}

TEST_F(Eisa, UnknownProductIsNotFound) {
  machine_.AddEisaSlot(5, 0x12345678);
  EXPECT_EQ(Run(LinkedEisa), STATUS_NO_SUCH_DEVICE);
  EXPECT_EQ(gSeen.findResults, std::vector<ULONG>{SP_RETURN_NOT_FOUND});
}

using Pci = TolvaneTest;

TEST_F(Pci, AlignmentFixFlagsAndDeviceIdPerAdapter) {
  struct Case {
    BoardKind kind;
    uint16_t device;
    ULONG alignment;
    USHORT fix;
    USHORT bus;
  };
  const Case cases[] = {{BoardKind::Pci1100, 0x1100, 3, 3, kBusPci},
                        {BoardKind::Pci1200, 0x1200, 3, 3, kBusPci},
                        {BoardKind::Pci1300, 0x1300, 0, 0, kBusPci},
                        {BoardKind::PciUltra, 0x1200, 3, 0, kBusPciUltra}};
  uint8_t dev = 3;
  uint16_t io = 0xE000;
  for (const Case& c : cases) {
    BoardSetup s = Kind(c.kind);
    s.pciDevice = dev++;
    s.ioBase = io;
    io = static_cast<uint16_t>(io + 0x100);
    Board(s);
  }
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  ASSERT_EQ(port_->AdapterCount(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(port_->adapter(i).config.AlignmentMask, cases[i].alignment);
    EXPECT_EQ(Ext(i).fixFlags, cases[i].fix);
    EXPECT_EQ(Ext(i).busType, cases[i].bus);
    EXPECT_EQ(Ext(i).config->pciDeviceId, cases[i].device) << "each adapter keeps its own device id";
    EXPECT_EQ(Ext(i).config->pciLocation, (3 + i) << 3 << 8);
    EXPECT_EQ(Ext(i).physicalMask, 0xFFFFFFFFu);
    EXPECT_TRUE(port_->adapter(i).started);
  }
  // The chips' configuration spaces: all enables on, latency timer by device.
  EXPECT_EQ(boards_[0]->pci()->config[0x04] & 7, 7);
  EXPECT_EQ(boards_[0]->pci()->config[0x0D], 0);
  EXPECT_EQ(boards_[2]->pci()->config[0x0D], 0x40) << "0x1300 keeps a latency timer of 0x20 or more";
}

TEST_F(Pci, LatencyTimerOf1300RaisedTo20) {
  BoardSetup s = Kind(BoardKind::Pci1300);
  FastBoard& b = Board(s);
  b.pci()->config[0x0D] = 0x08;
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  EXPECT_EQ(b.pci()->config[0x0D], 0x20);
}

TEST_F(Pci, PortLibraryModeUsesNoConfigurationPorts) {
  Board(Kind(BoardKind::Pci1200));
  ASSERT_EQ(Load(), STATUS_SUCCESS);
  EXPECT_FALSE(Touched(0xCF8, 0xCFF));
  EXPECT_FALSE(Touched(0xC000, 0xC0FF));
}

TEST_F(Pci, OtherVendorIsNotFound) {
  machine_.AddPciFunction(0, 7, 0, 0x10CE, 0x1200, 0xE001, 11);
  machine_.AddPciFunction(0, 8, 0, 0x10CD, 0x1400, 0xE101, 11);
  EXPECT_EQ(Run(LinkedPci), STATUS_NO_SUCH_DEVICE);
  EXPECT_EQ(gSeen.findResults, std::vector<ULONG>{SP_RETURN_NOT_FOUND});
}

TEST(TolvaneModule, ExportsOnlyDriverEntryAndImportsOnlyThePortLibrary) {
  std::string path = std::string(PELMO_MODULE_DIR) + "/" + kModule;
  FILE* nm = popen(("nm -D " + path + " 2>&1").c_str(), "r");
  ASSERT_NE(nm, nullptr);
  std::set<std::string> defined, undefined;
  char line[512];
  while (fgets(line, sizeof line, nm)) {
    char a[256] = {}, b[256] = {}, c[256] = {};
    int n = sscanf(line, "%255s %255s %255s", a, b, c);
    if (n == 2 && (a[0] == 'U' || a[0] == 'w' || a[0] == 'v')) undefined.insert(b);
    if (n == 3 && std::string("TtDdBbRrVWiu").find(b[0]) != std::string::npos) defined.insert(c);
  }
  ASSERT_EQ(pclose(nm), 0);
  EXPECT_EQ(defined, std::set<std::string>{"DriverEntry"});
  ASSERT_FALSE(undefined.empty());
  for (const std::string& s : undefined) {
    std::string name = s.substr(0, s.find('@'));
    bool portLibrary = name.rfind("ScsiPort", 0) == 0;
    bool toolchain = name.rfind("__asan", 0) == 0 || name.rfind("__ubsan", 0) == 0 ||
                     name.rfind("__sanitizer", 0) == 0 || name.rfind("_ITM_", 0) == 0 ||
                     name == "__cxa_finalize" || name == "__gmon_start__" || name == "__stack_chk_fail" ||
                     name == "memset" || name == "memcpy" || name == "memmove";
    EXPECT_TRUE(portLibrary || toolchain) << "imports " << s;
  }
}

}  // namespace
}  // namespace tolvane_test
