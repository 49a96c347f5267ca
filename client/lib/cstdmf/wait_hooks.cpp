#include "cstdmf/wait_hooks.h"

namespace OV::Mercury {
namespace {

void doNothing() {}

} // namespace

constinit std::atomic<WaitHook> beforeWaitHook{&doNothing};
constinit std::atomic<WaitHook> afterWaitHook{&doNothing};

void setWaitHooks(WaitHook beforeWait, WaitHook afterWait)
{
    beforeWaitHook.store(beforeWait != nullptr ? beforeWait : &doNothing, std::memory_order_release);
    afterWaitHook.store(afterWait != nullptr ? afterWait : &doNothing, std::memory_order_release);
}

} // namespace OV::Mercury
