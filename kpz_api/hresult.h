#pragma once

#include <cstdint>

namespace Ipc {

// The results of the IPC layer: Windows HRESULTs (the KPZ_E_ codes of
// kpz_api.h pass through the same type).
using HResult = int32_t;

inline constexpr HResult kOk = 0;
inline constexpr HResult kAbort = static_cast<HResult>(0x80004004);        // E_ABORT
inline constexpr HResult kFail = static_cast<HResult>(0x80004005);         // E_FAIL
inline constexpr HResult kInvalidArg = static_cast<HResult>(0x80070057);   // E_INVALIDARG
inline constexpr HResult kTimeout = static_cast<HResult>(0x80070102);      // WAIT_TIMEOUT
inline constexpr HResult kNotConnected = static_cast<HResult>(0x8007139F); // ERROR_INVALID_STATE

} // namespace Ipc
