// The devices registered below the still-image device class key.
#pragma once

#include <string>
#include <vector>

#include "sti/sti.h"

namespace sti::detail {

struct Device {
  std::u16string subkey;
  std::u16string internalName;
  std::u16string usdClass;
  std::u16string localName;
  std::u16string portName;
  std::u16string vendor;
  std::u16string description;
  std::u16string propertyPages;
  DWORD deviceType = 0;  // type in the high word, sub-type in the low word
  DWORD hardwareConfig = 0;
  DWORD registeredCapabilities = 0;
};

// Every still-image device (a subkey with a "USDClass" value), in the key's order.
std::vector<Device> ListDevices();
// The device with this internal name; false when there is none.
bool FindDevice(const std::u16string& internalName, Device* device);
// Opens the device's key for reading (the driver's parameters key).
LONG OpenDeviceKey(const Device& device, HKEY* key);

}  // namespace sti::detail
