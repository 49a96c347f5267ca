#include "network/interface_table.h"

#include <gtest/gtest.h>

#include <memory>

#include "network/event_dispatcher.h"
#include "network/network_interface.h"
#include "network/receiving_stats.h"
#include "network/sending_stats.h"
#include "network/traffic_stats.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using testing::ScopedFakeClock;

class NullHandler : public InputMessageHandler {
public:
    void handleMessage(const Address&, MessageHeader&, BinaryIStream&) override {}
};

TEST(InterfaceTable, RepliesAreServedByTheRequestManager)
{
    ScopedFakeClock clock;
    EventDispatcher dispatcher;
    InterfaceTable fresh(dispatcher);
    for (int id = 0; id < 256; ++id) {
        EXPECT_EQ(fresh.handler(static_cast<uint8_t>(id)), nullptr);
        EXPECT_EQ(fresh.element(static_cast<uint8_t>(id)).lengthFormat(), InterfaceElement::LENGTH_NONE);
    }

    NetworkInterface networkInterface(&dispatcher);
    InterfaceTable& table = networkInterface.interfaceTable();
    EXPECT_EQ(table.handler(255), &networkInterface.requestManager());
    EXPECT_STREQ(table.element(255).name(), "Reply");
    EXPECT_EQ(table.element(255).lengthArg(), 4);

    NullHandler handler;
    table.serve(InterfaceElement("login", 0, InterfaceElement::LENGTH_VARIABLE, 2), 12, &handler);
    EXPECT_EQ(table.handler(12), &handler);
    EXPECT_EQ(table.element(12).id(), 12);
    EXPECT_EQ(table.handler(11), nullptr);
    EXPECT_EQ(table.handler(13), nullptr);
}

TEST(InterfaceTable, CountsAreSmoothedOnceASecond)
{
    ScopedFakeClock clock;
    EventDispatcher dispatcher;
    InterfaceTable table(dispatcher);
    table.entry(3).messages.count = 10;
    clock.advanceMs(1000);
    dispatcher.runOnce();
    EXPECT_NEAR(table.entry(3).messages.average, 4.507197f, 1e-5f);
    EXPECT_EQ(table.entry(3).messages.count, 0u);
}

TEST(Statistics, LeavingTheContainerMovesTheLastIntoTheGap)
{
    StatContainer container = nullptr;
    auto a = std::make_unique<IntrusiveStat>(container);
    auto b = std::make_unique<IntrusiveStat>(container);
    auto c = std::make_unique<IntrusiveStat>(container);
    ASSERT_NE(container, nullptr);
    b.reset();
    ASSERT_EQ(container->size(), 2u);
    EXPECT_EQ((*container)[1], c.get());
    EXPECT_EQ(c->index(), 1);
    a.reset();
    c.reset();
    EXPECT_EQ(container, nullptr);
}

TEST(Statistics, RatesFollowTheChangePerUpdate)
{
    ScopedFakeClock clock;
    ReceivingStats stats;
    stats[0].addRate(0.5f);
    stats[0].add(100);
    clock.advanceMs(2000);
    stats.update();
    EXPECT_EQ(stats[0].previous(), 100u);
    // The first update covers the time since the counter's start.
    stats[0].add(50);
    const uint64_t updatedAt = stats.lastUpdateTime();
    clock.advanceMs(500);
    stats.update();
    EXPECT_EQ(stats.lastUpdateTime(), updatedAt);
    EXPECT_EQ(stats[0].previous(), 100u);
    const float first = stats[0].rates()[0].average;
    clock.advanceMs(1500);
    stats.update();
    EXPECT_EQ(stats[0].previous(), 150u);
    // 50 over 2 s is 25 a second, weighed in at half.
    EXPECT_NEAR(stats[0].rates()[0].average, 0.5f * 25.0f + 0.5f * first, 1e-4f);
}

TEST(Statistics, SendingStatsUpdateEverySecond)
{
    ScopedFakeClock clock;
    EventDispatcher main;
    NetworkInterface networkInterface(&main);
    SendingStats& stats = networkInterface.sendingStats();
    stats[SendingStats::PACKETS_SENT].addRate(0.0f);
    stats[SendingStats::PACKETS_SENT].add(7);
    clock.advanceMs(1000);
    main.runOnce();
    EXPECT_EQ(stats[SendingStats::PACKETS_SENT].previous(), 7u);
    EXPECT_FLOAT_EQ(stats[SendingStats::PACKETS_SENT].rates()[0].average, 7.0f);
}

TEST(TrafficStats, NothingIsCountedWithoutANode)
{
    EXPECT_EQ(OVTrafficStatNode::instance(), nullptr);
    EXPECT_EQ(OVTrafficStatNode::registerInterface(nullptr, Address::NONE, true), nullptr);
    OVTrafficStatNode::registerInterface(Address::ipv4(1, 2, 3, 4, 5));
}

} // namespace
} // namespace OV::Mercury
