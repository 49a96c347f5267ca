#include "entitydef_script/simple_client_entity.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "fleet_fixture.h"

namespace {

using namespace std::string_literals;
using EntityDefTest::eval;
using FleetTest::calls;
using FleetTest::streamOf;
using Logging::testing::ScopedCapture;
namespace Simple = OV::SimpleClientEntity;

TEST(SimpleClientEntity, PropertyUpdatesSetTheHolderAndCallItsSetter)
{
    FleetTest::Fleet fleet;
    EXPECT_TRUE(Simple::propertyEvent(fleet.ship(), fleet.components(), fleet.description(), fleet.index("hp"),
                                      *streamOf("\x07\x00\x00\x00"s), true));
    EXPECT_EQ(calls(), "[('set_hp', None, 7)]") << "no earlier attribute: the hook gets None";
    EXPECT_TRUE(Simple::propertyEvent(fleet.ship(), fleet.components(), fleet.description(), fleet.index("hp"),
                                      *streamOf("\x08\x00\x00\x00"s), false));
    EXPECT_EQ(eval("ship.hp"), "8");
    EXPECT_EQ(calls(), "[('set_hp', None, 7)]") << "no hook while initialising";

    EXPECT_TRUE(Simple::propertyEvent(fleet.ship(), fleet.components(), fleet.description(), fleet.index("rpm"),
                                      *streamOf("\x10\x00"s), true));
    EXPECT_EQ(eval("ship.engine.rpm"), "16");
    EXPECT_EQ(eval("Fleet.calls[-1]"), "('engine.set_rpm', None, 16)");

    ScopedCapture capture;
    EXPECT_FALSE(
        Simple::propertyEvent(fleet.ship(), fleet.components(), fleet.description(), 99, *streamOf("\x01"s), true))
        << "an index no property has";
    EXPECT_FALSE(Simple::propertyEvent(fleet.ship(), EntityDefTest::value("{}"), fleet.description(),
                                       fleet.index("rpm"), *streamOf("\x11\x00"s), true));
    EXPECT_EQ(eval("ship.engine.rpm"), "16") << "a component missing from the mapping stores nothing";
    EXPECT_EQ(
        capture.matching("SimpleClientEntity::findProperty: Ship has no component engine for property rpm").size(), 1u);
}

TEST(SimpleClientEntity, NestedChangesCallTheNestedSetter)
{
    FleetTest::Fleet fleet;
    ASSERT_TRUE(Simple::propertyEvent(fleet.ship(), fleet.components(), fleet.description(), fleet.index("arr"),
                                      *streamOf("\x04\x01\x02\x03\x04"s), false));
    ASSERT_TRUE(Simple::propertyEvent(fleet.ship(), fleet.components(), fleet.description(), fleet.index("plain"),
                                      *streamOf("\x02\x01\x02"s), false));
    const int total = fleet.description().clientServerPropertyTotal();
    ASSERT_EQ(total, 6);
    // 1, the index in 3 bits, 0, element 2 in 2 bits, padding.
    const auto path = [](int index, int element) { return std::string(1, char(0x80 | index << 4 | element << 1)); };
    EXPECT_TRUE(Simple::nestedPropertyEvent(fleet.ship(), fleet.components(), fleet.description(),
                                            *streamOf(path(fleet.index("arr"), 2) + "\x09"), true, false));
    EXPECT_EQ(eval("ship.arr"), "[1, 2, 9, 4]");
    EXPECT_EQ(calls(), "[('setNested_arr', [2], 3)]");

    EXPECT_TRUE(Simple::nestedPropertyEvent(fleet.ship(), fleet.components(), fleet.description(),
                                            *streamOf(path(fleet.index("arr"), 1) + "\x08"), false, false));
    EXPECT_EQ(eval("ship.arr"), "[1, 8, 9, 4]");
    EXPECT_EQ(eval("len(Fleet.calls)"), "1") << "no hook while initialising";

    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Simple::nestedPropertyEvent(
            fleet.ship(), fleet.components(), fleet.description(),
            *streamOf(std::string(1, char(0x80 | fleet.index("plain") << 4 | 1 << 2)) + char(5 + i)), true, false))
            << "element 1 of 2 takes one bit";
    }
    EXPECT_EQ(eval("Fleet.calls[1:]"), "[('set_plain', 2), ('set_plain', 5)]")
        << "set_ with the old value when setNested_ is missing";
    EXPECT_FALSE(fleet.description().findProperty("plain")->hasNestedSetter());

    ScopedCapture capture;
    // A descent into hp, a scalar: the reader's path fails; no hook.
    EXPECT_TRUE(Simple::nestedPropertyEvent(fleet.ship(), fleet.components(), fleet.description(),
                                            *streamOf(path(fleet.index("hp"), 0) + "\x01"), true, false));
    EXPECT_EQ(eval("len(Fleet.calls)"), "3");
}

TEST(SimpleClientEntity, ResetsCallTheResetHookOnlyForChanges)
{
    FleetTest::Fleet fleet;
    EntityDefTest::value("setattr(ship, 'name', 'old')");
    EntityDefTest::value("setattr(ship, 'hp', 3)");
    // gold (base, discarded), then hp, name, arr, plain.
    EXPECT_TRUE(Simple::resetPropertiesEvent(fleet.ship(), fleet.description(),
                                             *streamOf("\x63"
                                                       "\x03\x00\x00\x00"
                                                       "\x03new"
                                                       "\x00\x00"s)));
    EXPECT_EQ(calls(), "[('reset_name', 'old', 'new'), ('set_plain', None)]")
        << "hp kept its value: no hook; reset_ before set_; arrays always count as changed";
    EXPECT_EQ(eval("hasattr(ship, 'gold')"), "False");
}

TEST(SimpleClientEntity, MethodCallsFindTheirMethod)
{
    FleetTest::Fleet fleet;
    EXPECT_TRUE(Simple::methodEvent(fleet.ship(), fleet.description(), fleet.methodId("hit"), *streamOf("\x04"s), {}));
    EXPECT_TRUE(
        Simple::methodEvent(fleet.ship(), fleet.description(),
                            fleet.description().findComponent("engine")->clientMethods().find("spin")->exposedID(),
                            *streamOf("\x06"s), {}));
    EXPECT_EQ(calls(), "[('hit', 4)]") << "the component is no component script object: skipped";

    ScopedCapture capture;
    auto unimplemented = streamOf("\x01\x02\x03\x04"s);
    EXPECT_TRUE(Simple::methodEvent(fleet.ship(), fleet.description(), fleet.methodId("missing"), *unimplemented, {}));
    EXPECT_EQ(unimplemented->remainingLength(), 0);
    EXPECT_EQ(
        capture.matching("SimpleClientEntity::methodEvent: Call of unimplemented method Ship.missing is skipped.\n")
            .size(),
        1u);
    EXPECT_FALSE(Simple::methodEvent(fleet.ship(), fleet.description(), 200, *streamOf("\x01"s), {}));
    EXPECT_EQ(capture.matching("SimpleClientEntity::methodEvent: No method with id 200\n").size(), 1u);
    EXPECT_EQ(capture.matching("Given exposed method 200 is out of range.").size(), 1u);
}

} // namespace
