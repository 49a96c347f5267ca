// Prototypes that own option objects, as the particle effects do: their
// builds on demand, and the release of what a failed build left. The test
// declares a small effect of its own; the particle subsystem registers the
// real layouts.

#include <gtest/gtest.h>

#include <cstdlib>

#include "resmgr/resmgr_prototype_database.h"
#include "test_support.h"

namespace {

using namespace resmgr;

struct Point {
    float time;
    float value;
};

struct Curve { // option alternative 0
    int32_t pointsCount;
    int32_t padding;
    Point* points;
};

struct Constant { // option alternative 1
    float value;
};

struct Component {
    packing::OptionField option;
};

struct System {
    int32_t pointsCount = 0;
    int32_t padding0 = 0;
    Point* points = nullptr;
    int32_t componentsCount = 0;
    int32_t padding1 = 0;
    Component* components = nullptr;
};

struct Effect {
    float maxEmittingDuration = 0.f;
    uint32_t systemsCount = 0;
    System* systems = nullptr;
};
static_assert(sizeof(Effect) == 16);

} // namespace

template <>
struct resmgr::packing::Schema<Curve> {
    static constexpr std::string_view name = "Curve";
    static constexpr auto fields =
        std::make_tuple(Array<Point, int32_t>{offsetof(Curve, pointsCount), offsetof(Curve, points), "points"});
};

template <>
struct resmgr::packing::Schema<Constant> {
    static constexpr std::string_view name = "Constant";
    static constexpr auto fields = std::make_tuple(Value<float>{0, "value"});
};

template <>
struct resmgr::packing::Schema<Component> {
    static constexpr std::string_view name = "ComponentPrototype";
    static constexpr auto fields =
        std::make_tuple(Option<Alternative<Curve, "curve">, Alternative<Constant, "constant">>{0, "option"});
};

template <>
struct resmgr::packing::Schema<System> {
    static constexpr std::string_view name = "PSPrototype";
    static constexpr auto fields = std::make_tuple(
        Array<Point, int32_t>{offsetof(System, pointsCount), offsetof(System, points), "points"},
        Array<Component, int32_t>{offsetof(System, componentsCount), offsetof(System, components), "components"});
};

template <>
struct resmgr::packing::Schema<Effect> {
    static constexpr std::string_view name = "EffectPrototype";
    static constexpr auto fields =
        std::make_tuple(Value<float>{offsetof(Effect, maxEmittingDuration), "maxEmittingDuration"},
                        Array<System, uint32_t>{offsetof(Effect, systemsCount), offsetof(Effect, systems), "systems"});
};

template <>
struct resmgr::PrototypeType<Effect> {
    static constexpr uint32_t kIndex = 4;
    static inline bool (*loader)(Effect&, ResourceID) = nullptr;
    static void clear(Effect& record) { record = Effect(); }
    static bool build(Effect& record, ResourceID id) { return loader(record, id); }
};

namespace {

template <typename T>
T* objectOf(T* object, packing::OptionField& option, int32_t tag)
{
    option.type = tag;
    option.object = object;
    return object;
}

// Two systems: the first with points and three components (none, a curve
// with points, a constant), the second with a component of `secondTag`.
void fill(Effect& effect, int32_t secondTag)
{
    effect.systemsCount = 2;
    effect.systems = packing::allocateArray<System>(2);
    System& first = effect.systems[0];
    first.pointsCount = 2;
    first.points = packing::allocateArray<Point>(2);
    first.componentsCount = 3;
    first.components = packing::allocateArray<Component>(3);
    first.components[0].option.type = -1;
    Curve* curve = objectOf(packing::allocateArray<Curve>(1), first.components[1].option, 0);
    curve->pointsCount = 1;
    curve->points = packing::allocateArray<Point>(1);
    objectOf(packing::allocateArray<Constant>(1), first.components[2].option, 1);
    System& second = effect.systems[1];
    second.componentsCount = 1;
    second.components = packing::allocateArray<Component>(1);
    objectOf(packing::allocateArray<Constant>(1), second.components[0].option, secondTag);
}

int loads = 0;
bool failingLoader(Effect& effect, ResourceID)
{
    ++loads;
    fill(effect, 1);
    return false;
}

class EffectPrototypeTest : public ::testing::Test {
protected:
    EffectPrototypeTest()
    {
        registry_.add(4, prototypeTypeInfo<Effect>());
        database_.initDynamicDatabase();
        database_.createDynamicArrays();
    }

    PrototypeTypeRegistry registry_;
    PrototypeDatabase database_{registry_};
};

TEST_F(EffectPrototypeTest, FailedBuildReleasesEverythingAndIsNotTriedAgain)
{
    PrototypeType<Effect>::loader = &failingLoader;
    loads = 0;
    // The leak checker sees whatever the release leaves.
    EXPECT_EQ(database_.getPrototype<Effect>(7), nullptr);
    EXPECT_EQ(database_.getPrototype<Effect>(7), nullptr);
    EXPECT_EQ(loads, 1);
}

TEST_F(EffectPrototypeTest, ReleaseStopsAtAnUnknownOptionOrAMissingArray)
{
    Effect effect;
    fill(effect, 4);
    packing::Error error;
    packing::release(effect, error);
    ASSERT_TRUE(error);
    EXPECT_STREQ(error.message(), "Invalid type: option not found");
    // The first system went; the second system's component array and the
    // systems array stay.
    ASSERT_NE(effect.systems, nullptr);
    EXPECT_EQ(effect.systems[0].points, nullptr);
    EXPECT_EQ(effect.systems[0].components, nullptr);
    ASSERT_NE(effect.systems[1].components, nullptr);
    std::free(effect.systems[1].components[0].option.object);
    std::free(effect.systems[1].components);
    std::free(effect.systems);

    System system;
    system.pointsCount = 3;
    packing::Error missing;
    packing::release(system, missing);
    EXPECT_STREQ(missing.message(), "Non-zero count with null array");
}

bool emptyLoader(Effect&, ResourceID)
{
    return true;
}

TEST_F(EffectPrototypeTest, The8065thEffectOpensTheSecondPage)
{
    PrototypeType<Effect>::loader = &emptyLoader;
    for (uint64_t id = 1; id <= 8065; ++id)
        ASSERT_NE(database_.getPrototype<Effect>(id), nullptr);
    EXPECT_EQ(database_.dynamicArray(4)->pageCount(), 2u);
    EXPECT_EQ(PrototypeInfo{database_.dynamicMap().valueAt(database_.dynamicMap().find(8065))}.recordIndex(), 8064u);
}

} // namespace
