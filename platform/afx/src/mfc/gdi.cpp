// The class library's GDI object classes.
#include "module.h"

using afx::mfc::Module;

namespace {

template <class T>
T* Temporary(HGDIOBJ handle, int kind) {
  if (handle == nullptr) return nullptr;
  auto& m = Module();
  std::lock_guard<std::recursive_mutex> g(m.m);
  auto& slot = m.temporaryGdi[{handle, kind}];
  if (!slot) {
    auto object = std::make_unique<T>();
    object->m_hObject = handle;
    slot = std::move(object);
  }
  return static_cast<T*>(slot.get());
}

}  // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (object == nullptr) return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (m_hObject == nullptr) return FALSE;
  return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int index) { return Attach(::GetStockObject(index)); }

// The temporary object has the class of the handle's kind, so that the usual casts are sound.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) {
  switch (::GetObjectType(object)) {
    case OBJ_PEN: return Temporary<CPen>(object, OBJ_PEN);
    case OBJ_BRUSH: return Temporary<CBrush>(object, OBJ_BRUSH);
    case OBJ_FONT: return Temporary<CFont>(object, OBJ_FONT);
    case OBJ_BITMAP: return Temporary<CBitmap>(object, OBJ_BITMAP);
    case OBJ_REGION: return Temporary<CRgn>(object, OBJ_REGION);
    default: return Temporary<CGdiObject>(object, 0);
  }
}

BOOL CFont::CreateFontIndirect(const LOGFONT* font) { return Attach(::CreateFontIndirectA(font)); }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                       BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                       BYTE pitchAndFamily, LPCTSTR face) {
  return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                              outPrecision, clipPrecision, quality, pitchAndFamily, face));
}

BOOL CFont::CreatePointFont(int pointSize, LPCTSTR face) {
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfHeight = pointSize;
  if (face != nullptr) {
    size_t n = 0;
    while (face[n] != 0 && n < LF_FACESIZE - 1) {
      lf.lfFaceName[n] = face[n];
      ++n;
    }
  }
  return CreatePointFontIndirect(&lf);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* font) {
  LOGFONT lf = *font;
  // Tenths of a point at 96 dots per inch, rounded, as a character height.
  lf.lfHeight = -static_cast<LONG>((static_cast<int64_t>(lf.lfHeight) * 96 + 360) / 720);
  return CreateFontIndirect(&lf);
}

CFont* CFont::FromHandle(HFONT font) { return Temporary<CFont>(font, OBJ_FONT); }

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
BOOL CBrush::CreateHatchBrush(int index, COLORREF color) { return Attach(::CreateHatchBrush(index, color)); }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) { return Attach(::CreateBrushIndirect(brush)); }
BOOL CBrush::CreateSysColorBrush(int index) {
  LOGBRUSH b{BS_SOLID, GetSysColor(index), 0};
  return CreateBrushIndirect(&b);
}
CBrush* CBrush::FromHandle(HBRUSH brush) { return Temporary<CBrush>(brush, OBJ_BRUSH); }

BOOL CPen::CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
BOOL CPen::CreatePenIndirect(const LOGPEN* pen) { return Attach(::CreatePenIndirect(pen)); }
CPen* CPen::FromHandle(HPEN pen) { return Temporary<CPen>(pen, OBJ_PEN); }
