// A wide-character string with a built-in buffer of 128 characters, growing onto the heap, that
// can load its text from a module's string table.
#pragma once

#include <cstddef>

#include "win32/modules.h"
#include "win32/types.h"
#include "wialib/Allocation.h"

template <class Char>
class CBasicStringBase {
 public:
  CBasicStringBase() { m_BuiltIn[0] = 0; }
  CBasicStringBase(const CBasicStringBase&) = delete;
  CBasicStringBase& operator=(const CBasicStringBase&) = delete;
  virtual ~CBasicStringBase() {
    if (m_Text != m_BuiltIn) wialib::detail::Free(m_Text);
  }

  // Room for n characters (the terminator included). A heap buffer gets 16 characters more than
  // asked; a failed allocation sets the error flag and keeps the text.
  bool Reserve(size_t n) {
    if (m_Capacity >= n) return true;
    size_t wanted = n + m_GrowStep;
    size_t length = Length();
    Char* target;
    size_t capacity;
    if (m_Text != m_BuiltIn && wanted <= kBuiltIn && length < kBuiltIn) {
      target = m_BuiltIn;
      capacity = kBuiltIn;
    } else {
      if (wanted > SIZE_MAX / sizeof(Char)) {
        m_Error = true;
        return false;
      }
      target = static_cast<Char*>(wialib::detail::Allocate(wanted * sizeof(Char)));
      if (!target) {
        m_Error = true;
        return false;
      }
      capacity = wanted;
    }
    for (size_t i = 0; i <= length; ++i) target[i] = m_Text[i];
    if (m_Text != m_BuiltIn) wialib::detail::Free(m_Text);
    m_Text = target;
    m_Capacity = capacity;
    return true;
  }

  // Copies the text with its terminator; null makes the string empty.
  bool Assign(const Char* text) {
    if (!text) {
      m_Text[0] = 0;
      return true;
    }
    size_t length = 0;
    while (text[length]) ++length;
    if (!Reserve(length + 1)) return false;
    for (size_t i = 0; i <= length; ++i) m_Text[i] = text[i];
    return true;
  }

  // The text of a string id of the module's string table (the process's main module when null).
  // An id the module does not have loads as an empty string. Texts of up to 32768 characters.
  bool LoadStringResource(UINT id, HINSTANCE module) {
    m_Text[0] = 0;
    if (!module) module = GetModuleHandleW(nullptr);
    for (int limit = 1024; limit < 65535; limit *= 2) {
      if (!Reserve(static_cast<size_t>(limit) + 1)) return false;
      int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(m_Text), limit);
      if (length < 0) length = 0;
      m_Text[length] = 0;
      if (length < limit - 1) return true;
    }
    return false;
  }

  const Char* Text() const { return m_Text; }
  size_t Length() const {
    size_t n = 0;
    while (m_Text[n]) ++n;
    return n;
  }
  size_t Capacity() const { return m_Capacity; }
  bool HasError() const { return m_Error; }

 private:
  static constexpr size_t kBuiltIn = 128;
  Char m_BuiltIn[kBuiltIn];
  Char* m_Text = m_BuiltIn;
  size_t m_Capacity = kBuiltIn;
  size_t m_GrowStep = 16;
  bool m_Error = false;
};

using CBasicStringW = CBasicStringBase<WCHAR>;
