#include "entitydef/script_data_sink.h"

#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "script_harness.h"

namespace {

using EntityDefTest::repr;
using Logging::testing::ScopedCapture;

template <class T>
std::string built(T value)
{
    OV::ScriptDataSink sink;
    EXPECT_TRUE(sink.write(value));
    return repr(sink.result());
}

TEST(ScriptDataSink, MakesTheScriptValueOfEachKind)
{
    EXPECT_EQ(built(uint32_t(3000000000u)), "3000000000L");
    EXPECT_EQ(built(uint32_t(5)), "5");
    EXPECT_EQ(built(int64_t(5)), "5L");
    EXPECT_EQ(built(uint64_t(5)), "5L");
    EXPECT_EQ(built(int8_t(-3)), "-3");
    EXPECT_EQ(built(uint16_t(65535)), "65535");
    EXPECT_EQ(built(2.5f), "2.5");
    EXPECT_EQ(built(std::string("ab")), "'ab'");
    EXPECT_EQ(built(std::u16string(u"\u00e9")), "u'\\xe9'");
    EXPECT_EQ(built(Vector2(1, -2)), "(1, -2)");
    EXPECT_EQ(built(UniqueID{1, 2, 3, 0xABCDEF01}), "'00000001.00000002.00000003.ABCDEF01'");
}

TEST(ScriptDataSink, ASecondValueAtOnePositionIsRefusedAndTheFirstStays)
{
    ScopedCapture capture;
    OV::ScriptDataSink sink;
    ASSERT_TRUE(sink.write(int32_t(1)));
    EXPECT_FALSE(sink.write(int32_t(2)));
    EXPECT_EQ(repr(sink.result()), "1");
    EXPECT_EQ(capture.matching("setObject<>: Tried to set value for already-set object\n").size(), 1u);

    EXPECT_TRUE(sink.write(UniqueID{0, 0, 0, 1})) << "an id replaces what is there";
    EXPECT_EQ(repr(sink.result()), "'00000000.00000000.00000000.00000001'");
}

TEST(ScriptDataSink, WriteNoneFalseOnlyConfirmsAnEmptyPosition)
{
    OV::ScriptDataSink sink;
    EXPECT_TRUE(sink.writeNone(false));
    EXPECT_EQ(repr(sink.result()), "<empty>");
    ASSERT_TRUE(sink.writeNone(true));
    EXPECT_FALSE(sink.writeNone(false));
    EXPECT_EQ(repr(sink.result()), "None");
}

TEST(ScriptDataSink, BuildsNestedListsTuplesAndDictionaries)
{
    OV::ScriptDataSink sink;
    ASSERT_TRUE(sink.beginArray(nullptr, 2));
    ASSERT_TRUE(sink.enterItem(1));
    ASSERT_TRUE(sink.beginTuple(nullptr, 1));
    ASSERT_TRUE(sink.enterItem(0));
    ASSERT_TRUE(sink.beginDictionary(nullptr));
    ASSERT_TRUE(sink.enterField("k"));
    ASSERT_TRUE(sink.writeBlob("v"));
    ASSERT_TRUE(sink.leaveField());
    ASSERT_TRUE(sink.leaveItem());
    ASSERT_TRUE(sink.leaveItem());
    ASSERT_TRUE(sink.enterItem(0));
    ASSERT_TRUE(sink.write(int32_t(7)));
    ASSERT_TRUE(sink.leaveItem());
    EXPECT_EQ(repr(sink.result()), "[7, ({'k': 'v'},)]");
}

TEST(ScriptDataSink, AnItemIndexOutsideTheSequenceIsRefused)
{
    ScopedCapture capture;
    OV::ScriptDataSink sink;
    ASSERT_TRUE(sink.beginArray(nullptr, 2));
    EXPECT_FALSE(sink.enterItem(2));
    ASSERT_TRUE(sink.enterItem(1));
    ASSERT_TRUE(sink.write(int32_t(4)));
    ASSERT_TRUE(sink.leaveItem());
    EXPECT_EQ(repr(sink.result()), "[None, 4]") << "places not written hold None";
    EXPECT_EQ(capture.matching("ScriptDataSink::enterItem: Index 2 is outside the sequence of 2 elements.\n").size(),
              1u);
}

TEST(ScriptDataSink, RefusesWhatDoesNotFitItsState)
{
    const struct {
        const char* message;
        bool (*call)(OV::ScriptDataSink&);
    } cases[] = {
        {"ScriptDataSink::write: Tried to write a int32_t when already writing a structure.\n",
         [](OV::ScriptDataSink& s) { return s.beginArray(nullptr, 1) && s.write(int32_t(1)); }},
        {"ScriptDataSink::enterItem: Not currently building a sequence.\n",
         [](OV::ScriptDataSink& s) { return s.enterItem(0); }},
        {"ScriptDataSink::leaveItem: Not currently writing a sequence.\n",
         [](OV::ScriptDataSink& s) { return s.leaveItem(); }},
        {"ScriptDataSink::leaveItem: Didn't write a sequence element.\n",
         [](OV::ScriptDataSink& s) { return s.beginArray(nullptr, 1) && s.enterItem(0) && s.leaveItem(); }},
        {"ScriptDataSink::enterField: Not currently building a class or dictionary.\n",
         [](OV::ScriptDataSink& s) { return s.enterField("a"); }},
        {"ScriptDataSink::leaveField: Didn't write a field value.\n",
         [](OV::ScriptDataSink& s) { return s.beginDictionary(nullptr) && s.enterField("a") && s.leaveField(); }},
        {"ScriptDataSink::writeNone: Tried to write a value when already writing a structure.\n",
         [](OV::ScriptDataSink& s) { return s.beginDictionary(nullptr) && s.writeNone(true); }},
    };
    for (const auto& test : cases) {
        ScopedCapture capture;
        OV::ScriptDataSink sink;
        EXPECT_FALSE(test.call(sink)) << test.message;
        EXPECT_EQ(capture.matching(test.message).size(), 1u) << test.message;
    }
}

} // namespace
