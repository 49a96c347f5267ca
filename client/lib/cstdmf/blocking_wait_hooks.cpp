#include "cstdmf/blocking_wait_hooks.h"

namespace OV::Mercury {

void noBlockingWaitHook() {}

constinit std::atomic<BlockingWaitHook> beforeBlockingWaitHook{&noBlockingWaitHook};
constinit std::atomic<BlockingWaitHook> afterBlockingWaitHook{&noBlockingWaitHook};

}  // namespace OV::Mercury
