// Small helpers of the WIA side: a BSTR owned for a scope, and property specifications by id.
#pragma once

#include <string>

#include "com/bstr.h"
#include "com/variant.h"

class CScopedBstr {
 public:
  CScopedBstr() = default;
  explicit CScopedBstr(const std::u16string& text)
      : m_Text(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  ~CScopedBstr() { SysFreeString(m_Text); }
  CScopedBstr(const CScopedBstr&) = delete;
  CScopedBstr& operator=(const CScopedBstr&) = delete;

  BSTR get() const { return m_Text; }
  // For functions that hand out a new BSTR.
  BSTR* out() {
    SysFreeString(m_Text);
    m_Text = nullptr;
    return &m_Text;
  }

 private:
  BSTR m_Text = nullptr;
};

inline PROPSPEC PropSpecOf(PROPID id) {
  PROPSPEC spec{};
  spec.ulKind = PRSPEC_PROPID;
  spec.propid = id;
  return spec;
}
