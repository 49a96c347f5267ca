#include "connection/server_connection.h"

#include <cmath>

#include "connection/condemned_interfaces.h"
#include "connection/internal/wire.h"
#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "network/address_resolver.h"
#include "network/bundle.h"
#include "network/dns64_helper.h"
#include "network/network_interface.h"
#include "network/packet_loss_parameters.h"
#include "network/packet_receiver.h"
#include "network/receiving_stats.h"
#include "network/symmetric_block_cipher.h"
#include "network/timestamp.h"
#include "network/udp_channel.h"

namespace OV {
namespace {

constexpr const char* kCategory = "Connection";

double nowSeconds()
{
    return static_cast<double>(Mercury::EventTimeStampProvider::getEventTimestamp()) * Mercury::secondsPerStamp();
}

uint64_t packetsReceived(Mercury::NetworkInterface* networkInterface)
{
    if (networkInterface == nullptr)
        return 0;
    return networkInterface->packetReceiver().stats()[Mercury::ReceivingStats::PACKETS_RECEIVED].total();
}

// Rounds to the nearest step and keeps the low bits as two's complement.
uint32_t packAngle(float angle, float scale, int bits, bool clamp)
{
    float value = std::floor(angle * scale + 0.5f);
    if (clamp) {
        const float limit = static_cast<float>(1 << (bits - 1));
        value = std::min(std::max(value, -limit), limit - 1.0f);
    }
    return static_cast<uint32_t>(static_cast<int32_t>(value)) & ((1u << bits) - 1);
}

// Yaw (11 bits), pitch (11 bits, clamped) and roll (10 bits), most
// significant bit first.
void putPackedDirection(BinaryOStream& stream, float yaw, float pitch, float roll)
{
    const uint32_t packed = packAngle(yaw, 325.9493f, 11, false) << 21 | packAngle(pitch, 651.262f, 11, true) << 10 |
                            packAngle(roll, 162.97466f, 10, false);
    auto* out = static_cast<uint8_t*>(stream.reserve(4));
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(packed >> (24 - 8 * i));
}

void putVector(BinaryOStream& stream, const Vector3& v)
{
    wire::put(stream, v.x);
    wire::put(stream, v.y);
    wire::put(stream, v.z);
}

bool channelIsConnected(const Mercury::Channel* channel)
{
    if (channel == nullptr || !channel->isConnected())
        return false;
    const auto* udp = dynamic_cast<const Mercury::UDPChannel*>(channel);
    return udp == nullptr || !udp->isDead();
}

} // namespace

const char* transportName(int32_t transport)
{
    switch (transport) {
    case 0:
        return "rawUDP";
    case 1:
        return "rawTCP";
    case 2:
        return "webSockets";
    case 3:
        return "dtls";
    default:
        return "(unknown)";
    }
}

ServerConnection::ServerConnection(CondemnedInterfaces& condemnedInterfaces, const ProtocolRecord& protocol)
    : protocol_(protocol), baseMethods_(BaseAppExtInterface::baseEntityMethodRange(), protocol.numExposedBaseMethods),
      cellMethods_(BaseAppExtInterface::cellEntityMethodRange(), protocol.numExposedCellMethods),
      params_(ServerConnectionParams::defaults()), heartbeatChecker_(*this), condemnedInterfaces_(condemnedInterfaces)
{
    updateParams(ServerConnectionParams::defaults());
    createInterface();
    statsTimer_ = dispatcher_.addTimer(1000000, this, nullptr, "ServerConnection");
    reset();
}

ServerConnection::~ServerConnection()
{
    statsTimer_.cancel();
    disconnect(true, true);
}

void ServerConnection::updateParams(const ServerConnectionParams& newParams)
{
    const bool connected = isOnline();
    params_.update(newParams, connected);
    if (newParams.has(ServerConnectionParams::MTU)) {
        const uint16_t mtu = newParams.mtu;
        if (connected) {
            OV_LOGF(Logging::Level::Error, kCategory,
                    "ServerConnection::updateMTU: Attempt to update mtu after connection is established. Ignoring "
                    "request.\n");
        } else if (mtu == 0) {
            // The log-on probes the path MTU instead.
            dontFragment_ = true;
        } else if (mtu > 1500) {
            OV_LOGF(Logging::Level::Warning, kCategory,
                    "ServerConnection::updateMTU: Too big MTU value (%u bytes) is requested. Ignoring request.\n", mtu);
        } else if (mtu < 576) {
            OV_LOGF(Logging::Level::Warning, kCategory,
                    "ServerConnection::updateMTU: Too small MTU value (%u bytes) is requested. Ignoring request.\n",
                    mtu);
        } else {
            params_.mask |= ServerConnectionParams::MTU;
            params_.mtu = mtu;
        }
    }
    if (newParams.has(ServerConnectionParams::ADDRESS_FAMILY) &&
        (newParams.addressFamily != 0 || !DNS64Helper::prefixKnown()))
        Mercury::addressFamilyPreference = static_cast<Mercury::AddressFamilyPreference>(newParams.addressFamily);
}

void ServerConnection::reset()
{
    playerID_ = -1;
    spaceID_ = -1;
    spaceType_ = 0xFFFF;
    bandwidthFromServer_ = 0;
    sessionKey_ = 0;
    lastPacketTime_ = 0;
    lastSendTime_ = 0.0;
    lastStreamSendTime_ = 0.0;
    entitiesEnabled_ = false;
    lastOnGround_ = 2;
    moveCount_ = 0;
    baseAppSwitchFlag_ = 0;
    controlledEntities_.clear();
    blockCipher_ = Mercury::SymmetricBlockCipher::create();
}

void ServerConnection::createInterface()
{
    interface_ = std::make_unique<Mercury::NetworkInterface>(&dispatcher_);
    const auto preference = Mercury::addressFamilyPreference;
    const bool ipv6 = preference == Mercury::IPV6_ONLY || preference == Mercury::PREFER_IPV6;
    interface_->recreateListeningSocket(ipv6 ? Mercury::IPV6 : Mercury::NONE);
    const MessageInterface client = ClientInterface::table();
    for (size_t id = 0; id < client.size(); ++id) {
        const Mercury::InterfaceElement& element = client[static_cast<uint8_t>(id)];
        interface_->interfaceTable().serve(element, element.id(), element.handler());
    }
    interface_->extensionData(this);
    applyPacketLoss();
}

Mercury::NetworkInterface& ServerConnection::networkInterface()
{
    if (!interface_)
        createInterface();
    return *interface_;
}

void ServerConnection::packetLoss(float ratio, float minLatency, float maxLatency)
{
    packetLossRatio_ = ratio;
    minLatency_ = minLatency;
    maxLatency_ = maxLatency;
    if (interface_)
        applyPacketLoss();
}

void ServerConnection::applyPacketLoss()
{
    Mercury::PacketLossParameters& parameters = interface_->packetLossParameters();
    parameters.lossRatio(packetLossRatio_);
    parameters.minLatency(minLatency_);
    parameters.maxLatency(maxLatency_);
}

bool ServerConnection::isOnline() const
{
    return channelIsConnected(channel_.get());
}

void ServerConnection::takeBaseAppChannel(Mercury::Channel& channel, uint32_t sessionKey)
{
    sessionKey_ = sessionKey;
    if (channel_)
        channel_->setListener(nullptr);
    channel_ = SmartPointer<Mercury::Channel>(&channel);
    channel.setBundlePrimer(this);
    channel.startInactivityDetection(params_.inactivityTimeout);
    if (baseAppSwitchFlag_ != 0) {
        if (handler_ != nullptr)
            handler_->onEntitiesReset(false);
        baseAppSwitchFlag_ = 0;
    }
    channel.setListener(this);
}

void ServerConnection::startSession(ServerMessageHandler* messageHandler)
{
    playerID_ = 0;
    send();
    handler_ = messageHandler;
    if (handler_ != nullptr)
        handler_->onTimeTickReset(nowSeconds());
}

void ServerConnection::enableEntities()
{
    channel_->bundle().startMessage(BaseAppExtInterface::table()[BaseAppExtInterface::enableEntities],
                                    Mercury::RELIABLE_DRIVER);
    OV_LOGF(Logging::Level::Debug, kCategory, "ServerConnection::enableEntities: Enabling entities\n");
    send();
    entitiesEnabled_ = true;
}

void ServerConnection::primeBundle(Mercury::Bundle& bundle)
{
    if (sessionKey_ != 0) {
        bundle.startMessage(BaseAppExtInterface::table()[BaseAppExtInterface::authenticate],
                            Mercury::RELIABLE_PASSENGER);
        wire::put(bundle, sessionKey_);
    }
    if (channel_)
        primedBundleCount_ = static_cast<uint32_t>(channel_->bundle().messageCount());
}

bool ServerConnection::processInput()
{
    bool processedAny = false;
    for (;;) {
        const uint64_t packetsBefore = packetsReceived(interface_.get());
        const int events = dispatcher_.runOnce();
        if (packetsReceived(interface_.get()) == packetsBefore && events <= 0)
            break;
        processedAny = true;
    }
    if (processedAny && isOnline()) {
        const uint64_t now = Mercury::EventTimeStampProvider::getEventTimestamp();
        if (lastPacketTime_ != 0) {
            const double gapMs = static_cast<double>(now - lastPacketTime_) * Mercury::millisecondsPerStamp();
            if (gapMs > kPacketGapLogMs)
                OV_LOGF(Logging::Level::Info, kCategory,
                        "ServerConnection::processInput(%d): There were %d ms between packets\n", playerID_,
                        static_cast<int>(gapMs));
        }
        lastPacketTime_ = now;
    }
    return processedAny;
}

void ServerConnection::send()
{
    if (!isOnline())
        return;
    const double now = nowSeconds();
    if (lastSendTime_ != 0.0 && now - lastSendTime_ > kSendGapWarningSeconds)
        OV_LOGF(Logging::Level::Warning, kCategory,
                "ServerConnection::send(%d): Time since last send to server: %.0fms\n", playerID_,
                (now - lastSendTime_) * 1000.0);
    lastSendTime_ = now;
    const SmartPointer<Mercury::Channel> keepAlive = channel_;
    keepAlive->send(&keepAlive->bundle());
}

void ServerConnection::onChannelSend(Mercury::Channel& channel)
{
    if (&channel != channel_.get() || channel.channelType() == Mercury::Channel::TCP ||
        channel.channelType() == Mercury::Channel::WEBSOCKET)
        return;
    const auto* udp = dynamic_cast<const Mercury::UDPChannel*>(&channel);
    if (udp == nullptr || udp->oldestUnacked() == Mercury::SEQ_NONE)
        return;
    const uint32_t unacked = (udp->nextSeq() - udp->oldestUnacked()) & 0x7FFFFFFF;
    if (unacked > kMaxUnackedPackets) {
        OV_LOGF(Logging::Level::Info, kCategory,
                "ServerConnection::onChannelSend(%d): Disconnecting since channel %s has overflowed.\n", playerID_,
                channel.c_str());
        channel.Mercury::Channel::destroy();
    }
}

void ServerConnection::onChannelGone(Mercury::Channel& channel)
{
    OV_LOGF(Logging::Level::Error, kCategory,
            "ServerConnection::onChannelGone(%d): Disconnecting due to dead channel( %s ).\n", playerID_,
            channel.c_str());
    disconnect(false, false);
}

void ServerConnection::setEntityControlled(EntityID id, bool controlled)
{
    if (controlled)
        controlledEntities_.insert(id);
    else
        controlledEntities_.erase(id);
}

void ServerConnection::setVehicle(EntityID passenger, EntityID vehicle)
{
    if (vehicle == 0)
        passengerVehicles_.erase(passenger);
    else
        passengerVehicles_[passenger] = vehicle;
}

void ServerConnection::addMove(EntityID entityID, SpaceID spaceID, EntityID vehicleID, const Vector3& position,
                               float yaw, float pitch, float roll, bool onGround, const Vector3& recordedPosition)
{
    if (!isOnline())
        return;
    if (entityID == 0)
        entityID = playerID_;
    if (spaceID == 0)
        spaceID = spaceID_;
    if (spaceID != spaceID_) {
        OV_LOGF(Logging::Level::Warning, kCategory,
                "ServerConnection::addMove: Attempted to move %d from space %u to space %u\n", entityID,
                static_cast<uint32_t>(spaceID_), static_cast<uint32_t>(spaceID));
        return;
    }
    if (!controlledEntities_.contains(entityID)) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "ServerConnection::addMove: Tried to add a move for entity id %d that we do not control\n", entityID);
        return;
    }
    const auto known = passengerVehicles_.find(entityID);
    const bool vehicleChanged = vehicleID != (known != passengerVehicles_.end() ? known->second : 0);
    const MessageInterface baseApp = BaseAppExtInterface::table();
    Mercury::Bundle& bundle = channel_->bundle();
    const auto onGroundByte = static_cast<uint8_t>(onGround ? 1 : 0);

    if (entityID == playerID_) {
        const uint8_t moveIndex = moveCount_;
        sentMoves_[moveCount_++] = recordedPosition;
        if (onGroundByte != lastOnGround_ || vehicleChanged) {
            bundle.startMessage(baseApp[BaseAppExtInterface::avatarUpdateExplicit], Mercury::RELIABLE_NO);
            wire::put(bundle, vehicleID);
            putVector(bundle, position);
            putPackedDirection(bundle, yaw, pitch, roll);
            wire::put(bundle, onGroundByte);
        } else {
            bundle.startMessage(baseApp[BaseAppExtInterface::avatarUpdateImplicit], Mercury::RELIABLE_NO);
            putVector(bundle, position);
            putPackedDirection(bundle, yaw, pitch, roll);
        }
        wire::put(bundle, moveIndex);
        lastOnGround_ = onGroundByte;
    } else if (!vehicleChanged) {
        bundle.startMessage(baseApp[BaseAppExtInterface::avatarUpdateWardImplicit], Mercury::RELIABLE_NO);
        wire::put(bundle, entityID);
        putVector(bundle, position);
        putPackedDirection(bundle, yaw, pitch, roll);
    } else {
        bundle.startMessage(baseApp[BaseAppExtInterface::avatarUpdateWardExplicit], Mercury::RELIABLE_NO);
        wire::put(bundle, entityID);
        wire::put(bundle, spaceID);
        wire::put(bundle, vehicleID);
        putVector(bundle, position);
        putPackedDirection(bundle, yaw, pitch, roll);
        wire::put(bundle, uint8_t{0});
    }
}

std::optional<uint8_t> ServerConnection::startMethodMessage(const ExposedMethodNumbering& numbering,
                                                            int32_t methodIndex, Mercury::Bundle& bundle,
                                                            Mercury::ReplyMessageHandler* replyHandler)
{
    const ExposedMethodNumbering::WireId wireId = numbering.wireId(methodIndex);
    const Mercury::InterfaceElement& element = BaseAppExtInterface::table()[wireId.id];
    if (replyHandler != nullptr)
        bundle.startRequest(element, replyHandler, nullptr, kBaseMessageReplyTimeoutMicros, Mercury::RELIABLE_DRIVER);
    else
        bundle.startMessage(element, Mercury::RELIABLE_DRIVER);
    return wireId.subIndex;
}

Mercury::Bundle& ServerConnection::startBasePlayerMessage(int32_t methodIndex, Mercury::Bundle& bundle,
                                                          Mercury::ReplyMessageHandler* replyHandler)
{
    if (!isOnline())
        CRITICAL_MSG("ServerConnection::startBasePlayerMessage: Called when not connected to server!\n");
    if (const auto subIndex = startMethodMessage(baseMethods_, methodIndex, bundle, replyHandler))
        wire::put(bundle, *subIndex);
    return bundle;
}

Mercury::Bundle& ServerConnection::startCellEntityMessage(int32_t methodIndex, EntityID entityID,
                                                          Mercury::Bundle& bundle,
                                                          Mercury::ReplyMessageHandler* replyHandler)
{
    if (!isOnline())
        CRITICAL_MSG("ServerConnection::startEntityMessage: Called when not connected to server!\n");
    const auto subIndex = startMethodMessage(cellMethods_, methodIndex, bundle, replyHandler);
    wire::put(bundle, entityID);
    if (subIndex)
        wire::put(bundle, *subIndex);
    return bundle;
}

Mercury::Bundle* ServerConnection::startServerEntityMessage(int32_t methodIndex, EntityID entityID, bool isBase,
                                                            bool useSideBundle,
                                                            Mercury::ReplyMessageHandler* replyHandler)
{
    if (!isOnline())
        CRITICAL_MSG("ServerConnection::startEntityMessage: Called when not connected to server!\n");
    Mercury::Bundle* bundle = &channel_->bundle();
    if (useSideBundle) {
        if (channel_->secondaryBundle() == nullptr)
            channel_->createSecondaryBundle();
        bundle = channel_->secondaryBundle();
        if (bundle->messageCount() == 0)
            primeBundle(*bundle);
        if (!isBase)
            sideBundleNeedsSendToCell_ = true;
    }
    if (entityID == playerID_)
        return isBase ? &startBasePlayerMessage(methodIndex, *bundle, replyHandler)
                      : &startCellEntityMessage(methodIndex, 0, *bundle, replyHandler);
    if (isBase) {
        OV_LOGF(Logging::Level::Error, kCategory, "Can only call base methods on the connected entity\n");
        // Nothing was sent: the reply handler stays the caller's.
        return nullptr;
    }
    return &startCellEntityMessage(methodIndex, entityID, *bundle, replyHandler);
}

void ServerConnection::sendSideBundle()
{
    Mercury::Bundle* bundle = channel_ ? channel_->secondaryBundle() : nullptr;
    if (bundle == nullptr || bundle->messageCount() == 0 || !isOnline())
        return;
    if (sideBundleNeedsSendToCell_)
        bundle->startMessage(BaseAppExtInterface::table()[BaseAppExtInterface::sendToCell], Mercury::RELIABLE_DRIVER);
    sideBundleNeedsSendToCell_ = false;
    const SmartPointer<Mercury::Channel> keepAlive = channel_;
    keepAlive->send(bundle);
}

void ServerConnection::requestEntityUpdate(EntityID entityID, const CacheStamps& cacheStamps)
{
    if (!isOnline())
        return;
    Mercury::Bundle& bundle = channel_->bundle();
    bundle.startMessage(BaseAppExtInterface::table()[BaseAppExtInterface::requestEntityUpdate],
                        Mercury::RELIABLE_DRIVER);
    wire::put(bundle, entityID);
    for (int32_t stamp : cacheStamps)
        wire::put(bundle, stamp);
}

void ServerConnection::disconnect(bool informServer, bool condemnChannel)
{
    heartbeatChecker_.setInterval(0);
    if (channel_) {
        const SmartPointer<Mercury::Channel> channel = std::move(channel_);
        if (informServer && channelIsConnected(channel.get())) {
            channel->bundle().startMessage(BaseAppExtInterface::table()[BaseAppExtInterface::disconnectClient],
                                           Mercury::RELIABLE_NO);
            wire::put(channel->bundle(), uint8_t{0});
            channel->send(&channel->bundle());
        }
        channel->setListener(nullptr);
        if (channelIsConnected(channel.get())) {
            auto* udp = dynamic_cast<Mercury::UDPChannel*>(channel.get());
            if (condemnChannel && params_.condemnChannelOnDisconnect && udp != nullptr)
                udp->condemn();
            else
                channel->Mercury::Channel::destroy();
        }
        channel->setBundlePrimer(nullptr);
    }
    handler_ = nullptr;
    sessionKey_ = 0;
    entitiesEnabled_ = false;
    if (interface_) {
        // Never destroyed here: disconnect can run inside a send on one of
        // the interface's channels.
        const auto lifetime = static_cast<uint64_t>(params_.inactivityTimeout * Mercury::stampsPerSecond());
        condemnedInterfaces_.add(std::move(interface_),
                                 Mercury::EventTimeStampProvider::getEventTimestamp() + lifetime);
    }
}

void ServerConnection::setHeartbeatInterval(int32_t ms)
{
    heartbeatChecker_.setInterval(ms);
}

void ServerConnection::HeartbeatChecker::setInterval(int32_t ms)
{
    timer_.cancel();
    intervalMs_ = ms;
    if (ms > 0)
        timer_ = connection_.dispatcher_.addOnceOffTimer(int64_t{ms} * 1000, this, nullptr,
                                                         "ServerConnectionHeartbeatChecker");
}

void ServerConnection::HeartbeatChecker::handleTimeout(TimerHandle, void*)
{
    connection_.sendHeartbeat();
    setInterval(intervalMs_);
}

void ServerConnection::sendHeartbeat()
{
    if (!entitiesEnabled_ || !isOnline())
        return;
    const SmartPointer<Mercury::Channel> channel = channel_;
    std::unique_ptr<Mercury::Bundle> bundle = channel->newBundle();
    bundle->forceSendUnreliable(true);
    primeBundle(*bundle);
    bundle->startMessage(BaseAppExtInterface::table()[BaseAppExtInterface::clientToServerHeartbeat],
                         Mercury::RELIABLE_NO);
    channel->send(bundle.get());
}

void ServerConnection::SmoothedCounter::update(uint64_t total)
{
    const auto delta = static_cast<float>(total - last);
    for (Average& average : averages)
        average.value = (1.0f - average.weight) * delta + average.weight * average.value;
    last = total;
}

void ServerConnection::handleTimeout(TimerHandle, void*)
{
    if (!interface_)
        return;
    // The table's byte counts are smoothed rates a second; summed once a
    // second they make the cumulative movement count.
    Mercury::InterfaceTable& table = interface_->interfaceTable();
    float movementRate = 0.0f;
    for (uint8_t id : {ClientInterface::relativePositionReference, ClientInterface::relativePosition,
                       ClientInterface::setVehicle, ClientInterface::forcedPosition})
        movementRate += table.entry(id).bytes.average;
    for (int id = ClientInterface::avatarUpdateNoAliasDetailed; id <= ClientInterface::avatarUpdateAliasNoPosNoDir;
         ++id)
        movementRate += table.entry(static_cast<uint8_t>(id)).bytes.average;
    movementBytes_ += static_cast<uint64_t>(movementRate);
    Mercury::ReceivingStats& stats = interface_->packetReceiver().stats();
    const uint64_t total = stats[Mercury::ReceivingStats::BYTES_RECEIVED].total();
    const uint64_t overhead = stats[Mercury::ReceivingStats::OVERHEAD_BYTES_RECEIVED].total();
    const uint64_t other = total - std::min(total, overhead + movementBytes_);
    bandwidthStats_[0].update(movementBytes_);
    bandwidthStats_[1].update(other);
    bandwidthStats_[2].update(overhead);
}

std::array<float, 3> ServerConnection::bandwidthStats() const
{
    return {bandwidthStats_[0].averages[0].value, bandwidthStats_[1].averages[0].value,
            bandwidthStats_[2].averages[0].value};
}

} // namespace OV
