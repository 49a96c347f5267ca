#pragma once

#include <cstdint>

namespace OV::Mercury {

// Result of a network operation: 0 is success, failures are negative.
enum Reason : int32_t {
    REASON_SUCCESS = 0,
    REASON_TIMER_EXPIRED = -1,
    REASON_NO_SUCH_PORT = -2,
    REASON_GENERAL_NETWORK = -3,
    REASON_CORRUPTED_PACKET = -4,
    REASON_NONEXISTENT_ENTRY = -5,
    REASON_WINDOW_OVERFLOW = -6,
    REASON_INACTIVITY = -7,
    REASON_RESOURCE_UNAVAILABLE = -8,
    REASON_CLIENT_DISCONNECTED = -9,
    REASON_TRANSMIT_QUEUE_FULL = -10,
    REASON_CHANNEL_LOST = -11,
    REASON_SHUTTING_DOWN = -12,
    REASON_MESSAGE_TOO_LONG = -13,
    REASON_CANCELLED = -14,
    REASON_UNORDERED_BREAK = -15,
    REASON_BAD_CERTIFICATE = -16,
};

// The reason's name, or "REASON_UNKNOWN" for a value outside the list.
const char* reasonToString(int32_t reason);

} // namespace OV::Mercury
