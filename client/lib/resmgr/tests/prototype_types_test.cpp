// The prototype types of the database: registration, layout signatures and
// how their records pack and unpack.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "resmgr/material_prototype.h"
#include "resmgr/model_prototype.h"
#include "resmgr/skeleton_prototype.h"
#include "resmgr/visual_prototype.h"
#include "test_support.h"

namespace {

using namespace resmgr;
using ResMgrTest::ScopedCapture;

TEST(PrototypeTypesTest, RegisteredTypesAndTheirLayoutHashes)
{
    const PrototypeTypeRegistry& registry = PrototypeTypeRegistry::instance();
    EXPECT_EQ(registry.indices(), (std::vector<uint32_t>{0, 1, 2, 3, 9}));
    struct Case {
        uint32_t index;
        const char* name;
        uint32_t size;
        uint32_t layoutHash;
    } cases[] = {
        {0, "MaterialPrototype", 120, 0xF3C13CCF},    {1, "SkeletonPrototype", 64, 0x03FA1261},
        {2, "VisualPrototype", 64, 0xA29E751E},       {3, "ModelPrototype", 32, 0xEBE35F0E},
        {9, "MiscSettingsPrototype", 40, 0x02DC6656},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrototypeTypeInfo* type = registry.at(c.index);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->name, c.name);
        EXPECT_EQ(type->recordSize, c.size);
        EXPECT_EQ(type->nameHash, Murmur3Hasher::hashText(c.name));
        EXPECT_EQ(type->layoutHash, c.layoutHash);
    }
    EXPECT_EQ(layoutSignature<Moo::VisualPrototype>(),
              "VisualPrototypeFtFt12minFt12maxboundingBoxFu4renderSetsCountAptFt4verticesIdFt4indicesIdFu1skinnedFu1"
              "nodesCountFt4materialNameIdFt8materialMfmIdApt4nodeNameIdsCu1nodesCountrenderSetsCu4renderSetsCount");
    EXPECT_EQ(layoutSignature<model::ModelPrototype>(),
              "ModelPrototypeFt8parentResourceIdFt8visualResourceIdFf4extentFu1flags");
}

// Two layouts the particle types will declare, with their published texts
// and hashes: they check the signature rules beyond this module's types.
struct PresetLayout {
    ResourceID highID;
    ResourceID lowID;
};
struct ContourPoint {
    float x;
    float y;
};
struct Contour {
    int32_t count;
    int32_t padding;
    ContourPoint* points;
};
struct ContourLayout {
    int32_t frameCount;
    int32_t padding;
    Contour* contours;
};

} // namespace

template <>
struct resmgr::packing::Schema<PresetLayout> {
    static constexpr std::string_view name = "EffectPresetPrototype";
    static constexpr auto fields =
        std::make_tuple(Value<ResourceIdBytes>{0, "highID"}, Value<ResourceIdBytes>{8, "lowID"});
};
template <>
struct resmgr::packing::Schema<ContourPoint> {
    static constexpr std::string_view name = "ContourPoint";
    static constexpr auto fields = std::make_tuple(Value<float>{0, "x"}, Value<float>{4, "y"});
};
template <>
struct resmgr::packing::Schema<Contour> {
    static constexpr std::string_view name = "Contour";
    static constexpr auto fields =
        std::make_tuple(Value<int32_t>{0, "count"}, Array<ContourPoint, int32_t>{0, 8, "points", "count"});
};
template <>
struct resmgr::packing::Schema<ContourLayout> {
    static constexpr std::string_view name = "AtlasContourProto";
    static constexpr auto fields =
        std::make_tuple(Value<int32_t>{0, "frameCount"}, Array<Contour, int32_t>{0, 8, "contours", "frameCount"});
};

namespace {

TEST(PrototypeTypesTest, SignaturesOfNestedArraysAndOpaqueValues)
{
    EXPECT_EQ(layoutSignature<PresetLayout>(), "EffectPresetPrototypeFt8highIDFt8lowID");
    EXPECT_EQ(layoutHash<PresetLayout>(), 0x5AA510BBu);
    EXPECT_EQ(layoutSignature<ContourLayout>(),
              "AtlasContourProtoFi4frameCountAptFi4countAptFf4xFf4ypointsCi4countcontoursCi4frameCount");
    EXPECT_EQ(layoutHash<ContourLayout>(), 0x4981DDB0u);
}

// Packs records with the type's own operation and unpacks the block again.
template <typename T>
class Packed {
public:
    explicit Packed(const std::vector<T>& records) : array_(sizeof(T))
    {
        for (const T& record : records)
            std::memcpy(array_.record(array_.allocate()), &record, sizeof(T));
        ok_ = type().dumpDynamicArray(array_, block_);
    }
    ~Packed()
    {
        delete unpacked_;
        std::free(block_.data);
    }

    bool ok() const { return ok_; }
    uint32_t size() const { return block_.size; }
    std::byte* bytes() const { return block_.data; }
    // The records, unpacked in place (once); null when unpacking failed.
    const T* unpack()
    {
        if (!unpackTried_)
            unpacked_ = type().createStaticArray(block_.data, block_.size);
        unpackTried_ = true;
        return unpacked_ ? reinterpret_cast<const T*>(unpacked_->items) : nullptr;
    }
    int32_t count() const { return unpacked_ ? unpacked_->count : -1; }

private:
    static const PrototypeTypeInfo& type() { return *PrototypeTypeRegistry::instance().at(PrototypeType<T>::kIndex); }

    PrototypeDynamicArray array_;
    PrototypesGenericArray block_;
    StaticPrototypeArray* unpacked_ = nullptr;
    bool unpackTried_ = false;
    bool ok_ = false;
};

template <typename T>
std::vector<T> copyOf(const T* items, size_t count)
{
    std::vector<T> out(count);
    std::memcpy(static_cast<void*>(out.data()), items, count * sizeof(T));
    return out;
}

TEST(PrototypeTypesTest, OneNodeSkeletonPacksTo158BytesAndABoxEach)
{
    StringID nameIds[] = {0x1234};
    int16_t zero[] = {0};
    int16_t root[] = {-1};
    Matrix matrices[1];
    matrices[0].m[3][0] = 5.f;
    Moo::LimitBoxPrototype boxes[2];
    boxes[1].min = Vector3(-10, -20, -30);
    Moo::SkeletonPrototype skeleton;
    skeleton.nodesCount = 1;
    skeleton.nameMapNameIds = skeleton.nameIds = nameIds;
    skeleton.nameMapNodeIds = skeleton.rotationLimitsIds = zero;
    skeleton.parentIds = root;
    skeleton.matrices = matrices;
    skeleton.rotationLimits = boxes;
    for (const int16_t boxCount : {1, 2}) {
        skeleton.rotationLimitsCount = boxCount;
        Packed<Moo::SkeletonPrototype> packed({skeleton});
        ASSERT_TRUE(packed.ok());
        EXPECT_EQ(packed.size(), 158u + 32u * boxCount);
        const Moo::SkeletonPrototype* unpacked = packed.unpack();
        ASSERT_NE(unpacked, nullptr);
        // Arrays follow each other unaligned: read them as bytes.
        const Moo::SkeletonPrototype record = copyOf(unpacked, 1)[0];
        EXPECT_EQ(std::memcmp(record.nameMapNameIds, nameIds, 4), 0);
        EXPECT_EQ(std::memcmp(record.matrices, matrices, 64), 0);
        EXPECT_EQ(std::memcmp(record.rotationLimits, boxes, 32 * boxCount), 0);
        EXPECT_EQ(std::memcmp(record.parentIds, root, 2), 0);
    }

    // Without nodes: the record alone, every pointer null.
    Packed<Moo::SkeletonPrototype> empty({Moo::SkeletonPrototype()});
    EXPECT_EQ(empty.size(), 80u);
    ASSERT_NE(empty.unpack(), nullptr);
    EXPECT_EQ(copyOf(empty.unpack(), 1)[0].matrices, nullptr);

    ScopedCapture capture;
    Moo::SkeletonPrototype bad;
    bad.rotationLimits = boxes;
    EXPECT_FALSE(Packed<Moo::SkeletonPrototype>({bad}).ok());
    EXPECT_EQ(capture
                  .matching("Can't calculate SkeletonPrototype prototypes' array size: Negative or zero count on "
                            "non-zero array\n\t-> LimitBoxPrototype::rotationLimits\n\t-> SkeletonPrototype::items[0]")
                  .size(),
              1u);
}

TEST(PrototypeTypesTest, VisualRenderSetsAndTheirNodeNames)
{
    StringID nodes[] = {1, 2, 3};
    Moo::VisualPrototype::RenderSetPrototype sets[2];
    sets[0].nodesCount = 3;
    sets[0].nodeNameIds = nodes;
    sets[0].materialMfmId = 0x1122334455667788;
    Moo::VisualPrototype visual;
    visual.geometryPathId = ~uint64_t(0);
    visual.primitivesPathId = 77;
    visual.renderSetsCount = 2;
    visual.renderSets = sets;
    Packed<Moo::VisualPrototype> packed({Moo::VisualPrototype(), visual});
    ASSERT_TRUE(packed.ok());
    // Two records, two render sets, the three ids right after them.
    EXPECT_EQ(packed.size(), 16u + 128u + 64u + 12u);
    EXPECT_EQ(std::memcmp(packed.bytes() + 16 + 128 + 64, nodes, 12), 0);
    const Moo::VisualPrototype* unpacked = packed.unpack();
    ASSERT_NE(unpacked, nullptr);
    EXPECT_EQ(unpacked[0].renderSets, nullptr);
    EXPECT_EQ(unpacked[1].geometryPathId, ~uint64_t(0));
    EXPECT_EQ(unpacked[1].primitivesPathId, 77u);
    EXPECT_EQ(unpacked[1].renderSets[0].materialMfmId, 0x1122334455667788u);
    EXPECT_EQ(unpacked[1].renderSets[1].nodeNameIds, nullptr);

    ScopedCapture capture;
    sets[1].nodeNameIds = nodes;
    EXPECT_FALSE(Packed<Moo::VisualPrototype>({Moo::VisualPrototype(), visual}).ok());
    EXPECT_EQ(capture
                  .matching("Negative or zero count on non-zero array\n\t-> StringID::nodeNameIds\n\t-> "
                            "RenderSetPrototype::renderSets[1]\n\t-> VisualPrototype::items[1]\n")
                  .size(),
              1u);
}

TEST(PrototypeTypesTest, MaterialArraysFollowTheirRecord)
{
    StringID names[] = {10, 20};
    Moo::PropertyID ids[] = {Moo::makePropertyID(Moo::PropertyType::Float, 0),
                             Moo::makePropertyID(Moo::PropertyType::Vector3, 0)};
    float floats[] = {0.5f};
    Vector3 vectors[] = {Vector3(1, 2, 3)};
    Moo::MaterialPrototype material;
    material.propertiesCount = 2;
    material.floatValuesCount = 1;
    material.vector3ValuesCount = 1;
    material.propertyNameIds = names;
    material.propertyIds = ids;
    material.floatValues = floats;
    material.vector3Values = vectors;
    material.fxPathId = 99;
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 6);
    EXPECT_EQ(Moo::makePropertyID(Moo::PropertyType::Int, 1), 17);
    EXPECT_EQ(Moo::makePropertyID(Moo::PropertyType::Texture, Moo::kNoTextureValue), 65524);

    Packed<Moo::MaterialPrototype> packed({material});
    ASSERT_TRUE(packed.ok());
    EXPECT_EQ(packed.size(), 16u + 120u + 8u + 4u + 4u + 12u);
    ASSERT_NE(packed.unpack(), nullptr);
    const Moo::MaterialPrototype record = copyOf(packed.unpack(), 1)[0];
    EXPECT_EQ(std::memcmp(record.vector3Values, vectors, 12), 0);
    EXPECT_EQ(record.fxPathId, 99u);
    EXPECT_EQ(record.matrixValues, nullptr);

    Packed<Moo::MaterialPrototype> none({Moo::MaterialPrototype()});
    EXPECT_EQ(none.size(), 136u);
    ScopedCapture capture;
    Moo::MaterialPrototype bad;
    uint8_t flag = 1;
    bad.boolValues = &flag;
    EXPECT_FALSE(Packed<Moo::MaterialPrototype>({bad}).ok());
    EXPECT_EQ(capture.matching("uint8_t::boolValues").size(), 1u);
}

TEST(PrototypeTypesTest, ModelAndMiscSettingsBlocks)
{
    EXPECT_EQ(Packed<model::ModelPrototype>(std::vector<model::ModelPrototype>(10)).size(), 16u + 320u);

    StringID a[] = {1, 2};
    StringID b[] = {3, 4, 5};
    StringID c[] = {6};
    model::MiscSettingsPrototype first;
    first.structuralCount = 2;
    first.structuralNameIds = a;
    first.redundantCount = 1;
    first.redundantNameIds = c;
    model::MiscSettingsPrototype second;
    second.structuralCount = 3;
    second.structuralNameIds = b;
    Packed<model::MiscSettingsPrototype> packed({first, second});
    ASSERT_TRUE(packed.ok());
    const std::byte* arrays = packed.bytes() + 16 + 80;
    // Record 0's lists in field order, then record 1's.
    EXPECT_EQ(std::memcmp(arrays, a, 8), 0);
    EXPECT_EQ(std::memcmp(arrays + 8, c, 4), 0);
    EXPECT_EQ(std::memcmp(arrays + 12, b, 12), 0);
    EXPECT_EQ(packed.size(), 16u + 80u + 24u);

    ScopedCapture capture;
    model::MiscSettingsPrototype bad;
    bad.necessaryNameIds = a;
    EXPECT_FALSE(Packed<model::MiscSettingsPrototype>({bad}).ok());
    EXPECT_EQ(capture.matching("Negative or zero count on non-zero array\n\t-> StringID::necessaryNameIds\n").size(),
              1u);
}

TEST(PrototypeTypesTest, UnpackingRefusesBlocksThatPointOutside)
{
    Packed<model::ModelPrototype> packed(std::vector<model::ModelPrototype>(2));
    ASSERT_TRUE(packed.ok());
    int64_t offset = 1000;
    std::memcpy(packed.bytes() + 8, &offset, 8);
    ScopedCapture capture;
    EXPECT_EQ(packed.unpack(), nullptr);
    EXPECT_EQ(
        capture.matching("Can't unpack ModelPrototype prototypes' array: Pointer is referencing outside of bounds")
            .size(),
        1u);
}

} // namespace
