#include <gtest/gtest.h>

#include "cstdmf/tests/scoped_capture.h"
#include "type_test_support.h"

namespace {

using namespace std::string_literals;
using EntityDefTest::repr;
using Logging::testing::ScopedCapture;
using TypeTest::build;

DataSectionPtr section(const std::string& text = {})
{
    DataSectionPtr result(new XMLSection(std::string("value")));
    result->setString(text);
    return result;
}

std::string fromSection(const OV::DataType& type, DataSectionPtr from)
{
    OV::ScriptDataSink sink;
    return type.createFromSection(from, sink) ? repr(sink.result()) : "failed";
}

TEST(DataTypeSections, ADefaultSectionHoldsTheDefault)
{
    const std::pair<const char*, const char*> cases[] = {
        {"UINT8", "5"}, {"INT64", "-5"}, {"STRING", "abc"}, {"UNICODE_STRING", "\xC3\xA9"}, {"FLOAT32", "1.5000"},
    };
    for (const auto& [name, text] : cases) {
        const DataSectionPtr defaults = build(name, text)->defaultSection();
        ASSERT_TRUE(defaults) << name;
        EXPECT_EQ(defaults->sectionName(), "Default");
        EXPECT_EQ(defaults->asString(), text) << name;
    }
    EXPECT_EQ(build("UINT8", "300")->defaultSection()->asString(), "44");
}

TEST(DataTypeSections, DefaultsAreTakenAsWritten)
{
    const std::tuple<const char*, const char*, std::string> cases[] = {
        {"BLOB", "abc", "'abc'"},
        {"UINT8", "300", "44"},
        {"INT8", "200", "-56"},
        {"VECTOR3", "1 2 3", "(1, 2, 3)"},
        {"UNICODE_STRING", "\xC3\xA9", "u'\\xe9'"},
        {"STRING", nullptr, "''"},
        {"UINT32", nullptr, "0"},
    };
    for (const auto& [name, text, expected] : cases) {
        OV::ScriptDataSink sink;
        ASSERT_TRUE(build(name, text)->getDefaultValue(sink)) << name;
        EXPECT_EQ(repr(sink.result()), expected) << name;
    }
}

TEST(DataTypeSections, ValuesComeFromSectionText)
{
    EXPECT_EQ(fromSection(*build("UINT8"), section("300")), "44");
    EXPECT_EQ(fromSection(*build("UNICODE_STRING"), section("a\xFF")), "u'a\\ufffd'") << "not UTF-8 is no error";
    EXPECT_EQ(fromSection(*build("BLOB"), section("YWJj")), "'abc'") << "Base64";
    EXPECT_EQ(fromSection(*build("VECTOR2"), section("1 -2")), "(1, -2)");
}

TEST(DataTypeSections, StreamAndSectionFormsConvertBothWays)
{
    const std::pair<const char*, std::string> cases[] = {
        {"UINT16", "\x34\x12"},
        {"INT8", "\xFE"},
        {"UINT64", "\x01\x02\x03\x04\x05\x06\x07\x08"},
        {"FLOAT32", "\x00\x00\xC0\x3F"s},
        {"FLOAT64", "\x00\x00\x00\x00\x00\x00\x00\xC0"s},
        {"STRING",
         "\x03"
         "abc"},
        {"BLOB", "\x02\x00\xFF"s},
        {"UNICODE_STRING", "\x02\xC3\xA9"},
        {"VECTOR2", "\x00\x00\x80\x3F\x00\x00\x00\xC0"s},
        {"PYTHON",
         "\x03"
         "abc"},
    };
    for (const auto& [name, bytes] : cases) {
        const OV::DataTypePtr type = build(name);
        MemoryOStream in;
        in.addBlob(bytes.data(), int32_t(bytes.size()));
        const DataSectionPtr between = section();
        ASSERT_TRUE(type->fromStreamToSection(in, between, false)) << name;
        MemoryOStream out;
        ASSERT_TRUE(type->fromSectionToStream(between, out, false)) << name;
        EXPECT_EQ(TypeTest::bytesOf(out), bytes) << name << " via " << between->asString();
    }
}

TEST(DataTypeSections, WithoutASectionNothingIsWrittenOrRead)
{
    ScopedCapture quiet;
    for (const char* name : {"UINT8", "INT64", "FLOAT32", "STRING", "BLOB", "UNICODE_STRING", "VECTOR3", "PYTHON"}) {
        const OV::DataTypePtr type = build(name);
        MemoryOStream stream;
        EXPECT_FALSE(type->fromSectionToStream(nullptr, stream, false)) << name;
        EXPECT_EQ(stream.size(), 0) << name;
        stream.addBlob("\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01", 12);
        EXPECT_FALSE(type->fromStreamToSection(stream, nullptr, false)) << name;
    }
}

TEST(DataTypeSections, AShortStreamLeavesTheSectionUntouched)
{
    for (const char* name : {"UINT32", "FLOAT64", "STRING", "BLOB", "VECTOR4"}) {
        MemoryOStream stream;
        stream.addBlob("\x05\x01", 2);
        const DataSectionPtr target = section("kept");
        EXPECT_FALSE(build(name)->fromStreamToSection(stream, target, false)) << name;
        EXPECT_EQ(target->asString(), "kept") << name;
    }
}

TEST(DataTypeSections, ScriptValuesGoIntoSections)
{
    const std::tuple<const char*, const char*, std::string> cases[] = {
        {"UINT8", "200", "200"},
        {"INT64", "-5", "-5"},
        {"STRING", "'abc'", "abc"},
        {"BLOB", "'abc'", "YWJj"},
        {"UNICODE_STRING", "u'\\xe9'", "\xC3\xA9"},
    };
    for (const auto& [name, expression, text] : cases) {
        OV::ScriptDataSource source(EntityDefTest::value(expression));
        const DataSectionPtr target = section();
        ASSERT_TRUE(build(name)->addToSection(source, target)) << name;
        EXPECT_EQ(target->asString(), text) << name;
    }
    ScopedCapture quiet;
    OV::ScriptDataSource wrong(EntityDefTest::value("'x'"));
    EXPECT_FALSE(build("FLOAT32")->addToSection(wrong, section()));
    EXPECT_EQ(EntityDefTest::eval("1"), "1") << "the float types leave no error pending";
}

TEST(DataTypeHasChanged, ComparesValuesOfImmutableTypesOnly)
{
    const OV::DataTypePtr number = build("INT32");
    const OV::DataTypePtr python = build("PYTHON");
    using EntityDefTest::value;
    EXPECT_TRUE(number->hasChanged(ScriptObject(), value("1")));
    EXPECT_FALSE(number->hasChanged(value("1"), value("1")));
    EXPECT_TRUE(number->hasChanged(value("1"), value("2")));
    EXPECT_FALSE(build("STRING")->hasChanged(value("'a'"), value("'a'")));
    EXPECT_TRUE(python->hasChanged(value("1"), value("1"))) << "mutable values count as changed";

    ScopedCapture capture;
    EXPECT_TRUE(number->hasChanged(value("type('C', (), {'__cmp__': lambda s, o: 1 / 0})()"), value("1")));
    EXPECT_EQ(capture.matching("DataType::hasChanged\n").size(), 1u);
    EXPECT_FALSE(capture.matching("ZeroDivisionError").empty());
}

} // namespace
