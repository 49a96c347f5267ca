#include "resmgr/prototype_type_registry.h"

namespace resmgr {

PrototypeTypeRegistry& PrototypeTypeRegistry::instance()
{
    static PrototypeTypeRegistry registry;
    return registry;
}

bool PrototypeTypeRegistry::add(uint32_t index, const PrototypeTypeInfo& info)
{
    if (index >= kMaxTypes || used_[index])
        return false;
    entries_[index] = info;
    used_[index] = true;
    ++count_;
    return true;
}

std::vector<uint32_t> PrototypeTypeRegistry::indices() const
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < kMaxTypes; ++i) {
        if (used_[i])
            out.push_back(i);
    }
    return out;
}

namespace prototype_types {

StaticPrototypeArray* createEmptyStaticArray()
{
    return new StaticPrototypeArray;
}

PrototypeDynamicArray* createDynamicArray(uint32_t recordSize)
{
    return new PrototypeDynamicArray(recordSize);
}

void destroyStaticArray(StaticPrototypeArray* array)
{
    delete array;
}

} // namespace prototype_types
} // namespace resmgr
