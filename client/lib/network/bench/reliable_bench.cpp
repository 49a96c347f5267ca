// Reliable messages between two interfaces on loopback: messages per second
// and bytes per second, for small and large messages, with and without
// artificial loss on the sending side. Each message goes in a bundle of its
// own; the receiver acknowledges once per pass, as a client does once per
// frame. The sender keeps at most 128 packets unacknowledged, half its send
// window, waiting for acknowledgements before it sends more, as the server
// connection limits its backlog.

#include <benchmark/benchmark.h>

#include <string>

#include "cstdmf/binary_istream.h"
#include "network/event_dispatcher.h"
#include "network/input_message_handler.h"
#include "network/interface_element.h"
#include "network/network_interface.h"
#include "network/packet_loss_parameters.h"
#include "network/udp_channel.h"

namespace {

using namespace OV::Mercury;

const InterfaceElement kPayload("payload", 1, InterfaceElement::LENGTH_VARIABLE, 4);
constexpr int kMessagesPerIteration = 64;
constexpr uint32_t kMaxBacklog = 128;

class Counter final : public InputMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader& header, BinaryIStream& data) override
    {
        data.retrieve(header.length);
        ++received;
    }
    int64_t received = 0;
};

Address loopbackOf(const NetworkInterface& networkInterface)
{
    return Address::ipv4(127, 0, 0, 1, networkInterface.address().hostPort());
}

void reliableMessages(benchmark::State& state)
{
    const auto size = static_cast<size_t>(state.range(0));
    const float loss = static_cast<float>(state.range(1)) / 100.0f;

    NetworkInterface a(nullptr);
    NetworkInterface b(nullptr);
    a.recreateListeningSocket(NONE);
    b.recreateListeningSocket(NONE);
    Counter counter;
    b.interfaceTable().serve(kPayload, kPayload.id(), &counter);
    a.packetLossParameters().lossRatio(loss);
    UDPChannelPtr toB(new UDPChannel(a, loopbackOf(b), UDPChannel::EXTERNAL));
    UDPChannelPtr toA(new UDPChannel(b, loopbackOf(a), UDPChannel::EXTERNAL));
    const std::string body(size, 'p');

    const auto backlog = [&] {
        return toB->oldestUnacked() == SEQ_NONE ? 0u : seqMask(toB->nextSeq() - toB->oldestUnacked());
    };
    const auto pass = [&] {
        a.dispatcher().runOnce();
        b.dispatcher().runOnce();
        toA->send();
        toB->send();
    };
    for (auto _ : state) {
        for (int i = 0; i < kMessagesPerIteration; ++i) {
            while (backlog() >= kMaxBacklog)
                pass();
            toB->bundle().startMessage(kPayload);
            toB->bundle().addBlob(body.data(), static_cast<int32_t>(body.size()));
            toB->send();
            if (i % 16 == 15)
                pass();
        }
    }
    state.SetItemsProcessed(counter.received);
    state.SetBytesProcessed(counter.received * static_cast<int64_t>(size));
    state.counters["resends"] = static_cast<double>(toB->numResends());

    toA->Channel::destroy();
    toB->Channel::destroy();
}

BENCHMARK(reliableMessages)
    ->ArgNames({"bytes", "loss%"})
    ->Args({64, 0})
    ->Args({64, 5})
    ->Args({4096, 0})
    ->Args({4096, 5})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace
