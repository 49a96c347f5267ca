#pragma once

// The argument records of the client interface's fixed-length messages:
// packed images of their payloads (SERVER_MESSAGES.md).

#include <cstdint>

namespace OV::ClientInterface {

#pragma pack(push, 1)
struct authenticateArgs {
    uint32_t key;
};
struct bandwidthNotificationArgs {
    uint32_t bps;
};
struct setGameTimeArgs {
    uint32_t gameTime;
};
struct clientSuspensionDetectionEnabledArgs {
    uint32_t periodMs;
};
struct tickSyncArgs {
    uint8_t tickByte;
};
struct tickSyncPeriodicArgs {
    uint16_t unused;
};
struct selectAliasedEntityArgs {
    uint8_t alias;
};
struct selectEntityArgs {
    int32_t id;
};
struct loggedOffArgs {
    uint8_t reason;
};
#pragma pack(pop)

static_assert(sizeof(authenticateArgs) == 4 && sizeof(tickSyncPeriodicArgs) == 2 && sizeof(selectEntityArgs) == 4);

} // namespace OV::ClientInterface

namespace OV::Mercury {
template <class>
class InputMessageHandlerT;
class NetworkInterface;
} // namespace OV::Mercury

namespace OV {

// The handler of a client-interface message id, or null for a message the
// client does not handle yet (its bundle is then dropped).
Mercury::InputMessageHandlerT<Mercury::NetworkInterface>* clientMessageHandler(uint8_t id);

} // namespace OV
