// Dispatches arbitrary bytes as a TCP frame payload to handlers of every
// length format.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "cstdmf/memory_istream.h"
#include "network/block_cipher.h"
#include "network/channel.h"
#include "network/event_dispatcher.h"
#include "network/input_message_handler.h"
#include "network/interface_table.h"
#include "network/network_interface.h"
#include "network/tcp_bundle.h"

namespace {

using namespace OV::Mercury;

class FuzzChannel final : public Channel {
public:
    explicit FuzzChannel(NetworkInterface& networkInterface) : Channel(networkInterface, Address::ipv4(127, 0, 0, 1, 1))
    {
    }
    std::unique_ptr<Bundle> newBundle() override { return std::make_unique<TCPBundle>(this); }
    const char* c_str() const override { return "fuzz"; }
    bool hasUnsentData() const override { return false; }
    bool isExternal() const override { return true; }
    int channelType() const override { return TCP; }
    void setEncryption(BlockCipherPtr) override {}
    double roundTripTimeInSeconds() const override { return 1.0; }
    int numResends() const override { return 0; }

private:
    void doSend(Bundle&) override {}
};

class Reader final : public InputMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader&, BinaryIStream& data) override
    {
        data.retrieve(data.remainingLength() / 2);
    }
    int32_t getMessageStreamSize(NetworkInterface&, const Address&, uint8_t id) override
    {
        return id % 3 == 0 ? kNoStreamSize : (id % 3 == 1 ? -2 : 5);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static EventDispatcher dispatcher;
    static NetworkInterface networkInterface(&dispatcher);
    static Reader reader;
    static bool served = [] {
        for (int id = 0; id < 64; ++id) {
            const auto format = static_cast<InterfaceElement::LengthFormat>(id % 3);
            networkInterface.interfaceTable().serve(
                InterfaceElement("fuzz", static_cast<uint8_t>(id), format, format == 1 ? 1 + id % 4 : id), uint8_t(id),
                &reader);
        }
        return true;
    }();
    (void)served;
    FuzzChannel* channel = new FuzzChannel(networkInterface);
    MemoryIStream payload(data, static_cast<int32_t>(size));
    TCPBundleProcessor::dispatchMessages(payload, *channel, networkInterface.interfaceTable());
    payload.finish();
    channel->destroy();
    return 0;
}
