// Feeds arbitrary bytes, in fuzzer-chosen pieces, to a TCP channel's frame
// reader through a connected socket pair.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "network/event_dispatcher.h"
#include "network/input_message_handler.h"
#include "network/interface_table.h"
#include "network/network_interface.h"
#include "network/tcp_channel.h"

namespace {

using namespace OV::Mercury;

class Reader final : public InputMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader&, BinaryIStream& data) override
    {
        data.retrieve(data.remainingLength());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static EventDispatcher dispatcher;
    static NetworkInterface networkInterface(&dispatcher);
    static Reader reader;
    static bool served = [] {
        for (int id = 0; id < 8; ++id)
            networkInterface.interfaceTable().serve(
                InterfaceElement("fuzz", static_cast<uint8_t>(id), InterfaceElement::LENGTH_VARIABLE, 1 + id % 4),
                static_cast<uint8_t>(id), &reader);
        return true;
    }();
    (void)served;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return 0;
    auto endpoint = std::make_unique<OV::Endpoint>();
    endpoint->adopt(pair[0], IPV4);
    SmartPointer<TCPChannel> channel(new TCPChannel(networkInterface, std::move(endpoint)));
    channel->maxFrameLength(1 << 16);
    size_t at = 0;
    while (at < size && !channel->isDestroyed()) {
        const size_t take = std::min<size_t>(1 + data[at] % 512, size - at - 1);
        if (take > 0 && ::write(pair[1], data + at + 1, take) < 0)
            break;
        at += 1 + take;
        dispatcher.runOnce();
        networkInterface.dispatcher().runOnce();
    }
    ::close(pair[1]);
    for (int i = 0; i < 3 && !channel->isDestroyed(); ++i)
        networkInterface.dispatcher().runOnce();
    channel->destroyNow();
    return 0;
}
