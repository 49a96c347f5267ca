#include "entitydef/script_data_source.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "script_harness.h"

namespace {

using EntityDefTest::value;
using Logging::testing::ScopedCapture;

TEST(ScriptDataSource, ConvertsLeavesWithTheSharedConverters)
{
    {
        OV::ScriptDataSource source(value("u'\\xe9'"));
        std::string text;
        ASSERT_TRUE(source.read(text));
        EXPECT_EQ(text, "\xC3\xA9");
    }
    {
        OV::ScriptDataSource source(value("[1, 2, 3]"));
        Vector3 vector;
        ASSERT_TRUE(source.read(vector));
        EXPECT_EQ(vector, Vector3(1, 2, 3));
    }
    {
        OV::ScriptDataSource source(value("3000000000"));
        uint32_t number = 0;
        ASSERT_TRUE(source.read(number));
        EXPECT_EQ(number, 3000000000u);
    }
    {
        OV::ScriptDataSource source(value("65535"));
        uint16_t number = 0;
        ASSERT_TRUE(source.read(number));
        EXPECT_EQ(number, 65535);
    }
}

TEST(ScriptDataSource, AFailedConversionPrintsItsErrorAndLeavesNonePending)
{
    const struct {
        const char* expression;
        const char* message;
        bool (*read)(OV::ScriptDataSource&);
    } cases[] = {
        {"4294967296L", "TypeError:  must be set to a float",
         [](OV::ScriptDataSource& s) {
             float v;
             return s.read(v);
         }},
        {"[1.5, 2.5]", "Vector3 or a tuple of 3 floats",
         [](OV::ScriptDataSource& s) {
             Vector3 v;
             return s.read(v);
         }},
        {"65536", "Integer is out of range",
         [](OV::ScriptDataSource& s) {
             uint16_t v;
             return s.read(v);
         }},
        {"None", "must be set to a string",
         [](OV::ScriptDataSource& s) {
             std::string v;
             return s.read(v);
         }},
    };
    for (const auto& test : cases) {
        ScopedCapture capture;
        OV::ScriptDataSource source(value(test.expression));
        EXPECT_FALSE(test.read(source)) << test.expression;
        EXPECT_FALSE(capture.matching(test.message).empty()) << test.expression;
        EXPECT_EQ(EntityDefTest::eval("1"), "1") << "no error left pending";
    }
}

TEST(ScriptDataSource, WalksSequencesAndMappings)
{
    OV::ScriptDataSource source(value("[{'a': 1}, None]"));
    size_t count = 0;
    ASSERT_TRUE(source.beginSequence(count));
    EXPECT_EQ(count, 2u);
    ASSERT_TRUE(source.enterItem(0));
    ASSERT_TRUE(source.beginDictionary(nullptr));
    ASSERT_TRUE(source.enterField("a"));
    int8_t a = 0;
    ASSERT_TRUE(source.read(a));
    EXPECT_EQ(a, 1);
    ASSERT_TRUE(source.leaveField());
    ASSERT_TRUE(source.leaveItem());
    ASSERT_TRUE(source.enterItem(1));
    bool isNone = false;
    ASSERT_TRUE(source.readNone(isNone));
    EXPECT_TRUE(isNone);
    ASSERT_TRUE(source.leaveItem());
}

TEST(ScriptDataSource, RefusesWhatDoesNotFitItsState)
{
    const struct {
        const char* expression;
        const char* message;
        bool (*call)(OV::ScriptDataSource&);
    } cases[] = {
        {"[1]", "ScriptDataSource::read: Tried to read a value when already reading a collection.\n",
         [](OV::ScriptDataSource& s) {
             size_t n;
             int32_t v;
             return s.beginSequence(n) && s.read(v);
         }},
        {"{0: 1}", "ScriptDataSource::beginSequence: Tried to read a count from a non-sequence.\n",
         [](OV::ScriptDataSource& s) {
             size_t n;
             return s.beginSequence(n);
         }},
        {"[1]", "ScriptDataSource::beginDictionary: Tried to read a non-mapping.\n",
         [](OV::ScriptDataSource& s) { return s.beginDictionary(nullptr); }},
        {"[1]", "ScriptDataSource::enterItem: Tried to enter an item of a non-sequence.\n",
         [](OV::ScriptDataSource& s) { return s.enterItem(0); }},
        {"[1]", "ScriptDataSource::leaveItem: Tried to leave an item of a non-sequence.\n",
         [](OV::ScriptDataSource& s) { return s.leaveItem(); }},
        {"{}", "ScriptDataSource::enterField: Tried to enter a field when not reading a map.\n",
         [](OV::ScriptDataSource& s) { return s.enterField("a"); }},
    };
    for (const auto& test : cases) {
        ScopedCapture capture;
        OV::ScriptDataSource source(value(test.expression));
        EXPECT_FALSE(test.call(source)) << test.message;
        EXPECT_EQ(capture.matching(test.message).size(), 1u) << test.message;
    }
}

TEST(ScriptDataSource, AnEmptyRootIsReportedNotRead)
{
    ScopedCapture capture;
    OV::ScriptDataSource source{ScriptObject()};
    bool isNone = false;
    EXPECT_FALSE(source.readNone(isNone));
    int32_t number = 0;
    EXPECT_FALSE(source.read(number));
    EXPECT_EQ(capture.matching("ScriptDataSource::readNone: Tried to get value from unset object\n").size(), 1u);
    EXPECT_EQ(capture.matching("getFromObject<>: Tried to get value from unset object\n").size(), 1u);
}

TEST(ScriptDataSource, AMissingFieldPrintsTheKeyErrorAndTheSourceStaysUsable)
{
    ScopedCapture capture;
    OV::ScriptDataSource source(value("{'b': 2}"));
    ASSERT_TRUE(source.beginDictionary(nullptr));
    EXPECT_FALSE(source.enterField("a"));
    EXPECT_FALSE(capture.matching("KeyError").empty());
    ASSERT_TRUE(source.enterField("b"));
    int32_t b = 0;
    ASSERT_TRUE(source.read(b));
    EXPECT_EQ(b, 2);
}

} // namespace
