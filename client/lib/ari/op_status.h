#pragma once

#include <cstdint>
#include <string>

namespace ari {

// A device result with the COM convention: negative is failure, zero or
// positive success. The values are those of Direct3D 9 and COM, so logs and
// callers read the codes they know.
using OpStatus = int32_t;

namespace status {
inline constexpr OpStatus ok = 0;
inline constexpr OpStatus nothingDone = 1;
inline constexpr OpStatus presentModeChanged = 0x08760877;
inline constexpr OpStatus presentOccluded = 0x08760878;
inline constexpr OpStatus notFound = static_cast<OpStatus>(0x88760866u);
inline constexpr OpStatus moreData = static_cast<OpStatus>(0x88760867u);
inline constexpr OpStatus notAvailable = static_cast<OpStatus>(0x8876086Au);
inline constexpr OpStatus invalidCall = static_cast<OpStatus>(0x8876086Cu);
inline constexpr OpStatus deviceRemoved = static_cast<OpStatus>(0x88760870u);
inline constexpr OpStatus deviceHung = static_cast<OpStatus>(0x88760874u);
inline constexpr OpStatus wasStillDrawing = static_cast<OpStatus>(0x8876021Cu);
inline constexpr OpStatus driverInternalError = static_cast<OpStatus>(0x88760827u);
inline constexpr OpStatus deviceReset = static_cast<OpStatus>(0x887A0007u);
inline constexpr OpStatus invalidArgument = static_cast<OpStatus>(0x80070057u);
inline constexpr OpStatus fail = static_cast<OpStatus>(0x80004005u);
inline constexpr OpStatus notImplemented = static_cast<OpStatus>(0x80004001u);
} // namespace status

inline constexpr bool succeeded(OpStatus s)
{
    return s >= 0;
}
inline constexpr bool failed(OpStatus s)
{
    return s < 0;
}

// The four results after which the device cannot be used any more.
inline constexpr bool isDeviceUnusable(OpStatus s)
{
    return s == status::driverInternalError || s == status::deviceRemoved || s == status::deviceHung ||
           s == status::deviceReset;
}

// The description of a status as logs show it; an unknown one gives
// "Unknown error with code - 0x%08x".
std::string errorCodeToString(OpStatus s);

} // namespace ari
