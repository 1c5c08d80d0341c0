// The settings dialog's page tree as a scanning application's user meets it through DS_Entry: the
// items per scanner and scan mode, their check boxes, and the page an item shows.
#include <cstdio>
#include <functional>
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

// The dialog as the user first sees it, per scanner: the tree opened at the front main window.
TEST_F(SettingsTreeTest, Pictures) {
  struct Case {
    const char* name;
    emulator::ScannerConfig config;
  };
  const Case cases[] = {
      {"settings_simplex", Simplex()},
      {"settings_duplex", {}},
      {"settings_imprinters", BothImprinters()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenSource(c.config);
    ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
    // Every item in view: the groups opened (the back window's refuses while it mirrors the front).
    for (const char* item : {"Scanner Properties", "Imprinter", "Front Page", "Back Page"})
      if (HTREEITEM h = Item(item)) SendMessageA(Tree(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(h));
    if (HTREEITEM back = Item("Back Page")) {
      EXPECT_EQ(ItemImage(back), 3);
      EXPECT_EQ(SendMessageA(Tree(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(back), TVIS_EXPANDED) & TVIS_EXPANDED,
                0);
    }
    ExpectPicture(SettingsDialog(), c.name);
    ExpectDump(SettingsDialog(), c.name);
    EXPECT_EQ(Disable(), TWRC_SUCCESS);
    CloseSession();
  }
}

// Scan modes the application sets up: simplex, and advanced frames with a sub-window on.
TEST_F(SettingsTreeTest, ItemsPerScanMode) {
  emulator::ScannerConfig four;
  four.windowCounts = 0x22;  // two windows on each side
  OpenSource(four);
  ASSERT_EQ(SetValue(CAP_DUPLEXENABLED, TWTY_BOOL, 0), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  EXPECT_EQ(TreeLines(), (std::vector<std::string>{
                             "Profiles 10900000 0", "Scanner Properties 01100000 0", "  Imprinter 04000000 0",
                             "    Front Imprinter Prescan 04300000 1", "Front Page 02500000 2",
                             "  Image Settings 02600000 0", "Back Page 82500000 1", "  Image Settings 82600000 0"}));
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  // Advanced frames with front window 1 on: the sub-windows appear under each side's main window,
  // each with its own box (the back ones not greyed, as front windows are on).
  ASSERT_EQ(SetValue(0x8801, TWTY_BOOL, 1), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetValue(0x8828, TWTY_UINT8, 1), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetValue(0x8827, TWTY_BOOL, 1), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  EXPECT_EQ(TreeLines(),
            (std::vector<std::string>{
                "Profiles 10900000 0", "Scanner Properties 01100000 0", "  Imprinter 04000000 0",
                "    Front Imprinter Prescan 04300000 1", "Front Page 02500000 2", "  Image Settings 02600000 0",
                "  Sub Windows 02000000 0", "    Window 1 02500001 2", "      Image Settings 02600001 0",
                "    Window 2 02500002 1", "      Image Settings 02600002 0", "Back Page 82500000 1",
                "  Image Settings 82600000 0", "  Sub Windows 82000000 0", "    Window 1 82500001 1",
                "      Image Settings 82600001 0", "    Window 2 82500002 1", "      Image Settings 82600002 0"}));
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

// Check box clicks, row by row: the pictures, and what the source reports through DS_Entry after
// each row. While the source is enabled its capabilities are read only (the current window and
// printer are those chosen before); after the rows it is disabled and each window or printer
// is chosen and read.
class SettingsClicks : public SettingsSession {
 protected:
  int ImageOf(const std::string& item) { return ItemImage(Item(item)); }
  // A box click per row; then the pictures of two items and one capability's current value.
  struct Row {
    const char* item;
    int first, second;  // the pictures
    int value;          // the capability
  };
  void ClickRows(const std::vector<Row>& rows, const char* first, const char* second, TW_UINT16 capability) {
    int row = 0;
    for (const Row& r : rows) {
      SCOPED_TRACE("row " + std::to_string(++row) + ": " + r.item);
      ClickBox(r.item);
      EXPECT_EQ(ImageOf(first), r.first);
      EXPECT_EQ(ImageOf(second), r.second);
      EXPECT_EQ(CurrentValue(capability), r.value);
    }
  }
};

TEST_F(SettingsClicks, BackMainWindowCyclesOffOnSameAsFront) {
  OpenSource();
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  EXPECT_EQ(ImageOf("Back Page"), 3);  // duplex: the back side uses the front's settings
  struct Row {
    int back;  // the picture after the click
    int duplexEnabled, advancedFrames;
  };
  const Row rows[] = {
      {1, 0, 0},  // off: simplex
      {2, 1, 1},  // on with settings of its own: each window its own frame
      {3, 1, 0},  // same as the front: duplex again
      {1, 0, 0},
  };
  int row = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE("row " + std::to_string(++row));
    ClickBox("Back Page");
    EXPECT_EQ(ImageOf("Front Page"), 2);
    EXPECT_EQ(ImageOf("Back Page"), r.back);
    EXPECT_EQ(CurrentValue(CAP_DUPLEXENABLED), r.duplexEnabled);
    EXPECT_EQ(CurrentValue(0x8801), r.advancedFrames);
  }
}

TEST_F(SettingsClicks, BackWindowsGreyWhileNoFrontWindowIsOn) {
  OpenSource();
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  // The pictures of the front and back main windows; the front main window's switch (the
  // current window).
  const std::vector<Row> rows = {
      {"Front Page", 1, 6, 0},  // the last front window off: the back one greyed
      {"Back Page", 1, 6, 0},   // a greyed box does not change
      {"Front Page", 2, 3, 1},  // a front window on: the back one's picture is back
      {"Back Page", 2, 1, 1},
      {"Front Page", 1, 4, 0},
      {"Front Page", 2, 1, 1},
      {"Back Page", 2, 2, 1},  // own settings: the advanced frames, each window its own switch
      {"Front Page", 1, 5, 0},
      {"Front Page", 2, 2, 1},
  };
  ClickRows(rows, "Front Page", "Back Page", 0x8827);
  // The back window went off with the front one and on again with it.
  ClickBox("Front Page");
  EXPECT_EQ(ImageOf("Back Page"), 5);
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  ASSERT_EQ(CurrentValue(0x8801), 1);
  EXPECT_EQ(WindowEnabled(0x00), 0);
  EXPECT_EQ(WindowEnabled(0x40), 0);
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  EXPECT_EQ(ImageOf("Back Page"), 4);  // greyed off, as the source has it
  ClickBox("Front Page");
  EXPECT_EQ(ImageOf("Back Page"), 1);
  ClickBox("Back Page");
  EXPECT_EQ(ImageOf("Back Page"), 2);
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  EXPECT_EQ(WindowEnabled(0x00), 1);
  EXPECT_EQ(WindowEnabled(0x40), 1);
}

TEST_F(SettingsClicks, ImprintersToggleOnlyWithTwoAllowedValues) {
  emulator::ScannerConfig both;
  both.backImprinter = true;
  OpenSource(both);
  // The application leaves the back imprinter one value, on; the front one is read.
  ASSERT_EQ(SetValue(CAP_PRINTER, TWTY_UINT16, 3), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetValue(CAP_PRINTERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetList(CAP_PRINTERENABLED, TWTY_BOOL, {1}), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(SetValue(CAP_PRINTER, TWTY_UINT16, 0), TWRC_SUCCESS) << SourceCondition();
  ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
  EXPECT_EQ(ImageOf("Front Imprinter Prescan"), 1);
  EXPECT_EQ(ImageOf("Back Imprinter Postscan"), 5);
  // The pictures of the two imprinters; CAP_PRINTERENABLED of the front imprinter.
  const std::vector<Row> rows = {
      {"Front Imprinter Prescan", 2, 5, 1},
      {"Back Imprinter Postscan", 2, 5, 1},
      {"Front Imprinter Prescan", 1, 5, 0},
      {"Back Imprinter Postscan", 1, 5, 0},
      {"Front Imprinter Prescan", 2, 5, 1},
  };
  ClickRows(rows, "Front Imprinter Prescan", "Back Imprinter Postscan", CAP_PRINTERENABLED);
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  EXPECT_EQ(PrinterEnabled(0), 1);
  EXPECT_EQ(PrinterEnabled(3), 1);
}

}  // namespace
}  // namespace quenta_ui_test
