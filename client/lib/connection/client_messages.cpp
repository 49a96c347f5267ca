#include "connection/client_messages.h"

#include <array>
#include <cstring>
#include <functional>

#include "connection/interface_tables.h"
#include "connection/packed_volatile.h"
#include "connection/server_connection.h"
#include "cstdmf/log.h"
#include "network/input_message_handler.h"
#include "network/message_header.h"
#include "network/network_interface.h"

namespace OV {
namespace {

using Mercury::Address;
using Mercury::InputMessageHandler;
using Mercury::MessageHeader;
using Mercury::NetworkInterface;

constexpr const char* kCategory = "Other";

ServerConnection& connectionOf(const MessageHeader& header)
{
    return *static_cast<ServerConnection*>(header.networkInterface->extensionData());
}

// Only the server the session talks to may speak: anything else stops the
// rest of its bundle.
bool fromServer(ServerConnection& connection, const Address& source)
{
    return connection.isFromServer(source);
}

void drop(MessageHeader& header, BinaryIStream& data, const char* text, const Address& source)
{
    OV_LOGF(Logging::Level::Error, kCategory, text, source.c_str());
    if (header.stopDispatch != nullptr)
        *header.stopDispatch = true;
    data.finish();
}

// Fixed-length messages with an argument record.
template <class Args>
class ClientMessageHandler final : public InputMessageHandler {
public:
    using Method = void (ServerConnection::*)(const Args&);
    explicit ClientMessageHandler(Method method) : method_(method) {}

    void handleMessage(const Address& source, MessageHeader& header, BinaryIStream& data) override
    {
        // The record is consumed whatever the source.
        Args args;
        std::memcpy(&args, data.retrieve(sizeof(Args)), sizeof(Args));
        ServerConnection& connection = connectionOf(header);
        if (!fromServer(connection, source)) {
            drop(header, data, "ClientMessageHandler::handleMessage: Dropping packet from unexpected source: %s\n",
                 source);
            return;
        }
        (connection.*method_)(args);
    }

private:
    Method method_;
};

class VoidMessageHandler final : public InputMessageHandler {
public:
    using Method = void (ServerConnection::*)();
    explicit VoidMessageHandler(Method method) : method_(method) {}

    void handleMessage(const Address& source, MessageHeader& header, BinaryIStream& data) override
    {
        ServerConnection& connection = connectionOf(header);
        if (!fromServer(connection, source)) {
            drop(header, data,
                 "ClientMessageHandler< void >::handleMessage: Dropping packet from unexpected source: %s\n", source);
            return;
        }
        (connection.*method_)();
    }

private:
    Method method_;
};

class VarLenMessageHandler final : public InputMessageHandler {
public:
    using Callable = std::function<void(ServerConnection&, BinaryIStream&)>;
    explicit VarLenMessageHandler(Callable callable) : callable_(std::move(callable)) {}

    void handleMessage(const Address& source, MessageHeader& header, BinaryIStream& data) override
    {
        ServerConnection& connection = connectionOf(header);
        if (!fromServer(connection, source)) {
            drop(header, data,
                 "ClientVarLenMessageHandler::handleMessage: Dropping packet from unexpected source: %s\n", source);
            return;
        }
        callable_(connection, data);
    }

private:
    Callable callable_;
};

// entityMethod and entityProperty: sized per selected entity.
class CallbackMessageHandler final : public InputMessageHandler {
public:
    using Method = void (ServerConnection::*)(const Address&, MessageHeader&, BinaryIStream&);
    using SizeMethod = int32_t (ServerConnection::*)(uint8_t) const;
    CallbackMessageHandler(Method method, SizeMethod size) : method_(method), size_(size) {}

    void handleMessage(const Address& source, MessageHeader& header, BinaryIStream& data) override
    {
        ServerConnection& connection = connectionOf(header);
        if (!fromServer(connection, source)) {
            drop(header, data,
                 "ClientVarLenMessageHandlerEx::handleMessage: Dropping packet from unexpected source: %s\n", source);
            return;
        }
        (connection.*method_)(source, header, data);
    }

    int32_t getMessageStreamSize(NetworkInterface& networkInterface, const Address& source, uint8_t id) override
    {
        auto& connection = *static_cast<ServerConnection*>(networkInterface.extensionData());
        if (!fromServer(connection, source)) {
            const Address expected = connection.expectedServerAddress();
            OV_LOGF(Logging::Level::Error, kCategory,
                    "ClientCallbackMessageHandler::getMessageStreamSize: Source address (%s) does not match expected "
                    "server address (%s)\n",
                    source.c_str(), expected.c_str());
            return kNoStreamSize;
        }
        return size_ != nullptr ? (connection.*size_)(id) : kNoStreamSize;
    }

private:
    Method method_;
    SizeMethod size_;
};

// The 24 packed avatar updates: an id (four bytes, or a one-byte alias),
// then a position and a direction of the codes' sizes.
class AvatarUpdateMessageHandler final : public InputMessageHandler {
public:
    AvatarUpdateMessageHandler() = default;
    AvatarUpdateMessageHandler(bool alias, PositionType position, DirectionType direction)
        : alias_(alias), position_(position), direction_(direction)
    {
    }

    void handleMessage(const Address& source, MessageHeader& header, BinaryIStream& data) override
    {
        ServerConnection& connection = connectionOf(header);
        if (!fromServer(connection, source)) {
            drop(header, data,
                 "ClientVarLenMessageHandler::handleMessage: Dropping packet from unexpected source: %s\n", source);
            return;
        }
        connection.avatarUpdate(data, alias_, position_, direction_);
    }

    int32_t getStreamSizePrefixLength(NetworkInterface& networkInterface, const Address&, uint8_t) override
    {
        const auto& connection = *static_cast<ServerConnection*>(networkInterface.extensionData());
        const ServerMessageHandler* handler = connection.handler();
        return handler != nullptr && handler->supportsMultipleVolatilePackers() ? idBytes() + 1 : 0;
    }

    int32_t getMessageStreamSize(NetworkInterface&, const Address&, uint8_t) override
    {
        return idBytes() + PackedVolatile::positionBytes(position_) + PackedVolatile::directionBytes(direction_);
    }

    int32_t getMessageStreamSize(NetworkInterface& networkInterface, const Address& source, uint8_t,
                                 BinaryIStream& prefix) override
    {
        auto& connection = *static_cast<ServerConnection*>(networkInterface.extensionData());
        if (!fromServer(connection, source)) {
            const Address expected = connection.expectedServerAddress();
            OV_LOGF(Logging::Level::Error, kCategory,
                    "ClientAvatarUpdateMessageHandler::getMessageStreamSize: Source address (%s) does not match "
                    "expected server address (%s)\n",
                    source.c_str(), expected.c_str());
            return kNoStreamSize;
        }
        EntityID id;
        if (alias_) {
            uint8_t alias;
            std::memcpy(&alias, prefix.retrieve(1), 1);
            id = connection.aliasedEntity(alias);
        } else {
            std::memcpy(&id, prefix.retrieve(4), 4);
        }
        uint8_t first;
        std::memcpy(&first, prefix.retrieve(1), 1);
        if (prefix.error()) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "ClientAvatarUpdateMessageHandler::getMessageStreamSize: Encountered peek data streaming error "
                    "while processing volatile update\n");
            return kNoStreamSize;
        }
        const ServerMessageHandler* handler = connection.handler();
        if (handler == nullptr)
            return kNoStreamSize;
        const int32_t size = handler->getVolatileDataStreamSize(id, position_, direction_, first);
        return size == kNoStreamSize ? size : size + idBytes();
    }

private:
    int32_t idBytes() const { return alias_ ? 1 : 4; }

    bool alias_ = false;
    PositionType position_ = PositionType::NoPos;
    DirectionType direction_ = DirectionType::NoDir;
};

using ClientTable = std::array<InputMessageHandler*, 256>;

ClientTable makeTable()
{
    namespace CI = ClientInterface;
    ClientTable table{};
    static ClientMessageHandler<CI::authenticateArgs> authenticate(&ServerConnection::authenticate);
    static ClientMessageHandler<CI::bandwidthNotificationArgs> bandwidth(&ServerConnection::bandwidthNotification);
    static ClientMessageHandler<CI::setGameTimeArgs> setGameTime(&ServerConnection::setGameTime);
    static VoidMessageHandler cellAppSuspended(&ServerConnection::cellAppSuspended);
    static VoidMessageHandler cellAppResumed(&ServerConnection::cellAppResumed);
    static ClientMessageHandler<CI::clientSuspensionDetectionEnabledArgs> suspensionDetection(
        &ServerConnection::clientSuspensionDetectionEnabled);
    static ClientMessageHandler<CI::tickSyncArgs> tickSync(&ServerConnection::tickSync);
    static ClientMessageHandler<CI::tickSyncPeriodicArgs> tickSyncPeriodic(&ServerConnection::tickSyncPeriodic);
    static ClientMessageHandler<CI::selectAliasedEntityArgs> selectAliased(&ServerConnection::selectAliasedEntity);
    static ClientMessageHandler<CI::selectEntityArgs> selectEntity(&ServerConnection::selectEntity);
    static VoidMessageHandler selectPlayer(&ServerConnection::selectPlayerEntity);
    static ClientMessageHandler<CI::loggedOffArgs> loggedOff(&ServerConnection::loggedOff);
    static VarLenMessageHandler dummyPacket([](ServerConnection&, BinaryIStream& data) { data.finish(); });
    static VarLenMessageHandler nested(
        [](ServerConnection& connection, BinaryIStream& data) { connection.nestedEntityProperty(data, false); });
    static VarLenMessageHandler slice(
        [](ServerConnection& connection, BinaryIStream& data) { connection.nestedEntityProperty(data, true); });
    static ClientMessageHandler<CI::updateFrequencyNotificationArgs> updateFrequency(
        &ServerConnection::updateFrequencyNotification);
    static ClientMessageHandler<CI::resetEntitiesArgs> resetEntities(&ServerConnection::resetEntitiesMessage);
    static ClientMessageHandler<CI::enterAoIArgs> enterAoI(&ServerConnection::enterAoI);
    static ClientMessageHandler<CI::enterAoIOnVehicleArgs> enterAoIOnVehicle(&ServerConnection::enterAoIOnVehicle);
    static ClientMessageHandler<CI::forcedPositionArgs> forcedPosition(&ServerConnection::forcedPosition);
    static ClientMessageHandler<CI::controlEntityArgs> controlEntity(&ServerConnection::controlEntity);
    static ClientMessageHandler<CI::switchBaseAppArgs> switchBaseApp(&ServerConnection::switchBaseApp);
    static ClientMessageHandler<CI::detailedPositionArgs> detailedPosition(&ServerConnection::detailedPosition);
    const auto varLen = [](void (ServerConnection::*method)(BinaryIStream&)) {
        return [method](ServerConnection& connection, BinaryIStream& data) { (connection.*method)(data); };
    };
    static VarLenMessageHandler createBasePlayer(varLen(&ServerConnection::createBasePlayer));
    static VarLenMessageHandler createCellPlayer(varLen(&ServerConnection::createCellPlayer));
    static VarLenMessageHandler spaceProperty(varLen(&ServerConnection::spaceProperty));
    static VarLenMessageHandler addMapping(varLen(&ServerConnection::addSpaceGeometryMapping));
    static VarLenMessageHandler removeMapping(varLen(&ServerConnection::removeSpaceGeometryMapping));
    static VarLenMessageHandler createEntity(
        [](ServerConnection& connection, BinaryIStream& data) { connection.createEntity(data, false); });
    static VarLenMessageHandler createEntityDetailed(
        [](ServerConnection& connection, BinaryIStream& data) { connection.createEntity(data, true); });
    static VarLenMessageHandler leaveAoI(varLen(&ServerConnection::leaveAoI));
    static VarLenMessageHandler restoreClient(varLen(&ServerConnection::restoreClient));
    static VarLenMessageHandler updateEntity(varLen(&ServerConnection::updateEntity));
    static CallbackMessageHandler voiceData(&ServerConnection::voiceData, nullptr);
    static ClientMessageHandler<CI::relativePositionReferenceArgs> relativeReference(
        &ServerConnection::relativePositionReference);
    static ClientMessageHandler<CI::relativePositionArgs> relativePosition(&ServerConnection::relativePosition);
    static ClientMessageHandler<CI::setVehicleArgs> setVehicle(&ServerConnection::setVehicleMessage);
    static ClientMessageHandler<CI::avatarUpdateNoAliasDetailedArgs> noAliasDetailed(
        &ServerConnection::avatarUpdateNoAliasDetailed);
    static ClientMessageHandler<CI::avatarUpdateAliasDetailedArgs> aliasDetailed(
        &ServerConnection::avatarUpdateAliasDetailed);
    static ClientMessageHandler<CI::avatarUpdatePlayerDetailedArgs> playerDetailed(
        &ServerConnection::avatarUpdatePlayerDetailed);
    static VarLenMessageHandler volatileProperties(varLen(&ServerConnection::avatarUpdateVolatileProperties));
    static VarLenMessageHandler changePacker(varLen(&ServerConnection::changeVolatilePackerType));
    static VarLenMessageHandler resourceHeader(varLen(&ServerConnection::resourceHeader));
    static VarLenMessageHandler resourceFragment(varLen(&ServerConnection::resourceFragment));
    // NoAlias before Alias; FullPos, OnGround, NoPos; YawPitchRoll, YawPitch,
    // Yaw, NoDir.
    static std::array<AvatarUpdateMessageHandler, 24> avatarUpdates = [] {
        std::array<AvatarUpdateMessageHandler, 24> handlers;
        for (int i = 0; i < 24; ++i)
            handlers[static_cast<size_t>(i)] = AvatarUpdateMessageHandler(i >= 12, static_cast<PositionType>(i / 4 % 3),
                                                                          static_cast<DirectionType>(i % 4));
        return handlers;
    }();
    static CallbackMessageHandler entityMethod(&ServerConnection::entityMethod,
                                               &ServerConnection::getEntityMethodStreamSize);
    static CallbackMessageHandler entityProperty(&ServerConnection::entityProperty,
                                                 &ServerConnection::getEntityPropertyStreamSize);

    table[CI::authenticate] = &authenticate;
    table[CI::bandwidthNotification] = &bandwidth;
    table[CI::setGameTime] = &setGameTime;
    table[CI::dummyPacket] = &dummyPacket;
    table[CI::cellAppSuspended] = &cellAppSuspended;
    table[CI::cellAppResumed] = &cellAppResumed;
    table[CI::clientSuspensionDetectionEnabled] = &suspensionDetection;
    table[CI::tickSync] = &tickSync;
    table[CI::tickSyncPeriodic] = &tickSyncPeriodic;
    table[CI::selectAliasedEntity] = &selectAliased;
    table[CI::selectEntity] = &selectEntity;
    table[CI::selectPlayerEntity] = &selectPlayer;
    table[CI::loggedOff] = &loggedOff;
    table[CI::nestedEntityProperty] = &nested;
    table[CI::updateFrequencyNotification] = &updateFrequency;
    table[CI::resetEntities] = &resetEntities;
    table[CI::enterAoI] = &enterAoI;
    table[CI::enterAoIOnVehicle] = &enterAoIOnVehicle;
    table[CI::forcedPosition] = &forcedPosition;
    table[CI::controlEntity] = &controlEntity;
    table[CI::switchBaseApp] = &switchBaseApp;
    table[CI::detailedPosition] = &detailedPosition;
    table[CI::createBasePlayer] = &createBasePlayer;
    table[CI::createCellPlayer] = &createCellPlayer;
    table[CI::spaceProperty] = &spaceProperty;
    table[CI::addSpaceGeometryMapping] = &addMapping;
    table[CI::removeSpaceGeometryMapping] = &removeMapping;
    table[CI::createEntity] = &createEntity;
    table[CI::createEntityDetailed] = &createEntityDetailed;
    table[CI::leaveAoI] = &leaveAoI;
    table[CI::restoreClient] = &restoreClient;
    table[CI::updateEntity] = &updateEntity;
    table[CI::voiceData] = &voiceData;
    table[CI::relativePositionReference] = &relativeReference;
    table[CI::relativePosition] = &relativePosition;
    table[CI::setVehicle] = &setVehicle;
    table[CI::avatarUpdateNoAliasDetailed] = &noAliasDetailed;
    table[CI::avatarUpdateAliasDetailed] = &aliasDetailed;
    table[CI::avatarUpdatePlayerDetailed] = &playerDetailed;
    table[CI::avatarUpdateVolatileProperties] = &volatileProperties;
    table[CI::changeVolatilePackerType] = &changePacker;
    table[CI::resourceHeader] = &resourceHeader;
    table[CI::resourceFragment] = &resourceFragment;
    for (size_t i = 0; i < avatarUpdates.size(); ++i)
        table[CI::avatarUpdateNoAliasFullPosYawPitchRoll + i] = &avatarUpdates[i];
    table[CI::sliceEntityProperty] = &slice;
    for (int id = ClientInterface::entityMethodRange().first; id <= ClientInterface::entityMethodRange().last; ++id)
        table[static_cast<size_t>(id)] = &entityMethod;
    for (int id = ClientInterface::entityPropertyRange().first; id <= ClientInterface::entityPropertyRange().last; ++id)
        table[static_cast<size_t>(id)] = &entityProperty;
    return table;
}

} // namespace

InputMessageHandler* clientMessageHandler(uint8_t id)
{
    static const ClientTable table = makeTable();
    return table[id];
}

} // namespace OV
