#include "network/select_poller.h"

#include "cstdmf/wait_hooks.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "network/endpoint.h"
#include "network/error_reporter.h"
#include "network/event_dispatcher.h"
#include "test_support.h"

namespace OV::Mercury {
namespace {

using testing::ScopedCapture;
using testing::ScopedFakeClock;

class RecordingHandler : public InputNotificationHandler {
public:
    RecordingHandler(std::vector<std::string>& log, std::string name, bool handlesErrors)
        : log_(log), name_(std::move(name)), handlesErrors_(handlesErrors)
    {
    }
    int handleInputNotification(int) override
    {
        log_.push_back(name_ + ".input");
        return 0;
    }
    bool handleErrorNotification(int) override
    {
        log_.push_back(name_ + ".error");
        return handlesErrors_;
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
    bool handlesErrors_;
};

// A UDP socket with a refusal waiting in its error queue.
class RefusedSocket {
public:
    RefusedSocket()
    {
        Endpoint closed;
        closed.socket(SOCK_DGRAM, IPV4);
        closed.bind(Address::ipv4(127, 0, 0, 1, 0));
        const Address target = closed.getLocalAddress();
        closed.close();

        endpoint.socket(SOCK_DGRAM, IPV4);
        endpoint.setNonBlocking();
        const char byte = 0;
        endpoint.sendTo(&byte, 1, target);
        pollfd fd{endpoint.fileno(), 0, 0};
        poll(&fd, 1, 1000);
    }
    Endpoint endpoint;
};

// A socket with one datagram waiting to be read.
class ReadableSocket {
public:
    ReadableSocket()
    {
        endpoint.socket(SOCK_DGRAM, IPV4);
        endpoint.setNonBlocking();
        endpoint.bind(Address::ipv4(127, 0, 0, 1, 0));
        Endpoint sender;
        sender.socket(SOCK_DGRAM, IPV4);
        const char byte = 0;
        sender.sendTo(&byte, 1, endpoint.getLocalAddress());
        pollfd fd{endpoint.fileno(), POLLIN, 0};
        poll(&fd, 1, 1000);
    }
    Endpoint endpoint;
};

TEST(SelectPoller, ErrorThenInputOnlyWhenTheErrorIsNotHandled)
{
    for (const bool handles : {true, false}) {
        RefusedSocket socket;
        SelectPoller poller;
        std::vector<std::string> log;
        RecordingHandler reader(log, "read", handles);
        RecordingHandler writer(log, "write", handles);
        const int fd = socket.endpoint.fileno();
        ASSERT_TRUE(poller.registerForRead(fd, &reader, "PacketReceiver"));
        ASSERT_TRUE(poller.registerForWrite(fd, &writer, "Writer"));

        EXPECT_EQ(poller.processPendingEvents(0.0), 0);
        // The read registration hears the error; the socket is writable too,
        // but an errored descriptor gets nothing more in that pass.
        if (handles)
            EXPECT_EQ(log, (std::vector<std::string>{"read.error"}));
        else
            EXPECT_EQ(log, (std::vector<std::string>{"read.error", "read.input"}));
    }
}

TEST(SelectPoller, ReadAndWriteReadiness)
{
    ReadableSocket first;
    ReadableSocket second;
    SelectPoller poller;
    std::vector<std::string> log;
    RecordingHandler a(log, "a", false);
    RecordingHandler b(log, "b", false);
    RecordingHandler w(log, "w", false);
    ASSERT_TRUE(poller.registerForRead(first.endpoint.fileno(), &a, "a"));
    ASSERT_TRUE(poller.registerForRead(second.endpoint.fileno(), &b, "b"));
    ASSERT_TRUE(poller.registerForWrite(second.endpoint.fileno(), &w, "w"));
    // Three ready descriptors, every one visited: nothing left of the count.
    EXPECT_EQ(poller.processPendingEvents(0.0), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"a.input", "b.input", "w.input"}));
}

TEST(SelectPoller, RegistrationsAndTheLargestDescriptor)
{
    ReadableSocket low;
    ReadableSocket high;
    SelectPoller poller;
    std::vector<std::string> log;
    RecordingHandler handler(log, "h", false);
    const int lowFd = low.endpoint.fileno();
    const int highFd = high.endpoint.fileno();
    ASSERT_LT(lowFd, highFd);

    ScopedCapture capture;
    ASSERT_TRUE(poller.registerForRead(lowFd, &handler, "low"));
    ASSERT_TRUE(poller.registerForWrite(highFd, &handler, "high"));
    EXPECT_FALSE(poller.registerForRead(lowFd, &handler, "again"));
    EXPECT_EQ(
        capture.matching("EventPoller::registerForRead: File descriptor already registered " + std::to_string(lowFd))
            .size(),
        1u);
    EXPECT_EQ(poller.largestDescriptor(), highFd);

    EXPECT_TRUE(poller.deregisterForWrite(highFd));
    EXPECT_EQ(poller.largestDescriptor(), lowFd);
    EXPECT_FALSE(poller.deregisterForWrite(highFd));
    EXPECT_EQ(capture.matching("EventPoller::deregisterForWrite: File descriptor not found").size(), 1u);
    EXPECT_TRUE(poller.deregisterForRead(lowFd));
    EXPECT_EQ(poller.largestDescriptor(), -1);
    // Nothing registered and no wait: neither sleep nor poll.
    EXPECT_EQ(poller.processPendingEvents(0.0), 0);
    EXPECT_TRUE(log.empty());
}

TEST(SelectPoller, HundredThousandthTriggerIsTraced)
{
    InputHandlerEntry entry(nullptr, "PacketReceiver");
    struct Quiet : InputNotificationHandler {
        int handleInputNotification(int) override { return 0; }
    } quiet;
    entry = InputHandlerEntry(&quiet, "PacketReceiver");
    ScopedCapture capture;
    for (int i = 0; i < 99999; ++i)
        entry.handleInputNotification(7);
    EXPECT_TRUE(capture.matching("has triggered").empty());
    entry.handleInputNotification(7);
    entry.handleInputNotification(7);
    const auto records = capture.matching("has triggered");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text,
              "InputHandlerEntry::handleInputNotification: The fd 7 (PacketReceiver) has triggered 100000 times\n");
}

TEST(SelectPoller, WaitHooksSurroundEveryWait)
{
    static int calls;
    calls = 0;
    setWaitHooks([] { calls += 1; }, [] { calls += 10; });
    SelectPoller poller;
    poller.processPendingEvents(0.0);
    setWaitHooks(nullptr, nullptr);
    poller.processPendingEvents(0.0);
    EXPECT_EQ(calls, 11);
}

TEST(ErrorReporter, FloodOfOneErrorBecomesTwoLines)
{
    ScopedFakeClock clock;
    ScopedCapture capture;
    EventDispatcher dispatcher;
    const Address address = Address::ipv4(10, 0, 0, 1, 1234);
    clock.advanceMs(500);
    for (int i = 0; i < 50; ++i) {
        dispatcher.errorReporter().reportError(REASON_NO_SUCH_PORT, address);
        clock.advanceMs(20);
    }
    auto firsts = capture.matching("Error 'REASON_NO_SUCH_PORT' on '10.0.0.1:1234'");
    ASSERT_EQ(firsts.size(), 1u);
    EXPECT_EQ(firsts[0].level, Logging::Level::Error);
    EXPECT_EQ(firsts[0].category, "Network");

    // The reporter's timer first fires 2 s after the dispatcher was made:
    // the first line is then 1.5 s old, so the count waits for the next pass.
    clock.advanceMs(520);
    dispatcher.runOnce();
    EXPECT_TRUE(capture.matching("reports of").empty());
    clock.advanceMs(2000);
    dispatcher.runOnce();
    const auto summaries = capture.matching("reports of");
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].text, "49 reports of 'REASON_NO_SUCH_PORT' on '10.0.0.1:1234' in the last 3520ms\n");

    // Idle for more than 10 s: forgotten, so the next one is a first again.
    clock.advanceMs(12000);
    dispatcher.runOnce();
    EXPECT_EQ(dispatcher.errorReporter().numRecords(), 0u);
    dispatcher.errorReporter().reportError(REASON_NO_SUCH_PORT, address);
    EXPECT_EQ(capture.matching("Error 'REASON_NO_SUCH_PORT'").size(), 2u);
}

TEST(ErrorReporter, SteadyErrorsAreSummedEveryTwoSecondsAndFlushedAtTheEnd)
{
    ScopedFakeClock clock;
    ScopedCapture capture;
    {
        EventDispatcher dispatcher;
        const Address address = Address::ipv4(10, 0, 0, 2, 1);
        dispatcher.errorReporter().reportError(REASON_CORRUPTED_PACKET, address);
        clock.advanceMs(2000);
        // Two seconds after the first line the next occurrence is summed at once.
        dispatcher.errorReporter().reportError(REASON_CORRUPTED_PACKET, address);
        EXPECT_EQ(capture.matching("1 reports of 'REASON_CORRUPTED_PACKET'").size(), 1u);
        dispatcher.errorReporter().reportError(REASON_CORRUPTED_PACKET, address);
        dispatcher.errorReporter().reportError(REASON_CORRUPTED_PACKET, Address::ipv4(10, 0, 0, 3, 1));
    }
    // Destroying the reporter reports what is pending.
    EXPECT_EQ(capture.matching("1 reports of 'REASON_CORRUPTED_PACKET' on '10.0.0.2:1' in the last 0ms").size(), 1u);
    EXPECT_EQ(capture.matching("Error 'REASON_CORRUPTED_PACKET' on '10.0.0.3:1'").size(), 1u);
}

} // namespace
} // namespace OV::Mercury
