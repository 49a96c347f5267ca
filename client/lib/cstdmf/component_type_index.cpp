#include "cstdmf/component_type_index.h"

#include <atomic>

namespace ecs {

namespace {
std::atomic<uint64_t> counters[2];
}

uint64_t allocateTypeIndex(TypeIndexKind kind)
{
    return counters[static_cast<int>(kind)].fetch_add(1, std::memory_order_relaxed);
}

uint64_t typeIndexCount(TypeIndexKind kind)
{
    return counters[static_cast<int>(kind)].load(std::memory_order_relaxed);
}

} // namespace ecs
