#include "AboutDlg.h"

#include <cstdint>

#include "BitmapFile.h"
#include "Pelmo4700DataSource.h"
#include "SettingsDlg.h"
#include "afx/wingdi.h"

namespace {

constexpr int kModelId = 1015;
constexpr int kVersionId = 1017;
constexpr int kPictureWidth = 236;
constexpr int kPictureHeight = 182;

// The picture: a blue-grey backdrop fading downwards, a sheet of paper (with lines of text)
// going into a scanner's feeder, and the scanner's dark body with its green lamp.
std::vector<BYTE> DrawPicture() {
  return MakeBitmapFile(kPictureWidth, kPictureHeight, [](int x, int y) -> std::uint32_t {
    auto rgb = [](int r, int g, int b) { return static_cast<std::uint32_t>(r << 16 | g << 8 | b); };
    // The scanner's body and its lamp.
    if (y >= 140 && y < 148 && x >= 180 && x < 194) return rgb(60, 220, 90);
    if (y >= 100 && y < 106 && x >= 40 && x < 196) return rgb(30, 32, 38);
    if (y >= 100 && y < 160 && x >= 30 && x < 206) return rgb(50, 55, 65);
    // The sheet, slanted towards the feeder.
    const int slant = (y - 20) / 3;
    if (y >= 20 && y < 110 && x >= 70 + slant && x < 160 + slant) {
      const bool line = y >= 32 && y < 100 && (y - 32) % 8 < 2 && x >= 80 + slant && x < 150 + slant;
      return line ? rgb(90, 90, 110) : rgb(250, 250, 245);
    }
    const int shade = 200 - y / 3;
    return rgb(shade - 40, shade - 10, shade + 40);
  });
}

}  // namespace

const afx::DialogTemplate& CAboutDlg::Template() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK,
      .cx = 165,
      .cy = 188,
      .caption = u"About",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Static", u"PELMO Plexaris TWAIN Driver", -1, SS_LEFT, 7, 7, 151, 9},
          {u"Static", u"Version:", -1, SS_LEFT, 7, 19, 50, 9},
          {u"Static", u"-", kVersionId, SS_LEFT, 60, 19, 98, 9},
          {u"Static", u"Model Name:", -1, SS_LEFT, 7, 30, 50, 9},
          {u"Static", u"-", kModelId, SS_LEFT, 60, 30, 98, 9},
          {u"Static", u"#143", -1, SS_BITMAP, 5, 44, 155, 118},
          {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 108, 167, 50, 14},
      }};
  return t;
}

win32::ResourceEntry AboutPictureResource() {
  static const std::vector<BYTE> bmp = DrawPicture();
  static const afx::BitmapResource resource{bmp.data(), bmp.size()};
  return {RT_BITMAP, CAboutDlg::IDB_PICTURE, &resource, sizeof resource};
}

CAboutDlg::CAboutDlg(CSettingsDlg* settings) : CDialog(IDD, settings), m_pSettingsDlg(settings) {
  const CPelmo4700DataSource* source = settings->m_pDataSource;
  m_Version = source->GetVersionText().c_str();
  m_Model = source->GetCapsStrings().text[1].c_str();
}

void CAboutDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kModelId, m_Model);
  DDX_Text(dx, kVersionId, m_Version);
}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  EnableDialogTexture(m_hWnd);
  return TRUE;
}
