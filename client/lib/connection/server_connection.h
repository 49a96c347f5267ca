#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "connection/client_messages.h"
#include "connection/data_streams.h"
#include "connection/interface_tables.h"
#include "connection/log_on_status.h"
#include "connection/server_connection_params.h"
#include "connection/server_message_handler.h"
#include "cstdmf/smart_pointer.h"
#include "cstdmf/timer_handle.h"
#include "network/channel.h"
#include "network/event_dispatcher.h"
#include "network/network_interface.h"

namespace OV {

namespace Mercury {
class Bundle;
struct MessageHeader;
class NetworkInterface;
class ReplyMessageHandler;
class SymmetricBlockCipher;
} // namespace Mercury

class CondemnedInterfaces;
class LoginHandler;
class StreamEncoder;

// How a log-on reaches the servers; one per log-on, kept for BaseApp
// switches.
enum class Transport : int32_t { RawUDP = 0, RawTCP = 1, WebSockets = 2, DTLS = 3 };
// "rawUDP", "rawTCP", "webSockets", "dtls", or "(unknown)".
const char* transportName(int32_t transport);

// What the connection must agree on with the servers about the entity
// definitions.
struct ProtocolRecord {
    std::array<uint8_t, 16> digest{};
    int32_t numExposedClientMethods = 0;
    int32_t numExposedBaseMethods = 0;
    int32_t numExposedCellMethods = 0;
};

// The client's connection to the game's servers: its own dispatcher and
// network interface, the BaseApp channel once a log-on has won one, the
// pacing of the outgoing bundle, the client-to-server messages and the
// heartbeat. Server events go to the ServerMessageHandler the log-on
// completed with.
class ServerConnection : public Mercury::BundlePrimer, public Mercury::ChannelListener, public TimerHandler {
public:
    static constexpr int32_t kMaxUnackedPackets = 1024;
    static constexpr double kSendGapWarningSeconds = 10.0;
    static constexpr double kPacketGapLogMs = 3000.0;
    static constexpr int32_t kBaseMessageReplyTimeoutMicros = 5000000;
    // Smoothing weight of the bandwidth counters.
    static constexpr float kBandwidthWeight = 0.74113446f;

    // condemnedInterfaces keeps the interfaces of past sessions until their
    // last packets are out; it must outlive the connection.
    ServerConnection(CondemnedInterfaces& condemnedInterfaces, const ProtocolRecord& protocol);
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;
    ~ServerConnection() override;

    void updateParams(const ServerConnectionParams& newParams);

    // Starts a log-on to server ("host", "host:port", "[v6]:port" or
    // "v6#port"); the handler is driven by processInput. A handler that is
    // finished at once reports a log-on that could not start.
    SmartPointer<LoginHandler> logOnBegin(const std::string& server, const std::string& username,
                                          const std::string& password, const std::string& clientContext,
                                          int32_t transport);
    // Reads a finished handler's result; on LOGGED_ON the session starts with
    // messageHandler.
    LogOnStatus logOnComplete(SmartPointer<LoginHandler> loginHandler, ServerMessageHandler* messageHandler);
    const std::string& serverMessage() const { return serverMessage_; }

    // The session hand-over of a won BaseApp log-on: the channel (on this
    // connection's interface) becomes the session channel with its new key.
    void takeBaseAppChannel(Mercury::Channel& channel, uint32_t sessionKey);
    // The session starts: events go to messageHandler from now on, the
    // first being onTimeTickReset.
    void startSession(ServerMessageHandler* messageHandler);

    void enableEntities();
    // Drains the sockets and fires due timers without waiting; true when
    // anything was processed.
    bool processInput();
    // Flushes the main bundle.
    void send();
    void addMove(EntityID entityID, SpaceID spaceID, EntityID vehicleID, const Vector3& position, float yaw,
                 float pitch, float roll, bool onGround, const Vector3& recordedPosition);

    // Start an entity method message and give the bundle to write the
    // arguments into. With a reply handler the message is a request whose
    // handler the bundle takes over.
    Mercury::Bundle& startBasePlayerMessage(int32_t methodIndex, Mercury::Bundle& bundle,
                                            Mercury::ReplyMessageHandler* replyHandler = nullptr);
    Mercury::Bundle& startCellEntityMessage(int32_t methodIndex, EntityID entityID, Mercury::Bundle& bundle,
                                            Mercury::ReplyMessageHandler* replyHandler = nullptr);
    // Null (with an ERROR) for a base method of an entity other than the
    // player; the reply handler then stays the caller's.
    Mercury::Bundle* startServerEntityMessage(int32_t methodIndex, EntityID entityID, bool isBase, bool useSideBundle,
                                              Mercury::ReplyMessageHandler* replyHandler = nullptr);
    // Flushes the side bundle, closing it with sendToCell when a cell
    // message went in since the last flush.
    void sendSideBundle();

    void disconnect(bool informServer = true, bool condemnChannel = true);
    void requestEntityUpdate(EntityID entityID, const CacheStamps& cacheStamps);

    // Heartbeats every ms milliseconds once entities are enabled; 0 or less
    // stops them.
    void setHeartbeatInterval(int32_t ms);

    // Messages from the server (client interface), called by their handlers.
    // Only the session's server is heard: the channel's address, or none.
    Mercury::Address expectedServerAddress() const;
    bool isFromServer(const Mercury::Address& source) const
    {
        return channel_ && !channel_->isDestroyed() ? source == channel_->addr() : source == Mercury::Address::NONE;
    }
    void authenticate(const ClientInterface::authenticateArgs& args);
    void bandwidthNotification(const ClientInterface::bandwidthNotificationArgs& args);
    void setGameTime(const ClientInterface::setGameTimeArgs& args);
    void cellAppSuspended();
    void cellAppResumed();
    void clientSuspensionDetectionEnabled(const ClientInterface::clientSuspensionDetectionEnabledArgs& args);
    void tickSync(const ClientInterface::tickSyncArgs& args);
    void tickSyncPeriodic(const ClientInterface::tickSyncPeriodicArgs&) {}
    void selectAliasedEntity(const ClientInterface::selectAliasedEntityArgs& args);
    void selectEntity(const ClientInterface::selectEntityArgs& args);
    void selectPlayerEntity();
    void loggedOff(const ClientInterface::loggedOffArgs& args);
    void nestedEntityProperty(BinaryIStream& data, bool isSlice);
    void entityMethod(const Mercury::Address& source, Mercury::MessageHeader& header, BinaryIStream& data);
    int32_t getEntityMethodStreamSize(uint8_t id) const;
    void entityProperty(const Mercury::Address& source, Mercury::MessageHeader& header, BinaryIStream& data);
    int32_t getEntityPropertyStreamSize(uint8_t id) const;
    void updateFrequencyNotification(const ClientInterface::updateFrequencyNotificationArgs& args);
    void resetEntitiesMessage(const ClientInterface::resetEntitiesArgs& args)
    {
        resetEntities(args.keepPlayerOnBase != 0);
    }
    void enterAoI(const ClientInterface::enterAoIArgs& args);
    void enterAoIOnVehicle(const ClientInterface::enterAoIOnVehicleArgs& args);
    void forcedPosition(const ClientInterface::forcedPositionArgs& args);
    void controlEntity(const ClientInterface::controlEntityArgs& args);
    void switchBaseApp(const ClientInterface::switchBaseAppArgs& args);
    void detailedPosition(const ClientInterface::detailedPositionArgs& args);
    void createBasePlayer(BinaryIStream& data);
    void createCellPlayer(BinaryIStream& data);
    void spaceProperty(BinaryIStream& data);
    void addSpaceGeometryMapping(BinaryIStream& data);
    void removeSpaceGeometryMapping(BinaryIStream& data);
    void createEntity(BinaryIStream& data, bool detailed);
    void leaveAoI(BinaryIStream& data);
    void restoreClient(BinaryIStream& data);
    void updateEntity(BinaryIStream& data);
    void voiceData(const Mercury::Address& source, Mercury::MessageHeader& header, BinaryIStream& data);
    void relativePositionReference(const ClientInterface::relativePositionReferenceArgs& args);
    void relativePosition(const ClientInterface::relativePositionArgs& args);
    void setVehicleMessage(const ClientInterface::setVehicleArgs& args)
    {
        setVehicle(args.passengerID, args.vehicleID);
    }
    void avatarUpdateNoAliasDetailed(const ClientInterface::avatarUpdateNoAliasDetailedArgs& args);
    void avatarUpdateAliasDetailed(const ClientInterface::avatarUpdateAliasDetailedArgs& args);
    void avatarUpdatePlayerDetailed(const ClientInterface::avatarUpdatePlayerDetailedArgs& args);
    // The packed avatar updates, by their codes.
    void avatarUpdate(BinaryIStream& data, bool alias, PositionType positionType, DirectionType directionType);
    void avatarUpdateVolatileProperties(BinaryIStream& data);
    void changeVolatilePackerType(BinaryIStream& data);
    EntityID aliasedEntity(uint8_t alias) const { return idAlias_[alias]; }

    void resourceHeader(BinaryIStream& data) { downloads_.onHeader(data); }
    void resourceFragment(BinaryIStream& data);

    // Queues a string for the server; its id, or 0 with the reason in error.
    uint16_t createStringStream(uint32_t sizeLimit, std::string data, std::string description, std::string& error);
    // One pass of the stream queue within the budget the channel allows;
    // the budget bytes used.
    int32_t sendStreams();
    void setSendingStreamHandler(SendingStreamHandler* handler) { sendingStreamHandler_ = handler; }
    const DataStreamScheduler& dataStreams() const { return dataStreamScheduler_; }
    Downloads& downloads() { return downloads_; }

    // Empties the entity bookkeeping and asks for entities again; without
    // keepPlayerOnBase the player goes too.
    void resetEntities(bool keepPlayerOnBase);
    // A BaseApp switch has started its log-on: by default the message
    // handler hears of it.
    virtual void onSwitchBaseApp(const SmartPointer<LoginHandler>& loginHandler);

    EntityID selectedEntityID() const { return selectedEntityID_; }
    const Vector3& referencePosition() const { return referencePosition_; }
    uint16_t spaceType() const { return spaceType_; }
    uint32_t bandwidthFromServer() const { return bandwidthFromServer_; }

    // BundlePrimer.
    void primeBundle(Mercury::Bundle& bundle) override;
    int numPrimerMessages() const override { return sessionKey_ != 0 ? 1 : 0; }

    // ChannelListener.
    void onChannelSend(Mercury::Channel& channel) override;
    void onChannelGone(Mercury::Channel& channel) override;

    // The interface, made when there is none.
    Mercury::NetworkInterface& networkInterface();
    // Interfaces of the log-on: the BaseApp phase takes the connection's own
    // or makes its own, the won one comes back, the others retire.
    std::unique_ptr<Mercury::NetworkInterface> takeNetworkInterface() { return std::move(interface_); }
    std::unique_ptr<Mercury::NetworkInterface> makeNetworkInterface(Mercury::AddressType type);
    void adoptNetworkInterface(std::unique_ptr<Mercury::NetworkInterface> networkInterface);
    void retireNetworkInterface(std::unique_ptr<Mercury::NetworkInterface> networkInterface);
    // The encoder of the log-on parameters (not owned; null: they go in the
    // clear).
    StreamEncoder* logOnParamsEncoder() const { return logOnParamsEncoder_; }
    void setLogOnParamsEncoder(StreamEncoder* encoder) { logOnParamsEncoder_ = encoder; }
    // The MTU a probing log-on found.
    void setProbedMTU(uint16_t mtu);
    Mercury::NetworkInterface* networkInterfaceIfAny() const { return interface_.get(); }
    Mercury::EventDispatcher& dispatcher() { return dispatcher_; }
    Mercury::Channel* channel() const { return channel_.get(); }
    bool isOnline() const;
    ServerMessageHandler* handler() const { return handler_; }

    EntityID playerID() const { return playerID_; }
    void playerID(EntityID id) { playerID_ = id; }
    SpaceID spaceID() const { return spaceID_; }
    void spaceID(SpaceID id) { spaceID_ = id; }
    uint32_t sessionKey() const { return sessionKey_; }
    bool entitiesEnabled() const { return entitiesEnabled_; }
    void setEntityControlled(EntityID id, bool controlled);
    bool isControlled(EntityID id) const { return controlledEntities_.contains(id); }
    void setVehicle(EntityID passenger, EntityID vehicle);
    uint8_t moveCount() const { return moveCount_; }
    const Vector3& sentMove(uint8_t index) const { return sentMoves_[index]; }
    const ServerConnectionParams& params() const { return params_; }
    bool dontFragment() const { return dontFragment_; }
    const std::array<uint8_t, 16>& protocolDigest() const { return protocol_.digest; }
    const ProtocolRecord& protocol() const { return protocol_; }
    int32_t transport() const { return transport_; }
    const SmartPointer<Mercury::SymmetricBlockCipher>& blockCipher() const { return blockCipher_; }
    void packetLoss(float ratio, float minLatency, float maxLatency);
    // The smoothed movement, other and overhead bytes a second.
    std::array<float, 3> bandwidthStats() const;

private:
    // One exponentially smoothed rate of a cumulative count.
    struct SmoothedCounter {
        struct Average {
            float weight;
            float value;
        };
        uint64_t last = 0;
        std::vector<Average> averages{{kBandwidthWeight, 0.0f}};

        void update(uint64_t total);
    };

    class HeartbeatChecker final : public TimerHandler {
    public:
        explicit HeartbeatChecker(ServerConnection& connection) : connection_(connection) {}
        ~HeartbeatChecker() override { timer_.cancel(); }
        void setInterval(int32_t ms);

    private:
        void handleTimeout(TimerHandle handle, void* arg) override;

        ServerConnection& connection_;
        TimerHandle timer_;
        int32_t intervalMs_ = 0;
    };

    // The statistics step, once a second.
    void handleTimeout(TimerHandle handle, void* arg) override;
    void reset();
    void createInterface();
    void applyPacketLoss();
    void sendHeartbeat();
    // The player's first position (vehicle 0) sets the base of relative
    // positions, unless the server sent one.
    void applyReferenceRule(EntityID id, const Vector3& position, EntityID vehicleID);
    EntityID vehicleOf(EntityID id) const;
    void startAck(uint8_t id, const int32_t* entityID);
    void abortStreams();
    // Records are packed: their fields are copied out, never bound.
    void detailedUpdate(EntityID id, const Vector3& position, float yaw, float pitch, float roll);
    // Starts the method's message; the sub-index to write, if any.
    std::optional<uint8_t> startMethodMessage(const ExposedMethodNumbering& numbering, int32_t methodIndex,
                                              Mercury::Bundle& bundle, Mercury::ReplyMessageHandler* replyHandler);

    std::string username_;
    ServerMessageHandler* handler_ = nullptr;
    EntityID playerID_ = -1;
    SpaceID spaceID_ = -1;
    uint16_t spaceType_ = 0xFFFF;
    uint32_t bandwidthFromServer_ = 0;
    uint32_t sessionKey_ = 0;
    uint64_t lastPacketTime_ = 0;
    double lastSendTime_ = 0.0;
    double lastStreamSendTime_ = 0.0;
    uint32_t primedBundleCount_ = 0;
    Mercury::EventDispatcher dispatcher_;
    std::unique_ptr<Mercury::NetworkInterface> interface_;
    SmartPointer<Mercury::Channel> channel_;
    int32_t transport_ = static_cast<int32_t>(Transport::RawUDP);
    float packetLossRatio_ = 0.0f;
    float minLatency_ = 0.0f;
    float maxLatency_ = 0.0f;
    uint8_t baseAppSwitchFlag_ = 0;
    bool entitiesEnabled_ = false;
    uint8_t lastOnGround_ = 2;
    bool sideBundleNeedsSendToCell_ = false;
    ProtocolRecord protocol_;
    ExposedMethodNumbering baseMethods_;
    ExposedMethodNumbering cellMethods_;
    bool dontFragment_ = false;
    ServerConnectionParams params_;
    HeartbeatChecker heartbeatChecker_;
    uint8_t moveCount_ = 0;
    EntityID selectedEntityID_ = 0;
    uint8_t tickByte_ = 0;
    Vector3 referencePosition_;
    bool referencePositionReceived_ = false;
    float positionScale_ = 1.0f;
    // Entity ids by the one-byte aliases the server hands out.
    std::array<EntityID, 256> idAlias_{};
    ExposedMethodNumbering clientMethods_;
    std::map<EntityID, EntityID> passengerVehicles_;
    std::array<Vector3, 256> sentMoves_{};
    std::set<EntityID> controlledEntities_;
    SmartPointer<Mercury::SymmetricBlockCipher> blockCipher_;
    TimerHandle statsTimer_;
    CondemnedInterfaces& condemnedInterfaces_;
    std::array<SmoothedCounter, 3> bandwidthStats_;
    uint64_t movementBytes_ = 0;
    StreamEncoder* logOnParamsEncoder_ = nullptr;
    DataStreamScheduler dataStreamScheduler_;
    Downloads downloads_;
    SendingStreamHandler* sendingStreamHandler_ = nullptr;
    int32_t smoothedPacketsPerSend_ = 0;
    std::string serverMessage_;
};

// The addresses of a LoginApp host: loopback ones dropped when others
// exist, shuffled with the preferred family first. False with an error
// text when there is none.
bool getLoginAppAddresses(const std::string& host, uint16_t port, std::vector<Mercury::Address>& addresses,
                          std::string& error);
// The host and port of a server string; port 20013 when none is given.
std::pair<std::string, uint16_t> splitServerAddress(const std::string& server);

} // namespace OV
