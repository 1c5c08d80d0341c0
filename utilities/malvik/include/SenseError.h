// The texts of the scanner's sense data: sense key, additional sense code and qualifier.
#pragma once

#include <cstdint>
#include <span>

#include "win32/types.h"

struct SenseRow {
  BYTE key;
  BYTE asc;
  BYTE ascq;
  int32_t code;  // the scanner's status code; 127 for the last row, which answers for the rest
  const char* text;
};

class SenseError {
 public:
  static constexpr int32_t kUnknownCode = 127;

  virtual ~SenseError();

  // The first row whose three bytes equal the arguments, else the last row. The key is the whole
  // sense byte, flag bits included.
  static const SenseRow& Find(BYTE key, BYTE asc, BYTE ascq);
  const char* GetText(BYTE key, BYTE asc, BYTE ascq) const { return Find(key, asc, ascq).text; }

  static std::span<const SenseRow> Rows();
};
