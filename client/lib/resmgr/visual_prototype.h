#pragma once

#include <cstddef>
#include <cstdint>

#include "cstdmf/vector3.h"
#include "resmgr/murmur3_hasher.h"
#include "resmgr/prototype_type.h"
#include "resmgr/resource_id.h"

namespace Moo {

// An axis-aligned box, each corner in a 16-byte slot; by default the
// rotation limits of a node without limits of its own.
struct LimitBoxPrototype {
    Vector3 min{-360.f, -360.f, -360.f};
    uint32_t padding0 = 0;
    Vector3 max{360.f, 360.f, 360.f};
    uint32_t padding1 = 0;
};
static_assert(sizeof(LimitBoxPrototype) == 32);

// The prebuilt description of a ".visual": its box, the ids of its geometry
// files and its render sets.
struct VisualPrototype {
    struct RenderSetPrototype {
        StringID verticesId = 0;
        StringID indicesId = 0;
        StringID materialNameId = 0;
        uint8_t skinned = 0;
        uint8_t nodesCount = 0;
        uint16_t padding = 0;
        // The material's ".mfm", whose material prototype the renderer builds.
        ResourceID materialMfmId = 0;
        StringID* nodeNameIds = nullptr;
    };

    LimitBoxPrototype boundingBox;
    // All bits set when the visual has no ".geometry". Neither id is a
    // declared field: both travel as plain bytes of the record.
    ResourceID geometryPathId = 0;
    ResourceID primitivesPathId = 0;
    uint32_t renderSetsCount = 0;
    uint32_t padding = 0;
    RenderSetPrototype* renderSets = nullptr;
};
static_assert(sizeof(VisualPrototype) == 64 && sizeof(VisualPrototype::RenderSetPrototype) == 32);

} // namespace Moo

namespace resmgr {

using Vector3Bytes = Opaque<Vector3, "Vector3">;

template <>
struct PrototypeType<Moo::VisualPrototype> {
    static constexpr uint32_t kIndex = 2;
    // The renderer's visual loader (Moo::load); it receives a cleared record.
    using Loader = bool (*)(Moo::VisualPrototype& record, ResourceID id);
    static inline LoaderSlot<Loader> loader;

    static void clear(Moo::VisualPrototype& record);
    static bool build(Moo::VisualPrototype& record, ResourceID id);
};

} // namespace resmgr

template <>
struct resmgr::packing::Schema<Moo::LimitBoxPrototype> {
    static constexpr std::string_view name = "LimitBoxPrototype";
    static constexpr auto fields = std::make_tuple(Value<Vector3Bytes>{offsetof(Moo::LimitBoxPrototype, min), "min"},
                                                   Value<Vector3Bytes>{offsetof(Moo::LimitBoxPrototype, max), "max"});
};

template <>
struct resmgr::packing::Schema<Moo::VisualPrototype::RenderSetPrototype> {
    using R = Moo::VisualPrototype::RenderSetPrototype;
    static constexpr std::string_view name = "RenderSetPrototype";
    static constexpr auto fields = std::make_tuple(
        Value<StringIdBytes>{offsetof(R, verticesId), "verticesId"},
        Value<StringIdBytes>{offsetof(R, indicesId), "indicesId"}, Value<uint8_t>{offsetof(R, skinned), "skinned"},
        Value<uint8_t>{offsetof(R, nodesCount), "nodesCount"},
        Value<StringIdBytes>{offsetof(R, materialNameId), "materialNameId"},
        Value<ResourceIdBytes>{offsetof(R, materialMfmId), "materialMfmId"},
        Array<StringIdBytes, uint8_t>{offsetof(R, nodesCount), offsetof(R, nodeNameIds), "nodeNameIds", "nodesCount"});
};

template <>
struct resmgr::packing::Schema<Moo::VisualPrototype> {
    using V = Moo::VisualPrototype;
    static constexpr std::string_view name = "VisualPrototype";
    static constexpr auto fields =
        std::make_tuple(Nested<Moo::LimitBoxPrototype>{offsetof(V, boundingBox), "boundingBox"},
                        Value<uint32_t>{offsetof(V, renderSetsCount), "renderSetsCount"},
                        Array<V::RenderSetPrototype, uint32_t>{offsetof(V, renderSetsCount), offsetof(V, renderSets),
                                                               "renderSets", "renderSetsCount"});
};
