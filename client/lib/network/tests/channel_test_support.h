#pragma once

#include <memory>
#include <string>
#include <vector>

#include "network/block_cipher.h"
#include "network/channel.h"
#include "network/udp_bundle.h"

namespace OV::Mercury::testing {

// A channel whose transport records the bundles it is asked to send.
class RecordingChannel final : public Channel {
public:
    RecordingChannel(NetworkInterface& networkInterface, const Address& address, int type = UDP)
        : Channel(networkInterface, address), type_(type)
    {
        resetBundle();
    }

    std::unique_ptr<Bundle> newBundle() override { return std::make_unique<UDPBundle>(0, this); }
    const char* c_str() const override { return addr().c_str(); }
    bool hasUnsentData() const override { return true; }
    bool isExternal() const override { return true; }
    int channelType() const override { return type_; }
    void setEncryption(SmartPointer<BlockCipher>) override {}
    double roundTripTimeInSeconds() const override { return 0.0; }
    int numResends() const override { return 0; }

    struct Sent {
        int32_t messages;
        bool wasOwnBundle;
    };
    std::vector<Sent> sent;
    int transportsClosed = 0;
    uint64_t now = 0;

    void noteIncoming(uint64_t time) { noteReceived(time, 1, 0); }

protected:
    void doSend(Bundle& bundle) override
    {
        sent.push_back({bundle.messageCount(), &bundle == &this->bundle()});
        noteSent(now, 1, 0);
    }
    void closeTransport() override { ++transportsClosed; }

private:
    int type_;
};

} // namespace OV::Mercury::testing
