#pragma once

#include <cstddef>
#include <cstdint>

#include "resmgr/data_section.h"
#include "resmgr/murmur3_hasher.h"
#include "resmgr/prototype_type.h"
#include "resmgr/resmgr_prototype_database.h"
#include "resmgr/resource_id.h"

namespace model {

// A model: its parent and visual, its visibility extents and flags.
struct ModelPrototype {
    enum Flags : uint8_t {
        kHasParent = 1 << 0,
        kCastsShadow = 1 << 1,
        kUnderwater = 1 << 2,
        kAbovewater = 1 << 3,
        kLowPriority = 1 << 4,
    };

    ResourceID parentResourceId = 0;
    ResourceID visualResourceId = 0;
    float extent = 0.f;
    // Carried as plain bytes, not a declared field.
    float lowExtent = 0.f;
    uint8_t flags = 0;
    uint8_t padding[7] = {};
};
static_assert(sizeof(ModelPrototype) == 32);

// Four lists of string ids sorting names into the categories structural,
// necessary, optional and redundant; one record for the whole program.
struct MiscSettingsPrototype {
    uint16_t structuralCount = 0;
    uint16_t necessaryCount = 0;
    uint16_t optionalCount = 0;
    uint16_t redundantCount = 0;
    StringID* structuralNameIds = nullptr;
    StringID* necessaryNameIds = nullptr;
    StringID* optionalNameIds = nullptr;
    StringID* redundantNameIds = nullptr;
};
static_assert(sizeof(MiscSettingsPrototype) == 40);

// The resource path whose id names the misc-settings record.
inline constexpr std::string_view kMiscSettingsPath = "MiscTypePrototype";

} // namespace model

namespace resmgr {

template <>
struct PrototypeType<model::ModelPrototype> {
    static constexpr uint32_t kIndex = 3;
    // The model layer's model::ModelPrototype::loadFromDataSection; the
    // section is the model resource's (null when it cannot be opened).
    using Loader = bool (*)(model::ModelPrototype& record, ResourceID id, const DataSectionPtr& section);
    static inline LoaderSlot<Loader> loader;

    static void clear(model::ModelPrototype& record) { record = model::ModelPrototype(); }
    // Opens the model's section through the resource manager, then loads.
    static bool build(model::ModelPrototype& record, ResourceID id);
};

// The misc settings have no source: a record missing from the file is an
// empty one.
template <>
struct PrototypeType<model::MiscSettingsPrototype> {
    static constexpr uint32_t kIndex = 9;
    static void clear(model::MiscSettingsPrototype& record) { record = model::MiscSettingsPrototype(); }
    static bool build(model::MiscSettingsPrototype&, ResourceID) { return true; }
};

} // namespace resmgr

namespace model {

// The one misc-settings record, under the id of kMiscSettingsPath; an empty
// record when the database file has none. The caller holds the resource
// manager's prototypes lock.
const MiscSettingsPrototype* miscSettings(resmgr::PrototypeDatabase& database);

} // namespace model

template <>
struct resmgr::packing::Schema<model::ModelPrototype> {
    using M = model::ModelPrototype;
    static constexpr std::string_view name = "ModelPrototype";
    static constexpr auto fields =
        std::make_tuple(Value<ResourceIdBytes>{offsetof(M, parentResourceId), "parentResourceId"},
                        Value<ResourceIdBytes>{offsetof(M, visualResourceId), "visualResourceId"},
                        Value<float>{offsetof(M, extent), "extent"}, Value<uint8_t>{offsetof(M, flags), "flags"});
};

template <>
struct resmgr::packing::Schema<model::MiscSettingsPrototype> {
    using M = model::MiscSettingsPrototype;
    static constexpr std::string_view name = "MiscSettingsPrototype";
    static constexpr auto fields =
        std::make_tuple(Value<uint16_t>{offsetof(M, structuralCount), "structuralCount"},
                        Value<uint16_t>{offsetof(M, necessaryCount), "necessaryCount"},
                        Value<uint16_t>{offsetof(M, optionalCount), "optionalCount"},
                        Value<uint16_t>{offsetof(M, redundantCount), "redundantCount"},
                        Array<StringIdBytes, uint16_t>{offsetof(M, structuralCount), offsetof(M, structuralNameIds),
                                                       "structuralNameIds", "structuralCount"},
                        Array<StringIdBytes, uint16_t>{offsetof(M, necessaryCount), offsetof(M, necessaryNameIds),
                                                       "necessaryNameIds", "necessaryCount"},
                        Array<StringIdBytes, uint16_t>{offsetof(M, optionalCount), offsetof(M, optionalNameIds),
                                                       "optionalNameIds", "optionalCount"},
                        Array<StringIdBytes, uint16_t>{offsetof(M, redundantCount), offsetof(M, redundantNameIds),
                                                       "redundantNameIds", "redundantCount"});
};
