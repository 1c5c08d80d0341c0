// The flash tool on a live X display: a person clicks the scanner, Select Scanner, Browse (the
// script answers the file dialog) and Flash Firmware, and watches the progress bar fill on the
// screen while the flash runs on its worker.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TobrelCtrlEx.h"
#include "afx/render.h"
#include "afx/windows.h"
#include "afxtest/xserver.h"
#include "brimloDlg.h"
#include "testsupport/tools.h"
#include "win32/registry.h"
#include "win32/root.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pelmo::test::ShellQuote;

// The pixels of the bar's rectangle in the screenshot that differ from those of the empty bar.
int Filled(const fs::path& shot, const fs::path& empty, const afxtest::Place& bar) {
  HBITMAP a = afx::LoadPng(shot.string()), b = afx::LoadPng(empty.string());
  int n = -1;
  if (a != nullptr && b != nullptr) {
    HDC da = CreateCompatibleDC(nullptr), db = CreateCompatibleDC(nullptr);
    HGDIOBJ oa = SelectObject(da, a), ob = SelectObject(db, b);
    n = 0;
    for (int y = bar.y; y < bar.y + bar.height; ++y)
      for (int x = bar.x; x < bar.x + bar.width; ++x) n += GetPixel(da, x, y) != GetPixel(db, x, y) ? 1 : 0;
    SelectObject(da, oa);
    SelectObject(db, ob);
    DeleteDC(da);
    DeleteDC(db);
  }
  if (a != nullptr) DeleteObject(a);
  if (b != nullptr) DeleteObject(b);
  return n;
}

class LiveBrimlo : public afxtest::LiveTest {};

TEST_F(LiveBrimlo, AFlashStartedByClicksShowsItsProgressMoving) {
  win32::ScopedSystemRoot root;
  const std::string rootArg = "PELMO_SYSTEM_ROOT=" + ShellQuote(root.path().string()) + " ";
  ASSERT_EQ(pelmo::test::RunCommand(rootArg + DEVSETUP_PATH + " >/dev/null").status, 0);
  const fs::path firmware = root.path() / "drives" / "c" / "fw" / "new.qxn";
  fs::create_directories(firmware.parent_path());
  ASSERT_EQ(pelmo::test::RunCommand(std::string(MKQXN_PATH) + " 0 3.20.0301 " + ShellQuote(firmware.string()) +
                                    " --size 700000 >/dev/null")
                .status,
            0);
  // A slow scanner: the download waits after each of its 22 blocks.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kTobrelFaultKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD pause = 150;
  RegSetValueExW(key, u"BlockDelay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&pause), sizeof pause);
  RegCloseKey(key);

  const fs::path layout = root.path() / "layout.txt";
  std::ofstream(root.path() / "script.txt") << "file C:\\fw\\new.qxn\nlayout " << layout.string() << "\nwait 60000\n";
  afxtest::Program program("exec env " + x_.Environment() + rootArg + "PELMO_UI_SCRIPT=" +
                               ShellQuote((root.path() / "script.txt").string()) + " " + BRIMLO_PATH,
                           root.path() / "output.txt");
  const unsigned long window = x_.WaitForWindow("Orvit brimlo", 20s);
  ASSERT_NE(window, 0u) << program.Output();
  ASSERT_TRUE(afxtest::WaitUntil(10s, [&] { return fs::exists(layout); })) << program.Output();
  const auto places = afxtest::ReadLayout(layout);
  for (int id : {IDC_SCANNER_LIST, IDC_SELECT_SCANNER, IDC_BROWSE, IDC_FLASH_FIRMWARE, IDC_PROGRESS})
    ASSERT_TRUE(places.count(id)) << "no control " << id;
  auto click = [&](int id) { x_.Click(window, places.at(id).CentreX(), places.at(id).CentreY()); };

  const fs::path empty = root.path() / "empty.png";
  ASSERT_TRUE(x_.Screenshot(window, empty));
  // The first scanner of the list: its first line.
  const afxtest::Place& list = places.at(IDC_SCANNER_LIST);
  x_.Click(window, list.x + 20, list.y + 8);
  click(IDC_SELECT_SCANNER);
  click(IDC_BROWSE);
  click(IDC_FLASH_FIRMWARE);

  // Screenshots while the flash runs, until the bar was seen at two different fillings short of
  // full, or the flash ended.
  const afxtest::Place& bar = places.at(IDC_PROGRESS);
  std::vector<int> seen;
  afxtest::WaitUntil(30s, [&] {
    const fs::path shot = root.path() / ("shot" + std::to_string(seen.size()) + ".png");
    if (!x_.Screenshot(window, shot)) return false;
    const int filled = Filled(shot, empty, bar);
    if (filled > 0 && (seen.empty() || filled != seen.back())) seen.push_back(filled);
    return seen.size() >= 3 || program.Output().find("message: Flash Complete") != std::string::npos;
  });
  ASSERT_GE(seen.size(), 2u) << program.Output();
  EXPECT_LT(seen[0], seen[1]) << "the bar fills as the flash goes on";

  EXPECT_TRUE(afxtest::WaitUntil(30s, [&] {
    return program.Output().find(
               "message: Flash Complete: Flash completed OK.  Please turn scanner power off and then on.") !=
           std::string::npos;
  })) << program.Output();
  ASSERT_TRUE(x_.Close(window));
  EXPECT_EQ(program.Wait(20s), 0) << program.Output();
}

}  // namespace
