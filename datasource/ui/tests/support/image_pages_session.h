// What the tests of the image, auto colour and background pages share: capabilities set and read
// as an application does through DS_Entry, the settings dialog's pages found by a control they
// hold, and the window records that the emulated scanner received.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_page_support.h"
#include "settings_support.h"

namespace quenta_ui_test {

class ImagePagesSession : public SettingsSession {
 protected:
  // One value of an integer item type, or a float for TWTY_FIX32.
  TW_UINT16 SetOne(TW_UINT16 cap, TW_UINT16 itemType, float value);
  TW_UINT16 SetRange(TW_UINT16 cap, TW_UINT16 itemType, float minimum, float maximum, float step, float current);
  // The current value (MSG_GETCURRENT) as a float; NaN when the source refused.
  float Current(TW_UINT16 cap);
  // The range of MSG_GET: minimum, maximum, current.
  std::array<float, 3> Range(TW_UINT16 cap);
  // The camera side (1 top, 2 bottom) that the per-side capabilities of the application reach.
  void SelectCameraSide(TW_UINT16 side);

  // Tree item data of a scan window's item of kind `kind` (5 frame settings, 6 image settings,
  // 7 auto colour detection, 10 background saturation).
  static DWORD WindowItem(bool back, int number, int kind) {
    return (back ? 0x80000000u : 0u) | (2u << 24) | (static_cast<DWORD>(kind) << 20) | static_cast<DWORD>(number);
  }
  static constexpr int kFrameSettings = 5, kImageSettings = 6, kAutoColour = 7, kBackground = 10;
  // The settings tree's item of this item data, or null; its state image.
  HTREEITEM TreeItem(DWORD data);
  int StateImage(DWORD data);
  // Selects the item as a user does, with a click on its label, or clicks its check box (its
  // parents opened first).
  void Select(DWORD data);
  void ClickBox(DWORD data);
  // The settings dialog's page that holds a control of this id, the shown one first (several
  // pages use the same ids); null when none does.
  HWND Page(int controlId);
  HWND Control(int controlId) { return GetDlgItem(Page(controlId), controlId); }
  // Scan from the dialog's Scan button and take the first image as a file of `format` in the
  // root's folder; the path, empty when the scan did not start or the transfer failed. The
  // rest of the job is dropped.
  std::string ScanToFile(TW_UINT16 format, const char* name);
  // The custom data of the source: the whole configuration.
  std::vector<std::uint8_t> CustomData();
  // The window records of the last SET WINDOW command the scanner received, and the one of a
  // window id (empty when it was not sent).
  std::vector<std::vector<std::uint8_t>> LastWindowRecords();
  std::vector<std::uint8_t> LastWindowRecord(std::uint8_t id);
  // The trace lines written since the trace was last marked.
  void MarkTrace();
  std::string TraceSinceMark();

 private:
  void Click(DWORD data, bool box);
  size_t traceMark_ = 0;
};

}  // namespace quenta_ui_test
