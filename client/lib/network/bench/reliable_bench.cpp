// Reliable messages between two interfaces on loopback: messages per second
// and bytes per second, for small and large messages, with and without
// artificial loss on the sending side. In the one-by-one shape each message
// goes in a bundle of its own; in the packed shape the sender's bundle takes
// every message of a pass, as ENet packs what is queued between two
// services. The receiver acknowledges once per pass, as a client does once
// per frame. The sender keeps at most 128 packets unacknowledged, half its
// send window, waiting for acknowledgements before it sends more, as the
// server connection limits its backlog.
//
// The peer is ENet's reliable channel between two hosts on loopback, in the
// same thread and the same passes, with the same bytes in flight at most and
// the same loss on the data side.

#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <cstdlib>
#include <random>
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
constexpr int kMessagesPerPass = 16;
constexpr uint32_t kMaxBacklog = 128;
// What a datagram of either side carries at most.
constexpr int64_t kDatagramPayload = 1400;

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
    const bool packed = state.range(2) != 0;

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
            if (!packed)
                toB->send();
            if (i % kMessagesPerPass == kMessagesPerPass - 1)
                pass();
        }
    }
    state.SetItemsProcessed(counter.received);
    state.SetBytesProcessed(counter.received * static_cast<int64_t>(size));
    state.counters["resends"] = static_cast<double>(toB->numResends());

    toA->Channel::destroy();
    toB->Channel::destroy();
}

void shapes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"bytes", "loss%", "packed"});
    for (int64_t bytes : {64, 1024, 4096, 16384}) {
        for (int64_t loss : {0, 5}) {
            benchmark->Args({bytes, loss, 0});
            benchmark->Args({bytes, loss, 1});
        }
    }
}

BENCHMARK(reliableMessages)->Apply(shapes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Drops the given share of the datagrams the server receives.
struct EnetLoss {
    std::minstd_rand random{12345};
    std::bernoulli_distribution drop{0.0};
};
EnetLoss* enetLoss = nullptr;

int dropReceived(ENetHost*, ENetEvent*)
{
    return enetLoss != nullptr && enetLoss->drop(enetLoss->random) ? 1 : 0;
}

void enetReliableMessages(benchmark::State& state)
{
    const auto size = static_cast<size_t>(state.range(0));
    EnetLoss loss;
    loss.drop = std::bernoulli_distribution(static_cast<double>(state.range(1)) / 100.0);
    enetLoss = &loss;
    if (enet_initialize() != 0) {
        state.SkipWithError("enet_initialize failed");
        return;
    }
    ENetAddress any{ENET_HOST_ANY, 0};
    enet_address_set_host(&any, "127.0.0.1");
    ENetHost* server = enet_host_create(&any, 1, 1, 0, 0);
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    server->intercept = dropReceived;
    ENetAddress serverAddress = server->address;
    enet_address_set_host(&serverAddress, "127.0.0.1");
    ENetPeer* toServer = enet_host_connect(client, &serverAddress, 1, 0);
    int64_t received = 0;
    ENetEvent event;
    const auto service = [&](ENetHost* host) {
        while (enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                ++received;
                enet_packet_destroy(event.packet);
            }
        }
    };
    const auto pass = [&] {
        service(client);
        service(server);
    };
    while (toServer->state != ENET_PEER_STATE_CONNECTED)
        pass();

    // As many message bytes in flight as fill 128 datagrams of the other side.
    const int64_t maxInFlight = std::max<int64_t>(1, kMaxBacklog * kDatagramPayload / (static_cast<int64_t>(size) + 8));
    const std::string body(size, 'p');
    int64_t sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMessagesPerIteration; ++i) {
            while (sent - received >= maxInFlight)
                pass();
            enet_peer_send(toServer, 0, enet_packet_create(body.data(), body.size(), ENET_PACKET_FLAG_RELIABLE));
            ++sent;
            if (i % kMessagesPerPass == kMessagesPerPass - 1)
                pass();
        }
    }
    state.SetItemsProcessed(received);
    state.SetBytesProcessed(received * static_cast<int64_t>(size));

    enet_peer_reset(toServer);
    enet_host_destroy(client);
    enet_host_destroy(server);
    enetLoss = nullptr;
    enet_deinitialize();
}

void enetShapes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"bytes", "loss%"});
    for (int64_t bytes : {64, 1024, 4096, 16384}) {
        for (int64_t loss : {0, 5})
            benchmark->Args({bytes, loss});
    }
}

BENCHMARK(enetReliableMessages)->Apply(enetShapes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
