// The image store's document: opening packs gaps without losing a page when a rename fails,
// names that are no images are ignored, appended images are counted, and deleting and moving
// renumber the files (result files following) or, when a rename fails, leave every page on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "image_store_fixture.h"

namespace scandemo::test {
namespace {

namespace fs = std::filesystem;

const std::string kPacked = "Orvit Scan Demo: One or more images were missing. The document has been packed.";

using Store = ImageStoreTest;

TEST_F(Store, OpeningPacksGapsAndIgnoresNamesThatAreNoImages) {
  struct File {
    int number;
    const char* extension;
    const char* tag;
    bool withResult;
  };
  struct Case {
    const char* name = "";
    std::vector<File> files{};
    std::vector<std::string> extra{};  // other names in the folder, left alone
    std::vector<std::string> order{};
    std::vector<std::string> entries{};
    std::vector<std::string> messages{};
  };
  const std::vector<Case> cases = {
      {.name = "a gap at 2",
       .files = {{1, "TIF", "one", false}, {3, "TIF", "three", true}},
       .order = {"one", "three"},
       .entries = {"00000001.TIF", "00000002.INI", "00000002.TIF"},
       .messages = {kPacked}},
      {.name = "no gap",
       .files = {{1, "TIF", "one", true}, {2, "jpg", "two", true}},
       .order = {"one", "two"},
       .entries = {"00000001.INI", "00000001.TIF", "00000002.INI", "00000002.jpg"}},
      {.name = "a result file left in a gap goes",
       .files = {{2, "BMP", "two", true}, {4, "TIF", "four", false}},
       .extra = {"00000003.INI"},
       .order = {"two", "four"},
       .entries = {"00000001.BMP", "00000001.INI", "00000002.TIF"},
       .messages = {kPacked}},
      {.name = "the highest number",
       .files = {{10000, "PCX", "last", true}},
       .order = {"last"},
       .entries = {"00000001.INI", "00000001.PCX"},
       .messages = {kPacked}},
      {.name = "ignored names",
       .files = {{1, "TIF", "one", true}},
       .extra = {"00000002.TIFF", "0000002.TIF", "0000a002.TIF", "00000000.TIF", "00010001.TIF", "00000002.ini",
                 "x0000002.TIF"},
       .order = {"one"},
       .entries = {"00000000.TIF", "00000001.INI", "00000001.TIF", "00000002.TIFF", "00000002.ini", "0000002.TIF",
                   "0000a002.TIF", "00010001.TIF", "x0000002.TIF"}},
      {.name = "a folder named like an image",
       .files = {{1, "TIF", "one", true}},
       .extra = {"00000002.TIF\\inside.txt"},
       .order = {"one"},
       .entries = {"00000001.INI", "00000001.TIF", "00000002.TIF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Host(kDocument));
    for (const File& f : c.files) MakeImage(kDocument, f.number, f.extension, f.tag, f.withResult);
    for (const std::string& name : c.extra) WriteFile(std::string(kDocument) + "\\" + name, "other");
    EXPECT_EQ(Reopen(), static_cast<int>(c.order.size()));
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(Entries(), c.entries);
    EXPECT_EQ(Messages(), c.messages);
  }
  // The result file of a packed image moved with it.
  fs::remove_all(Host(kDocument));
  MakeImage(kDocument, 1, "TIF", "one", false);
  MakeImage(kDocument, 3, "TIF", "three", true);
  Reopen();
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "three"}));
}

TEST_F(Store, ARenameThatFailsWhileOpeningLeavesTheRestOnDiskForTheNextOpening) {
  struct Case {
    const char* name;
    const char* blocker;  // a folder in the way of a rename
  };
  for (const Case& c : {Case{"the image's rename", "00000002.TIF"}, Case{"the result file's rename", "00000002.INI"}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Host(kDocument));
    MakeImage(kDocument, 1, "TIF", "one");
    MakeImage(kDocument, 3, "TIF", "three");
    MakeImage(kDocument, 4, "JPG", "four");
    WriteFile(std::string(kDocument) + "\\" + c.blocker + "\\keep.txt", "x");
    EXPECT_EQ(Reopen(), 1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"one"}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{kPacked}));
    for (const char* name : {"00000003.TIF", "00000003.INI", "00000004.JPG", "00000004.INI"})
      EXPECT_TRUE(fs::is_regular_file(Host(std::string(kDocument) + "\\" + name))) << name;
    // Once the way is free, the next opening finds them again.
    fs::remove_all(Host(std::string(kDocument) + "\\" + c.blocker));
    EXPECT_EQ(Reopen(), 3);
    EXPECT_EQ(Order(), (std::vector<std::string>{"one", "three", "four"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"one", "three", "four"}));
  }
}

TEST_F(Store, ARenameInAReadOnlyFolderFailsWithoutLoss) {
  MakeImage(kDocument, 1, "TIF", "one");
  MakeImage(kDocument, 3, "TIF", "three");
  const std::vector<std::string> before = Entries();
  {
    FolderLock lock(kDocument);
    if (!lock.locked()) GTEST_SKIP() << "no folder can be made read-only here";
    EXPECT_EQ(Reopen(), 1);
    EXPECT_EQ(Messages(), (std::vector<std::string>{kPacked}));
  }
  EXPECT_EQ(Entries(), before);
  EXPECT_EQ(Reopen(), 2);
  EXPECT_EQ(Order(), (std::vector<std::string>{"one", "three"}));
}

TEST_F(Store, PathsThatWouldNotFitAreRefused) {
  struct Case {
    const char* name;
    size_t folderLength;  // of the program's folder
    BOOL opens;
  };
  // "\Images" adds 7 characters, "\00000001\00000001.INI" 22: 259 in all is the most.
  const Case cases[] = {{"300 characters", 300, FALSE}, {"one too many", 231, FALSE}, {"just fits", 230, TRUE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = "C:\\";
    while (folder.size() < c.folderLength)
      folder += std::string(std::min<size_t>(60, c.folderLength - folder.size()), 'd') + "\\";
    folder.resize(c.folderLength);
    if (folder.back() == '\\') folder.back() = 'e';
    fs::create_directories(Host(folder));
    CImageStore store;
    EXPECT_EQ(store.Open(&lng_, owner_, folder.c_str(), kSettingsFile), c.opens);
    EXPECT_EQ(fs::exists(Host(folder + "\\Images")), c.opens == TRUE);
    EXPECT_EQ(store.OpenDocument(owner_, 0), 0);
    char path[MAX_PATH] = "unchanged";
    EXPECT_EQ(store.AppendImage(path, "TIF"), c.opens);
    if (c.opens) {
      EXPECT_EQ(std::string(path), folder + "\\Images\\00000001\\00000001");
      EXPECT_EQ(std::strlen(store.GetResultFile(0)), 259u);
    } else {
      EXPECT_STREQ(path, "unchanged");
      EXPECT_STREQ(store.GetResultFile(0), "");
    }
  }
}

TEST_F(Store, AppendingCountsImagesUpToTheLimitWithExtensionsOfThreeLettersOrDigits) {
  ASSERT_EQ(store_.OpenDocument(owner_, 0), 0);
  char path[MAX_PATH] = "";
  for (const char* refused : {"TIFF", "TI", "", "T\\F", "..\\", "a b", "T*F", ".TI"}) {
    SCOPED_TRACE(refused);
    EXPECT_FALSE(store_.AppendImage(path, refused));
  }
  EXPECT_EQ(store_.GetCount(), 0);
  EXPECT_EQ(store_.NextNumber(), 1);
  ASSERT_TRUE(store_.AppendImage(path, "tif"));
  EXPECT_EQ(std::string(path), std::string(kDocument) + "\\00000001");
  ASSERT_TRUE(store_.AppendImage(path, "J2K"));
  EXPECT_EQ(std::string(path), std::string(kDocument) + "\\00000002");
  char extension[4];
  ASSERT_TRUE(store_.GetExtension(1, extension));
  EXPECT_STREQ(extension, "J2K");
  EXPECT_FALSE(store_.GetExtension(2, extension));
  EXPECT_FALSE(store_.GetExtension(-1, extension));
  char image[MAX_PATH];
  EXPECT_TRUE(store_.GetImage(0, image, nullptr, nullptr));
  EXPECT_EQ(std::string(image), std::string(kDocument) + "\\00000001.tif");
  EXPECT_FALSE(store_.GetImage(2, image, nullptr, nullptr));
  EXPECT_STREQ(store_.GetResultFile(1), (std::string(kDocument) + "\\00000002.INI").c_str());
  while (store_.GetCount() < CImageStore::kMaxImages) ASSERT_TRUE(store_.AppendImage(path, "BMP"));
  EXPECT_EQ(store_.NextNumber(), -1);
  EXPECT_FALSE(store_.AppendImage(path, "BMP"));
  EXPECT_EQ(std::string(path), std::string(kDocument) + "\\00010000");
  EXPECT_EQ(store_.GetCount(), CImageStore::kMaxImages);
}

TEST_F(Store, ImagesReadTheirNameAndSizeFromTheirResultFiles) {
  MakeImage(kDocument, 1, "TIF", "A name longer than thirty characters");
  MakeImage(kDocument, 2, "TIF", "two", false);
  ASSERT_EQ(Reopen(), 2);
  char path[MAX_PATH], name[31];
  DWORD size = 99;
  ASSERT_TRUE(store_.GetImage(0, path, name, &size));
  EXPECT_STREQ(name, "A name longer than thirty char");
  EXPECT_EQ(size, 1u);
  ASSERT_TRUE(store_.GetImage(1, path, name, &size));
  EXPECT_STREQ(name, "");
  EXPECT_EQ(size, 0u);
}

TEST_F(Store, DeletingAnImageClosesTheGap) {
  MakeImage(kDocument, 1, "TIF", "one");
  MakeImage(kDocument, 2, "JPG", "two");
  MakeImage(kDocument, 3, "BMP", "three", false);
  ASSERT_EQ(Reopen(), 3);
  EXPECT_TRUE(store_.DeleteImage(owner_, 0));
  EXPECT_EQ(Order(), (std::vector<std::string>{"two", "three"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"two", ""}));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"00000001.INI", "00000001.JPG", "00000002.BMP"}));
  EXPECT_FALSE(store_.DeleteImage(owner_, 2));
  EXPECT_FALSE(store_.DeleteImage(owner_, -1));
  EXPECT_TRUE(Messages().empty());
  // An image removed behind the store's back is reported; its gap closes all the same.
  fs::remove(Host(std::string(kDocument) + "\\00000001.JPG"));
  EXPECT_FALSE(store_.DeleteImage(owner_, 0));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Orvit Scan Demo: File not found\r\n" + std::string(kDocument) +
                                                  "\\00000001.JPG"}));
  EXPECT_EQ(Order(), (std::vector<std::string>{"three"}));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"00000001.BMP"}));
}

TEST_F(Store, ARenameThatFailsWhileDeletingCountsTheImagesBeforeTheGap) {
  MakeImage(kDocument, 1, "TIF", "one");
  MakeImage(kDocument, 2, "TIF", "two");
  MakeImage(kDocument, 3, "JPG", "three");
  MakeImage(kDocument, 4, "TIF", "four");
  ASSERT_EQ(Reopen(), 4);
  WriteFile(std::string(kDocument) + "\\00000002.JPG\\keep.txt", "x");  // in the way of 3's rename
  EXPECT_FALSE(store_.DeleteImage(owner_, 0));
  EXPECT_EQ(Order(), (std::vector<std::string>{"two"}));
  for (const char* name : {"00000003.JPG", "00000003.INI", "00000004.TIF", "00000004.INI"})
    EXPECT_TRUE(fs::is_regular_file(Host(std::string(kDocument) + "\\" + name))) << name;
  fs::remove_all(Host(std::string(kDocument) + "\\00000002.JPG"));
  EXPECT_EQ(Reopen(), 3);
  EXPECT_EQ(Order(), (std::vector<std::string>{"two", "three", "four"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"two", "three", "four"}));
}

TEST_F(Store, AnImageThatCannotGoIsKeptWithItsResultFile) {
  MakeImage(kDocument, 1, "TIF", "one");
  MakeImage(kDocument, 2, "TIF", "two");
  ASSERT_EQ(Reopen(), 2);
  FolderLock lock(kDocument);
  if (!lock.locked()) GTEST_SKIP() << "no folder can be made read-only here";
  afx::sim::AnswerMessageBox(IDCANCEL);
  EXPECT_FALSE(store_.DeleteImage(owner_, 0));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(
      Messages()[0].rfind("Orvit Scan Demo: Cannot delete file\r\n" + std::string(kDocument) + "\\00000001.TIF", 0),
      0u);
  EXPECT_EQ(Order(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(Store, DeletingAllKeepsCountedWhatCouldNotGo) {
  MakeImage(kDocument, 1, "TIF", "one");
  MakeImage(kDocument, 2, "JPG", "two");
  MakeImage(kDocument, 3, "BMP", "three");
  ASSERT_EQ(Reopen(), 3);
  // Every image is tried: a missing one is reported and the others go.
  fs::remove(Host(std::string(kDocument) + "\\00000002.JPG"));
  EXPECT_FALSE(store_.DeleteAll(owner_));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Orvit Scan Demo: File not found\r\n" + std::string(kDocument) +
                                                  "\\00000002.JPG"}));
  EXPECT_EQ(store_.GetCount(), 0);
  EXPECT_TRUE(Entries().empty());
  // Images that cannot go stay counted, in their order.
  for (int n = 1; n <= 3; ++n) MakeImage(kDocument, n, "TIF", std::to_string(n));
  ASSERT_EQ(Reopen(), 3);
  EXPECT_TRUE(store_.DeleteAll(owner_));
  EXPECT_EQ(store_.GetCount(), 0);
  for (int n = 1; n <= 3; ++n) MakeImage(kDocument, n, "TIF", std::to_string(n));
  ASSERT_EQ(Reopen(), 3);
  FolderLock lock(kDocument);
  if (!lock.locked()) GTEST_SKIP() << "no folder can be made read-only here";
  for (int i = 0; i < 3; ++i) afx::sim::AnswerMessageBox(IDCANCEL);
  EXPECT_FALSE(store_.DeleteAll(owner_));
  EXPECT_EQ(Messages().size(), 3u);
  EXPECT_EQ(Order(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(Store, MovingShiftsTheImagesBetweenWithTheirResultFiles) {
  struct Case {
    const char* name;
    int from, to;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"5 to 2", 4, 1, {"1", "5", "2", "3", "4"}},
      {"2 to 5", 1, 4, {"1", "3", "4", "5", "2"}},
      {"1 to 1", 0, 0, {"1", "2", "3", "4", "5"}},
      {"last to first", 4, 0, {"5", "1", "2", "3", "4"}},
  };
  const char* extensions[] = {"TIF", "JPG", "BMP", "TIF", "PCX"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Host(kDocument));
    for (int n = 1; n <= 5; ++n) MakeImage(kDocument, n, extensions[n - 1], std::to_string(n));
    ASSERT_EQ(Reopen(), 5);
    EXPECT_TRUE(store_.MoveImage(owner_, c.from, c.to));
    EXPECT_EQ(Order(), c.order);
    EXPECT_EQ(Names(), c.order);
    for (int i = 0; i < 5; ++i) {
      char extension[4];
      ASSERT_TRUE(store_.GetExtension(i, extension));
      EXPECT_STREQ(extension, extensions[std::stoi(c.order[static_cast<size_t>(i)]) - 1]);
    }
    EXPECT_FALSE(fs::exists(Host(std::string(kDocument) + "\\00000000.INI")));
    // What the store holds is what the next opening finds.
    EXPECT_EQ(Reopen(), 5);
    EXPECT_EQ(Order(), c.order);
  }
  EXPECT_FALSE(store_.MoveImage(owner_, 5, 0));
  EXPECT_FALSE(store_.MoveImage(owner_, 0, -1));
}

TEST_F(Store, AFailedRenameWhileMovingUndoesTheOnesBeforeIt) {
  const char* extensions[] = {"TIF", "BMP", "TIF", "TIF", "JPG"};
  for (int n = 1; n <= 5; ++n) MakeImage(kDocument, n, extensions[n - 1], std::to_string(n));
  ASSERT_EQ(Reopen(), 5);
  const std::vector<std::string> before = Entries();
  // Image 2 cannot move up to 3: 5 and 4 and 3 went already and come back.
  WriteFile(std::string(kDocument) + "\\00000003.BMP\\keep.txt", "x");
  EXPECT_FALSE(store_.MoveImage(owner_, 4, 1));
  EXPECT_EQ(Order(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  fs::remove_all(Host(std::string(kDocument) + "\\00000003.BMP"));
  EXPECT_EQ(Entries(), before);
  // A file in the way at the temporary position stops the move before anything changed.
  WriteFile(std::string(kDocument) + "\\00000000.INI", "other");
  EXPECT_FALSE(store_.MoveImage(owner_, 1, 4));
  EXPECT_EQ(Order(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(ReadFile(std::string(kDocument) + "\\00000000.INI"), "other");
  fs::remove(Host(std::string(kDocument) + "\\00000000.INI"));
  // In a read-only folder nothing moves.
  FolderLock lock(kDocument);
  if (!lock.locked()) GTEST_SKIP() << "no folder can be made read-only here";
  EXPECT_FALSE(store_.MoveImage(owner_, 0, 4));
  EXPECT_EQ(Order(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST_F(Store, TheLanguageManagerIsReplacedByItsNotification) {
  MakeLanguage({.name = "Deutsch", .menuText = "&Deutsch", .extra = {"533,Das Dokument wurde gepackt."}});
  CWynLng german;
  ASSERT_TRUE(german.Create(owner_, "Deutsch", 0x10000));
  store_.OnNotify(2011, reinterpret_cast<LPARAM>(&german));
  MakeImage(kDocument, 2, "TIF", "two");
  Reopen();
  EXPECT_EQ(Messages(), (std::vector<std::string>{kPacked}));
  store_.OnNotify(CImageStore::kNotifyLanguage, reinterpret_cast<LPARAM>(&german));
  MakeImage(kDocument, 3, "TIF", "three");
  Reopen();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Orvit Scan Demo: Das Dokument wurde gepackt."}));
}

}  // namespace
}  // namespace scandemo::test
