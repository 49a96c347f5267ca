#include "pyscript/provider_depth.h"

#include <atomic>

#include "cstdmf/log.h"

namespace Script {

namespace {

thread_local int depth = 0;
// Set when the limit is reached; cleared when the outermost evaluation ends.
thread_local bool stopped = false;
std::atomic<bool> reported{false};

} // namespace

ProviderDepth::ProviderDepth()
{
    ++depth;
    allowed_ = !stopped && depth <= kMaxDepth;
    if (!allowed_ && !stopped) {
        stopped = true;
        if (!reported.exchange(true)) {
            OV_LOG(Logging::Level::Error, "Script",
                   "Provider evaluation stopped after {} levels: a provider contains itself, directly or through "
                   "others\n",
                   kMaxDepth);
        }
    }
}

ProviderDepth::~ProviderDepth()
{
    if (--depth == 0) {
        stopped = false;
    }
}

} // namespace Script
