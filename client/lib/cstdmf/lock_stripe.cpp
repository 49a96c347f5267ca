#include "cstdmf/lock_stripe.h"

#include <atomic>
#include <mutex>

#include "cstdmf/simple_thread.h"

namespace LockStripe {
namespace {

// Constant-initialised, so usable by static initialisers of any unit.
std::mutex stripes[kStripeCount];
// Thread id of each stripe's holder, 0 when free. Read without the lock:
// only the holder can find its own id there.
std::atomic<uint32_t> owners[kStripeCount];

} // namespace

size_t stripeIndex(const void* address)
{
    const uint64_t p = reinterpret_cast<uintptr_t>(address);
    return size_t(((p * p) >> 3) % kStripeCount);
}

Guard::Guard(const void* address) : index_(stripeIndex(address)), owns_(false)
{
    const uint32_t self = SimpleThread::currentId();
    if (owners[index_].load(std::memory_order_relaxed) == self)
        return;
    stripes[index_].lock();
    owners[index_].store(self, std::memory_order_relaxed);
    owns_ = true;
}

void Guard::release()
{
    if (!owns_)
        return;
    owns_ = false;
    owners[index_].store(0, std::memory_order_relaxed);
    stripes[index_].unlock();
}

} // namespace LockStripe
