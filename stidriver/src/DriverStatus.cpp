#include "DriverStatus.h"

namespace DriverStatus {

HRESULT FromStatusCode(int32_t code) {
  switch (code) {
    case 0:
    case 52:
    case 53:
      return S_OK;
    case 9:
      return kEndOfMedia;
    case 1:
      return kBusy;
    case 2:
    case 3:
    case 13:
    case 15:
    case 54:
    case 55:
      return kUserIntervention;
    case 4:
    case 7:
      return kPaperJam;
    case 5:
      return kCoverOpen;
    case 6:
      return kPaperEmpty;
    case 10:
    case 11:
    case 21:
    case 28:
    case 37:
    case 38:
      return kPaperProblem;
    case 41:
    case 44:
    case 45:
    case 46:
    case 47:
    case 49:
    case 51:
      return kInvalidCommand;
    case 42:
    case 43:
    case 48:
    case 50:
      return kIncorrectHardwareSetting;
    default:
      return kGeneralError;
  }
}

}  // namespace DriverStatus
