// The imprinter page as a user meets it in the settings dialog, with what it sets read back
// through DS_Entry as an application reads it; the example on the virtual clock's local time.
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "PrinterSettingsDlg.h"
#include "option_pages.h"

namespace quenta_ui_test {
namespace {

enum : int {
  kOffsetEdit = 1002,
  kHeightNormal = 1074,
  kHeightLarge = 1075,
  kWidthNormal = 1076,
  kWidthWide = 1077,
  kRotation0 = 1086,
  kRotation90 = 1087,
  kRotation180 = 1089,
  kRotation270 = 1090,
  kDigits = 1005,
  kStep = 1006,
  kCounterEnable = 1014,
  kPrintString = 1016,
  kExample = 1017,
  kStartEdit = 1019,
  kInsert = 1068,
  kOffsetSpin = 1083,
  kStartSpin = 1088,
  kRemaining = 1099,
  kMaxLength = 1100,
};

constexpr TW_UINT16 kPrnVoffset = 0x881D;
constexpr TW_UINT16 kPrnSpace = 0x881F;
constexpr TW_UINT16 kPrnSize = 0x8820;
constexpr TW_UINT16 kPrnRot = 0x8821;
constexpr TW_UINT16 kPrnCntEnable = 0x8822;
constexpr TW_UINT16 kPrnCntMaxDig = 0x8823;
constexpr TW_UINT16 kPrnCntStep = 0x8824;

// Both imprinters with every feature: the four rotations, two font heights and widths, the page
// counter with 1 to 10 digits and the offset from the top; print strings of `textMax` characters.
emulator::ScannerConfig BothImprinters(uint8_t textMax) {
  emulator::ScannerConfig config;
  config.frontImprinter = true;
  config.backImprinter = true;
  config.imprinterTextMax = textMax;
  config.imprinterRotations = 0x0E;
  config.imprinterFontHeights = 2;
  config.imprinterFontWidths = 2;
  config.imprinterCounter = true;
  config.counterDigitsFirst = 1;
  config.counterDigitsLast = 10;
  config.imprinterOffset = true;
  return config;
}

// The back imprinter, printer 3 (bottom side, after the scan).
constexpr TW_UINT16 PelmoBackPrinter() { return 3; }

SYSTEMTIME At(int hour, int minute, int second) {
  SYSTEMTIME t{};
  t.wYear = 2024;
  t.wMonth = 3;
  t.wDay = 1;
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  return t;
}

class ImprinterPage : public PageSession {
 protected:
  // Opens the source for a scanner whose print strings hold `textMax` characters, lets `before`
  // set capabilities in state 4, enables the source for settings and shows the page.
  HWND Open(uint8_t textMax = 40, const std::function<void()>& before = nullptr) {
    OpenSource(BothImprinters(textMax));
    if (before) before();
    EXPECT_EQ(Enable(true, true), TWRC_SUCCESS) << SourceCondition();
    page_ = SelectPage("Front Imprinter Prescan", "Print String Definition:");
    return page_;
  }
  std::string Text(int id) const { return afx::sim::Text(page_, id); }
  // The print string as the user pastes it over the whole text.
  void PasteString(const std::string& text) {
    if (text.empty()) {
      afx::sim::Focus(Control(page_, kPrintString));
      afx::sim::PressKey(VK_DELETE);
    } else {
      afx::sim::Paste(Control(page_, kPrintString), text);
    }
  }
  void SetCounter(bool on) {
    if ((afx::sim::CheckState(Control(page_, kCounterEnable)) == BST_CHECKED) != on)
      afx::sim::Click(Control(page_, kCounterEnable));
  }
  void ChooseDigits(int digits) {
    ASSERT_TRUE(afx::sim::ChooseComboText(Control(page_, kDigits), std::to_string(digits)));
  }
  // The user accepts the settings and the application disables the source: state 4, where the
  // application can choose the printer it reads.
  void AcceptAndDisable() {
    afx::sim::Click(GetDlgItem(SettingsDialog(), IDOK));
    Pump();
    EXPECT_EQ(Disable(), TWRC_SUCCESS) << SourceCondition();
  }
  void ChoosePrinter(TW_UINT16 printer) {
    EXPECT_EQ(SetOne(CAP_PRINTER, TWTY_UINT16, printer), TWRC_SUCCESS) << SourceCondition();
  }

  HWND page_ = nullptr;
};

TEST_F(ImprinterPage, ShowsThePrinterAndItsMenu) {
  ASSERT_NE(Open(), nullptr);
  ExpectPicture(page_, "imprinter_page");
  ExpectDump(page_, "imprinter_page");
}

// The example of a print string, its remaining count and whether the string is taken, on the
// virtual clock's local time (2024-03-01). A refused string brings the one stored before back.
TEST_F(ImprinterPage, ExampleOfEveryToken) {
  struct Case {
    const char* text;
    bool counter;
    int digits;
    SYSTEMTIME now;
    const char* example;
    int remaining;
    bool accepted;
  };
  const Case cases[] = {
      {"%D0", false, 1, At(9, 5, 7), "24/03/01", 32, true},
      {"%D1 %T1", false, 1, At(9, 5, 7), "2024/03/01 09:05:07", 21, true},
      {"%D2|%D3|%D4|%D5", false, 1, At(9, 5, 7), "03/01/24|03/01/2024|01/03/24|01/03/2024", 1, true},
      {"%D6.%D7.%D8.%D9", false, 1, At(9, 5, 7), "01.03.24.2024", 25, true},
      {"%T0 %T2", false, 1, At(12, 0, 0), "12:00 00:00 PM", 26, true},
      {"%T3", false, 1, At(0, 30, 15), "00:30:15 AM", 29, true},
      {"%T2/%T3", false, 1, At(23, 59, 58), "11:59 PM/11:59:58 PM", 20, true},
      {"No%#00", false, 5, At(9, 0, 0), "No%#00", 34, true},
      {"N%#00|%#10|%#20|", true, 5, At(9, 0, 0), "N00007|    7|7    |", 21, true},
      {"%S0 %A0128%A0165", false, 1, At(9, 0, 0), "SN:12345678 \x80\xA5", 24, true},
      {"%X9 100% %D", false, 1, At(9, 0, 0), "%X9 100% %D", 29, true},
      {"%D1%D1%D1%D1", false, 1, At(9, 0, 0), "2024/03/012024/03/012024/03/012024/03/01", 0, true},
      {"%D1%D1%D1%D1%D6", false, 1, At(9, 0, 0), nullptr, 0, false},
      {"%#00%#00%#00%#00%#00", true, 10, At(9, 0, 0), nullptr, 0, false},
  };
  ASSERT_NE(Open(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PasteString("");
    SetCounter(c.counter);
    ChooseDigits(c.digits);
    PasteString("before");
    const std::string exampleBefore = Text(kExample), remainingBefore = Text(kRemaining);
    clock_.clock().SetLocalTime(c.now);
    afx::sim::ClearMessageBoxes();
    PasteString(c.text);
    if (c.accepted) {
      EXPECT_EQ(Text(kPrintString), c.text);
      EXPECT_EQ(Text(kExample), c.example);
      EXPECT_EQ(Text(kRemaining), "(Remaining Count: " + std::to_string(c.remaining) + ")");
      EXPECT_EQ(CurrentString(CAP_PRINTERSTRING), c.text);
      EXPECT_TRUE(afx::sim::MessageBoxes().empty());
    } else {
      ASSERT_EQ(afx::sim::MessageBoxes().size(), 1u);
      EXPECT_EQ(afx::sim::MessageBoxes()[0].text,
                "Value cannot be set, because of maximum printer string length reached.");
      EXPECT_EQ(afx::sim::MessageBoxes()[0].caption, "Error");
      EXPECT_EQ(afx::sim::MessageBoxes()[0].owner, page_);
      EXPECT_EQ(Text(kPrintString), "before");
      EXPECT_EQ(Text(kExample), exampleBefore);
      EXPECT_EQ(Text(kRemaining), remainingBefore);
      EXPECT_EQ(CurrentString(CAP_PRINTERSTRING), "before");
    }
  }
}

// A token chosen from the menu replaces the selection, the caret right after it; the page
// counter's submenu is greyed while the counter is off, so its tokens cannot be chosen.
TEST_F(ImprinterPage, InsertMenuReplacesTheSelection) {
  ASSERT_NE(Open(), nullptr);
  HWND edit = Control(page_, kPrintString);
  PasteString("ABCDEF");
  SendMessageA(edit, EM_SETSEL, 2, 4);
  afx::sim::ClearMenus();
  afx::sim::OnMenu([&](HWND menu) {
    ExpectPicture(menu, "imprinter_menu");
    ExpectDump(menu, "imprinter_menu");
    return 32803u;  // Scanner ID
  });
  afx::sim::Click(Control(page_, kInsert));
  EXPECT_EQ(Text(kPrintString), "AB%S0EF");
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 5u);
  EXPECT_EQ(end, 5u);
  EXPECT_EQ(Text(kExample), "ABSN:12345678EF");
  EXPECT_EQ(CurrentString(CAP_PRINTERSTRING), "AB%S0EF");
  ASSERT_EQ(afx::sim::Menus().size(), 1u);
  const afx::sim::MenuRecord& shown = afx::sim::Menus()[0];
  EXPECT_EQ(shown.owner, page_);  // the application gave the source no main window
  auto itemOf = [](const afx::sim::MenuRecord& menu, const std::string& text) {
    for (const auto& item : menu.items)
      if (item.text == text) return item;
    ADD_FAILURE() << "no menu item " << text;
    return afx::sim::MenuItemRecord{};
  };
  EXPECT_TRUE(itemOf(shown, "Page Counter").grayed);
  EXPECT_FALSE(itemOf(shown, "Date").grayed);
  EXPECT_EQ(itemOf(shown, "With Leading Zeros ").level, 1);

  // Counter off: its tokens are refused and nothing changes.
  afx::sim::ChooseMenuCommand(32800);
  afx::sim::Click(Control(page_, kInsert));
  ASSERT_EQ(afx::sim::Menus().size(), 2u);
  EXPECT_EQ(afx::sim::Menus()[1].refused, 32800u);
  EXPECT_EQ(Text(kPrintString), "AB%S0EF");

  // Counter on: the submenu is open to choose; with no selection the token goes in at the caret.
  SetCounter(true);
  ChooseDigits(3);
  afx::sim::ChooseMenuCommand(32801);
  afx::sim::Click(Control(page_, kInsert));
  ASSERT_EQ(afx::sim::Menus().size(), 3u);
  EXPECT_FALSE(itemOf(afx::sim::Menus()[2], "Page Counter").grayed);
  EXPECT_EQ(Text(kPrintString), "AB%S0%#10EF");
  EXPECT_EQ(Text(kExample), "ABSN:12345678  7EF");

  // A closed menu inserts nothing.
  afx::sim::Click(Control(page_, kInsert));
  EXPECT_EQ(Text(kPrintString), "AB%S0%#10EF");
}

// Digits that make the example too long are refused and the old ones put back; the start value's
// range follows the digits, in whole numbers: 9 digits end at 999999999, 10 at 2147483647.
TEST_F(ImprinterPage, DigitsAndTheStartValue) {
  ASSERT_NE(Open(30), nullptr);
  SetCounter(true);
  ChooseDigits(2);
  PasteString("%#00%#00%#00%#00");
  EXPECT_EQ(Text(kExample), "07070707");
  afx::sim::ClearMessageBoxes();
  ChooseDigits(8);
  EXPECT_EQ(afx::sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(afx::sim::ComboSelection(Control(page_, kDigits)), 1);  // "2" again
  EXPECT_EQ(CurrentOne(kPrnCntMaxDig) & 0xFF, 2u);
  EXPECT_EQ(Text(kExample), "07070707");
  // Switching the counter on with a string too long for it is refused as well.
  SetCounter(false);
  ChooseDigits(8);
  afx::sim::ClearMessageBoxes();
  SetCounter(true);
  EXPECT_EQ(afx::sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(afx::sim::CheckState(Control(page_, kCounterEnable)), BST_UNCHECKED);
  EXPECT_EQ(CurrentOne(kPrnCntEnable) & 0xFFFF, 0u);
  EXPECT_EQ(Text(kExample), "%#00%#00%#00%#00");

  PasteString("");
  SetCounter(true);
  struct Case {
    int digits;
    const char* typed;
    const char* shown;
    int maximum;
  };
  const Case cases[] = {
      {3, "1234", "999", 999},
      {9, "1000000000", "999999999", 999999999},
      {9, "999999999", "999999999", 999999999},
      {10, "99999999999", "2147483647", 2147483647},
      {1, "42", "9", 9},
  };
  HWND start = Control(page_, kStartEdit);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ChooseDigits(c.digits);
    afx::sim::TypeInto(start, c.typed);
    afx::sim::Focus(Control(page_, kPrintString));
    EXPECT_EQ(afx::sim::Text(start), c.shown);
    int low = -1, high = -1;
    SendMessageA(Control(page_, kStartSpin), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                 reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, c.maximum);
  }
  ChooseDigits(9);
  afx::sim::TypeInto(start, "1000000000");
  afx::sim::Focus(Control(page_, kPrintString));
  AcceptAndDisable();
  ChoosePrinter(TWPR_IMPRINTERTOPBEFORE);
  EXPECT_EQ(CurrentOne(CAP_PRINTERINDEX), 999999999u);
}

// A string longer than the imprinter takes, set by the application: the page shows it as it is
// with nothing left to type, asks nothing, and a change to it is refused with one message.
TEST_F(ImprinterPage, AStoredStringLongerThanTheLimit) {
  const std::string tooLong = "ABCDEFGHIJKLMNOP";
  ASSERT_NE(Open(10, [&] { EXPECT_EQ(SetString(CAP_PRINTERSTRING, tooLong), TWRC_SUCCESS) << SourceCondition(); }),
            nullptr);
  EXPECT_TRUE(afx::sim::MessageBoxes().empty());
  EXPECT_EQ(Text(kPrintString), tooLong);
  EXPECT_EQ(Text(kExample), tooLong);
  EXPECT_EQ(Text(kRemaining), "(Remaining Count: 0)");
  EXPECT_EQ(Text(kMaxLength), "(Max length: 10)");
  afx::sim::Focus(Control(page_, kPrintString));
  afx::sim::PressKey(VK_END);
  afx::sim::PressKey(VK_BACK);
  EXPECT_EQ(afx::sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(Text(kPrintString), tooLong);
  EXPECT_EQ(CurrentString(CAP_PRINTERSTRING), tooLong);
  // Shown again: still no message.
  ClickLabel("Scanner Properties");
  ClickLabel("Front Imprinter Prescan");
  Pump();
  EXPECT_EQ(afx::sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(Text(kPrintString), tooLong);
}

// The front and the back imprinter items fill the page from their own printer: what is set on
// one stays with it, and the application reads each printer's settings back.
TEST_F(ImprinterPage, FrontAndBackImprintersKeepTheirOwnSettings) {
  struct Printer {
    const char* item;
    TW_UINT16 printer;
    const char* text;
    bool counter;
    int digits;
    const char* step;
    const char* start;
    int rotationRadio;
    TW_UINT16 degrees;
    int heightRadio;
    int height;
    int widthRadio;
    int width;
    const char* offset;
  };
  const Printer printers[] = {
      {"Front Imprinter Prescan", TWPR_IMPRINTERTOPBEFORE, "FRONT %D6", true, 4, "3", "12", kRotation180, 180,
       kHeightLarge, 2, kWidthWide, 2, "0.9"},
      {"Back Imprinter Postscan", PelmoBackPrinter(), "BACK", false, 2, "7", "5", kRotation270, 270, kHeightNormal, 1,
       kWidthNormal, 1, "0.7"},
  };
  ASSERT_NE(Open(), nullptr);
  for (const Printer& p : printers) {
    SCOPED_TRACE(p.item);
    ASSERT_EQ(SelectPage(p.item, "Print String Definition:"), page_);
    EXPECT_EQ(Text(kPrintString), "");  // each printer starts empty
    SetCounter(p.counter);
    ChooseDigits(p.digits);
    PasteString(p.text);
    ASSERT_TRUE(afx::sim::ChooseComboText(Control(page_, kStep), p.step));
    afx::sim::Click(Control(page_, p.rotationRadio));
    afx::sim::Click(Control(page_, p.heightRadio));
    afx::sim::Click(Control(page_, p.widthRadio));
    afx::sim::TypeInto(Control(page_, kOffsetEdit), p.offset);
    afx::sim::TypeInto(Control(page_, kStartEdit), p.start);  // left with the page
  }
  // Back to each: the page shows that printer's settings again.
  for (const Printer& p : printers) {
    SCOPED_TRACE(p.item);
    ASSERT_EQ(SelectPage(p.item, "Print String Definition:"), page_);
    EXPECT_EQ(Text(kPrintString), p.text);
    EXPECT_EQ(afx::sim::CheckState(Control(page_, kCounterEnable)), p.counter ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(Text(kDigits), std::to_string(p.digits));
    EXPECT_EQ(Text(kStep), p.step);
    EXPECT_EQ(Text(kStartEdit), p.start);
    EXPECT_EQ(Text(kOffsetEdit), p.offset);
    for (int radio : {kRotation0, kRotation90, kRotation180, kRotation270})
      EXPECT_EQ(afx::sim::CheckState(Control(page_, radio)), radio == p.rotationRadio ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(afx::sim::CheckState(Control(page_, p.heightRadio)), BST_CHECKED);
    EXPECT_EQ(afx::sim::CheckState(Control(page_, p.widthRadio)), BST_CHECKED);
  }
  AcceptAndDisable();
  for (const Printer& p : printers) {
    SCOPED_TRACE(p.item);
    ChoosePrinter(p.printer);
    EXPECT_EQ(CurrentString(CAP_PRINTERSTRING), p.text);
    EXPECT_EQ(CurrentOne(kPrnCntEnable) & 0xFFFF, p.counter ? 1u : 0u);
    EXPECT_EQ(static_cast<int>(CurrentOne(kPrnCntMaxDig) & 0xFF), p.digits);
    EXPECT_EQ(std::to_string(CurrentOne(kPrnCntStep) & 0xFF), p.step);
    EXPECT_EQ(std::to_string(CurrentOne(CAP_PRINTERINDEX)), p.start);
    EXPECT_EQ(CurrentOne(kPrnRot) & 0xFFFF, p.degrees);
    EXPECT_EQ(static_cast<int>(CurrentOne(kPrnSize) & 0xFF), p.height);
    EXPECT_EQ(static_cast<int>(CurrentOne(kPrnSpace) & 0xFF), p.width);
    EXPECT_NEAR(CurrentFix32(kPrnVoffset), std::stof(p.offset), 0.001f);
  }
}

// The orientation picture follows the radio: a quarter turn clockwise per 90 degrees.
TEST_F(ImprinterPage, OrientationPictureFollowsTheRadio) {
  ASSERT_NE(Open(), nullptr);
  const int radios[] = {kRotation0, kRotation90, kRotation180, kRotation270};
  for (size_t q = 0; q < 4; ++q) {
    const int radio = radios[q];
    afx::sim::Click(Control(page_, radio));
    HBITMAP shown = reinterpret_cast<HBITMAP>(SendMessageA(Control(page_, 1097), STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(shown, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectA(shown, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 32);
    EXPECT_EQ(info.bmHeight, 32);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shown);
    // The letter's top bar: at the top for 0 degrees, at the right for 90, at the bottom for
    // 180, at the left for 270; where the next quarter turn would put it, the sheet is blank.
    const POINT bar[] = {{20, 7}, {24, 20}, {11, 24}, {7, 11}};
    EXPECT_EQ(GetPixel(dc, bar[q].x, bar[q].y), RGB(16, 40, 128)) << radio;
    EXPECT_EQ(GetPixel(dc, bar[(q + 1) % 4].x, bar[(q + 1) % 4].y), RGB(255, 255, 255)) << radio;
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(CurrentOne(kPrnRot) & 0xFFFF, q * 90);
  }
}

// The token table: 20 tokens and the record that ends it, which every walk stops at; a token cut
// short by the end of the text, or a text of no tokens, is printed as it stands.
TEST(PrinterTokens, TwentyTokensAndTheTerminator) {
  ASSERT_EQ(std::size(kPrinterTokens), 21u);
  EXPECT_EQ(kPrinterTokens[20].command, 0u);
  for (size_t i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(kPrinterTokens[i].command, 0u);
    EXPECT_EQ(kPrinterTokens[i].token[0], '%');
    EXPECT_LE(kPrinterTokens[i].exampleLength, sizeof kPrinterTokens[i].example);
  }
  const SYSTEMTIME noon = At(12, 0, 0);
  struct Case {
    const char* text;
    const char* example;
  };
  const Case cases[] = {
      {"", ""},
      {"%", "%"},
      {"abc%A01", "abc%A01"},
      {"%A0128%A016", "\x80%A016"},
      {"%%D6%", "%01%"},
      {"%D6%D6", "0101"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrinterExample(c.text, false, 3, noon), c.example) << c.text;
}

}  // namespace
}  // namespace quenta_ui_test
