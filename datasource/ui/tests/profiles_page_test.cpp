// The profiles page as a user meets it through DS_Entry: the list of the model's profiles,
// applying one by a click or a key, Save, Save As with the name typed into the list, Delete,
// Import and Export through the common dialogs, the option that reopens the last profile, and
// the question before unsaved changes are lost. Each test has its own application data and
// documents folders (a fresh system root).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ProfilesDlg.h"
#include "afx/commdlg.h"
#include "settings_support.h"

namespace quenta_ui_test {
namespace {

namespace fs = std::filesystem;

constexpr int kList = 1047;
constexpr int kLoadLast = 1001;
constexpr int kLastUsed = 1109;
constexpr int kImport = 1000;
constexpr int kSave = 1002;
constexpr int kSaveAs = 1003;
constexpr int kDelete = 1004;
constexpr int kExport = 1005;
constexpr int kConfirmSave = 1002;
constexpr int kConfirmSaveAs = 1003;
constexpr int kConfirmNo = 1108;
constexpr char kCaption[] = "PELMO Plexaris Scanner Settings";
constexpr char kDefault[] = "Default Profile";
constexpr UINT kBoxFlags = MB_SETFOREGROUND | MB_ICONWARNING;

const char kWriteError[] = "Error writing this profile to %s.";
const char kImportError[] = "Error importing profile from a file.";
const char kDeleteQuestion[] = "Are you sure you want to delete the profile?";
const char kOverwrite[] = "This profile already exists.  Do you want to overwrite it?";
const char kLoadError[] = "Error loading this profile. The profile will be deleted.";
const char kDeleteError[] = "Error deleting this profile.";

std::string WithPath(const char* format, const std::string& path) {
  std::string text = format;
  text.replace(text.find("%s"), 2, path);
  return text;
}

std::vector<std::string> ListTexts(HWND list) {
  std::vector<std::string> texts;
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[300] = {};
    LVITEMA it{};
    it.iSubItem = 0;
    it.pszText = text;
    it.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&it));
    texts.emplace_back(text);
  }
  return texts;
}

int Mark(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_DROPHILITED)); }

int Marks(HWND list) {
  int n = 0;
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_DROPHILITED) & LVIS_DROPHILITED) ++n;
  return n;
}

void ClickItem(HWND list, int index) {
  RECT r{};
  r.left = LVIR_LABEL;
  ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
  afx::sim::ClickAt(list, POINT{r.left + 4, (r.top + r.bottom) / 2});
}

void ClickEmptySpace(HWND list) {
  RECT c{};
  GetClientRect(list, &c);
  afx::sim::ClickAt(list, POINT{20, c.bottom - 4});
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Writes a host file of the given bytes.
void WriteHostFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class Profiles : public SettingsSession {
 public:
  using SourceSession::Pump;
  void SetUp() override {
    OpenSource();
    // The source's own key, where the profile values live; the framework's configuration is
    // stored there too.
    const TW_IDENTITY& id = SourceIdentity();
    key_ = std::string("Software\\") + id.Manufacturer + "\\" + id.ProductName + "\\" +
           std::to_string(id.Version.MajorNum) + "." + std::to_string(id.Version.MinorNum);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    char path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE));
    appData_ = path;
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_PERSONAL, TRUE));
    documents_ = path;
  }

  // The registry values of the profiles.
  std::string LastUsed() const { return quenta_test::ReadText(HKEY_CURRENT_USER, key_.c_str(), "LastUsedProfileName"); }
  void SetLastUsed(const std::string& name) { quenta_test::SetText(HKEY_CURRENT_USER, key_.c_str(), "LastUsedProfileName", name); }
  void SetLoadLast(DWORD on) { quenta_test::SetDword(HKEY_CURRENT_USER, key_.c_str(), "LoadLastUsedProfile", on); }
  DWORD LoadLast() const {
    HKEY key = nullptr;
    DWORD value = 0, size = sizeof value, type = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0xFFFF;
    if (RegQueryValueExA(key, "LoadLastUsedProfile", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
      value = 0xFFFF;
    RegCloseKey(key);
    return value;
  }

  // The data source's settings as DAT_CUSTOMDSDATA gives them (state 4).
  std::string CustomData() {
    TW_CUSTOMDSDATA custom{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &custom), TWRC_SUCCESS) << SourceCondition();
    if (custom.hData == nullptr) return {};
    const auto* bytes = static_cast<const char*>(twain::DSM_MemLock(custom.hData));
    std::string data(bytes, custom.InfoLength);
    twain::DSM_MemUnlock(custom.hData);
    twain::DSM_MemFree(custom.hData);
    return data;
  }
  // Sets one value of a capability of any size (state 4).
  void SetOne(TW_UINT16 id, TW_UINT16 type, const void* item, size_t size) {
    TW_HANDLE container = twain::DSM_MemAllocate(static_cast<TW_UINT32>(2 + size));
    auto* bytes = static_cast<BYTE*>(twain::DSM_MemLock(container));
    std::memcpy(bytes, &type, 2);
    std::memcpy(bytes + 2, item, size);
    twain::DSM_MemUnlock(container);
    TW_CAPABILITY cap{id, TWON_ONEVALUE, container};
    const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    EXPECT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << SourceCondition();
    twain::DSM_MemFree(container);
  }
  void SetPixelType(TW_UINT16 type) { EXPECT_EQ(SetValue(ICAP_PIXELTYPE, TWTY_UINT16, type), TWRC_SUCCESS) << SourceCondition(); }
  TW_UINT16 PixelType() { return static_cast<TW_UINT16>(CurrentValue(ICAP_PIXELTYPE)); }

  // Enables the source with its dialog and shows the profiles page through the tree.
  HWND Open() {
    EXPECT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
    dialog_ = SettingsDialog();
    EXPECT_NE(dialog_, nullptr);
    if (dialog_ == nullptr) return nullptr;
    page_ = nullptr;
    for (HWND child = GetWindow(dialog_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
      if (GetDlgItem(child, kList) != nullptr && GetDlgItem(child, kLastUsed) != nullptr) page_ = child;
    EXPECT_NE(page_, nullptr);
    list_ = GetDlgItem(page_, kList);
    ShowProfilesPage();
    return page_;
  }
  // A click on the tree's "Profiles" item.
  void ShowProfilesPage() {
    ClickLabel("Profiles");
    Pump();
    EXPECT_TRUE(afx::sim::Visible(page_));
  }
  void Close() {
    EXPECT_EQ(Disable(), TWRC_SUCCESS) << SourceCondition();
    dialog_ = page_ = list_ = nullptr;
  }
  // The profile folder of the scanner's model (the emulated scanner's product string), made
  // here as the page would make it. The source is enabled once before: its first enabling
  // settles a few values of the custom data, which the comparisons must not count.
  std::string Folder() {
    if (folder_.empty()) {
      EXPECT_EQ(Enable(true), TWRC_SUCCESS);
      EXPECT_EQ(Disable(), TWRC_SUCCESS);
      folder_ = appData_ + "\\PELMO\\Pelmo4700_quenta\\" + emulator::ScannerConfig{}.product + "\\";
      fs::create_directories(win32::MapPath(folder_));
    }
    return folder_;
  }
  fs::path HostFile(const std::string& name) { return win32::MapPath(Folder() + name); }
  // The file names in the profile folder, sorted.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(win32::MapPath(Folder()))) names.push_back(entry.path().filename().string());
    return Sorted(names);
  }
  // A profile file of the current settings with the pixel type (the settings are left so).
  std::string MakeProfile(const std::string& name, TW_UINT16 pixelType) {
    SetPixelType(pixelType);
    std::string data = CustomData();
    WriteHostFile(HostFile(name + ".prf"), data);
    return data;
  }
  // The same settings written by a data source of another identity.
  static std::string OtherIdentity(std::string data) {
    const size_t at = offsetof(TW_IDENTITY, ProductName);
    if (data.size() > at) data[at] = static_cast<char>(data[at] ^ 0x20);
    return data;
  }

  // Changes a setting while the dialog is open: the back page's check box in the tree. The click
  // selects the item too, which shows its page: back to the profiles then.
  void ChangeSettings() {
    ClickBox("Back Page");
    Pump();
    ShowProfilesPage();
  }
  // Answers the change question with the button.
  static void AnswerConfirm(int button) {
    afx::sim::OnModal([button](HWND d) {
      EXPECT_EQ(afx::sim::Text(d), "Confirm Change");
      afx::sim::Click(GetDlgItem(d, button));
    });
  }
  // Save As, then the name typed into the new item and Enter (or Escape when `escape`).
  void SaveAsNamed(const std::string& name, bool escape = false) {
    afx::sim::Click(GetDlgItem(page_, kSaveAs));
    Pump();
    afx::sim::Type(name);
    afx::sim::PressKey(escape ? VK_ESCAPE : VK_RETURN);
    Pump();
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : afx::sim::MessageBoxes()) {
      EXPECT_EQ(box.caption, "Error") << box.text;
      EXPECT_EQ(box.type & kBoxFlags, kBoxFlags) << box.text;
      texts.push_back(box.text);
    }
    return texts;
  }
  std::string CaptionProfile() const {
    const std::string caption = afx::sim::Text(dialog_);
    return caption.size() > std::strlen(kCaption) ? caption.substr(std::strlen(kCaption)) : std::string();
  }

  std::string key_;
  std::string appData_;
  std::string documents_;
  std::string folder_;
  HWND dialog_ = nullptr;
  HWND page_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(Profiles, ListsTheModelsProfilesAndLeavesTheSettingsAsTheyWere) {
  MakeProfile("Office", TWPT_GRAY);
  MakeProfile("Archive", TWPT_RGB);
  const std::string other = OtherIdentity(MakeProfile("Stranger", TWPT_BW));
  WriteHostFile(HostFile("Stranger.prf"), other);
  SetPixelType(TWPT_GRAY);
  const std::string before = CustomData();
  char cwd[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof cwd, cwd);

  Open();
  const std::vector<std::string> texts = ListTexts(list_);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], kDefault);
  EXPECT_EQ(Sorted({texts[1], texts[2]}), (std::vector<std::string>{"Archive", "Office"}));
  EXPECT_EQ(afx::sim::Text(page_, kLoadLast), "Load the last used profile:");
  EXPECT_EQ(afx::sim::CheckState(GetDlgItem(page_, kLoadLast)), BST_UNCHECKED);
  EXPECT_EQ(afx::sim::Text(page_, kLastUsed), kDefault);
  // Nothing is marked: Save and Delete wait for a profile.
  EXPECT_EQ(Mark(list_), -1);
  EXPECT_FALSE(afx::sim::Enabled(GetDlgItem(page_, kSave)));
  EXPECT_FALSE(afx::sim::Enabled(GetDlgItem(page_, kDelete)));
  EXPECT_TRUE(afx::sim::Enabled(GetDlgItem(page_, kSaveAs)));
  EXPECT_EQ(CaptionProfile(), "");
  char after[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof after, after);
  EXPECT_STREQ(after, cwd);
  Close();
  EXPECT_EQ(CustomData(), before);
  EXPECT_EQ(PixelType(), TWPT_GRAY);
  EXPECT_EQ(Files(), (std::vector<std::string>{"Archive.prf", "Office.prf", "Stranger.prf"}));
}

TEST_F(Profiles, ASavedProfileIsTheCustomDataAndApplyingItBringsItsSettingsBack) {
  Folder();
  SetPixelType(TWPT_GRAY);
  Open();
  SaveAsNamed("Grey Office");
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(ListTexts(list_), (std::vector<std::string>{kDefault, "Grey Office"}));
  EXPECT_EQ(Mark(list_), 1);
  EXPECT_EQ(CaptionProfile(), " - Grey Office");
  EXPECT_EQ(LastUsed(), "Grey Office");
  EXPECT_EQ(afx::sim::Text(page_, kLastUsed), "Grey Office");
  Close();
  EXPECT_EQ(quenta_test::ReadFile(HostFile("Grey Office.prf")), CustomData());

  SetPixelType(TWPT_RGB);
  Open();
  ClickItem(list_, 1);
  Pump();
  EXPECT_EQ(Mark(list_), 1);
  EXPECT_EQ(CaptionProfile(), " - Grey Office");
  Close();
  EXPECT_EQ(PixelType(), TWPT_GRAY);

  // "Default Profile" puts the defaults back, the transfer negotiated aside.
  Open();
  ClickItem(list_, 0);
  Pump();
  EXPECT_EQ(Mark(list_), 0);
  EXPECT_EQ(CaptionProfile(), std::string(" - ") + kDefault);
  EXPECT_EQ(LastUsed(), kDefault);
  EXPECT_TRUE(afx::sim::Enabled(GetDlgItem(page_, kSave)));
  EXPECT_FALSE(afx::sim::Enabled(GetDlgItem(page_, kDelete)));
  Close();
  EXPECT_EQ(quenta_test::ReadFile(HostFile("Grey Office.prf")).size(), CustomData().size());
}

// The tests of files (import, export, hostile files and names), a suite of their own so that
// the two run side by side.
class ProfileFiles : public Profiles {};

// A user's steps from a folder with "Office" and "Archive" and the outcome.
struct Steps {
  const char* name;
  std::function<void(Profiles*)> act;
  std::vector<std::string> list;  // after the steps
  int mark;
  std::string caption;            // the caption's end
  std::vector<std::string> files;
  std::string lastUsed;
  std::vector<std::string> boxes;  // message texts (a path as "<folder>")
};

class ProfileSteps : public Profiles {
 public:
  void ClickAndPump(int index) {
    ClickItem(list_, index);
    Pump();
  }
  void Key(UINT key) {
    afx::sim::Focus(list_);
    afx::sim::PressKey(key);
    Pump();
  }
  HWND Page() const { return page_; }
  HWND List() const { return list_; }
};

TEST_F(ProfileSteps, EdgeCasesOfSavingNamingClickingImportingAndDeleting) {
  const std::vector<Steps> cases = {
      {"Save on Default Profile names a new profile",
       [](Profiles* p) {
         auto* s = static_cast<ProfileSteps*>(p);
         s->ClickAndPump(0);
         afx::sim::Click(GetDlgItem(s->Page(), kSave));
         s->Pump();
         afx::sim::Type("Third");
         afx::sim::PressKey(VK_RETURN);
         s->Pump();
       },
       {kDefault, "Archive", "Office", "Third"}, 3, " - Third", {"Archive.prf", "Office.prf", "Third.prf"}, "Third", {}},
      {"Save As an existing name in other letter case, Yes",
       [](Profiles* p) {
         afx::sim::AnswerMessageBox(IDYES);
         p->SaveAsNamed("OFFICE");
       },
       {kDefault, "Archive", "Office"}, 2,
       " - Office", {"Archive.prf", "Office.prf"}, "Office", {kOverwrite}},
      {"Save As an existing name in other letter case, No",
       [](Profiles* p) {
         afx::sim::AnswerMessageBox(IDNO);
         static_cast<ProfileSteps*>(p)->SaveAsNamed("office");
       },
       {kDefault, "Archive", "Office"}, -1, "", {"Archive.prf", "Office.prf"}, kDefault, {kOverwrite}},
      {"Escape in the label editor",
       [](Profiles* p) { static_cast<ProfileSteps*>(p)->SaveAsNamed("Never", true); }, {kDefault, "Archive", "Office"},
       -1, "", {"Archive.prf", "Office.prf"}, kDefault, {}},
      {"a click on empty space after a change asks, No clears the mark",
       [](Profiles* p) {
         auto* s = static_cast<ProfileSteps*>(p);
         s->ClickAndPump(2);
         s->ChangeSettings();
         AnswerConfirm(kConfirmNo);
         ClickEmptySpace(s->List());
         s->Pump();
         EXPECT_EQ(afx::sim::PendingModalActions(), 0u);
       },
       {kDefault, "Archive", "Office"}, -1, "", {"Archive.prf", "Office.prf"}, "Office", {}},
      {"a letter key after a change asks, Cancel keeps the mark",
       [](Profiles* p) {
         auto* s = static_cast<ProfileSteps*>(p);
         s->ClickAndPump(2);
         s->ChangeSettings();
         AnswerConfirm(IDCANCEL);
         s->Key('K');
         EXPECT_EQ(afx::sim::PendingModalActions(), 0u);
       },
       {kDefault, "Archive", "Office"}, 2, " - Office", {"Archive.prf", "Office.prf"}, "Office", {}},
      {"Up and Down move the mark and apply",
       [](Profiles* p) {
         auto* s = static_cast<ProfileSteps*>(p);
         s->Key(VK_UP);    // none marked: the last
         s->Key(VK_UP);    // Archive
         s->Key(VK_DOWN);  // Office
       },
       {kDefault, "Archive", "Office"}, 2, " - Office", {"Archive.prf", "Office.prf"}, "Office", {}},
      {"Down on the last item clears the mark",
       [](Profiles* p) {
         auto* s = static_cast<ProfileSteps*>(p);
         s->ClickAndPump(2);
         s->Key(VK_DOWN);
       },
       {kDefault, "Archive", "Office"}, -1, "", {"Archive.prf", "Office.prf"}, "Office", {}},
      {"Import of an existing name answered No",
       [](Profiles* p) {
         auto* s = static_cast<ProfileSteps*>(p);
         const std::string file = s->documents_ + "\\office.prf";
         WriteHostFile(win32::MapPath(file), quenta_test::ReadFile(s->HostFile("Archive.prf")));
         afx::sim::AnswerFileDialog({file});
         afx::sim::AnswerMessageBox(IDNO);
         afx::sim::Click(GetDlgItem(s->Page(), kImport));
         s->Pump();
       },
       {kDefault, "Archive", "Office"}, -1, "", {"Archive.prf", "Office.prf"}, kDefault, {kOverwrite}},
      {"Deleting the last used profile makes Default Profile the last used",
       [](Profiles* p) {
         auto* s = static_cast<ProfileSteps*>(p);
         s->ClickAndPump(1);
         afx::sim::AnswerMessageBox(IDYES);
         afx::sim::Click(GetDlgItem(s->Page(), kDelete));
         s->Pump();
         EXPECT_EQ(afx::sim::Text(s->Page(), kLastUsed), kDefault);
         EXPECT_FALSE(afx::sim::Enabled(GetDlgItem(s->Page(), kDelete)));
       },
       {kDefault, "Office"}, -1, "", {"Office.prf"}, kDefault, {kDeleteQuestion}},
      {"Delete answered No keeps the profile",
       [](Profiles* p) {
         auto* s = static_cast<ProfileSteps*>(p);
         s->ClickAndPump(1);
         afx::sim::AnswerMessageBox(IDNO);
         afx::sim::Click(GetDlgItem(s->Page(), kDelete));
         s->Pump();
       },
       {kDefault, "Archive", "Office"}, 1, " - Archive", {"Archive.prf", "Office.prf"}, "Archive", {kDeleteQuestion}},
  };
  for (const Steps& c : cases) {
    SCOPED_TRACE(c.name);
    // The same start for every case: two profiles, "Default Profile" last used, the option off.
    for (const std::string& f : Files()) fs::remove(HostFile(f));
    MakeProfile("Archive", TWPT_RGB);
    MakeProfile("Office", TWPT_GRAY);
    SetPixelType(TWPT_BW);
    SetLastUsed(kDefault);
    Open();
    ASSERT_EQ(ListTexts(list_), (std::vector<std::string>{kDefault, "Archive", "Office"}));
    afx::sim::ClearMessageBoxes();
    c.act(this);
    EXPECT_EQ(ListTexts(list_), c.list);
    EXPECT_EQ(Mark(list_), c.mark);
    EXPECT_LE(Marks(list_), 1);
    EXPECT_EQ(CaptionProfile(), c.caption);
    EXPECT_EQ(Files(), c.files);
    EXPECT_EQ(LastUsed(), c.lastUsed);
    EXPECT_EQ(BoxTexts(), c.boxes);
    EXPECT_EQ(afx::sim::PendingMessageBoxAnswers(), 0u);
    EXPECT_EQ(afx::sim::PendingCommonDialogAnswers(), 0u);
    Close();
  }
}

TEST_F(Profiles, SaveAsAnExistingNameWritesTheCurrentSettingsIntoIt) {
  MakeProfile("Office", TWPT_GRAY);
  SetPixelType(TWPT_RGB);
  Open();
  afx::sim::AnswerMessageBox(IDYES);
  SaveAsNamed("oFFice");
  EXPECT_EQ(ListTexts(list_), (std::vector<std::string>{kDefault, "Office"}));
  EXPECT_EQ(Mark(list_), 1);
  Close();
  EXPECT_EQ(quenta_test::ReadFile(HostFile("Office.prf")), CustomData());
  EXPECT_EQ(PixelType(), TWPT_RGB);
}

TEST_F(Profiles, ReopeningWithTheOptionOnAppliesTheLastUsedProfile) {
  MakeProfile("Office", TWPT_GRAY);
  SetPixelType(TWPT_RGB);
  Open();
  ClickItem(list_, 1);
  Pump();
  afx::sim::Click(GetDlgItem(page_, kLoadLast));
  EXPECT_EQ(LoadLast(), 1u);
  Close();
  SetPixelType(TWPT_BW);

  Open();
  EXPECT_EQ(CaptionProfile(), " - Office");
  EXPECT_EQ(afx::sim::CheckState(GetDlgItem(page_, kLoadLast)), BST_CHECKED);
  EXPECT_EQ(afx::sim::Text(page_, kLastUsed), "Office");
  EXPECT_EQ(Mark(list_), 1);
  EXPECT_TRUE(afx::sim::Enabled(GetDlgItem(page_, kDelete)));
  Close();
  EXPECT_EQ(PixelType(), TWPT_GRAY);

  // Off again: the next opening marks nothing and keeps the settings.
  Open();
  afx::sim::Click(GetDlgItem(page_, kLoadLast));
  EXPECT_EQ(LoadLast(), 0u);
  Close();
  SetPixelType(TWPT_BW);
  Open();
  EXPECT_EQ(CaptionProfile(), "");
  EXPECT_EQ(Mark(list_), -1);
  Close();
  EXPECT_EQ(PixelType(), TWPT_BW);
}

TEST_F(Profiles, AnotherModelsProfileIsRefusedWhenAppliedAndDeletedOnlyOnYes) {
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    const std::string good = MakeProfile("Foreign", TWPT_GRAY);
    SetPixelType(TWPT_RGB);
    const std::string before = CustomData();
    Open();
    ASSERT_EQ(ListTexts(list_), (std::vector<std::string>{kDefault, "Foreign"}));
    // Another data source's file takes its place after the list was made.
    WriteHostFile(HostFile("Foreign.prf"), OtherIdentity(good));
    afx::sim::ClearMessageBoxes();
    afx::sim::AnswerMessageBox(IDOK);
    afx::sim::AnswerMessageBox(answer);
    ClickItem(list_, 1);
    Pump();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kLoadError, kDeleteQuestion}));
    EXPECT_EQ(afx::sim::MessageBoxes()[1].type & MB_YESNO, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(fs::exists(HostFile("Foreign.prf")), answer == IDNO);
    EXPECT_EQ(ListTexts(list_).size(), answer == IDNO ? 2u : 1u);
    EXPECT_EQ(CaptionProfile(), "");
    Close();
    EXPECT_EQ(CustomData(), before);
  }
}

TEST_F(Profiles, ScanWithAChangedProfileAsksFirst) {
  struct Case {
    const char* name;
    int answer;
    bool scans;
    bool saved;
  };
  const Case cases[] = {
      {"Save saves and does not scan", kConfirmSave, false, true},
      {"No scans without saving", kConfirmNo, true, false},
      {"Cancel neither saves nor scans", IDCANCEL, false, false},
  };
  // A scan that starts goes through without indicators, on a letter page.
  EXPECT_EQ(SetValue(CAP_INDICATORS, TWTY_BOOL, 0), TWRC_SUCCESS);
  TW_FRAME letter;
  MakeFrame(letter, 0, 0, 8.5f, 11);
  SetOne(ICAP_FRAMES, TWTY_FRAME, &letter, sizeof letter);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stored = MakeProfile("Office", TWPT_GRAY);
    Open();
    ClickItem(list_, 1);
    Pump();
    ChangeSettings();
    notices_.clear();
    AnswerConfirm(c.answer);
    afx::sim::Click(GetDlgItem(dialog_, IDOK));
    Pump();
    EXPECT_EQ(afx::sim::PendingModalActions(), 0u);
    EXPECT_EQ(std::count(notices_.begin(), notices_.end(), MSG_XFERREADY) > 0, c.scans);
    const std::string now = quenta_test::ReadFile(HostFile("Office.prf"));
    EXPECT_EQ(now != stored, c.saved);
    TW_PENDINGXFERS pending{};
    if (c.scans) Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    Close();
    if (c.saved) {
      EXPECT_EQ(now, CustomData());
    }
  }
}

TEST_F(Profiles, SaveAsFromTheScanQuestionNamesANewProfile) {
  MakeProfile("Office", TWPT_GRAY);
  Open();
  ClickItem(list_, 1);
  Pump();
  ChangeSettings();
  notices_.clear();
  AnswerConfirm(kConfirmSaveAs);
  afx::sim::Click(GetDlgItem(dialog_, IDOK));
  Pump();
  afx::sim::Type("Changed");
  afx::sim::PressKey(VK_RETURN);
  Pump();
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(ListTexts(list_), (std::vector<std::string>{kDefault, "Office", "Changed"}));
  EXPECT_EQ(CaptionProfile(), " - Changed");
  Close();
  EXPECT_EQ(quenta_test::ReadFile(HostFile("Changed.prf")), CustomData());
}

TEST_F(ProfileFiles, HostileFilesAreNotListedAndChangeNothing) {
  const std::string good = MakeProfile("Good", TWPT_GRAY);
  WriteHostFile(HostFile("Empty.prf"), "");
  WriteHostFile(HostFile("Truncated.prf"), good.substr(0, good.size() / 2));
  WriteHostFile(HostFile("Header.prf"), good.substr(0, 100));
  WriteHostFile(HostFile("Other.prf"), OtherIdentity(good));
  {
    std::ofstream big(HostFile("Big.prf"), std::ios::binary);
    big << good;
  }
  fs::resize_file(HostFile("Big.prf"), 17u << 20);
  fs::create_directory(HostFile("Folder.prf"));
  WriteHostFile(HostFile(".prf"), good);
  SetPixelType(TWPT_RGB);
  const std::string before = CustomData();
  // A last used name that would lead out of the folder, with the option on.
  SetLastUsed("..\\Good");
  SetLoadLast(1);
  Open();
  EXPECT_EQ(ListTexts(list_), (std::vector<std::string>{kDefault, "Good"}));
  EXPECT_EQ(afx::sim::Text(page_, kLastUsed), kDefault);
  EXPECT_EQ(LastUsed(), kDefault);
  EXPECT_EQ(Mark(list_), 0);
  SetLoadLast(0);
  Close();
  Open();
  EXPECT_EQ(Mark(list_), -1);
  Close();
  // The defaults were applied for the last used profile; the files stay as they were.
  SetPixelType(TWPT_RGB);
  EXPECT_EQ(CustomData(), before);
  EXPECT_EQ(fs::file_size(HostFile("Big.prf")), 17u << 20);
  EXPECT_EQ(quenta_test::ReadFile(HostFile("Good.prf")), good);
}

TEST_F(ProfileFiles, ImportWritesTheFileIntoTheFolderAndAppliesIt) {
  Folder();
  SetPixelType(TWPT_GRAY);
  const std::string data = CustomData();
  const std::string file = documents_ + "\\Scans.v2.prf";
  WriteHostFile(win32::MapPath(file), data);
  SetPixelType(TWPT_RGB);
  Open();
  afx::sim::AnswerFileDialog({file});
  afx::sim::Click(GetDlgItem(page_, kImport));
  Pump();
  ASSERT_EQ(afx::sim::CommonDialogs().size(), 1u);
  const auto& asked = afx::sim::CommonDialogs()[0];
  EXPECT_EQ(asked.kind, "open");
  EXPECT_EQ(asked.owner, page_);
  EXPECT_EQ(asked.title, "Specify file name to import Profile from it");
  EXPECT_EQ(asked.filter, "*.prf|*.prf|*.*|*.*");
  EXPECT_EQ(asked.flags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY));
  EXPECT_EQ(asked.initialDir, documents_ + "\\");
  EXPECT_EQ(asked.initialFile, "");
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(ListTexts(list_), (std::vector<std::string>{kDefault, "Scans.v2"}));
  EXPECT_EQ(Mark(list_), 1);
  EXPECT_EQ(CaptionProfile(), " - Scans.v2");
  Close();
  EXPECT_EQ(PixelType(), TWPT_GRAY);
  EXPECT_EQ(quenta_test::ReadFile(HostFile("Scans.v2.prf")), data);
}

TEST_F(ProfileFiles, ImportFailuresPutTheSettingsBack) {
  Folder();
  SetPixelType(TWPT_GRAY);
  const std::string good = CustomData();
  SetPixelType(TWPT_RGB);
  const std::string before = CustomData();
  struct Case {
    const char* name;
    std::function<void(Profiles*)> answer;
    std::vector<std::string> boxes;
  };
  auto file = [this](const std::string& name, const std::string& bytes) {
    const std::string path = documents_ + "\\" + name;
    WriteHostFile(win32::MapPath(path), bytes);
    return path;
  };
  const std::string big = file("Big.prf", good);
  fs::resize_file(win32::MapPath(big), 17u << 20);
  const std::vector<Case> cases = {
      {"cancelled", [](Profiles*) { afx::sim::CancelCommonDialog(); }, {}},
      {"dialog error", [](Profiles*) { afx::sim::FailCommonDialog(FNERR_INVALIDFILENAME); }, {kImportError}},
      {"another identity",
       [&](Profiles*) { afx::sim::AnswerFileDialog({file("Other.prf", OtherIdentity(good))}); }, {kImportError}},
      {"truncated", [&](Profiles*) { afx::sim::AnswerFileDialog({file("Short.prf", good.substr(0, 40))}); }, {kImportError}},
      {"17 MiB", [&](Profiles*) { afx::sim::AnswerFileDialog({big}); }, {kImportError}},
      {"no plain name", [&](Profiles*) { afx::sim::AnswerFileDialog({file("..prf", good)}); }, {kImportError}},
      {"empty name", [&](Profiles*) { afx::sim::AnswerFileDialog({file(".prf", good)}); }, {kImportError}},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    afx::sim::ClearMessageBoxes();
    c.answer(this);
    afx::sim::Click(GetDlgItem(page_, kImport));
    Pump();
    EXPECT_EQ(BoxTexts(), c.boxes);
    EXPECT_EQ(afx::sim::PendingCommonDialogAnswers(), 0u);
    EXPECT_EQ(PixelType(), TWPT_RGB);
    EXPECT_EQ(ListTexts(list_), (std::vector<std::string>{kDefault}));
    EXPECT_TRUE(Files().empty()) << Files().size();
  }
  Close();
  EXPECT_EQ(CustomData(), before);
}

TEST_F(ProfileFiles, ExportWritesTheCurrentSettingsOrTheMarkedProfile) {
  const std::string office = MakeProfile("Office", TWPT_GRAY);
  SetPixelType(TWPT_RGB);
  Open();
  const std::string current = documents_ + "\\current.prf";
  afx::sim::AnswerFileDialog({documents_ + "\\current"});  // the extension is the default one
  afx::sim::Click(GetDlgItem(page_, kExport));
  Pump();
  ClickItem(list_, 1);
  Pump();
  // An older file of that name is replaced (after the dialog's own question).
  const std::string copy = documents_ + "\\copy.prf";
  WriteHostFile(win32::MapPath(copy), "older");
  afx::sim::AnswerFileDialog({copy});
  afx::sim::AnswerMessageBox(IDYES);
  afx::sim::Click(GetDlgItem(page_, kExport));
  Pump();
  // A folder where the copy should go.
  fs::create_directory(win32::MapPath(documents_ + "\\taken.prf"));
  afx::sim::AnswerFileDialog({documents_ + "\\taken.prf"});
  afx::sim::AnswerMessageBox(IDYES);
  afx::sim::Click(GetDlgItem(page_, kExport));
  Pump();
  EXPECT_EQ(afx::sim::MessageBoxes().back().text, WithPath(kWriteError, documents_ + "\\taken.prf"));
  // A profile file grown past 16 MiB since it was listed is not read: the older copy stays.
  fs::resize_file(HostFile("Office.prf"), 17u << 20);
  afx::sim::AnswerFileDialog({copy});
  afx::sim::AnswerMessageBox(IDYES);
  afx::sim::Click(GetDlgItem(page_, kExport));
  Pump();
  EXPECT_EQ(afx::sim::MessageBoxes().back().text, WithPath(kWriteError, copy));
  EXPECT_EQ(afx::sim::PendingMessageBoxAnswers(), 0u);
  const auto& asked = afx::sim::CommonDialogs();
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].kind, "save");
  EXPECT_EQ(asked[0].title, "Specify file name to export current settings to it");
  EXPECT_EQ(asked[1].title, "Specify file name to export this profile to it");
  EXPECT_EQ(asked[0].flags, static_cast<DWORD>(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST));
  EXPECT_EQ(asked[0].filter, "*.prf|*.prf|*.*|*.*");
  EXPECT_EQ(asked[0].initialDir, documents_ + "\\");
  Close();
  EXPECT_EQ(quenta_test::ReadFile(win32::MapPath(copy)), office);
  SetPixelType(TWPT_RGB);
  EXPECT_EQ(quenta_test::ReadFile(win32::MapPath(current)).size(), office.size());
  EXPECT_NE(quenta_test::ReadFile(win32::MapPath(current)), office);
}

TEST_F(ProfileFiles, AFolderWhereTheProfileGoesIsAWriteFailure) {
  struct Case {
    const char* name;
    int deleteAnswer;
    std::vector<std::string> boxes;
    size_t listed;
  };
  const Case cases[] = {
      {"No keeps the item", IDNO, {"", kDeleteQuestion}, 2},
      {"Yes cannot delete a folder", IDYES, {"", kDeleteQuestion, kDeleteError}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeProfile("Office", TWPT_GRAY);
    Open();
    ClickItem(list_, 1);
    Pump();
    fs::remove(HostFile("Office.prf"));
    fs::create_directory(HostFile("Office.prf"));
    afx::sim::ClearMessageBoxes();
    afx::sim::AnswerMessageBox(IDOK);
    afx::sim::AnswerMessageBox(c.deleteAnswer);
    afx::sim::Click(GetDlgItem(page_, kSave));
    Pump();
    std::vector<std::string> expected = c.boxes;
    expected[0] = WithPath(kWriteError, Folder() + "Office.prf");
    EXPECT_EQ(BoxTexts(), expected);
    EXPECT_EQ(ListTexts(list_).size(), c.listed);
    Close();
    fs::remove(HostFile("Office.prf"));
  }
}

TEST_F(ProfileFiles, OnlyPlainNamesAreSaved) {
  Folder();
  const char* names[] = {"a\\b", "a/b", "c:x", ".", ".."};
  Open();
  for (const char* name : names) {
    SCOPED_TRACE(name);
    afx::sim::ClearMessageBoxes();
    afx::sim::AnswerMessageBox(IDOK);
    SaveAsNamed(name);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{WithPath(kWriteError, Folder() + name + ".prf")}));
    EXPECT_EQ(ListTexts(list_), (std::vector<std::string>{kDefault}));
    EXPECT_TRUE(Files().empty());
  }
  Close();
}

TEST_F(ProfileFiles, WithoutAProfileFolderNothingIsWrittenByItsBareName) {
  // A file where the application data's PELMO folder would be: no profile folder can be made.
  WriteHostFile(win32::MapPath(appData_ + "\\PELMO"), "not a folder");
  char cwd[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof cwd, cwd);
  const fs::path bare = win32::MapPath(std::string(cwd) + "\\Loose.prf");
  const std::string imported = documents_ + "\\Loose.prf";
  WriteHostFile(win32::MapPath(imported), CustomData());
  Open();
  EXPECT_EQ(ListTexts(list_), (std::vector<std::string>{kDefault}));
  afx::sim::AnswerMessageBox(IDOK);
  SaveAsNamed("Loose");
  afx::sim::AnswerFileDialog({imported});
  afx::sim::AnswerMessageBox(IDOK);
  afx::sim::Click(GetDlgItem(page_, kImport));
  Pump();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{WithPath(kWriteError, "Loose.prf"), kImportError}));
  EXPECT_EQ(ListTexts(list_), (std::vector<std::string>{kDefault}));
  EXPECT_FALSE(fs::exists(bare));
  Close();
}

TEST_F(Profiles, TheCheckBoxTipIsTheLastUsedName) {
  MakeProfile("Office", TWPT_GRAY);
  Open();
  ClickItem(list_, 1);
  Pump();
  // The mouse rests on the check box until its tip shows.
  HWND box = GetDlgItem(page_, kLoadLast);
  RECT r{};
  GetClientRect(box, &r);
  afx::sim::MouseMove(box, POINT{r.right / 2, r.bottom / 2});
  afx::sim::AdvanceTime(2000);
  Pump();
  std::string shown;
  for (HWND top : afx::sim::TopLevelWindows()) {
    char cls[64] = {};
    GetClassNameA(top, cls, sizeof cls);
    if (std::string(cls) == TOOLTIPS_CLASSA && afx::sim::Visible(top)) shown = afx::sim::Text(top);
  }
  EXPECT_EQ(shown, "Office");
  Close();
}

TEST_F(Profiles, PicturesOfThePageTheNamingAndTheQuestion) {
  MakeProfile("Office", TWPT_GRAY);
  MakeProfile("Archive of the Year 2026 scans in colour", TWPT_RGB);
  Open();
  const std::vector<std::string> texts = ListTexts(list_);
  const int office = static_cast<int>(std::find(texts.begin(), texts.end(), "Office") - texts.begin());
  ClickItem(list_, office);
  Pump();
  ExpectPicture(page_, "profiles_page");
  ExpectDump(page_, "profiles_page");

  afx::sim::Click(GetDlgItem(page_, kSaveAs));
  Pump();
  afx::sim::Type("New");
  ExpectPicture(page_, "profiles_naming");
  ExpectDump(page_, "profiles_naming");
  afx::sim::PressKey(VK_ESCAPE);
  Pump();

  ChangeSettings();
  afx::sim::OnModal([this](HWND d) {
    ExpectPicture(d, "confirm_change");
    ExpectDump(d, "confirm_change");
    afx::sim::PressKey(VK_ESCAPE);
  });
  ClickItem(list_, 0);
  Pump();
  EXPECT_EQ(Mark(list_), office);
  Close();
}

}  // namespace
}  // namespace quenta_ui_test
