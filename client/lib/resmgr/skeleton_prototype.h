#pragma once

#include <cstddef>
#include <cstdint>

#include "cstdmf/matrix.h"
#include "resmgr/visual_prototype.h"

namespace Moo {

// The node hierarchy of a visual: per node its name, transform, parent and
// rotation limits, and the nodes sorted by name for finding one by name.
struct SkeletonPrototype {
    int32_t nodesCount = 0;
    int16_t rotationLimitsCount = 0;
    uint16_t padding = 0;
    // Node names ascending, and the node of each.
    StringID* nameMapNameIds = nullptr;
    int16_t* nameMapNodeIds = nullptr;
    StringID* nameIds = nullptr;
    Matrix* matrices = nullptr;
    // Box 0 is the default; nodes without limits of their own use it.
    LimitBoxPrototype* rotationLimits = nullptr;
    int16_t* rotationLimitsIds = nullptr;
    // -1 for the root.
    int16_t* parentIds = nullptr;
};
static_assert(sizeof(SkeletonPrototype) == 64);

} // namespace Moo

namespace resmgr {

using MatrixBytes = Opaque<Matrix, "Matrix">;

template <>
struct PrototypeType<Moo::SkeletonPrototype> {
    static constexpr uint32_t kIndex = 1;
    // The renderer's skeleton loader (Moo::load), given the visual's id.
    using Loader = bool (*)(Moo::SkeletonPrototype& record, ResourceID id);
    static inline LoaderSlot<Loader> loader;

    static void clear(Moo::SkeletonPrototype& record) { record = Moo::SkeletonPrototype(); }
    static bool build(Moo::SkeletonPrototype& record, ResourceID id);
};

} // namespace resmgr

template <>
struct resmgr::packing::Schema<Moo::SkeletonPrototype> {
    using S = Moo::SkeletonPrototype;
    static constexpr std::string_view name = "SkeletonPrototype";
    static constexpr size_t kNodes = offsetof(S, nodesCount);
    static constexpr auto fields = std::make_tuple(
        Value<int32_t>{kNodes, "nodesCount"},
        Array<StringIdBytes, int32_t>{kNodes, offsetof(S, nameMapNameIds), "nameMapNameIds", "nodesCount"},
        Array<int16_t, int32_t>{kNodes, offsetof(S, nameMapNodeIds), "nameMapNodeIds", "nodesCount"},
        Array<StringIdBytes, int32_t>{kNodes, offsetof(S, nameIds), "nameIds", "nodesCount"},
        Array<MatrixBytes, int32_t>{kNodes, offsetof(S, matrices), "matrices", "nodesCount"},
        Array<int16_t, int32_t>{kNodes, offsetof(S, parentIds), "parentIds", "nodesCount"},
        Array<int16_t, int32_t>{kNodes, offsetof(S, rotationLimitsIds), "rotationLimitsIds", "nodesCount"},
        Array<Moo::LimitBoxPrototype, int16_t>{offsetof(S, rotationLimitsCount), offsetof(S, rotationLimits),
                                               "rotationLimits", "rotationLimitsCount"});
};
