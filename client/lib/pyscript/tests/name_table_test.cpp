#include "pyscript/name_table.h"

#include <gtest/gtest.h>

#include "pyscript/enum_names.h"
#include "script_test_support.h"

namespace {

OV::NameTable waveforms()
{
    OV::NameTable table;
    const char* names[] = {"SQUARE", "TRIANGLE", "SINE", "SAWTOOTH"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_NE(table.insert(names[i], i), nullptr);
    }
    return table;
}

TEST(NameTable, FindsExactNamesOnly)
{
    const OV::NameTable table = waveforms();
    ASSERT_NE(table.find("SINE"), nullptr);
    EXPECT_EQ(table.find("SINE")->value, 2);
    EXPECT_EQ(table.find("SAWTOOTH")->value, 3);
    EXPECT_EQ(table.find("TRIANGLE")->value, 1);
    for (const char* absent : {"SIN", "SINES", "sine", "", "S", "T", "TRIANGLEX", "X"}) {
        EXPECT_EQ(table.find(absent), nullptr) << absent;
    }
}

TEST(NameTable, SharesNodesOnlyWhereNamesShareBytes)
{
    const OV::NameTable table = waveforms();
    const int16_t s = table.slot(0, 'S');
    ASSERT_GT(s, 0);
    EXPECT_EQ(table.slot(size_t(s), 'Q'), ~0);
    EXPECT_EQ(table.slot(size_t(s), 'I'), ~2);
    EXPECT_EQ(table.slot(size_t(s), 'A'), ~3);
    EXPECT_EQ(table.slot(0, 'T'), ~1);
    EXPECT_EQ(table.nodeCount(), 2u);
}

TEST(NameTable, APrefixLandsInSlotZero)
{
    OV::NameTable table;
    table.insert("AB", 1);
    table.insert("ABC", 2);
    const int16_t a = table.slot(0, 'A');
    ASSERT_GT(a, 0);
    const int16_t b = table.slot(size_t(a), 'B');
    ASSERT_GT(b, 0);
    EXPECT_EQ(table.slot(size_t(b), 0), ~0);
    EXPECT_EQ(table.slot(size_t(b), 'C'), ~1);
    EXPECT_EQ(table.find("AB")->value, 1);
    EXPECT_EQ(table.find("ABC")->value, 2);
    // The other order builds the same answers.
    OV::NameTable reversed;
    reversed.insert("ABC", 2);
    reversed.insert("AB", 1);
    EXPECT_EQ(reversed.find("AB")->value, 1);
    EXPECT_EQ(reversed.find("ABC")->value, 2);
    EXPECT_EQ(reversed.find("A"), nullptr);
}

TEST(NameTable, InsertingAgainReplacesTheValue)
{
    OV::NameTable table = waveforms();
    table.insert("SINE", 9);
    EXPECT_EQ(table.find("SINE")->value, 9);
    EXPECT_EQ(table.entries().size(), 4u);
}

TEST(NameTable, RefusesNamesBeyondItsNodeLimit)
{
    // Each further name shares a longer prefix with the one before it, so
    // each needs new nodes until the 16-bit slots run out.
    OV::NameTable table;
    std::string name;
    bool refused = false;
    for (int i = 0; i < 400 && !refused; ++i) {
        name.assign(size_t(i) * 100, 'a');
        refused = table.insert(name.c_str(), i) == nullptr;
    }
    EXPECT_TRUE(refused);
    EXPECT_LE(table.nodeCount(), OV::NameTable::kMaxNodes);
    EXPECT_EQ(table.find(std::string(300, 'a').c_str())->value, 3);
}

TEST(EnumNames, ReadsAndWritesNames)
{
    const Script::EnumNames names{"MULTIPLY", "DIVIDE", "ADD", "SUBTRACT", "DOT", "MIN", "MAX"};
    EXPECT_STREQ(names.name(0), "MULTIPLY");
    EXPECT_STREQ(names.name(6), "MAX");
    EXPECT_EQ(names.name(7), nullptr);
    EXPECT_EQ(names.name(-1), nullptr);
    EXPECT_EQ(names.legalValuesMessage("fn"),
              "fn must be set to one of MULTIPLY, DIVIDE, ADD, SUBTRACT, DOT, MIN, or MAX");
    EXPECT_EQ(Script::EnumNames{}.legalValuesMessage("x"), "x must be set to one of <No legal values>");

    int32_t value = 3;
    PyObject* text = PyString_FromString("DOT");
    EXPECT_EQ(names.setData(text, value, "fn"), 0);
    EXPECT_EQ(value, 4);
    Py_DECREF(text);
    PyObject* wrongCase = PyString_FromString("Add");
    EXPECT_EQ(names.setData(wrongCase, value, "fn"), -1);
    EXPECT_EQ(ScriptTest::takeError(),
              "ValueError: fn must be set to one of MULTIPLY, DIVIDE, ADD, SUBTRACT, DOT, MIN, or MAX");
    Py_DECREF(wrongCase);
    PyObject* number = PyInt_FromLong(2);
    EXPECT_EQ(names.setData(number, value, "fn"), -1);
    EXPECT_EQ(ScriptTest::takeError().substr(0, 10), "TypeError:");
    Py_DECREF(number);
    PyObject* withNul = PyString_FromStringAndSize("ADD\0X", 5);
    EXPECT_EQ(names.setData(withNul, value, "fn"), -1);
    EXPECT_EQ(ScriptTest::takeError().substr(0, 11), "ValueError:");
    Py_DECREF(withNul);
    EXPECT_EQ(value, 4);
}

} // namespace
