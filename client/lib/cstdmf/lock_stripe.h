#pragma once

#include <cstddef>
#include <cstdint>

// Objects that need a lock borrow one of a fixed table of stripes, chosen by
// hashing their address, instead of carrying a mutex each. A thread that
// already holds a stripe passes through further guards on it, so nested
// guards on objects that share a stripe do not deadlock.
namespace LockStripe {

// A prime, so addresses with common low bits still spread over the table.
inline constexpr size_t kStripeCount = 271;

size_t stripeIndex(const void* address);

class Guard {
public:
    explicit Guard(const void* address);
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { release(); }

    // Leaves the stripe if this guard entered it; later calls do nothing.
    void release();

    size_t index() const { return index_; }
    bool owns() const { return owns_; }

private:
    size_t index_;
    bool owns_;
};

} // namespace LockStripe
