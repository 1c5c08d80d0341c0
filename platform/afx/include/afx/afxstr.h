// CString of the class library: a narrow string of code page 1252 bytes, as the programs using it are
// MBCS builds that call the "A" functions throughout. Format accepts CString arguments for %s
// directly (they are passed as their text).
#pragma once

#include <algorithm>
#include <cstdarg>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "afx/winuser.h"

class CString;

namespace afx::detail {
// Arguments of Format: a CString goes through "..." as its text, everything else as it is.
inline const char* FormatArg(const CString& s);
template <class T>
  requires(!std::is_same_v<std::decay_t<T>, CString>)
T&& FormatArg(T&& v) {
  static_assert(!std::is_class_v<std::decay_t<T>>, "only CString, pointers and numbers can be formatted");
  return std::forward<T>(v);
}
}  // namespace afx::detail

class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(const char* text) : s_(text != nullptr ? text : "") {}  // NOLINT: implicit as in the library
  CString(const char* text, int length) : s_(text != nullptr ? std::string(text, static_cast<size_t>(std::max(0, length))) : std::string()) {}
  CString(const unsigned char* text) : CString(reinterpret_cast<const char*>(text)) {}
  CString(const WCHAR* text);  // converted from UTF-16 to code page 1252
  explicit CString(char ch, int repeat = 1) : s_(static_cast<size_t>(std::max(0, repeat)), ch) {}
  explicit CString(std::string_view text) : s_(text) {}
  ~CString() = default;

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(const char* text) {
    s_ = text != nullptr ? text : "";
    return *this;
  }
  CString& operator=(char ch) {
    s_.assign(1, ch);
    return *this;
  }
  CString& operator=(const WCHAR* text) { return *this = CString(text); }

  CString& operator+=(const CString& other) {
    s_ += other.s_;
    return *this;
  }
  CString& operator+=(const char* text) {
    if (text != nullptr) s_ += text;
    return *this;
  }
  CString& operator+=(char ch) {
    s_ += ch;
    return *this;
  }

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  char GetAt(int index) const { return s_.at(static_cast<size_t>(index)); }
  void SetAt(int index, char ch) { s_.at(static_cast<size_t>(index)) = ch; }
  char operator[](int index) const { return GetAt(index); }
  operator const char*() const { return s_.c_str(); }  // NOLINT: the library's conversion
  const char* GetString() const { return s_.c_str(); }
  const std::string& str() const { return s_; }

  int Compare(const char* text) const;
  int CompareNoCase(const char* text) const;
  int Collate(const char* text) const { return Compare(text); }
  int CollateNoCase(const char* text) const { return CompareNoCase(text); }

  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char* set) const;
  CString SpanExcluding(const char* set) const;

  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  int Replace(char from, char to);
  int Replace(const char* from, const char* to);
  int Remove(char ch);
  int Insert(int index, char ch);
  int Insert(int index, const char* text);
  int Delete(int index, int count = 1);
  CString& Trim();
  CString& Trim(char ch);
  CString& Trim(const char* set);
  CString& TrimLeft();
  CString& TrimLeft(char ch);
  CString& TrimLeft(const char* set);
  CString& TrimRight();
  CString& TrimRight(char ch);
  CString& TrimRight(const char* set);
  void Truncate(int length);

  int Find(char ch, int start = 0) const;
  int Find(const char* text, int start = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(const char* set) const;
  CString Tokenize(const char* tokens, int& start) const;

  template <class... Args>
  void Format(const char* format, Args&&... args) {
    FormatText(format, afx::detail::FormatArg(std::forward<Args>(args))...);
  }
  template <class... Args>
  void Format(UINT formatId, Args&&... args) {
    CString format;
    format.LoadString(formatId);
    FormatText(format.GetString(), afx::detail::FormatArg(std::forward<Args>(args))...);
  }
  template <class... Args>
  void AppendFormat(const char* format, Args&&... args) {
    CString more;
    more.Format(format, std::forward<Args>(args)...);
    s_ += more.s_;
  }
  void FormatV(const char* format, va_list args);
  void AppendFormatV(const char* format, va_list args);

  // A string-table text of the current resource module (the class library's resource handle).
  BOOL LoadString(UINT id);
  BOOL LoadString(HINSTANCE instance, UINT id);

  void Append(const char* text) { *this += text; }
  void Append(const CString& text) { *this += text; }
  void Append(const char* text, int length) {
    if (text != nullptr && length > 0) s_.append(text, static_cast<size_t>(length));
  }
  void AppendChar(char ch) { s_ += ch; }
  void SetString(const char* text) { *this = text; }
  void SetString(const char* text, int length) { *this = CString(text, length); }

  // Direct access: the buffer holds at least `minLength` characters and stays valid until the
  // next change; ReleaseBuffer sets the length (to the first zero byte with -1).
  char* GetBuffer(int minLength = 0);
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);
  void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }
  void Preallocate(int length) { s_.reserve(static_cast<size_t>(std::max(0, length))); }
  void FreeExtra() { s_.shrink_to_fit(); }

  static int StringLength(const char* text);

  friend CString operator+(const CString& a, const CString& b) {
    CString r(a);
    r += b;
    return r;
  }
  friend CString operator+(const CString& a, const char* b) {
    CString r(a);
    r += b;
    return r;
  }
  friend CString operator+(const char* a, const CString& b) {
    CString r(a);
    r += b;
    return r;
  }
  friend CString operator+(const CString& a, char b) {
    CString r(a);
    r += b;
    return r;
  }
  friend CString operator+(char a, const CString& b) {
    CString r(a);
    r += b;
    return r;
  }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
  friend bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
  friend bool operator!=(const char* a, const CString& b) { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }
  friend bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
  friend bool operator>(const CString& a, const CString& b) { return b < a; }
  friend bool operator<=(const CString& a, const CString& b) { return !(b < a); }
  friend bool operator>=(const CString& a, const CString& b) { return !(a < b); }

 private:
  void FormatText(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::string s_;
};

using CStringA = CString;

inline const char* afx::detail::FormatArg(const CString& s) { return s.GetString(); }
