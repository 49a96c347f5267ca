#include "network/tcp_connection_opener.h"

#include <gtest/gtest.h>

#include <memory>

#include "network/event_dispatcher.h"
#include "tcp_test_support.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using namespace testing;

class Listener : public TCPConnectionOpenerListener {
public:
    void onConnectionOpened(TCPConnectionOpener&, std::unique_ptr<Endpoint> opened) override
    {
        endpoint = std::move(opened);
        ++calls;
        if (deleteOpener)
            opener.reset();
    }
    void onConnectionFailed(TCPConnectionOpener&, Reason failure) override
    {
        reason = failure;
        ++calls;
        if (deleteOpener)
            opener.reset();
    }
    std::unique_ptr<TCPConnectionOpener> opener;
    std::unique_ptr<Endpoint> endpoint;
    Reason reason = REASON_SUCCESS;
    int calls = 0;
    bool deleteOpener = false;
};

TEST(TCPConnectionOpener, ConnectsAndHandsOverTheEndpoint)
{
    EventDispatcher dispatcher;
    LoopbackListener server;
    for (const bool deleteInside : {false, true}) {
        SCOPED_TRACE(deleteInside);
        Listener listener;
        listener.deleteOpener = deleteInside;
        listener.opener = std::make_unique<TCPConnectionOpener>(listener, dispatcher, server.address(), 2.5f);
        ASSERT_TRUE(runUntil(dispatcher, [&] { return listener.calls > 0; }));
        EXPECT_EQ(listener.calls, 1);
        ASSERT_TRUE(listener.endpoint);
        EXPECT_EQ(listener.endpoint->getRemoteAddress(), server.address());
        EXPECT_EQ(listener.opener == nullptr, deleteInside);
        Fd accepted = server.accept();
        EXPECT_GE(accepted.get(), 0);
    }
}

TEST(TCPConnectionOpener, RefusedPortIsNoSuchPort)
{
    EventDispatcher dispatcher;
    for (const bool deleteInside : {false, true}) {
        SCOPED_TRACE(deleteInside);
        ScopedCapture capture;
        Listener listener;
        listener.deleteOpener = deleteInside;
        listener.opener = std::make_unique<TCPConnectionOpener>(listener, dispatcher, refusingAddress(), 2.0f);
        ASSERT_TRUE(runUntil(dispatcher, [&] { return listener.calls > 0; }));
        EXPECT_EQ(listener.calls, 1);
        EXPECT_EQ(listener.reason, REASON_NO_SUCH_PORT);
        EXPECT_FALSE(listener.endpoint);
        EXPECT_EQ(capture.matching("Connection failed to 127.0.0.1:").size(), 1u);
    }
}

TEST(TCPConnectionOpener, TimeOutFailsWithoutALogLine)
{
    ScopedFakeClock clock;
    EventDispatcher dispatcher;
    LoopbackListener server;
    Listener listener;
    // A listener that is never polled cannot report anything: the timer is
    // made to fire before the first dispatcher pass.
    listener.opener = std::make_unique<TCPConnectionOpener>(listener, dispatcher, server.address(), 0.5f);
    clock.advanceMs(499);
    dispatcher.timers().process(clock.now());
    EXPECT_EQ(listener.calls, 0);
    ScopedCapture capture;
    clock.advanceMs(2);
    dispatcher.timers().process(clock.now());
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.reason, REASON_TIMER_EXPIRED);
    EXPECT_TRUE(capture.matching("TCPConnectionOpener").empty());
    // Nothing more follows once the attempt is over.
    for (int i = 0; i < 10; ++i)
        dispatcher.runOnce();
    EXPECT_EQ(listener.calls, 1);
}

TEST(TCPConnectionOpener, DestroyedWhileConnectingCallsNobody)
{
    EventDispatcher dispatcher;
    LoopbackListener server;
    Listener listener;
    listener.opener = std::make_unique<TCPConnectionOpener>(listener, dispatcher, server.address(), 1.0f);
    listener.opener.reset();
    for (int i = 0; i < 20; ++i)
        dispatcher.runOnce();
    EXPECT_EQ(listener.calls, 0);
}

} // namespace
} // namespace OV::Mercury
