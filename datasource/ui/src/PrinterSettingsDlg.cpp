#include "PrinterSettingsDlg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "LoadResString.h"
#include "Pelmo4700DataSource.h"
#include "SettingsDlg.h"
#include "afx/afxmenu.h"
#include "afx/dialogs.h"
#include "afx/wingdi.h"
#include "win32/time.h"

using Corvane::CTWAINEnumeration;

namespace {

enum : int {
  kOffsetEdit = 1002,
  kDigits = 1005,
  kStep = 1006,
  kCounterEnable = 1014,
  kPrintString = 1016,
  kExample = 1017,
  kStartEdit = 1019,
  kInsert = 1068,
  kHeightNormal = 1074,
  kHeightLarge = 1075,
  kWidthNormal = 1076,
  kWidthWide = 1077,
  kOffsetSpin = 1083,
  kRotation0 = 1086,
  kRotation90 = 1087,
  kStartSpin = 1088,
  kRotation180 = 1089,
  kRotation270 = 1090,
  kPicture = 1097,
  kUnitLabel = 1098,
  kRemaining = 1099,
  kMaxLength = 1100,
};

enum : UINT {
  kMaxLengthText = 371,
  kRemainingText = 372,
  kTooLongText = 373,
  kMmText = 374,
  kInchesText = 375,
  kErrorCaption = 10033,
  kInsertTip = 10087,
};

// The back imprinter's tree item, and the printers the page works on.
constexpr BYTE kBackImprinterItem = 4;
constexpr TW_UINT8 kFrontPrinter = 0;
constexpr TW_UINT8 kBackPrinter = 3;

constexpr DWORD kGroup = BS_GROUPBOX;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

// The menu's commands.
enum : UINT {
  kYYMMDD = 32813,
  kYYYYMMDD = 32814,
  kMMDDYY = 32812,
  kMMDDYYYY = 32809,
  kDDMMYY = 32811,
  kDDMMYYYY = 32810,
  kDD = 32794,
  kMM = 32792,
  kYY = 32790,
  kYYYY = 32791,
  kHHMM = 32787,
  kHHMMSS = 32815,
  kHHMMAmPm = 32816,
  kHHMMSSAmPm = 32817,
  kLeadingZeros = 32800,
  kLeadingSpaces = 32801,
  kTrailingSpaces = 32802,
  kScannerId = 32803,
  kEuro = 32805,
  kYen = 32806,
};

const afx::MenuTemplateItem kInsertMenuItems[] = {
    {MF_POPUP | MF_END, 0, "Main"},
    {MF_POPUP, 0, "Date"},
    {0, kYYMMDD, "YY/MM/DD"},
    {0, kYYYYMMDD, "YYYY/MM/DD"},
    {0, kMMDDYY, "MM/DD/YY"},
    {0, kMMDDYYYY, "MM/DD/YYYY"},
    {0, kDDMMYY, "DD/MM/YY"},
    {0, kDDMMYYYY, "DD/MM/YYYY"},
    {0, kDD, "DD"},
    {0, kMM, "MM"},
    {0, kYY, "YY"},
    {MF_END, kYYYY, "YYYY"},
    {MF_POPUP, 0, "Time"},
    {0, kHHMM, "HH:MM"},
    {0, kHHMMSS, "HH:MM:SS"},
    {0, kHHMMAmPm, "HH:MM AM/PM"},
    {MF_END, kHHMMSSAmPm, "HH:MM:SS AM/PM"},
    {MF_POPUP, 0, "Page Counter"},
    {0, kLeadingZeros, "With Leading Zeros "},
    {0, kLeadingSpaces, "With Leading Spaces"},
    {MF_END, kTrailingSpaces, "With Trailing Spaces"},
    {0, kScannerId, "Scanner ID"},
    {MF_POPUP | MF_END, 0, "Special symbols"},
    {0, kEuro, "Euro \x80"},
    {MF_END, kYen, "Yen \xA5"},
};
const afx::MenuTemplate kInsertMenu{kInsertMenuItems, std::size(kInsertMenuItems)};

// The orientation pictures: a letter "F" on a sheet, turned clockwise by a quarter per step.
constexpr int kPictureSize = 32;
bool LetterAt(int x, int y) {
  const bool stem = x >= 10 && x < 14 && y >= 6 && y < 26;
  const bool top = x >= 10 && x < 24 && y >= 6 && y < 10;
  const bool middle = x >= 10 && x < 20 && y >= 14 && y < 18;
  return stem || top || middle;
}
COLORREF PictureAt(int x, int y) {
  if (x < 3 || y < 3 || x >= kPictureSize - 3 || y >= kPictureSize - 3) return RGB(212, 208, 200);
  if (x == 3 || y == 3 || x == kPictureSize - 4 || y == kPictureSize - 4) return RGB(128, 128, 128);
  return LetterAt(x, y) ? RGB(16, 40, 128) : RGB(255, 255, 255);
}
std::array<COLORREF, kPictureSize * kPictureSize> DrawOrientation(int quarters) {
  std::array<COLORREF, kPictureSize * kPictureSize> pixels{};
  const int last = kPictureSize - 1;
  for (int y = 0; y < kPictureSize; ++y)
    for (int x = 0; x < kPictureSize; ++x) {
      // The upright picture's point that a clockwise turn brings to (x, y).
      int u = x, v = y;
      for (int q = 0; q < quarters; ++q) {
        const int nu = v, nv = last - u;
        u = nu;
        v = nv;
      }
      pixels[static_cast<size_t>(y * kPictureSize + x)] = PictureAt(u, v);
    }
  return pixels;
}

std::string Format(const char* format, int a, int b = 0, int c = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

std::string WindowText(const CWnd& window) {
  CString text;
  window.GetWindowText(text);
  return std::string(static_cast<LPCTSTR>(text));
}

// The text a token prints at the time given.
std::string Expand(const PrinterToken& token, bool counterOn, int digits, const SYSTEMTIME& now) {
  const int year = now.wYear, month = now.wMonth, day = now.wDay;
  const int hour = now.wHour, minute = now.wMinute, second = now.wSecond;
  const char* half = hour < 12 ? "AM" : "PM";
  const size_t pad = static_cast<size_t>(std::max(digits - 1, 0));
  char text[64];
  switch (token.command) {
    case kYYMMDD: return Format("%02d/%02d/%02d", year % 100, month, day);
    case kYYYYMMDD: return Format("%02d/%02d/%02d", year, month, day);
    case kMMDDYY: return Format("%02d/%02d/%02d", month, day, year % 100);
    case kMMDDYYYY: return Format("%02d/%02d/%02d", month, day, year);
    case kDDMMYY: return Format("%02d/%02d/%02d", day, month, year % 100);
    case kDDMMYYYY: return Format("%02d/%02d/%02d", day, month, year);
    case kDD: return Format("%02d", day);
    case kMM: return Format("%02d", month);
    case kYY: return Format("%02d", year % 100);
    case kYYYY: return Format("%02d", year);
    case kHHMM: return Format("%02d:%02d", hour, minute);
    case kHHMMSS: return Format("%02d:%02d:%02d", hour, minute, second);
    case kHHMMAmPm:
      std::snprintf(text, sizeof text, "%02d:%02d %s", hour % 12, minute, half);
      return text;
    case kHHMMSSAmPm:
      std::snprintf(text, sizeof text, "%02d:%02d:%02d %s", hour % 12, minute, second, half);
      return text;
    case kLeadingZeros: return counterOn ? std::string(pad, '0') + "7" : token.token;
    case kLeadingSpaces: return counterOn ? std::string(pad, ' ') + "7" : token.token;
    case kTrailingSpaces: return counterOn ? std::string(1, '7').append(pad, ' ') : token.token;
    default: return std::string(token.example, std::min<size_t>(token.exampleLength, sizeof token.example));
  }
}

const PrinterToken* FindToken(UINT command) {
  for (const PrinterToken* token = kPrinterTokens; token->command != 0; ++token)
    if (token->command == command) return token;
  return nullptr;
}

}  // namespace

const PrinterToken kPrinterTokens[21] = {
    {kYYMMDD, "%D0", 0, ""},
    {kYYYYMMDD, "%D1", 0, ""},
    {kMMDDYY, "%D2", 0, ""},
    {kMMDDYYYY, "%D3", 0, ""},
    {kDDMMYY, "%D4", 0, ""},
    {kDDMMYYYY, "%D5", 0, ""},
    {kDD, "%D6", 0, ""},
    {kMM, "%D7", 0, ""},
    {kYY, "%D8", 0, ""},
    {kYYYY, "%D9", 0, ""},
    {kHHMM, "%T0", 0, ""},
    {kHHMMSS, "%T1", 0, ""},
    {kHHMMAmPm, "%T2", 0, ""},
    {kHHMMSSAmPm, "%T3", 0, ""},
    {kLeadingZeros, "%#00", 0, ""},
    {kLeadingSpaces, "%#10", 0, ""},
    {kTrailingSpaces, "%#20", 0, ""},
    {kScannerId, "%S0", 11, "SN:12345678"},
    {kEuro, "%A0128", 1, "\x80"},
    {kYen, "%A0165", 1, "\xA5"},
    {0, "", 0, ""},
};

std::string PrinterExample(const std::string& text, bool counterOn, int digits, const SYSTEMTIME& now) {
  std::string example = text;
  size_t at = 0;
  while (at < example.size()) {
    const PrinterToken* match = nullptr;
    for (const PrinterToken* token = kPrinterTokens; token->command != 0 && match == nullptr; ++token)
      if (example.compare(at, std::strlen(token->token), token->token) == 0) match = token;
    if (match == nullptr) {
      ++at;
      continue;
    }
    const std::string expansion = Expand(*match, counterOn, digits, now);
    example.replace(at, std::strlen(match->token), expansion);
    at += expansion.size();
  }
  return example;
}

win32::ResourceEntry PrinterOrientationBitmap(int quarters) {
  static const std::array<std::array<COLORREF, kPictureSize * kPictureSize>, 4> pictures = {
      DrawOrientation(0), DrawOrientation(1), DrawOrientation(2), DrawOrientation(3)};
  static const std::array<afx::BitmapResource, 4> resources = [] {
    std::array<afx::BitmapResource, 4> r{};
    for (size_t q = 0; q < 4; ++q) r[q] = {nullptr, 0, kPictureSize, kPictureSize, pictures[q].data()};
    return r;
  }();
  const size_t q = static_cast<size_t>(quarters & 3);
  return {RT_BITMAP, static_cast<UINT>(CPrinterSettingsDlg::IDB_ORIENTATION_0 + q), &resources[q],
          sizeof(afx::BitmapResource)};
}

win32::ResourceEntry PrinterInsertMenuResource() {
  return {RT_MENU, CPrinterSettingsDlg::IDR_INSERT_MENU, &kInsertMenu, sizeof kInsertMenu};
}

const afx::DialogTemplate& CPrinterSettingsDlg::Template() {
  static const afx::DialogTemplate t = [] {
    afx::DialogTemplate page = PageTemplate(220, 160);
    page.items = {
        {u"Static", u"Print String Definition:", -1, SS_LEFT, 7, 4, 90, 8},
        {u"Static", u"(Max length: 0)", kMaxLength, SS_LEFT, 100, 4, 100, 8},
        {u"Edit", u"", kPrintString, kEdit, 7, 14, 186, 12},
        {u"Button", u">", kInsert, BS_PUSHBUTTON | WS_TABSTOP, 196, 14, 17, 12},
        {u"Static", u"Actual Printed Example:", -1, SS_LEFT, 7, 29, 90, 8},
        {u"Static", u"(Remaining Count: 0)", kRemaining, SS_LEFT, 100, 29, 110, 8},
        {u"Edit", u"", kExample, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP, 7, 39, 206, 12},
        {u"Button", u"Page Counter", -1, kGroup, 7, 55, 100, 64},
        {u"Button", u"Enable", kCounterEnable, BS_AUTOCHECKBOX | WS_TABSTOP, 13, 65, 60, 10},
        {u"Static", u"Digits:", -1, SS_LEFT, 13, 80, 52, 8},
        {u"ComboBox", u"", kDigits, kList, 66, 78, 36, 80},
        {u"Static", u"Step Amount:", -1, SS_LEFT, 13, 94, 52, 8},
        {u"ComboBox", u"", kStep, kList, 66, 92, 36, 80},
        {u"Static", u"Start At:", -1, SS_LEFT, 13, 108, 52, 8},
        {u"Edit", u"", kStartEdit, kEdit, 66, 106, 36, 12},
        {u"msctls_updown32", u"", kStartSpin,
         UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 102, 106, 10, 12},
        {u"Button", u"Offset from the Top", -1, kGroup, 112, 55, 101, 30},
        {u"Edit", u"", kOffsetEdit, kEdit, 118, 67, 40, 12},
        {u"msctls_updown32", u"", kOffsetSpin, UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 158, 67, 10, 12},
        {u"Static", u"inches", kUnitLabel, SS_LEFT, 162, 69, 46, 8},
        {u"Button", u"Font Height", -1, kGroup, 112, 87, 48, 32},
        {u"Button", u"Normal", kHeightNormal, kRadio, 117, 97, 40, 10},
        {u"Button", u"Large", kHeightLarge, kRadio, 117, 107, 40, 10},
        {u"Button", u"Font Width", -1, kGroup, 165, 87, 48, 32},
        {u"Button", u"Normal", kWidthNormal, kRadio, 170, 97, 40, 10},
        {u"Button", u"Wide", kWidthWide, kRadio, 170, 107, 40, 10},
        {u"Button", u"Text Orientation", -1, kGroup, 7, 121, 206, 37},
        {u"Button", u"0 Degrees", kRotation0, kRadio, 13, 131, 62, 10},
        {u"Button", u"90 Degrees", kRotation90, kRadio, 13, 143, 62, 10},
        {u"Button", u"180 Degrees", kRotation180, kRadio, 80, 131, 64, 10},
        {u"Button", u"270 Degrees", kRotation270, kRadio, 80, 143, 64, 10},
        {u"Static", u"", kPicture, SS_BITMAP | SS_CENTERIMAGE, 166, 128, 26, 27},
    };
    return page;
  }();
  return t;
}

BEGIN_MESSAGE_MAP(CPrinterSettingsDlg, CSettingsPage)
  ON_BN_CLICKED(kInsert, OnInsertMenu)
  ON_EN_CHANGE(kPrintString, OnPrintStringChanged)
  ON_BN_CLICKED(kRotation0, OnRotation0)
  ON_BN_CLICKED(kRotation90, OnRotation90)
  ON_BN_CLICKED(kRotation180, OnRotation180)
  ON_BN_CLICKED(kRotation270, OnRotation270)
  ON_BN_CLICKED(kHeightNormal, OnHeightNormal)
  ON_BN_CLICKED(kHeightLarge, OnHeightLarge)
  ON_BN_CLICKED(kWidthNormal, OnWidthNormal)
  ON_BN_CLICKED(kWidthWide, OnWidthWide)
  ON_BN_CLICKED(kCounterEnable, OnCounterEnable)
  ON_CBN_SELCHANGE(kDigits, OnDigitsChanged)
  ON_CBN_SELCHANGE(kStep, OnStepChanged)
  ON_EN_KILLFOCUS(kStartEdit, OnStartValue)
  ON_EN_KILLFOCUS(kOffsetEdit, OnOffsetEdit)
  ON_NOTIFY(UDN_DELTAPOS, kOffsetSpin, OnOffsetSpin)
END_MESSAGE_MAP()

CPrinterSettingsDlg::CPrinterSettingsDlg(CSettingsDlg* settings) : CSettingsPage(IDD, settings) {
  m_Offset.SetAccess({[this] { return GetDataSource()->GetAvailablePelmo_PrnVoffset(Printer()).GetRange(); },
                      [this](float value) { GetDataSource()->SetPelmo_PrnVoffset(value, Printer()); }});
}

CPrinterSettingsDlg::~CPrinterSettingsDlg() {
  HBITMAP picture = nullptr;
  if (m_Picture.GetSafeHwnd() != nullptr && ::IsWindow(m_Picture.GetSafeHwnd())) picture = m_Picture.SetBitmap(nullptr);
  if (picture != nullptr) ::DeleteObject(picture);
}

void CPrinterSettingsDlg::DoDataExchange(CDataExchange* dx) {
  CSettingsPage::DoDataExchange(dx);
  DDX_Control(dx, kInsert, m_Insert);
  DDX_Control(dx, kPrintString, m_PrintString);
  DDX_Control(dx, kExample, m_Example);
  DDX_Control(dx, kMaxLength, m_MaxLength);
  DDX_Control(dx, kRemaining, m_Remaining);
  DDX_Control(dx, kUnitLabel, m_Unit);
  DDX_Control(dx, kPicture, m_Picture);
  DDX_Control(dx, kHeightNormal, m_HeightNormal);
  DDX_Control(dx, kHeightLarge, m_HeightLarge);
  DDX_Control(dx, kWidthNormal, m_WidthNormal);
  DDX_Control(dx, kWidthWide, m_WidthWide);
  DDX_Control(dx, kRotation0, m_Rotation[0]);
  DDX_Control(dx, kRotation90, m_Rotation[1]);
  DDX_Control(dx, kRotation180, m_Rotation[2]);
  DDX_Control(dx, kRotation270, m_Rotation[3]);
  DDX_Control(dx, kCounterEnable, m_CounterEnable);
  DDX_Control(dx, kDigits, m_Digits);
  DDX_Control(dx, kStep, m_Step);
  DDX_Control(dx, kStartEdit, m_Start);
  DDX_Control(dx, kStartSpin, m_StartSpin);
  DDX_Control(dx, kOffsetEdit, m_Offset.m_Edit);
  DDX_Control(dx, kOffsetSpin, m_Offset.m_Spin);
}

BOOL CPrinterSettingsDlg::OnInitDialog() {
  CSettingsPage::OnInitDialog();
  if (m_pToolTip != nullptr) m_pToolTip->AddTool(&m_Insert, LoadResString(kInsertTip).c_str());
  return TRUE;
}

TW_UINT8 CPrinterSettingsDlg::Printer() const {
  return m_pSettingsDlg->m_nCurPrinter == kBackImprinterItem ? kBackPrinter : kFrontPrinter;
}

int CPrinterSettingsDlg::MaxLength() const {
  return std::max(static_cast<int>(GetDataSource()->GetScannerCaps()[Escape::Caps::kImprinterCapacity]) - 1, 0);
}

bool CPrinterSettingsDlg::Millimetres() { return GetDataSource()->GetCurrentIUnits() == TWUN_MILLIMETERS; }

std::string CPrinterSettingsDlg::Example(const std::string& text) {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return PrinterExample(text, m_CounterEnable.GetCheck() == BST_CHECKED,
                        GetDataSource()->GetCurrentPelmo_PrnCntMaxDig(Printer()), now);
}

void CPrinterSettingsDlg::RefreshPage() {
  CPelmo4700DataSource* source = GetDataSource();
  const TW_UINT8 printer = Printer();
  const int maximum = MaxLength();
  const bool mm = Millimetres();

  m_MaxLength.SetWindowText(Format(LoadFormatString(kMaxLengthText).c_str(), maximum).c_str());
  m_PrintString.LimitText(maximum);
  m_Unit.SetWindowText(LoadResString(mm ? kMmText : kInchesText).c_str());

  m_Offset.Refresh(mm);

  struct ListBox {
    CComboBox& box;
    CTWAINEnumeration values;
  };
  ListBox lists[] = {{m_Digits, source->GetAvailablePelmo_PrnCntMaxDig(printer).GetEnumeration()},
                     {m_Step, source->GetAvailablePelmo_PrnCntStep(printer).GetEnumeration()}};
  for (ListBox& list : lists) {
    list.box.ResetContent();
    for (TW_UINT32 i = 0; i < list.values.GetSize(); ++i) {
      const TW_UINT32 value = list.values.GetAt(i).GetValue() & 0xFF;
      const int item = list.box.AddString(Format("%d", static_cast<int>(value)).c_str());
      list.box.SetItemData(item, value);
    }
    list.box.SetCurSel(static_cast<int>(list.values.GetCurrentIndex()));
  }

  m_CounterEnable.SetCheck(source->GetCurrentPelmo_PrnCntEnable(printer) ? BST_CHECKED : BST_UNCHECKED);
  m_CounterEnable.EnableWindow(source->GetAvailablePelmo_PrnCntEnable(printer).GetEnumeration().GetSize() > 1);

  SetStartRange(source->GetCurrentPelmo_PrnCntMaxDig(printer));
  const TW_UINT32 start = std::min<TW_UINT32>(source->GetCurrentPrinterIndex(printer),
                                              static_cast<TW_UINT32>(m_nStartMax));
  m_Start.SetIntValue(static_cast<int>(start), true);

  ShowStoredString();
  m_Unit.SetWindowText(LoadResString(mm ? kMmText : kInchesText).c_str());

  static const TW_UINT16 kDegrees[4] = {0, 90, 180, 270};
  for (CButton& radio : m_Rotation) radio.SetCheck(BST_UNCHECKED);
  const TW_UINT16 rotation = source->GetCurrentPelmo_PrnRot(printer);
  for (int q = 0; q < 4; ++q)
    if (kDegrees[q] == rotation) {
      m_Rotation[q].SetCheck(BST_CHECKED);
      SetRotation(q);
    }
  for (CButton& radio : m_Rotation) radio.EnableWindow(FALSE);
  const CTWAINEnumeration rotations = source->GetAvailablePelmo_PrnRot(printer).GetEnumeration();
  for (TW_UINT32 i = 0; i < rotations.GetSize(); ++i)
    for (int q = 0; q < 4; ++q)
      if (kDegrees[q] == rotations.GetAt(i).GetUInt16()) m_Rotation[q].EnableWindow(TRUE);

  struct Pair {
    CButton& one;
    CButton& two;
    TW_UINT8 current;
    CTWAINEnumeration offered;
  };
  Pair pairs[] = {{m_HeightNormal, m_HeightLarge, source->GetCurrentPelmo_PrnSize(printer),
                   source->GetAvailablePelmo_PrnSize(printer).GetEnumeration()},
                  {m_WidthNormal, m_WidthWide, source->GetCurrentPelmo_PrnSpace(printer),
                   source->GetAvailablePelmo_PrnSpace(printer).GetEnumeration()}};
  for (Pair& pair : pairs) {
    pair.one.SetCheck(pair.current == 1 ? BST_CHECKED : BST_UNCHECKED);
    pair.two.SetCheck(pair.current == 2 ? BST_CHECKED : BST_UNCHECKED);
    pair.one.EnableWindow(FALSE);
    pair.two.EnableWindow(FALSE);
    for (TW_UINT32 i = 0; i < pair.offered.GetSize(); ++i) {
      const TW_UINT32 value = pair.offered.GetAt(i).GetValue() & 0xFF;
      if (value == 1) pair.one.EnableWindow(TRUE);
      if (value == 2) pair.two.EnableWindow(TRUE);
    }
  }
}

void CPrinterSettingsDlg::CommitEdits() {
  OnStartValue();
  OnOffsetEdit();
}

void CPrinterSettingsDlg::ShowStoredString() {
  std::string stored;
  GetDataSource()->GetCurrentPrinterString(Printer(), stored);
  m_bShowingStored = true;
  m_PrintString.SetWindowText(stored.c_str());
  m_bShowingStored = false;
}

void CPrinterSettingsDlg::ShowExample(const std::string& text, const std::string& example) {
  m_Example.SetWindowText(example.c_str());
  const int used = static_cast<int>(std::max(text.size(), example.size()));
  const int left = std::max(MaxLength() - used, 0);
  m_Remaining.SetWindowText(Format(LoadFormatString(kRemainingText).c_str(), left).c_str());
}

void CPrinterSettingsDlg::Refuse() {
  MessageBox(LoadResString(kTooLongText).c_str(), LoadResString(kErrorCaption).c_str(), MB_OK);
}

// A text the user typed or inserted is stored when it and its example fit; otherwise it is
// refused once and the stored string comes back. The stored string itself (at refresh, or after
// a refusal) is shown as it is, even when the application set one longer than the imprinter
// takes: it is not the user's input, and refusing it would only bring it back again.
void CPrinterSettingsDlg::OnPrintStringChanged() {
  const std::string text = WindowText(m_PrintString);
  const std::string example = Example(text);
  if (m_bShowingStored) {
    ShowExample(text, example);
    return;
  }
  const size_t maximum = static_cast<size_t>(MaxLength());
  if (text.size() <= maximum && example.size() <= maximum) {
    GetDataSource()->SetPrinterString(text, Printer());
    ShowExample(text, example);
    return;
  }
  Refuse();
  ShowStoredString();
}

void CPrinterSettingsDlg::OnCounterEnable() {
  const bool on = m_CounterEnable.GetCheck() == BST_CHECKED;
  GetDataSource()->SetPelmo_PrnCntEnable(on, Printer());
  const std::string text = WindowText(m_PrintString);
  const std::string example = Example(text);
  if (example.size() > static_cast<size_t>(MaxLength())) {
    GetDataSource()->SetPelmo_PrnCntEnable(!on, Printer());
    Refuse();
    m_CounterEnable.SetCheck(on ? BST_UNCHECKED : BST_CHECKED);
    return;
  }
  ShowExample(text, example);
}

void CPrinterSettingsDlg::OnDigitsChanged() {
  const int item = m_Digits.GetCurSel();
  if (item < 0) return;
  CPelmo4700DataSource* source = GetDataSource();
  const TW_UINT8 old = source->GetCurrentPelmo_PrnCntMaxDig(Printer());
  const auto digits = static_cast<TW_UINT8>(m_Digits.GetItemData(item));
  source->SetPelmo_PrnCntMaxDig(digits, Printer());
  const std::string text = WindowText(m_PrintString);
  const std::string example = Example(text);
  if (example.size() > static_cast<size_t>(MaxLength())) {
    source->SetPelmo_PrnCntMaxDig(old, Printer());
    Refuse();
    for (int i = 0; i < m_Digits.GetCount(); ++i)
      if (m_Digits.GetItemData(i) == old) m_Digits.SetCurSel(i);
    return;
  }
  SetStartRange(digits);
  ShowExample(text, example);
}

void CPrinterSettingsDlg::SetStartRange(int digits) {
  int64_t limit = 1;
  for (int i = 0; i < digits && limit <= INT32_MAX; ++i) limit *= 10;
  m_nStartMax = static_cast<int32_t>(std::min<int64_t>(limit - 1, INT32_MAX));
  m_Start.m_nDecimals = 0;
  m_Start.m_fMin = 0.0f;
  m_Start.m_fMax = static_cast<float>(m_nStartMax);
  m_StartSpin.SetRange32(0, m_nStartMax);
  if (m_Start.GetWindowTextLength() > 0) {
    const int value = std::clamp(m_Start.GetIntValue(), 0, m_nStartMax);
    m_Start.SetIntValue(value, false);
  }
}

// The typed start value, clamped in integers: the edit's float bounds cannot tell 999999999 from
// 1000000000.
void CPrinterSettingsDlg::OnStartValue() {
  const int value = std::clamp(m_Start.GetIntValue(), 0, m_nStartMax);
  m_Start.SetIntValue(value, false);
  GetDataSource()->SetPrinterIndex(static_cast<TW_UINT32>(value), Printer());
}

void CPrinterSettingsDlg::OnStepChanged() {
  const int item = m_Step.GetCurSel();
  if (item < 0) return;
  GetDataSource()->SetPelmo_PrnCntStep(static_cast<TW_UINT8>(m_Step.GetItemData(item)), Printer());
}

void CPrinterSettingsDlg::SetRotation(int index) {
  HBITMAP picture = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDB_ORIENTATION_0 + index));
  HBITMAP previous = m_Picture.SetBitmap(picture);
  if (previous != nullptr && previous != picture) ::DeleteObject(previous);
  for (int q = 0; q < 4; ++q)
    if (q != index) m_Rotation[q].SetCheck(BST_UNCHECKED);
  GetDataSource()->SetPelmo_PrnRot(static_cast<TW_UINT16>(index * 90), Printer());
}

void CPrinterSettingsDlg::OnRotation0() { SetRotation(0); }
void CPrinterSettingsDlg::OnRotation90() { SetRotation(1); }
void CPrinterSettingsDlg::OnRotation180() { SetRotation(2); }
void CPrinterSettingsDlg::OnRotation270() { SetRotation(3); }

// Font height and width: 1 normal, 2 large or wide; the other radio of the pair is cleared.
void CPrinterSettingsDlg::SetFontHeight(TW_UINT8 size) {
  GetDataSource()->SetPelmo_PrnSize(size, Printer());
  (size == 1 ? m_HeightLarge : m_HeightNormal).SetCheck(BST_UNCHECKED);
}
void CPrinterSettingsDlg::SetFontWidth(TW_UINT8 space) {
  GetDataSource()->SetPelmo_PrnSpace(space, Printer());
  (space == 1 ? m_WidthWide : m_WidthNormal).SetCheck(BST_UNCHECKED);
}

void CPrinterSettingsDlg::OnHeightNormal() { SetFontHeight(1); }
void CPrinterSettingsDlg::OnHeightLarge() { SetFontHeight(2); }
void CPrinterSettingsDlg::OnWidthNormal() { SetFontWidth(1); }
void CPrinterSettingsDlg::OnWidthWide() { SetFontWidth(2); }

// The menu of tokens below the button; the token chosen replaces the print string's selection.
// The menu needs an owner window: the application's main window, or this page when the
// application gave the data source none.
void CPrinterSettingsDlg::OnInsertMenu() {
  CMenu menu;
  if (!menu.LoadMenu(IDR_INSERT_MENU)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (popup == nullptr) return;
  if (m_CounterEnable.GetCheck() != BST_CHECKED) popup->EnableMenuItem(2, MF_BYPOSITION | MF_GRAYED);
  CRect button;
  m_Insert.GetWindowRect(&button);
  CWnd* owner = AfxGetMainWnd();
  if (owner == nullptr || !::IsWindow(owner->GetSafeHwnd())) owner = this;
  const UINT command = static_cast<UINT>(
      popup->TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, button.right, button.bottom, owner));
  const PrinterToken* token = FindToken(command);
  if (token == nullptr) return;
  int start = 0, end = 0;
  m_PrintString.GetSel(start, end);
  const std::string text = WindowText(m_PrintString);
  const size_t from = std::min(static_cast<size_t>(std::max(start, 0)), text.size());
  const size_t to = std::min(std::max(static_cast<size_t>(std::max(end, 0)), from), text.size());
  const std::string inserted = text.substr(0, from) + token->token + text.substr(to);
  m_PrintString.SetWindowText(inserted.c_str());
  const int caret = static_cast<int>(from + std::strlen(token->token));
  m_PrintString.SetSel(caret, caret);
  m_PrintString.SendMessage(EM_SCROLLCARET);
}

void CPrinterSettingsDlg::OnOffsetEdit() { m_Offset.FromEdit(Millimetres()); }

void CPrinterSettingsDlg::OnOffsetSpin(NMHDR* header, LRESULT* result) {
  m_Offset.FromSpin(Millimetres(), reinterpret_cast<NMUPDOWN*>(header));
  *result = 0;
}
