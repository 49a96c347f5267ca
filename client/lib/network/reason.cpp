#include "network/reason.h"

#include <array>
#include <cstddef>

namespace OV::Mercury {

const char* reasonToString(int32_t reason)
{
    static constexpr std::array<const char*, 17> names = {
        "REASON_SUCCESS",
        "REASON_TIMER_EXPIRED",
        "REASON_NO_SUCH_PORT",
        "REASON_GENERAL_NETWORK",
        "REASON_CORRUPTED_PACKET",
        "REASON_NONEXISTENT_ENTRY",
        "REASON_WINDOW_OVERFLOW",
        "REASON_INACTIVITY",
        "REASON_RESOURCE_UNAVAILABLE",
        "REASON_CLIENT_DISCONNECTED",
        "REASON_TRANSMIT_QUEUE_FULL",
        "REASON_CHANNEL_LOST",
        "REASON_SHUTTING_DOWN",
        "REASON_MESSAGE_TOO_LONG",
        "REASON_CANCELLED",
        "REASON_UNORDERED_BREAK",
        "REASON_BAD_CERTIFICATE",
    };
    if (reason > 0 || reason < -static_cast<int32_t>(names.size() - 1))
        return "REASON_UNKNOWN";
    return names[static_cast<size_t>(-reason)];
}

} // namespace OV::Mercury
