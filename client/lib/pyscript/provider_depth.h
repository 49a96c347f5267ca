#pragma once

// Matrix and Vector4 providers form graphs that are evaluated afresh on
// every request, and scripts can wire a provider into its own inputs. Each
// step down a graph counts as one level on the evaluating thread; past
// kMaxDepth levels the whole evaluation stops descending (a cycle is logged
// once per process) and every input still to be read keeps the value its
// caller put in the destination. So a cycle costs a bounded amount of work
// and stack instead of overflowing it.

namespace Script {

class ProviderDepth {
public:
    static constexpr int kMaxDepth = 128;

    ProviderDepth();
    ~ProviderDepth();
    ProviderDepth(const ProviderDepth&) = delete;
    ProviderDepth& operator=(const ProviderDepth&) = delete;

    // Whether the input may be evaluated at this level.
    bool allowed() const { return allowed_; }

private:
    bool allowed_;
};

} // namespace Script
