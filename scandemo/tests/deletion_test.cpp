// Deleting files, folders and trees: read-only entries go, failures ask Retry or Cancel, the
// remover's own file stays, and links are removed without touching what they point to.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "WynLng.h"
#include "scandemo_fixture.h"

namespace scandemo::test {
namespace {

namespace fs = std::filesystem;

class Deletion : public ScanDemoTest {
 protected:
  void SetUp() override {
    ScanDemoTest::SetUp();
    ASSERT_TRUE(lng_.Create(owner_, "English", 0x10000));
  }
  CWynLng lng_;
};

TEST_F(Deletion, MissingEntriesAreReportedOnlyWhenAsked) {
  struct Case {
    const char* name;
    bool folder, report, silent;
    BOOL result;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"file, reported", false, true, false, FALSE, {"Orvit Scan Demo: File not found\r\nC:\\none.tif"}},
      {"file, not reported", false, false, false, TRUE, {}},
      {"folder, reported", true, true, false, FALSE, {"Orvit Scan Demo: Folder not found\r\nC:\\none.tif"}},
      {"folder, silent", true, true, true, TRUE, {}},
      {"folder, not reported", true, false, false, TRUE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    afx::sim::ClearMessageBoxes();
    const BOOL result = c.folder ? lng_.RemoveFolder(owner_, "C:\\none.tif", c.report, c.silent)
                                 : lng_.DeleteFile(owner_, "C:\\none.tif", c.report);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Messages(), c.messages);
  }
}

TEST_F(Deletion, ATreeGoesWithItsReadOnlyEntriesButKeepsTheRemover) {
  WriteFile("C:\\Demo\\ZYXDemo.exe", "x");
  WriteFile("C:\\Demo\\DORPEL.EXE", "remover");
  WriteFile("C:\\Demo\\Images\\Default\\00000001.tif", "x");
  WriteFile("C:\\Demo\\Images\\Default\\00000001.INI", "x");
  WriteFile("C:\\Demo\\Help\\ZYXDemo.chm", "x");
  for (const char* path : {"C:\\Demo\\ZYXDemo.exe", "C:\\Demo\\Images\\Default\\00000001.tif", "C:\\Demo\\Help"})
    ASSERT_TRUE(SetFileAttributesA(path, FILE_ATTRIBUTE_READONLY));
  // Files only: the folders stay.
  EXPECT_TRUE(lng_.DeleteFolderTree(owner_, "C:\\Demo", TRUE, FALSE));
  EXPECT_FALSE(fs::exists(Host("C:\\Demo\\ZYXDemo.exe")));
  EXPECT_TRUE(fs::exists(Host("C:\\Demo\\Images\\Default")));
  EXPECT_FALSE(fs::exists(Host("C:\\Demo\\Images\\Default\\00000001.tif")));
  // Everything but the remover, which keeps its folder: removing that folder fails.
  afx::sim::AnswerMessageBox(IDCANCEL);
  EXPECT_FALSE(lng_.DeleteFolderTree(owner_, "C:\\Demo", TRUE, TRUE));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Orvit Scan Demo: Cannot delete folder\r\nC:\\Demo\r\nError 145"}));
  EXPECT_FALSE(fs::exists(Host("C:\\Demo\\Images")));
  EXPECT_FALSE(fs::exists(Host("C:\\Demo\\Help")));
  EXPECT_EQ(ReadFile("C:\\Demo\\DORPEL.EXE"), "remover");
}

TEST_F(Deletion, AnEntryThatCannotGoAsksRetryOrCancelAndStopsTheWalk) {
  WriteFile("C:\\Tree\\A\\Dorpel.exe", "remover");
  WriteFile("C:\\Tree\\B\\file.txt", "x");
  afx::sim::AnswerMessageBox(IDRETRY);
  afx::sim::AnswerMessageBox(IDCANCEL);
  EXPECT_FALSE(lng_.DeleteFolderTree(owner_, "C:\\Tree", TRUE, TRUE));
  const std::string question = "Orvit Scan Demo: Cannot delete folder\r\nC:\\Tree\\A\r\nError 145";
  EXPECT_EQ(Messages(), (std::vector<std::string>{question, question}));
  EXPECT_EQ(afx::sim::MessageBoxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_RETRYCANCEL));
  EXPECT_TRUE(fs::exists(Host("C:\\Tree\\B\\file.txt")));
  // Silent removal gives up at once.
  afx::sim::ClearMessageBoxes();
  EXPECT_FALSE(lng_.RemoveFolder(owner_, "C:\\Tree\\A", FALSE, TRUE));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Deletion, ALinkIsRemovedAndWhatItPointsToStays) {
  WriteFile("C:\\Outside\\keep.txt", "keep");
  WriteFile("C:\\Outside\\locked.txt", "locked");
  ASSERT_TRUE(SetFileAttributesA("C:\\Outside\\locked.txt", FILE_ATTRIBUTE_READONLY));
  WriteFile("C:\\Tree\\own.txt", "x");
  fs::create_symlink(Host("C:\\Outside"), Host("C:\\Tree") / "folderlink");
  fs::create_symlink(Host("C:\\Outside\\locked.txt"), Host("C:\\Tree") / "filelink");
  fs::create_symlink(Host("C:\\Gone"), Host("C:\\Tree") / "dangling");
  EXPECT_TRUE(lng_.DeleteFolderTree(owner_, "C:\\Tree", TRUE, TRUE));
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(fs::exists(fs::symlink_status(Host("C:\\Tree"))));
  EXPECT_EQ(ReadFile("C:\\Outside\\keep.txt"), "keep");
  EXPECT_EQ(ReadFile("C:\\Outside\\locked.txt"), "locked");
  EXPECT_NE(GetFileAttributesA("C:\\Outside\\locked.txt") & FILE_ATTRIBUTE_READONLY, 0u);
  // A tree that is itself a link is not walked: only the link goes, and only with the folder.
  fs::create_symlink(Host("C:\\Outside"), Host("C:\\") / "Linked");
  EXPECT_TRUE(lng_.DeleteFolderTree(owner_, "C:\\Linked", TRUE, FALSE));
  EXPECT_TRUE(fs::is_symlink(Host("C:\\Linked")));
  EXPECT_TRUE(lng_.DeleteFolderTree(owner_, "C:\\Linked", TRUE, TRUE));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Host("C:\\Linked"))));
  EXPECT_EQ(ReadFile("C:\\Outside\\keep.txt"), "keep");
  EXPECT_EQ(ReadFile("C:\\Outside\\locked.txt"), "locked");
}

}  // namespace
}  // namespace scandemo::test
