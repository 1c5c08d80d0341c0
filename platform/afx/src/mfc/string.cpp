// CString.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "afx/afxapp.h"
#include "afx/afxstr.h"
#include "win32/system.h"

namespace {

char Upper(char c) {
  char s[2] = {c, 0};
  CharUpperA(s);
  return s[0];
}

char Lower(char c) {
  char s[2] = {c, 0};
  CharLowerA(s);
  return s[0];
}

bool InSet(char c, const char* set) { return set != nullptr && c != 0 && std::strchr(set, c) != nullptr; }

const char* kWhitespace = " \t\r\n\v\f";

}  // namespace

CString::CString(const WCHAR* text) {
  if (text != nullptr) s_ = win32::WideToAnsi(text);
}

int CString::Compare(const char* text) const {
  int r = std::strcmp(s_.c_str(), text != nullptr ? text : "");
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CString::CompareNoCase(const char* text) const {
  const char* a = s_.c_str();
  const char* b = text != nullptr ? text : "";
  for (;; ++a, ++b) {
    auto x = static_cast<unsigned char>(Upper(*a));
    auto y = static_cast<unsigned char>(Upper(*b));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

CString CString::Mid(int first) const { return Mid(first, GetLength() - std::max(0, first)); }

CString CString::Mid(int first, int count) const {
  first = std::clamp(first, 0, GetLength());
  count = std::clamp(count, 0, GetLength() - first);
  return CString(std::string_view(s_).substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(const char* set) const {
  size_t n = 0;
  while (n < s_.size() && InSet(s_[n], set)) ++n;
  return Left(static_cast<int>(n));
}

CString CString::SpanExcluding(const char* set) const {
  size_t n = 0;
  while (n < s_.size() && !InSet(s_[n], set)) ++n;
  return Left(static_cast<int>(n));
}

CString& CString::MakeUpper() {
  for (char& c : s_) c = Upper(c);
  return *this;
}

CString& CString::MakeLower() {
  for (char& c : s_) c = Lower(c);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(s_.begin(), s_.end());
  return *this;
}

int CString::Replace(char from, char to) {
  int n = 0;
  for (char& c : s_)
    if (c == from) {
      c = to;
      ++n;
    }
  return n;
}

int CString::Replace(const char* from, const char* to) {
  if (from == nullptr || *from == 0) return 0;
  std::string f(from), t(to != nullptr ? to : "");
  int n = 0;
  std::string out;
  size_t at = 0;
  for (;;) {
    size_t hit = s_.find(f, at);
    if (hit == std::string::npos) break;
    out.append(s_, at, hit - at);
    out += t;
    at = hit + f.size();
    ++n;
  }
  if (n == 0) return 0;
  out.append(s_, at, std::string::npos);
  s_ = std::move(out);
  return n;
}

int CString::Remove(char ch) {
  size_t before = s_.size();
  s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
  return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, char ch) {
  index = std::clamp(index, 0, GetLength());
  s_.insert(static_cast<size_t>(index), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const char* text) {
  index = std::clamp(index, 0, GetLength());
  if (text != nullptr) s_.insert(static_cast<size_t>(index), text);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength()) s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

CString& CString::TrimLeft(const char* set) {
  size_t n = 0;
  while (n < s_.size() && InSet(s_[n], set)) ++n;
  s_.erase(0, n);
  return *this;
}

CString& CString::TrimRight(const char* set) {
  size_t n = s_.size();
  while (n > 0 && InSet(s_[n - 1], set)) --n;
  s_.resize(n);
  return *this;
}

CString& CString::TrimLeft() { return TrimLeft(kWhitespace); }
CString& CString::TrimRight() { return TrimRight(kWhitespace); }
CString& CString::TrimLeft(char ch) {
  char set[2] = {ch, 0};
  return TrimLeft(set);
}
CString& CString::TrimRight(char ch) {
  char set[2] = {ch, 0};
  return TrimRight(set);
}
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }

void CString::Truncate(int length) {
  if (length >= 0 && length < GetLength()) s_.resize(static_cast<size_t>(length));
}

int CString::Find(char ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  size_t at = s_.find(ch, static_cast<size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* text, int start) const {
  if (text == nullptr || start < 0 || start > GetLength()) return -1;
  size_t at = s_.find(text, static_cast<size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
  size_t at = s_.rfind(ch);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char* set) const {
  if (set == nullptr) return -1;
  size_t at = s_.find_first_of(set);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString CString::Tokenize(const char* tokens, int& start) const {
  if (start < 0) return CString();
  if (tokens == nullptr || *tokens == 0) {
    if (start < GetLength()) {
      CString all = Mid(start);
      start = GetLength();
      return all;
    }
    start = -1;
    return CString();
  }
  size_t from = s_.find_first_not_of(tokens, static_cast<size_t>(start));
  if (from == std::string::npos || from >= s_.size()) {
    start = -1;
    return CString();
  }
  size_t to = s_.find_first_of(tokens, from);
  if (to == std::string::npos) to = s_.size();
  start = static_cast<int>(std::min(to + 1, s_.size() + 1));
  return Mid(static_cast<int>(from), static_cast<int>(to - from));
}

void CString::FormatV(const char* format, va_list args) {
  if (format == nullptr) {
    s_.clear();
    return;
  }
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) {
    s_.clear();
    return;
  }
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  s_ = std::move(out);
}

void CString::AppendFormatV(const char* format, va_list args) {
  CString more;
  more.FormatV(format, args);
  s_ += more.s_;
}

void CString::FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

BOOL CString::LoadString(HINSTANCE instance, UINT id) {
  // A text of up to 1023 characters, as string table lookups read them; longer
  // texts are read whole.
  std::string buffer(1024, '\0');
  for (;;) {
    int n = LoadStringA(instance, id, buffer.data(), static_cast<int>(buffer.size()));
    if (n <= 0) return FALSE;
    if (static_cast<size_t>(n) < buffer.size() - 1 || buffer.size() >= 65536) {
      s_.assign(buffer.data(), static_cast<size_t>(n));
      return TRUE;
    }
    buffer.assign(buffer.size() * 2, '\0');
  }
}

BOOL CString::LoadString(UINT id) { return LoadString(AfxGetResourceHandle(), id); }

char* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) s_.resize(static_cast<size_t>(minLength));
  return s_.data();
}

char* CString::GetBufferSetLength(int length) {
  s_.resize(static_cast<size_t>(std::max(0, length)));
  return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    s_.resize(std::strlen(s_.c_str()));
  } else {
    s_.resize(static_cast<size_t>(std::min(newLength, GetLength())));
  }
}

int CString::StringLength(const char* text) { return text != nullptr ? static_cast<int>(std::strlen(text)) : 0; }
