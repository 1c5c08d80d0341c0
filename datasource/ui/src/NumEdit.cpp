#include "NumEdit.h"

#include <algorithm>
#include <cstdarg>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "win32/system.h"

namespace {

// The range is in force only while minimum < maximum; an int outside it becomes the bound
// truncated to an int.
int Clamped(int value, float minimum, float maximum) {
  if (!(minimum < maximum)) return value;
  if (static_cast<float>(value) < minimum) return static_cast<int>(minimum);
  if (static_cast<float>(value) > maximum) return static_cast<int>(maximum);
  return value;
}
float Clamped(float value, float minimum, float maximum) {
  if (!(minimum < maximum)) return value;
  return value < minimum ? minimum : value > maximum ? maximum : value;
}

std::string Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

void ReplaceAll(std::string& text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
}

// "%d" over the text, with digits past the int range reading as its largest (or smallest) value.
int ParseInt(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  long long value = std::strtoll(begin, &end, 10);
  if (end == begin) return 0;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// "%f" over the text, with numbers past the float range reading as its largest value; text that
// is no finite number (none, "nan") reads as 0.
float ParseFloat(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  double value = std::strtod(begin, &end);
  if (end == begin || std::isnan(value)) return 0.0f;
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

}  // namespace

BEGIN_MESSAGE_MAP(CNumEdit, CEdit)
  ON_WM_CHAR()
END_MESSAGE_MAP()

char GetDecimalSeparator() {
  int size = GetLocaleInfoA(GetThreadLocale(), LOCALE_SDECIMAL, nullptr, 0);
  if (size == 0) return '.';
  std::vector<char> buffer(static_cast<size_t>(size), '\0');
  GetLocaleInfoA(GetThreadLocale(), LOCALE_SDECIMAL, buffer.data(), size);
  return buffer[0];
}

std::string CNumEdit::ShownText() const {
  CString text;
  GetWindowText(text);
  return std::string(static_cast<LPCTSTR>(text));
}

void CNumEdit::Show(const std::string& text, bool commit) {
  SetWindowText(text.c_str());
  if (commit) m_strCommitted = text;
}

void CNumEdit::SetFloatValue(float value, bool commit) {
  value = Clamped(value, m_fMin, m_fMax);
  std::string format = Formatted("%%.%df", static_cast<int>(m_nDecimals));
  std::string text = Formatted(format.c_str(), static_cast<double>(value));
  char separator = GetDecimalSeparator();
  if (separator != '.') ReplaceAll(text, '.', separator);
  Show(text, commit);
}

void CNumEdit::SetIntValue(int value, bool commit) {
  value = Clamped(value, m_fMin, m_fMax);
  Show(Formatted("%d", value), commit);
}

int CNumEdit::GetIntValue() {
  std::string text = ShownText();
  if (text.empty()) text += '0';
  int value = Clamped(ParseInt(text), m_fMin, m_fMax);
  SetIntValue(value, false);
  return value;
}

float CNumEdit::GetFloatValue() {
  std::string text = ShownText();
  if (text.empty()) text += '0';
  char separator = GetDecimalSeparator();
  if (separator != '.') ReplaceAll(text, separator, '.');
  float value = Clamped(ParseFloat(text), m_fMin, m_fMax);
  SetFloatValue(value, false);
  return value;
}

BOOL CNumEdit::CommitIfChanged() {
  std::string text = ShownText();
  if (text == m_strCommitted) return FALSE;
  m_strCommitted = text;
  return TRUE;
}

void CNumEdit::OnChar(UINT ch, UINT, UINT) {
  const char separator = GetDecimalSeparator();
  bool accept = (ch >= '0' && ch <= '9') || ch == 8;
  if (!accept && m_nDecimals != 0 && ch == static_cast<unsigned char>(separator)) {
    std::string text = ShownText();
    int start = 0, end = 0;
    GetSel(start, end);
    size_t from = std::min(static_cast<size_t>(std::max(start, 0)), text.size());
    size_t to = std::min(std::max(static_cast<size_t>(std::max(end, 0)), from), text.size());
    std::string rest = text.substr(0, from) + text.substr(to);
    accept = rest.find(separator) == std::string::npos;
  }
  if (accept) Default();
}
