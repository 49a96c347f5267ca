#include <gtest/gtest.h>

#include <cmath>

#include "cstdmf/tests/scoped_capture.h"
#include "visual_scripts_system/variable/slot.h"
#include "visual_scripts_system/variable/variable.h"

namespace vs {
namespace {

using Logging::testing::ScopedCapture;

std::vector<std::string> texts(ScopedCapture& capture)
{
    std::vector<std::string> result;
    for (const auto& record : capture.records()) {
        result.push_back(record.text);
    }
    return result;
}

TEST(VariableTypes, ShortNamesAndDefaults)
{
    const char* names[] = {"FlowType", "int", "float", "bool", "string", "Vector3"};
    for (int i = 0; i < COUNT; ++i) {
        EXPECT_EQ(variableTypes[i].name, names[i]) << i;
        EXPECT_EQ(variableTypes[i].defaultValue.index(), size_t(i)) << i;
        for (int j = 0; j < i; ++j) {
            EXPECT_NE(variableTypes[i].typeId, variableTypes[j].typeId) << i << " " << j;
        }
    }
    EXPECT_EQ(type_utils::type_name<int>(), "int");
    EXPECT_EQ(type_utils::type_name<FlowType>(), "vs::FlowType");

    EXPECT_FALSE(Variable(FLOW).flowActive());
    EXPECT_EQ(Variable(STRING).getValueCopy<std::string>(), "");
    const Vector3 zero = Variable(VECTOR3).getValueCopy<Vector3>();
    EXPECT_EQ(zero.x, 0.f);
    EXPECT_EQ(zero.y, 0.f);
    EXPECT_EQ(zero.z, 0.f);
}

TEST(Variable, MismatchedTypedAccessLogsAndKeepsTheValue)
{
    Variable number(FLOAT);
    ASSERT_TRUE(number.setValue(2.5f));
    ScopedCapture capture;
    EXPECT_EQ(number.getValueCopy<int32_t>(), 0);
    EXPECT_FALSE(number.setValue(int32_t(7)));
    int32_t out = 42;
    EXPECT_FALSE(number.getValueTo(out));
    EXPECT_EQ(out, 42);
    EXPECT_EQ(number.getValueCopy<float>(), 2.5f);

    const std::string expected = "vs::Variable: Trying to read as int but variable type float\n";
    EXPECT_EQ(texts(capture), (std::vector<std::string>{expected, expected, expected}));
    const auto records = capture.records();
    EXPECT_EQ(records[0].category, "Other");
    EXPECT_EQ(records[0].level, Logging::Level::Error);
    EXPECT_EQ(records[0].functionName, "vs::Variable::getValueCopy");
    EXPECT_EQ(records[1].functionName, "vs::Variable::setValue");
}

TEST(Variable, SetVariantRefusesAnotherAlternative)
{
    Variable number(FLOAT);
    ScopedCapture capture;
    EXPECT_FALSE(number.setVariant(Variant(int32_t(3))));
    EXPECT_EQ(texts(capture),
              std::vector<std::string>{
                  "vs::Variable: Trying to set different from current type Variant.\n expected float\n actualint\n"});
    EXPECT_EQ(number.getValueCopy<float>(), 0.f);
    EXPECT_TRUE(number.setVariant(Variant(1.5f)));
    EXPECT_EQ(number.getValueCopy<float>(), 1.5f);
}

TEST(Variable, StringsAreReplacedWhole)
{
    Variable text(STRING);
    ASSERT_TRUE(text.setValue(std::string(1000, 'x')));
    ASSERT_TRUE(text.setValue(std::string("short")));
    EXPECT_EQ(text.getValueCopy<std::string>(), "short");
}

TEST(Slot, LinksInsertBeforeAnIndexOrAppend)
{
    Slot slot("out", FLOW);
    slot.addLink({nullptr, 1});
    slot.addLink({nullptr, 2});
    slot.addLink({nullptr, 3}, 0);  // before the first
    slot.addLink({nullptr, 4}, 3);  // the count: appended
    slot.addLink({nullptr, 5}, 99); // past the end: appended
    std::vector<uint64_t> order;
    for (const SlotLink& link : slot.links) {
        order.push_back(link.slotIndex);
    }
    EXPECT_EQ(order, (std::vector<uint64_t>{3, 1, 2, 4, 5}));
}

} // namespace
} // namespace vs
