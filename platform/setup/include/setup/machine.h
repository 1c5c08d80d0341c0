// The machine behind the device installation stand-ins, for programs' tests and set-up tools:
// the device tree kept in the system root (<root>/setup/devices.txt), its scripted answers, the
// user's membership of the Administrators group, recorded shutdowns, and the stand-in modules
// "newdev.dll" and "setupapi.dll".
#pragma once

#include <string>
#include <vector>

#include "setup/cfgmgr32.h"
#include "win32/types.h"

namespace setup {

struct Device {
  std::string instanceId;                // "PCI\VEN_1000&DEV_000F\3&61AAA01&0&48"
  std::vector<std::string> hardwareIds;  // most specific first
  std::string parent;                    // instance id; empty for a child of the root
  bool pluggedIn = true;                 // the hardware is there
  bool hasNode = true;                   // the tree holds its node (false after a removal)
  bool hasHardwareKey = true;
  std::string driverInf;                 // the INF of its driver, when one was installed
};

// Scripted answers of the device installation.
struct Answers {
  bool updateNeedsReboot = false;           // UpdateDriverForPlugAndPlayDevicesA's reboot answer
  CONFIGRET reenumerate = CR_SUCCESS;       // what CM_Reenumerate_DevNode answers
  DWORD copyOemInfError = 0;                // non-zero: SetupCopyOEMInfA fails with it
  CONFIGRET deleteKey = CR_SUCCESS;         // non-zero: CM_Delete_DevNode_Key fails with it
};

// The root node's instance id.
constexpr const char* kRootInstance = "HTREE\\ROOT\\0";

void AddDevice(const Device& device);
std::vector<Device> Devices();
// The device by instance id (compared without regard to case), or false.
bool FindDevice(const std::string& instanceId, Device* out);
void SetAnswers(const Answers& answers);
Answers GetAnswers();

// Whether the user is a member of the built-in Administrators group (a member by default).
void SetAdministrator(bool member);
bool IsAdministrator();
// Whether SeShutdownPrivilege is enabled in the process token now.
bool ShutdownPrivilegeEnabled();
// Puts the process token back as a new process has it (privileges as granted, not enabled).
void ResetToken();

struct ShutdownRecord {
  UINT flags = 0;
  DWORD reason = 0;
};
std::vector<ShutdownRecord> RecordedShutdowns();

// Registers (or, with false, takes away) the stand-in modules, which LoadLibrary then finds by
// name. Both are there once the layer is loaded.
void InstallModules(bool newdev, bool setupapi);

}  // namespace setup
