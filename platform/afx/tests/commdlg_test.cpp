// The common dialogs and the folder browser, answered by script.
#include <cstring>
#include <filesystem>

#include "afx/commdlg.h"
#include "afx/shlobj.h"
#include "com/combase.h"
#include "afxtest/fixture.h"
#include "win32/files.h"
#include "win32/root.h"

namespace afxtest {
namespace {

using CommonDialogs = UiTest;

void MakeFolder(const char* path) { std::filesystem::create_directories(win32::MapPath(path)); }

void Touch(const char* path) {
  HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
}

OPENFILENAMEA Dialog(char* buffer, DWORD size, DWORD flags) {
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = "Profiles (*.prf)\0*.prf\0All files\0*.*\0";
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = size;
  ofn.lpstrDefExt = "prf";
  ofn.lpstrTitle = "Specify file name";
  ofn.Flags = flags;
  return ofn;
}

TEST_F(CommonDialogs, OpenTakesTheScriptedFileAndChecksThatItExists) {
  MakeFolder("C:\\Profiles");
  Touch("C:\\Profiles\\office.prf");
  char buffer[260] = {};
  OPENFILENAMEA ofn = Dialog(buffer, sizeof buffer, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
  afx::sim::AnswerFileDialog({"C:\\Profiles\\missing"});  // refused: not there (".prf" is added)
  afx::sim::AnswerFileDialog({"C:\\Profiles\\office"});
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_STREQ(buffer, "C:\\Profiles\\office.prf");
  EXPECT_EQ(ofn.nFileOffset, 12);
  EXPECT_EQ(ofn.nFileExtension, 19);
  ASSERT_EQ(afx::sim::MessageBoxes().size(), 1u);
  EXPECT_NE(afx::sim::MessageBoxes()[0].text.find("File not found"), std::string::npos);
  ASSERT_EQ(afx::sim::CommonDialogs().size(), 2u);
  EXPECT_EQ(afx::sim::CommonDialogs()[0].kind, "open");
  EXPECT_EQ(afx::sim::CommonDialogs()[0].title, "Specify file name");
  EXPECT_EQ(afx::sim::CommonDialogs()[0].filter, "Profiles (*.prf)|*.prf|All files|*.*");

  afx::sim::CancelCommonDialog();
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  afx::sim::FailCommonDialog(CDERR_INITIALIZATION);
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
  ofn.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

TEST_F(CommonDialogs, MultipleSelectionsListTheFolderThenTheNames) {
  MakeFolder("C:\\Images");
  Touch("C:\\Images\\a.tif");
  Touch("C:\\Images\\b.jpg");
  std::vector<char> buffer(100000, 0);
  OPENFILENAMEA ofn = Dialog(buffer.data(), static_cast<DWORD>(buffer.size()),
                             OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST);
  ofn.lpstrDefExt = nullptr;
  afx::sim::AnswerFileDialog({"C:\\Images\\a.tif", "C:\\Images\\b.jpg"});
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  const char* p = buffer.data();
  EXPECT_STREQ(p, "C:\\Images");
  p += std::strlen(p) + 1;
  EXPECT_STREQ(p, "a.tif");
  p += std::strlen(p) + 1;
  EXPECT_STREQ(p, "b.jpg");
  p += std::strlen(p) + 1;
  EXPECT_EQ(*p, 0);

  // Too small a buffer: the error, and the size needed in its first two bytes.
  char small[8];
  ofn.lpstrFile = small;
  ofn.nMaxFile = sizeof small;
  afx::sim::AnswerFileDialog({"C:\\Images\\a.tif"});
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
}

TEST_F(CommonDialogs, SavingOverAFileAsksFirst) {
  MakeFolder("C:\\Out");
  Touch("C:\\Out\\scan.prf");
  char buffer[260] = {};
  OPENFILENAMEA ofn = Dialog(buffer, sizeof buffer, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
  afx::sim::AnswerFileDialog({"C:\\Out\\scan.prf"});
  afx::sim::AnswerMessageBox(IDNO);
  afx::sim::AnswerFileDialog({"C:\\Out\\other"});
  ASSERT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_STREQ(buffer, "C:\\Out\\other.prf");
  ASSERT_EQ(afx::sim::MessageBoxes().size(), 1u);
  EXPECT_NE(afx::sim::MessageBoxes()[0].text.find("already exists"), std::string::npos);
  EXPECT_EQ(afx::sim::MessageBoxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
  afx::sim::AnswerFileDialog({"C:\\NoSuchFolder\\x.prf"});
  afx::sim::CancelCommonDialog();
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(afx::sim::CommonDialogs().back().kind, "save");
}

TEST_F(CommonDialogs, FontsAndFolders) {
  LOGFONTA font{};
  font.lfHeight = -11;
  std::strcpy(font.lfFaceName, "MS Shell Dlg");
  CHOOSEFONTA cf{};
  cf.lStructSize = 60;  // as written for 32-bit Windows
  cf.lpLogFont = &font;
  cf.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS;
  LOGFONTA chosen{};
  chosen.lfHeight = -16;
  chosen.lfWeight = FW_BOLD;
  std::strcpy(chosen.lfFaceName, "Arial");
  afx::sim::AnswerFontDialog(chosen);
  ASSERT_TRUE(ChooseFontA(&cf));
  EXPECT_STREQ(font.lfFaceName, "Arial");
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  EXPECT_EQ(cf.iPointSize, 120);
  EXPECT_EQ(afx::sim::CommonDialogs().back().initialFile, "MS Shell Dlg");
  cf.lStructSize = 20;
  EXPECT_FALSE(ChooseFontA(&cf));

  char name[MAX_PATH] = {};
  BROWSEINFOA bi{};
  bi.pszDisplayName = name;
  bi.lpszTitle = "Select a folder in which to save the document.";
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  bi.lpfn = [](HWND hwnd, UINT message, LPARAM, LPARAM) -> int {
    if (message == BFFM_INITIALIZED) SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>("C:\\Start"));
    return 0;
  };
  afx::sim::AnswerFolderDialog("C:\\Documents\\Scans");
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&bi);
  ASSERT_NE(pidl, nullptr);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(pidl, path));
  EXPECT_STREQ(path, "C:\\Documents\\Scans");
  EXPECT_STREQ(name, "Scans");
  CoTaskMemFree(pidl);
  EXPECT_EQ(afx::sim::CommonDialogs().back().initialDir, "C:\\Start");
  afx::sim::CancelCommonDialog();
  EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr);
  EXPECT_FALSE(SHGetPathFromIDListA(nullptr, path));
}

}  // namespace
}  // namespace afxtest
