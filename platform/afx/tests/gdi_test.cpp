// GDI on small memory bitmaps, checked pixel by pixel: lines and pens, mix modes, fills, blits,
// DIB sections, BMP files, regions and text with the substitute fonts.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "afx/render.h"
#include "afxtest/fixture.h"
#include "win32/files.h"
#include "win32/root.h"

namespace afxtest {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A memory DC with a white bitmap of the size selected.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h) {
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(dc_, w, h);
    old_ = SelectObject(dc_, bitmap_);
    RECT r{0, 0, w, h};
    FillRect(dc_, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  // The picture as text: '#' for black, '.' for white, 'r' for red, '?' otherwise.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int y = 0; y < h_; ++y) {
      std::string row;
      for (int x = 0; x < w_; ++x) {
        COLORREF c = At(x, y);
        row += c == kBlack ? '#' : c == kWhite ? '.' : c == kRed ? 'r' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

TEST(Gdi, LinesLeaveOutTheirLastPixel) {
  Canvas c(8, 4);
  MoveToEx(c.dc(), 1, 1, nullptr);
  LineTo(c.dc(), 6, 1);
  MoveToEx(c.dc(), 1, 3, nullptr);
  LineTo(c.dc(), 4, 3);
  POINT p;
  GetCurrentPositionEx(c.dc(), &p);
  EXPECT_EQ(p.x, 4);
  EXPECT_EQ(c.Rows(), (std::vector<std::string>{"........", ".#####..", "........", ".###...."}));
}

TEST(Gdi, DottedPensAlternateSinglePixels) {
  Canvas c(12, 3);
  HPEN pen = CreatePen(PS_DOT, 1, kBlack);
  HGDIOBJ old = SelectObject(c.dc(), pen);
  MoveToEx(c.dc(), 0, 1, nullptr);
  LineTo(c.dc(), 12, 1);
  SelectObject(c.dc(), old);
  DeleteObject(pen);
  EXPECT_EQ(c.Rows()[1], "###...###...");
}

TEST(Gdi, NotXorRectanglesUndoThemselves) {
  Canvas c(6, 6);
  RECT red{0, 0, 3, 6};
  HBRUSH redBrush = CreateSolidBrush(kRed);
  FillRect(c.dc(), &red, redBrush);
  DeleteObject(redBrush);
  const auto before = c.Rows();
  SetROP2(c.dc(), R2_NOTXORPEN);
  SelectObject(c.dc(), GetStockObject(NULL_BRUSH));
  Rectangle(c.dc(), 1, 1, 5, 5);
  // NOT(pen XOR dest) with a black pen inverts: white becomes black, red becomes cyan.
  EXPECT_EQ(c.At(4, 1), kBlack);
  EXPECT_EQ(c.At(1, 1), RGB(0, 255, 255));
  EXPECT_EQ(c.At(2, 2), kRed);  // inside is untouched with the null brush
  Rectangle(c.dc(), 1, 1, 5, 5);
  EXPECT_EQ(c.Rows(), before);
  EXPECT_EQ(GetROP2(c.dc()), R2_NOTXORPEN);
}

TEST(Gdi, RectangleFillsInsideItsOutline) {
  Canvas c(5, 5);
  HBRUSH brush = CreateSolidBrush(kRed);
  HGDIOBJ old = SelectObject(c.dc(), brush);
  Rectangle(c.dc(), 0, 0, 5, 4);
  SelectObject(c.dc(), old);
  DeleteObject(brush);
  EXPECT_EQ(c.Rows(), (std::vector<std::string>{"#####", "#rrr#", "#rrr#", "#####", "....."}));
}

TEST(Gdi, PolygonsAndPatternBrushes) {
  Canvas c(8, 8);
  WORD bits[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
  HBRUSH brush = CreatePatternBrush(pattern);
  RECT r{0, 0, 4, 2};
  FillRect(c.dc(), &r, brush);
  const auto rows = c.Rows();
  // Set bits are drawn in the background colour (white), clear bits in the text colour (black).
  EXPECT_EQ(rows[0].substr(0, 4), ".#.#");
  EXPECT_EQ(rows[1].substr(0, 4), "#.#.");
  DeleteObject(brush);
  DeleteObject(pattern);

  Canvas p(6, 6);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  SelectObject(p.dc(), black);
  POINT tri[3] = {{0, 0}, {5, 0}, {0, 5}};
  Polygon(p.dc(), tri, 3);
  EXPECT_EQ(p.At(1, 1), kBlack);
  EXPECT_EQ(p.At(5, 5), kWhite);
}

TEST(Gdi, BlitsCopyAndCombinePixels) {
  Canvas src(4, 4), dst(6, 6);
  SetPixel(src.dc(), 0, 0, kRed);
  SetPixel(src.dc(), 3, 3, kBlack);
  EXPECT_TRUE(BitBlt(dst.dc(), 1, 1, 4, 4, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At(1, 1), kRed);
  EXPECT_EQ(dst.At(4, 4), kBlack);
  EXPECT_EQ(dst.At(0, 0), kWhite);
  BitBlt(dst.dc(), 1, 1, 4, 4, src.dc(), 0, 0, SRCINVERT);
  EXPECT_EQ(dst.At(1, 1), kBlack);  // red XOR red
  EXPECT_EQ(dst.At(2, 2), kBlack);  // white XOR white
  PatBlt(dst.dc(), 0, 0, 2, 2, DSTINVERT);
  EXPECT_EQ(dst.At(0, 0), kBlack);
  EXPECT_EQ(dst.At(1, 1), kWhite);
  EXPECT_EQ(GetPixel(dst.dc(), 10, 10), CLR_INVALID);
  StretchBlt(dst.dc(), 0, 0, 6, 6, src.dc(), 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(dst.At(2, 2), kRed);
  EXPECT_EQ(dst.At(5, 5), kWhite);
}

TEST(Gdi, DibSectionsShareTheirBits) {
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, -2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);
  auto* b = static_cast<BYTE*>(bits);
  b[0] = 0x00;  // blue
  b[1] = 0x00;  // green
  b[2] = 0xFF;  // red: the top-left pixel, as the rows run top-down
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
  SetPixel(dc, 1, 1, RGB(1, 2, 3));
  GdiFlush();
  const int stride = 12;  // 4 pixels of 3 bytes, rounded to 4 bytes
  EXPECT_EQ(b[stride + 3], 3);
  EXPECT_EQ(b[stride + 4], 2);
  EXPECT_EQ(b[stride + 5], 1);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
}

std::vector<BYTE> SmallBmp() {
  // 2 x 2, 24 bits, bottom-up: bottom row blue, white; top row red, black.
  std::vector<BYTE> f = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                         40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const BYTE rows[] = {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0};
  f.insert(f.end(), std::begin(rows), std::end(rows));
  return f;
}

TEST(Gdi, BmpFilesDecodeAndMalformedOnesAreRefused) {
  std::vector<BYTE> bmp = SmallBmp();
  HBITMAP b = afx::DecodeBmp(bmp.data(), bmp.size());
  ASSERT_NE(b, nullptr);
  int w = 0, h = 0;
  std::vector<COLORREF> px;
  ASSERT_TRUE(afx::ReadBitmapPixels(b, &w, &h, &px));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(px, (std::vector<COLORREF>{kRed, kBlack, RGB(0, 0, 255), kWhite}));
  DeleteObject(b);
  EXPECT_EQ(afx::DecodeBmp(bmp.data(), 30), nullptr);
  std::vector<BYTE> huge = bmp;
  huge[18] = 0xFF;
  huge[19] = 0xFF;
  huge[20] = 0xFF;
  huge[21] = 0x7F;
  EXPECT_EQ(afx::DecodeBmp(huge.data(), huge.size()), nullptr);
}

TEST(Gdi, BitmapsLoadFromFiles) {
  win32::ScopedSystemRoot root;
  std::filesystem::create_directories(win32::MapPath("C:\\Pictures"));
  std::vector<BYTE> bmp = SmallBmp();
  HANDLE f = CreateFileA("C:\\Pictures\\small.bmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(f, bmp.data(), static_cast<DWORD>(bmp.size()), &written, nullptr);
  CloseHandle(f);
  auto b = static_cast<HBITMAP>(LoadImageA(nullptr, "C:\\Pictures\\small.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(b, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObjectA(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 2);
  EXPECT_EQ(bm.bmHeight, 2);
  DeleteObject(b);
  EXPECT_EQ(LoadImageA(nullptr, "C:\\Pictures\\none.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST(Gdi, RegionsCombineAndClip) {
  HRGN a = CreateRectRgn(0, 0, 4, 4);
  HRGN b = CreateRectRgn(2, 2, 6, 6);
  HRGN both = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(both, 5, 5));
  EXPECT_FALSE(PtInRegion(both, 5, 0));
  EXPECT_EQ(CombineRgn(both, a, b, RGN_AND), SIMPLEREGION);
  RECT box;
  GetRgnBox(both, &box);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 4);
  HRGN round = CreateRoundRectRgn(0, 0, 10, 10, 6, 6);
  EXPECT_FALSE(PtInRegion(round, 0, 0));
  EXPECT_TRUE(PtInRegion(round, 5, 5));

  Canvas c(6, 6);
  SelectClipRgn(c.dc(), b);
  RECT all{0, 0, 6, 6};
  FillRect(c.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(c.At(1, 1), CLR_INVALID);  // outside the clip
  EXPECT_EQ(c.At(3, 3), kBlack);
  SelectClipRgn(c.dc(), nullptr);
  EXPECT_EQ(c.At(1, 1), kWhite);
  for (HRGN r : {a, b, both, round}) DeleteObject(r);
}

TEST(Gdi, DrawEdgeUsesTheThreeDimensionalColours) {
  Canvas c(6, 6);
  RECT r{0, 0, 6, 6};
  DrawEdge(c.dc(), &r, EDGE_SUNKEN, BF_RECT);
  EXPECT_EQ(c.At(0, 0), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(c.At(5, 5), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(c.At(1, 1), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(c.At(4, 4), GetSysColor(COLOR_3DLIGHT));
}

TEST(Gdi, SubstituteFontsGiveFixedMetrics) {
  Canvas c(200, 40);
  LOGFONTA lf{};
  lf.lfHeight = -11;  // 8 points
  strcpy(lf.lfFaceName, "MS Shell Dlg");
  HFONT shell = CreateFontIndirectA(&lf);
  strcpy(lf.lfFaceName, "MS Sans Serif");
  HFONT sans = CreateFontIndirectA(&lf);
  strcpy(lf.lfFaceName, "Arial");
  HFONT arial = CreateFontIndirectA(&lf);
  SIZE s1, s2, s3;
  SelectObject(c.dc(), shell);
  GetTextExtentPoint32A(c.dc(), "Scanner", 7, &s1);
  TEXTMETRICA tm;
  GetTextMetricsA(c.dc(), &tm);
  SelectObject(c.dc(), sans);
  GetTextExtentPoint32A(c.dc(), "Scanner", 7, &s2);
  SelectObject(c.dc(), arial);
  GetTextExtentPoint32A(c.dc(), "Scanner", 7, &s3);
  EXPECT_EQ(s1.cx, s2.cx);
  EXPECT_EQ(s1.cx, s3.cx);
  EXPECT_EQ(s1.cy, tm.tmHeight);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_GT(s1.cx, 30);
  EXPECT_LT(s1.cx, 60);
  SIZE empty;
  GetTextExtentPoint32A(c.dc(), "", 0, &empty);
  EXPECT_EQ(empty.cx, 0);
  SIZE twice;
  GetTextExtentPoint32A(c.dc(), "ScannerScanner", 14, &twice);
  EXPECT_NEAR(twice.cx, 2 * s1.cx, 2);

  // TextOut paints in the text colour; transparent mode leaves the background.
  SetTextColor(c.dc(), kBlack);
  SetBkMode(c.dc(), TRANSPARENT);
  TextOutA(c.dc(), 0, 0, "Scanner", 7);
  int dark = 0;
  for (int y = 0; y < s1.cy; ++y)
    for (int x = 0; x < s1.cx; ++x)
      if (GetRValue(c.At(x, y)) < 128) ++dark;
  EXPECT_GT(dark, 20);
  for (int x = 0; x < 200; ++x) EXPECT_EQ(c.At(x, 39), kWhite);

  RECT calc{0, 0, 50, 0};
  int h = DrawTextA(c.dc(), "one two three four five six", -1, &calc, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GT(h, tm.tmHeight);
  EXPECT_LE(calc.right, 50);
  SelectObject(c.dc(), GetStockObject(SYSTEM_FONT));
  for (HFONT f : {shell, sans, arial}) DeleteObject(f);
}

TEST(Gdi, ObjectsAreCountedAndStockObjectsAreKept) {
  size_t before = afx::LiveGdiObjects();
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  EXPECT_EQ(afx::LiveGdiObjects(), before + 1);
  EXPECT_EQ(GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
  DeleteObject(pen);
  EXPECT_EQ(afx::LiveGdiObjects(), before);
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
  EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(0x1234)));
}

// A thread still holding its fonts when the process ends keeps the font libraries' caches as they
// are: the process ends cleanly instead of tearing the caches down under the thread's fonts.
TEST(Gdi, FontCachesStayWhileAThreadHoldsFonts) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Ends the child after the font libraries' own handler (made later, so run earlier) and before
    // the leak check, which would count the caches that are rightly kept.
    std::atexit([] { std::_Exit(0); });
    std::mutex m;
    std::condition_variable cv;
    bool measured = false;
    std::thread([&] {
      HDC dc = CreateCompatibleDC(nullptr);
      SIZE size{};
      GetTextExtentPoint32A(dc, "Scanner", 7, &size);
      {
        std::lock_guard<std::mutex> hold(m);
        measured = size.cx > 0;
      }
      cv.notify_one();
      for (;;) pause();
    }).detach();
    std::unique_lock<std::mutex> hold(m);
    if (!cv.wait_for(hold, std::chrono::seconds(30), [&] { return measured; })) std::_Exit(2);
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Headers a caller hands over that would read past its record or ask for memory without end are
// refused, and nothing is made.
struct BadHeader {
  const char* name;
  DWORD size;
  LONG width;
  LONG height;
  WORD bitCount;
  DWORD compression;
};

const BadHeader kBadHeaders[] = {
    {"header size past any header", 0x10000000, 2, 2, 24, BI_BITFIELDS},
    {"header size just past the largest", 125, 2, 2, 24, BI_RGB},
    {"wider than the largest side", 40, 32768, 1, 32, BI_RGB},
    {"too many pixels", 40, 8448, 16385, 1, BI_RGB},
    {"too many pixels top-down", 40, 16384, -16384, 24, BI_RGB},
};

TEST(Gdi, RefusedBitmapHeadersMakeNothing) {
  for (const BadHeader& bad : kBadHeaders) {
    SCOPED_TRACE(bad.name);
    std::vector<BYTE> record(124 + 12 + 256 * 4, 0);
    BITMAPINFOHEADER h{};
    h.biSize = bad.size;
    h.biWidth = bad.width;
    h.biHeight = bad.height;
    h.biPlanes = 1;
    h.biBitCount = bad.bitCount;
    h.biCompression = bad.compression;
    std::memcpy(record.data(), &h, sizeof h);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(record.data());
    size_t before = afx::LiveGdiObjects();
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(afx::LiveGdiObjects(), before);
    Canvas c(4, 4);
    std::vector<BYTE> rows(64, 0xFF);
    EXPECT_EQ(SetDIBits(c.dc(), c.bitmap(), 0, 1, rows.data(), info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(c.At(0, 3), kWhite);  // the target is as it was
  }
  // The largest allowed is made.
  EXPECT_EQ(CreateBitmap(32768, 1, 1, 32, nullptr), nullptr);
  HBITMAP widest = CreateBitmap(32767, 1, 1, 32, nullptr);
  EXPECT_NE(widest, nullptr);
  DeleteObject(widest);
}

// A PNG file whose header asks for a huge picture is refused before anything is decoded.
TEST(Gdi, HugePngIsRefusedUnread) {
  win32::ScopedSystemRoot root;
  std::filesystem::path path = std::filesystem::path(root.path()) / "huge.png";
  const unsigned char file[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30, 8, 2, 0, 0, 0, 0, 0, 0, 0};
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file), sizeof file);
  }
  EXPECT_EQ(afx::LoadPng(path.string()), nullptr);
}

}  // namespace
}  // namespace afxtest
