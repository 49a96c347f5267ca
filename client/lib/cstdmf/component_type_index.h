#pragma once

#include <cstdint>

// Dense indices for the entity-component types of the scene system: one
// counter numbers component pool kinds, another component catalog types.
// Each type draws its index once; indices are unique and dense from 0 per
// counter, in the order the types first ask, so no code may rely on a
// particular value.
namespace ecs {

enum class TypeIndexKind {
    Pool,
    Catalog,
};

uint64_t allocateTypeIndex(TypeIndexKind kind);
// How many indices of the kind have been handed out.
uint64_t typeIndexCount(TypeIndexKind kind);

template <typename Component>
uint64_t poolIndex()
{
    static const uint64_t index = allocateTypeIndex(TypeIndexKind::Pool);
    return index;
}

template <typename Catalog>
uint64_t catalogIndex()
{
    static const uint64_t index = allocateTypeIndex(TypeIndexKind::Catalog);
    return index;
}

} // namespace ecs
