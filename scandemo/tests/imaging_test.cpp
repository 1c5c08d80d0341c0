// ZYXDemo's work with the imaging controls through the program's entry point, driven by scripts
// with the toolkit's stand-ins: the scanner's settings pages and Image Scanning Properties saved
// to the settings file or taken back, rotation and cut of stored images through the File Import
// control with their result files and marks, bar code marks, printing, print setup and About
// with and without the print control, and the main window after a scan in three display modes.
// Commands are chosen in the program's menu; images are compared pixel by pixel with references
// computed here from the originals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WynDialogIds.h"
#include "WynMessages.h"
#include "ZYXSettings.h"
#include "afx/render.h"
#include "afx/script.h"
#include "afx/sim.h"
#include "afxtest/fixture.h"
#include "com/combase.h"
#include "lumicore_rig.h"
#include "program_fixture.h"
#include "python_reader.h"

namespace {

namespace fs = std::filesystem;
using scandemo::test::kProgramSettings;
using scandemo::test::kScriptedScanner;
using scandemo::test::ProgramTest;
using scandemo::test::WatchedApp;
using utilities::test::IniFile;

constexpr const char* kDocument = "C:\\Orvit\\ZYX Demo\\Images\\00000001";
constexpr const char* kDefaultImages = "C:\\Orvit\\ZYX Demo\\Images\\Default";
constexpr LPARAM kWindow0 = CZYXDemoView::kFirstWindowId;
// The demonstration TIFF: a black and white letter page of 560 x 720 pixels.
constexpr int kPageWidth = 560, kPageHeight = 720;

// The value of a key in an ini file read by configparser; "<none>" when it is not there.
std::string Value(const IniFile& ini, const std::string& section, const std::string& key) {
  auto s = ini.find(section);
  if (s == ini.end()) return "<none>";
  auto v = s->second.find(key);
  return v == s->second.end() ? "<none>" : v->second;
}

lumicore::Image Decode(const fs::path& file) {
  lumicore::Image image;
  std::string error;
  EXPECT_TRUE(lumicore::ReadImageFile(file.string(), &image, &error)) << file << ": " << error;
  return image;
}

// The image turned a quarter clockwise: the pixel at (x, y) goes to (height - 1 - y, x).
lumicore::Image TurnedClockwise(const lumicore::Image& in) {
  lumicore::Image out;
  out.width = in.height;
  out.height = in.width;
  out.rgb.resize(in.rgb.size());
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x)
      for (int c = 0; c < 3; ++c)
        out.rgb[(static_cast<size_t>(x) * out.width + (in.height - 1 - y)) * 3 + c] =
            in.rgb[(static_cast<size_t>(y) * in.width + x) * 3 + c];
  return out;
}

lumicore::Image Part(const lumicore::Image& in, const RECT& r) {
  lumicore::Image out;
  out.width = r.right - r.left;
  out.height = r.bottom - r.top;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      for (int c = 0; c < 3; ++c) out.rgb.push_back(in.rgb[(static_cast<size_t>(y) * in.width + x) * 3 + c]);
  return out;
}

// Pixel by pixel: the number of pixels that differ (every pixel when the sizes differ).
size_t Differing(const lumicore::Image& a, const lumicore::Image& b) {
  if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
    return static_cast<size_t>(std::max(a.width * a.height, b.width * b.height)) + 1;
  size_t count = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3)
    if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++count;
  return count;
}

// A picture as red, green and blue pixels.
lumicore::Image Pixels(HBITMAP bitmap) {
  lumicore::Image out;
  BITMAP info{};
  if (bitmap == nullptr || GetObjectA(bitmap, sizeof info, &info) == 0) return out;
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = info.bmWidth;
  header.bmiHeader.biHeight = -info.bmHeight;
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  std::vector<uint8_t> bgra(static_cast<size_t>(info.bmWidth) * info.bmHeight * 4);
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, bitmap, 0, static_cast<UINT>(info.bmHeight), bgra.data(), &header, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  out.width = info.bmWidth;
  out.height = info.bmHeight;
  out.rgb.reserve(bgra.size() / 4 * 3);
  for (size_t i = 0; i < bgra.size(); i += 4) out.rgb.insert(out.rgb.end(), {bgra[i + 2], bgra[i + 1], bgra[i]});
  return out;
}

lumicore::Image PngPixels(const fs::path& file) {
  HBITMAP bitmap = afx::LoadPng(file.string());
  EXPECT_NE(bitmap, nullptr) << file;
  lumicore::Image out = Pixels(bitmap);
  if (bitmap != nullptr) DeleteObject(bitmap);
  return out;
}

// The pure green pixels of a window's picture (a bar code mark's colour).
int GreenPixels(HWND hwnd) {
  HBITMAP picture = afx::RenderWindow(hwnd);
  const lumicore::Image pixels = Pixels(picture);
  DeleteObject(picture);
  int count = 0;
  for (size_t i = 0; i < pixels.rgb.size(); i += 3)
    if (pixels.rgb[i] == 0 && pixels.rgb[i + 1] == 255 && pixels.rgb[i + 2] == 0) ++count;
  return count;
}

// The mark of a view control: left, top, width, height; empty without one.
std::vector<float> Mark(CWynView& view) {
  if (view.GetObjectCount() == 0) return {};
  view.SetCurrentObject(1);
  std::vector<float> mark = {view.GetObjectLeft(), view.GetObjectTop(), view.GetObjectWidth(),
                             view.GetObjectHeight()};
  view.SetCurrentObject(0);
  return mark;
}

class ImagingTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    fs::create_directories(Host(kDefaultImages));
    fs::copy(fs::path(SCANDEMO_DEMO) / "Default", Host(kDefaultImages),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    afx::sim::ClearMessageBoxes();
  }

  // The toolkit's script: the scripted scanner and the sections given.
  static void Script(const std::string& sections) {
    ASSERT_TRUE(lumicore::test::WriteScript(std::string("[Scanners]\n1=") + kScriptedScanner + "\n" + sections));
  }

  // Image 1 of document 1: a copy of the file, with the extension and the result file's text.
  static void StoreImage(const fs::path& source, const std::string& extension, const std::string& result) {
    fs::create_directories(Host(kDocument));
    fs::copy_file(source, Host(std::string(kDocument) + "\\00000001." + extension),
                  fs::copy_options::overwrite_existing);
    WriteFile(std::string(kDocument) + "\\00000001.INI", result);
  }
  static std::string ImagePath(const std::string& extension) {
    return std::string(kDocument) + "\\00000001." + extension;
  }
  static IniFile Ini(const std::string& windowsPath) {
    auto ini = utilities::test::ReadIniWithPython(Host(windowsPath));
    EXPECT_TRUE(ini.has_value()) << windowsPath;
    return ini.value_or(IniFile{});
  }
  static IniFile Result() { return Ini(std::string(kDocument) + "\\00000001.INI"); }

  // The script's line that chooses the command in the program's menu (the main bar's menu
  // button), as the user does.
  static std::string Menu(UINT command) {
    afx::sim::ChooseMenuCommand(command);
    return "click 150\n";
  }

  // Runs the program with the script; `check` looks at the view when the frame is asked to close.
  // The run ends well and the check ran.
  void Play(const std::string& script, const std::function<void(CZYXDemoView*)>& check,
            WatchedApp* watched = nullptr) {
    std::unique_ptr<WatchedApp> own;
    if (watched == nullptr) own = std::make_unique<WatchedApp>();
    WatchedApp& app = watched != nullptr ? *watched : *own;
    bool checked = false;
    app.closing = [&](CZYXDemoView* view) {
      checked = true;
      // The scanner of the settings connected at the start, its name in the title.
      EXPECT_TRUE(view->IsScannerReady());
      EXPECT_EQ(afx::sim::Text(view->GetParentFrame()->m_hWnd),
                std::string("Orvit Scan Demo (") + kScriptedScanner + ")");
      check(view);
    };
    EXPECT_EQ(Run(app, "", script), 0);
    EXPECT_EQ(afx::script::ExitCode(), 0) << ::testing::PrintToString(afx::script::Notes());
    EXPECT_EQ(afx::sim::PendingMenuChoices(), 0u);
    EXPECT_TRUE(checked);
  }
};

// The result file of a letter page with two bar codes and a vertical resolution of 100 dpi.
std::string LetterResult(const std::string& count = "2") {
  return "[Image]\r\nName=Letter\r\nSize=1292\r\nWidth=560\r\nHeight=720\r\nHor. Res.=100\r\nVer. Res.=100\r\n"
         "Compression=4\r\n[BarCodes]\r\nCount=" + count + "\r\nType1=1\r\nValue1=ONE\r\nPosition1=10,20\r\n"
         "Type2=2\r\nValue2=TWO\r\nPosition2=300,400\r\n";
}

// ---------------------------------------------------------------------------------------------

// The scanner's settings pages 2 to 4: confirmed, the control saves its settings into [WynScan]
// of the settings file, the choice made on the page among them; cancelled, nothing is written.
TEST_F(ImagingTest, ScannerSettingsPagesSaveWhenConfirmed) {
  struct Case {
    const char* name;
    UINT command;
    const char* choice;  // the script's line on the control's page before OK or Cancel
    const char* key;     // the choice's key in [WynScan] and its value
    const char* value;
  } cases[] = {
      {.name = "settings", .command = 312, .choice = "check 100 1", .key = "property29", .value = "1"},
      {.name = "file format", .command = 313, .choice = "choose 200 2", .key = "property55", .value = "BMP"},
      {.name = "advanced", .command = 321, .choice = "check 100 1", .key = "property77", .value = "1"},
  };
  for (const Case& c : cases) {
    for (const bool confirmed : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (confirmed ? " confirmed" : " cancelled"));
      WriteFile(kProgramSettings, std::string("[Scanner]\r\nDevice=") + kScriptedScanner + "\r\n");
      Play(Menu(c.command) + c.choice + (confirmed ? "\nclick 1\n" : "\nclick 2\n"), [](CZYXDemoView*) {});
      const IniFile ini = Ini(kProgramSettings);
      EXPECT_EQ(ini.count("WynScan"), confirmed ? 1u : 0u);
      if (!confirmed) continue;
      EXPECT_EQ(Value(ini, "WynScan", "inifilename"), kProgramSettings);
      EXPECT_EQ(Value(ini, "WynScan", c.key), c.value);
      EXPECT_EQ(Value(ini, "Scanner", "device"), kScriptedScanner);
    }
  }
}

// Image Scanning Properties: OK saves the image-processing and forms settings and one section a
// form master, and deletes the master sections left from before up to the first missing one;
// Cancel binds the controls to the file again, which takes the change back, and writes nothing.
TEST_F(ImagingTest, ImageScanningPropertiesSaveOrReload) {
  struct Case {
    const char* name;
    const char* features;
    std::vector<int> leftovers;  // the numbers of the master sections in the file before
    bool ok;                     // OK, else Cancel
    std::vector<std::string> masters;  // "<number>=<name>" of the master sections after
    bool barCodes;                     // the control's bar code recognition after
  } cases[] = {
      {.name = "two masters, four left, a gap",
       .features = "[Features]\nMasters=2\nMaster1=Invoice\nMaster2=Order\n",
       .leftovers = {1, 2, 3, 4, 6},
       .ok = true,
       .masters = {"1=Invoice", "2=Order", "6=old"},
       .barCodes = true},
      {.name = "no masters", .features = "[Features]\nMasters=0\n", .leftovers = {1, 2}, .ok = true,
       .masters = {}, .barCodes = true},
      {.name = "no forms recognition", .features = "[Features]\nForms=0\nMasters=2\n", .leftovers = {1, 2, 4},
       .ok = true, .masters = {"4=old"}, .barCodes = true},
      {.name = "cancelled", .features = "[Features]\nMasters=2\nMaster1=Invoice\nMaster2=Order\n",
       .leftovers = {1, 2, 3}, .ok = false, .masters = {"1=old", "2=old", "3=old"}, .barCodes = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script(c.features);
    std::string settings = std::string("[Scanner]\r\nDevice=") + kScriptedScanner +
                           "\r\n[WynImgp]\r\nIniFileName=x\r\nProperty9=0\r\n";
    for (int n : c.leftovers) settings += "[WynFormMaster" + std::to_string(n) + "]\r\nName=old\r\n";
    WriteFile(kProgramSettings, settings);
    bool detect = !c.barCodes;
    Play(Menu(331) + "check 2682 1\n" + (c.ok ? "click 1\n" : "click 2\n"),
         [&](CZYXDemoView* view) { detect = view->GetImgpControl()->GetBarCodeDetect() != FALSE; });
    EXPECT_EQ(detect, c.barCodes);
    const IniFile ini = Ini(kProgramSettings);
    EXPECT_EQ(Value(ini, "WynImgp", "property9"), c.ok ? "1" : "0");
    EXPECT_EQ(Value(ini, "WynImgp", "inifilename"), c.ok ? kProgramSettings : "x");
    EXPECT_EQ(Value(ini, "WynForm", "inifilename"), c.ok ? kProgramSettings : "<none>");
    std::vector<std::string> masters;
    for (const auto& [section, keys] : ini) {
      if (section.rfind("WynFormMaster", 0) != 0) continue;
      masters.push_back(section.substr(13) + "=" + Value(ini, section, "name"));
    }
    EXPECT_EQ(masters, c.masters);
  }
}

// Turns of a stored TIFF page by the message and by the rotate tools: the pixels turn, the bar
// code positions (a, b) of the result file become (H - b, a), (W - a, H - b) or (b, W - a), the
// mark follows the image with its size, and [Image] holds the new file's size, width, height and
// compression.
TEST_F(ImagingTest, TurnsTurnPixelsPositionsAndMark) {
  struct Case {
    const char* name;
    int rotation;  // quarter turns clockwise
    bool tool;     // the rotate tool 260 + rotation - 1 clicked, else the message
    const char* position1;
    const char* position2;
    float left, top;  // of the mark 90, 190, 20 x 20 after the turn
  } cases[] = {
      {.name = "90 by message", .rotation = 1, .tool = false, .position1 = "700,10", .position2 = "320,300",
       .left = 720 - 190 - 20, .top = 90},
      {.name = "90 by tool", .rotation = 1, .tool = true, .position1 = "700,10", .position2 = "320,300",
       .left = 720 - 190 - 20, .top = 90},
      {.name = "180 by tool", .rotation = 2, .tool = true, .position1 = "550,700", .position2 = "260,320",
       .left = 560 - 90 - 20, .top = 720 - 190 - 20},
      {.name = "270 by message", .rotation = 3, .tool = false, .position1 = "20,550", .position2 = "400,260",
       .left = 190, .top = 560 - 90 - 20},
  };
  const fs::path letter = fs::path(SCANDEMO_DEMO) / "Default" / "00000001.TIF";
  const lumicore::Image original = Decode(letter);
  ASSERT_EQ(original.width, kPageWidth);
  ASSERT_EQ(original.height, kPageHeight);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreImage(letter, "TIF", LetterResult());
    std::vector<float> mark;
    Play("", [&](CZYXDemoView* view) {
      ASSERT_TRUE(view->HasFileImport());
      view->SendMessage(WM_WYN_MARKPOS, 100, 200);  // d = 10: the mark 90, 190, 20 x 20
      if (c.tool) {
        view->SendMessage(WM_COMMAND, 260 + static_cast<UINT>(c.rotation) - 1);
        afx::sim::Click(view->GetImageWindow(0)->GetMouse().m_hWnd);
        afx::sim::Pump();
      } else {
        view->SendMessage(WM_WYN_ROTATE, static_cast<WPARAM>(c.rotation), kWindow0);
      }
      mark = Mark(view->GetImageWindow(0)->GetView());
    });
    lumicore::Image reference = original;
    for (int turn = 0; turn < c.rotation; ++turn) reference = TurnedClockwise(reference);
    const lumicore::Image turned = Decode(Host(ImagePath("TIF")));
    EXPECT_EQ(turned.width, reference.width);
    EXPECT_EQ(Differing(turned, reference), 0u);
    const IniFile result = Result();
    EXPECT_EQ(Value(result, "BarCodes", "position1"), c.position1);
    EXPECT_EQ(Value(result, "BarCodes", "position2"), c.position2);
    EXPECT_EQ(Value(result, "BarCodes", "value2"), "TWO");
    EXPECT_EQ(Value(result, "Image", "width"), std::to_string(reference.width));
    EXPECT_EQ(Value(result, "Image", "height"), std::to_string(reference.height));
    EXPECT_EQ(Value(result, "Image", "size"), std::to_string(fs::file_size(Host(ImagePath("TIF")))));
    EXPECT_EQ(Value(result, "Image", "compression"), std::to_string(lumicore::kCompressionG4));
    EXPECT_EQ(Value(result, "Image", "name"), "Letter");
    EXPECT_EQ(mark, (std::vector<float>{c.left, c.top, 20, 20}));
  }
}

// The [BarCodes] Count bounds the positions rewritten: a count of 0 .. 32767 rewrites that many,
// a count past the bound none; the page turns in every case.
TEST_F(ImagingTest, TheCountBoundsThePositionsRewritten) {
  struct Case {
    const char* count;
    const char* position1;
    const char* position2;
  } cases[] = {
      {.count = "1", .position1 = "700,10", .position2 = "300,400"},
      {.count = "0", .position1 = "10,20", .position2 = "300,400"},
      {.count = "2", .position1 = "700,10", .position2 = "320,300"},
      {.count = "32768", .position1 = "10,20", .position2 = "300,400"},
      {.count = "40000", .position1 = "10,20", .position2 = "300,400"},
      {.count = "-1", .position1 = "10,20", .position2 = "300,400"},
      {.count = "4294967298", .position1 = "10,20", .position2 = "300,400"},
  };
  const fs::path letter = fs::path(SCANDEMO_DEMO) / "Default" / "00000001.TIF";
  StoreImage(letter, "TIF", LetterResult());
  Play("", [&](CZYXDemoView* view) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.count);
      // A page of 560 x 720 each time: the positions turn as (720 - b, a).
      WriteFile(ImagePath("TIF"), ReadFile(std::string(kDefaultImages) + "\\00000001.TIF"));
      view->GetImageWindow(0)->ShowImage(0, ImagePath("TIF").c_str(), TRUE, "Letter", 1292, view->GetFitMode());
      WriteFile(std::string(kDocument) + "\\00000001.INI", LetterResult(c.count));
      ASSERT_EQ(view->GetImageWindow(0)->GetView().GetImageHeight(), kPageHeight);
      view->SendMessage(WM_WYN_ROTATE, 1, kWindow0);
      const IniFile result = Result();
      EXPECT_EQ(Value(result, "BarCodes", "position1"), c.position1);
      EXPECT_EQ(Value(result, "BarCodes", "position2"), c.position2);
      EXPECT_EQ(Value(result, "Image", "width"), std::to_string(kPageHeight));
    }
  });
}

// A cut through WM_WYN_IMAGERECT leaves the image of the rectangle, and [Image] its size.
TEST_F(ImagingTest, ACutLeavesTheRectanglesImage) {
  const fs::path letter = fs::path(SCANDEMO_DEMO) / "Default" / "00000001.TIF";
  const lumicore::Image original = Decode(letter);
  StoreImage(letter, "TIF", LetterResult());
  const RECT rect{40, 60, 240, 160};
  Play("", [&](CZYXDemoView* view) {
    RECT r = rect;
    view->SendMessage(WM_WYN_IMAGERECT, reinterpret_cast<WPARAM>(&r), 0);
    EXPECT_EQ(view->GetImageWindow(0)->GetView().GetImageWidth(), 200);
  });
  const lumicore::Image part = Decode(Host(ImagePath("TIF")));
  EXPECT_EQ(Differing(part, Part(original, rect)), 0u);
  const IniFile result = Result();
  EXPECT_EQ(Value(result, "Image", "width"), "200");
  EXPECT_EQ(Value(result, "Image", "height"), "100");
}

// The File Import control writes no PCX: a PCX page's rotation and cut are refused with a beep
// before anything changes (the image's bytes, its result file, the mark).
TEST_F(ImagingTest, APcxPageIsNeitherTurnedNorCut) {
  StoreImage(fs::path(LUMICORE_CORPUS) / "pcx_decode" / "rgb24_5x3", "PCX", LetterResult());
  const std::string image = ReadFile(ImagePath("PCX"));
  const std::string result = ReadFile(std::string(kDocument) + "\\00000001.INI");
  std::vector<float> before, after;
  int beeps = 0;
  Play("", [&](CZYXDemoView* view) {
    CWynScan* import = view->GetFileImportControl();
    for (short i = 1; i < 100; ++i) {
      const CString name = import->GetFileFormatName(i);
      if (name.IsEmpty()) break;
      import->SetFileFormat(name);
      EXPECT_STRCASENE(import->GetFileType(), "pcx");
    }
    CWynView& control = view->GetImageWindow(0)->GetView();
    control.SetObjectCommand(3);
    control.SetObjectType(2);
    control.SetObjectLeft(1);
    control.SetObjectTop(0);
    control.SetObjectWidth(2);
    control.SetObjectHeight(3);
    before = Mark(control);
    const int start = afx::sim::Beeps();
    view->SendMessage(WM_WYN_ROTATE, 1, kWindow0);
    RECT r{0, 0, 2, 2};
    view->SendMessage(WM_WYN_IMAGERECT, reinterpret_cast<WPARAM>(&r), 0);
    afx::sim::Pump();
    beeps = afx::sim::Beeps() - start;
    after = Mark(control);
  });
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(ReadFile(ImagePath("PCX")), image);
  EXPECT_EQ(ReadFile(std::string(kDocument) + "\\00000001.INI"), result);
  EXPECT_EQ(before.size(), 4u);
  EXPECT_EQ(after, before);
}

// WM_WYN_MARKPOS: a green rectangle of 2d x 2d around the point, d = [Image] Ver. Res. / 10 (80
// when that is 0 or less), kept d away from the edges; -1 takes it away.
TEST_F(ImagingTest, ABarCodeMarkSurroundsThePoint) {
  struct Case {
    const char* resolution;
    int x, y;
    float left, top, size;
  } cases[] = {
      {.resolution = "100", .x = 100, .y = 200, .left = 90, .top = 190, .size = 20},
      {.resolution = "0", .x = 300, .y = 300, .left = 220, .top = 220, .size = 160},
      {.resolution = "-50", .x = 300, .y = 400, .left = 220, .top = 320, .size = 160},
      {.resolution = "200", .x = 5, .y = 5, .left = 0, .top = 0, .size = 40},
      {.resolution = "200", .x = 555, .y = 715, .left = 560 - 20 - 1 - 20, .top = 720 - 20 - 1 - 20, .size = 40},
  };
  StoreImage(fs::path(SCANDEMO_DEMO) / "Default" / "00000001.TIF", "TIF", "[Image]\r\nName=Letter\r\n");
  const std::string result = std::string(kDocument) + "\\00000001.INI";
  Play("", [&](CZYXDemoView* view) {
    CWynView& control = view->GetImageWindow(0)->GetView();
    EXPECT_EQ(GreenPixels(control.m_hWnd), 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.resolution) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
      // The resolution is read from the result file at each mark.
      WriteSettingString("Image", "Ver. Res.", c.resolution, result.c_str());
      view->SendMessage(WM_WYN_MARKPOS, static_cast<WPARAM>(c.x), c.y);
      EXPECT_EQ(Mark(control), (std::vector<float>{c.left, c.top, c.size, c.size}));
      EXPECT_GT(GreenPixels(control.m_hWnd), 0);
      // A second mark replaces the first.
      view->SendMessage(WM_WYN_MARKPOS, static_cast<WPARAM>(c.x), c.y);
      EXPECT_EQ(control.GetObjectCount(), 1);
    }
    view->SendMessage(WM_WYN_MARKPOS, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(control.GetObjectCount(), 0);
    EXPECT_EQ(GreenPixels(control.m_hWnd), 0);
  });
}

// While the Image Properties dialog of a window is open, its marks go to that window, their size
// from that image's result file; afterwards to window 0 again.
TEST_F(ImagingTest, AMarkGoesToTheWindowWhosePropertiesAreOpen) {
  const fs::path letter = fs::path(SCANDEMO_DEMO) / "Default" / "00000001.TIF";
  StoreImage(letter, "TIF", "[Image]\r\nName=First\r\nVer. Res.=100\r\n");
  fs::copy_file(letter, Host(std::string(kDocument) + "\\00000002.TIF"));
  WriteFile(std::string(kDocument) + "\\00000002.INI", "[Image]\r\nName=Second\r\nVer. Res.=200\r\n");
  std::vector<float> during[2], after[2];
  Play("", [&](CZYXDemoView* view) {
    afx::sim::OnModal([&](HWND dialog) {
      view->SendMessage(WM_WYN_MARKPOS, 100, 200);
      for (int w = 0; w < 2; ++w) during[w] = Mark(view->GetImageWindow(w)->GetView());
      afx::sim::Click(GetDlgItem(dialog, IDCANCEL));
    });
    view->SendMessage(WM_WYN_IMAGEPROPS, 0, kWindow0 + 1);
    view->SendMessage(WM_WYN_MARKPOS, 300, 300);
    for (int w = 0; w < 2; ++w) after[w] = Mark(view->GetImageWindow(w)->GetView());
  });
  EXPECT_EQ(afx::sim::PendingModalActions(), 0u);
  EXPECT_EQ(during[0], std::vector<float>{});
  EXPECT_EQ(during[1], (std::vector<float>{80, 180, 40, 40}));
  EXPECT_EQ(after[0], (std::vector<float>{290, 290, 20, 20}));
  EXPECT_EQ(after[1], (std::vector<float>{80, 180, 40, 40}));
}

// The print tool prints the window's image under the program's title, and Print Setup runs the
// control's setup; without the print control both do nothing and About shows no version for it.
TEST_F(ImagingTest, PrintingWithAndWithoutThePrintControl) {
  struct Case {
    const char* name;
    bool control;
  } cases[] = {{.name = "print control", .control = true}, {.name = "no print control", .control = false}};
  const fs::path letter = fs::path(SCANDEMO_DEMO) / "Default" / "00000001.TIF";
  const fs::path spool = root_.path() / "spool" / "Lumicore";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(spool);
    afx::sim::ClearMessageBoxes();
    StoreImage(letter, "TIF", LetterResult());
    if (!c.control) {
      ASSERT_EQ(com::UnregisterInprocServer(CLSID_LumicorePrnt), S_OK);
    }
    // About: the five versions.
    std::vector<std::string> versions;
    afx::sim::OnModal([&](HWND dialog) {
      for (int id : {IDC_ABOUT_SCAN_VERSION, IDC_ABOUT_VIEW_VERSION, IDC_ABOUT_PRINT_VERSION,
                     IDC_ABOUT_IMGP_VERSION, IDC_ABOUT_FORM_VERSION})
        versions.push_back(afx::sim::Text(dialog, id));
      afx::sim::Click(GetDlgItem(dialog, IDOK));
    });
    Play(Menu(181), [](CZYXDemoView*) {});
    EXPECT_EQ(afx::sim::PendingModalActions(), 0u);
    ASSERT_EQ(versions.size(), 5u);
    for (size_t i = 0; i < versions.size(); ++i) {
      if (i == 2 && !c.control) {
        EXPECT_EQ(versions[i], "");
      } else {
        EXPECT_NE(versions[i].find("Lumicore"), std::string::npos) << i << ": " << versions[i];
      }
    }
    // The creation's failure was reported, once a start.
    const std::vector<std::string> failed(c.control ? 0 : 1, "Scan Demo Error: WynPrnt.Create failed");
    EXPECT_EQ(Messages(), failed);

    // Print Setup, then the print tool on window 0; the calls to the print control from the start.
    WatchedApp app;
    app.started = [](CMainFrame*, CZYXDemoView*) { lumicore::test::ClearCalls(); };
    std::vector<DISPID> setup;
    std::string title;
    Play(Menu(189) + (c.control ? "click 1\n" : ""), [&](CZYXDemoView* view) {
      EXPECT_EQ(view->HasPrintControl(), c.control ? TRUE : FALSE);
      for (const lumicore::RecordedCall& call : lumicore::test::Calls())
        if (call.control == lumicore::kPrnt) setup.push_back(call.dispid);
      CString text;
      text.LoadString(128);
      title = static_cast<LPCSTR>(text);
      view->SendMessage(WM_WYN_PRINTIMAGE, 0, kWindow0);
    }, &app);
    // The setup option, the action and the setup's result.
    EXPECT_EQ(setup, c.control ? (std::vector<DISPID>{3, 2, 16}) : std::vector<DISPID>{});
    if (!c.control) {
      EXPECT_FALSE(fs::exists(spool / "job1.png"));
      continue;
    }
    EXPECT_EQ(Differing(PngPixels(spool / "job1.png"), Decode(letter)), 0u);
    EXPECT_FALSE(title.empty());
    const auto job = utilities::test::ReadIniWithPython(spool / "job1.ini");
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(Value(*job, "Job", "title"), title);
    EXPECT_EQ(Value(*job, "Job", "document"), ImagePath("TIF"));
    EXPECT_FALSE(fs::exists(spool / "job2.png"));
  }
}

// The main window after a scan of three pages in the two-image, twelve-image and property list
// displays, chosen through the menu at the next start.
TEST_F(ImagingTest, PicturesOfTheDisplaysAfterAScan) {
  Script("[Scan]\nPages=3\n[Page1]\nWidth=400\nHeight=500\n[Page2]\nWidth=500\nHeight=400\nDepth=24\n"
         "[Page3]\nWidth=300\nHeight=300\nBarCodes=1\nBarCode1Value=42\nBarCode1X=100\nBarCode1Y=120\n");
  struct Case {
    UINT command;
    const char* picture;
  } cases[] = {{201, "imaging_mode1.png"}, {204, "imaging_mode4.png"}, {207, "imaging_mode7.png"}};
  // The scan's pages hand the thread's messages on: a later line of its script would play while
  // it runs. The displays are chosen at the next start.
  Play(Menu(314), [](CZYXDemoView* view) { EXPECT_EQ(view->GetStore().GetCount(), 3); });
  WatchedApp app;
  int pictures = 0;
  app.handled = [&](CZYXDemoView* view, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND) return;
    for (const Case& c : cases) {
      if (LOWORD(wParam) != c.command) continue;
      SCOPED_TRACE(c.picture);
      ++pictures;
      EXPECT_EQ(view->GetStore().GetCount(), 3);
      CFrameWnd* frame = view->GetParentFrame();
      frame->UpdateWindow();
      afxtest::ExpectPicture(frame->m_hWnd, fs::path(SCANDEMO_PICTURES) / c.picture, c.picture);
    }
  };
  Play(Menu(201) + Menu(204) + Menu(207), [](CZYXDemoView*) {}, &app);
  EXPECT_EQ(pictures, 3);
}

}  // namespace
