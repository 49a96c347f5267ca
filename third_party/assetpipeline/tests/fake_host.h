#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assetpipeline/simple_event.h"
#include "assetpipeline/waiting_window_host.h"

// A window system on a fake clock: waiting advances the clock to the next
// timer or scheduled event, so a test runs whole seconds of waiting at once.
class FakeHost : public ZU::AssetWaitingWindow::Host {
public:
    using Message = ZU::AssetWaitingWindow::Message;

    bool registerWindowClass() override { return failStep != 1 && (classRegistered = true); }
    void unregisterWindowClass() override { classRegistered = false; }
    bool createPopup() override { return failStep != 2 && (popupExists = true); }
    bool createTextControl() override { return failStep != 3; }
    void destroyPopup() override
    {
        popupExists = false;
        timers.clear();
    }

    void applyLayout(const ZU::AssetWaitingWindow::Layout& l) override { layouts.push_back(l); }
    void setText(std::string_view text) override { texts.emplace_back(now, std::string(text)); }
    void showAt(int32_t x, int32_t y) override
    {
        visible = true;
        shownAt.emplace_back(x, y);
    }
    void moveTo(int32_t x, int32_t y) override { movedTo.emplace_back(x, y); }
    void hide() override { visible = false; }
    std::optional<ZU::AssetWaitingWindow::Rect> parentRect() const override { return parent; }
    ZU::AssetWaitingWindow::Rect screenRect() const override { return {0, 0, 1920, 1080}; }

    void setTimer(int32_t id, uint32_t periodMs) override { timers[id] = {periodMs, now + periodMs}; }
    void killTimer(int32_t id) override { timers.erase(id); }

    WaitResult waitForEventOrInput(ZU::SimpleEvent& event) override
    {
        if (event.isSet())
            return WaitResult::Signalled;
        if (!queue.empty())
            return WaitResult::InputAvailable;
        uint64_t next = UINT64_MAX;
        for (const auto& [id, timer] : timers)
            next = std::min(next, timer.due);
        for (const auto& [at, action] : scheduled)
            next = std::min(next, at);
        if (next == UINT64_MAX) {
            ADD_FAILURE() << "the wait would never end";
            event.set();
            return WaitResult::Signalled;
        }
        now = next;
        for (auto it = scheduled.begin(); it != scheduled.end() && it->first <= now;) {
            it->second(event);
            it = scheduled.erase(it);
        }
        for (auto& [id, timer] : timers) {
            if (timer.due <= now) {
                queue.emplace_back(Message::Kind::Timer, id);
                timer.due = now + timer.period;
            }
        }
        if (event.isSet())
            return WaitResult::Signalled;
        return queue.empty() ? WaitResult::Other : WaitResult::InputAvailable;
    }

    std::optional<Message> takeMessage() override
    {
        if (queue.empty())
            return std::nullopt;
        Message m = queue.front();
        queue.pop_front();
        return m;
    }
    void dispatch(const Message& m) override { dispatched.push_back(m); }

    // At time at (ms), run action with the event being waited for.
    void at(uint64_t time, std::function<void(ZU::SimpleEvent&)> action) { scheduled.emplace(time, std::move(action)); }

    struct Timer {
        uint32_t period;
        uint64_t due;
    };

    uint64_t now = 0;
    int failStep = 0;
    bool classRegistered = false;
    bool popupExists = false;
    bool visible = false;
    std::optional<ZU::AssetWaitingWindow::Rect> parent;
    std::map<int32_t, Timer> timers;
    std::deque<Message> queue;
    std::multimap<uint64_t, std::function<void(ZU::SimpleEvent&)>> scheduled;
    std::vector<ZU::AssetWaitingWindow::Layout> layouts;
    std::vector<std::pair<uint64_t, std::string>> texts;
    std::vector<std::pair<int32_t, int32_t>> shownAt;
    std::vector<std::pair<int32_t, int32_t>> movedTo;
    std::vector<Message> dispatched;
};
