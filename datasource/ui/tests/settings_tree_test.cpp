// The settings dialog's page tree as a scanning application's user meets it through DS_Entry: the
// items per scanner and scan mode, their check boxes, and the page an item shows.
#include <cstdio>
#include <string>
#include <vector>

#include "settings_support.h"

namespace quenta_ui_test {
namespace {

using SettingsTreeTest = SettingsSession;

emulator::ScannerConfig Simplex() {
  emulator::ScannerConfig c;
  c.duplex = false;
  c.windowCounts = 0x10;
  return c;
}

emulator::ScannerConfig BothImprinters() {
  emulator::ScannerConfig c;
  c.backImprinter = true;
  return c;
}

emulator::ScannerConfig NoImprinters() {
  emulator::ScannerConfig c;
  c.frontImprinter = false;
  return c;
}

TEST_F(SettingsTreeTest, ItemsPerScanner) {
  struct Case {
    const char* name;
    emulator::ScannerConfig config;
    std::vector<std::string> tree;
  };
  const Case cases[] = {
      {"duplex, front imprinter",
       {},
       {"Profiles 10900000 0", "Scanner Properties 01100000 0", "  Imprinter 04000000 0",
        "    Front Imprinter Prescan 04300000 1", "Front Page 02500000 2", "  Image Settings 02600000 0",
        "Back Page 82500000 3", "  Image Settings 82600000 0"}},
      {"simplex", Simplex(),
       {"Profiles 10900000 0", "Scanner Properties 01100000 0", "  Imprinter 04000000 0",
        "    Front Imprinter Prescan 04300000 1", "Front Page 02500000 2", "  Image Settings 02600000 0"}},
      {"both imprinters", BothImprinters(),
       {"Profiles 10900000 0", "Scanner Properties 01100000 0", "  Imprinter 04000000 0",
        "    Front Imprinter Prescan 04300000 1", "    Back Imprinter Postscan 84300000 1", "Front Page 02500000 2",
        "  Image Settings 02600000 0", "Back Page 82500000 3", "  Image Settings 82600000 0"}},
      {"no imprinters", NoImprinters(),
       {"Profiles 10900000 0", "Scanner Properties 01100000 0", "Front Page 02500000 2", "  Image Settings 02600000 0",
        "Back Page 82500000 3", "  Image Settings 82600000 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenSource(c.config);
    ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
    EXPECT_EQ(TreeLines(), c.tree);
    EXPECT_EQ(Disable(), TWRC_SUCCESS);
    CloseSession();
  }
}

// A label click selects its item and shows its page; a group item passes the selection on to its
// first child; the check box is left as it was.
TEST_F(SettingsTreeTest, ALabelClickShowsItsPage) {
  struct Step {
    const char* click;
    const char* selected;
    UINT page;
  };
  const Step steps[] = {
      {"Scanner Properties", "Scanner Properties", 10042},
      {"Front Imprinter Prescan", "Front Imprinter Prescan", 148},
      {"Back Imprinter Postscan", "Back Imprinter Postscan", 148},
      {"Profiles", "Profiles", 161},
      {"Back Page", "Back Page", 146},
      {"Front Page", "Front Page", 146},
      {"Image Settings", "Image Settings", 10043},
      {"Imprinter", "Front Imprinter Prescan", 148},
  };
  OpenSource(BothImprinters());
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  // At start the front main window's frame settings are shown.
  EXPECT_EQ(SelectedText(), "Front Page");
  EXPECT_EQ(ShownPage(), 146u);
  const std::vector<std::string> before = TreeLines();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.click);
    if (std::string(s.click) == "Imprinter") {
      // Collapsed first, so that the click lands on the group item itself.
      SendMessageA(Tree(), TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(Item("Imprinter")));
      ClickLabel("Scanner Properties");
    }
    ClickLabel(s.click);
    EXPECT_EQ(SelectedText(), s.selected);
    EXPECT_EQ(ShownPage(), s.page);
  }
  EXPECT_EQ(TreeLines(), before);  // no check box changed
}

}  // namespace
}  // namespace quenta_ui_test
