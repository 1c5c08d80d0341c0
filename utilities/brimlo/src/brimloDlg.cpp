// The main dialog: the component, the lists, the flash worker and the dialog's life.
#include "brimloDlg.h"

#include <memory>

#include "com/combase.h"
#include "com/stream.h"
#include "win32/system.h"

std::atomic<bool> g_bFlashInProgress{false};

namespace {

constexpr COLORREF kProgressBackground = RGB(190, 190, 190);
constexpr COLORREF kProgressBar = RGB(75, 236, 49);
constexpr DWORD kProgressAnimationMs = 250;
constexpr int kMaxPath = 260;

// What the dialog hands its worker; the worker owns it and deletes it.
struct FlashJob {
  CString path;
  HWND dialog = nullptr;
  IStream* component = nullptr;  // the component's default interface, marshalled for the worker
};

// The flash worker: calls the component's flash on an interface valid on its own thread, shows
// nothing, and hands the call's result to the dialog's thread with WM_FLASH_FINISHED.
UINT FlashWorker(LPVOID parameter) {
  std::unique_ptr<FlashJob> job(static_cast<FlashJob*>(parameter));
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const bool initialized = SUCCEEDED(hr);
  ITobrelCtrlEx* component = nullptr;
  if (initialized)
    hr = CoGetInterfaceAndReleaseStream(job->component, IID_ITobrelCtrlEx, reinterpret_cast<void**>(&component));
  else
    job->component->Release();
  job->component = nullptr;
  if (SUCCEEDED(hr)) {
    const std::u16string wide = win32::AnsiToWide(std::string_view(job->path.GetString(), job->path.GetLength()));
    BSTR path = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    hr = path ? component->FlashFirmware(path) : E_OUTOFMEMORY;
    SysFreeString(path);
    component->Release();
  }
  if (initialized) CoUninitialize();
  g_bFlashInProgress = false;
  ::PostMessageA(job->dialog, WM_FLASH_FINISHED, static_cast<WPARAM>(static_cast<uint32_t>(hr)), 0);
  return 0;
}

}  // namespace

CString FlashErrorText(HRESULT hr) {
  const int id = -static_cast<int16_t>(static_cast<uint32_t>(hr) & 0xFFFF);
  CString text;
  if (id <= 0 || !text.LoadString(static_cast<UINT>(id)) || text.IsEmpty()) text = "Unknown Error";
  return text;
}

BEGIN_MESSAGE_MAP(CbrimloDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_SELECT_SCANNER, OnSelectScanner)
ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_FLASH_FIRMWARE, OnFlashFirmware)
ON_MESSAGE(WM_FLASH_FINISHED, OnFlashFinished)
ON_MESSAGE(WM_FLASH_EVENT, OnFlashEvent)
END_MESSAGE_MAP()

CbrimloDlg::CbrimloDlg(CWnd* parent) : CDialog(IDD_BRIMLO_DIALOG, parent) {
  m_hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
  if (m_hIcon == nullptr) m_hIcon = ::LoadIconA(nullptr, IDI_APPLICATION);
  g_bFlashInProgress = false;
}

CbrimloDlg::~CbrimloDlg() {
  // A dialog whose window never came or went another way still lets its worker end first.
  WaitForWorker();
  ReleaseComponent();
  if (m_bComInitialized) CoUninitialize();
}

void CbrimloDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_SCANNER_LIST, m_ScannerList);
  DDX_Control(dx, IDC_VERSION_LIST, m_VersionList);
  DDX_Control(dx, IDC_PROGRESS, m_Progress);
  DDX_Control(dx, IDC_FILE_PATH, m_FilePath);
  DDX_Text(dx, IDC_FLASH_FILE_LABEL, m_strFlashFileLabel);
  DDX_Text(dx, IDC_FLASH_FILE, m_strFlashFile);
  DDX_Text(dx, IDC_STATUS, m_strStatus);
  DDX_Text(dx, IDC_CONNECTED, m_strConnected);
}

BOOL CbrimloDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString about;
  about.LoadString(IDS_ABOUTBOX);
  if (CMenu* menu = GetSystemMenu(FALSE); menu != nullptr && !about.IsEmpty()) {
    menu->AppendMenu(MF_SEPARATOR);
    menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about);
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  m_bComInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  if (FAILED(CoCreateInstance(CLSID_TobrelCtrlEx, nullptr, CLSCTX_INPROC_SERVER, IID_ITobrelCtrlEx,
                              reinterpret_cast<void**>(&m_pComponent)))) {
    m_pComponent = nullptr;
    AfxMessageBox("CoCreateInstance of TobrelCtrlEx failed.");
    return TRUE;
  }
  if (FAILED(m_pComponent->QueryInterface(IID_ICoFlashableScanners, reinterpret_cast<void**>(&m_pScanners)))) {
    m_pScanners = nullptr;
    AfxMessageBox("QueryInterface of ICoFlashableScanners failed.");
    return TRUE;
  }
  if (FAILED(m_pComponent->QueryInterface(IID_ICoComponentVersions, reinterpret_cast<void**>(&m_pVersions)))) {
    m_pVersions = nullptr;
    AfxMessageBox("QueryInterface of ICoComponentVersions failed.");
    return TRUE;
  }

  m_ComponentNames = {{0, "Main Firmware"}, {1, "Boot Code"}, {2, "CPLD"},
                      {3, "Imaging FPGA"},  {4, "Host FPGA"}, {5, "Camera Interface FPGA"}};
  m_StateTexts = {{kFlashIdle, "Flash State Idle"},           {kFlashWaitingForFile, "Waiting for File Data"},
                  {kFlashFileReceived, "File Data Received"}, {kFlashPreparing, "Flash Preparation"},
                  {kFlashWriting, "Writing to Flash"},        {kFlashComplete, "Flash Complete"},
                  {kFlashFailed, "File Transfer Failed"}};

  m_Progress.SetRange(0, 100);
  m_Progress.SetPos(0);
  m_Progress.EnableWindow(TRUE);
  m_Progress.SetBkColor(kProgressBackground);
  m_Progress.SetBarColor(kProgressBar);
  ::AnimateWindow(m_Progress.m_hWnd, kProgressAnimationMs, AW_BLEND | AW_SLIDE | AW_ACTIVATE);

  m_strFlashFileLabel = "Flash File:";
  m_pSink = new CQrn_FlashEventSink(m_pComponent, m_hWnd);
  m_strConnected = "None";
  UpdateData(FALSE);

  if (ListScanners() > 0) GetDlgItem(IDC_SELECT_SCANNER)->EnableWindow(TRUE);

  m_Settings.SetFileName("flash.ini");
  const char* folder = m_Settings.ReadValue("Folder");
  m_strFolder = folder != nullptr ? folder : "";
  const char* file = m_Settings.ReadValue("File");
  m_strFirmwarePath = file != nullptr ? file : "";
  m_FilePath.SetWindowText(m_strFirmwarePath);
  return TRUE;
}

LONG CbrimloDlg::ListScanners() {
  CWaitCursor wait;
  LONG count = 0;
  const HRESULT hr = m_pScanners->GetCount(&count);
  if (FAILED(hr)) {
    count = 0;
    ShowError(hr);
    m_strConnected.Empty();
    UpdateData(FALSE);
  }
  m_ScannerList.ResetContent();
  for (LONG i = 0; i < count; ++i) {
    ICoFlashableScanner* item = nullptr;
    if (FAILED(m_pScanners->GetItem(i, &item)) || item == nullptr) continue;
    BSTR name = nullptr, location = nullptr;
    LONG state = -1;
    item->get_Name(&name);
    item->get_Location(&location);
    item->get_State(&state);
    if (state == kScannerReady) {
      const std::string line =
          win32::WideToAnsi(com::BstrText(name)) + " " + win32::WideToAnsi(com::BstrText(location));
      const int at = m_ScannerList.AddString(line.c_str());
      // The list sorts its lines: each keeps the component's own index of its scanner.
      if (at >= 0) m_ScannerList.SetItemData(at, static_cast<DWORD_PTR>(i));
      UpdateData(FALSE);
    }
    SysFreeString(name);
    SysFreeString(location);
    item->Release();
  }
  if (m_ScannerList.GetCount() > 0) m_ScannerList.SetCurSel(0);
  if (SUCCEEDED(hr) && count == 0) AfxMessageBox(IDS_NO_SCANNER);
  m_VersionList.ResetContent();
  return count;
}

void CbrimloDlg::ListVersions() {
  m_VersionList.ResetContent();
  LONG count = 0;
  if (FAILED(m_pVersions->GetCount(&count))) count = 0;
  for (LONG i = 0; i < count; ++i) {
    ICoComponentVersion* item = nullptr;
    if (FAILED(m_pVersions->GetItem(i, &item)) || item == nullptr) continue;
    LONG id = -1;
    BSTR version = nullptr;
    item->get_ComponentId(&id);
    item->get_Version(&version);
    auto name = m_ComponentNames.find(id);
    CString line = name != m_ComponentNames.end() ? name->second : CString();
    line += ": ";
    line += win32::WideToAnsi(com::BstrText(version)).c_str();
    m_VersionList.AddString(line);
    UpdateData(FALSE);
    SysFreeString(version);
    item->Release();
  }
}

void CbrimloDlg::OnSelectScanner() {
  const int line = m_ScannerList.GetCurSel();
  // The component's index of the chosen scanner, not the line's place in the sorted list.
  const LONG index = line >= 0 ? static_cast<LONG>(m_ScannerList.GetItemData(line)) : -1;
  const HRESULT hr = m_pComponent->SelectScanner(index);
  if (FAILED(hr)) {
    ShowError(hr);
    return;
  }
  m_ScannerList.GetText(line, m_strConnected);
  UpdateData(FALSE);
  ListVersions();
  GetDlgItem(IDC_FLASH_FIRMWARE)->EnableWindow(TRUE);
}

void CbrimloDlg::OnBrowse() {
  char file[kMaxPath] = {};
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  CWnd* active = GetActiveWindow();
  ofn.hwndOwner = active != nullptr ? active->m_hWnd : m_hWnd;
  ofn.lpstrFilter = "Firmware Files (*.qxn)\0*.qxn\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = m_strFolder.GetString();
  ofn.lpstrTitle = "Select Flash File to Download";
  ofn.Flags = OFN_LONGNAMES | OFN_NODEREFERENCELINKS | OFN_EXPLORER | OFN_FILEMUSTEXIST;
  if (!::GetOpenFileNameA(&ofn)) return;
  m_strFirmwarePath = file;
  const int slash = m_strFirmwarePath.ReverseFind('\\');
  m_strFolder = slash >= 0 ? m_strFirmwarePath.Left(slash) : CString();
  m_FilePath.SetWindowText(m_strFirmwarePath);
  m_bFileChosen = true;
}

void CbrimloDlg::OnFlashFirmware() {
  for (int id : {int{IDC_SELECT_SCANNER}, int{IDC_FLASH_FIRMWARE}, int{IDOK}, int{IDC_BROWSE}})
    GetDlgItem(id)->EnableWindow(FALSE);
  g_bFlashInProgress = true;
  m_Progress.SetPos(0);
  m_strFlashFile = m_strFirmwarePath;
  UpdateData(FALSE);
  auto* job = new FlashJob;
  job->path = m_strFirmwarePath;
  job->dialog = m_hWnd;
  HRESULT hr = CoMarshalInterThreadInterfaceInStream(IID_ITobrelCtrlEx, m_pComponent, &job->component);
  CWinThread* worker = nullptr;
  if (SUCCEEDED(hr)) {
    worker = AfxBeginThread(FlashWorker, job, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (worker == nullptr) {
      job->component->Release();
      hr = E_OUTOFMEMORY;
    }
  }
  if (worker == nullptr) {
    delete job;
    g_bFlashInProgress = false;
    PostMessage(WM_FLASH_FINISHED, static_cast<WPARAM>(static_cast<uint32_t>(hr)), 0);
    return;
  }
  // The dialog keeps the thread object, to wait for the worker before it lets the component go.
  worker->m_bAutoDelete = FALSE;
  m_pWorker = worker;
  worker->ResumeThread();
}

LRESULT CbrimloDlg::OnFlashFinished(WPARAM wParam, LPARAM) {
  WaitForWorker();
  for (int id : {int{IDC_BROWSE}, int{IDC_FILE_PATH}, int{IDC_SELECT_SCANNER}, int{IDC_FLASH_FIRMWARE}, int{IDOK}})
    GetDlgItem(id)->EnableWindow(TRUE);
  const HRESULT hr = static_cast<HRESULT>(static_cast<uint32_t>(wParam));
  m_bFlashFailed = FAILED(hr);
  if (FAILED(hr)) ShowError(hr);
  return 0;
}

LRESULT CbrimloDlg::OnFlashEvent(WPARAM wParam, LPARAM lParam) {
  const LONG state = static_cast<LONG>(static_cast<uint32_t>(wParam) >> 16);
  const LONG status = static_cast<LONG>(lParam);
  auto text = m_StateTexts.find(state);
  m_strStatus = text != m_StateTexts.end() ? text->second : CString();
  if (status >= 0) m_Progress.SetPos(static_cast<int>(wParam & 0xFFFF));
  if (state == kFlashComplete) {
    CString message, caption;
    message.LoadString(IDS_FLASH_COMPLETED);
    caption.LoadString(IDS_FLASH_COMPLETE);
    MessageBox(message, caption, MB_OK);
  }
  UpdateData(FALSE);
  return 0;
}

void CbrimloDlg::OnOK() {
  if (m_bFileChosen) m_Settings.WriteSettings(m_strFirmwarePath, m_strFolder);
  EndDialog(IDOK);
}

void CbrimloDlg::OnCancel() {
  if (!MayClose()) return;
  EndDialog(IDCANCEL);
}

void CbrimloDlg::OnSysCommand(UINT id, LPARAM lParam) {
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
    return;
  }
  if ((id & 0xFFF0) == SC_CLOSE && !MayClose()) return;
  CDialog::OnSysCommand(id, lParam);
}

bool CbrimloDlg::MayClose() {
  if (!g_bFlashInProgress) return true;
  if (AfxMessageBox("FW Download in progress.\n\nAre you sure you want to Cancel?", MB_YESNO) != IDYES) return false;
  // The component cannot stop a flash: the dialog ends when the worker has ended.
  CWaitCursor wait;
  WaitForWorker();
  return true;
}

void CbrimloDlg::WaitForWorker() {
  if (m_pWorker == nullptr) return;
  ::WaitForSingleObject(m_pWorker->m_hThread, INFINITE);
  delete m_pWorker;
  m_pWorker = nullptr;
}

void CbrimloDlg::OnPaint() {
  if (IsIconic()) {
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (rect.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
    return;
  }
  CDialog::OnPaint();
}

HCURSOR CbrimloDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CbrimloDlg::OnDestroy() {
  // The sink, the component and COM go only once no worker can call them any more.
  WaitForWorker();
  ReleaseComponent();
  if (m_bComInitialized) CoUninitialize();
  m_bComInitialized = false;
  CDialog::OnDestroy();
}

void CbrimloDlg::ReleaseComponent() {
  if (m_pSink != nullptr) {
    m_pSink->Disconnect();
    m_pSink->Release();
    m_pSink = nullptr;
  }
  if (m_pVersions != nullptr) m_pVersions->Release();
  if (m_pScanners != nullptr) m_pScanners->Release();
  if (m_pComponent != nullptr) m_pComponent->Release();
  m_pVersions = nullptr;
  m_pScanners = nullptr;
  m_pComponent = nullptr;
}

void CbrimloDlg::ShowError(HRESULT hr) { AfxMessageBox(FlashErrorText(hr)); }
