// VARIANT and PROPVARIANT, with the functions that copy and clear them, and PROPSPEC.
#pragma once

#include <cstddef>

#include "com/bstr.h"
#include "com/guid.h"
#include "com/unknown.h"
#include "win32/types.h"

using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using SCODE = LONG;
using DATE = double;
using DOUBLE = double;
using PROPID = ULONG;

#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_VOID = 24,
  VT_HRESULT = 25,
  VT_LPSTR = 30,
  VT_LPWSTR = 31,
  VT_FILETIME = 64,
  VT_BLOB = 65,
  VT_CLSID = 72,
  VT_VECTOR = 0x1000,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

#define DISP_E_BADVARTYPE MAKE_HRESULT_VALUE(0x80020008u)
#define DISP_E_TYPEMISMATCH MAKE_HRESULT_VALUE(0x80020005u)

struct IDispatch;
struct SAFEARRAY;

// Counted arrays of a PROPVARIANT with VT_VECTOR; the elements are one CoTaskMemAlloc block.
struct CAUB { ULONG cElems; UCHAR* pElems; };
struct CAI { ULONG cElems; SHORT* pElems; };
struct CAUI { ULONG cElems; USHORT* pElems; };
struct CAL { ULONG cElems; LONG* pElems; };
struct CAUL { ULONG cElems; ULONG* pElems; };
struct CACLSID { ULONG cElems; CLSID* pElems; };
struct CABSTR { ULONG cElems; BSTR* pElems; };
struct CALPWSTR { ULONG cElems; LPWSTR* pElems; };
struct BLOB { ULONG cbSize; BYTE* pBlobData; };

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    LONG* plVal;
    BSTR* pbstrVal;
    VARIANT* pvarVal;
    PVOID byref;
    struct {
      PVOID pvRecord;
      PVOID pRecInfo;
    } record;
  };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;
static_assert(sizeof(VARIANT) == 8 + 2 * sizeof(void*));
static_assert(offsetof(VARIANT, lVal) == 8);

struct PROPVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    CHAR cVal;
    UCHAR bVal;
    SHORT iVal;
    USHORT uiVal;
    LONG lVal;
    ULONG ulVal;
    INT intVal;
    UINT uintVal;
    LARGE_INTEGER hVal;
    ULARGE_INTEGER uhVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    FILETIME filetime;
    CLSID* puuid;
    BLOB blob;
    BSTR bstrVal;
    LPSTR pszVal;
    LPWSTR pwszVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    CAUB caub;
    CAI cai;
    CAUI caui;
    CAL cal;
    CAUL caul;
    CACLSID cauuid;
    CABSTR cabstr;
    CALPWSTR calpwstr;
  };
};
using LPPROPVARIANT = PROPVARIANT*;
using REFPROPVARIANT = const PROPVARIANT&;
static_assert(sizeof(PROPVARIANT) == 8 + 2 * sizeof(void*));
static_assert(offsetof(PROPVARIANT, lVal) == 8);

// A property named by id (PRSPEC_PROPID) or by name (PRSPEC_LPWSTR).
#define PRSPEC_LPWSTR 0u
#define PRSPEC_PROPID 1u
struct PROPSPEC {
  ULONG ulKind;
  union {
    PROPID propid;
    LPOLESTR lpwstr;
  };
};
static_assert(offsetof(PROPSPEC, propid) == sizeof(void*));

void VariantInit(VARIANT* v);
// Frees what the value owns (BSTR, interface reference) and leaves VT_EMPTY; DISP_E_BADVARTYPE
// (value unchanged) for a type it does not know.
HRESULT VariantClear(VARIANT* v);
// Clears the destination, then makes a deep copy (BSTR copied, interface AddRef'd).
HRESULT VariantCopy(VARIANT* dest, const VARIANT* source);

void PropVariantInit(PROPVARIANT* v);
// Frees what the value owns (BSTR, wide and narrow texts, GUID, blob, vectors with their
// elements, interface reference) and leaves VT_EMPTY; DISP_E_BADVARTYPE (value unchanged) for a
// type it does not know.
HRESULT PropVariantClear(PROPVARIANT* v);
// Deep copy into an uninitialised destination; E_OUTOFMEMORY leaves it VT_EMPTY.
HRESULT PropVariantCopy(PROPVARIANT* dest, const PROPVARIANT* source);
// Clears and frees `count` values of an array (the array itself stays).
HRESULT FreePropVariantArray(ULONG count, PROPVARIANT* values);
