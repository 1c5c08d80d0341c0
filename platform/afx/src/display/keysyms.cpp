// X keysyms as the layer's virtual keys: the keys of a keyboard by their unshifted symbol, and
// characters without a key of their own (a Latin letter with an accent) as VK_PACKET with their
// byte in the system's code page.
#include <string>

#include "display.h"
#include "win32/system.h"

namespace afx::detail {

namespace {

// UTF-8 of a Unicode code point below 0x10000.
std::string Utf8Of(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

struct Named {
  uint32_t keysym;
  UINT vk;
};
constexpr Named kNamed[] = {
    {0xFF08, VK_BACK},    {0xFF09, VK_TAB},      {0xFE20, VK_TAB},     {0xFF0D, VK_RETURN},  {0xFF8D, VK_RETURN},
    {0xFF13, VK_PAUSE},   {0xFF14, VK_SCROLL},   {0xFF1B, VK_ESCAPE},  {0xFF50, VK_HOME},    {0xFF51, VK_LEFT},
    {0xFF52, VK_UP},      {0xFF53, VK_RIGHT},    {0xFF54, VK_DOWN},    {0xFF55, VK_PRIOR},   {0xFF56, VK_NEXT},
    {0xFF57, VK_END},     {0xFF63, VK_INSERT},   {0xFF67, VK_APPS},    {0xFF7F, VK_NUMLOCK}, {0xFFFF, VK_DELETE},
    {0xFF95, VK_HOME},    {0xFF96, VK_LEFT},     {0xFF97, VK_UP},      {0xFF98, VK_RIGHT},   {0xFF99, VK_DOWN},
    {0xFF9A, VK_PRIOR},   {0xFF9B, VK_NEXT},     {0xFF9C, VK_END},     {0xFF9E, VK_INSERT},  {0xFF9F, VK_DELETE},
    {0xFFAA, VK_MULTIPLY}, {0xFFAB, VK_ADD},     {0xFFAD, VK_SUBTRACT}, {0xFFAE, VK_DECIMAL}, {0xFFAF, VK_DIVIDE},
    {0xFFE1, VK_SHIFT},   {0xFFE2, VK_SHIFT},    {0xFFE3, VK_CONTROL}, {0xFFE4, VK_CONTROL}, {0xFFE5, VK_CAPITAL},
    {0xFFE7, VK_MENU},    {0xFFE8, VK_MENU},     {0xFFE9, VK_MENU},    {0xFFEA, VK_MENU},    {0xFE03, VK_MENU},
    {0xFFEB, VK_LWIN},    {0xFFEC, VK_RWIN},
};

}  // namespace

UINT VirtualKeyOfKeysym(uint32_t keysym, BYTE* ansi) {
  if (ansi != nullptr) *ansi = 0;
  for (const Named& n : kNamed)
    if (n.keysym == keysym) return n.vk;
  if (keysym >= 0xFFBE && keysym <= 0xFFD5) return VK_F1 + (keysym - 0xFFBE);  // F1 ... F24
  if (keysym >= 0xFFB0 && keysym <= 0xFFB9) return VK_NUMPAD0 + (keysym - 0xFFB0);
  if (keysym >= 'a' && keysym <= 'z') return keysym - 'a' + 'A';
  if (keysym >= 0x20 && keysym < 0x7F) {
    const SHORT scan = VkKeyScanA(static_cast<CHAR>(keysym));
    return scan == -1 ? 0 : static_cast<UINT>(scan & 0xFF);
  }
  // A character: Latin-1 keysyms are their code points, others carry theirs above 0x01000000.
  uint32_t cp = 0;
  if (keysym >= 0xA0 && keysym <= 0xFF) cp = keysym;
  else if (keysym >= 0x010000A0 && keysym <= 0x0100FFFF) cp = keysym - 0x01000000;
  if (cp == 0) return 0;
  const std::string narrow = win32::Utf8ToAnsi(Utf8Of(cp));
  if (narrow.size() != 1 || narrow[0] == '?' || narrow[0] == '\0') return 0;
  if (ansi != nullptr) *ansi = static_cast<BYTE>(narrow[0]);
  return VK_PACKET;
}

}  // namespace afx::detail
