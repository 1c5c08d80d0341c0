// The live display's keyboard: X keysyms as the layer's virtual keys, without an X server.
#include <gtest/gtest.h>

#include "../src/display/display.h"

namespace {

TEST(DisplayKeys, KeysymsBecomeVirtualKeys) {
  struct Case {
    uint32_t keysym;
    UINT vk;
    BYTE ansi = 0;
  };
  const Case cases[] = {
      {.keysym = 'a', .vk = 'A'},          {.keysym = 'z', .vk = 'Z'},
      {.keysym = '7', .vk = '7'},          {.keysym = ' ', .vk = VK_SPACE},
      {.keysym = ';', .vk = VK_OEM_1},     {.keysym = '/', .vk = VK_OEM_2},
      {.keysym = 0xFF0D, .vk = VK_RETURN}, {.keysym = 0xFF8D, .vk = VK_RETURN},  // Return, keypad Enter
      {.keysym = 0xFF09, .vk = VK_TAB},    {.keysym = 0xFE20, .vk = VK_TAB},     // Tab, Shift+Tab's left tab
      {.keysym = 0xFF1B, .vk = VK_ESCAPE}, {.keysym = 0xFF08, .vk = VK_BACK},
      {.keysym = 0xFFFF, .vk = VK_DELETE}, {.keysym = 0xFF51, .vk = VK_LEFT},
      {.keysym = 0xFF56, .vk = VK_NEXT},   {.keysym = 0xFFBE, .vk = VK_F1},
      {.keysym = 0xFFC9, .vk = VK_F1 + 11}, {.keysym = 0xFFB5, .vk = VK_NUMPAD0 + 5},
      {.keysym = 0xFFE1, .vk = VK_SHIFT},  {.keysym = 0xFFE4, .vk = VK_CONTROL},
      {.keysym = 0xFFE9, .vk = VK_MENU},   {.keysym = 0xFE03, .vk = VK_MENU},    // Alt, AltGr
      // Characters without a key of their own come as packets with their byte of the code page.
      {.keysym = 0xE4, .vk = VK_PACKET, .ansi = 0xE4},          // a umlaut (Latin-1 keysym)
      {.keysym = 0x010020AC, .vk = VK_PACKET, .ansi = 0x80},    // the euro sign (Unicode keysym)
      {.keysym = 0x01000416, .vk = 0},                          // a letter the code page lacks
      {.keysym = 0xFF61, .vk = 0},                              // Print: no key of the layer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keysym);
    BYTE ansi = 0xAA;
    EXPECT_EQ(afx::detail::VirtualKeyOfKeysym(c.keysym, &ansi), c.vk);
    EXPECT_EQ(ansi, c.ansi);
  }
}

}  // namespace
