// The image store and other folders: files imported through the file dialog, the demonstration
// images appended from "Images\Default", and the document saved to a folder the user picks. Only
// what was copied is counted, and FALSE means only that the store was full.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image_store_fixture.h"

namespace scandemo::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScans = "C:\\Scans";
constexpr const char* kDefault = "C:\\Orvit\\ZYX Demo\\Images\\Default";
constexpr const char* kSaved = "C:\\Saved";

class StoreFiles : public ImageStoreTest {
 protected:
  void SetUp() override {
    ImageStoreTest::SetUp();
    ASSERT_EQ(store_.OpenDocument(owner_, 0), 0);
  }
  // Fills the store with images that have no files (as scans the control has not written yet).
  void Fill(int count) {
    char path[MAX_PATH];
    while (store_.GetCount() < count) ASSERT_TRUE(store_.AppendImage(path, "TIF"));
  }
  static std::string Extensions(CImageStore& store) {
    std::string out;
    for (int i = 0; i < store.GetCount(); ++i) {
      char extension[4];
      out += (out.empty() ? "" : " ") + std::string(store.GetExtension(i, extension) ? extension : "?");
    }
    return out;
  }
  // The demonstration images as the README has them copied.
  static void CopyDemonstrationImages() {
    fs::create_directories(Host(kDefault));
    fs::copy(fs::path(SCANDEMO_DEMO) / "Default", Host(kDefault),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  static std::string Demo(const char* name) {
    std::ifstream in(fs::path(SCANDEMO_DEMO) / "Default" / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(StoreFiles, OneImportedFileKeepsItsExtensionAndGivesItsNameToTheResultFile) {
  WriteFile(std::string(kScans) + "\\page.jpg", "image page");
  afx::sim::AnswerFileDialog({std::string(kScans) + "\\page.jpg"});
  EXPECT_TRUE(store_.ImportFiles(owner_));
  ASSERT_EQ(afx::sim::CommonDialogs().size(), 1u);
  const auto& dialog = afx::sim::CommonDialogs()[0];
  EXPECT_EQ(dialog.kind, "open");
  EXPECT_EQ(dialog.owner, owner_);
  EXPECT_EQ(dialog.filter, "Image Files|*.TIF;*.JPG;*.BMP;*.PCX");
  EXPECT_EQ(dialog.flags,
            static_cast<DWORD>(OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST |
                               OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_DONTADDTORECENT));
  EXPECT_EQ(Order(), (std::vector<std::string>{"page"}));
  EXPECT_EQ(Extensions(store_), "jpg");
  EXPECT_EQ(Names(), (std::vector<std::string>{"page.jpg"}));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"00000001.INI", "00000001.jpg"}));
  EXPECT_EQ(ReadFile(std::string(kScans) + "\\page.jpg"), "image page");
}

TEST_F(StoreFiles, ImportingSkipsNamesWithoutAThreeCharacterExtension) {
  const std::string longFolder = "C:\\" + std::string(120, 'f') + "\\" + std::string(130, 'g');
  for (const std::string name : {"a.TIF", "b.2.BMP", "scan.jpeg", "noext", "c.PCX"})
    WriteFile(std::string(kScans) + "\\" + name, "image " + name);
  WriteFile(longFolder + "\\long.TIF", "image long");
  struct Case {
    const char* name;
    std::vector<std::string> chosen;
    std::vector<std::string> order;
  };
  const std::vector<Case> cases = {
      {"several", {"a.TIF", "scan.jpeg", "b.2.BMP", "noext", "c.PCX"}, {"a.TIF", "b.2.BMP", "c.PCX"}},
      {"one with a long extension", {"scan.jpeg"}, {}},
      {"one without a dot", {"noext"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(store_.DeleteAll(owner_));
    std::vector<std::string> paths;
    for (const std::string& name : c.chosen) paths.push_back(std::string(kScans) + "\\" + name);
    afx::sim::AnswerFileDialog(paths);
    EXPECT_TRUE(store_.ImportFiles(owner_));
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(Names(), c.order);
  }
  // A path that would not fit 259 characters is not imported.
  const std::string tooLong = longFolder + "\\long.TIF";
  ASSERT_GT(tooLong.size(), 259u);
  ASSERT_TRUE(store_.DeleteAll(owner_));
  afx::sim::AnswerFileDialog({tooLong});
  EXPECT_TRUE(store_.ImportFiles(owner_));
  afx::sim::AnswerFileDialog({longFolder + "\\long.TIF", longFolder + "\\long.TIF"});
  EXPECT_TRUE(store_.ImportFiles(owner_));
  EXPECT_EQ(store_.GetCount(), 0);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(StoreFiles, AFileThatCannotBeCopiedIsNotCountedAndLeavesNoGap) {
  WriteFile(std::string(kScans) + "\\a.TIF", "image a");
  WriteFile(std::string(kScans) + "\\b.BMP", "image b");
  // A read-only file in the way of the first copy; a result file left from an earlier image.
  WriteFile(std::string(kDocument) + "\\00000001.TIF", "in the way");
  ASSERT_TRUE(SetFileAttributesA((std::string(kDocument) + "\\00000001.TIF").c_str(), FILE_ATTRIBUTE_READONLY));
  WriteFile(std::string(kDocument) + "\\00000001.INI", "[Image]\r\nName=stale\r\nSize=5\r\n");
  afx::sim::AnswerFileDialog({std::string(kScans) + "\\a.TIF", std::string(kScans) + "\\b.BMP"});
  EXPECT_TRUE(store_.ImportFiles(owner_));
  EXPECT_EQ(Order(), (std::vector<std::string>{"b"}));
  char path[MAX_PATH], name[31];
  DWORD size = 1;
  ASSERT_TRUE(store_.GetImage(0, path, name, &size));
  EXPECT_STREQ(name, "b.BMP");
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(ReadFile(std::string(kDocument) + "\\00000001.TIF"), "in the way");
}

TEST_F(StoreFiles, ImportingStopsAtTheLimitAndACancelImportsNothing) {
  WriteFile(std::string(kScans) + "\\a.TIF", "image a");
  WriteFile(std::string(kScans) + "\\b.TIF", "image b");
  afx::sim::CancelCommonDialog();
  EXPECT_TRUE(store_.ImportFiles(owner_));
  EXPECT_EQ(store_.GetCount(), 0);
  Fill(CImageStore::kMaxImages - 1);
  afx::sim::AnswerFileDialog({std::string(kScans) + "\\a.TIF", std::string(kScans) + "\\b.TIF"});
  EXPECT_FALSE(store_.ImportFiles(owner_));
  EXPECT_EQ(store_.GetCount(), CImageStore::kMaxImages);
  char path[MAX_PATH], name[31];
  ASSERT_TRUE(store_.GetImage(CImageStore::kMaxImages - 1, path, name, nullptr));
  EXPECT_EQ(ReadFile(path), "image a");
  EXPECT_STREQ(name, "a.TIF");
  // A full store shows no dialog.
  EXPECT_FALSE(store_.ImportFiles(owner_));
  EXPECT_EQ(afx::sim::CommonDialogs().size(), 2u);
  EXPECT_EQ(afx::sim::PendingCommonDialogAnswers(), 0u);
}

TEST_F(StoreFiles, TheDemonstrationImagesAreAppendedEachTimeTheyAreLoaded) {
  CopyDemonstrationImages();
  EXPECT_TRUE(store_.LoadDefaultImages(owner_));
  EXPECT_TRUE(store_.LoadDefaultImages(owner_));
  EXPECT_EQ(Extensions(store_), "TIF JPG BMP TIF JPG BMP");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Letter page", "Sunny field", "Colour chart", "Letter page",
                                               "Sunny field", "Colour chart"}));
  char path[MAX_PATH];
  ASSERT_TRUE(store_.GetImage(4, path, nullptr, nullptr));
  EXPECT_EQ(ReadFile(path), Demo("00000002.JPG"));
  EXPECT_EQ(ReadFile(store_.GetResultFile(4)), Demo("00000002.INI"));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(StoreFiles, AGapAmongTheDemonstrationImagesLeavesNoGapInTheDocument) {
  CopyDemonstrationImages();
  fs::remove(Host(std::string(kDefault) + "\\00000001.TIF"));  // its result file is left alone
  fs::remove(Host(std::string(kDefault) + "\\00000002.INI"));
  // A result file left at the first number must not become the first image's.
  WriteFile(std::string(kDocument) + "\\00000001.INI", "[Image]\r\nName=stale\r\n");
  EXPECT_TRUE(store_.LoadDefaultImages(owner_));
  EXPECT_EQ(Extensions(store_), "JPG BMP");
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "Colour chart"}));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"00000001.JPG", "00000002.BMP", "00000002.INI"}));
  EXPECT_EQ(Reopen(), 2);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(StoreFiles, ADemonstrationImageThatCannotBeCopiedLeavesNoGap) {
  CopyDemonstrationImages();
  // A read-only file in the way of the first image's copy.
  WriteFile(std::string(kDocument) + "\\00000001.TIF", "in the way");
  ASSERT_TRUE(SetFileAttributesA((std::string(kDocument) + "\\00000001.TIF").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(store_.LoadDefaultImages(owner_));
  EXPECT_EQ(Extensions(store_), "JPG BMP");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Sunny field", "Colour chart"}));
  EXPECT_EQ(ReadFile(std::string(kDocument) + "\\00000001.TIF"), "in the way");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(StoreFiles, TheDemonstrationImagesStopAtTheLimit) {
  EXPECT_TRUE(store_.LoadDefaultImages(owner_));  // no "Default" folder: nothing to load
  EXPECT_EQ(store_.GetCount(), 0);
  CopyDemonstrationImages();
  Fill(CImageStore::kMaxImages - 1);
  EXPECT_FALSE(store_.LoadDefaultImages(owner_));
  EXPECT_EQ(store_.GetCount(), CImageStore::kMaxImages);
  char path[MAX_PATH];
  ASSERT_TRUE(store_.GetImage(CImageStore::kMaxImages - 1, path, nullptr, nullptr));
  EXPECT_EQ(ReadFile(path), Demo("00000001.TIF"));
}

TEST_F(StoreFiles, SavingCopiesEveryImageAndResultFileOverwritingWhatIsThere) {
  MakeImage(kDocument, 1, "TIF", "one");
  MakeImage(kDocument, 2, "jpg", "two", false);
  ASSERT_EQ(Reopen(), 2);
  WriteFile(std::string(kSaved) + "\\00000001.TIF", "old");
  afx::sim::AnswerFolderDialog(std::string(kSaved) + "\\");
  EXPECT_TRUE(store_.SaveToFolder(owner_));
  ASSERT_EQ(afx::sim::CommonDialogs().size(), 1u);
  const auto& dialog = afx::sim::CommonDialogs()[0];
  EXPECT_EQ(dialog.kind, "folder");
  EXPECT_EQ(dialog.owner, owner_);
  EXPECT_EQ(dialog.title, "Select a folder in which to save the document.");
  EXPECT_EQ(dialog.flags, 0x41u);
  EXPECT_EQ(Entries(kSaved), (std::vector<std::string>{"00000001.INI", "00000001.TIF", "00000002.jpg"}));
  EXPECT_EQ(ReadFile(std::string(kSaved) + "\\00000001.TIF"), "image one");
  EXPECT_EQ(ReadFile(std::string(kSaved) + "\\00000001.INI"), ReadFile(std::string(kDocument) + "\\00000001.INI"));
  EXPECT_EQ(ReadFile(std::string(kSaved) + "\\00000002.jpg"), "image two");
  EXPECT_TRUE(Messages().empty());
  afx::sim::CancelCommonDialog();
  EXPECT_TRUE(store_.SaveToFolder(owner_));
}

TEST_F(StoreFiles, AFolderWithoutAUsablePathIsRefused) {
  MakeImage(kDocument, 1, "TIF", "one");
  ASSERT_EQ(Reopen(), 1);
  const std::string deep = "C:\\" + std::string(120, 'f') + "\\" + std::string(125, 'g');
  fs::create_directories(Host(deep));
  for (const std::string& folder : {std::string(), deep}) {
    SCOPED_TRACE(folder.size());
    afx::sim::ClearMessageBoxes();
    afx::sim::AnswerFolderDialog(folder);
    EXPECT_FALSE(store_.SaveToFolder(owner_));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Orvit Scan Demo: Invalid folder chosen"}));
    EXPECT_EQ(afx::sim::MessageBoxes()[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  }
  EXPECT_TRUE(Entries(deep).empty());
}

TEST_F(StoreFiles, ACopyThatFailsAsksRetryOrCancel) {
  MakeImage(kDocument, 1, "TIF", "one");
  MakeImage(kDocument, 2, "TIF", "two");
  ASSERT_EQ(Reopen(), 2);
  WriteFile(std::string(kSaved) + "\\00000002.TIF", "read-only");
  ASSERT_TRUE(SetFileAttributesA((std::string(kSaved) + "\\00000002.TIF").c_str(), FILE_ATTRIBUTE_READONLY));
  afx::sim::AnswerFolderDialog(kSaved);
  afx::sim::AnswerMessageBox(IDRETRY);
  afx::sim::AnswerMessageBox(IDCANCEL);
  const int beeps = afx::sim::Beeps();
  EXPECT_FALSE(store_.SaveToFolder(owner_));
  const std::string question =
      "Orvit Scan Demo: Cannot copy file\r\nC:\\Saved\\00000002.TIF\r\nError 5:  Access is denied.";
  EXPECT_EQ(Messages(), (std::vector<std::string>{question, question}));
  EXPECT_EQ(afx::sim::MessageBoxes()[0].type & MB_TYPEMASK, static_cast<UINT>(MB_RETRYCANCEL));
  EXPECT_EQ(afx::sim::Beeps() - beeps, 2);
  // The first image and its result file were saved; the save ended at the failure.
  EXPECT_EQ(Entries(kSaved), (std::vector<std::string>{"00000001.INI", "00000001.TIF", "00000002.TIF"}));
  EXPECT_EQ(ReadFile(std::string(kSaved) + "\\00000002.TIF"), "read-only");
}

}  // namespace
}  // namespace scandemo::test
