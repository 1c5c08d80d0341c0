#include <gtest/gtest.h>
#include "emulator/adapters/fastscsi/chip.h"
#include "scsiport/port.h"
TEST(Smoke, Isa) {
  scsiport::Machine m;
  emulator::fastscsi::FastBoard board(m, {});
  scsiport::PortDriver port(m);
  EXPECT_EQ(port.Load("Tolvane.mpd"), STATUS_SUCCESS);
  for (auto& f : scsiport::TakeFaults()) ADD_FAILURE() << f.text;
  EXPECT_EQ(port.AdapterCount(), 1u);
}
