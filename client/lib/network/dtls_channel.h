#pragma once

#include <memory>

#include "network/input_notification_handler.h"
#include "network/udp_channel.h"

namespace OV {
class SecureEndpoint;
}

namespace OV::Mercury {

class PacketReceiver;

// A reliable UDP channel over its own DTLS session and socket, with its own
// packet sender and receiver. It installs no packet filter: the session
// enciphers.
class DtlsChannel final : public UDPChannel, public InputNotificationHandler {
public:
    DtlsChannel(NetworkInterface& networkInterface, std::unique_ptr<SecureEndpoint> endpoint);
    ~DtlsChannel() override;

    int channelType() const override { return DTLS; }
    PacketSender* packetSender() override { return packetSender_.get(); }
    SecureEndpoint& endpoint() const { return *endpoint_; }

private:
    int handleInputNotification(int fd) override;
    void closeTransport() override;

    NetworkInterface& networkInterface_;
    std::unique_ptr<SecureEndpoint> endpoint_;
    std::unique_ptr<PacketSender> packetSender_;
    std::unique_ptr<PacketReceiver> packetReceiver_;
};

} // namespace OV::Mercury
