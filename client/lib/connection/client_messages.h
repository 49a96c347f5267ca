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
struct updateFrequencyNotificationArgs {
    uint8_t hertz;
    uint8_t unused1[2];
    uint8_t tickByte;
    uint8_t unused2[3];
    uint32_t streamInFlight;
    uint32_t streamBytesPerUpdate;
    uint32_t streamSizeLimit;
};
struct resetEntitiesArgs {
    uint8_t keepPlayerOnBase;
};
struct enterAoIArgs {
    int32_t id;
    uint8_t alias;
};
struct enterAoIOnVehicleArgs {
    int32_t id;
    int32_t vehicleID;
    uint8_t alias;
};
struct forcedPositionArgs {
    int32_t id;
    int32_t spaceID;
    uint16_t spaceType;
    int32_t vehicleID;
    float position[3];
    float roll;
    float pitch;
    float yaw;
};
struct controlEntityArgs {
    int32_t id;
    uint8_t on;
};
struct switchBaseAppArgs {
    uint32_t ip;   // network order
    uint16_t port; // network order
    uint16_t salt;
    uint8_t resetEntities;
};
struct detailedPositionArgs {
    float position[3];
    float roll;
    float pitch;
    float yaw;
};
struct relativePositionReferenceArgs {
    uint8_t sequenceNumber;
};
struct relativePositionArgs {
    float position[3];
};
struct setVehicleArgs {
    int32_t passengerID;
    int32_t vehicleID;
};
struct avatarUpdateNoAliasDetailedArgs {
    int32_t id;
    float position[3];
    float roll;
    float pitch;
    float yaw;
};
struct avatarUpdateAliasDetailedArgs {
    uint8_t alias;
    float position[3];
    float roll;
    float pitch;
    float yaw;
};
struct avatarUpdatePlayerDetailedArgs {
    float position[3];
    float roll;
    float pitch;
    float yaw;
};
#pragma pack(pop)

static_assert(sizeof(authenticateArgs) == 4 && sizeof(tickSyncPeriodicArgs) == 2 && sizeof(selectEntityArgs) == 4);
static_assert(sizeof(updateFrequencyNotificationArgs) == 19 && sizeof(enterAoIArgs) == 5 &&
              sizeof(enterAoIOnVehicleArgs) == 9 && sizeof(forcedPositionArgs) == 38 &&
              sizeof(controlEntityArgs) == 5 && sizeof(switchBaseAppArgs) == 9 && sizeof(detailedPositionArgs) == 24);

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
