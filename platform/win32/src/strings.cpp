// Code page conversions. Narrow texts are code page 1252 bytes kept exactly; UTF-8 meets the host
// (file names, the terminal); UTF-16 is what the wide API speaks.
#include <cstring>
#include <string>

#include "win32/errors.h"
#include "win32/system.h"

namespace {

// Code page 1252's bytes 0x80-0x9F; the five unassigned bytes map to the C1 controls as Windows'
// own conversion does, so every byte round-trips.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t AnsiCharToWide(unsigned char c) {
  if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80];
  return c;
}

// Returns false when the character has no byte in code page 1252.
bool WideCharToAnsi(char16_t w, unsigned char* out) {
  if (w < 0x80 || (w >= 0xA0 && w <= 0xFF)) {
    *out = static_cast<unsigned char>(w);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == w) {
      *out = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  }
  return false;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes UTF-8; invalid sequences become U+FFFD and set *bad.
std::u16string DecodeUtf8(std::string_view in, bool* bad) {
  std::u16string out;
  size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    char32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      cp = 0xFFFD;
      len = 1;
      *bad = true;
    }
    if (len > 1) {
      if (i + len > in.size()) {
        cp = 0xFFFD;
        len = 1;
        *bad = true;
      } else {
        for (size_t k = 1; k < len; ++k) {
          unsigned char cc = static_cast<unsigned char>(in[i + k]);
          if ((cc & 0xC0) != 0x80) {
            cp = 0xFFFD;
            len = 1;
            *bad = true;
            break;
          }
          cp = (cp << 6) | (cc & 0x3F);
        }
      }
    }
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp);
    }
    i += len;
  }
  return out;
}

std::string EncodeUtf8(std::u16string_view in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

bool IsAnsi(UINT codePage) {
  return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP || codePage == 1252;
}

}  // namespace

namespace win32 {

std::u16string AnsiToWide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out += AnsiCharToWide(static_cast<unsigned char>(c));
  return out;
}

std::string WideToAnsi(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t w : text) {
    unsigned char b;
    out += WideCharToAnsi(w, &b) ? static_cast<char>(b) : '?';
  }
  return out;
}

std::u16string Utf8ToWide(std::string_view text) {
  bool bad = false;
  return DecodeUtf8(text, &bad);
}

std::string WideToUtf8(std::u16string_view text) { return EncodeUtf8(text); }
std::string AnsiToUtf8(std::string_view text) { return EncodeUtf8(AnsiToWide(text)); }
std::string Utf8ToAnsi(std::string_view text) { return WideToAnsi(Utf8ToWide(text)); }

size_t WideLength(LPCWSTR text) {
  if (!text) return 0;
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace win32

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR in, int inLength, LPWSTR out, int outSize) {
  if (!in || inLength == 0 || outSize < 0 || (outSize > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = inLength < 0 ? std::strlen(in) + 1 : static_cast<size_t>(inLength);
  std::string_view view(in, n);
  std::u16string wide;
  if (IsAnsi(codePage)) {
    wide = win32::AnsiToWide(view);
  } else if (codePage == CP_UTF8) {
    bool bad = false;
    wide = DecodeUtf8(view, &bad);
    if (bad && (flags & MB_ERR_INVALID_CHARS)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (outSize == 0) return static_cast<int>(wide.size());
  if (wide.size() > static_cast<size_t>(outSize)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, wide.data(), wide.size() * sizeof(char16_t));
  return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR in, int inLength, LPSTR out, int outSize,
                        LPCSTR defaultChar, LPBOOL usedDefault) {
  (void)flags;
  if (!in || inLength == 0 || outSize < 0 || (outSize > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = inLength < 0 ? win32::WideLength(in) + 1 : static_cast<size_t>(inLength);
  std::u16string_view view(in, n);
  std::string bytes;
  if (usedDefault) *usedDefault = FALSE;
  if (IsAnsi(codePage)) {
    char fallback = defaultChar ? *defaultChar : '?';
    for (char16_t w : view) {
      unsigned char b;
      if (WideCharToAnsi(w, &b)) {
        bytes += static_cast<char>(b);
      } else {
        bytes += fallback;
        if (usedDefault) *usedDefault = TRUE;
      }
    }
  } else if (codePage == CP_UTF8) {
    if (defaultChar || usedDefault) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    bytes = EncodeUtf8(view);
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (outSize == 0) return static_cast<int>(bytes.size());
  if (bytes.size() > static_cast<size_t>(outSize)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, bytes.data(), bytes.size());
  return static_cast<int>(bytes.size());
}

LPSTR lstrcpynA(LPSTR out, LPCSTR in, int size) {
  if (out == nullptr || size <= 0) return out;
  int i = 0;
  if (in != nullptr)
    for (; i < size - 1 && in[i] != '\0'; ++i) out[i] = in[i];
  out[i] = '\0';
  return out;
}
