// The program's resources. The pictures are drawn here with the GDI once, when the resources are
// first asked for: the two bitmap buttons in their four states, the labels under them, the hand
// cursor of the buttons and the program's icon.
#include "scsiinstall/resources.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "afx/windows.h"

namespace {

constexpr int kButtonWidth = 104;
constexpr int kButtonHeight = 88;
constexpr int kLabelWidth = 104;
constexpr int kLabelHeight = 20;
// The colour of the labels' pixels that let the background through.
constexpr COLORREF kLabelKey = RGB(255, 0, 255);

struct Picture {
  std::vector<COLORREF> pixels;
  afx::BitmapResource bitmap;
  afx::IconResource icon;
};

// A picture drawn by the function into a bitmap of the size, kept as its pixels.
std::unique_ptr<Picture> Draw(int width, int height, const std::function<void(HDC)>& paint) {
  auto p = std::make_unique<Picture>();
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(dc, bitmap);
  paint(dc);
  SelectObject(dc, old);
  int w = 0, h = 0;
  afx::ReadBitmapPixels(bitmap, &w, &h, &p->pixels);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  p->bitmap = afx::BitmapResource{nullptr, 0, w, h, p->pixels.data()};
  p->icon = afx::IconResource{&p->bitmap, CLR_NONE};
  return p;
}

void FillBox(HDC dc, int l, int t, int r, int b, COLORREF colour) {
  RECT box{l, t, r, b};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &box, brush);
  DeleteObject(brush);
}

void Frame(HDC dc, int l, int t, int r, int b, COLORREF fill, COLORREF line, int width) {
  HPEN pen = CreatePen(PS_SOLID, width, line);
  HBRUSH brush = CreateSolidBrush(fill);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  RoundRect(dc, l, t, r, b, 12, 12);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

void Text(HDC dc, const char* text, RECT box, COLORREF colour, int height, int weight) {
  HFONT font = CreateFontA(-height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  DrawTextA(dc, text, -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
  DeleteObject(font);
}

enum class State { Up, Down, Focus, Disabled };

// An adapter card with its gold contacts and its chips.
void CardSymbol(HDC dc, int x, int y, bool grey) {
  FillBox(dc, x, y, x + 48, y + 28, grey ? RGB(170, 170, 170) : RGB(30, 120, 60));
  for (int i = 0; i < 8; ++i) FillBox(dc, x + 4 + i * 5, y + 28, x + 7 + i * 5, y + 34, grey ? RGB(150, 150, 150) : RGB(220, 180, 40));
  FillBox(dc, x + 6, y + 6, x + 22, y + 20, grey ? RGB(120, 120, 120) : RGB(30, 30, 30));
  FillBox(dc, x + 28, y + 8, x + 42, y + 16, grey ? RGB(120, 120, 120) : RGB(30, 30, 30));
}

// A wrench over a disk: the utility.
void UtilitySymbol(HDC dc, int x, int y, bool grey) {
  HBRUSH disk = CreateSolidBrush(grey ? RGB(170, 170, 170) : RGB(60, 90, 170));
  HGDIOBJ old = SelectObject(dc, disk);
  Ellipse(dc, x + 6, y, x + 42, y + 34);
  SelectObject(dc, old);
  DeleteObject(disk);
  FillBox(dc, x + 21, y + 14, x + 27, y + 20, grey ? RGB(220, 220, 220) : RGB(240, 240, 240));
  POINT wrench[] = {{x + 30, y + 30}, {x + 46, y + 14}, {x + 50, y + 18}, {x + 34, y + 34}};
  HBRUSH metal = CreateSolidBrush(grey ? RGB(120, 120, 120) : RGB(200, 60, 40));
  old = SelectObject(dc, metal);
  Polygon(dc, wrench, 4);
  SelectObject(dc, old);
  DeleteObject(metal);
}

std::unique_ptr<Picture> ButtonPicture(const char* caption, bool card, State state) {
  return Draw(kButtonWidth, kButtonHeight, [=](HDC dc) {
    const bool grey = state == State::Disabled;
    const int shift = state == State::Down ? 2 : 0;
    FillBox(dc, 0, 0, kButtonWidth, kButtonHeight, GetSysColor(COLOR_3DFACE));
    COLORREF body = grey ? RGB(224, 224, 224) : state == State::Down ? RGB(176, 196, 224) : RGB(214, 228, 244);
    COLORREF line = grey ? RGB(160, 160, 160) : state == State::Focus ? RGB(232, 140, 20) : RGB(40, 70, 120);
    Frame(dc, 1 + shift, 1 + shift, kButtonWidth - 1 + shift - 2, kButtonHeight - 1 + shift - 2, body, line,
          state == State::Focus ? 3 : 1);
    if (card) CardSymbol(dc, 26 + shift, 12 + shift, grey);
    else UtilitySymbol(dc, 26 + shift, 12 + shift, grey);
    Text(dc, caption, RECT{shift, 52 + shift, kButtonWidth - 2 + shift, 80 + shift},
         grey ? RGB(140, 140, 140) : RGB(20, 40, 90), 16, FW_BOLD);
  });
}

std::unique_ptr<Picture> LabelPicture(const char* text, bool focus) {
  return Draw(kLabelWidth, kLabelHeight, [=](HDC dc) {
    FillBox(dc, 0, 0, kLabelWidth, kLabelHeight, kLabelKey);
    Frame(dc, 2, 1, kLabelWidth - 2, kLabelHeight - 1, focus ? RGB(232, 140, 20) : RGB(255, 255, 255),
          focus ? RGB(180, 100, 10) : RGB(150, 160, 180), 1);
    Text(dc, text, RECT{2, 1, kLabelWidth - 2, kLabelHeight - 1}, focus ? RGB(255, 255, 255) : RGB(20, 40, 90), 12,
         FW_NORMAL);
  });
}

// The hand of the buttons: a pointing finger, its surroundings transparent.
std::unique_ptr<Picture> HandPicture() {
  auto p = Draw(32, 32, [](HDC dc) {
    FillBox(dc, 0, 0, 32, 32, RGB(0, 128, 128));
    FillBox(dc, 10, 2, 15, 16, RGB(0, 0, 0));
    FillBox(dc, 11, 3, 14, 16, RGB(255, 255, 255));
    FillBox(dc, 7, 14, 25, 28, RGB(0, 0, 0));
    FillBox(dc, 8, 15, 24, 27, RGB(255, 255, 255));
  });
  p->icon.transparent = RGB(0, 128, 128);
  return p;
}

std::unique_ptr<Picture> IconPicture() {
  return Draw(32, 32, [](HDC dc) {
    FillBox(dc, 0, 0, 32, 32, RGB(214, 228, 244));
    CardSymbol(dc, 0, 0, false);
  });
}

}  // namespace

namespace {

const afx::DialogTemplate& InstallTemplate() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | DS_CENTER,
      .cx = 216,
      .cy = 206,
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Static", u"Instructions", IDC_INSTRUCTION, SS_OWNERDRAW, 12, 10, 192, 52},
          {u"Button", u"DRIVERS", IDC_DRIVERS, BS_OWNERDRAW | WS_TABSTOP, 24, 70, 70, 54},
          {u"Static", u"", IDC_DRIVERS_LABEL, SS_OWNERDRAW, 24, 130, 70, 13, 0, true},
          {u"Button", u"DELVIX", IDC_DELVIX, BS_OWNERDRAW | WS_TABSTOP, 122, 70, 70, 54},
          {u"Static", u"", IDC_DELVIX_LABEL, SS_OWNERDRAW, 122, 130, 70, 13, 0, true},
          {u"msctls_progress32", u"", IDC_PROGRESS, 0, 12, 152, 192, 10, 0, true},
          {u"Static", u"0%", IDC_PERCENT, SS_CENTER, 12, 164, 192, 8, 0, true},
          {u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 154, 184, 50, 14},
      }};
  return t;
}

const afx::DialogTemplate& RebootTemplate() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | DS_CENTER,
      .cx = 240,
      .cy = 118,
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Static", u"", IDC_REBOOT_TEXT, SS_LEFT, 10, 10, 220, 42},
          {u"Button", u"", IDC_SHUTDOWN_NOW, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 16, 58, 214, 12},
          {u"Button", u"", IDC_SHUTDOWN_LATER, BS_AUTORADIOBUTTON, 16, 74, 214, 12},
          {u"Button", u"", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 180, 96, 50, 14},
      }};
  return t;
}

struct Resources {
  std::vector<std::unique_ptr<Picture>> pictures;
  std::vector<std::string> names;  // of the named bitmaps, made whole before any is handed out
  win32::ModuleResources table;

  void Add(uintptr_t type, uintptr_t id, const char* name, std::unique_ptr<Picture> p) {
    const void* data = type == RT_BITMAP ? static_cast<const void*>(&p->bitmap) : static_cast<const void*>(&p->icon);
    size_t size = type == RT_BITMAP ? sizeof(afx::BitmapResource) : sizeof(afx::IconResource);
    table.entries.push_back({type, id, data, size, name});
    pictures.push_back(std::move(p));
  }

  Resources() {
    table.strings = {
        {4, u"This setup program is for Windows 9x (including Me) and 2000 only. \n(Win 95 requires IE4.01 or later)\n"
            u"For other operating systems, please refer to the documentation included with your Orvit SCSI Adapter for "
            u"further instructions."},
        {6, u"Cancel"},
        {7, u"You need to restart your computer now in order to insert the SCSI host adapter into your computer. The new "
            u"adapter will be detected upon reboot. Save all your work first if you choose to shut down now."},
        {8, u"Yes, I want to shut down my computer now."},
        {9, u"No, I will shut down my computer later."},
        {10, u"This setup program will install the %1 SCSI host adapter drivers. \n\nClick the setup button below to "
             u"install the drivers."},
        {15, u"Finish"},
        {16, u"You must have administrative privileges in order to install drivers onto this system."},
    };
    table.entries.push_back({RT_DIALOG, IDD_INSTALL, &InstallTemplate(), sizeof(afx::DialogTemplate)});
    table.entries.push_back({RT_DIALOG, IDD_REBOOT, &RebootTemplate(), sizeof(afx::DialogTemplate)});
    const State states[] = {State::Up, State::Down, State::Focus, State::Disabled};
    const char* suffixes[] = {"U", "D", "F", "X"};
    for (int i = 0; i < 4; ++i) {
      names.push_back(std::string("DRIVERS") + suffixes[i]);
      names.push_back(std::string("DELVIX") + suffixes[i]);
    }
    for (int i = 0; i < 4; ++i) {
      Add(RT_BITMAP, 0, names[static_cast<size_t>(2 * i)].c_str(), ButtonPicture("Drivers", true, states[i]));
      Add(RT_BITMAP, 0, names[static_cast<size_t>(2 * i + 1)].c_str(), ButtonPicture("Delvix", false, states[i]));
    }
    Add(RT_BITMAP, IDB_DRIVERS_LABEL_FOCUS, nullptr, LabelPicture("Install drivers", true));
    Add(RT_BITMAP, IDB_DRIVERS_LABEL, nullptr, LabelPicture("Install drivers", false));
    Add(RT_BITMAP, IDB_DELVIX_LABEL_FOCUS, nullptr, LabelPicture("SCSI utility", true));
    Add(RT_BITMAP, IDB_DELVIX_LABEL, nullptr, LabelPicture("SCSI utility", false));
    Add(RT_CURSOR, IDC_BUTTON_HAND, nullptr, HandPicture());
    Add(RT_ICON, IDI_INSTALL, nullptr, IconPicture());
  }
};

}  // namespace

const win32::ModuleResources& ScsiInstallResources() {
  static Resources* r = new Resources;
  return r->table;
}
