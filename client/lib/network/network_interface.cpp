#include "network/network_interface.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "cstdmf/log.h"
#include "network/channel_map.h"
#include "network/condemned_channels.h"
#include "network/delayed_channels.h"
#include "network/event_dispatcher.h"
#include "network/event_poller.h"
#include "network/irregular_channels.h"
#include "network/keep_alive_channels.h"
#include "network/once_off_sender.h"
#include "network/packet_loss_parameters.h"
#include "network/packet_receiver.h"
#include "network/packet_sender.h"
#include "network/recently_dead_channels.h"
#include "network/udp_channel.h"

namespace OV::Mercury {

namespace {

// The interface whose address names this host when a socket is bound to
// every local interface.
constexpr const char* kDefaultInterfaceName = "eth0";

Address anyAddress(AddressType type)
{
    if (type == IPV6) {
        const uint8_t unspecified[16] = {};
        return Address::ipv6(unspecified, 0);
    }
    return Address::ipv4(0, 0, 0, 0, 0);
}

} // namespace

NetworkInterface::NetworkInterface(EventDispatcher* mainDispatcher)
{
    // The order fixes which objects exist when later ones start timers.
    packetLossParameters_ = std::make_unique<PacketLossParameters>();
    dispatcher_ = std::make_unique<EventDispatcher>();
    if (isExternal_)
        recentlyDeadChannels_ = std::make_unique<RecentlyDeadChannels>(*dispatcher_);
    channelMap_ = std::make_unique<ChannelMap>(*this);
    irregularChannels_ = std::make_unique<IrregularChannels>();
    condemnedChannels_ = std::make_unique<CondemnedChannels>();
    keepAliveChannels_ = std::make_unique<KeepAliveChannels>();
    delayedChannels_ = std::make_unique<DelayedChannels>();
    interfaceTable_ = std::make_unique<InterfaceTable>(*dispatcher_);
    requestManager_ = std::make_unique<RequestManager>(*dispatcher_, isExternal_);
    onceOffSender_ = std::make_unique<OnceOffSender>();
    packetSender_ = std::make_unique<PacketSender>(socket_, *this, *dispatcher_, *onceOffSender_, sendingStats_,
                                                   *packetLossParameters_);
    packetReceiver_ = std::make_unique<PacketReceiver>(socket_, *this);
    dispatcher_->registerFrequentTask(delayedChannels_.get());
    sendingStats_.startTimer(*dispatcher_);
    if (mainDispatcher != nullptr) {
        mainDispatcher_ = mainDispatcher;
        mainDispatcher_->attachChild(dispatcher_.get());
    }
    interfaceTable_->serve(InterfaceElement::REPLY, InterfaceElement::REPLY.id(), requestManager_.get());
}

NetworkInterface::~NetworkInterface()
{
    sendingStats_.stopTimer();
    dispatcher_->unregisterFrequentTask(delayedChannels_.get());
    interfaceTable_->serve(InterfaceElement::REPLY, InterfaceElement::REPLY.id(), nullptr);
    // Pending requests hear that the interface shuts down, not that their
    // channels are lost.
    requestManager_.reset();
    channelMap_->destroyOwnedChannels();
    // Delayed sends hold channels, which must go while the sets they leave
    // still exist.
    packetSender_->cancelDelayedSends();
    detach();
    closeSocket();

    delayedChannels_.reset();
    irregularChannels_.reset();
    keepAliveChannels_.reset();
    condemnedChannels_.reset();
    onceOffSender_.reset();
    interfaceTable_.reset();
    packetSender_.reset();
    packetReceiver_.reset();
    packetLossParameters_.reset();
    dispatcher_.reset();
    channelMap_.reset();
    recentlyDeadChannels_.reset();
}

void NetworkInterface::closeSocket()
{
    if (!socket_.good())
        return;
    dispatcher_->deregisterForRead(socket_.fileno());
    socket_.close();
}

bool NetworkInterface::recreateListeningSocket(AddressType requestedType)
{
    closeSocket();

    const AddressType type = requestedType == NONE ? IPV4 : requestedType;
    address_ = anyAddress(type);
    socket_.socket(SOCK_DGRAM, type);
    if (!socket_.good()) {
        OV_LOGF(Logging::Level::Error, "Network",
                "NetworkInterface::recreateListeningSocket: couldn't create a socket\n");
        return false;
    }

    const Address bindAddress = anyAddress(type);
    if (socket_.bind(bindAddress) != 0) {
        const int error = errno;
        char text[64];
        const char* message = strerror_r(error, text, sizeof text);
        OV_LOGF(error == EADDRINUSE ? Logging::Level::Info : Logging::Level::Error, "Network",
                "NetworkInterface::recreateListeningSocket: Couldn't bind the socket to %s: %s (%d)\n",
                bindAddress.c_str(), message, error);
        socket_.close();
        return false;
    }

    address_ = socket_.getLocalAddress();
    OV_LOGF(Logging::Level::Trace, "Network",
            "NetworkInterface::recreateListeningSocket: bind address: %s, local address: %s\n", bindAddress.c_str(),
            address_.c_str());

    if (!address_.isSet()) {
        if (Endpoint::interfaceNameToAddress(kDefaultInterfaceName, address_) != 0) {
            OV_LOGF(Logging::Level::Error, "Network",
                    "NetworkInterface::recreateListeningSocket: Couldn't determine ip addr of default interface "
                    "(ifname: %s)\n",
                    kDefaultInterfaceName);
            socket_.close();
            return false;
        }
        OV_LOGF(Logging::Level::Info, "Network",
                "NetworkInterface::recreateListeningSocket: bound to all interfaces with default route interface on "
                "%s ( %s )\n",
                kDefaultInterfaceName, address_.hostToString());
    }

    if (address_.type() != type && requestedType == NONE) {
        OV_LOGF(Logging::Level::Info, "Network",
                "NetworkInterface::recreateListeningSocket: socket will be recreated to conform address family of %s "
                "(%d).\n",
                address_.hostToString(), static_cast<int>(address_.type()));
        closeSocket();
        socket_.socket(SOCK_DGRAM, address_.type());
        if (!socket_.good()) {
            OV_LOGF(Logging::Level::Error, "Network",
                    "NetworkInterface::recreateListeningSocket: couldn't create a socket\n");
            return false;
        }
    }

    OV_LOGF(Logging::Level::Info, "Network", "NetworkInterface::recreateListeningSocket: address %s\n",
            address_.c_str());
    socket_.setNonBlocking();
    dispatcher_->poller().registerForRead(socket_.fileno(), packetReceiver_.get(), "PacketReceiver");
    return true;
}

void NetworkInterface::detach()
{
    if (mainDispatcher_ != nullptr) {
        mainDispatcher_->detachChild(dispatcher_.get());
        mainDispatcher_ = nullptr;
    }
}

bool NetworkInterface::hasUnackedPackets() const
{
    if (onceOffSender_->hasUnackedPackets() || condemnedChannels_->hasUnackedPackets())
        return true;
    for (const auto& [address, channel] : channelMap_->channels())
        if (channel->oldestUnacked() != SEQ_NONE)
            return true;
    return false;
}

void NetworkInterface::cancelRequestsFor(Bundle& bundle, Reason reason)
{
    std::vector<ReplyExpectation> expectations;
    expectations.swap(bundle.replyExpectations());
    if (!requestManager_)
        return;
    for (const ReplyExpectation& expectation : expectations)
        requestManager_->cancelRequestsFor(expectation.handler, reason);
}

} // namespace OV::Mercury
