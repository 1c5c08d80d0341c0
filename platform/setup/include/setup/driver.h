// Kernel driver images of the service control stand-in. A driver image ("Foo.sys") is a shared
// library that exports "PelmoDriverEntry"; starting a kernel driver service (SERVICE_KERNEL_DRIVER)
// loads the image named by the service's image path and reads the device it creates. While the
// service runs, CreateFile of "\\.\" + that device name opens the device in every process of the
// root: the process loads the image itself and asks it for a device file. A process loads an
// image from a private copy of its bytes (the file may be overwritten or deleted while the driver
// runs) and keeps it for its life, as its device files may outlive the service.
#pragma once

#include <memory>

#include "win32/files.h"
#include "win32/types.h"

namespace setup {

struct DriverImage {
  const char* deviceName;  // "DaZuze32": "\\.\DaZuze32" opens it
  // A device file for one CreateFile, or null with the last error set.
  std::shared_ptr<win32::DeviceFile> (*openDevice)(DWORD access, DWORD flags);
};

// The signature of a driver image's exported "PelmoDriverEntry".
using DriverEntryFunction = const DriverImage* (*)();
constexpr const char* kDriverEntryName = "PelmoDriverEntry";

}  // namespace setup
