#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "entitydef/data_types/python_data_type.h"
#include "type_test_support.h"

namespace {

using namespace std::string_literals;
using EntityDefTest::eval;
using EntityDefTest::repr;
using EntityDefTest::value;
using Logging::testing::ScopedCapture;
using TypeTest::build;

std::string defaultOf(const char* text)
{
    OV::ScriptDataSink sink;
    return build("PYTHON", text)->getDefaultValue(sink) ? repr(sink.result()) : "failed";
}

TEST(PythonDataType, DefaultsAreExpressionsOrBase64Pickles)
{
    EXPECT_EQ(defaultOf("{'a': 1}"), "{'a': 1}");
    EXPECT_EQ(defaultOf("1 + 2"), "3");
    EXPECT_EQ(defaultOf(nullptr), "None");

    // A pickle whose Base64 text ends in '='.
    const std::string base64 = eval("__import__('base64').b64encode(__import__('cPickle').dumps([1, 2, 3], 2))");
    ASSERT_EQ(base64.substr(base64.size() - 2), "='");
    EXPECT_EQ(defaultOf(base64.substr(1, base64.size() - 2).c_str()), "[1, 2, 3]");

    ScopedCapture capture;
    EXPECT_EQ(defaultOf("1 +"), "failed");
    EXPECT_EQ(capture.matching("PythonDataType::createFromSection: Failed to evaluate '1 +'\n").size(), 1u);
    EXPECT_FALSE(capture.matching("SyntaxError").empty());
}

TEST(PythonDataType, AZeroLengthEntryIsNoValue)
{
    ScopedCapture capture;
    EXPECT_FALSE(TypeTest::read(*build("PYTHON"), "\x00"s));
    EXPECT_FALSE(TypeTest::read(*build("PYTHON"),
                                "\x05"
                                "ab"));
    const auto reported =
        capture.matching("PythonStreamElement::fromStreamToSink: Not enough data on stream to read value\n");
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].level, Logging::Level::Error);
}

TEST(PythonDataType, AForeignPickleRunsNothingAndPassesThroughUnchanged)
{
    const std::string pickle = "cos\nsystem\n(S'echo ran > /dev/null'\ntR.";
    const std::string entry = char(pickle.size()) + pickle;
    ScopedCapture quiet;
    const OV::DataTypePtr type = build("PYTHON");
    ScriptObject standIn = TypeTest::read(*type, entry);
    ASSERT_TRUE(standIn);
    EXPECT_EQ(repr(standIn).rfind("FailedUnpickle", 0), 0u);
    EXPECT_TRUE(type->isSameType(standIn));
    EXPECT_EQ(TypeTest::written(*type, standIn), entry);
}

TEST(PythonDataType, OrdinaryValuesAreNotWritten)
{
    ScopedCapture capture;
    const OV::DataTypePtr type = build("PYTHON");
    bool ok = true;
    EXPECT_EQ(TypeTest::written(*type, "{'a': 1}", &ok), "\x00"s) << "an empty entry";
    EXPECT_FALSE(ok);

    OV::ScriptDataSource source(value("5"));
    EXPECT_FALSE(type->addToSection(source, new XMLSection(std::string("v"))));
    EXPECT_EQ(capture.matching("PythonDataType::addToSection: pickle failed for object of type int\n").size(), 1u);
    EXPECT_EQ(type->clientSafetyFlags(), 1);
}

} // namespace
