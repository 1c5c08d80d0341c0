// The emulator's backends among themselves: the daemon client, and the conversion of the
// emulator's transfer results into the ports' own.
#pragma once

#include <memory>

#include "emulator/ports.h"
#include "usbscan/backend.h"

namespace emulator {

std::shared_ptr<usbscan::PortBackend> MakeDaemonBackend();

usbscan::IoResult ToPort(const IoResult& result);
usbscan::ScsiResult ToPort(const ScsiExchange& exchange);

}  // namespace emulator
