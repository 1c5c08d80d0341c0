// Text with pango: the fixed substitute fonts, metrics, measuring, TextOut, ExtTextOut, DrawText.
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "../user/internal.h"
#include "gdi_internal.h"
#include "win32/system.h"

namespace afx::detail {
namespace {

// The substitute family for a Windows face name.
const char* Substitute(const std::string& face, BYTE pitchAndFamily) {
  std::string f = face;
  for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* mono[] = {"courier new", "courier", "fixedsys", "terminal", "lucida console", "consolas"};
  static const char* serif[] = {"times new roman", "times", "georgia", "garamond"};
  for (const char* m : mono)
    if (f == m) return "DejaVu Sans Mono";
  for (const char* s : serif)
    if (f == s) return "DejaVu Serif";
  if (f.empty()) {
    if ((pitchAndFamily & 0x3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN) return "DejaVu Sans Mono";
    if ((pitchAndFamily & 0xF0) == FF_ROMAN) return "DejaVu Serif";
  }
  return "DejaVu Sans";
}

// The threads' font sets still alive.
std::atomic<int> g_liveFonts{0};

struct Fonts {
  PangoFontMap* map = nullptr;
  PangoContext* context = nullptr;
  std::map<std::string, PangoFontDescription*> descriptions;
  Fonts() {
    ++g_liveFonts;
    map = pango_cairo_font_map_new();
    context = pango_font_map_create_context(map);
    pango_cairo_context_set_resolution(context, 96);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
  }
  ~Fonts() {
    for (auto& [k, d] : descriptions) pango_font_description_free(d);
    g_object_unref(context);
    g_object_unref(map);
    --g_liveFonts;
  }
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;
};

int ThreadsOfProcess() {
  std::error_code ec;
  int n = 0;
  for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) ++n;
  return ec ? -1 : n;
}

// At the end of the process (after the main thread's fonts) the caches of cairo and fontconfig
// are let go, so that leak checks find nothing of theirs. That is safe only once nothing holds a
// font of theirs or works in them: every thread's fonts are gone, and so are pango's own threads,
// which match and sort fonts in the background and keep the font map they work for (with its
// cairo fonts) until they end; they are waited for a while. Otherwise the caches stay.
struct FontLibraries {
  FontLibraries() = default;
  ~FontLibraries() {
    if (g_liveFonts != 0) return;
    for (int waited = 0; ThreadsOfProcess() != 1; ++waited) {
      if (waited == 2000) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    cairo_debug_reset_static_data();
    FcFini();
  }
  FontLibraries(const FontLibraries&) = delete;
  FontLibraries& operator=(const FontLibraries&) = delete;
};

// Pango contexts are not shared between threads.
Fonts& TheFonts() {
  static FontLibraries libraries;
  thread_local Fonts fonts;
  return fonts;
}

LOGFONTA LogFontOf(HFONT font) {
  LOGFONTA lf{};
  if (GetObjectA(font, sizeof lf, &lf) != sizeof lf) GetObjectA(afx::DefaultGuiFont(), sizeof lf, &lf);
  return lf;
}

PangoFontDescription* DescriptionFor(const LOGFONTA& lf, int emPixels) {
  auto& fonts = TheFonts();
  std::string key = std::string(lf.lfFaceName) + "|" + std::to_string(emPixels) + "|" + std::to_string(lf.lfWeight) +
                    "|" + std::to_string(lf.lfItalic) + "|" + std::to_string(lf.lfPitchAndFamily);
  auto it = fonts.descriptions.find(key);
  if (it != fonts.descriptions.end()) return it->second;
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, Substitute(lf.lfFaceName, lf.lfPitchAndFamily));
  pango_font_description_set_absolute_size(d, emPixels * PANGO_SCALE);
  int weight = lf.lfWeight == 0 ? 400 : static_cast<int>(lf.lfWeight);
  pango_font_description_set_weight(d, static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
  pango_font_description_set_style(d, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  fonts.descriptions.emplace(key, d);
  return d;
}

void RawMetrics(PangoFontDescription* d, int* ascent, int* descent) {
  PangoFontMetrics* m = pango_context_get_metrics(TheFonts().context, d, nullptr);
  *ascent = PANGO_PIXELS(pango_font_metrics_get_ascent(m));
  *descent = PANGO_PIXELS(pango_font_metrics_get_descent(m));
  pango_font_metrics_unref(m);
}

// The em size in pixels: a negative height is the character height, a positive one the cell.
int EmPixels(const LOGFONTA& lf) {
  if (lf.lfHeight < 0) return std::max<int>(1, -lf.lfHeight);
  if (lf.lfHeight == 0) return 12;
  LOGFONTA probe = lf;
  int ascent, descent;
  RawMetrics(DescriptionFor(probe, lf.lfHeight), &ascent, &descent);
  int cell = std::max(1, ascent + descent);
  return std::max(1, static_cast<int>((static_cast<int64_t>(lf.lfHeight) * lf.lfHeight + cell / 2) / cell));
}

struct Layout {
  PangoLayout* layout;
  explicit Layout(HFONT font, const std::string& ansi, int underlineIndex = -1) {
    LOGFONTA lf = LogFontOf(font);
    layout = pango_layout_new(TheFonts().context);
    pango_layout_set_font_description(layout, DescriptionFor(lf, EmPixels(lf)));
    std::string utf8 = win32::AnsiToUtf8(ansi);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    PangoAttrList* attrs = pango_attr_list_new();
    if (lf.lfUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (lf.lfStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    if (underlineIndex >= 0 && static_cast<size_t>(underlineIndex) < ansi.size()) {
      // The byte range of that character in UTF-8.
      size_t start = win32::AnsiToUtf8(ansi.substr(0, static_cast<size_t>(underlineIndex))).size();
      size_t end = win32::AnsiToUtf8(ansi.substr(0, static_cast<size_t>(underlineIndex) + 1)).size();
      PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
      a->start_index = static_cast<guint>(start);
      a->end_index = static_cast<guint>(end);
      pango_attr_list_insert(attrs, a);
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  ~Layout() { g_object_unref(layout); }
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;
  int Width() const {
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    return logical.width;
  }
};

}  // namespace

void FontMetrics(HFONT font, TEXTMETRICA* tm) {
  LOGFONTA lf = LogFontOf(font);
  int em = EmPixels(lf);
  int ascent, descent;
  PangoFontDescription* d = DescriptionFor(lf, em);
  RawMetrics(d, &ascent, &descent);
  PangoFontMetrics* m = pango_context_get_metrics(TheFonts().context, d, nullptr);
  int average = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(m));
  pango_font_metrics_unref(m);
  std::memset(tm, 0, sizeof *tm);
  tm->tmAscent = ascent;
  tm->tmDescent = descent;
  tm->tmHeight = ascent + descent;
  tm->tmInternalLeading = std::max(0, tm->tmHeight - em);
  tm->tmExternalLeading = 0;
  tm->tmAveCharWidth = std::max(1, average);
  tm->tmMaxCharWidth = MeasureText(font, "W").cx;
  tm->tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  tm->tmItalic = lf.lfItalic;
  tm->tmUnderlined = lf.lfUnderline;
  tm->tmStruckOut = lf.lfStrikeOut;
  bool fixed = std::string(Substitute(lf.lfFaceName, lf.lfPitchAndFamily)) == "DejaVu Sans Mono";
  tm->tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : 0x01) | 0x04 | (fixed ? FF_MODERN : FF_SWISS));
  tm->tmCharSet = lf.lfCharSet;
}

SIZE MeasureText(HFONT font, const std::string& text) {
  Layout l(font, text);
  LOGFONTA lf = LogFontOf(font);
  int ascent, descent;
  RawMetrics(DescriptionFor(lf, EmPixels(lf)), &ascent, &descent);
  return SIZE{l.Width(), ascent + descent};
}

namespace {

void DrawRun(DCData& dc, int x, int y, const std::string& text, COLORREF color, int underlineIndex) {
  if (!dc.target || text.empty()) return;
  Layout l(CurrentFont(dc), text, underlineIndex);
  dc.target->PullDib();
  cairo_t* cr = cairo_create(dc.target->surface);
  for (const RECT& r : ClipOf(dc).Rects()) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
  cairo_move_to(cr, x, y);
  pango_cairo_update_layout(cr, l.layout);
  pango_cairo_show_layout(cr, l.layout);
  cairo_destroy(cr);
  cairo_surface_flush(dc.target->surface);
  dc.target->PushDib();
}

// Text at a device point, with the DC's alignment and background; returns its size.
SIZE PlaceText(DCData& dc, POINT at, const std::string& text, int underlineIndex, bool opaque) {
  HFONT font = CurrentFont(dc);
  SIZE size = MeasureText(font, text);
  TEXTMETRICA tm;
  FontMetrics(font, &tm);
  int x = at.x, y = at.y;
  UINT h = dc.s.textAlign & (TA_CENTER | TA_RIGHT);
  if (h == TA_CENTER) x -= size.cx / 2;
  else if (h == TA_RIGHT) x -= size.cx;
  UINT v = dc.s.textAlign & TA_BASELINE;
  if (v == TA_BASELINE) y -= tm.tmAscent;
  else if (v == TA_BOTTOM) y -= tm.tmHeight;
  if (opaque && dc.s.bkMode == OPAQUE) {
    HBRUSH bk = CreateSolidBrush(dc.s.bkColor);
    FillDeviceRect(dc, RECT{x, y, x + size.cx, y + tm.tmHeight}, bk);
    DeleteObject(bk);
  }
  DrawRun(dc, x, y, text, dc.s.textColor, underlineIndex);
  return size;
}

}  // namespace

void DrawTextRun(DCData& dc, int x, int y, const std::string& text, COLORREF color) {
  DrawRun(dc, x, y, text, color, -1);
}

}  // namespace afx::detail

using namespace afx::detail;

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, LPSIZE size) {
  auto dc = DCOf(hdc);
  if (!dc || size == nullptr || (text == nullptr && length > 0)) return FALSE;
  std::string t = text != nullptr ? std::string(text, static_cast<size_t>(std::max(0, length))) : std::string();
  *size = MeasureText(CurrentFont(*dc), t);
  return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics) {
  auto dc = DCOf(hdc);
  if (!dc || metrics == nullptr) return FALSE;
  FontMetrics(CurrentFont(*dc), metrics);
  return TRUE;
}

namespace {
std::atomic<int> g_screenCharset{ANSI_CHARSET};
}  // namespace

void afx::SetScreenCharset(int charset) { g_screenCharset = charset; }

int GetTextCharset(HDC hdc) {
  auto dc = DCOf(hdc);
  if (!dc) return DEFAULT_CHARSET;
  LOGFONTA lf{};
  GetObjectA(CurrentFont(*dc), sizeof lf, &lf);
  return lf.lfCharSet == DEFAULT_CHARSET ? g_screenCharset.load() : lf.lfCharSet;
}

int GetTextFaceA(HDC hdc, int size, LPSTR face) {
  auto dc = DCOf(hdc);
  if (!dc) return 0;
  LOGFONTA lf{};
  GetObjectA(CurrentFont(*dc), sizeof lf, &lf);
  int n = static_cast<int>(std::strlen(lf.lfFaceName));
  if (face == nullptr) return n + 1;
  if (size <= 0) return 0;
  return CopyText(lf.lfFaceName, face, static_cast<size_t>(size));
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) {
  auto dc = DCOf(hdc);
  if (!dc || (text == nullptr && length > 0)) return FALSE;
  std::string t(text != nullptr ? text : "", static_cast<size_t>(std::max(0, length)));
  POINT at = (dc->s.textAlign & TA_UPDATECP) ? ToDevice(*dc, dc->s.position.x, dc->s.position.y) : ToDevice(*dc, x, y);
  SIZE s = PlaceText(*dc, at, t, -1, true);
  if (dc->s.textAlign & TA_UPDATECP) dc->s.position.x += s.cx;
  return TRUE;
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT*) {
  auto dc = DCOf(hdc);
  if (!dc) return FALSE;
  if (rect != nullptr && (options & ETO_OPAQUE)) {
    POINT a = ToDevice(*dc, rect->left, rect->top), b = ToDevice(*dc, rect->right, rect->bottom);
    HBRUSH bk = CreateSolidBrush(dc->s.bkColor);
    FillDeviceRect(*dc, RECT{a.x, a.y, b.x, b.y}, bk);
    DeleteObject(bk);
  }
  if (text == nullptr || length == 0) return TRUE;
  int saved = SaveDC(hdc);
  if (rect != nullptr && (options & ETO_CLIPPED)) IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
  PlaceText(*dc, ToDevice(*dc, x, y), std::string(text, length), -1, !(options & ETO_OPAQUE));
  RestoreDC(hdc, saved);
  return TRUE;
}

namespace {

struct Line {
  std::string text;
  int underline = -1;
};

// Removes the '&' prefixes; the character after a single '&' is underlined.
Line StripPrefix(const std::string& s, UINT format) {
  Line out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && !(format & DT_NOPREFIX)) {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out.text += '&';
        ++i;
        continue;
      }
      if (i + 1 < s.size() && !(format & DT_HIDEPREFIX)) out.underline = static_cast<int>(out.text.size());
      continue;
    }
    out.text += s[i];
  }
  return out;
}

std::string Ellipsized(HFONT font, const std::string& text, int width, bool path) {
  if (MeasureText(font, text).cx <= width) return text;
  const std::string dots = "...";
  for (size_t keep = text.size(); keep > 0; --keep) {
    std::string candidate = path ? dots + text.substr(text.size() - keep + 1) : text.substr(0, keep - 1) + dots;
    if (MeasureText(font, candidate).cx <= width) return candidate;
  }
  return dots;
}

}  // namespace

int DrawTextA(HDC hdc, LPCSTR text, int length, LPRECT rect, UINT format) {
  auto dc = DCOf(hdc);
  if (!dc || text == nullptr || rect == nullptr) return 0;
  std::string all = length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
  if (format & DT_EXPANDTABS) {
    std::string expanded;
    for (char c : all) {
      if (c == '\t') expanded.append(8 - expanded.size() % 8, ' ');
      else expanded += c;
    }
    all = expanded;
  }
  HFONT font = CurrentFont(*dc);
  TEXTMETRICA tm;
  FontMetrics(font, &tm);
  const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const int width = rect->right - rect->left;

  // Lines: hard breaks, then word wrapping.
  std::vector<std::string> hard;
  if (format & DT_SINGLELINE) {
    std::string one;
    for (char c : all) one += (c == '\r' || c == '\n') ? ' ' : c;
    hard.push_back(one);
  } else {
    std::string cur;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == '\r' || all[i] == '\n') {
        hard.push_back(cur);
        cur.clear();
        if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
      } else {
        cur += all[i];
      }
    }
    hard.push_back(cur);
  }
  std::vector<Line> lines;
  for (const std::string& h : hard) {
    Line stripped = StripPrefix(h, format);
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || MeasureText(font, stripped.text).cx <= width) {
      lines.push_back(stripped);
      continue;
    }
    // Break at spaces; the prefix underline stays with its character.
    std::string rest = stripped.text;
    int underline = stripped.underline;
    while (!rest.empty()) {
      size_t fit = rest.size();
      if (MeasureText(font, rest).cx > width) {
        size_t lastGood = 0;
        for (size_t i = 1; i <= rest.size(); ++i) {
          if (i == rest.size() || rest[i] == ' ') {
            if (MeasureText(font, rest.substr(0, i)).cx <= width) lastGood = i;
            else break;
          }
        }
        fit = lastGood == 0 ? rest.find(' ') : lastGood;
        if (fit == std::string::npos) fit = rest.size();
      }
      Line l{rest.substr(0, fit), underline >= 0 && static_cast<size_t>(underline) < fit ? underline : -1};
      lines.push_back(l);
      size_t next = fit;
      while (next < rest.size() && rest[next] == ' ') ++next;
      if (underline >= 0) underline -= static_cast<int>(next);
      rest = rest.substr(next);
    }
  }
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
    for (Line& l : lines) {
      std::string e = Ellipsized(font, l.text, width, (format & DT_PATH_ELLIPSIS) != 0);
      if (e != l.text) {
        l.text = e;
        l.underline = -1;
      }
    }

  const int total = lineHeight * static_cast<int>(lines.size());
  int widest = 0;
  for (const Line& l : lines) widest = std::max<int>(widest, MeasureText(font, l.text).cx);
  if (format & DT_CALCRECT) {
    if (!(format & DT_WORDBREAK) || lines.size() == 1) rect->right = rect->left + widest;
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
  }
  int saved = SaveDC(hdc);
  if (!(format & DT_NOCLIP)) IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
  UINT align = dc->s.textAlign;
  dc->s.textAlign = TA_LEFT | TA_TOP;
  for (const Line& l : lines) {
    int w = MeasureText(font, l.text).cx;
    int x = rect->left;
    if (format & DT_CENTER) x = rect->left + (width - w) / 2;
    else if (format & DT_RIGHT) x = rect->right - w;
    PlaceText(*dc, ToDevice(*dc, x, y), l.text, l.underline, true);
    y += lineHeight;
  }
  dc->s.textAlign = align;
  RestoreDC(hdc, saved);
  if (format & (DT_VCENTER | DT_BOTTOM)) return y - rect->top;
  return total;
}
