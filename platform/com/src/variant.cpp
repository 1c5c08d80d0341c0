#include "com/variant.h"

#include <cstring>

#include "com/combase.h"
#include "com/dispatch.h"

namespace {

bool isPlainScalar(VARTYPE vt) {
  switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4:
    case VT_UI4: case VT_INT: case VT_UINT: case VT_I8: case VT_UI8: case VT_R4: case VT_R8:
    case VT_CY: case VT_DATE: case VT_BOOL: case VT_ERROR: case VT_HRESULT: case VT_FILETIME:
      return true;
    default:
      return false;
  }
}

// Element size of a vector of plain values; 0 for element types that own memory or are unknown.
size_t plainElementSize(VARTYPE element) {
  switch (element) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: case VT_FILETIME: return 8;
    case VT_CLSID: return sizeof(CLSID);
    default: return 0;
  }
}

template <class T>
T* taskCopy(const T* source, size_t count) {
  auto* out = static_cast<T*>(CoTaskMemAlloc(count * sizeof(T)));
  if (out && count) std::memcpy(out, source, count * sizeof(T));
  return out;
}

BSTR copyBstr(BSTR s) { return s ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(s), SysStringByteLen(s)) : nullptr; }

LPWSTR copyWide(LPCWSTR s) {
  size_t n = 0;
  while (s[n]) ++n;
  return taskCopy(s, n + 1);
}

}  // namespace

void VariantInit(VARIANT* v) {
  if (v) {
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
  }
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  VARTYPE vt = v->vt;
  if (vt & VT_BYREF) {
    // A reference to the caller's storage owns nothing.
  } else if (vt == VT_BSTR) {
    SysFreeString(v->bstrVal);
  } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    if (v->punkVal) v->punkVal->Release();
  } else if (!isPlainScalar(vt) || vt == VT_FILETIME) {
    return DISP_E_BADVARTYPE;
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
  if (!dest || !source) return E_INVALIDARG;
  if (dest == source) return S_OK;
  HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) return hr;
  VARIANT copy = *source;
  if (!(source->vt & VT_BYREF)) {
    if (source->vt == VT_BSTR) {
      copy.bstrVal = copyBstr(source->bstrVal);
      if (source->bstrVal && !copy.bstrVal) return E_OUTOFMEMORY;
    } else if (source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) {
      if (copy.punkVal) copy.punkVal->AddRef();
    } else if (!isPlainScalar(source->vt) || source->vt == VT_FILETIME) {
      return DISP_E_BADVARTYPE;
    }
  }
  *dest = copy;
  return S_OK;
}

void PropVariantInit(PROPVARIANT* v) {
  if (v) std::memset(v, 0, sizeof *v);
}

HRESULT PropVariantClear(PROPVARIANT* v) {
  if (!v) return S_OK;
  VARTYPE vt = v->vt;
  if (vt & VT_BYREF) {
    // A reference to the caller's storage owns nothing.
  } else if (isPlainScalar(vt)) {
  } else if (vt == VT_BSTR) {
    SysFreeString(v->bstrVal);
  } else if (vt == VT_LPSTR || vt == VT_LPWSTR || vt == VT_CLSID) {
    CoTaskMemFree(vt == VT_CLSID ? static_cast<void*>(v->puuid) : static_cast<void*>(v->pwszVal));
  } else if (vt == VT_BLOB) {
    CoTaskMemFree(v->blob.pBlobData);
  } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    if (v->punkVal) v->punkVal->Release();
  } else if (vt == (VT_VECTOR | VT_BSTR)) {
    for (ULONG i = 0; i < v->cabstr.cElems; ++i) SysFreeString(v->cabstr.pElems[i]);
    CoTaskMemFree(v->cabstr.pElems);
  } else if (vt == (VT_VECTOR | VT_LPWSTR)) {
    for (ULONG i = 0; i < v->calpwstr.cElems; ++i) CoTaskMemFree(v->calpwstr.pElems[i]);
    CoTaskMemFree(v->calpwstr.pElems);
  } else if ((vt & VT_VECTOR) && plainElementSize(vt & VT_TYPEMASK) != 0) {
    CoTaskMemFree(v->caub.pElems);
  } else {
    return DISP_E_BADVARTYPE;
  }
  PropVariantInit(v);
  return S_OK;
}

HRESULT PropVariantCopy(PROPVARIANT* dest, const PROPVARIANT* source) {
  if (!dest || !source) return E_INVALIDARG;
  PROPVARIANT copy = *source;
  VARTYPE vt = source->vt;
  bool failed = false;
  if ((vt & VT_BYREF) || isPlainScalar(vt)) {
  } else if (vt == VT_BSTR) {
    copy.bstrVal = copyBstr(source->bstrVal);
    failed = source->bstrVal && !copy.bstrVal;
  } else if (vt == VT_LPWSTR) {
    copy.pwszVal = source->pwszVal ? copyWide(source->pwszVal) : nullptr;
    failed = source->pwszVal && !copy.pwszVal;
  } else if (vt == VT_LPSTR) {
    copy.pszVal = source->pszVal ? taskCopy(source->pszVal, std::strlen(source->pszVal) + 1) : nullptr;
    failed = source->pszVal && !copy.pszVal;
  } else if (vt == VT_CLSID) {
    copy.puuid = source->puuid ? taskCopy(source->puuid, 1) : nullptr;
    failed = source->puuid && !copy.puuid;
  } else if (vt == VT_BLOB) {
    copy.blob.pBlobData = source->blob.cbSize ? taskCopy(source->blob.pBlobData, source->blob.cbSize) : nullptr;
    failed = source->blob.cbSize && !copy.blob.pBlobData;
  } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
    if (copy.punkVal) copy.punkVal->AddRef();
  } else if (vt == (VT_VECTOR | VT_BSTR) || vt == (VT_VECTOR | VT_LPWSTR)) {
    ULONG n = source->cabstr.cElems;
    auto** items = static_cast<WCHAR**>(CoTaskMemAlloc(n * sizeof(WCHAR*)));
    failed = !items;
    for (ULONG i = 0; !failed && i < n; ++i) {
      WCHAR* s = source->cabstr.pElems[i];
      items[i] = !s ? nullptr : vt == (VT_VECTOR | VT_BSTR) ? copyBstr(s) : copyWide(s);
      if (s && !items[i]) {
        PROPVARIANT partial{};
        partial.vt = vt;
        partial.cabstr.cElems = i;
        partial.cabstr.pElems = items;
        PropVariantClear(&partial);
        failed = true;
      }
    }
    copy.cabstr.pElems = items;
  } else if (vt & VT_VECTOR) {
    size_t size = plainElementSize(vt & VT_TYPEMASK);
    if (size == 0) return DISP_E_BADVARTYPE;
    ULONG n = source->caub.cElems;
    copy.caub.pElems = taskCopy(source->caub.pElems, static_cast<size_t>(n) * size);
    failed = !copy.caub.pElems;
  } else {
    return DISP_E_BADVARTYPE;
  }
  if (failed) {
    PropVariantInit(dest);
    return E_OUTOFMEMORY;
  }
  *dest = copy;
  return S_OK;
}

HRESULT FreePropVariantArray(ULONG count, PROPVARIANT* values) {
  if (!values) return E_INVALIDARG;
  for (ULONG i = 0; i < count; ++i) PropVariantClear(&values[i]);
  return S_OK;
}
