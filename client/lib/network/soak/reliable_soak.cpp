// Two interfaces on loopback exchange reliable messages through loss,
// reordering and duplication on both the sending and the receiving side,
// with artificial loss and latency on top. Bounded in passes and in time;
// a separate binary with its own CTest label, so the normal run stays fast.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "faulty_filter.h"
#include "loopback_support.h"
#include "network/packet_loss_parameters.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

const InterfaceElement kNumbered("numbered", 12, InterfaceElement::LENGTH_VARIABLE, 2);
constexpr uint32_t kMessages = 5000;
constexpr int kMaxPasses = 200000;
constexpr auto kMaxTime = std::chrono::seconds(60);

// Message i: its index, then a body whose length and bytes follow from i;
// some span several packets.
std::string messageBody(uint32_t index)
{
    std::string body(4 + (index * 37) % 3000, '\0');
    std::memcpy(body.data(), &index, 4);
    for (size_t i = 4; i < body.size(); ++i)
        body[i] = static_cast<char>(index + i);
    return body;
}

// Checks that messages arrive exactly once, in order, intact.
class InOrderChecker : public InputMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader& header, BinaryIStream& data) override
    {
        const auto* bytes = static_cast<const char*>(data.retrieve(header.length));
        uint32_t index = 0;
        std::memcpy(&index, bytes, 4);
        if (index != next || std::string(bytes, static_cast<size_t>(header.length)) != messageBody(index))
            ++faults;
        next = index + 1;
    }
    uint32_t next = 0;
    int faults = 0;
};

class Sender {
public:
    Sender(UDPChannel& channel) : channel_(channel) {}

    // Up to two new bundles per pass; otherwise just a send, which runs
    // the resend checks as a client's frame would.
    void step()
    {
        for (int bundles = 0; bundles < 2 && next_ < kMessages; ++bundles) {
            const int messages = next_ % 3 == 0 ? 2 : 1;
            for (int i = 0; i < messages && next_ < kMessages; ++i) {
                const std::string body = messageBody(next_++);
                channel_.bundle().startMessage(kNumbered);
                channel_.bundle().addBlob(body.data(), static_cast<int32_t>(body.size()));
            }
            channel_.send();
        }
        if (next_ == kMessages)
            channel_.send();
    }

private:
    UDPChannel& channel_;
    uint32_t next_ = 0;
};

TEST(ReliableSoak, EveryMessageArrivesOnceAndInOrder)
{
    ScopedFakeClock clock;
    ScopedCapture quiet; // resends and drops are logged by the thousand
    LoopbackInterface a;
    LoopbackInterface b;
    InOrderChecker atA;
    InOrderChecker atB;
    a.serve(kNumbered, atA);
    b.serve(kNumbered, atB);
    a.networkInterface.packetLossParameters().lossRatio(0.03f);
    b.networkInterface.packetLossParameters().maxLatency(0.03f);

    const FaultyFilter::Faults faults{0.12, 0.05, 0.1};
    OwnedChannel toB(a.networkInterface, b.address(), UDPChannel::EXTERNAL, new FaultyFilter(faults, faults, 1));
    OwnedChannel toA(b.networkInterface, a.address(), UDPChannel::EXTERNAL, new FaultyFilter(faults, faults, 2));
    Sender fromA(*toB);
    Sender fromB(*toA);

    const auto started = std::chrono::steady_clock::now();
    int passes = 0;
    const auto done = [&] {
        return atA.next == kMessages && atB.next == kMessages && toA->oldestUnacked() == SEQ_NONE &&
               toB->oldestUnacked() == SEQ_NONE;
    };
    while (!done() && passes < kMaxPasses && std::chrono::steady_clock::now() - started < kMaxTime) {
        fromA.step();
        fromB.step();
        clock.advanceMs(5);
        a.pump();
        b.pump();
        ++passes;
    }
    EXPECT_TRUE(done()) << "after " << passes << " passes: A has " << atA.next << ", B has " << atB.next;
    EXPECT_EQ(atA.faults, 0);
    EXPECT_EQ(atB.faults, 0);
    EXPECT_GT(toB->numResends(), 0);
    EXPECT_GT(toA->numResends(), 0);
}

} // namespace
} // namespace OV::Mercury
