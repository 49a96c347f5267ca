#include "assetpipeline/headless_host.h"

#include <algorithm>

#include "assetpipeline/simple_event.h"
#include "cstdmf/log.h"

namespace ZU::AssetWaitingWindow {

namespace {
// Posted messages are noticed at least this often while nothing else is due.
constexpr std::chrono::milliseconds pollInterval{50};
} // namespace

void HeadlessHost::destroyPopup()
{
    std::lock_guard lock(mutex_);
    timers_.clear();
}

void HeadlessHost::setText(std::string_view text)
{
    OV_LOG(Logging::Level::Info, nullptr, "{}\n", text);
}

void HeadlessHost::setTimer(int32_t id, uint32_t periodMs)
{
    std::lock_guard lock(mutex_);
    const std::chrono::milliseconds period(periodMs);
    timers_[id] = {period, Clock::now() + period};
}

void HeadlessHost::killTimer(int32_t id)
{
    std::lock_guard lock(mutex_);
    timers_.erase(id);
}

Host::WaitResult HeadlessHost::waitForEventOrInput(SimpleEvent& event)
{
    Clock::time_point until = Clock::now() + pollInterval;
    {
        std::lock_guard lock(mutex_);
        if (!queue_.empty())
            return WaitResult::InputAvailable;
        for (const auto& [id, timer] : timers_)
            until = std::min(until, timer.due);
    }
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (event.wait(static_cast<int>(std::max<int64_t>(0, remaining.count()))))
        return WaitResult::Signalled;

    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    for (auto& [id, timer] : timers_) {
        if (timer.due <= now) {
            queue_.emplace_back(Message::Kind::Timer, id);
            timer.due = now + timer.period;
        }
    }
    return queue_.empty() ? WaitResult::Other : WaitResult::InputAvailable;
}

std::optional<Message> HeadlessHost::takeMessage()
{
    std::lock_guard lock(mutex_);
    if (queue_.empty())
        return std::nullopt;
    Message message = queue_.front();
    queue_.pop_front();
    return message;
}

void HeadlessHost::post(const Message& message)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(message);
}

} // namespace ZU::AssetWaitingWindow
