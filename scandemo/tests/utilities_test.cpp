// The shared utilities: the wildcard matcher and the file lister, number formatting by the user's
// locale, file tests, dialog and text helpers, and the dispatch exception's code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "WynUtil.h"
#include "afx/afxdisp.h"
#include "afx/render.h"
#include "scandemo_fixture.h"

namespace scandemo::test {
namespace {

class Utilities : public ScanDemoTest {};

TEST_F(Utilities, PatternsMatchNamesAndListTheFolder) {
  const std::vector<std::string> store = {"00000001.tif", "00000002.TIF", "0000003.tif", "00000004.tiff",
                                          "00000005.ini", "00000006.tif.bak", "readme.txt"};
  for (const std::string& name : store) WriteFile("C:\\Store\\" + name, "x");
  std::filesystem::create_directories(Host("C:\\Store\\00000009.dir"));
  // Each pattern: the store's entries it lists (sorted), and texts that are no entry of the store.
  struct Case {
    const char* pattern;
    std::vector<std::string> listed;
    std::vector<std::string> alsoMatching{};
    std::vector<std::string> notMatching{};
  };
  const std::vector<Case> cases = {
      {"????????.???", {"00000001.tif", "00000002.TIF", "00000005.ini", "00000009.dir"}, {"abcdefgh.ijk"},
       {"1234567.tif", "12345678.tiff", ""}},
      {"*.tif", {"00000001.tif", "0000003.tif"}, {".tif"}, {"x.TIF", "x.tif "}},  // case counts
      {"*.t?f", {"00000001.tif", "0000003.tif"}, {"a.tXf"}, {"a.tf"}},
      {"*.tif*", {"00000001.tif", "00000004.tiff", "00000006.tif.bak", "0000003.tif"}},
      {"*",
       {".", "..", "00000001.tif", "00000002.TIF", "00000004.tiff", "00000005.ini", "00000006.tif.bak",
        "00000009.dir", "0000003.tif", "readme.txt"},
       {""}},
      {"**?", {".", "..", "00000001.tif", "00000002.TIF", "00000004.tiff", "00000005.ini", "00000006.tif.bak",
               "00000009.dir", "0000003.tif", "readme.txt"}, {"q"}, {""}},
      {"*a*b*c", {}, {"xxaxxbxxcxxc", "abc"}, {"xxaxxbxxcxxd", "acb"}},
      {"readme.txt?", {}, {"readme.txt1"}, {"readme.txt"}},
      {"", {}, {""}, {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> listed;
    ListFiles(("C:\\Store\\" + std::string(c.pattern)).c_str(), &listed, [](void* context, const WIN32_FIND_DATAA& e) {
      static_cast<std::vector<std::string>*>(context)->push_back(e.cFileName);
      return TRUE;
    });
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, c.listed);
    for (const std::string& name : store) {
      SCOPED_TRACE(name);
      const bool expected = std::find(c.listed.begin(), c.listed.end(), name) != c.listed.end();
      EXPECT_EQ(WildcardMatch(c.pattern, name.c_str()) != FALSE, expected);
    }
    for (const std::string& text : c.alsoMatching) EXPECT_TRUE(WildcardMatch(c.pattern, text.c_str())) << text;
    for (const std::string& text : c.notMatching) EXPECT_FALSE(WildcardMatch(c.pattern, text.c_str())) << text;
  }
  // The callback ends the listing; a missing folder lists nothing.
  int seen = 0;
  ListFiles("C:\\Store\\*", &seen, [](void* context, const WIN32_FIND_DATAA&) {
    return ++*static_cast<int*>(context) < 2 ? TRUE : FALSE;
  });
  EXPECT_EQ(seen, 2);
  ListFiles("C:\\NoStore\\*", &seen, [](void* context, const WIN32_FIND_DATAA&) -> BOOL {
    ++*static_cast<int*>(context);
    return TRUE;
  });
  EXPECT_EQ(seen, 2);
}

TEST_F(Utilities, NumbersAreFormattedByTheUsersLocale) {
  struct Case {
    const char* name;
    const char16_t* thousand;
    const char16_t* grouping;
    const char16_t* decimal;
    unsigned long value;
    const char* thousands;
    double real;
    const char* decimalText;
  };
  const std::vector<Case> cases = {
      {"comma, 3", u",", u"3;0", u".", 1234567, "1,234,567", 2.5, "2.50"},
      {"dot, 3", u".", u"3;0", u",", 1234567, "1.234.567", 12.345, "12,35"},
      {"group 0", u",", u"0", u".", 1234567, "1234567", 0.0, "0.00"},
      {"empty separator", u"", u"3;0", u"", 1234567, "1234567", 3.14159, "3.14"},
      {"exact groups", u",", u"3;0", u",", 123456, "123,456", 1.0, "1,00"},
      {"short", u",", u"3;0", u".", 999, "999", 1234.5, "1234.50"},
      {"group 2", u"'", u"2;0", u".", 4294967295ul, "42'94'96'72'95", 0.005, "0.01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win32::SetUserLocaleOverride(LOCALE_STHOUSAND, c.thousand);
    win32::SetUserLocaleOverride(LOCALE_SGROUPING, c.grouping);
    win32::SetUserLocaleOverride(LOCALE_SDECIMAL, c.decimal);
    char out[64];
    FormatThousands(out, c.value);
    EXPECT_STREQ(out, c.thousands);
    FormatDecimal(out, c.real);
    EXPECT_STREQ(out, c.decimalText);
  }
  // Without overrides the locale's own: German groups with dots.
  for (DWORD type : {LOCALE_SDECIMAL, LOCALE_STHOUSAND, LOCALE_SGROUPING}) win32::SetUserLocaleOverride(type, nullptr);
  win32::SetUserLocale(0x0407);
  char out[64];
  FormatThousands(out, 1234567);
  EXPECT_STREQ(out, "1.234.567");
  FormatDecimal(out, 0.25);
  EXPECT_STREQ(out, "0,25");
}

TEST_F(Utilities, FileTestsTellFilesFromFolders) {
  WriteFile("C:\\Data\\file.txt", "x");
  ASSERT_TRUE(SetFileAttributesA("C:\\Data\\file.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(FileExists("C:\\Data\\file.txt"));
  EXPECT_FALSE(FileExists("C:\\Data"));
  EXPECT_TRUE(FolderExists("C:\\Data"));
  EXPECT_FALSE(FolderExists("C:\\Data\\file.txt"));
  EXPECT_FALSE(FileExists("C:\\Data\\none.txt"));
  EXPECT_FALSE(FolderExists("C:\\None"));
  ClearReadOnly("C:\\Data\\file.txt");
  EXPECT_EQ(GetFileAttributesA("C:\\Data\\file.txt") & FILE_ATTRIBUTE_READONLY, 0u);
  ClearReadOnly("C:\\Data\\none.txt");
  char current[MAX_PATH];
  GetCurrentDir(current, sizeof current);
  EXPECT_STREQ(current, kProgramFolder);
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
  GetCurrentDir(current, sizeof current);
  EXPECT_STREQ(current, "C:");
}

TEST_F(Utilities, SmallHelpersDoWhatTheySay) {
  char text[] = "Zoom &In;+";
  EXPECT_EQ(FindMnemonic(text, FALSE), 5);
  EXPECT_STREQ(text, "Zoom &In;+");
  EXPECT_EQ(FindMnemonic(text, TRUE), 5);
  EXPECT_STREQ(text, "Zoom In;+");
  EXPECT_EQ(FindMnemonic(text, TRUE), -1);
  EXPECT_TRUE(PointInRect(0, 0, 0, 0, 1, 1));
  EXPECT_FALSE(PointInRect(1, 0, 0, 0, 1, 1));
  EXPECT_FALSE(PointInRect(0, -1, 0, 0, 1, 1));
  int a = 1, b = 2;
  SwapInts(&a, &b);
  EXPECT_EQ(a * 10 + b, 21);
  HGDIOBJ pen = CreatePen(PS_SOLID, 1, 0);
  DeleteGdiObject(&pen);
  EXPECT_EQ(pen, nullptr);
  DeleteGdiObject(&pen);
  EXPECT_TRUE(HasManyColors());
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(GetWorkAreaWidth(), work.right - work.left);
  EXPECT_EQ(GetWorkAreaHeight(), work.bottom - work.top);
  EXPECT_EQ(GetWorkAreaBottom(), work.bottom);

  HWND radios[3];
  for (int i = 0; i < 3; ++i)
    radios[i] = CreateWindowExA(0, "Button", "r", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, i * 20, 50, 20, owner_,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(100 + i)), nullptr, nullptr);
  EXPECT_EQ(GetSelectedRadio(owner_, 100, 3), 0);
  CheckDlgButton(owner_, 102, BST_CHECKED);
  EXPECT_TRUE(IsButtonOn(owner_, 102));
  EXPECT_EQ(GetSelectedRadio(owner_, 100, 3), 2);
  EXPECT_TRUE(IsWindowShownAndEnabled(radios[1]));
  EnableWindow(radios[1], FALSE);
  EXPECT_FALSE(IsWindowShownAndEnabled(radios[1]));

  // Every child gets a relayed message.
  afxtest::Recorder childRec;
  childRec.only = {WM_USER + 5};
  HWND c1 = CreateWindowExA(0, afxtest::RecordingClass(), "", WS_CHILD, 0, 0, 1, 1, owner_, nullptr, nullptr, &childRec);
  HWND c2 = CreateWindowExA(0, afxtest::RecordingClass(), "", WS_CHILD, 0, 0, 1, 1, c1, nullptr, nullptr, &childRec);
  RelayMessage relay{WM_USER + 5, 2004, 77};
  EnumChildWindows(owner_, RelayToChildren, reinterpret_cast<LPARAM>(&relay));
  ASSERT_EQ(childRec.log.size(), 2u);
  EXPECT_EQ(childRec.log[0].hwnd, c1);
  EXPECT_EQ(childRec.log[1].hwnd, c2);
  EXPECT_EQ(childRec.log[1].lParam, 77);
  DestroyWindow(c1);
}

TEST_F(Utilities, VersionTextsComeFromTheFixedVersionInformation) {
  static const win32::VersionInfo version{0x0409, 1252, 0x00020003, 0x00040005, 0x00010002, 0x00030004,
                                          {{u"FileVersion", u"2.3.4.5"}}};
  static const win32::ModuleResources resources{{}, {}, &version};
  win32::RegisterBuiltinModule("VersionedDemo", {}, &resources);
  win32::RegisterBuiltinModule("UnversionedDemo", {});
  char product[64], file[64], shortProduct[64];
  ASSERT_TRUE(GetFileVersionStrings("VersionedDemo.dll", product, file, shortProduct));
  EXPECT_STREQ(product, "1.2.3");
  EXPECT_STREQ(file, "2.3.4");
  EXPECT_STREQ(shortProduct, "1.2");
  for (const char* name : {"UnversionedDemo.dll", "C:\\Missing.exe"}) {
    SCOPED_TRACE(name);
    std::strcpy(product, "x");
    std::strcpy(file, "x");
    std::strcpy(shortProduct, "x");
    EXPECT_FALSE(GetFileVersionStrings(name, product, file, shortProduct));
    EXPECT_STREQ(product, "");
    EXPECT_STREQ(file, "");
    EXPECT_STREQ(shortProduct, "");
  }
  win32::UnregisterBuiltinModule("VersionedDemo");
  win32::UnregisterBuiltinModule("UnversionedDemo");
}

// A window that paints white, then the focus frame as often as its user data says, and a
// mnemonic text.
LRESULT DrawingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT all{0, 0, 200, 100};
  FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  for (LONG_PTR i = 0; i < GetWindowLongPtrA(hwnd, GWLP_USERDATA); ++i) DrawFocusFrame(hwnd, RECT{10, 10, 110, 60});
  SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  DrawMnemonicText(hdc, RGB(0xC0, 0, 0), 20, 70, "Save", 0);
  EndPaint(hwnd, &ps);
  return 0;
}

TEST_F(Utilities, AFocusFrameDrawnTwiceIsGoneAndAMnemonicIsUnderlined) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DrawingProc;
  wc.lpszClassName = "ScanDemoDrawing";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "ScanDemoDrawing", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                           nullptr);
  auto picture = [&](LONG_PTR frames) {
    SetWindowLongPtrA(w, GWLP_USERDATA, frames);
    return afx::RenderWindow(w);
  };
  HBITMAP none = picture(0), once = picture(1), twice = picture(2);
  EXPECT_EQ(afx::PictureDifference(none, twice, 0), 0.0);
  EXPECT_GT(afx::PictureDifference(none, once, 0), 0.0);
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, once);
  // The frame's corner is blue on white; the inside is untouched.
  EXPECT_EQ(GetPixel(mem, 10, 10), RGB(0, 0, 0xFF));
  EXPECT_EQ(GetPixel(mem, 50, 30), RGB(0xFF, 0xFF, 0xFF));
  // The underline runs one pixel below the ascent, under the first letter only.
  TEXTMETRICA tm{};
  SelectObject(mem, GetStockObject(DEFAULT_GUI_FONT));
  GetTextMetricsA(mem, &tm);
  const int underline = 70 + tm.tmAscent + 1;
  SIZE s{};
  GetTextExtentPoint32A(mem, "S", 1, &s);
  EXPECT_EQ(GetPixel(mem, 20, underline), RGB(0xC0, 0, 0));
  EXPECT_EQ(GetPixel(mem, 20 + s.cx - 1, underline), RGB(0xC0, 0, 0));
  EXPECT_EQ(GetPixel(mem, 20 + s.cx + 2, underline), RGB(0xFF, 0xFF, 0xFF));
  DeleteDC(mem);
  for (HBITMAP b : {none, once, twice}) DeleteObject(b);
  DestroyWindow(w);
}

TEST(DispatchErrorCode, IsTheCodeOfADispatchExceptionOnly) {
  try {
    AfxThrowOleDispatchException(0x1234, "Scanner not ready");
  } catch (CException* e) {
    EXPECT_EQ(GetDispatchErrorCode(e), 0x1234);
    char text[64];
    EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
    EXPECT_STREQ(text, "Scanner not ready");
    e->Delete();
  }
  try {
    AfxThrowUserException();
  } catch (CException* e) {
    EXPECT_EQ(GetDispatchErrorCode(e), 0);
    e->Delete();
  }
  EXPECT_EQ(GetDispatchErrorCode(nullptr), 0);
}

}  // namespace
}  // namespace scandemo::test
