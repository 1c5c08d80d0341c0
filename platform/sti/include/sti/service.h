// The Still Image service's side: the devices of the still-image device class key, and the
// loading of their drivers, for the platform's other services (the WIA service makes its own
// driver object for a device) and for tools and tests that register devices.
#pragma once

#include <string>
#include <vector>

#include "sti/sti.h"

namespace sti {

// One device key below the still-image device class key, as a set-up program writes it.
struct DeviceEntry {
  std::u16string subkey;  // "0000"
  std::u16string friendlyName;
  std::u16string usdClass;  // "{7F9ED9BE-...}"
  std::u16string portName;  // written as "CreateFileName"
  std::u16string matchingDeviceId;
  std::u16string vendor;
  std::u16string description;  // "DriverDesc"
  std::u16string propertyPages;
  DWORD deviceType = StiDeviceTypeScanner;
  DWORD deviceSubType = 0;
  DWORD hardwareConfig = 0;
  DWORD capabilities = 0;
};
HRESULT RegisterDevice(const DeviceEntry& entry);
HRESULT UnregisterDevice(const std::u16string& subkey);

// The internal name of the device in a subkey: "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\0000".
std::u16string InternalName(const std::u16string& subkey);

// Loads the device's driver and initialises it (as CreateDevice does); the device keeps the
// driver, its device control and its parameters key until its last release. *driver gets a
// reference of its own to the driver object, for a service that talks to the driver directly.
HRESULT CreateDeviceWithDriver(const std::u16string& internalName, DWORD mode, IStiDevice** device,
                               IStiUSD** driver);

}  // namespace sti
