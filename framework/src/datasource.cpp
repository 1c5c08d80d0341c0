// The protocol core: the entry point, the triplet routing, the TWAIN state machine from state 3
// to state 7, the DG_CONTROL triplets that open, enable, disable and close the source, and the
// calls back to the data source manager.
#include <cstdio>
#include <cstring>

#include "DataSource/CorvaneDataSource.h"
#include "DataSource/CorvaneScopeGuard.h"
#include "twain/dsm.h"
#include "win32/modules.h"
#include "win32/system.h"
#include "win32/time.h"

namespace Corvane {

namespace {

// "2024/03/07 09:05:01.000": the local time with the milliseconds always zero.
std::string LocalDateTimeText() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  char text[64];
  std::snprintf(text, sizeof(text), "%d/%02d/%02d %02d:%02d:%02d.000", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

}  // namespace

CTWAINDataSource::CTWAINDataSource() {
  MakeIdentity(m_Identity, "Corvane Imaging", "Corvane", "Corvane Application", 1, 0, TWLG_ENGLISH_USA, TWCY_USA, "",
               2, 0, DG_CONTROL | DG_IMAGE);
  m_AppIdentity = m_Identity;
  InitImageInfo(m_ImageInfo);
  m_ImageInfo.BitsPerSample[0] = 0;
  m_SetupMemXfer = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  std::memset(&m_SetupFileXfer, 0, sizeof(m_SetupFileXfer));
  MakeTempFilePath(m_SetupFileXfer.FileName, "TWAIN.BMP");
  m_SetupFileXfer.Format = TWFF_BMP;
  m_SetupFileXfer.VRefNum = -1;
  std::memset(&m_BWPalette, 0, sizeof(m_BWPalette));
  std::memset(&m_GrayPalette, 0, sizeof(m_GrayPalette));
}

CTWAINDataSource::~CTWAINDataSource() = default;

// ---- raising outcomes --------------------------------------------------------------------------

void CTWAINDataSource::ThrowFailure(TW_UINT32 condition, const char* file, const char* function, int line) {
  if (IsDebugTraceOn())
    DebugTrace("Corvane DS: Failure Exception, ConditionCode %d, File %s, Function %s, Line %d\n",
               static_cast<int>(condition), file, function, line);
  throw CTWAINFailureException(m_hStringModule, TWRC_FAILURE, m_CurrentDG, m_CurrentDAT, m_CurrentMSG, condition,
                               m_CurrentCap);
}

void CTWAINDataSource::ThrowCheckStatus(TW_UINT32 condition, const char* file, const char* function, int line) {
  if (IsDebugTraceOn())
    DebugTrace("Corvane DS: Check Status Exception, ConditionCode %d, File %s, Function %s, Line %d\n",
               static_cast<int>(condition), file, function, line);
  throw CTWAINCheckStatusException(m_hStringModule, TWRC_CHECKSTATUS, m_CurrentDG, m_CurrentDAT, m_CurrentMSG,
                                   condition, m_CurrentCap);
}

void CTWAINDataSource::ThrowCancel(const char* file, const char* function, int line) {
  if (IsDebugTraceOn())
    DebugTrace("Corvane DS: Cancel Exception, File %s, Function %s, Line %d\n", file, function, line);
  throw CTWAINCancelException(m_hStringModule, TWRC_CANCEL, m_CurrentDG, m_CurrentDAT, m_CurrentMSG, 0, m_CurrentCap);
}

void CTWAINDataSource::ThrowXferDone(const char* file, const char* function, int line) {
  if (IsDebugTraceOn())
    DebugTrace("Corvane DS: Xfer Done Exception, File %s, Function %s, Line %d\n", file, function, line);
  throw CTWAINXferDoneException(m_hStringModule, TWRC_XFERDONE, m_CurrentDG, m_CurrentDAT, m_CurrentMSG, 0,
                                m_CurrentCap);
}

void CTWAINDataSource::ThrowOutcome(TW_INT32 returnCode, TW_UINT32 condition) {
  throw CTWAINOperationException(m_hStringModule, returnCode, m_CurrentDG, m_CurrentDAT, m_CurrentMSG, condition,
                                 m_CurrentCap);
}

// ---- entry -------------------------------------------------------------------------------------

TW_UINT16 CTWAINDataSource::DSEntry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                    TW_MEMREF data) {
  m_CurrentDG = dg;
  m_CurrentDAT = dat;
  m_CurrentMSG = msg;
  m_CurrentCap = 0;
  if (dat == DAT_CAPABILITY && data != nullptr) std::memcpy(&m_CurrentCap, data, sizeof(TW_UINT16));
  const bool isEvent = dg == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT;
  if (!isEvent && IsDebugTraceOn())
    DebugTrace("DS: Operation %s\n", GetOperationText(m_hStringModule, dg, dat, msg, m_CurrentCap).c_str());

  try {
    // The origin is read for the foreign-application test and copied at MSG_OPENDS.
    if (origin == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
    if (m_AppIdentity.Id != 0 && m_AppIdentity.Id != origin->Id) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
    if (msg == MSG_PROCESSEVENT) {
      if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      auto* event = static_cast<TW_EVENT*>(data);
      if (m_pUIDialog && m_pUIDialog->PreTranslateMessage(event->pEvent)) {
        event->TWMessage = MSG_NULL;
        return TWRC_DSEVENT;
      }
      return TWRC_NOTDSEVENT;
    }
    if (dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_OPENDS) BeforeOpenDS(*origin);
    DispatchMessageA(dg, dat, msg, data);
  } catch (const CTWAINXferDoneException&) {
    if (IsDebugTraceOn()) DebugTrace("DS: XferDone\n\n");
    m_bTransferDone = true;
    return TWRC_XFERDONE;
  } catch (const CTWAINOperationException& e) {
    if (IsDebugTraceOn())
      DebugTrace("DS: Operation exception caught, return code \"%s\", condition code \"%s\".\n%s\n\n",
                 GetReturnCodeText(m_hStringModule, static_cast<TW_UINT32>(e.GetReturnCode())).c_str(),
                 GetConditionCodeText(m_hStringModule, e.GetConditionCode()).c_str(), e.GetMessage().c_str());
    m_ConditionCode = e.GetConditionCode();
    return static_cast<TW_UINT16>(e.GetReturnCode());
  } catch (const CTWAINException& e) {
    if (IsDebugTraceOn()) DebugTrace("DS: Exception caught: %s\n\n", e.GetMessage().c_str());
    m_ConditionCode = TWCC_BUMMER;
    return TWRC_FAILURE;
  } catch (...) {
    if (IsDebugTraceOn()) DebugTrace("DS: Unknown exception caught.\n\n");
    m_ConditionCode = TWCC_BUMMER;
    return TWRC_FAILURE;
  }

  if (dg == DG_CONTROL && dat == DAT_IDENTITY) {
    if (msg == MSG_OPENDS) {
      m_AppIdentity = *origin;
      if (IsDebugTraceOn()) {
        DebugTrace("\n** Calling Application Information **\n");
        DebugTrace("Manufacturer: %.32s\n", GetIdentityManufacturer(m_AppIdentity).c_str());
        DebugTrace("ProductFamily: %.32s\n", GetIdentityProductFamily(m_AppIdentity).c_str());
        DebugTrace("ProductName:  %.32s\n", GetIdentityProductName(m_AppIdentity).c_str());
        DebugTrace("TWAIN Revision Supported: %d.%d\n", m_AppIdentity.ProtocolMajor, m_AppIdentity.ProtocolMinor);
        DebugTrace("Application Version: %s\n", FormatVersion(m_AppIdentity.Version).c_str());
        DebugTrace("Application info string: %.32s\n\n", GetVersionInfo(m_AppIdentity.Version).c_str());
      }
    } else if (msg == MSG_CLOSEDS) {
      m_AppIdentity.Id = 0;
    }
  }
  if (IsDebugTraceOn()) DebugTrace("DS: Success.\n\n");
  return TWRC_SUCCESS;
}

void CTWAINDataSource::DispatchPerSideCapability(TW_UINT16 msg, TW_CAPABILITY* capability) {
  // Whatever leaves the dispatch, the side the application chose comes back, and a container
  // handle made for a side that is not answered is freed.
  struct SideGuard {
    CTWAINDataSource& source;
    TW_CAPABILITY* capability;
    const TW_HANDLE given;
    CTWAINContainer saved;
    TW_HANDLE answer = nullptr;  // the container of the last side that answered
    bool restored = false;
    void Restore() {
      restored = true;
      source.SetCameraSide(saved.GetEnumeration());
    }
    // The container the application does not receive: its handle is freed, the application's
    // field as it gave it.
    void DropAnswer() {
      if (answer != nullptr) DSMFree(answer);
      answer = nullptr;
      capability->hContainer = given;
    }
    ~SideGuard() {
      if (restored) return;
      DropAnswer();
      try {
        Restore();
      } catch (...) {
      }
    }
  } guard{*this, capability, capability->hContainer, GetAvailableCameraSide()};

  // One side's dispatch: its operation outcome recorded, a new container taking the place of
  // the one before (which is freed).
  auto dispatch = [&](TW_INT32& rc, TW_UINT32& cc) {
    try {
      DispatchCapabilityMessage(msg, capability);
    } catch (const CTWAINOperationException& e) {
      rc = e.GetReturnCode();
      cc = e.GetConditionCode();
    }
    if (msg != MSG_SET && capability->hContainer != guard.given && capability->hContainer != guard.answer) {
      if (guard.answer != nullptr) DSMFree(guard.answer);
      guard.answer = capability->hContainer;
    }
  };
  // The fan-out reaches each side whatever list the application constrained CAP_CAMERASIDE to:
  // a side outside it is chosen from the full list, and the application's list comes back
  // after it (Restore).
  auto switchTo = [&](TW_UINT16 side) {
    try {
      SetCameraSide(side);
    } catch (const CTWAINOperationException&) {
      CTWAINEnumeration sides;
      for (TW_UINT16 each : {TW_UINT16{TWCS_BOTH}, TW_UINT16{TWCS_TOP}, TW_UINT16{TWCS_BOTTOM}})
        sides.AddValue(CTWAINOneValue(each, TWTY_UINT16), each == side, each == TWCS_BOTH);
      SetCameraSide(sides);
    }
  };
  TW_INT32 firstRc = 0, secondRc = 0;
  TW_UINT32 firstCc = 0, secondCc = 0;
  bool topSet = false;
  try {
    switchTo(TWCS_TOP);
    topSet = true;
  } catch (const CTWAINOperationException& e) {
    firstRc = e.GetReturnCode();
    firstCc = e.GetConditionCode();
  }
  if (topSet) dispatch(firstRc, firstCc);
  if (msg == MSG_SET || msg == MSG_RESET) {
    bool sideSet = false;
    try {
      switchTo(TWCS_BOTTOM);
      sideSet = true;
    } catch (const CTWAINOperationException&) {
    }
    if (sideSet) dispatch(secondRc, secondCc);
  }
  const TW_INT32 rc = firstRc != 0 || firstCc != 0 ? firstRc : secondRc;
  const TW_UINT32 cc = firstRc != 0 || firstCc != 0 ? firstCc : secondCc;
  // A failed request hands the application no container.
  if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS) guard.DropAnswer();
  ScopeGuard dropAnswer([&] { guard.DropAnswer(); });
  guard.Restore();
  dropAnswer.Dismiss();
  if (rc != 0 || cc != 0) ThrowOutcome(rc, cc);
}

void CTWAINDataSource::DispatchMessageA(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (!(dg == DG_CONTROL && dat == DAT_STATUS)) m_ConditionCode = 0;
  if (dg == DG_CONTROL) {
    switch (dat) {
      case DAT_CAPABILITY: {
        if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
        auto* capability = static_cast<TW_CAPABILITY*>(data);
        CTWAINOneValue id(capability->Cap, TWTY_UINT16);
        bool fanOut = IsCapSupported(CAP_CAMERASIDE) && GetCurrentCameraSide() == TWCS_BOTH && m_PerSideCaps.Contains(id);
        if (!fanOut) {
          DispatchCapabilityMessage(msg, capability);
          return;
        }
        DispatchPerSideCapability(msg, capability);
        return;
      }
      case DAT_EVENT: CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
      case DAT_IDENTITY: DispatchIdentityMessage(msg, data); return;
      case DAT_PARENT: CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
      case DAT_PENDINGXFERS: DispatchPendingXfersMessage(msg, data); return;
      case DAT_SETUPMEMXFER: DispatchSetupMemXferMessage(msg, data); return;
      case DAT_SETUPFILEXFER: DispatchSetupFileXferMessage(msg, data); return;
      case DAT_STATUS: DispatchStatusMessage(msg, data); return;
      case DAT_USERINTERFACE: DispatchUserInterfaceMessage(msg, data); return;
      case DAT_XFERGROUP: DispatchXferGroupMessage(msg, data); return;
      case DAT_CUSTOMDSDATA: DispatchCustomDSDataMessage(msg, data); return;
      case DAT_ENTRYPOINT: DispatchEntryPointMessage(msg, data); return;
      default:
        if (!DispatchCustomControlMessage(dat, msg, data)) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
        return;
    }
  }
  if (dg == DG_IMAGE) {
    switch (dat) {
      case DAT_IMAGEINFO: DispatchImageInfoMessage(msg, data); return;
      case DAT_IMAGELAYOUT: DispatchImageLayoutMessage(msg, data); return;
      case DAT_IMAGEMEMXFER: DispatchImageMemXferMessage(msg, data); return;
      case DAT_IMAGENATIVEXFER: DispatchImageNativeXferMessage(msg, data); return;
      case DAT_IMAGEFILEXFER: DispatchImageFileXferMessage(msg, data); return;
      default:
        // The image-data triplets (colour, responses, palettes, extended information, profile).
        if (DispatchImageDataMessage(dat, msg, data)) return;
        if (!DispatchCustomImageMessage(msg, data)) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
        return;
    }
  }
  CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
}

void CTWAINDataSource::DispatchIdentityMessage(TW_UINT16 msg, TW_MEMREF data) {
  switch (msg) {
    case MSG_GET: {
      if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      TW_IDENTITY identity = GetIdentity();
      std::memcpy(data, &identity, sizeof(identity));
      return;
    }
    case MSG_OPENDS: {
      if (m_TwainState != 3) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
      if (m_AppIdentity.Id != 0) CORVANE_THROW_FAILURE(TWCC_MAXCONNECTIONS);
      if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      if (IsDebugTraceOn()) DebugTrace("Date: %s.\n", LocalDateTimeText().c_str());
      std::memcpy(&m_Identity, data, sizeof(m_Identity));
      if (IsDebugTraceOn()) {
        DebugTrace("Data Source ID: %s.\n", GetIdentityProductName(m_Identity).c_str());
        DebugTrace("Data Source Version: %s.\n", FormatVersion(m_Identity.Version).c_str());
        OSVERSIONINFOA version{};
        version.dwOSVersionInfoSize = sizeof(version);
        GetVersionExA(&version);
        if (version.dwPlatformId == VER_PLATFORM_WIN32_NT)
          DebugTrace("Running on Windows NT Version: %d.%d.%d\n", static_cast<int>(version.dwMajorVersion),
                     static_cast<int>(version.dwMinorVersion), static_cast<int>(version.dwBuildNumber));
        else if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
          DebugTrace("Running on Windows 95 Version: %d.%d.%d\n", static_cast<int>(version.dwMajorVersion),
                     static_cast<int>(version.dwMinorVersion), static_cast<int>(version.dwBuildNumber & 0xFFFF));
        else
          DebugTrace("Unrecognized platform Id, %d ", static_cast<int>(version.dwPlatformId));
      }
      Open();
      SetTwainState(4);
      return;
    }
    case MSG_CLOSEDS:
      if (m_TwainState != 4) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
      Close();
      SetTwainState(3);
      return;
    default: CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  }
}

void CTWAINDataSource::DispatchUserInterfaceMessage(TW_UINT16 msg, TW_MEMREF data) {
  switch (msg) {
    case MSG_ENABLEDS: {
      if (m_TwainState != 4) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
      if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      auto* ui = static_cast<TW_USERINTERFACE*>(data);
      HWND parent = static_cast<HWND>(ui->hParent);
      AttachParentWindow(parent);
      ScopeGuard destroy([&] { DestroyUIDialog(); });
      Enable(parent, ui->ShowUI != 0, false);
      destroy.Dismiss();
      if (m_TwainState < 6) SetTwainState(5);
      return;
    }
    case MSG_ENABLEDSUIONLY: {
      if (m_TwainState != 4) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
      if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      auto* ui = static_cast<TW_USERINTERFACE*>(data);
      HWND parent = static_cast<HWND>(ui->hParent);
      AttachParentWindow(parent);
      Enable(parent, ui->ShowUI != 0, true);
      SetTwainState(5);
      return;
    }
    case MSG_DISABLEDS:
      // Only once the transfers are over: a refused disable leaves the images where they are.
      if (m_TwainState != 5) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
      Disable();
      DestroyUIDialog();
      DetachParentWindow();
      SetTwainState(4);
      return;
    default: CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  }
}

TW_PENDINGXFERS CTWAINDataSource::EndTransfer() {
  // The image in hand ends whether it was transferred (state 7) or skipped untouched (state 6);
  // either way the next one is prepared and described before the application sees state 6.
  TW_PENDINGXFERS pending = EndPendingXfer();
  while (pending.Count != 0) {
    if (BeforeXferReady(m_ImageInfo)) {
      SetTwainState(6);
      break;
    }
    pending = EndPendingXfer();  // an image that cannot be prepared is ended untransferred
  }
  if (pending.Count == 0) SetTwainState(5);
  if (IsDebugTraceOn()) DebugTrace("PendingXfers.Count = %d.\n", static_cast<int>(static_cast<TW_INT16>(pending.Count)));
  return pending;
}

void CTWAINDataSource::DispatchPendingXfersMessage(TW_UINT16 msg, TW_MEMREF data) {
  auto* pending = static_cast<TW_PENDINGXFERS*>(data);
  switch (msg) {
    case MSG_GET:
      if (m_TwainState < 4) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
      if (pending == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      *pending = GetPendingXfers();
      return;
    case MSG_ENDXFER: {
      if (m_TwainState < 6) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
      if (pending == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      *pending = EndTransfer();
      return;
    }
    case MSG_RESET:
      if (m_TwainState != 6) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
      if (pending == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      ResetPendingXfers();
      pending->Count = 0;
      SetTwainState(5);
      return;
    default: CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  }
}

void CTWAINDataSource::DispatchStatusMessage(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_GET) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  auto* status = static_cast<TW_STATUS*>(data);
  status->ConditionCode = static_cast<TW_UINT16>(GetStatus() & 0xFFFF);
  status->Reserved = 0;
  m_ConditionCode = 0;
}

void CTWAINDataSource::DispatchXferGroupMessage(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_GET) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  if (m_TwainState < 4 || m_TwainState > 6) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
  if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  TW_UINT32 group = GetXferGroup();
  std::memcpy(data, &group, sizeof(group));
}

void CTWAINDataSource::DispatchEntryPointMessage(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_SET) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  if (m_TwainState >= 4) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
  SetEntryPoint(static_cast<const TW_ENTRYPOINT*>(data));
}

// ---- state machine -----------------------------------------------------------------------------

void CTWAINDataSource::SetTwainState(TW_INT32 state) {
  if (state == m_TwainState) return;
  // The end of the transfers ends a multi-page TIFF file.
  if (m_TwainState >= 6 && state <= 5 && m_TIFFFile.IsOpen()) m_TIFFFile.Close();
  m_TwainState = state;
  if (state == 7) m_TimeDate = LocalDateTimeText();
  m_bTransferDone = false;
}

void CTWAINDataSource::NotifyDSM(TW_UINT16 msg) {
  TW_ENTRYPOINT entry = GetEntryPoint();
  DSMENTRYPROC proc = entry.DSM_Entry;
  HMODULE module = nullptr;
  if (proc == nullptr) {
    module = twain::LoadManagerModule();
    if (module == nullptr) return;
    proc = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(module, twain::kManagerEntryName)));
    if (proc == nullptr) {
      FreeLibrary(module);
      return;
    }
  }
  ScopeGuard release([&] {
    if (module != nullptr) FreeLibrary(module);
  });
  proc(&m_Identity, &m_AppIdentity, DG_CONTROL, DAT_NULL, msg, nullptr);
}

void CTWAINDataSource::XferReady() {
  if (!SaveConfigurationToRegistry() && IsDebugTraceOn()) DebugTrace("Error saving current configuration to registry.\n");
  if (BeforeXferReady(m_ImageInfo)) {
    SetTwainState(6);
    NotifyDSM(MSG_XFERREADY);
  }
}

void CTWAINDataSource::CloseDSOK() {
  if (!SaveConfigurationToRegistry() && IsDebugTraceOn()) DebugTrace("Error saving current configuration to registry.\n");
  SetTwainState(5);
  NotifyDSM(MSG_CLOSEDSOK);
}

void CTWAINDataSource::CloseDSReq() {
  SetTwainState(5);
  NotifyDSM(MSG_CLOSEDSREQ);
}

// ---- lifecycle ---------------------------------------------------------------------------------

void CTWAINDataSource::BeforeOpenDS(const TW_IDENTITY&) {}
bool CTWAINDataSource::DispatchCustomImageMessage(TW_UINT16, TW_MEMREF) { return false; }
bool CTWAINDataSource::DispatchCustomControlMessage(TW_UINT16, TW_UINT16, TW_MEMREF) { return false; }

bool CTWAINDataSource::Initialize(HINSTANCE instance) {
  m_hInstance = instance;
  m_hStringModule = instance;
  InitIdentity(m_Identity);
  m_Identity.Id = 0;
  m_Identity.ProtocolMajor = 2;
  m_Identity.ProtocolMinor = 0;
  char name[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameA(instance, name, MAX_PATH);
  if (n > 0 && n <= MAX_PATH) {
    std::string path(name, n);
    size_t dot = path.rfind('.');
    if (dot != std::string::npos) path.resize(dot);
    m_HelpFilePath = path + ".HLP";
  }
  return true;
}

void CTWAINDataSource::Terminate() {
  DestroyUIDialog();
  DetachParentWindow();
}

void CTWAINDataSource::Open() {
  if (!InitConfiguration() && IsDebugTraceOn()) DebugTrace("Error initializing current configuration to defaults\n");
  if (!LoadConfigurationFromRegistry() && IsDebugTraceOn())
    DebugTrace("Error loading current configuration from registry.\n");
}

void CTWAINDataSource::Close() {}

void CTWAINDataSource::Enable(HWND parent, bool showUI, bool uiOnly) {
  m_pUIDialog = CreateUIDialog(parent, uiOnly);
  if (showUI || uiOnly || !IsUIControllable()) {
    if (m_pUIDialog) m_pUIDialog->ShowWindow(true);
    return;
  }
  if (m_pUIDialog) m_pUIDialog->ShowWindow(false);
  XferReady();  // a scan without a user interface
}

bool CTWAINDataSource::AttachParentWindow(HWND parent) {
  if (GetWindowId(parent) == 0) return false;
  DetachParentWindow();
  m_pParentWindow = std::make_unique<CTWAINParentWindow>();
  return m_pParentWindow->Attach(parent);
}

void CTWAINDataSource::DetachParentWindow() {
  if (m_pParentWindow) {
    m_pParentWindow->Detach();
    m_pParentWindow.reset();
  }
}

void CTWAINDataSource::DestroyUIDialog() {
  if (m_pUIDialog) {
    m_pUIDialog->DestroyWindow();
    m_pUIDialog.reset();
  }
}

bool CTWAINDataSource::BeforeXferReady(TW_IMAGEINFO& info) {
  m_StripCounter = 0;
  InitImageInfo(info);
  info.XResolution = FloatToFIX32(GetCurrentIXResolution());
  info.YResolution = FloatToFIX32(GetCurrentIYResolution());
  if (IsCapSupported(ICAP_UNDEFINEDIMAGESIZE) && GetCurrentIUndefinedImageSize()) {
    info.ImageWidth = -1;
    info.ImageLength = -1;
  } else {
    TW_FRAME frame = GetCurrentIFrame(), pixels{};
    ConvertFrameUnits(frame, pixels, GetCurrentIUnits(), TWUN_PIXELS, GetCurrentIXResolutionDPI(),
                      GetCurrentIYResolutionDPI());
    info.ImageWidth = static_cast<TW_INT32>(FIX32ToFloat(pixels.Right) - FIX32ToFloat(pixels.Left));
    info.ImageLength = static_cast<TW_INT32>(FIX32ToFloat(pixels.Bottom) - FIX32ToFloat(pixels.Top));
  }
  TW_UINT16 pixelType = GetCurrentIPixelType();
  info.PixelType = static_cast<TW_INT16>(pixelType);
  info.SamplesPerPixel = static_cast<TW_INT16>(GetSamplesPerPixel(pixelType));
  TW_UINT16 bitDepth = GetCurrentIBitDepth();
  for (int i = 0; i < info.SamplesPerPixel && i < 8; ++i)
    info.BitsPerSample[i] = static_cast<TW_INT16>(bitDepth / info.SamplesPerPixel);
  info.BitsPerPixel = static_cast<TW_INT16>(bitDepth);
  info.Planar = GetCurrentIPlanarChunky() == TWPC_PLANAR ? TRUE : FALSE;
  info.Compression = GetCurrentICompression();
  switch (GetCurrentIXferMech()) {
    case TWSX_NATIVE: return CanTransferNative();
    case TWSX_FILE: return CanTransferFile();
    case TWSX_MEMORY: return CanTransferMemory(m_SetupMemXfer);
    default: return false;
  }
}

bool CTWAINDataSource::IsTWAIN2Session() {
  return (m_AppIdentity.SupportedGroups & DF_APP2) != 0 && (GetIdentity().SupportedGroups & DF_DS2) != 0;
}

}  // namespace Corvane
