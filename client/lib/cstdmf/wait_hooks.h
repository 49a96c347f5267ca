#pragma once

#include <atomic>

// Hooks the network poller calls around each blocking wait (socket wait or
// sleep), on the polling thread: the first right before it blocks, the second
// right after. They do nothing until the script system installs a pair that
// lets go of the interpreter for the wait, so that a thread waiting for the
// network does not keep it from everybody else.
namespace OV::Mercury {

using WaitHook = void (*)();

extern std::atomic<WaitHook> beforeWaitHook;
extern std::atomic<WaitHook> afterWaitHook;

// Installs both hooks; null puts back the one that does nothing.
void setWaitHooks(WaitHook beforeWait, WaitHook afterWait);

inline void beforeWait()
{
    beforeWaitHook.load(std::memory_order_acquire)();
}

inline void afterWait()
{
    afterWaitHook.load(std::memory_order_acquire)();
}

} // namespace OV::Mercury
