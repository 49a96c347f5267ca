#pragma once

// Interfaces and channels on 127.0.0.1 for the transport tests, driven by
// pumping their dispatchers, and a handler that records what it is given.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "network/event_dispatcher.h"
#include "network/input_message_handler.h"
#include "network/interface_element.h"
#include "network/message_header.h"
#include "network/network_interface.h"
#include "network/udp_channel.h"
#include "wire_test_support.h"

namespace OV::Mercury::testing {

// Records every message it is handed, body and header.
class RecordingHandler : public InputMessageHandler {
public:
    struct Message {
        uint8_t id;
        int32_t replyId;
        Bytes body;
        Address source;
        UDPChannel* channel;
    };

    void handleMessage(const Address& source, MessageHeader& header, BinaryIStream& data) override
    {
        Message message{header.id, header.replyId, {}, source, header.channel};
        const auto* bytes = static_cast<const uint8_t*>(data.retrieve(header.length));
        if (bytes != nullptr)
            message.body.assign(bytes, bytes + header.length);
        messages.push_back(std::move(message));
        if (onMessage)
            onMessage(header);
    }

    std::vector<Message> messages;
    std::function<void(MessageHeader&)> onMessage;
};

inline Bytes bodyOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A network interface with its own socket, as the server connection makes
// one, reached at 127.0.0.1.
class LoopbackInterface {
public:
    LoopbackInterface() : networkInterface(nullptr) { networkInterface.recreateListeningSocket(NONE); }

    Address address() const { return Address::ipv4(127, 0, 0, 1, networkInterface.address().hostPort()); }
    void serve(const InterfaceElement& element, InputMessageHandler& handler)
    {
        networkInterface.interfaceTable().serve(element, element.id(), &handler);
    }
    void pump() { networkInterface.dispatcher().runOnce(); }

    NetworkInterface networkInterface;
};

// Runs every interface's dispatcher once per pass until done() holds or
// the passes run out; answers done().
inline bool pumpUntil(std::initializer_list<LoopbackInterface*> interfaces, const std::function<bool()>& done,
                      int maxPasses = 200)
{
    for (int pass = 0; pass < maxPasses && !done(); ++pass)
        for (LoopbackInterface* loopback : interfaces)
            loopback->pump();
    return done();
}

inline void pump(std::initializer_list<LoopbackInterface*> interfaces, int passes = 5)
{
    for (int pass = 0; pass < passes; ++pass)
        for (LoopbackInterface* loopback : interfaces)
            loopback->pump();
}

// Holds a channel as its owner does, and destroys it at once when done
// with it (before its interface goes).
class OwnedChannel {
public:
    OwnedChannel(NetworkInterface& networkInterface, const Address& address,
                 UDPChannel::Traits traits = UDPChannel::EXTERNAL, PacketFilterPtr filter = nullptr)
        : channel_(new UDPChannel(networkInterface, address, traits, std::move(filter)))
    {
    }
    ~OwnedChannel()
    {
        if (!channel_->isDestroyed())
            channel_->Channel::destroy();
    }
    OwnedChannel(const OwnedChannel&) = delete;
    OwnedChannel& operator=(const OwnedChannel&) = delete;

    UDPChannel* operator->() const { return channel_.get(); }
    UDPChannel& operator*() const { return *channel_; }
    UDPChannel* get() const { return channel_.get(); }

private:
    UDPChannelPtr channel_;
};

} // namespace OV::Mercury::testing
