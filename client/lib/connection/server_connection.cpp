#include "connection/server_connection.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <random>

#include "connection/condemned_interfaces.h"
#include "connection/internal/wire.h"
#include "connection/login_handler.h"
#include "connection/packed_volatile.h"
#include "cstdmf/error_message.h"
#include "cstdmf/log.h"
#include "cstdmf/memory_ostream.h"
#include "entitydef/packed_length.h"
#include "network/address_resolver.h"
#include "network/bundle.h"
#include "network/dns64_helper.h"
#include "network/input_message_handler.h"
#include "network/message_header.h"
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
      params_(ServerConnectionParams::defaults()), heartbeatChecker_(*this),
      clientMethods_(ClientInterface::entityMethodRange(), protocol.numExposedClientMethods),
      condemnedInterfaces_(condemnedInterfaces)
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

SmartPointer<LoginHandler> ServerConnection::logOnBegin(const std::string& server, const std::string& username,
                                                        const std::string& password, const std::string& clientContext,
                                                        int32_t transport)
{
    reset();
    SmartPointer<LogOnParams> params(new LogOnParams);
    params->username = username;
    params->password = password;
    params->clientContext = clientContext;
    params->encryptionKey = blockCipher_->key();
    params->digest = protocol_.digest;
    if (!params->drawNonce()) {
        OV_LOGF(Logging::Level::Error, kCategory, "ServerConnection::logOnBegin: No random nonce available\n");
        return SmartPointer<LoginHandler>(new LoginHandler(*this, false, LogOnStatus::CONNECTION_FAILED));
    }
    if (isOnline())
        return SmartPointer<LoginHandler>(new LoginHandler(*this, false, LogOnStatus::ALREADY_ONLINE_LOCALLY));
    // The password stays out of the log.
    OV_LOGF(Logging::Level::Trace, kCategory,
            "ServerConnection::logOnBegin: Using server: %s, transport: %s, username: %s \n", server.c_str(),
            transportName(transport), username.c_str());
    username_ = username;
    transport_ = transport;
    networkInterface();

    const auto [host, port] = splitServerAddress(server);
    std::vector<Mercury::Address> addresses;
    std::string error;
    if (!getLoginAppAddresses(host, port, addresses, error)) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "ServerConnection::logOnBegin: Could not get LoginApp addresses for '%s': %s\n", host.c_str(),
                error.c_str());
        return SmartPointer<LoginHandler>(new LoginHandler(*this, false, LogOnStatus::DNS_LOOKUP_FAILED));
    }
    SmartPointer<LoginHandler> handler(new LoginHandler(*this, false));
    if (dontFragment_) {
        const int discover = IP_PMTUDISC_DO;
        ::setsockopt(interface_->socket().fileno(), IPPROTO_IP, IP_MTU_DISCOVER, &discover, sizeof discover);
    }
    handler->startWithLoginApps(std::move(addresses), transport, params);
    return handler;
}

LogOnStatus ServerConnection::logOnComplete(SmartPointer<LoginHandler> loginHandler,
                                            ServerMessageHandler* messageHandler)
{
    LogOnStatus status = loginHandler->status();
    if (status == LogOnStatus::LOGGED_ON && !isOnline()) {
        OV_LOGF(Logging::Level::Info, kCategory, "ServerConnection::logOnComplete: Already logged off\n");
        status = LogOnStatus::CANCELLED;
        serverMessage_ = "Already logged off";
    } else if (status == LogOnStatus::LOGGED_ON) {
        OV_LOGF(Logging::Level::Debug, kCategory, "ServerConnection::logOn: status==LOGGED_ON\n");
        serverMessage_ = loginHandler->message();
        OV_LOGF(Logging::Level::Info, kCategory, "ServerConnection::logOn: from: %s\n",
                interface_ ? interface_->address().c_str() : Mercury::Address::NONE.c_str());
        const LoginReplyRecord& record = loginHandler->replyRecord();
        const auto* ip = reinterpret_cast<const uint8_t*>(&record.baseAppIP);
        Mercury::Address baseApp = Mercury::Address::ipv4(ip[0], ip[1], ip[2], ip[3], 0);
        baseApp.setPort(record.baseAppPort);
        baseApp.setTag(record.salt);
        OV_LOGF(Logging::Level::Info, kCategory, "ServerConnection::logOn: to:   %s\n", baseApp.c_str());
        if (DNS64Helper::prefixKnown()) {
            if (DNS64Helper::synthesizeIPv6Address(baseApp))
                OV_LOGF(Logging::Level::Info, kCategory, "ServerConnection::logOn: to (NAT64):   %s\n",
                        baseApp.c_str());
            else
                OV_LOGF(Logging::Level::Error, kCategory,
                        "ServerConnection::logOn: failed to synthesize IPv6 address for %s\n", baseApp.c_str());
        }
        if (baseApp != channel_->addr())
            OV_LOGF(Logging::Level::Info, kCategory,
                    "ServerConnection::logOnComplete: BaseApp address on login reply (%s) differs from winning "
                    "BaseApp reply (%s)\n",
                    baseApp.c_str(), channel_->addr().c_str());
    } else if (status == LogOnStatus::LOGGED_ON_ACCEPTED) {
        serverMessage_ = loginHandler->message();
        OV_LOGF(Logging::Level::Debug, kCategory,
                "ServerConnection::logOn: status==LOGGED_ON_ACCEPTED.server message: %s\n", serverMessage_.c_str());
    } else if (status == LogOnStatus::CONNECTION_FAILED) {
        OV_LOGF(Logging::Level::Error, kCategory, "ServerConnection::logOnComplete: Logon failed (%s)\n",
                loginHandler->message().c_str());
        serverMessage_ = loginHandler->message();
    } else if (status == LogOnStatus::DNS_LOOKUP_FAILED) {
        serverMessage_ = "DNS lookup failed";
        OV_LOGF(Logging::Level::Error, kCategory, "ServerConnection::logOnComplete: Logon failed: %s\n",
                serverMessage_.c_str());
    } else {
        serverMessage_ = loginHandler->message();
        OV_LOGF(Logging::Level::Info, kCategory, "ServerConnection::logOnComplete: Logon failed: %s\n",
                serverMessage_.c_str());
    }
    loginHandler = nullptr;
    if (status == LogOnStatus::LOGGED_ON)
        startSession(messageHandler);
    return status;
}

std::pair<std::string, uint16_t> splitServerAddress(const std::string& server)
{
    constexpr uint16_t kDefaultPort = 20013;
    size_t separator = server.rfind(':');
    const size_t firstColon = server.find(':');
    if (separator != std::string::npos && firstColon != separator) {
        // An IPv6 literal: '#' separates, or ':' right after the ']'.
        const size_t hash = server.rfind('#');
        if (hash != std::string::npos)
            separator = hash;
        else if (!(separator > 0 && server[separator - 1] == ']' && server.rfind(']') == separator - 1))
            separator = std::string::npos;
    }
    if (separator == std::string::npos)
        return {server, kDefaultPort};
    return {server.substr(0, separator), static_cast<uint16_t>(std::atoi(server.c_str() + separator + 1))};
}

namespace {

bool isLoopback(const Mercury::Address& address)
{
    if (address.type() == Mercury::IPV4)
        return address.ipv4AddressBytes() == htonl(INADDR_LOOPBACK);
    if (address.type() == Mercury::IPV6) {
        static const uint8_t kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        return std::memcmp(address.ipv6AddressBytes(), kLoopback, 16) == 0;
    }
    return false;
}

bool isUnset(const Mercury::Address& address)
{
    if (address.type() == Mercury::IPV4)
        return address.ipv4AddressBytes() == 0;
    if (address.type() == Mercury::IPV6) {
        static const uint8_t kZero[16] = {};
        return std::memcmp(address.ipv6AddressBytes(), kZero, 16) == 0;
    }
    return true;
}

} // namespace

bool getLoginAppAddresses(const std::string& host, uint16_t port, std::vector<Mercury::Address>& addresses,
                          std::string& error)
{
    std::list<Mercury::Address> resolved;
    Mercury::addressResolver().resolve(host.c_str(), resolved);
    addresses.clear();
    for (Mercury::Address address : resolved) {
        if (isUnset(address))
            continue;
        address.setPort(htons(port));
        addresses.push_back(address);
    }
    if (addresses.empty()) {
        error = "Could not find server";
        return false;
    }
    if (!std::all_of(addresses.begin(), addresses.end(), isLoopback)) {
        if (std::erase_if(addresses, isLoopback) > 0)
            OV_LOGF(Logging::Level::Info, kCategory,
                    "removeLoopbackAddresses: Removed loopback addresses from address list\n");
        for (const Mercury::Address& address : addresses)
            OV_LOGF(Logging::Level::Info, kCategory, "shuffleAddressList: LoginApp candidate address is %s\n",
                    address.c_str());
        std::mt19937 random(std::random_device{}());
        std::shuffle(addresses.begin(), addresses.end(), random);
        const auto preference = Mercury::addressFamilyPreference;
        const Mercury::AddressType preferred =
            preference == Mercury::IPV6_ONLY || preference == Mercury::PREFER_IPV6 ? Mercury::IPV6 : Mercury::IPV4;
        std::partition(addresses.begin(), addresses.end(),
                       [&](const Mercury::Address& address) { return address.type() == preferred; });
        for (const Mercury::Address& address : addresses)
            OV_LOGF(Logging::Level::Info, kCategory,
                    "shuffleAddressList: (After shuffling) LoginApp candidate address is %s\n", address.c_str());
    }
    const bool haveIPv6 = std::any_of(addresses.begin(), addresses.end(),
                                      [](const Mercury::Address& address) { return address.type() == Mercury::IPV6; });
    if (DNS64Helper::prefixKnown() && !haveIPv6) {
        OV_LOGF(Logging::Level::Info, kCategory,
                "synthesizeIPv6AddressesIfNeeded: detected misconfiguration in DNS64 settings: no AAAA records were "
                "returned for DNS query. Will synthesize them for the last chance attempt.\n");
        const size_t count = addresses.size();
        for (size_t i = 0; i < count; ++i) {
            Mercury::Address converted = addresses[i];
            if (DNS64Helper::synthesizeIPv6Address(converted)) {
                OV_LOGF(Logging::Level::Info, kCategory,
                        "synthesizeIPv6AddressesIfNeeded: adding IPv6 address %s for IPv4 address %s.\n",
                        converted.c_str(), addresses[i].c_str());
                addresses.push_back(converted);
            }
        }
    }
    return true;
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
    idAlias_.fill(0);
    baseAppSwitchFlag_ = 0;
    controlledEntities_.clear();
    blockCipher_ = Mercury::SymmetricBlockCipher::create();
}

void ServerConnection::createInterface()
{
    const auto preference = Mercury::addressFamilyPreference;
    const bool ipv6 = preference == Mercury::IPV6_ONLY || preference == Mercury::PREFER_IPV6;
    interface_ = makeNetworkInterface(ipv6 ? Mercury::IPV6 : Mercury::NONE);
}

std::unique_ptr<Mercury::NetworkInterface> ServerConnection::makeNetworkInterface(Mercury::AddressType type)
{
    auto made = std::make_unique<Mercury::NetworkInterface>(&dispatcher_);
    made->recreateListeningSocket(type);
    const MessageInterface client = ClientInterface::table();
    for (size_t id = 0; id < client.size(); ++id) {
        const Mercury::InterfaceElement& element = client[static_cast<uint8_t>(id)];
        made->interfaceTable().serve(element, element.id(), clientMessageHandler(element.id()));
    }
    made->extensionData(this);
    Mercury::PacketLossParameters& parameters = made->packetLossParameters();
    parameters.lossRatio(packetLossRatio_);
    parameters.minLatency(minLatency_);
    parameters.maxLatency(maxLatency_);
    return made;
}

void ServerConnection::adoptNetworkInterface(std::unique_ptr<Mercury::NetworkInterface> networkInterface)
{
    if (interface_)
        retireNetworkInterface(std::move(interface_));
    interface_ = std::move(networkInterface);
    applyPacketLoss();
}

void ServerConnection::retireNetworkInterface(std::unique_ptr<Mercury::NetworkInterface> networkInterface)
{
    // Never destroyed here: this can run inside a send or a receive on
    // one of the interface's channels.
    const auto lifetime = static_cast<uint64_t>(params_.inactivityTimeout * Mercury::stampsPerSecond());
    condemnedInterfaces_.add(std::move(networkInterface),
                             Mercury::EventTimeStampProvider::getEventTimestamp() + lifetime);
}

void ServerConnection::setProbedMTU(uint16_t mtu)
{
    params_.mtu = mtu;
    params_.mask |= ServerConnectionParams::MTU;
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
        resetEntities(false);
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
    if (!dataStreamScheduler_.empty() && now - lastStreamSendTime_ > params_.minSendInterval && isOnline()) {
        sendStreams();
        lastStreamSendTime_ = now;
    }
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
    abortStreams();
    downloads_.clear();
    handler_ = nullptr;
    sessionKey_ = 0;
    entitiesEnabled_ = false;
    if (interface_)
        retireNetworkInterface(std::move(interface_));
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

Mercury::Address ServerConnection::expectedServerAddress() const
{
    return channel_ && !channel_->isDestroyed() ? channel_->addr() : Mercury::Address::NONE;
}

void ServerConnection::authenticate(const ClientInterface::authenticateArgs& args)
{
    if (args.key != sessionKey_)
        OV_LOGF(Logging::Level::Error, kCategory, "ServerConnection::authenticate: Unexpected key! (%x, wanted %x)\n",
                args.key, sessionKey_);
}

void ServerConnection::bandwidthNotification(const ClientInterface::bandwidthNotificationArgs& args)
{
    bandwidthFromServer_ = args.bps;
}

void ServerConnection::setGameTime(const ClientInterface::setGameTimeArgs&)
{
    referencePositionReceived_ = false;
    OV_LOGF(Logging::Level::Info, kCategory,
            "Received setGameTime message from server (witness created or switched BaseApps), ignoring\n");
}

void ServerConnection::cellAppSuspended()
{
    OV_LOGF(Logging::Level::Info, kCategory, "ServerConnection::cellAppSuspended\n");
    if (channel_)
        channel_->setSuspended(true);
}

void ServerConnection::cellAppResumed()
{
    OV_LOGF(Logging::Level::Info, kCategory, "ServerConnection::cellAppResumed\n");
    if (channel_)
        channel_->setSuspended(false);
}

void ServerConnection::clientSuspensionDetectionEnabled(
    const ClientInterface::clientSuspensionDetectionEnabledArgs& args)
{
    OV_LOGF(Logging::Level::Info, kCategory, "ServerConnection::clientSuspensionDetectionEnabled\n");
    // A period past the signed range would read as negative: none is armed.
    setHeartbeatInterval(args.periodMs <= 0x7FFFFFFFu ? static_cast<int32_t>(args.periodMs) : 0);
}

void ServerConnection::tickSync(const ClientInterface::tickSyncArgs& args)
{
    referencePositionReceived_ = false;
    if (args.tickByte == tickByte_) {
        OV_LOGF(Logging::Level::Debug, kCategory, "ServerConnection::tickSync(): duplicated tickByte_ = %d\n",
                args.tickByte);
        return;
    }
    tickByte_ = args.tickByte;
    if (handler_ != nullptr)
        handler_->onTimeTickSync(static_cast<double>(1.0f / 7.0f));
}

void ServerConnection::selectAliasedEntity(const ClientInterface::selectAliasedEntityArgs& args)
{
    selectedEntityID_ = idAlias_[args.alias];
}

void ServerConnection::selectEntity(const ClientInterface::selectEntityArgs& args)
{
    selectedEntityID_ = args.id;
}

void ServerConnection::selectPlayerEntity()
{
    selectedEntityID_ = playerID_;
}

void ServerConnection::loggedOff(const ClientInterface::loggedOffArgs& args)
{
    OV_LOGF(Logging::Level::Info, kCategory,
            "ServerConnection::loggedOff(%d): The server has disconnected us. reason = %d\n", playerID_, args.reason);
    if (handler_ != nullptr)
        handler_->onDisconnect();
}

void ServerConnection::nestedEntityProperty(BinaryIStream& data, bool isSlice)
{
    if (handler_ != nullptr)
        handler_->onNestedEntityProperty(selectedEntityID_, data, isSlice);
    else
        data.finish();
}

void ServerConnection::entityMethod(const Mercury::Address& source, Mercury::MessageHeader& header, BinaryIStream& data)
{
    const uint8_t subIndex = clientMethods_.hasSubIndex(header.id) ? wire::get<uint8_t>(data) : 0;
    const int32_t index = clientMethods_.methodIndex(header.id, subIndex);
    if (handler_ == nullptr) {
        data.finish();
        return;
    }
    if (header.replyId == -1)
        handler_->onEntityMethod(selectedEntityID_, index, data);
    else
        handler_->onEntityMethodWithContext(selectedEntityID_, index, data,
                                            MethodCallContext{header.replyId, source, interface_.get()});
}

int32_t ServerConnection::getEntityMethodStreamSize(uint8_t id) const
{
    // A shared id carries its sub-index first, behind a one-byte length.
    if (clientMethods_.hasSubIndex(id))
        return -1;
    if (handler_ == nullptr)
        return Mercury::InputMessageHandler::kNoStreamSize;
    return handler_->getEntityMethodStreamSize(selectedEntityID_, clientMethods_.methodIndex(id, 0));
}

void ServerConnection::entityProperty(const Mercury::Address&, Mercury::MessageHeader& header, BinaryIStream& data)
{
    if (handler_ == nullptr) {
        data.finish();
        return;
    }
    handler_->onEntityProperty(selectedEntityID_, header.id - ClientInterface::entityPropertyRange().first, data);
}

int32_t ServerConnection::getEntityPropertyStreamSize(uint8_t id) const
{
    if (handler_ == nullptr)
        return Mercury::InputMessageHandler::kNoStreamSize;
    return handler_->getEntityPropertyStreamSize(selectedEntityID_, id - ClientInterface::entityPropertyRange().first);
}

namespace {

Vector3 readVector(BinaryIStream& data)
{
    Vector3 v;
    v.x = wire::get<float>(data);
    v.y = wire::get<float>(data);
    v.z = wire::get<float>(data);
    return v;
}

std::string readString(BinaryIStream& data)
{
    std::string_view bytes;
    readPackedString(data, bytes);
    return std::string(bytes);
}

// Yaw and pitch in 11 bits (pi/1024 steps), roll in 10 (pi/512), most
// significant bit first.
void unpackDirection(const uint8_t* bytes, float& yaw, float& pitch, float& roll)
{
    const uint32_t bits = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    const auto field = [](uint32_t value, int width) {
        const int32_t raw = static_cast<int32_t>(value & ((1u << width) - 1));
        return raw >= (1 << (width - 1)) ? raw - (1 << width) : raw;
    };
    yaw = static_cast<float>(field(bits >> 21, 11)) * static_cast<float>(M_PI / 1024.0);
    pitch = static_cast<float>(field(bits >> 10, 11)) * static_cast<float>(M_PI / 1024.0);
    roll = static_cast<float>(field(bits, 10)) * static_cast<float>(M_PI / 512.0);
}

Mercury::Address entryAddress(BinaryIStream& data)
{
    const auto ip = wire::get<uint32_t>(data);
    const auto port = wire::get<uint16_t>(data);
    const auto salt = wire::get<uint16_t>(data);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&ip);
    Mercury::Address address = Mercury::Address::ipv4(bytes[0], bytes[1], bytes[2], bytes[3], 0);
    address.setPort(port);
    address.setTag(salt);
    return address;
}

} // namespace

EntityID ServerConnection::vehicleOf(EntityID id) const
{
    if (passengerVehicles_.empty())
        return 0;
    const auto found = passengerVehicles_.find(id);
    return found != passengerVehicles_.end() ? found->second : 0;
}

void ServerConnection::applyReferenceRule(EntityID id, const Vector3& position, EntityID vehicleID)
{
    if (id != playerID_ || vehicleID != 0 || referencePositionReceived_)
        return;
    referencePosition_ =
        Vector3(std::floor(position.x + 0.5f), std::floor(position.y + 0.5f), std::floor(position.z + 0.5f));
}

void ServerConnection::startAck(uint8_t id, const int32_t* entityID)
{
    if (!isOnline())
        return;
    Mercury::Bundle& bundle = channel_->bundle();
    bundle.startMessage(BaseAppExtInterface::table()[id], Mercury::RELIABLE_DRIVER);
    if (entityID != nullptr)
        wire::put(bundle, *entityID);
}

void ServerConnection::updateFrequencyNotification(const ClientInterface::updateFrequencyNotificationArgs& args)
{
    // A rate of 0 Hz would make the send interval infinite: refused.
    if (args.hertz == 0) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "ServerConnection::updateFrequencyNotification: Refusing an update frequency of 0 Hz\n");
        return;
    }
    params_.updateFrequency = args.hertz;
    params_.minSendInterval = 1.0 / (args.hertz * params_.frequencyToSendRatio);
    params_.mask |= ServerConnectionParams::UPDATE_FREQUENCY | ServerConnectionParams::MIN_SEND_INTERVAL;
    tickByte_ = args.tickByte;
    if (handler_ != nullptr)
        handler_->onTimeTickReset(nowSeconds());
    StreamLimits& limits = streamLimits();
    limits.inFlightAllowance = static_cast<int32_t>(args.streamInFlight);
    limits.bytesPerSend = static_cast<int32_t>(args.streamBytesPerUpdate / params_.frequencyToSendRatio);
    limits.sizeLimit = args.streamSizeLimit;
}

void ServerConnection::resetEntities(bool keepPlayerOnBase)
{
    send();
    controlledEntities_.clear();
    passengerVehicles_.clear();
    if (!keepPlayerOnBase) {
        playerID_ = 0;
        downloads_.clear();
        abortStreams();
    }
    if (isOnline()) {
        entitiesEnabled_ = false;
        enableEntities();
        lastOnGround_ = 2;
    }
    if (handler_ != nullptr)
        handler_->onEntitiesReset(keepPlayerOnBase);
}

void ServerConnection::enterAoI(const ClientInterface::enterAoIArgs& args)
{
    idAlias_[args.alias] = args.id;
    if (handler_ == nullptr)
        return;
    const CacheStamps* stamps = handler_->getEntityCacheStamps(args.id);
    requestEntityUpdate(args.id, stamps != nullptr ? *stamps : CacheStamps{});
}

void ServerConnection::enterAoIOnVehicle(const ClientInterface::enterAoIOnVehicleArgs& args)
{
    setVehicle(args.id, args.vehicleID);
    enterAoI({args.id, args.alias});
}

void ServerConnection::forcedPosition(const ClientInterface::forcedPositionArgs& args)
{
    setVehicle(args.id, args.vehicleID);
    if (args.id == playerID_) {
        if (args.spaceID != spaceID_) {
            if (spaceID_ != 0 && handler_ != nullptr)
                handler_->onSpaceDestroy(spaceID_);
            spaceID_ = args.spaceID;
            spaceType_ = args.spaceType;
            if (handler_ != nullptr)
                handler_->onSpaceCreate(spaceID_, spaceType_);
        }
        if (controlledEntities_.contains(playerID_))
            startAck(BaseAppExtInterface::ackPhysicsCorrection, nullptr);
    } else if (controlledEntities_.contains(args.id)) {
        const EntityID ward = args.id;
        startAck(BaseAppExtInterface::ackWardPhysicsCorrection, &ward);
    }
    if (handler_ != nullptr)
        handler_->onEntityNonVolatileMove(args.id, args.vehicleID,
                                          Vector3(args.position[0], args.position[1], args.position[2]), args.yaw,
                                          args.pitch, args.roll);
}

void ServerConnection::controlEntity(const ClientInterface::controlEntityArgs& args)
{
    setEntityControlled(args.id, args.on != 0);
    if (handler_ != nullptr)
        handler_->onEntityControl(args.id, args.on != 0);
}

void ServerConnection::switchBaseApp(const ClientInterface::switchBaseAppArgs& args)
{
    const auto* ip = reinterpret_cast<const uint8_t*>(&args.ip);
    Mercury::Address address = Mercury::Address::ipv4(ip[0], ip[1], ip[2], ip[3], 0);
    address.setPort(args.port);
    address.setTag(args.salt);
    const std::string from = interface_ ? interface_->address().c_str() : "None";
    const std::string change = std::string("switching from ") +
                               (channel_ ? channel_->addr().c_str() : Mercury::Address::NONE.c_str()) + " to " +
                               address.c_str();
    OV_LOGF(Logging::Level::Info, kCategory, "ServerConnection::switchBaseApp(%d): Client %s %s \n", playerID_,
            from.c_str(), change.c_str());
    ServerMessageHandler* handler = handler_;
    const uint32_t sessionKey = sessionKey_;
    disconnect(false, true);
    handler_ = handler;
    const SmartPointer<LoginHandler> loginHandler(new LoginHandler(*this, true));
    loginHandler->startWithBaseAddr(address, transport_, sessionKey);
    baseAppSwitchFlag_ = args.resetEntities;
    onSwitchBaseApp(loginHandler);
}

void ServerConnection::onSwitchBaseApp(const SmartPointer<LoginHandler>& loginHandler)
{
    if (handler_ != nullptr)
        handler_->onSwitchBaseApp(loginHandler);
}

void ServerConnection::detailedPosition(const ClientInterface::detailedPositionArgs& args)
{
    if (controlledEntities_.contains(selectedEntityID_))
        return;
    const EntityID vehicleID = vehicleOf(selectedEntityID_);
    const Vector3 position(args.position[0], args.position[1], args.position[2]);
    if (handler_ != nullptr)
        handler_->onEntityNonVolatileMove(selectedEntityID_, vehicleID, position, args.yaw, args.pitch, args.roll);
    applyReferenceRule(selectedEntityID_, position, vehicleID);
}

void ServerConnection::createBasePlayer(BinaryIStream& data)
{
    playerID_ = wire::get<int32_t>(data);
    OV_LOGF(Logging::Level::Info, kCategory, "ServerConnection::createBasePlayer: id %u\n",
            static_cast<uint32_t>(playerID_));
    const auto type = wire::get<uint16_t>(data);
    const std::string creation = readString(data);
    if (handler_ != nullptr)
        handler_->onBasePlayerCreate(playerID_, type, creation, data);
    data.finish();
}

void ServerConnection::createCellPlayer(BinaryIStream& data)
{
    OV_LOGF(Logging::Level::Info, kCategory, "ServerConnection::createCellPlayer: id %u\n",
            static_cast<uint32_t>(playerID_));
    spaceID_ = wire::get<int32_t>(data);
    const auto spaceType = wire::get<uint16_t>(data);
    const auto vehicleID = wire::get<int32_t>(data);
    const Vector3 position = readVector(data);
    positionScale_ = wire::get<float>(data);
    const auto roll = wire::get<float>(data);
    const auto pitch = wire::get<float>(data);
    const auto yaw = wire::get<float>(data);
    controlledEntities_.insert(playerID_);
    setVehicle(playerID_, vehicleID);
    if (handler_ != nullptr) {
        handler_->onCellPlayerCreate(playerID_, spaceID_, spaceType, vehicleID, position, yaw, pitch, roll, data);
        if (!controlledEntities_.contains(playerID_))
            handler_->onEntityControl(playerID_, false);
    }
    data.finish();
    applyReferenceRule(playerID_, position, vehicleID);
    if (channel_ && channel_->channelType() != Mercury::Channel::TCP &&
        channel_->channelType() != Mercury::Channel::WEBSOCKET) {
        if (auto* udp = dynamic_cast<Mercury::UDPChannel*>(channel_.get())) {
            udp->sendsRegularly(true);
            udp->peerSendsRegularly(true);
        }
    }
    lastOnGround_ = 2;
}

void ServerConnection::spaceProperty(BinaryIStream& data)
{
    const auto spaceID = wire::get<int32_t>(data);
    const auto index = wire::get<int32_t>(data);
    const auto flags = wire::get<uint8_t>(data);
    if (handler_ != nullptr) {
        if (flags & 2)
            handler_->onNestedSpaceProperty(spaceID, data, (flags & 1) != 0);
        else
            handler_->onSpaceProperty(spaceID, index, data);
    }
    data.finish();
}

void ServerConnection::addSpaceGeometryMapping(BinaryIStream& data)
{
    const auto spaceID = wire::get<int32_t>(data);
    const Mercury::Address entry = entryAddress(data);
    SpaceGeometryMapping mapping;
    mapping.path = readString(data);
    for (float& value : mapping.matrix)
        value = wire::get<float>(data);
    mapping.flags = wire::get<uint8_t>(data);
    if (handler_ != nullptr)
        handler_->addSpaceGeometryMapping(spaceID, entry, mapping);
    data.finish();
}

void ServerConnection::removeSpaceGeometryMapping(BinaryIStream& data)
{
    const auto spaceID = wire::get<int32_t>(data);
    const Mercury::Address entry = entryAddress(data);
    if (handler_ != nullptr)
        handler_->removeSpaceGeometryMapping(spaceID, entry);
    data.finish();
}

void ServerConnection::createEntity(BinaryIStream& data, bool detailed)
{
    const auto compression = wire::get<uint8_t>(data);
    if (compression != 0) {
        // Only plain data is understood: the rest is not read as such.
        OV_LOGF(Logging::Level::Error, kCategory,
                "ServerConnection::createEntity: Dropping an entity with unsupported compression type %d\n",
                compression);
        data.finish();
        return;
    }
    const auto id = wire::get<int32_t>(data);
    const auto type = wire::get<uint16_t>(data);
    const std::string creation = readString(data);
    const std::string packer = readString(data);
    const Vector3 position = readVector(data);
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
    if (detailed) {
        yaw = wire::get<float>(data);
        pitch = wire::get<float>(data);
        roll = wire::get<float>(data);
    } else {
        unpackDirection(static_cast<const uint8_t*>(data.retrieve(4)), yaw, pitch, roll);
    }
    const EntityID vehicleID = vehicleOf(id);
    if (handler_ != nullptr) {
        if (!handler_->supportsMultipleVolatilePackers() && packer != "ov.default") {
            if (detailed)
                OV_LOGF(Logging::Level::Error, kCategory,
                        "ServerConnection::createEntityDetailed( %d ): Disconnecting due to non-default volatile "
                        "packer type detected, and our handler does not support non-default volatile packer types\n",
                        id);
            else
                OV_LOGF(Logging::Level::Error, kCategory,
                        "ServerConnection::createEntity( %d ): Disconnecting due to non-default volatile packer type "
                        "detected, and our handler does not support non-default volatile packer types\n",
                        id);
            data.finish();
            disconnect(true, true);
            return;
        }
        handler_->onEntityCreate(id, type, creation, spaceID_, vehicleID, packer, position, yaw, pitch, roll, data);
        const bool controlled = controlledEntities_.contains(id);
        if (controlled != (id == playerID_))
            handler_->onEntityControl(id, controlled);
    }
    data.finish();
    applyReferenceRule(id, position, vehicleID);
}

void ServerConnection::leaveAoI(BinaryIStream& data)
{
    const auto id = wire::get<int32_t>(data);
    if (controlledEntities_.erase(id) > 0 && handler_ != nullptr)
        handler_->onEntityControl(id, false);
    if (handler_ != nullptr) {
        CacheStamps stamps(static_cast<size_t>(std::max(0, data.remainingLength() / 4)));
        for (int32_t& stamp : stamps)
            stamp = wire::get<int32_t>(data);
        handler_->onEntityLeave(id, stamps);
    }
    data.finish();
    passengerVehicles_.erase(id);
}

void ServerConnection::restoreClient(BinaryIStream& data)
{
    const auto id = wire::get<int32_t>(data);
    const auto spaceID = wire::get<int32_t>(data);
    const auto vehicleID = wire::get<int32_t>(data);
    const Vector3 position = readVector(data);
    const Vector3 direction = readVector(data);
    if (handler_ != nullptr) {
        setVehicle(id, vehicleID);
        handler_->onRestoreClient(id, spaceID, vehicleID, position, direction, data);
    } else {
        OV_LOGF(Logging::Level::Error, kCategory,
                "ServerConnection::restoreClient(%d): No handler. Maybe already logged off.\n", playerID_);
    }
    data.finish();
    if (isOnline()) {
        Mercury::Bundle& bundle = channel_->bundle();
        bundle.startMessage(BaseAppExtInterface::table()[BaseAppExtInterface::restoreClientAck],
                            Mercury::RELIABLE_DRIVER);
        wire::put(bundle, uint32_t{0});
        send();
    }
}

void ServerConnection::updateEntity(BinaryIStream& data)
{
    if (handler_ != nullptr)
        handler_->onEntityProperties(selectedEntityID_, data);
    data.finish();
}

void ServerConnection::voiceData(const Mercury::Address& source, Mercury::MessageHeader&, BinaryIStream& data)
{
    if (handler_ != nullptr)
        handler_->onVoiceData(source, data);
    else
        OV_LOGF(Logging::Level::Error, kCategory,
                "ServerConnection::voiceData: Got voice data before a handler has been set.\n");
    data.finish();
}

void ServerConnection::relativePositionReference(const ClientInterface::relativePositionReferenceArgs& args)
{
    const Vector3& sent = sentMoves_[args.sequenceNumber];
    referencePosition_ = Vector3(std::floor(sent.x + 0.5f), std::floor(sent.y + 0.5f), std::floor(sent.z + 0.5f));
    referencePositionReceived_ = true;
}

void ServerConnection::relativePosition(const ClientInterface::relativePositionArgs& args)
{
    referencePosition_ = Vector3(args.position[0], args.position[1], args.position[2]);
    referencePositionReceived_ = true;
}

void ServerConnection::detailedUpdate(EntityID id, const Vector3& where, float yaw, float pitch, float roll)
{
    selectedEntityID_ = id;
    if (controlledEntities_.contains(id))
        return;
    const EntityID vehicleID = vehicleOf(id);
    if (handler_ != nullptr)
        handler_->onEntityDetailedVolatileData(id, vehicleID, where, yaw, pitch, roll);
    applyReferenceRule(id, where, vehicleID);
}

void ServerConnection::avatarUpdateNoAliasDetailed(const ClientInterface::avatarUpdateNoAliasDetailedArgs& args)
{
    detailedUpdate(args.id, Vector3(args.position[0], args.position[1], args.position[2]), args.yaw, args.pitch,
                   args.roll);
}

void ServerConnection::avatarUpdateAliasDetailed(const ClientInterface::avatarUpdateAliasDetailedArgs& args)
{
    detailedUpdate(idAlias_[args.alias], Vector3(args.position[0], args.position[1], args.position[2]), args.yaw,
                   args.pitch, args.roll);
}

void ServerConnection::avatarUpdatePlayerDetailed(const ClientInterface::avatarUpdatePlayerDetailedArgs& args)
{
    detailedUpdate(playerID_, Vector3(args.position[0], args.position[1], args.position[2]), args.yaw, args.pitch,
                   args.roll);
}

void ServerConnection::avatarUpdate(BinaryIStream& data, bool alias, PositionType positionType,
                                    DirectionType directionType)
{
    const EntityID id = alias ? idAlias_[wire::get<uint8_t>(data)] : wire::get<int32_t>(data);
    selectedEntityID_ = id;
    if (handler_ == nullptr || (!controlledEntities_.empty() && controlledEntities_.contains(id))) {
        data.finish();
        return;
    }
    const EntityID vehicleID = vehicleOf(id);
    if (handler_->supportsMultipleVolatilePackers()) {
        handler_->onEntityPackedVolatileData(id, vehicleID, positionType, directionType, data);
        data.finish();
        return;
    }
    Vector3 position;
    Vector3 error;
    const int32_t positionSize = PackedVolatile::positionBytes(positionType);
    PackedVolatile::unpackPosition(positionType, static_cast<const uint8_t*>(data.retrieve(positionSize)),
                                   positionScale_, position, error);
    if (positionType != PositionType::NoPos && vehicleID == 0)
        position = Vector3(position.x + referencePosition_.x, position.y + referencePosition_.y,
                           position.z + referencePosition_.z);
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    const int32_t directionSize = PackedVolatile::directionBytes(directionType);
    PackedVolatile::unpackDirection(directionType, static_cast<const uint8_t*>(data.retrieve(directionSize)), yaw,
                                    pitch, roll);
    handler_->onEntityMoveWithError(id, vehicleID, position, error, yaw, pitch, roll, true);
}

void ServerConnection::avatarUpdateVolatileProperties(BinaryIStream& data)
{
    if (handler_ == nullptr) {
        data.finish();
        return;
    }
    if (selectedEntityID_ == 0) {
        OV_LOGF(Logging::Level::Error, kCategory,
                "ServerConnection::avatarUpdateVolatileProperties: Ignoring update of %d bytes due to no entity being "
                "selected\n",
                data.remainingLength());
        data.finish();
        return;
    }
    while (data.remainingLength() > 0 && !data.error()) {
        int32_t index = wire::get<uint8_t>(data);
        if (index == 255) {
            const auto* bytes = static_cast<const uint8_t*>(data.retrieve(3));
            index = bytes[0] | bytes[1] << 8 | bytes[2] << 16;
        }
        handler_->onEntityProperty(selectedEntityID_, index, data);
    }
    data.finish();
    handler_->onEntityVolatileDataReceived(selectedEntityID_);
}

void ServerConnection::changeVolatilePackerType(BinaryIStream& data)
{
    if (handler_ == nullptr) {
        data.finish();
        return;
    }
    const auto id = wire::get<int32_t>(data);
    const std::string name = readString(data);
    data.finish();
    if (!handler_->supportsMultipleVolatilePackers() && name != "ov.default") {
        OV_LOGF(Logging::Level::Error, kCategory,
                "ServerConnection::changeVolatilePackerType: Server message handler does not support (non-default) "
                "multiple volatile packer types, received \"%s\"\n",
                name.c_str());
        disconnect(true, true);
        return;
    }
    handler_->onEntityPackerChanged(id, name);
}

void ServerConnection::resourceFragment(BinaryIStream& data)
{
    std::optional<Downloads::Completed> completed = downloads_.onFragment(data);
    if (!completed || handler_ == nullptr)
        return;
    MemoryOStream stream(64);
    stream.addBlob(completed->data.data(), static_cast<int32_t>(completed->data.size()));
    handler_->onStreamComplete(completed->id, completed->description, stream);
    stream.finish();
}

uint16_t ServerConnection::createStringStream(uint32_t sizeLimit, std::string data, std::string description,
                                              std::string& error)
{
    const StringDataOStream* stream =
        dataStreamScheduler_.createStringStream(sizeLimit, std::move(data), std::move(description), error);
    return stream != nullptr ? stream->id() : 0;
}

int32_t ServerConnection::sendStreams()
{
    Mercury::Bundle& bundle = channel_->bundle();
    const int32_t room = bundle.lastUnitFreeBytes();
    const int type = channel_->channelType();
    const bool streamed = type == Mercury::Channel::TCP || type == Mercury::Channel::WEBSOCKET;
    uint32_t inFlight = 0;
    if (const auto* udp = dynamic_cast<const Mercury::UDPChannel*>(channel_.get());
        !streamed && udp != nullptr && udp->oldestUnacked() != Mercury::SEQ_NONE)
        inFlight = (udp->nextSeq() - udp->oldestUnacked()) & 0x7FFFFFFF;
    const int32_t perPacket = static_cast<int32_t>(channel_->packetSizeLimit()) - 39;
    const StreamLimits& limits = streamLimits();
    const auto allowance =
        static_cast<int64_t>(limits.inFlightAllowance) +
        static_cast<int64_t>(channel_->roundTripTimeInSeconds() / params_.minSendInterval) * smoothedPacketsPerSend_;
    const int32_t limit = limits.bytesPerSend != 0 ? limits.bytesPerSend : INT32_MAX;
    int32_t budget;
    if (static_cast<int64_t>(inFlight) > allowance)
        budget = room;
    else if (limit > room)
        budget = room + (limit - room) - ((limit - room) % std::max(1, perPacket));
    else
        budget = limit;
    const int32_t start = budget;
    SendingCallbacks events;
    dataStreamScheduler_.sendData(bundle, budget, events);
    const int32_t packets = bundle.unitCount();
    smoothedPacketsPerSend_ =
        smoothedPacketsPerSend_ == 0 ? packets : static_cast<int32_t>(smoothedPacketsPerSend_ * 0.1 + packets * 0.9);
    events.trigger(sendingStreamHandler_);
    return start - budget;
}

void ServerConnection::abortStreams()
{
    if (dataStreamScheduler_.empty())
        return;
    SendingCallbacks events;
    dataStreamScheduler_.abortAll(events);
    events.trigger(sendingStreamHandler_);
}

} // namespace OV
