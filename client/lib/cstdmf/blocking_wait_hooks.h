#pragma once

#include <atomic>

// Hooks the network poller calls around each blocking wait (socket wait or
// sleep), on the polling thread: the first right before it blocks, the second
// right after. They start as functions that do nothing; the script system
// installs its own so that a thread waiting for the network does not keep
// the interpreter from everybody else.
namespace OV::Mercury {

using BlockingWaitHook = void (*)();

void noBlockingWaitHook();

extern std::atomic<BlockingWaitHook> beforeBlockingWaitHook;
extern std::atomic<BlockingWaitHook> afterBlockingWaitHook;

// What the poller calls; each runs the hook installed at that moment.
inline void beforeBlockingWait()
{
    beforeBlockingWaitHook.load(std::memory_order_acquire)();
}

inline void afterBlockingWait()
{
    afterBlockingWaitHook.load(std::memory_order_acquire)();
}

}  // namespace OV::Mercury
