#pragma once

#include <atomic>
#include <cstdint>

#include "cstdmf/reference_count.h"

namespace ResMgrInternal {

// Takes a reference only while the count is above zero, so that a registry
// holding plain pointers (the census of loaded sections) never revives an
// object whose last reference has gone and whose destructor may already be
// running. The count is the atomic 32-bit integer right after the
// virtual-table pointer of the base.
template <typename T>
bool tryIncRef(const T& object) {
  if constexpr (requires { object.tryIncRef(); }) {
    return object.tryIncRef();
  } else {
    const SafeReferenceCountBase<StandardDeleter>& base = object;
    static_assert(sizeof(SafeReferenceCountBase<StandardDeleter>) == sizeof(void*) + sizeof(std::atomic<int32_t>) + 4 &&
                      sizeof(std::atomic<int32_t>) == sizeof(int32_t) && std::atomic<int32_t>::is_always_lock_free,
                  "the reference count is no longer where this expects it");
    const auto* bytes = reinterpret_cast<const unsigned char*>(&base);
    auto* count = const_cast<std::atomic<int32_t>*>(reinterpret_cast<const std::atomic<int32_t>*>(bytes + sizeof(void*)));
    int32_t current = count->load(std::memory_order_relaxed);
    while (current > 0) {
      if (count->compare_exchange_weak(current, current + 1, std::memory_order_acq_rel, std::memory_order_relaxed)) {
        return true;
      }
    }
    return false;
  }
}

}  // namespace ResMgrInternal
