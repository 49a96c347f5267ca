#pragma once

// The three message interfaces of the protocol the client speaks with the
// game's servers: what the BaseApp sends the client, what the client sends
// the BaseApp and what it sends the LoginApp. Ids are wire values; a peer
// must agree with every one. LOGIN.md describes the log-on messages.

#include <cstdint>
#include <optional>

#include "network/interface_element.h"

namespace OV {

// First and last message id of a range, both included.
struct MessageIdRange {
    int32_t first = 0;
    int32_t last = 0;

    int32_t size() const { return last - first + 1; }
    bool contains(int32_t id) const { return id >= first && id <= last; }
};

// One interface: its name and its elements, the id of each its position.
struct MessageInterface {
    const char* name;
    const Mercury::InterfaceElements& elements;

    const Mercury::InterfaceElement& operator[](uint8_t id) const { return elements.elements()[id]; }
    size_t size() const { return elements.elements().size(); }
};

namespace ClientInterface {

enum Id : uint8_t {
    authenticate = 0,
    bandwidthNotification,
    updateFrequencyNotification,
    setGameTime,
    resetEntities,
    createBasePlayer,
    createCellPlayer,
    dummyPacket,
    spaceProperty,
    addSpaceGeometryMapping,
    removeSpaceGeometryMapping,
    createEntity,
    createEntityDetailed,
    cellAppSuspended,
    cellAppResumed,
    clientSuspensionDetectionEnabled,
    enterAoI,
    enterAoIOnVehicle,
    leaveAoI,
    tickSync,
    tickSyncPeriodic,
    relativePositionReference,
    relativePosition,
    setVehicle,
    selectAliasedEntity,
    selectEntity,
    selectPlayerEntity,
    forcedPosition,
    avatarUpdateNoAliasDetailed,
    avatarUpdateAliasDetailed,
    avatarUpdatePlayerDetailed,
    avatarUpdateVolatileProperties,
    changeVolatilePackerType,
    // The 24 packed avatar updates: NoAlias then Alias; FullPos, OnGround,
    // NoPos; YawPitchRoll, YawPitch, Yaw, NoDir.
    avatarUpdateNoAliasFullPosYawPitchRoll = 33,
    avatarUpdateAliasNoPosNoDir = 56,
    controlEntity = 57,
    voiceData,
    restoreClient,
    switchBaseApp,
    resourceHeader,
    resourceFragment,
    loggedOff,
    detailedPosition,
    nestedEntityProperty,
    sliceEntityProperty,
    updateEntity,
    entityMethod = 68,
    entityProperty = 162,
};

MessageInterface table();
MessageIdRange entityMethodRange();   // 68-161
MessageIdRange entityPropertyRange(); // 162-254

} // namespace ClientInterface

namespace BaseAppExtInterface {

enum Id : uint8_t {
    baseAppLogin = 0,
    authenticate,
    avatarUpdateImplicit,
    avatarUpdateExplicit,
    avatarUpdateWardImplicit,
    avatarUpdateWardExplicit,
    ackPhysicsCorrection,
    ackWardPhysicsCorrection,
    requestEntityUpdate,
    enableEntities,
    restoreClientAck,
    disconnectClient,
    clientToServerHeartbeat,
    sendToCell,
    streamDataHeader,
    streamDataFragment,
    cellEntityMethod = 16,
    baseEntityMethod = 136,
};

MessageInterface table();
MessageIdRange cellEntityMethodRange(); // 16-135
MessageIdRange baseEntityMethodRange(); // 136-254

} // namespace BaseAppExtInterface

namespace LoginInterface {

enum Id : uint8_t {
    login = 0,
    probe,
    challengeResponse,
    mtuProbe,
};

MessageInterface table();

} // namespace LoginInterface

// How the exposed methods of one side map onto a range of message ids.
// When there are more methods than ids, the last ids of the range each
// carry 256 methods behind a one-byte sub-index at the start of the
// payload.
class ExposedMethodNumbering {
public:
    struct WireId {
        uint8_t id;
        std::optional<uint8_t> subIndex;
    };

    ExposedMethodNumbering(MessageIdRange range, int32_t numExposed);

    WireId wireId(int32_t methodIndex) const;
    // Whether a message of this id starts with a sub-index byte.
    bool hasSubIndex(uint8_t id) const { return id - range_.first >= direct_; }
    // The method index of a received id and its sub-index (ignored for an
    // id without one).
    int32_t methodIndex(uint8_t id, uint8_t subIndex) const;

    int32_t direct() const { return direct_; }
    int32_t extended() const { return extended_; }

private:
    MessageIdRange range_;
    int32_t extended_;
    int32_t direct_;
};

} // namespace OV
