#pragma once

#include <cstddef>
#include <cstdint>

#include "cstdmf/matrix.h"
#include "cstdmf/vector2.h"
#include "cstdmf/vector3.h"
#include "cstdmf/vector4.h"
#include "resmgr/murmur3_hasher.h"
#include "resmgr/prototype_type.h"
#include "resmgr/resource_id.h"

namespace Moo {

// A property's value type (bits 0-3) and the index of its value in the
// array of that type (bits 4-15).
using PropertyID = uint16_t;

enum class PropertyType : uint16_t {
    Bool = 0,
    Int = 1,
    UInt = 2,
    Float = 3,
    Texture = 4,
    Vector2 = 5,
    Vector3 = 6,
    Vector4 = 7,
    Matrix = 8,
};

constexpr PropertyID makePropertyID(PropertyType type, uint16_t valueIndex)
{
    return static_cast<PropertyID>(valueIndex << 4 | static_cast<uint16_t>(type));
}
// The value index of a "Texture" property with an empty value.
inline constexpr uint16_t kNoTextureValue = 4095;

// The prebuilt description of a material (".mfm"): its effect file, sort
// order and named properties with typed values.
struct MaterialPrototype {
    uint16_t propertiesCount = 0;
    uint8_t boolValuesCount = 0;
    uint8_t intValuesCount = 0;
    uint8_t uintValuesCount = 0;
    uint8_t floatValuesCount = 0;
    uint8_t textureValuesCount = 0;
    uint8_t vector2ValuesCount = 0;
    uint8_t vector3ValuesCount = 0;
    uint8_t vector4ValuesCount = 0;
    uint8_t matrixValuesCount = 0;
    uint8_t padding0[5] = {};
    StringID* propertyNameIds = nullptr;
    PropertyID* propertyIds = nullptr;
    uint8_t* boolValues = nullptr;
    int32_t* intValues = nullptr;
    uint32_t* uintValues = nullptr;
    float* floatValues = nullptr;
    ResourceID* textureValues = nullptr;
    Vector2* vector2Values = nullptr;
    Vector3* vector3Values = nullptr;
    Vector4* vector4Values = nullptr;
    Matrix* matrixValues = nullptr;
    ResourceID fxPathId = 0;
    int32_t sortOrder = 0;
    uint32_t padding1 = 0;
};
static_assert(sizeof(MaterialPrototype) == 120);

} // namespace Moo

namespace resmgr {

template <>
struct PrototypeType<Moo::MaterialPrototype> {
    static constexpr uint32_t kIndex = 0;
    // The renderer's material loader (Moo::loadMaterialPrototype), given the
    // ".mfm"'s id.
    using Loader = bool (*)(Moo::MaterialPrototype& record, ResourceID id);
    static inline LoaderSlot<Loader> loader;

    static void clear(Moo::MaterialPrototype& record) { record = Moo::MaterialPrototype(); }
    static bool build(Moo::MaterialPrototype& record, ResourceID id);
};

// Releases the eleven arrays of a material built at run time, in field
// order; stops silently at the first whose count and pointer disagree.
void checkMaterialArrays(Moo::MaterialPrototype& record);

} // namespace resmgr

template <>
struct resmgr::packing::Schema<Moo::MaterialPrototype> {
    using M = Moo::MaterialPrototype;
    static constexpr std::string_view name = "MaterialPrototype";
    static constexpr auto fields = std::make_tuple(
        Value<uint16_t>{offsetof(M, propertiesCount), "propertiesCount"},
        Value<uint8_t>{offsetof(M, boolValuesCount), "boolValuesCount"},
        Value<uint8_t>{offsetof(M, intValuesCount), "intValuesCount"},
        Value<uint8_t>{offsetof(M, uintValuesCount), "uintValuesCount"},
        Value<uint8_t>{offsetof(M, floatValuesCount), "floatValuesCount"},
        Value<uint8_t>{offsetof(M, textureValuesCount), "textureValuesCount"},
        Value<uint8_t>{offsetof(M, vector2ValuesCount), "vector2ValuesCount"},
        Value<uint8_t>{offsetof(M, vector3ValuesCount), "vector3ValuesCount"},
        Value<uint8_t>{offsetof(M, vector4ValuesCount), "vector4ValuesCount"},
        Value<uint8_t>{offsetof(M, matrixValuesCount), "matrixValuesCount"},
        Array<StringIdBytes, uint16_t>{offsetof(M, propertiesCount), offsetof(M, propertyNameIds), "propertyNameIds",
                                       "propertiesCount"},
        Array<Opaque<Moo::PropertyID, "PropertyID">, uint16_t>{offsetof(M, propertiesCount), offsetof(M, propertyIds),
                                                               "propertyIds", "propertiesCount"},
        Array<uint8_t, uint8_t>{offsetof(M, boolValuesCount), offsetof(M, boolValues), "boolValues", "boolValuesCount"},
        Array<int32_t, uint8_t>{offsetof(M, intValuesCount), offsetof(M, intValues), "intValues", "intValuesCount"},
        Array<uint32_t, uint8_t>{offsetof(M, uintValuesCount), offsetof(M, uintValues), "uintValues",
                                 "uintValuesCount"},
        Array<float, uint8_t>{offsetof(M, floatValuesCount), offsetof(M, floatValues), "floatValues",
                              "floatValuesCount"},
        Array<ResourceIdBytes, uint8_t>{offsetof(M, textureValuesCount), offsetof(M, textureValues), "textureValues",
                                        "textureValuesCount"},
        Array<Opaque<Vector2, "Vector2">, uint8_t>{offsetof(M, vector2ValuesCount), offsetof(M, vector2Values),
                                                   "vector2Values", "vector2ValuesCount"},
        Array<Opaque<Vector3, "Vector3">, uint8_t>{offsetof(M, vector3ValuesCount), offsetof(M, vector3Values),
                                                   "vector3Values", "vector3ValuesCount"},
        Array<Opaque<Vector4, "Vector4">, uint8_t>{offsetof(M, vector4ValuesCount), offsetof(M, vector4Values),
                                                   "vector4Values", "vector4ValuesCount"},
        Array<Opaque<Matrix, "Matrix">, uint8_t>{offsetof(M, matrixValuesCount), offsetof(M, matrixValues),
                                                 "matrixValues", "matrixValuesCount"},
        Value<ResourceIdBytes>{offsetof(M, fxPathId), "fxPathId"}, Value<int32_t>{offsetof(M, sortOrder), "sortOrder"});
};
