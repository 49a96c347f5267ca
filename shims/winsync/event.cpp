#include "winsync/event.h"

namespace WinSync {

Event::Event(Reset reset, bool initiallySignalled) : autoReset_(reset == Reset::Auto), signalled_(initiallySignalled) {}

void Event::set()
{
    std::lock_guard guard(mutex_);
    if (!autoReset_) {
        signalled_ = true;
        cv_.notify_all();
    } else if (waiters_ > grants_) {
        ++grants_;
        cv_.notify_one();
    } else {
        signalled_ = true;
    }
}

void Event::reset()
{
    std::lock_guard guard(mutex_);
    signalled_ = false;
}

WaitResult Event::wait(uint32_t timeoutMs, Clock& clock)
{
    std::unique_lock lock(mutex_);
    if (!autoReset_) {
        const auto isSignalled = [this] { return signalled_; };
        if (timeoutMs == kInfinite)
            cv_.wait(lock, isSignalled);
        else if (timeoutMs != 0 && !signalled_)
            clock.waitFor(cv_, lock, timeoutMs, isSignalled);
        return signalled_ ? WaitResult::Signalled : WaitResult::Timeout;
    }

    if (signalled_) {
        signalled_ = false;
        return WaitResult::Signalled;
    }
    if (timeoutMs == 0)
        return WaitResult::Timeout;
    ++waiters_;
    const auto isGranted = [this] { return grants_ > 0; };
    if (timeoutMs == kInfinite)
        cv_.wait(lock, isGranted);
    else
        clock.waitFor(cv_, lock, timeoutMs, isGranted);
    --waiters_;
    if (grants_ == 0)
        return WaitResult::Timeout;
    --grants_;
    return WaitResult::Signalled;
}

} // namespace WinSync
