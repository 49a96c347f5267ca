#pragma once

#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "cstdmf/bounded_ring.h"

namespace pfs::internal {

// One block on its way through a worker: its stored bytes, where its content
// goes, and the counters of the decoder that waits for it.
struct InflateContext {
    z_stream stream{};
    std::unique_ptr<Bytef[]> input;
    uint32_t inputSize = 0;
    uint64_t skip = 0;
    char* destination = nullptr;
    uint64_t capacity = 0;
    std::atomic<int32_t>* pendingJobs = nullptr;
    std::atomic<bool>* failed = nullptr;
};

// The process's 16 inflate contexts, built on first use with their streams
// and input buffers and kept until exit. Taking and giving back never locks:
// a reader that finds none free decodes its block itself.
class InflateContextPool {
public:
    static constexpr size_t kContextCount = 16;
    static constexpr uint32_t kInputSize = 65536;

    static InflateContextPool& instance();

    // Null when every context is in use.
    InflateContext* take() { return free_.dequeue(); }
    void give(InflateContext* context) { free_.enqueueUnlessFull(context); }

    ~InflateContextPool();

private:
    InflateContextPool();

    std::unique_ptr<InflateContext[]> contexts_;
    Concurrency::internal::BoundedRing<InflateContext> free_{kContextCount};
};

} // namespace pfs::internal
