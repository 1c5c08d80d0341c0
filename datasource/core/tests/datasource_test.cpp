// The device data source object in this process, against the driver and the emulated scanner:
// open and close with the escapes they send, the window tables, enable and disable with and
// without the settings dialog, and the failures an application sees.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DataSource/CorvaneDataSource.h"
#include "Pelmo4700DSApp.h"
#include "Pelmo4700DataSource.h"
#include "fake_dsm.h"
#include "quenta_fixture.h"

namespace {

using quenta_test::Count;
using quenta_test::ScannerRoot;

class DataSource : public quenta_test::SourceFixture<CPelmo4700DataSource> {
 protected:
  TW_UINT16 EnableDS(bool showUI) {
    TW_USERINTERFACE ui{static_cast<TW_BOOL>(showUI ? 1 : 0), 0, nullptr};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  }
  // Ends the scan when one runs (pending transfers reset), then disables.
  TW_UINT16 DisableDS() {
    if (source_->GetTwainState() == 6) {
      TW_PENDINGXFERS pending{};
      EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    }
    TW_USERINTERFACE ui{0, 0, nullptr};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  std::string Trace() { return quenta_test::ReadTrace(); }
  // The emulated scanner's letter paper as the page to scan.
  void ScanLetter() {
    TW_FRAME letter;
    MakeFrame(letter, 0, 0, 8.5f, 11);
    source_->SetIFrames(letter);
  }
};

TEST_F(DataSource, IdentityComesFromTheStringTableAndTheVersionResource) {
  Make({}, false);
  TW_IDENTITY identity{};
  ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
  EXPECT_STREQ(identity.Manufacturer, "Selbrin Pelmo");
  EXPECT_STREQ(identity.ProductFamily, "Document Imaging");
  EXPECT_STREQ(identity.ProductName, "PELMO Scanner: Plexaris 4700");
  EXPECT_EQ(identity.ProtocolMajor, 2);
  EXPECT_EQ(identity.ProtocolMinor, 0);
  const TW_UINT32 groups = identity.SupportedGroups, id = identity.Id;  // packed: read out first
  EXPECT_EQ(groups, DG_CONTROL | DG_IMAGE | DF_DS2);
  EXPECT_EQ(identity.Version.Language, TWLG_ENGLISH_USA);
  EXPECT_EQ(identity.Version.Country, TWCY_USA);
  EXPECT_EQ(id, 0u);
  // The library's own version resource (registered for the test program): FileVersion
  // "1, 0, 0, 0" gives 1.0 and "1. 0. 0. 0".
  EXPECT_EQ(identity.Version.MajorNum, 1);
  EXPECT_EQ(identity.Version.MinorNum, 0);
  EXPECT_STREQ(identity.Version.Info, "1. 0. 0. 0");
}

TEST_F(DataSource, OpenReadsCapabilitiesOnceAndProfilesAndSettingsEveryTime) {
  TraceOn();
  Make();
  ASSERT_EQ(OpenDS(), TWRC_SUCCESS);
  std::string trace = Trace();
  EXPECT_EQ(Count(trace, " CSTIdevice::GetScannerCaps\r\n"), 1u);
  EXPECT_EQ(Count(trace, " CSTIdevice::GetICC Param1=0x0\r\n"), 1u);
  EXPECT_EQ(Count(trace, " CSTIdevice::GetICC Param1=0x1\r\n"), 1u);  // a duplex scanner
  EXPECT_EQ(Count(trace, " CSTIdevice::GetScannerSettings\r\n"), 1u);
  EXPECT_LT(trace.find("GetScannerCaps"), trace.find("GetICC"));
  EXPECT_LT(trace.find("GetICC"), trace.find("GetScannerSettings"));
  EXPECT_EQ(source_->GetCapsStrings().text[1].empty(), false) << "the product string names the profile folder";
  ASSERT_NE(source_->GetIccProfile(0), nullptr);
  EXPECT_EQ(source_->GetDevice().GetLockState(), 1);

  TW_SETUPMEMXFER setup{};
  ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
  EXPECT_EQ(setup.MinBufSize, 65536u);
  EXPECT_EQ(setup.MaxBufSize, 65536u);
  EXPECT_EQ(setup.Preferred, 1048576u);

  ASSERT_EQ(CloseDS(), TWRC_SUCCESS);
  EXPECT_EQ(source_->GetWindowTable(), nullptr);
  EXPECT_EQ(source_->GetIccProfile(0), nullptr);
  EXPECT_EQ(source_->GetDevice().GetLockState(), 1) << "closed: no device, the state as the unlock left it";
  EXPECT_FALSE(source_->GetDevice().IsOpen());

  ASSERT_EQ(OpenDS(), TWRC_SUCCESS);
  trace = Trace();
  EXPECT_EQ(Count(trace, " CSTIdevice::GetScannerCaps\r\n"), 1u) << "the capability block is kept";
  EXPECT_EQ(Count(trace, " CSTIdevice::GetICC Param1=0x0\r\n"), 2u);
  EXPECT_EQ(Count(trace, " CSTIdevice::GetScannerSettings\r\n"), 2u);
  EXPECT_EQ(Count(trace, "Escape returned hRes=0x0\r\n") >= 5u, true);
}

TEST_F(DataSource, WindowTableFollowsTheScannersWindowCounts) {
  TraceOn();
  struct Case {
    bool duplex;
    uint8_t counts;  // upper four bits front, lower four bits back
    std::vector<BYTE> ids;
  };
  const Case cases[] = {
      {true, 0x31, {0x00, 0x40, 0x01, 0x41}},
      {false, 0x31, {0, 1, 2, 3}},
      {true, 0x00, {0x00, 0x40}},
      {false, 0x00, {0}},
      {true, 0x13, {0x00, 0x40, 0x01, 0x41}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "duplex " << c.duplex << " counts " << int(c.counts));
    emulator::ScannerConfig config;
    config.duplex = c.duplex;
    config.windowCounts = c.counts;
    Make(config);
    ASSERT_EQ(OpenDS(), TWRC_SUCCESS) << Condition();
    ASSERT_EQ(source_->GetWindowCount(), c.ids.size());
    const BYTE* table = source_->GetWindowTable();
    for (size_t i = 0; i < c.ids.size(); ++i) {
      EXPECT_EQ(table[kSettingsHeaderSize + kScanWindowSize * i], c.ids[i]) << "window " << i;
      EXPECT_EQ(source_->GetOrderTable()[i], i == 0 ? 0 : 0xFF);
      EXPECT_EQ(source_->GetBackMirrorTable()[i], 0);
    }
    // The back profile is read only from a duplex scanner.
    EXPECT_EQ(source_->GetIccProfile(1) != nullptr, c.duplex);
    EXPECT_EQ(Count(Trace(), " CSTIdevice::GetICC Param1=0x1\r\n"), c.duplex ? 1u : 0u);
    ASSERT_EQ(CloseDS(), TWRC_SUCCESS);
  }
}

TEST_F(DataSource, EnableWithoutUserInterfaceHoldsTheLockUntilDisable) {
  Make();
  ASSERT_EQ(OpenDS(), TWRC_SUCCESS);
  ScanLetter();
  ASSERT_EQ(EnableDS(false), TWRC_SUCCESS);
  // Without the dialog the scan starts at once: the first image is ready.
  EXPECT_EQ(source_->GetTwainState(), 6);
  EXPECT_EQ(dsm_.Notifications(), std::vector<TW_UINT16>{MSG_XFERREADY});
  EXPECT_TRUE(source_->IsScanActive());
  EXPECT_EQ(source_->GetDevice().GetLockState(), 2);
  ASSERT_NE(source_->GetSettingsDialog(), nullptr);
  EXPECT_FALSE(source_->GetSettingsDialog()->IsVisible());
  // An escape while the source holds the lock neither locks nor unlocks.
  DWORD status = 0;
  EXPECT_EQ(source_->GetDevice().GetScannerStatus(0, &status), S_OK);
  EXPECT_EQ(source_->GetDevice().GetLockState(), 2);
  ASSERT_EQ(DisableDS(), TWRC_SUCCESS);
  EXPECT_FALSE(source_->IsScanActive()) << "disabling ends the scan";
  EXPECT_EQ(source_->GetDevice().GetLockState(), 1);
  EXPECT_EQ(source_->GetSettingsDialog(), nullptr);
  EXPECT_EQ(source_->GetTwainState(), 4);
  EXPECT_EQ(CloseDS(), TWRC_SUCCESS);
}

TEST_F(DataSource, CancelInTheSettingsDialogAsksToCloseAndRestoresTheSettings) {
  Make();
  ASSERT_EQ(OpenDS(), TWRC_SUCCESS);
  ASSERT_EQ(EnableDS(true), TWRC_SUCCESS);
  auto* dialog = dynamic_cast<CHeadlessSettingsDialog*>(source_->GetSettingsDialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsVisible());
  EXPECT_EQ(source_->GetDevice().GetLockState(), 2);
  dialog->PressCancel();
  EXPECT_TRUE(source_->IsCancelled());
  ASSERT_EQ(dsm_.Notifications(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  ASSERT_EQ(DisableDS(), TWRC_SUCCESS);
  EXPECT_EQ(source_->GetDevice().GetLockState(), 1);
  EXPECT_EQ(dsm_.LiveAllocations(), 0u) << "the snapshot is handed back and freed";
  EXPECT_EQ(CloseDS(), TWRC_SUCCESS);
}

TEST_F(DataSource, ScanButtonSavesTheConfigurationAndStartsTheScan) {
  Make();
  ASSERT_EQ(OpenDS(), TWRC_SUCCESS);
  ScanLetter();
  ASSERT_EQ(EnableDS(true), TWRC_SUCCESS);
  auto* dialog = dynamic_cast<CHeadlessSettingsDialog*>(source_->GetSettingsDialog());
  ASSERT_NE(dialog, nullptr);
  dialog->PressScan();
  EXPECT_EQ(source_->GetTwainState(), 6);
  EXPECT_EQ(dsm_.Notifications(), std::vector<TW_UINT16>{MSG_XFERREADY});
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Selbrin Pelmo\\PELMO Scanner: Plexaris 4700\\1.0", 0, KEY_READ,
                          &key),
            ERROR_SUCCESS);
  if (key != nullptr) RegCloseKey(key);
  ASSERT_EQ(DisableDS(), TWRC_SUCCESS);
}

TEST_F(DataSource, ScannerThatIsGoneFailsTheOpenWithDeviceOffline) {
  TraceOn();
  for (bool installed : {false, true}) {
    SCOPED_TRACE(installed ? "scanner disconnected" : "no scanner set up");
    Make({}, installed);
    if (installed) root_->scanner().Disconnect();
    EXPECT_EQ(OpenDS(), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_CHECKDEVICEONLINE);
    EXPECT_EQ(source_->GetTwainState(), 3);
    EXPECT_EQ(source_->GetWindowTable(), nullptr);
    EXPECT_FALSE(source_->GetDevice().IsOpen());
    EXPECT_NE(Trace().find(" CPelmo4700DataSource::Open m_Device.Open() failed with 0x"), std::string::npos);
    EXPECT_NE(Trace().find("Corvane DS: Failure Exception, ConditionCode 23, File Pelmo4700DataSource, Function "
                           "CPelmo4700DataSource::Open"),
              std::string::npos);
  }
}

TEST_F(DataSource, CallsFromAnotherApplicationAreRefused) {
  Make();
  ASSERT_EQ(OpenDS(), TWRC_SUCCESS);
  TW_IDENTITY other = app_;
  other.Id = 2;
  TW_IDENTITY identity = source_->GetOwnIdentity();
  EXPECT_EQ(source_->DSEntry(&other, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity), TWRC_FAILURE);
  EXPECT_EQ(source_->GetConditionCode(), TWCC_BADPROTOCOL);
  TW_SETUPMEMXFER setup{};
  EXPECT_EQ(source_->DSEntry(&other, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_FAILURE);
  EXPECT_EQ(source_->GetConditionCode(), TWCC_BADPROTOCOL);
  // The holder goes on undisturbed.
  EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
  EXPECT_EQ(CloseDS(), TWRC_SUCCESS);
}

}  // namespace
