// The HRESULTs the driver reports for scanner results: the WIA status and error codes the
// scan session and the WIA side return, and the mapping of a scanner status code onto them.
#pragma once

#include "win32/errors.h"
#include "win32/types.h"

namespace DriverStatus {

constexpr HRESULT kEndOfMedia = MAKE_HRESULT_VALUE(0x00210001u);  // a success code
constexpr HRESULT kGeneralError = MAKE_HRESULT_VALUE(0x80210001u);
constexpr HRESULT kPaperJam = MAKE_HRESULT_VALUE(0x80210002u);
constexpr HRESULT kPaperEmpty = MAKE_HRESULT_VALUE(0x80210003u);
constexpr HRESULT kPaperProblem = MAKE_HRESULT_VALUE(0x80210004u);
constexpr HRESULT kBusy = MAKE_HRESULT_VALUE(0x80210006u);
constexpr HRESULT kUserIntervention = MAKE_HRESULT_VALUE(0x80210008u);
constexpr HRESULT kDeviceCommunication = MAKE_HRESULT_VALUE(0x8021000Au);
constexpr HRESULT kInvalidCommand = MAKE_HRESULT_VALUE(0x8021000Bu);
constexpr HRESULT kIncorrectHardwareSetting = MAKE_HRESULT_VALUE(0x8021000Cu);
constexpr HRESULT kCoverOpen = MAKE_HRESULT_VALUE(0x80210010u);

// The HRESULT of a code of the scanner status table.
HRESULT FromStatusCode(int32_t code);

}  // namespace DriverStatus
