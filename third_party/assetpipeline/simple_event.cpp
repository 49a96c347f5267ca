#include "assetpipeline/simple_event.h"

#include <chrono>

namespace ZU {

void SimpleEvent::set()
{
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    signalled_.notify_all();
}

void SimpleEvent::reset()
{
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool SimpleEvent::isSet() const
{
    std::lock_guard lock(mutex_);
    return set_;
}

bool SimpleEvent::wait(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    if (timeoutMs < 0) {
        signalled_.wait(lock, [this] { return set_; });
        return true;
    }
    return signalled_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return set_; });
}

} // namespace ZU
