#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>

#include "assetpipeline/waiting_window_host.h"

namespace ZU::AssetWaitingWindow {

// The waiting window's host on a machine without a window system: the popup
// is not drawn, its texts go to the log, and timers run on the monotonic
// clock of the waiting thread.
class HeadlessHost : public Host {
public:
    bool registerWindowClass() override { return true; }
    void unregisterWindowClass() override {}
    bool createPopup() override { return true; }
    bool createTextControl() override { return true; }
    void destroyPopup() override;

    void applyLayout(const Layout&) override {}
    void setText(std::string_view text) override;
    void showAt(int32_t, int32_t) override {}
    void moveTo(int32_t, int32_t) override {}
    void hide() override {}
    std::optional<Rect> parentRect() const override { return std::nullopt; }
    Rect screenRect() const override { return {0, 0, 1920, 1080}; }

    void setTimer(int32_t id, uint32_t periodMs) override;
    void killTimer(int32_t id) override;

    WaitResult waitForEventOrInput(SimpleEvent& event) override;
    std::optional<Message> takeMessage() override;
    void dispatch(const Message&) override {}

    // From any thread, e.g. a quit request.
    void post(const Message& message);

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        std::chrono::milliseconds period;
        Clock::time_point due;
    };

    std::mutex mutex_;
    std::deque<Message> queue_;
    std::map<int32_t, Timer> timers_;
};

} // namespace ZU::AssetWaitingWindow
