// The firmware flash tool's main dialog: it creates the firmware-update component TobrelCtrlEx,
// lists the flashable scanners and the selected scanner's firmware component versions, and
// flashes a chosen firmware file "*.qxn" on a worker thread while it shows the component's flash
// states and progress. The last file and its folder are kept in "flash.ini".
#pragma once

#include <atomic>
#include <map>

#include "TobrelCtrlEx.h"
#include "UtilitySettings.h"
#include "afx/afxwin.h"
#include "com/refcounted.h"
#include "win32/modules.h"

// Resource ids of the tool.
enum : UINT {
  IDD_ABOUTBOX = 100,
  IDD_BRIMLO_DIALOG = 102,
  IDR_MAINFRAME = 128,
  IDS_ABOUTBOX = 101,
  IDS_FLASH_COMPLETED = 28,
  IDS_FLASH_COMPLETE = 29,
  IDS_NO_SCANNER = 166,
};

// Control ids of the main dialog.
enum : int {
  IDC_SCANNER_LIST = 1000,
  IDC_SCANNER_GROUP = 1001,
  IDC_SELECT_HINT = 1002,
  IDC_VERSION_LIST = 1003,
  IDC_VERSION_GROUP = 1004,
  IDC_DOWNLOAD_GROUP = 1006,
  IDC_PROGRESS = 1007,
  IDC_STATUS_LABEL = 1008,
  IDC_FLASH_FILE_LABEL = 1009,
  IDC_STATUS = 1010,
  IDC_BROWSE = 1011,
  IDC_FILE_PATH = 1012,
  IDC_SELECT_SCANNER = 1013,
  IDC_FLASH_FIRMWARE = 1014,
  IDC_FLASH_FILE = 1015,
  IDC_CONNECTED_LABEL = 1016,
  IDC_CONNECTED = 1017,
};

// The system menu's about entry.
inline constexpr UINT IDM_ABOUTBOX = 0x0010;

// Private messages of the dialog: the flash has ended (wParam: the flash call's HRESULT), and a
// flash event (wParam: the state in the high 16 bits, the percentage in the low 16; lParam: the
// status).
inline constexpr UINT WM_FLASH_FINISHED = 0x500;
inline constexpr UINT WM_FLASH_EVENT = 0x501;

// The tool's resources: its dialog templates and string table.
const win32::ModuleResources& BrimloResources();

// The text of a failed component call: the string-table text whose number is the HRESULT's low 16
// bits read as a signed number and negated, or "Unknown Error".
CString FlashErrorText(HRESULT hr);

// Set while a flash runs, by the dialog before the worker starts; cleared by the worker when the
// component's flash call has returned.
extern std::atomic<bool> g_bFlashInProgress;

// Receives the component's events (_ITobrelCtrlExEvents) and posts each as WM_FLASH_EVENT to the
// dialog's window; events may come on any thread. It connects in its constructor; Disconnect
// undoes that and lets the component go.
class CQrn_FlashEventSink final : public com::RefCounted<CQrn_FlashEventSink, IDispatch> {
 public:
  CQrn_FlashEventSink(ITobrelCtrlEx* component, HWND dialog);
  bool Connected() const { return m_dwCookie != 0; }
  void Disconnect();

  HRESULT QueryInterface(REFIID iid, void** object) override;
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID id, REFIID reserved, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argumentError) override;

 private:
  friend class com::RefCounted<CQrn_FlashEventSink, IDispatch>;
  ~CQrn_FlashEventSink();

  ITobrelCtrlEx* m_pComponent = nullptr;
  IConnectionPoint* m_pPoint = nullptr;
  DWORD m_dwCookie = 0;
  HWND m_hDialog = nullptr;
};

class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
};

class CbrimloDlg : public CDialog {
 public:
  explicit CbrimloDlg(CWnd* parent = nullptr);
  ~CbrimloDlg() override;

  // Lists the scanners: the count the component reported (0 when the call failed).
  LONG ListScanners();
  void ListVersions();
  // Whether a flash worker is running.
  bool WorkerRunning() const { return m_pWorker != nullptr; }

  // The controls.
  CListBox m_ScannerList;
  CListBox m_VersionList;
  CProgressCtrl m_Progress;
  CEdit m_FilePath;
  // The texts bound to 1009, 1015, 1010 and 1017.
  CString m_strFlashFileLabel;
  CString m_strFlashFile;
  CString m_strStatus;
  CString m_strConnected;

  ITobrelCtrlEx* m_pComponent = nullptr;
  ICoFlashableScanners* m_pScanners = nullptr;
  ICoComponentVersions* m_pVersions = nullptr;
  std::map<LONG, CString> m_ComponentNames;
  std::map<LONG, CString> m_StateTexts;
  CString m_strFirmwarePath;
  CString m_strFolder;
  bool m_bFileChosen = false;
  // The last flash failed (the program then ends with exit code 1).
  bool m_bFlashFailed = false;
  CUtilitySettings m_Settings;
  CQrn_FlashEventSink* m_pSink = nullptr;
  HICON m_hIcon = nullptr;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnDestroy();
  afx_msg void OnSelectScanner();
  afx_msg void OnBrowse();
  afx_msg void OnFlashFirmware();
  afx_msg LRESULT OnFlashFinished(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFlashEvent(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowError(HRESULT hr);
  // While a flash runs: asks whether to cancel; on Yes waits for the worker to end. False when
  // the dialog is to stay open.
  bool MayClose();
  void WaitForWorker();
  void ReleaseComponent();

  CWinThread* m_pWorker = nullptr;
  bool m_bComInitialized = false;
};
