// The image property list: the rows of a result file with their language texts, wrapped through
// a hidden edit control, grouped by section, bar code and form.
#include "WynPropList.h"

#include "ResultFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "WynLng.h"
#include "WynMessages.h"
#include "WynUtil.h"
#include "ZYXSettings.h"

namespace {

constexpr int kMaxLineChars = 259;  // an item takes at most this much of an edit line

struct LabelText {
  const char* name;
  UINT id;
};

// Section and key names, and units, with their language texts.
constexpr LabelText kLabels[] = {
    {"Image", 650},        {"Compression", 651},  {"Size", 652},          {"Width", 654},
    {"Height", 656},       {"Hor. Res.", 657},    {"Ver. Res.", 659},     {"Deskew", 660},
    {"Enable", 661},       {"Correct", 662},      {"Angle", 663},         {"Despeckle", 664},
    {"Removed", 665},      {"Black Border", 666}, {"Remove", 667},        {"Image Filter", 668},
    {"Streak", 669},       {"Deshade", 670},      {"Detect", 671},        {"Line", 672},
    {"Detect Vert.", 673}, {"Detect Horz.", 674}, {"Bar-codes", 699},     {"Count", 676},
    {"Type", 677},         {"Value", 678},        {"Position", 679},      {"Patch Code", 700},
    {"Read", 701},         {"Forms", 702},        {"Detect Front", 703},  {"Detect Back", 704},
    {"Confidence", 713},   {"Name", 714},         {"HCount", 676},        {"VCount", 676},
    {"Offset", 715},       {"Page", 716},         {"bytes", 653},         {"pixels", 655},
    {"dpi", 658},          {"degrees", 675},      {"%", 712},
};

struct ValueText {
  int code;
  UINT id;
  const char* text;  // built in
};

constexpr ValueText kCompressions[] = {
    {1, 603, "CCITT Group 3 (one dimensional)"}, {2, 604, "CCITT Group 3 (two dimensional)"},
    {4, 607, "TIFF Mode 2"}, {8, 605, "CCITT Group 4 (two dimensional)"}, {16, 602, "No compression"},
    {32, 608, "Pack bits"}, {64, 609, "Pack bytes"}, {128, 601, ""}, {512, 601, ""}, {1024, 601, ""},
    {256, 606, "CCITT Group 4 + Raw mode"}, {2048, 610, "Windows 4 bit"}, {4096, 611, "Windows 8 bit"},
    {8192, 613, "JPEG"}, {16384, 612, "Windows BMP"},
};
constexpr ValueText kUnknownCompression{0, 600, "Unknown"};

constexpr const char* kBarCodeTypes[] = {
    "Unknown", "Code 3 of 9", "Interleaved 2 of 5", "Code 128", "EAN", "UPC-A", "UPC-E", "Codabar",
    "Code 93", "Postnet", "Linear 2 of 5", "Aztec", "PDF417", "Data Matrix", "Maxi Code", "QR"};

constexpr ValueText kPatchCodes[] = {
    {1, 707, "Patch 1"}, {2, 708, "Patch 2"}, {3, 709, "Patch 3"}, {4, 710, "Patch 4"},
    {5, 706, "Patch T"}, {6, 711, "Patch 6"},
};
constexpr ValueText kUnknownPatch{0, 705, "Unknown"};

// Bar code types 0..10 have the texts 680..690, 11..15 the texts 719..723; others are unknown.
ValueText BarCodeType(int type) {
  if (type < 0 || type > 15) type = 0;
  const UINT id = type <= 10 ? 680u + static_cast<UINT>(type) : 719u + static_cast<UINT>(type - 11);
  return ValueText{type, id, kBarCodeTypes[type]};
}

// A value's text: its control characters made visible (a tab as four spaces, others as '|'); in
// a bar code value the two characters "\n" become a line break first.
std::string CleanText(const char* text, bool breaks) {
  std::string out;
  for (const char* c = text; *c != 0; ++c) {
    const auto ch = static_cast<unsigned char>(*c);
    if (breaks && ch == '\\' && c[1] == 'n') {
      out += "\r\n";
      ++c;
    } else if (ch == '\t') {
      out += "    ";
    } else if (ch < 0x20 || ch == 0x7f) {
      out += '|';
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

}  // namespace

// Builds the rows of one result file in their order.
class CWynPropList::Builder {
 public:
  Builder(CWynLng* lng, const std::string& file, std::vector<Row>* rows) : m_pLng(lng), m_File(file), m_Rows(rows) {}

  void Build() {
    const int codes = Count("BarCodes");
    const int forms = Count("Forms");
    ImageSection();
    Header("PatchCode", "Patch Code", 1);
    YesNo("Detect");
    const int patch = Int("Read");
    if (patch != 0) Add("Read", Text(Find(kPatchCodes, patch, kUnknownPatch)));
    BarCodeSection(codes);
    Header("Deskew", "Deskew", codes + 3);
    YesNo("Enable");
    YesNo("Correct");
    Add("Angle", Decimal("Angle") + " " + Label("degrees"));
    FormSection(codes, forms);
    const int after = codes + forms;
    Header("Despeckle", "Despeckle", after + 5);
    YesNo("Enable");
    Add("Removed", Thousands(Int("Removed")));
    Header("BlackBorder", "Black Border", after + 6);
    YesNo("Remove");
    Header("Line", "Line", after + 7);
    YesNo("Detect Vert.");
    Add("VCount", Thousands(Int("VCount")));
    YesNo("Detect Horz.");
    Add("HCount", Thousands(Int("HCount")));
    Header("Deshade", "Deshade", after + 8);
    YesNo("Detect");
    YesNo("Correct");
    Add("Count", Thousands(Int("Count")));
    Header("Streak", "Streak", after + 9);
    YesNo("Remove");
    Header("ImageFilter", "Image Filter", after + 10);
    YesNo("Enable");
  }

 private:
  void ImageSection() {
    Header("Image", "Image", 0);
    Add("Compression", Text(Find(kCompressions, Int("Compression"), kUnknownCompression)));
    Add("Size", Thousands(Int("Size")) + " " + Label("bytes"));
    Add("Width", Thousands(Int("Width")) + " " + Label("pixels"));
    Add("Height", Thousands(Int("Height")) + " " + Label("pixels"));
    for (const char* key : {"Hor. Res.", "Ver. Res."}) {
      const int dpi = Int(key);
      if (dpi != 0) Add(key, Thousands(dpi) + " " + Label("dpi"));
    }
  }

  void BarCodeSection(int codes) {
    Header("BarCodes", "Bar-codes", 2);
    YesNo("Detect");
    Add("Count", Thousands(static_cast<unsigned long>(codes)));
    for (int i = 1; i <= codes; ++i) {
      m_nGroup = static_cast<WORD>(2 + i);
      Indexed(i);
      const int type = Int(Key("Type", i).c_str());
      if (type != 0) Add("Type", Text(BarCodeType(type)));
      const std::string value = RawText(Key("Value", i).c_str());
      if (!value.empty()) Add("Value", CleanText(value.c_str(), true));
      const std::string position = RawText(Key("Position", i).c_str());
      if (!position.empty()) Add("Position", CleanText(position.c_str(), false), true);
    }
  }

  void FormSection(int codes, int forms) {
    Header("Forms", "Forms", codes + 4);
    YesNo("Detect Front");
    YesNo("Detect Back");
    for (int j = 1; j <= forms; ++j) {
      m_nGroup = static_cast<WORD>(codes + 4 + j);
      Indexed(j);
      const std::string key = Key("Confidence", j);
      std::string confidence;
      if (Present(key.c_str())) confidence = Decimal(key.c_str()) + " " + Label("%");
      Add("Confidence", confidence);
      for (const char* name : {"Name", "Page", "Offset"}) {
        const std::string text = RawText(Key(name, j).c_str());
        if (!text.empty()) Add(name, CleanText(text.c_str(), false));
      }
    }
  }

  // [section] Count within the controls' range; 0 outside it.
  int Count(const char* section) const { return ReadResultCount(m_File.c_str(), section); }

  void Header(const char* section, const char* name, int group) {
    m_Section = section;
    m_Pending = Label(name);
    m_nGroup = static_cast<WORD>(group);
  }
  void Indexed(int index) {
    char label[32];
    std::snprintf(label, sizeof label, "     %i)", index);
    m_Pending = label;
  }
  void Add(const char* key, const std::string& value, bool position = false) {
    Row row;
    row.section = m_Pending;
    row.key = Label(key);
    row.value = value;
    row.group = m_nGroup;
    row.position = position;
    m_Pending.clear();
    m_Rows->push_back(std::move(row));
  }
  void YesNo(const char* key) { Add(key, Int(key) != 0 ? Text(ValueText{1, 718, "Yes"}) : Text(ValueText{0, 717, "No"})); }

  static std::string Key(const char* name, int index) { return name + std::to_string(index); }
  int Int(const char* key) const { return ReadSettingInt(m_Section.c_str(), key, 0, m_File.c_str()); }
  bool Present(const char* key) const {
    char text[8];
    return ReadSettingString(m_Section.c_str(), key, "\x01", text, sizeof text, m_File.c_str()) != 1 || text[0] != 1;
  }
  std::string RawText(const char* key) const {
    std::string text(kValueSize, '\0');
    ReadSettingString(m_Section.c_str(), key, "", text.data(), kValueSize, m_File.c_str());
    text.resize(std::strlen(text.c_str()));
    return text;
  }
  std::string Decimal(const char* key) const {
    char text[64];
    FormatDecimal(text, ReadSettingDouble(m_Section.c_str(), key, 0.0, m_File.c_str()));
    return text;
  }
  static std::string Thousands(int value) { return Thousands(static_cast<unsigned long>(value)); }
  static std::string Thousands(unsigned long value) {
    char text[64];
    FormatThousands(text, value);
    return text;
  }
  template <size_t N>
  static ValueText Find(const ValueText (&table)[N], int code, ValueText otherwise) {
    for (const ValueText& v : table)
      if (v.code == code) return v;
    return otherwise;
  }
  std::string Text(const ValueText& v) const {
    char text[1024];
    if (m_pLng != nullptr && m_pLng->GetText(v.id, text, sizeof text) > 0) return text;
    return v.text;
  }
  std::string Label(const char* name) const {
    for (const LabelText& l : kLabels)
      if (strcasecmp(l.name, name) == 0) return Text(ValueText{0, l.id, l.id == 676 ? "Count" : name});
    return name;
  }

  CWynLng* m_pLng;
  const std::string& m_File;
  std::vector<Row>* m_Rows;
  std::string m_Section;
  std::string m_Pending;  // column 0 of the next row
  WORD m_nGroup = 0;
};

CWynPropList::CWynPropList(CWynLng* lng, LPCSTR resultFile, CWnd* parent, CWnd* target)
    : m_pLng(lng), m_strFile(resultFile != nullptr ? resultFile : ""), m_pTarget(target) {
  if (!CreateEx(WS_EX_CLIENTEDGE, "SysListView32", "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER,
                CRect(10, 10, 1000, 1000), parent, kListId))
    return;
  m_Edit.Create(WS_CHILD | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL, CRect(0, 0, 200, 200), this,
                kEditId);
}

CWynPropList::~CWynPropList() {
  if (m_Edit.m_hWnd != nullptr) m_Edit.DestroyWindow();
  if (m_hWnd != nullptr) DestroyWindow();
}

void CWynPropList::Fill(LPCSTR resultFile) {
  if (resultFile != nullptr) m_strFile = resultFile;
  m_Rows.clear();
  m_Rows.reserve(10);
  Builder(m_pLng, m_strFile, &m_Rows).Build();
}

void CWynPropList::InsertRow(int* item, const Row& row) {
  const DWORD_PTR data = row.group | (row.position ? kPositionFlag : 0);
  if (m_Edit.m_hWnd == nullptr) {
    InsertItem(LVIF_TEXT | LVIF_PARAM, *item, row.section.c_str(), 0, 0, 0, static_cast<LPARAM>(data));
    SetItemText(*item, 1, row.key.c_str());
    SetItemText(*item, 2, row.value.c_str());
    ++*item;
    return;
  }
  m_Edit.SendMessage(WM_SETFONT, SendMessage(WM_GETFONT), FALSE);
  m_Edit.SetWindowText(row.value.c_str());
  const int lines = static_cast<int>(m_Edit.SendMessage(EM_GETLINECOUNT));
  for (int line = 0; line < lines; ++line) {
    char text[kMaxLineChars + 1];
    *reinterpret_cast<WORD*>(text) = kMaxLineChars;
    const auto length = static_cast<int>(m_Edit.SendMessage(EM_GETLINE, static_cast<WPARAM>(line),
                                                             reinterpret_cast<LPARAM>(text)));
    text[length >= 0 && length <= kMaxLineChars ? length : 0] = 0;
    InsertItem(LVIF_TEXT | LVIF_PARAM, *item, line == 0 ? row.section.c_str() : "", 0, 0, 0,
               static_cast<LPARAM>(data));
    SetItemText(*item, 1, line == 0 ? row.key.c_str() : "");
    SetItemText(*item, 2, text);
    ++*item;
  }
}

void CWynPropList::SetColumnWidths() {
  const int margin = GetStringWidth("xx ");
  const int count = GetItemCount();
  for (int column = 0; column < 3; ++column) {
    int widest = 0;
    for (int item = 0; item < count; ++item) {
      const int width = GetStringWidth(GetItemText(item, column));
      if (width > widest) widest = width;
    }
    SetColumnWidth(column, widest + margin);
  }
}

void CWynPropList::Show() {
  if (m_hWnd == nullptr) return;
  SetRedraw(FALSE);
  DeleteAllItems();
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  if (!m_bColumns) {
    for (int column = 0; column < 3; ++column) InsertColumn(column, "", LVCFMT_LEFT, 10, column);
    m_bColumns = TRUE;
  }
  int item = 0;
  for (const Row& row : m_Rows) InsertRow(&item, row);
  SetColumnWidths();
  SetRedraw(TRUE);
  Invalidate(FALSE);
}

void CWynPropList::Resize() {
  if (m_hWnd == nullptr) return;
  ShowScrollBar(SB_HORZ, FALSE);
  if (m_Edit.m_hWnd == nullptr) return;
  CRect client;
  GetClientRect(&client);
  const int x = GetColumnWidth(0) + GetColumnWidth(1);
  m_Edit.MoveWindow(x, 0, client.Width() - x - 2, client.Height(), FALSE);
}

void CWynPropList::MarkPosition(int x, int y) {
  if (m_pTarget != nullptr && m_pTarget->m_hWnd != nullptr)
    m_pTarget->SendMessage(WM_WYN_MARKPOS, static_cast<WPARAM>(x), static_cast<LPARAM>(y));
}

void CWynPropList::OnClick() {
  MarkPosition(-1, -1);
  const int clicked = GetNextItem(-1, LVNI_SELECTED);
  if (clicked < 0) return;
  const WORD group = LOWORD(GetItemData(clicked));
  const int count = GetItemCount();
  for (int item = 0; item < count; ++item) {
    const DWORD_PTR data = GetItemData(item);
    if (LOWORD(data) != group) continue;
    SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
    if (!(data & kPositionFlag)) continue;
    const CString value = GetItemText(item, 2);
    const char* text = value;
    const char* comma = std::strchr(text, ',');
    if (comma == nullptr) continue;
    const int x = std::atoi(text), y = std::atoi(comma + 1);
    if (x >= 0 && y >= 0) MarkPosition(x, y);
  }
}

LRESULT CWynPropList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      if (m_hWnd != nullptr) OnClick();
      return result;
    }
    case WM_SIZE: {
      const LRESULT result = CListCtrl::WindowProc(message, wParam, lParam);
      Resize();
      return result;
    }
    default:
      break;
  }
  return CListCtrl::WindowProc(message, wParam, lParam);
}
