// The result file's sections, built as whole sections and written in their order.
#include "ResultFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "ZYXSettings.h"

namespace {

constexpr char kImage[] = "Image";

// A section's entries as the private-profile writer takes them: "key=value" each ended by a NUL.
class Section {
 public:
  void Add(const char* key, const char* format, ...) __attribute__((format(printf, 3, 4))) {
    char value[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(value, sizeof value, format, args);
    va_end(args);
    AddText(key, value);
  }
  // A text ends at its first NUL, and a line break in it would start a line of its own (a key or
  // a section that the page never had): it is written as the two characters "\n".
  void AddText(const char* key, const std::string& value) {
    entries_ += key;
    entries_ += '=';
    entries_ += EscapeLineBreaks(value.c_str());
    entries_ += '\0';
  }
  // The key of item i (1-based): the name followed by the number.
  static std::string Indexed(const char* name, size_t i) { return name + std::to_string(i); }
  BOOL Write(const char* name, LPCSTR file) const {
    const std::string list = entries_ + '\0';
    return WritePrivateProfileSectionA(name, list.c_str(), file);
  }

 private:
  std::string entries_{};
};

Section ImageSection(const ResultPage& p) {
  Section s;
  s.Add("Size", "%i", p.size);
  s.Add("Width", "%i", p.width);
  s.Add("Height", "%i", p.height);
  s.Add("Hor. Res.", "%i", ResolutionDpi(p.xResolutionCode));
  s.Add("Ver. Res.", "%i", ResolutionDpi(p.yResolutionCode));
  s.Add("Compression", "%i", p.compression);
  return s;
}

Section BarCodeSection(const ResultPage::BarCodes& b) {
  Section s;
  s.Add("Detect", "%i", b.detect);
  s.Add("Count", "%zu", b.codes.size());
  for (size_t i = 1; i <= b.codes.size(); ++i) {
    const ResultPage::BarCode& code = b.codes[i - 1];
    s.Add(Section::Indexed("Type", i).c_str(), "%i", BarCodeTypeNumber(code.type));
    s.AddText(Section::Indexed("Value", i).c_str(), code.value);
    s.Add(Section::Indexed("Position", i).c_str(), "%i,%i", code.x, code.y);
  }
  return s;
}

Section FormsSection(const ResultPage::Forms& f) {
  Section s;
  s.Add("Detect Front", "%i", f.detectFront);
  s.Add("Detect Back", "%i", f.detectBack);
  s.Add("Count", "%zu", f.forms.size());
  for (size_t i = 1; i <= f.forms.size(); ++i) {
    const ResultPage::Form& form = f.forms[i - 1];
    s.Add(Section::Indexed("Confidence", i).c_str(), "%e", form.confidence);
    s.AddText(Section::Indexed("Name", i).c_str(), form.name);
    s.Add(Section::Indexed("Page", i).c_str(), "%i", form.page);
    // The control reports one offset per form: both numbers carry it, truncated.
    const int offset = static_cast<int>(form.offset);
    s.Add(Section::Indexed("Offset", i).c_str(), "%i,%i", offset, offset);
  }
  return s;
}

// The processing sections that are available, in the file's order.
std::vector<std::pair<const char*, Section>> ProcessingSections(const ResultPage& p) {
  std::vector<std::pair<const char*, Section>> out;
  if (p.deskew.available) {
    Section s;
    s.Add("Enable", "%i", p.deskew.enable);
    s.Add("Correct", "%i", p.deskew.correct);
    s.Add("Angle", "%e", p.deskew.angle);
    out.emplace_back("Deskew", s);
  }
  if (p.despeckle.available) {
    Section s;
    s.Add("Enable", "%i", p.despeckle.enable);
    s.Add("Removed", "%i", p.despeckle.removed);
    out.emplace_back("Despeckle", s);
  }
  const std::pair<const char*, const char*> switchKeys[] = {
      {"BlackBorder", "Remove"}, {"ImageFilter", "Enable"}, {"Streak", "Remove"}};
  const ResultPage::Switch* switches[] = {&p.blackBorderRemove, &p.imageFilterEnable, &p.streakRemove};
  for (size_t i = 0; i < 3; ++i) {
    if (!switches[i]->available) continue;
    Section s;
    s.Add(switchKeys[i].second, "%i", switches[i]->value);
    out.emplace_back(switchKeys[i].first, s);
  }
  if (p.deshade.available) {
    Section s;
    s.Add("Detect", "%i", p.deshade.detect);
    s.Add("Correct", "%i", p.deshade.correct);
    s.Add("Count", "%i", p.deshade.count);
    out.emplace_back("Deshade", s);
  }
  if (p.verticalLines.available || p.horizontalLines.available) {
    // The count of vertical lines goes under HCount, that of horizontal lines under VCount.
    Section s;
    if (p.verticalLines.available) {
      s.Add("Detect Vert.", "%i", p.verticalLines.detect);
      s.Add("HCount", "%i", p.verticalLines.count);
    }
    if (p.horizontalLines.available) {
      s.Add("Detect Horz.", "%i", p.horizontalLines.detect);
      s.Add("VCount", "%i", p.horizontalLines.count);
    }
    out.emplace_back("Line", s);
  }
  if (p.barCodes.available) out.emplace_back("BarCodes", BarCodeSection(p.barCodes));
  if (p.patchCode.available) {
    Section s;
    s.Add("Detect", "%i", p.patchCode.detect);
    s.Add("Read", "%i", PatchTypeNumber(p.patchCode.read));
    out.emplace_back("PatchCode", s);
  }
  if (p.forms.available) out.emplace_back("Forms", FormsSection(p.forms));
  return out;
}

}  // namespace

int ResolutionDpi(LONG code) {
  static const struct {
    LONG code;
    int dpi;
  } kTable[] = {{1, 75},   {2, 100},   {4, 150},   {8, 200},    {16, 240},  {32, 300},
                {64, 400}, {128, 600}, {512, 180}, {1024, 360}, {2048, 720}};
  for (const auto& row : kTable)
    if (row.code == code) return row.dpi;
  return 0;
}

int BarCodeTypeNumber(LONG type) {
  for (int bit = 0; bit < 15; ++bit)
    if (type == (1L << bit)) return bit + 1;
  return 0;
}

int PatchTypeNumber(LONG read) {
  switch (read) {
    case 1:
      return 3;
    case 2:
      return 2;
    case 4:
      return 5;
    case 8:
      return 1;
    case 16:
      return 4;
    case 32:
      return 6;
    default:
      return 0;
  }
}

std::string EscapeLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

int ReadResultCount(LPCSTR file, LPCSTR section) {
  // Read as the number the text says: as an int, 4294967298 would wrap to 2 and pass the bound.
  char text[32] = {};
  ReadSettingString(section, "Count", "0", text, sizeof text, file);
  const long long count = std::strtoll(text, nullptr, 10);
  return count >= 0 && count <= kMaxResultCount ? static_cast<int>(count) : 0;
}

BOOL WriteScanResults(LPCSTR file, const ResultPage& page) {
  // A file left from an earlier page at this number must not lend it keys or change the order.
  if (!DeleteFileA(file) && GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_PATH_NOT_FOUND)
    return FALSE;
  if (!ImageSection(page).Write(kImage, file)) return FALSE;
  for (const auto& [name, section] : ProcessingSections(page))
    if (!section.Write(name, file)) return FALSE;
  return TRUE;
}

BOOL WriteImageGeometry(LPCSTR file, LONG size, LONG width, LONG height, LONG compression) {
  return WriteSettingInt(kImage, "Size", size, file) && WriteSettingInt(kImage, "Width", width, file) &&
         WriteSettingInt(kImage, "Height", height, file) && WriteSettingInt(kImage, "Compression", compression, file);
}

BOOL WriteImageName(LPCSTR file, LPCSTR name) {
  return WriteSettingString(kImage, "Name", EscapeLineBreaks(name).c_str(), file);
}

void ReadImageName(LPCSTR file, LPSTR name) { ReadSettingString(kImage, "Name", "", name, 31, file); }

DWORD ReadImageSize(LPCSTR file) { return static_cast<DWORD>(ReadSettingInt(kImage, "Size", 0, file)); }
