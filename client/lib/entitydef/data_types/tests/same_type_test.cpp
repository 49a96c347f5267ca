#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "type_test_support.h"

namespace {

using Logging::testing::ScopedCapture;
using TypeTest::build;

struct Case {
    const char* type;
    const char* expression;
    bool accepted;
    // The one message the test logs, or none.
    const char* message = nullptr;
};

TEST(DataTypeIsSameType, AcceptsExactlyTheValuesTheTypeCanHold)
{
    const Case cases[] = {
        {"UINT8", "255", true},
        {"UINT8", "256", false, "IntegerDataType::isSameType: 256 is out of range (truncated = 0).\n"},
        {"UINT8", "-1", false, "IntegerDataType::isSameType: -1 is out of range (truncated = 255).\n"},
        {"UINT8", "3.7", true},
        {"UINT8", "'5'", false},
        {"INT8", "200", false, "IntegerDataType::isSameType: 200 is out of range (truncated = -56).\n"},
        {"INT16", "-32768", true},
        {"UINT16", "65536", false, "IntegerDataType::isSameType: 65536 is out of range (truncated = 0).\n"},
        {"INT32", "2**31", false},
        {"INT32", "-2**31", true},
        {"UINT32", "2**32 - 1", true},
        {"UINT32", "-1", false},
        {"INT64", "2**63 - 1", true},
        {"INT64", "2**63", false},
        {"UINT64", "2**64 - 1", true},
        {"UINT64", "-1", false},
        {"FLOAT32", "2", true},
        {"FLOAT32", "2.5", true},
        {"FLOAT32", "-1L", false},
        {"FLOAT32", "4294967295L", true},
        {"FLOAT32", "None", false},
        {"FLOAT64", "'1'", false},
        {"STRING", "'abc'", true},
        {"STRING", "u'abc'", false},
        {"FILEPATH", "u'abc'", false},
        {"BLOB", "u'abc'", false},
        {"BLOB", "'\\x00'", true},
        {"UNICODE_STRING", "u'abc'", true},
        {"UNICODE_STRING", "'abc'", false},
        {"VECTOR3", "[1.5, 2, 3]", true},
        {"VECTOR3", "__import__('Math').Vector3(1, 2, 3)", true},
        {"VECTOR3", "(1, 2)", false},
        {"VECTOR2", "(1, 2)", true},
        {"VECTOR3", "('a', 'b', 'c')", false},
        {"VECTOR2", "{0: 1, 1: 2}", false},
        {"VECTOR2", "__import__('Math').Vector3(1, 2, 3)", false},
        {"PYTHON", "__import__('cPickle').loads('garbage') if False else 5", false},
        {"MAILBOX", "None", false},
    };
    for (const Case& test : cases) {
        const OV::DataTypePtr type = build(test.type);
        ScopedCapture capture;
        EXPECT_EQ(type->isSameType(EntityDefTest::value(test.expression)), test.accepted)
            << test.type << " " << test.expression;
        const auto records = capture.records();
        if (test.message != nullptr) {
            ASSERT_EQ(records.size(), 1u) << test.type << " " << test.expression;
            EXPECT_EQ(records[0].text, test.message);
            EXPECT_EQ(records[0].level, Logging::Level::Error);
            EXPECT_EQ(records[0].category, "Other");
        } else {
            EXPECT_TRUE(records.empty()) << test.type << " " << test.expression << ": " << records[0].text;
        }
        EXPECT_EQ(EntityDefTest::eval("1"), "1") << "no error left pending after " << test.expression;
    }
}

} // namespace
