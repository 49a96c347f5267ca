#include "entitydef/data_description.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "entitydef/md5_calculator.h"
#include "resmgr/binary_block.h"
#include "type_test_support.h"

namespace {

using EntityDefTest::eval;
using EntityDefTest::repr;
using Logging::testing::ScopedCapture;

DataSectionPtr property(const std::string& keys)
{
    const std::string xml = "<hp>" + keys + "</hp>";
    return XMLSection::createFromBinary("hp", new BinaryBlock(xml.data(), xml.size()));
}

struct Parsed {
    bool ok;
    OV::DataDescription description;
};

Parsed parse(const std::string& keys, int32_t options = 0, int* counter = nullptr)
{
    Parsed parsed{false, {}};
    parsed.ok = parsed.description.parse(property(keys), "Ship", counter, options);
    return parsed;
}

TEST(DataDescription, FlagsNameOneCombinationExactly)
{
    OV::DataType::buildDataType(TypeTest::typeSection("INT8")); // the aliases load outside the captures
    const std::tuple<const char*, bool, int32_t> cases[] = {
        {"<Type> INT8 </Type><Flags> ALL_CLIENTS </Flags>", true, 0x107},
        {"<Type> INT8 </Type><Flags> ALL_CLIENTS </Flags><ExposedForReplay> false </ExposedForReplay>", true, 0x07},
        {"<Type> INT8 </Type><Flags> OWN_CLIENT </Flags>", true, 0x04},
        {"<Type> INT8 </Type><Flags> OWN_CLIENT </Flags><ExposedForReplay> true </ExposedForReplay>", true, 0x104},
        {"<Type> INT8 </Type><Flags> CELL_PUBLIC </Flags><ExposedForReplay> true </ExposedForReplay>", true, 0x01},
        {"<Type> INT8 </Type><Flags> BASE_AND_CLIENT </Flags><Persistent> true </Persistent>", true, 0x2C},
        {"<Type> INT8 </Type>", false, 0},
        {"<Type> INT8 </Type><Flags> all_clients </Flags>", false, 0},
    };
    for (const auto& [keys, ok, flags] : cases) {
        ScopedCapture capture;
        const Parsed parsed = parse(keys);
        EXPECT_EQ(parsed.ok, ok) << keys;
        if (ok) {
            EXPECT_EQ(parsed.description.dataFlags(), flags) << keys;
        } else {
            EXPECT_EQ(capture.records().size(), 1u) << keys;
        }
    }
    ScopedCapture capture;
    EXPECT_FALSE(parse("<Type> INT8 </Type>").ok);
    EXPECT_EQ(capture.matching("DataDescription::parse: Invalid Flags section '' for hp\n").size(), 1u);
    EXPECT_FALSE(parse("<Type> NOPE </Type><Flags> BASE </Flags>").ok);
    EXPECT_EQ(capture.matching("DataDescription::parse: Unable to find data type 'NOPE' for Ship.hp\n").size(), 1u);
}

TEST(DataDescription, IdentifiersAreIndexedAndMustBePersistent)
{
    ScopedCapture capture;
    EXPECT_FALSE(parse("<Type> INT8 </Type><Flags> BASE </Flags><Identifier> true </Identifier>").ok);
    EXPECT_EQ(capture.matching("DataDescription::parse: hp must be persistent to be indexed\n").size(), 1u);
    const Parsed unique = parse(
        "<Type> INT8 </Type><Flags> BASE </Flags><Identifier> true </Identifier>"
        "<Persistent> true </Persistent>");
    ASSERT_TRUE(unique.ok);
    EXPECT_EQ(unique.description.indexType(), 1);
    EXPECT_TRUE(unique.description.isIdentifier());
    const Parsed none = parse(
        "<Type> INT8 </Type><Flags> BASE </Flags><Identifier> true </Identifier>"
        "<Indexed> false </Indexed>");
    ASSERT_TRUE(none.ok);
    EXPECT_EQ(none.description.indexType(), 0);
}

TEST(DataDescription, MemberKeysSetTheDeliveryOptions)
{
    const std::pair<const char*, bool> headers[] = {
        {"<VariableLengthHeaderSize> 4 </VariableLengthHeaderSize>", true},
        {"<VariableLengthHeaderSize> 5 </VariableLengthHeaderSize>", false},
        {"<VariableLengthHeaderSize> 0 </VariableLengthHeaderSize>", false},
        {"<VariableLengthHeaderSize> 2 <WarnLevel> loud </WarnLevel></VariableLengthHeaderSize>", false},
    };
    for (const auto& [keys, ok] : headers) {
        ScopedCapture quiet;
        EXPECT_EQ(parse(std::string("<Type> STRING </Type><Flags> OWN_CLIENT </Flags>") + keys).ok, ok) << keys;
    }
    ScopedCapture capture;
    EXPECT_FALSE(parse("<Type> STRING </Type><Flags> BASE </Flags><VariableLengthHeaderSize> 2 "
                       "</VariableLengthHeaderSize>")
                     .ok);
    EXPECT_EQ(capture
                  .matching("MemberDescription::parse: Ship.hp: VariableLengthHeaderSize is valid only on client "
                            "methods and properties\n")
                  .size(),
              1u);

    int counter = 3;
    const Parsed own = parse(
        "<Type> INT8 </Type><Flags> OWN_CLIENT </Flags><SendLatestOnly> true </SendLatestOnly>"
        "<IsReliable> false </IsReliable>",
        0, &counter);
    ASSERT_TRUE(own.ok);
    EXPECT_TRUE(own.description.hasDeliveryOptions());
    EXPECT_EQ(own.description.latestEventIndex(), -1);
    EXPECT_EQ(capture.matching("DataDescription::parse: Ship.hp is unreliable but does not have SendLatestOnly set.\n")
                  .size(),
              1u);
    const Parsed others = parse(
        "<Type> INT8 </Type><Flags> ALL_CLIENTS </Flags><SendLatestOnly> true "
        "</SendLatestOnly>",
        0, &counter);
    EXPECT_EQ(others.description.latestEventIndex(), 3);
    EXPECT_EQ(counter, 4);
}

TEST(DataDescription, SpacePropertiesAndTags)
{
    const Parsed exposed = parse("<Type> INT8 </Type><Exposed/>", OV::DataDescription::kNoFlags);
    ASSERT_TRUE(exposed.ok);
    EXPECT_EQ(exposed.description.dataFlags(), 0x04);
    EXPECT_TRUE(exposed.description.isClientServerData());
    EXPECT_EQ(parse("<Type> INT8 </Type>", OV::DataDescription::kNoFlags).description.dataFlags(), 0);
    EXPECT_EQ(parse("<Type> INT8 </Type><Flags> BASE </Flags><Exposed/>", OV::DataDescription::kIgnoreExposed)
                  .description.dataFlags(),
              0x08);

    const Parsed tagged = parse("<Type> INT8 </Type><Flags> BASE </Flags><tags> a\tb a </tags>");
    EXPECT_EQ(tagged.description.tags(), (std::set<std::string>{"a", "b"}));
}

TEST(DataDescription, StreamSizeAndDigestOfAVariableClientProperty)
{
    const Parsed wide = parse(
        "<Type> STRING </Type><Flags> OWN_CLIENT </Flags><VariableLengthHeaderSize> 2 "
        "</VariableLengthHeaderSize>");
    ASSERT_TRUE(wide.ok);
    EXPECT_EQ(wide.description.streamSize(), -2);
    OV::MD5Calculator md5;
    wide.description.addToMD5(md5);
    OV::MD5State expected;
    expected.append("\x02\0\0\0hp\x04\0\0\0\0String\0", 18);
    EXPECT_EQ(md5.md5().finish(), expected.finish());

    const Parsed narrow = parse("<Type> INT32 </Type><Flags> OWN_CLIENT </Flags>");
    EXPECT_EQ(narrow.description.streamSize(), 4);
    OV::MD5Calculator worked;
    narrow.description.addToMD5(worked);
    OV::MD5State workedExpected;
    workedExpected.append("hp\x04\0\0\0\0Int\0\x04\0\0\0", 15);
    EXPECT_EQ(worked.md5().finish(), workedExpected.finish());
}

TEST(DataDescription, InitialValuesAreSharedOnlyForImmutableTypes)
{
    const Parsed number = parse("<Type> INT8 </Type><Flags> BASE </Flags><Default> 5 </Default>");
    EXPECT_EQ(repr(number.description.initialValue()), "5");
    EXPECT_EQ(number.description.initialValue().get(), number.description.initialValue().get());
    const Parsed list = parse(
        "<Type> ARRAY <of> INT8 </of></Type><Flags> BASE </Flags><Default><item> 1 </item>"
        "</Default>");
    ASSERT_TRUE(list.ok);
    EXPECT_EQ(repr(list.description.initialValue()), "[1]");
    EXPECT_NE(list.description.initialValue().get(), list.description.initialValue().get());
    EXPECT_EQ(repr(parse("<Type> STRING </Type><Flags> BASE </Flags>").description.initialValue()), "''");
}

TEST(DataDescription, ASetterMissingForNestedChangesFallsBackAndIsNotAskedAgain)
{
    Parsed parsed = parse("<Type> INT8 </Type><Flags> OWN_CLIENT </Flags>");
    ScriptObject holder = EntityDefTest::value("__import__('Crew').Holder()");
    parsed.description.callSetterCallback(holder, EntityDefTest::value("3"), EntityDefTest::value("(0,)"), false);
    EXPECT_FALSE(parsed.description.hasNestedSetter());
    EXPECT_TRUE(parsed.description.hasSliceSetter());
    parsed.description.callSetterCallback(holder, EntityDefTest::value("4"), ScriptObject(), false);
    EXPECT_EQ(eval("__import__('Crew').Holder.changes"), "[3, 4]");

    ScriptObject mapping = EntityDefTest::value("{}");
    EXPECT_TRUE(parsed.description.insertItem(mapping, EntityDefTest::value("7")));
    EXPECT_EQ(repr(mapping), "{'hp': 7}");
}

} // namespace
