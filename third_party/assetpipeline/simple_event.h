#pragma once

#include <condition_variable>
#include <mutex>

namespace ZU {

// A manual-reset event, not signalled when made: once set it stays set, and
// every waiter wakes, until it is reset.
class SimpleEvent {
public:
    SimpleEvent() = default;
    virtual ~SimpleEvent() = default;
    SimpleEvent(const SimpleEvent&) = delete;
    SimpleEvent& operator=(const SimpleEvent&) = delete;

    void set();
    void reset();
    bool isSet() const;

    // True when the event is signalled within timeoutMs (-1 waits for ever).
    virtual bool wait(int timeoutMs);

private:
    mutable std::mutex mutex_;
    std::condition_variable signalled_;
    bool set_ = false;
};

} // namespace ZU
