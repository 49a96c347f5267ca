#include "winsync/event.h"

namespace WinSync {

Event::Event(Reset reset, bool initiallySignalled)
    : autoReset_(reset == Reset::Auto), signalled_(initiallySignalled)
{
}

void Event::set()
{
    {
        std::lock_guard guard(mutex_);
        signalled_ = true;
    }
    if (autoReset_)
        cv_.notify_one();
    else
        cv_.notify_all();
}

void Event::reset()
{
    std::lock_guard guard(mutex_);
    signalled_ = false;
}

WaitResult Event::wait(uint32_t timeoutMs, Clock& clock)
{
    std::unique_lock lock(mutex_);
    const auto isSignalled = [this] { return signalled_; };
    if (timeoutMs == kInfinite)
        cv_.wait(lock, isSignalled);
    else if (timeoutMs != 0 && !signalled_)
        clock.waitFor(cv_, lock, timeoutMs, isSignalled);
    if (!signalled_)
        return WaitResult::Timeout;
    if (autoReset_)
        signalled_ = false;
    return WaitResult::Signalled;
}

} // namespace WinSync
