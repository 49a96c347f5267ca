#pragma once

#include <memory>

#include "cstdmf/timer_handle.h"
#include "network/address.h"
#include "network/endpoint.h"
#include "network/interface_table.h"
#include "network/reason.h"
#include "network/request_manager.h"
#include "network/sending_stats.h"
#include "network/traffic_stats.h"

namespace OV::Mercury {

class Bundle;
class ChannelMap;
class CondemnedChannels;
class DelayedChannels;
class EventDispatcher;
class IrregularChannels;
class KeepAliveChannels;
class OnceOffSender;
class PacketLossParameters;
class PacketReceiver;
class PacketSender;
class RecentlyDeadChannels;

// One UDP socket of the client and everything that runs on it: its own
// dispatcher (run inside its owner's), the packet sender and receiver, the
// channels by remote address and the sets that watch them over time, the
// pending requests and the table of message handlers. Every interface of
// the client is external.
class NetworkInterface final : public TimerHandler {
public:
    explicit NetworkInterface(EventDispatcher* mainDispatcher);
    NetworkInterface(const NetworkInterface&) = delete;
    NetworkInterface& operator=(const NetworkInterface&) = delete;
    ~NetworkInterface() override;

    // Closes the socket, if any, and opens and binds a new one on every
    // local interface and a port the system chooses; false, with no socket
    // open, on failure.
    bool recreateListeningSocket(AddressType requestedType);
    void closeSocket();
    // Takes the dispatcher out of its owner's.
    void detach();
    // True while any packet, on a channel or not, waits for an
    // acknowledgement.
    bool hasUnackedPackets() const;
    // Cancels the requests of a bundle that could not be sent.
    void cancelRequestsFor(Bundle& bundle, Reason reason);

    Endpoint& socket() { return socket_; }
    const Address& address() const { return address_; }
    EventDispatcher& dispatcher() { return *dispatcher_; }
    EventDispatcher* mainDispatcher() const { return mainDispatcher_; }
    InterfaceTable& interfaceTable() { return *interfaceTable_; }
    RequestManager& requestManager() { return *requestManager_; }
    // Null while the interface is being taken apart.
    RequestManager* requestManagerIfAny() { return requestManager_.get(); }
    SendingStats& sendingStats() { return sendingStats_; }
    PacketSender& packetSender() { return *packetSender_; }
    PacketReceiver& packetReceiver() { return *packetReceiver_; }
    PacketLossParameters& packetLossParameters() { return *packetLossParameters_; }
    OnceOffSender& onceOffSender() { return *onceOffSender_; }
    ChannelMap& channelMap() { return *channelMap_; }
    IrregularChannels& irregularChannels() { return *irregularChannels_; }
    CondemnedChannels& condemnedChannels() { return *condemnedChannels_; }
    KeepAliveChannels& keepAliveChannels() { return *keepAliveChannels_; }
    DelayedChannels& delayedChannels() { return *delayedChannels_; }
    RecentlyDeadChannels* recentlyDeadChannels() { return recentlyDeadChannels_.get(); }
    bool isExternal() const { return isExternal_; }
    int32_t verbosityLevel() const { return verbosityLevel_; }
    void* extensionData() const { return extensionData_; }
    void extensionData(void* data) { extensionData_ = data; }
    OVTrafficStatNode::TrafficMap* trafficStats() const { return trafficStats_; }
    void trafficStats(OVTrafficStatNode::TrafficMap* traffic) { trafficStats_ = traffic; }

private:
    void handleTimeout(TimerHandle, void*) override {}

    Endpoint socket_;
    Address address_ = Address::NONE;
    std::unique_ptr<PacketSender> packetSender_;
    std::unique_ptr<PacketReceiver> packetReceiver_;
    std::unique_ptr<PacketLossParameters> packetLossParameters_;
    bool isExternal_ = true;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::unique_ptr<RecentlyDeadChannels> recentlyDeadChannels_;
    std::unique_ptr<ChannelMap> channelMap_;
    std::unique_ptr<IrregularChannels> irregularChannels_;
    std::unique_ptr<CondemnedChannels> condemnedChannels_;
    std::unique_ptr<KeepAliveChannels> keepAliveChannels_;
    std::unique_ptr<DelayedChannels> delayedChannels_;
    int32_t verbosityLevel_ = 2;
    EventDispatcher* mainDispatcher_ = nullptr;
    std::unique_ptr<InterfaceTable> interfaceTable_;
    std::unique_ptr<RequestManager> requestManager_;
    void* extensionData_ = nullptr;
    std::unique_ptr<OnceOffSender> onceOffSender_;
    SendingStats sendingStats_;
    OVTrafficStatNode::TrafficMap* trafficStats_ = nullptr;
};

} // namespace OV::Mercury
