#pragma once

// Everything the server tells the client once a log-on has completed. The
// server connection decodes the client interface's messages and calls these
// operations; it never interprets entity data itself.
//
// What every implementation may rely on:
// - Calls come only while the handler is installed: from the LOGGED_ON
//   completion of a log-on (whose onTimeTickReset is the first call, on the
//   main thread) until the connection disconnects; a BaseApp switch keeps it.
// - Other calls come on the thread processing the connection's input, from
//   inside the decoding of one message.
// - A data stream stands at the operation's own data and is valid only
//   during the call, as are strings, records, lists and addresses passed by
//   reference; keep a copy of what outlives it.
// - The size queries come while a message's length is being found, before
//   its handler runs, and must not consume input.
// - onReplyMessage and onReplyException run (or destroy) their callback
//   exactly once.

#include <cstdint>
#include <string>
#include <vector>

#include "cstdmf/binary_istream.h"
#include "cstdmf/smart_pointer.h"
#include "cstdmf/vector3.h"
#include "entitydef/two_way_reply.h"
#include "network/address.h"

namespace OV {

namespace Mercury {
class NetworkInterface;
}

class LoginHandler;

using EntityID = int32_t;
using SpaceID = int32_t;
using EntityTypeID = uint16_t;

// Kept for an entity and sent back when it re-enters the area of interest.
using CacheStamps = std::vector<int32_t>;

// How a packed avatar update carries position and direction.
enum class PositionType : uint8_t { FullPos = 0, OnGround = 1, NoPos = 2 };
enum class DirectionType : uint8_t { YawPitchRoll = 0, YawPitch = 1, Yaw = 2, NoDir = 3 };

// Where the answer to an entity method call with a context goes.
struct MethodCallContext {
    int32_t replyId = -1;
    Mercury::Address source;
    Mercury::NetworkInterface* networkInterface = nullptr;
};

// The geometry mapped into a space.
struct SpaceGeometryMapping {
    std::string path;
    float matrix[16] = {};
    uint8_t flags = 0;
};

class ServerMessageHandler : public ReplyHandover {
public:
    ~ServerMessageHandler() override = default;

    virtual void onBasePlayerCreate(EntityID id, EntityTypeID type, const std::string& creationString,
                                    BinaryIStream& data) = 0;
    virtual void onCellPlayerCreate(EntityID id, SpaceID spaceID, uint16_t spaceType, EntityID vehicleID,
                                    const Vector3& position, float yaw, float pitch, float roll,
                                    BinaryIStream& data) = 0;
    virtual void onEntityControl(EntityID /*id*/, bool /*isControlled*/) {}
    // The stamps of an entity entering the area of interest, or null.
    virtual const CacheStamps* getEntityCacheStamps(EntityID /*id*/) { return nullptr; }
    virtual void onEntityLeave(EntityID id, const CacheStamps& cacheStamps) = 0;
    virtual void onEntityCreate(EntityID id, EntityTypeID type, const std::string& creationString, SpaceID spaceID,
                                EntityID vehicleID, const std::string& packerName, const Vector3& position, float yaw,
                                float pitch, float roll, BinaryIStream& data) = 0;
    virtual void onEntityProperties(EntityID id, BinaryIStream& data) = 0;
    virtual void onEntityMethod(EntityID id, int32_t methodIndex, BinaryIStream& data) = 0;
    virtual void onEntityMethodWithContext(EntityID id, int32_t methodIndex, BinaryIStream& data,
                                           const MethodCallContext& context) = 0;
    virtual void onEntityProperty(EntityID id, int32_t propertyIndex, BinaryIStream& data) = 0;
    virtual void onNestedEntityProperty(EntityID id, BinaryIStream& data, bool isSlice) = 0;
    // Negative: a variable length behind a length field of that many bytes.
    virtual int32_t getEntityMethodStreamSize(EntityID id, int32_t methodIndex) const = 0;
    virtual int32_t getEntityPropertyStreamSize(EntityID id, int32_t propertyIndex) const = 0;

    virtual void onEntityNonVolatileMove(EntityID id, EntityID vehicleID, const Vector3& position, float yaw,
                                         float pitch, float roll) = 0;
    virtual bool supportsMultipleVolatilePackers() const { return false; }
    virtual void onEntityMoveWithError(EntityID /*id*/, EntityID /*vehicleID*/, const Vector3& /*position*/,
                                       const Vector3& /*positionError*/, float /*yaw*/, float /*pitch*/, float /*roll*/,
                                       bool /*isVolatile*/)
    {
    }
    virtual void onEntityPackerChanged(EntityID id, const std::string& packerName) = 0;
    virtual void onEntityDetailedVolatileData(EntityID id, EntityID vehicleID, const Vector3& position, float yaw,
                                              float pitch, float roll) = 0;
    virtual int32_t getVolatileDataStreamSizeWithoutPeek(EntityID id, PositionType positionType,
                                                         DirectionType directionType) const = 0;
    virtual int32_t getVolatileDataStreamSize(EntityID id, PositionType positionType, DirectionType directionType,
                                              uint8_t /*firstDataByte*/) const
    {
        return getVolatileDataStreamSizeWithoutPeek(id, positionType, directionType);
    }
    virtual void onEntityPackedVolatileData(EntityID id, EntityID vehicleID, PositionType positionType,
                                            DirectionType directionType, BinaryIStream& data) = 0;
    virtual void onEntityVolatileDataReceived(EntityID /*id*/) {}

    virtual void onSpaceCreate(SpaceID spaceID, uint16_t spaceType) = 0;
    virtual void onSpaceDestroy(SpaceID spaceID) = 0;
    virtual void onSpaceProperty(SpaceID spaceID, int32_t propertyIndex, BinaryIStream& data) = 0;
    virtual void onNestedSpaceProperty(SpaceID spaceID, BinaryIStream& data, bool isSlice) = 0;
    virtual void addSpaceGeometryMapping(SpaceID spaceID, const Mercury::Address& mappingID,
                                         const SpaceGeometryMapping& mapping) = 0;
    virtual void removeSpaceGeometryMapping(SpaceID spaceID, const Mercury::Address& mappingID) = 0;

    virtual void onVoiceData(const Mercury::Address& /*source*/, BinaryIStream& /*data*/) {}
    virtual void onStreamComplete(uint16_t /*downloadID*/, const std::string& /*description*/, BinaryIStream& /*data*/)
    {
    }
    virtual void onTimeTickSync(double tickPeriod) = 0;
    virtual void onTimeTickReset(double time) = 0;
    virtual void onEntitiesReset(bool /*keepPlayerOnBase*/) {}
    // direction holds the three floats as the server sent them.
    virtual void onRestoreClient(EntityID /*id*/, SpaceID /*spaceID*/, EntityID /*vehicleID*/,
                                 const Vector3& /*position*/, const Vector3& /*direction*/, BinaryIStream& /*data*/)
    {
    }
    virtual void onSwitchBaseApp(const SmartPointer<LoginHandler>& /*loginHandler*/) {}
    virtual void onDisconnect() {}

    // Replies to entity method calls: without an override they are dropped
    // and their callbacks destroyed unrun.
    void onReplyMessage(BinaryIStream& /*reply*/, ReplyCallback /*callback*/) override {}
    void onReplyException(const char* /*reasonName*/, FailureCallback /*callback*/) override {}
};

} // namespace OV
