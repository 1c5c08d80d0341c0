#include "scsiinstall/message_table.h"

#include "afx/windows.h"
#include "afx/afxwin.h"
#include "scsiinstall/setup_ini.h"

CMessageTable& MessageTable() {
  static CMessageTable table;
  return table;
}

namespace {

// Each slot's offset from its group's base.
int OffsetOf(int slot) {
  switch (slot) {
    case CMessageTable::kInstruction: return 6;
    case CMessageTable::kUnsupportedSystem: return 0;
    case CMessageTable::kRebootText: return 3;
    case CMessageTable::kShutdownNow: return 4;
    case CMessageTable::kShutdownLater: return 5;
    case CMessageTable::kCancel: return 2;
    case CMessageTable::kFinish: return 11;
    case CMessageTable::kNotAdministrator: return 12;
    default: return -1;
  }
}

std::string LoadText(UINT id) {
  char text[1024] = {};
  int n = LoadStringA(AfxGetResourceHandle(), id, text, sizeof text);
  return std::string(text, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace

void CMessageTable::Init() {
  HDC screen = GetDC(nullptr);
  int charset = GetTextCharset(screen);
  ReleaseDC(nullptr, screen);
  Init(charset, GetUserDefaultLangID());
}

void CMessageTable::Init(int charset, LANGID language) {
  switch (charset) {
    case SHIFTJIS_CHARSET: m_Base = 281; break;
    case HANGEUL_CHARSET: m_Base = 161; break;
    case GB2312_CHARSET: m_Base = 181; break;
    case CHINESEBIG5_CHARSET: m_Base = 261; break;
    case RUSSIAN_CHARSET: m_Base = 141; break;
    case ANSI_CHARSET:
      switch (PRIMARYLANGID(language)) {
        case 0x07: m_Base = 241; break;  // German
        case 0x0A: m_Base = 81; break;   // Spanish
        case 0x0C: m_Base = 21; break;   // French
        case 0x10: m_Base = 61; break;   // Italian
        case 0x13: m_Base = 221; break;  // Dutch
        case 0x16: m_Base = 101; break;  // Portuguese
        default: m_Base = kDefaultBase; break;
      }
      break;
    default: m_Base = kDefaultBase; break;
  }
}

UINT CMessageTable::StringId(UINT base, int slot) {
  int offset = OffsetOf(slot);
  return offset < 0 ? 0 : base + static_cast<UINT>(offset);
}

UINT CMessageTable::StringId(int slot) const { return StringId(m_Base, slot); }

std::string CMessageTable::GetText(int slot, const char* key) const {
  if (StringId(slot) == 0) return std::string();
  std::string text = LoadText(StringId(slot));
  // The language groups other than group 4 are supplied separately: one that lacks a text shows
  // group 4's rather than an empty box or button.
  if (text.empty()) text = LoadText(StringId(kDefaultBase, slot));
  if (key != nullptr) {
    const std::string value = SetupIni().GetString("General", key);
    for (size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + value.size()))
      text.replace(at, 2, value);
  }
  return text;
}
