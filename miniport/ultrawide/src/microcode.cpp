// The microcode containers of the three chip types, compiled in as the driver's data.
#include "sarnel.h"

namespace sarnel {
namespace {
#include "sarnel_microcode.inc"
}  // namespace

WideMicrocode gWideMicrocodeOverride = {nullptr, 0};

WideMicrocode WideMicrocodeOf(UCHAR chipType) {
  if (gWideMicrocodeOverride.bytes) return gWideMicrocodeOverride;
  switch (chipType) {
    case kChip2300: return {kWideMicrocode1, sizeof kWideMicrocode1};
    case kChip2500: return {kWideMicrocode2, sizeof kWideMicrocode2};
    case kChip2700: return {kWideMicrocode3, sizeof kWideMicrocode3};
    default: return {nullptr, 0};
  }
}

}  // namespace sarnel
