#include "assetpipeline/asset_waiting_window.h"

#include <memory>

#include <gtest/gtest.h>

#include "assetpipeline/asset_client.h"
#include "cstdmf/log.h"
#include "cstdmf/tests/capture_sink.h"
#include "fake_host.h"
#include "zuCore/assert.h"

namespace {

using namespace ZU::AssetWaitingWindow;

const std::string frame0 = "Waiting on Asset Pipeline to convert resources \\";
const std::string frame1 = "Waiting on Asset Pipeline to convert resources /";
const std::string frame2 = "Waiting on Asset Pipeline to convert resources --";

class WaitingWindowTest : public ::testing::Test {
protected:
    void SetUp() override { Logging::appLogger().addSink(sink_, Logging::Level::Trace, "%v"); }
    void TearDown() override
    {
        destroy();
        Logging::appLogger().removeSink(sink_);
    }

    FakeHost host_;
    std::shared_ptr<Logging::testing::CaptureSink> sink_ = std::make_shared<Logging::testing::CaptureSink>();
};

TEST_F(WaitingWindowTest, LayoutScalesWithDpi)
{
    const struct {
        int dpi;
        Layout layout;
    } cases[] = {
        {96, {14, 280, 75, 7, 7, 266, 61}},
        {144, {21, 420, 112, 10, 10, 399, 91}},
        {192, {28, 560, 150, 14, 14, 532, 122}},
    };
    for (const auto& c : cases) {
        const Layout l = WindowImpl::layoutForDpi(c.dpi);
        EXPECT_EQ(l.fontHeight, c.layout.fontHeight) << c.dpi;
        EXPECT_EQ(l.popupWidth, c.layout.popupWidth) << c.dpi;
        EXPECT_EQ(l.popupHeight, c.layout.popupHeight) << c.dpi;
        EXPECT_EQ(l.textX, c.layout.textX) << c.dpi;
        EXPECT_EQ(l.textY, c.layout.textY) << c.dpi;
        EXPECT_EQ(l.textWidth, c.layout.textWidth) << c.dpi;
        EXPECT_EQ(l.textHeight, c.layout.textHeight) << c.dpi;
    }
}

TEST_F(WaitingWindowTest, ShowsAtOnceCentredWithTheSizeAt96Dpi)
{
    host_.parent = Rect{100, 50, 1100, 850};
    init(host_, [](Host&) { return 144; });
    ASSERT_EQ(host_.layouts.size(), 1u);
    EXPECT_EQ(host_.layouts[0].popupWidth, 420);
    EXPECT_EQ(Detail::pWindow->state(), WindowImpl::Shown);
    EXPECT_TRUE(host_.visible);
    ASSERT_EQ(host_.shownAt.size(), 1u);
    EXPECT_EQ(host_.shownAt[0], std::make_pair(460, 412));
    ASSERT_FALSE(host_.texts.empty());
    EXPECT_EQ(host_.texts[0].second, frame0);

    destroy();
    FakeHost screenOnly;
    init(screenOnly, nullptr);
    EXPECT_EQ(screenOnly.layouts[0].popupWidth, 280);
    EXPECT_EQ(screenOnly.shownAt[0], std::make_pair(820, 502));
}

TEST_F(WaitingWindowTest, AnimatesEvery400msUntilTheEventClosesIt)
{
    init(host_, nullptr);
    ZU::SimpleEvent event;
    host_.at(1300, [](ZU::SimpleEvent& e) { e.set(); });
    Detail::pWindow->waitForEvent(event);

    const std::vector<std::pair<uint64_t, std::string>> expected{
        {0, frame0}, {400, frame1}, {800, frame2}, {1200, frame0}};
    EXPECT_EQ(host_.texts, expected);
    EXPECT_EQ(Detail::pWindow->state(), WindowImpl::Inactive);
    EXPECT_FALSE(Detail::pWindow->running());
    EXPECT_FALSE(host_.popupExists);
    EXPECT_FALSE(host_.classRegistered);
}

TEST_F(WaitingWindowTest, OtherWindowsMessagesAreDispatched)
{
    init(host_, nullptr);
    ZU::SimpleEvent event;
    host_.queue.emplace_back(FakeHost::Message::Kind::Other, 42);
    host_.at(100, [](ZU::SimpleEvent& e) { e.set(); });
    Detail::pWindow->waitForEvent(event);
    ASSERT_EQ(host_.dispatched.size(), 1u);
    EXPECT_EQ(host_.dispatched[0].id, 42);
}

TEST_F(WaitingWindowTest, SuppressHidesAndStopsTheTimersAllowDoesNotShow)
{
    init(host_, nullptr);
    ZU::SimpleEvent event;
    host_.at(500, [this](ZU::SimpleEvent&) { host_.queue.emplace_back(FakeHost::Message::Kind::Suppress, 0, true); });
    host_.at(700, [this](ZU::SimpleEvent&) {
        host_.queue.emplace_back(FakeHost::Message::Kind::Timer, WindowImpl::animationTimer);
    });
    host_.at(900, [this](ZU::SimpleEvent&) { host_.queue.emplace_back(FakeHost::Message::Kind::Suppress, 0, false); });
    host_.at(2000, [](ZU::SimpleEvent& e) { e.set(); });
    Detail::pWindow->waitForEvent(event);

    EXPECT_FALSE(host_.visible);
    EXPECT_EQ(host_.shownAt.size(), 1u);
    EXPECT_FALSE(Detail::pWindow->suppressed());
    // Frame 1 at 400 ms only: the timer message at 700 ms came while suppressed.
    ASSERT_EQ(host_.texts.size(), 2u);
    EXPECT_EQ(host_.texts[1], std::make_pair(uint64_t{400}, frame1));
}

TEST_F(WaitingWindowTest, DpiChangeRelaysOutAndMovesToTheSuggestedCorner)
{
    init(host_, nullptr);
    Detail::pWindow->handleMessage(
        FakeHost::Message(FakeHost::Message::Kind::DpiChanged, 0, false, {30, 40, 500, 200}));
    EXPECT_EQ(host_.layouts.size(), 2u);
    ASSERT_EQ(host_.movedTo.size(), 1u);
    EXPECT_EQ(host_.movedTo[0], std::make_pair(30, 40));
}

TEST_F(WaitingWindowTest, CreationFailuresAreLoggedAndTheWaitReturnsAtOnce)
{
    const std::pair<int, const char*> cases[] = {
        {1, "Unable to register the Asset Pipeline window class."},
        {2, "Unable to create the Asset Pipeline Waiting Window."},
        {3, "Unable to create the Asset Pipeline static control."},
    };
    for (const auto& [step, message] : cases) {
        destroy();
        auto sink = std::make_shared<Logging::testing::CaptureSink>();
        Logging::appLogger().addSink(sink, Logging::Level::Trace, "%v");
        FakeHost host;
        host.failStep = step;
        init(host, nullptr);
        EXPECT_TRUE(host.shownAt.empty()) << step;
        ZU::SimpleEvent event;
        Detail::pWindow->waitForEvent(event);
        EXPECT_FALSE(event.isSet());
        EXPECT_EQ(sink->lines(), message);
        ASSERT_EQ(sink->records().size(), 1u);
        EXPECT_EQ(sink->records()[0].level, Logging::Level::Error);
        Logging::appLogger().removeSink(sink);
    }
}

std::vector<std::string> failedAssertions;

TEST_F(WaitingWindowTest, SecondWindowIsAnAssertionFailure)
{
    ZU::assertionHandler = [](const char* expression, const char*, std::uint64_t, const char*) {
        failedAssertions.emplace_back(expression);
    };
    init(host_, nullptr);
    FakeHost other;
    init(other, nullptr);
    ZU::assertionHandler = nullptr;
    ASSERT_EQ(failedAssertions.size(), 1u);
    EXPECT_EQ(failedAssertions[0], "!Detail::pWindow");
}

TEST_F(WaitingWindowTest, QuitEndsTheBlockingRequestWithItsInitialResult)
{
    init(host_, nullptr);
    host_.at(500, [this](ZU::SimpleEvent&) { host_.queue.emplace_back(FakeHost::Message::Kind::Quit); });
    ZU::AssetClient client({});
    const ZU::AssetPipe::ClientResponse response = client.requestAsset("content/assets.bin", true);
    EXPECT_EQ(response.result, 8);
    EXPECT_EQ(response.path, "content/assets.bin");
    EXPECT_TRUE(host_.queue.empty()); // the quit message was consumed
    EXPECT_EQ(Detail::pWindow->state(), WindowImpl::Inactive);
    EXPECT_EQ(client.waitingThreads(), 0);
}

} // namespace
