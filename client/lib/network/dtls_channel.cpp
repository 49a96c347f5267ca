#include "network/dtls_channel.h"

#include "network/condemned_channels.h"
#include "network/event_dispatcher.h"
#include "network/event_poller.h"
#include "network/keep_alive_channels.h"
#include "network/network_interface.h"
#include "network/packet_receiver.h"
#include "network/packet_sender.h"
#include "network/secure_endpoint.h"

namespace OV::Mercury {

DtlsChannel::DtlsChannel(NetworkInterface& networkInterface, std::unique_ptr<SecureEndpoint> endpoint)
    : UDPChannel(networkInterface, endpoint->server(), EXTERNAL), networkInterface_(networkInterface),
      endpoint_(std::move(endpoint))
{
    packetSender_ = std::make_unique<PacketSender>(*endpoint_, networkInterface, networkInterface.dispatcher(),
                                                   networkInterface.onceOffSender(), networkInterface.sendingStats(),
                                                   networkInterface.packetLossParameters());
    packetReceiver_ = std::make_unique<PacketReceiver>(*endpoint_, networkInterface);
    isAnonymous(true);
    networkInterface.keepAliveChannels().addChannel(*this);
    sendsRegularly(false);
    peerSendsRegularly(false);
    networkInterface.dispatcher().poller().registerForRead(endpoint_->fileno(), this, "DTLSChannel");
}

DtlsChannel::~DtlsChannel()
{
    if (endpoint_ && endpoint_->Endpoint::good())
        networkInterface_.dispatcher().poller().deregisterForRead(endpoint_->fileno());
    packetReceiver_.reset();
    if (packetSender_)
        packetSender_->cancelDelayedSends();
    packetSender_.reset();
    endpoint_.reset();
}

int DtlsChannel::handleInputNotification(int fd)
{
    const SmartPointer<Channel> keepAlive(this);
    int waiting = 0;
    if (endpoint_->pendingInputBytes(waiting) != 0 || waiting > 0) {
        packetReceiver_->handleInputNotification(fd);
    } else if (!isDestroyed()) {
        Channel::destroy();
    }
    return 0;
}

void DtlsChannel::closeTransport()
{
    if (endpoint_->Endpoint::good())
        networkInterface_.dispatcher().poller().deregisterForRead(endpoint_->fileno());
    endpoint_->close();
    networkInterface_.condemnedChannels().removeChannel(*this);
}

} // namespace OV::Mercury
