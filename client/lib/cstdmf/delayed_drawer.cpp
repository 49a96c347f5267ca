#include "cstdmf/delayed_drawer.h"

#include <atomic>

namespace {
std::atomic<DelayedDrawer*> installed{nullptr};
}

DelayedDrawer* DelayedDrawer::instance()
{
    return installed.load(std::memory_order_acquire);
}

void DelayedDrawer::setInstance(DelayedDrawer* drawer)
{
    installed.store(drawer, std::memory_order_release);
}
