// Cancel pressed in the progress dialog while a scan runs, end to end: quenta loaded through the
// manager stand-in, the driver and the emulated scanner, the source enabled without its settings
// dialog but with its indicators. The transfer in hand answers TWRC_CANCEL, the scanner is told
// that the scan has ended, and the progress dialog goes away.
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "LoadResString.h"
#include "Pelmo4700DSApp.h"
#include "afx/sim.h"
#include "ui_fixture.h"
#include "win32/files.h"
#include "win32/modules.h"

namespace quenta_ui_test {
namespace {

class ScanCancel : public SourceSession {
 protected:
  void SetUp() override {
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), &QuentaResources());
    emulator::ScannerConfig config;
    config.sheets = 3;
    trace_ = quenta_test::TraceLog::On;
    OpenSource(config);
  }
  void TearDown() override { win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr); }

  // A one-value in the manager's memory (plain memory with the Linux manager).
  void SetOne(TW_UINT16 cap, TW_UINT16 type, const void* item, size_t size) {
    auto* container = static_cast<BYTE*>(std::calloc(1, 2 + size));
    std::memcpy(container, &type, 2);
    std::memcpy(container + 2, item, size);
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, container};
    const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    std::free(container);
    ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << "capability " << cap << " " << SourceCondition();
  }
  void SetOne(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value) { SetOne(cap, type, &value, sizeof value); }

  // The progress dialog: the visible top-level window whose caption names the maker and family.
  static HWND ProgressDialog() {
    const std::string title = LoadResString(10000) + " " + LoadResString(10001) + " ";
    for (HWND top : afx::sim::TopLevelWindows())
      if (afx::sim::Visible(top) && afx::sim::Text(top).rfind(title, 0) == 0) return top;
    return nullptr;
  }

};

TEST_F(ScanCancel, CancelInTheProgressDialogEndsTheTransferAndTheScan) {
  struct Case {
    const char* name;
    TW_UINT16 mech;
  } cases[] = {{"native", TWSX_NATIVE}, {"memory", TWSX_MEMORY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetOne(ICAP_XFERMECH, TWTY_UINT16, c.mech);
    SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY);
    SetOne(CAP_INDICATORS, TWTY_BOOL, 1);
    TW_FIX32 dpi{100, 0};  // a small page: the scan ends long before it is whole
    SetOne(ICAP_XRESOLUTION, TWTY_FIX32, &dpi, sizeof dpi);
    SetOne(ICAP_YRESOLUTION, TWTY_FIX32, &dpi, sizeof dpi);
    TW_FRAME letter;
    MakeFrame(letter, 0, 0, 8.5f, 11);
    SetOne(ICAP_FRAMES, TWTY_FRAME, &letter, sizeof letter);
    const size_t endsBefore = quenta_test::Count(TestRoot().Trace(), " CSTIdevice::Scan Param1=0x4\r\n");
    ASSERT_EQ(Enable(false), TWRC_SUCCESS) << SourceCondition();
    const HWND progress = ProgressDialog();
    ASSERT_NE(progress, nullptr) << "the indicators show while the scan runs";
    EXPECT_NE(GetDlgItem(progress, IDCANCEL), nullptr);
    PostMessageA(GetDlgItem(progress, IDCANCEL), BM_CLICK, 0, 0);

    TW_UINT16 rc;
    TW_HANDLE dib = nullptr;
    std::vector<BYTE> buffer(65536);
    TW_IMAGEMEMXFER strip{};
    if (c.mech == TWSX_NATIVE) {
      rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    } else {
      strip.Compression = TWON_DONTCARE16;
      strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      strip.Memory.Length = static_cast<TW_UINT32>(buffer.size());
      strip.Memory.TheMem = buffer.data();
      rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
    }
    EXPECT_EQ(rc, TWRC_CANCEL);
    EXPECT_EQ(dib, nullptr) << "no page is handed over";
    EXPECT_FALSE(IsWindow(progress)) << "the progress dialog goes with the scan";
    EXPECT_EQ(quenta_test::Count(TestRoot().Trace(), " CSTIdevice::Scan Param1=0x4\r\n"), endsBefore + 1)
        << "the scanner hears that the scan has ended";
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    EXPECT_EQ(Disable(), TWRC_SUCCESS);
  }
}

}  // namespace
}  // namespace quenta_ui_test
