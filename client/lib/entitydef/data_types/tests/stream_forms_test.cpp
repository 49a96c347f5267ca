#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "type_test_support.h"

namespace {

using namespace std::string_literals;
using EntityDefTest::repr;
using Logging::testing::ScopedCapture;
using TypeTest::build;
using TypeTest::read;
using TypeTest::written;

struct Form {
    const char* type;
    std::string expression;
    std::string bytes;
    // The repr of the value read back, when it differs from the expression.
    std::string readBack = {};
};

const Form forms[] = {
    {"UINT8", "255", "\xFF"},
    {"INT8", "-2", "\xFE"},
    {"UINT16", "0x1234", "\x34\x12", "4660"},
    {"INT16", "-2", "\xFE\xFF"},
    {"INT32", "-2", "\xFE\xFF\xFF\xFF"},
    {"UINT32", "3000000000", "\x00\x5E\xD0\xB2"s, "3000000000L"},
    {"INT64", "-2", "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "-2L"},
    {"UINT64", "2**64 - 1", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "18446744073709551615L"},
    {"FLOAT32", "1.5", "\x00\x00\xC0\x3F"s},
    {"FLOAT64", "-2.0", "\x00\x00\x00\x00\x00\x00\x00\xC0"s},
    {"STRING", "''", "\x00"s},
    {"STRING", "'x' * 254", "\xFE" + std::string(254, 'x')},
    {"STRING", "'x' * 255", "\xFF\xFF\x00\x00"s + std::string(255, 'x')},
    {"FILEPATH", "'a/b'",
     "\x03"
     "a/b"},
    {"BLOB", "'\\x00\\xff'", "\x02\x00\xFF"s},
    {"UNICODE_STRING", "u'\\xe9'", "\x02\xC3\xA9"},
    {"UNICODE_STRING", "u'\\xe9' * 128",
     "\xFF\x00\x01\x00"s +
         [] {
             std::string utf8;
             for (int i = 0; i < 128; ++i)
                 utf8 += "\xC3\xA9";
             return utf8;
         }()},
    {"UNICODE_STRING", "u''", "\x00"s},
    {"VECTOR2", "(1, -2)", "\x00\x00\x80\x3F\x00\x00\x00\xC0"s, "(1, -2)"},
    {"VECTOR3", "[1.5, 2, 3]", "\x00\x00\xC0\x3F\x00\x00\x00\x40\x00\x00\x40\x40"s, "(1.5, 2, 3)"},
    {"VECTOR4", "(0, 0, 0, 1)", "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3F"s},
};

TEST(DataTypeStreamForms, ValuesWriteTheirBytesAndReadBack)
{
    for (const Form& form : forms) {
        const OV::DataTypePtr type = build(form.type);
        EXPECT_EQ(written(*type, form.expression), form.bytes) << form.type << " " << form.expression;
        const std::string expected =
            form.readBack.empty() ? repr(EntityDefTest::value(form.expression)) : form.readBack;
        EXPECT_EQ(repr(read(*type, form.bytes)), expected) << form.type << " " << form.expression;
    }
}

TEST(DataTypeStreamForms, EveryTruncatedValueFailsWithItsShortStreamText)
{
    for (const Form& form : forms) {
        const OV::DataTypePtr type = build(form.type);
        const std::string element = form.type == std::string("BLOB")             ? "BlobStreamElement"
                                    : form.type == std::string("UNICODE_STRING") ? "UnicodeStringStreamElement"
                                                                                 : "SimpleStreamElement";
        for (size_t cut = 0; cut < form.bytes.size(); ++cut) {
            ScopedCapture capture;
            EXPECT_FALSE(read(*type, form.bytes.substr(0, cut))) << form.type << " cut at " << cut;
            EXPECT_EQ(capture.matching(element + ": Not enough data on stream to read value\n").size(), 1u)
                << form.type << " cut at " << cut;
        }
    }
}

TEST(DataTypeStreamForms, FixedSizesAreKnownWithoutAWalk)
{
    const std::pair<const char*, int> sizes[] = {{"INT8", 1},           {"UINT16", 2},   {"INT32", 4},   {"UINT32", 4},
                                                 {"INT64", 8},          {"UINT64", 8},   {"FLOAT32", 4}, {"FLOAT64", 8},
                                                 {"VECTOR2", 8},        {"VECTOR4", 16}, {"STRING", -1}, {"PYTHON", -1},
                                                 {"UNICODE_STRING", -1}};
    for (const auto& [name, size] : sizes) {
        EXPECT_EQ(build(name)->fixedStreamSize(), size) << name;
    }
}

TEST(DataTypeStreamForms, AValueTheSourceCannotGiveStillKeepsTheStreamsShape)
{
    ScopedCapture quiet;
    const std::pair<const char*, std::string> cases[] = {
        {"UINT16", "\x00\x00"s},           {"STRING", "\x00"s}, {"BLOB", "\x00"s}, {"UNICODE_STRING", "\x00"s},
        {"VECTOR2", std::string(8, '\0')},
    };
    for (const auto& [name, bytes] : cases) {
        bool ok = true;
        EXPECT_EQ(written(*build(name), "object()", &ok), bytes) << name;
        EXPECT_FALSE(ok) << name;
    }
}

TEST(DataTypeStreamForms, AValueTooLongForTheLengthPrefixIsRefusedNotCut)
{
    ScopedCapture capture;
    bool ok = true;
    EXPECT_EQ(written(*build("STRING"), "'x' * 16777216", &ok), "\x00"s);
    EXPECT_FALSE(ok);
    const auto refused =
        capture.matching("SimpleStreamElement: A value of 16777216 bytes is too long for its length prefix\n");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].level, Logging::Level::Error);
    EXPECT_EQ(written(*build("STRING"), "'x' * 16777215").size(), 16777219u);
}

} // namespace
