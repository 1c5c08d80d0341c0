// BSTR: a length-prefixed wide string. The 32-bit byte length sits in the four bytes before the
// pointer; the text is followed by a NUL that the length does not count. Blocks come from the
// process heap, so a BSTR made in one module may be freed in another.
#pragma once

#include <string>

#include "com/guid.h"
#include "win32/types.h"

using BSTR = WCHAR*;

BSTR SysAllocString(LPCOLESTR text);
// `length` characters of `text`, or zero-filled characters when `text` is null.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// `length` bytes of `bytes` (zero-filled when null), terminated by a NUL character.
BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
// Replace *bstr with a copy of the text; FALSE (and *bstr unchanged) when out of memory.
INT SysReAllocString(BSTR* bstr, LPCOLESTR text);
INT SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT length);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);

namespace com {
// A BSTR's text (empty for null).
std::u16string BstrText(BSTR bstr);
}  // namespace com
