#include "resmgr/xml_section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "test_support.h"

namespace {

using namespace ResMgrTest;

XMLSectionPtr valued(const std::string& value, const char* name = "x")
{
    XMLSectionPtr section(new XMLSection(std::string(name)));
    section->setString(value);
    return section;
}

struct IntCase {
    const char* text;
    int64_t expected; // kDefault when the default comes back
    bool logs;
};
constexpr int64_t kDefault = -77;

TEST(XMLSectionConversionTest, AsInt)
{
    const IntCase cases[] = {
        {"0", 0, false},
        {"00", kDefault, true},
        {"-0", kDefault, true},
        {"+0", kDefault, true},
        {" 0", kDefault, true},
        {"abc", kDefault, true},
        {"12abc", 12, false},
        {"7 apples", 7, false},
        {"-42", -42, false},
        {"2147483647", 2147483647, false},
        {"-2147483648", -2147483648LL, false},
        {"2147483648", kDefault, true},
        {"3000000000", kDefault, true},
        {"", kDefault, false},
        {"True", kDefault, true},
    };
    for (const auto& c : cases) {
        ScopedCapture capture;
        EXPECT_EQ(valued(c.text)->asInt(kDefault), c.expected) << c.text;
        EXPECT_EQ(capture.records().size(), c.logs ? 1u : 0u) << c.text;
    }
    ScopedCapture capture;
    valued("00")->asInt(1);
    EXPECT_TRUE(loggedOnce(capture, "XMLSection::asInt: Invalid value \"00\" in section \"x\"", Logging::Level::Info));
}

TEST(XMLSectionConversionTest, AsUIntAndAsLong)
{
    const IntCase uintCases[] = {
        {"-1", 4294967295LL, false},
        {"4294967295", 4294967295LL, false},
        {"4294967296", kDefault, true},
        {"-4294967296", kDefault, true},
        {"0", 0, false},
        {"00", kDefault, true},
        {"5x", 5, false},
    };
    for (const auto& c : uintCases) {
        ScopedCapture capture;
        const auto fallback = static_cast<unsigned>(kDefault);
        const unsigned got = valued(c.text)->asUInt(fallback);
        EXPECT_EQ(got, c.expected == kDefault ? fallback : static_cast<unsigned>(c.expected)) << c.text;
        EXPECT_EQ(capture.matching("XMLSection::asUInt: Invalid value").size(), c.logs ? 1u : 0u) << c.text;
    }

    EXPECT_EQ(valued("True")->asLong(5), 1);
    EXPECT_EQ(valued("False")->asLong(5), 0);
    EXPECT_EQ(valued("true")->asLong(5), 5);
    EXPECT_EQ(valued("3000000000")->asLong(5), 5);
    EXPECT_EQ(valued("-12")->asLong(5), -12);
}

TEST(XMLSectionConversionTest, As64BitIntegers)
{
    EXPECT_EQ(valued("  -9223372036854775808")->asInt64(1), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(valued("0x10")->asInt64(1), 0);
    EXPECT_EQ(valued("12abc")->asInt64(1), 12);
    for (const char* bad : {"", "abc", "9223372036854775808", "-"}) {
        ScopedCapture capture;
        EXPECT_EQ(valued(bad)->asInt64(1), 1) << bad;
        EXPECT_EQ(capture.matching("XMLSection::asInt64: Invalid value").size(), 1u) << bad;
    }

    const struct {
        const char* text;
        uint64_t expected;
        const char* logged;
    } cases[] = {
        {"18446744073709551615", UINT64_MAX, nullptr},
        {"18446744073709551616", UINT64_MAX,
         "XMLSection::asUInt64: Value 18446744073709551616 in section \"x\" is out of range"},
        {"12abc", 12, "is out of range"},
        {" 12", 12, "is out of range"},
        {"-1", UINT64_MAX, "is out of range"},
        {"007", 7, nullptr},
        {"+7", 7, nullptr},
        {"", 3, nullptr},
        {"abc", 3, "XMLSection::asUInt64: Invalid value \"abc\" in section \"x\""},
    };
    for (const auto& c : cases) {
        ScopedCapture capture;
        EXPECT_EQ(valued(c.text)->asUInt64(3), c.expected) << c.text;
        if (c.logged != nullptr) {
            EXPECT_TRUE(loggedOnce(capture, c.logged, Logging::Level::Info)) << c.text;
        } else {
            EXPECT_TRUE(capture.records().empty()) << c.text;
        }
    }
}

TEST(XMLSectionConversionTest, AsBool)
{
    for (const char* yes : {"true", "TRUE", "True", "tRuE"})
        EXPECT_TRUE(valued(yes)->asBool(false)) << yes;
    EXPECT_FALSE(valued("False")->asBool(true));
    for (const char* bad : {" true", "yes", "", "1"}) {
        ScopedCapture capture;
        EXPECT_TRUE(valued(bad)->asBool(true)) << bad;
        EXPECT_EQ(capture.matching("XMLSection::asBool: Invalid bool").size(), 1u) << bad;
    }
}

TEST(XMLSectionConversionTest, AsFloatAndDouble)
{
    EXPECT_EQ(valued("1.5e2xyz")->asDouble(0), 150.0);
    EXPECT_EQ(valued(" -2.25")->asFloat(0), -2.25f);
    {
        ScopedCapture capture;
        EXPECT_EQ(valued("")->asDouble(4.5), 4.5);
        EXPECT_TRUE(capture.records().empty());
    }
    ScopedCapture capture;
    EXPECT_EQ(valued("abc")->asFloat(4.5f), 4.5f);
    EXPECT_TRUE(loggedOnce(capture, "XMLSection::asDouble: Cannot convert abc.", Logging::Level::Error));
}

TEST(XMLSectionConversionTest, Vectors)
{
    EXPECT_EQ(valued("1 2")->asVector2({}), Vector2(1, 2));
    EXPECT_EQ(valued("1 2 3 junk")->asVector3({}), Vector3(1, 2, 3));
    EXPECT_EQ(valued("1 2 3 4")->asVector4({}), Vector4(1, 2, 3, 4));
    const Vector2 fallback(9, 9);
    for (const char* bad : {"1 2 ", "1,2", "1", ""}) {
        ScopedCapture capture;
        EXPECT_EQ(valued(bad)->asVector2(fallback), fallback) << bad;
        EXPECT_EQ(capture.matching("XMLSection::asVector2: Bad format").size(), 1u) << bad;
        EXPECT_EQ(capture.records()[0].level, Logging::Level::Error);
    }
    ScopedCapture capture;
    EXPECT_EQ(valued("1 2")->asVector3(Vector3(7, 7, 7)), Vector3(7, 7, 7));
    EXPECT_TRUE(loggedOnce(capture, "XMLSection::asVector3: Bad format '1 2' in section x", Logging::Level::Error));
}

TEST(XMLSectionConversionTest, Matrices)
{
    Matrix fallback;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            fallback.m[r][c] = static_cast<float>(10 * r + c + 1);

    XMLSectionPtr m = valued("");
    m->newSection("row1")->setString("5 6 7 8");
    const Matrix full = m->asMatrix(fallback);
    EXPECT_EQ(full.row(0), fallback.row(0));
    EXPECT_EQ(full.row(1), Vector4(5, 6, 7, 8));
    EXPECT_EQ(full.row(2), fallback.row(2));
    EXPECT_EQ(full.row(3), fallback.row(3));

    const Matrix affine = valued("")->asMatrix34(fallback);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(affine.row(r), Vector4(fallback.m[r][0], fallback.m[r][1], fallback.m[r][2], r == 3 ? 1.f : 0.f));
    }

    EXPECT_EQ(valued("1 2")->asMatrixRow(3, {}), Vector4(1, 2, 0, 1));
    EXPECT_EQ(valued("")->asMatrixRow(2, {}), Vector4(0, 0, 1, 0));
    EXPECT_EQ(valued("1 x 3 4")->asMatrixRow(0, {}), Vector4(1, 0, 0, 0));

    XMLSectionPtr stored = valued("");
    ASSERT_TRUE(stored->setMatrix(fallback));
    EXPECT_EQ(stored->asMatrix(Matrix()), fallback);
    ASSERT_TRUE(stored->setMatrix34(Matrix::identity()));
    EXPECT_EQ(stored->readString("row3"), "0.0000 0.0000 0.0000");
    EXPECT_EQ(stored->asMatrix34(fallback), Matrix::identity());
}

TEST(XMLSectionConversionTest, StringsBlobsAndWideText)
{
    XMLSectionPtr s = valued("caf\xc3\xa9");
    EXPECT_EQ(s->asString("ignored"), "caf\xc3\xa9");
    EXPECT_EQ(s->asWideString(u"ignored"), u"caf\u00e9");
    s->setWideString(u"\u00fcber");
    EXPECT_EQ(s->asString(),
              "\xc3\xbc"
              "ber");
    EXPECT_EQ(valued("")->asWideString(u"x"), u"");

    const std::string bytes("\x00\x01\xff binary", 10);
    ASSERT_TRUE(s->setBlob(bytes));
    EXPECT_EQ(s->asString(), "AAH/IGJpbmFyeQ==");
    EXPECT_EQ(s->asBlob("ignored"), bytes);
    EXPECT_EQ(valued("")->asBlob("ignored"), "");
}

TEST(XMLSectionSetterTest, TextsStored)
{
    const struct {
        std::function<bool(DataSection&)> set;
        const char* text;
    } cases[] = {
        {[](DataSection& s) { return s.setBool(true); }, "true"},
        {[](DataSection& s) { return s.setInt(-5); }, "-5"},
        {[](DataSection& s) { return s.setLong(12); }, "12"},
        {[](DataSection& s) { return s.setUInt(4294967295u); }, "4294967295"},
        {[](DataSection& s) { return s.setInt64(INT64_MIN); }, "-9223372036854775808"},
        {[](DataSection& s) { return s.setUInt64(UINT64_MAX); }, "18446744073709551615"},
        {[](DataSection& s) { return s.setFloat(2.5f); }, "2.5000"},
        {[](DataSection& s) { return s.setFloat(0.00004f); }, "0.0000"},
        {[](DataSection& s) { return s.setFloat(-0.00004f); }, "0.0000"},
        {[](DataSection& s) { return s.setFloat(-1.23456f); }, "-1.2346"},
        {[](DataSection& s) { return s.setDouble(0.1); }, "0.10000000000000001"},
        {[](DataSection& s) { return s.setDouble(-1e-20); }, "-0.00000000000000000"},
        {[](DataSection& s) {
             return s.setVector3({1, 0.5f, -2});
         },
         "1.0000 0.5000 -2.0000"},
        {[](DataSection& s) {
             return s.setVector2({0.00001f, 3});
         },
         "0.0000 3.0000"},
        {[](DataSection& s) {
             return s.setVector4({1, 2, 3, 4});
         },
         "1.0000 2.0000 3.0000 4.0000"},
    };
    for (const auto& c : cases) {
        XMLSectionPtr section = valued("old");
        EXPECT_TRUE(c.set(*section)) << c.text;
        EXPECT_EQ(section->asString(), c.text);
    }
}

// A value is read back as written or not written at all.
TEST(XMLSectionSetterTest, NonFiniteNumbersAreRefused)
{
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    Matrix matrix;
    matrix.m[2][1] = nan;
    const std::function<bool(DataSection&)> refused[] = {
        [&](DataSection& s) { return s.setFloat(nan); },
        [&](DataSection& s) { return s.setFloat(-inf); },
        [&](DataSection& s) {
            return s.setVector2({1, nan});
        },
        [&](DataSection& s) {
            return s.setVector3({inf, 0, 0});
        },
        [&](DataSection& s) {
            return s.setVector4({1, 2, 3, nan});
        },
        [&](DataSection& s) { return s.setMatrix34(matrix); },
        [&](DataSection& s) { return s.setMatrix(matrix); },
    };
    for (size_t i = 0; i < std::size(refused); ++i) {
        SCOPED_TRACE(i);
        XMLSectionPtr section = valued("old");
        EXPECT_FALSE(refused[i](*section));
        EXPECT_EQ(section->asString(), "old");
        EXPECT_EQ(section->countChildren(), 0);
    }
    XMLSectionPtr section = valued("");
    ASSERT_TRUE(section->setFloat(std::numeric_limits<float>::max()));
    EXPECT_EQ(section->asFloat(0), std::numeric_limits<float>::max());
}

TEST(XMLSectionSetterTest, SetStringLeavesTheParsedBufferAlone)
{
    BinaryPtr buffer = block("<a>old</a>");
    XMLSectionPtr root = XMLSection::createFromBinary("", buffer);
    ASSERT_TRUE(root);
    root->setString("new");
    EXPECT_EQ(root->asString(), "new");
    EXPECT_EQ(std::string(buffer->cdata() + 3), "old");
}

TEST(XMLSectionTest, ChildLookupInsertionAndDeletion)
{
    XMLSectionPtr root = valued("", "root");
    DataSectionPtr first = root->newSection("item");
    first->setString("1");
    root->newSection("item")->setString("2");
    root->newSection("other");
    EXPECT_FALSE(root->findChild("Item"));
    EXPECT_EQ(root->findChild("item")->asString(), "1");

    root->insertSection("front", 0);
    root->insertSection("back", 99);
    EXPECT_EQ(root->childSectionName(0), "front");
    EXPECT_EQ(root->childSectionName(root->countChildren() - 1), "back");
    EXPECT_EQ(root->childIndex(first), 1);

    root->delChild(std::string_view("item"));
    EXPECT_EQ(root->findChild("item")->asString(), "2");
    root->delChild(first); // not a child any more: no effect
    EXPECT_EQ(root->countChildren(), 4);
    root->delChildren();
    EXPECT_EQ(root->countChildren(), 0);

    ScopedCapture capture;
    EXPECT_FALSE(root->openChild(-1));
    EXPECT_FALSE(root->openChild(0));
    EXPECT_EQ(capture.matching("XMLSection::openChild: Invalid index -1. Children = 0").size(), 1u);
    EXPECT_EQ(capture.matching("XMLSection::openChild: Invalid index 0. Children = 0").size(), 1u);
}

TEST(XMLSectionTest, AttributeFlagOnlyWithoutChildren)
{
    XMLSectionPtr section = valued("v");
    EXPECT_TRUE(section->setIsAttribute(true));
    EXPECT_TRUE(section->isAttribute());
    section->newSection("child");
    EXPECT_FALSE(section->isAttribute());
    EXPECT_FALSE(section->setIsAttribute(true));
    EXPECT_TRUE(section->setNoXMLEscape(true));
    EXPECT_TRUE(section->noXMLEscape());
    EXPECT_FALSE(section->setBinary(block("x")));
}

TEST(XMLSectionTest, NamesSanitiseAndValidate)
{
    XMLSectionPtr section = valued("");
    EXPECT_EQ(section->sanitise("a b c"), "a..b..c");
    EXPECT_EQ(section->unsanitise("a..b"), "a b");
    EXPECT_EQ(section->unsanitise("..."), " .");

    SuspendXMLTagValidation* guard = new SuspendXMLTagValidation;
    XMLSectionPtr numbered = valued("", "12 ab");
    EXPECT_TRUE(numbered->isValidSectionName());
    delete guard;
    EXPECT_FALSE(numbered->isValidSectionName());
    EXPECT_TRUE(numbered->sanitiseSectionName());
    EXPECT_EQ(numbered->sectionName(), "id.12..ab");
    EXPECT_FALSE(numbered->sanitiseSectionName());

    for (const char* bad : {"3d", "a/b", "a\\b", "a b", "", "\xc3\xa9t\xc3\xa9"}) {
        EXPECT_FALSE(XMLSection::isValidXMLTag(bad)) << bad;
    }
    for (const char* good : {"a", "_x", "a3", "a\xc3\xa9", "a.b"})
        EXPECT_TRUE(XMLSection::isValidXMLTag(good)) << good;
}

TEST(XMLSectionTest, InvalidTagMessageFollowsTheSwitch)
{
    {
        ScopedCapture capture;
        valued("", "3d");
        EXPECT_TRUE(loggedOnce(capture, "3d is not a valid XML tag", Logging::Level::Info));
    }
    ScopedCapture capture;
    {
        SuspendXMLTagValidation quiet;
        valued("", "3d");
        XMLSectionPtr root = parse("<root><4x/></root>");
    }
    EXPECT_TRUE(capture.records().empty());
    EXPECT_TRUE(xmlTagValidation);
}

TEST(XMLSectionTest, SizeIsTheWholeFileAndAtLeast1024)
{
    EXPECT_EQ(valued("x")->sizeInBytes(), 1024u);
    const std::string big = "<a><b>" + std::string(3000, 'v') + "</b></a>";
    XMLSectionPtr root = parse(big);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->sizeInBytes(), big.size());
    EXPECT_EQ(root->findChild("b")->sizeInBytes(), big.size());
}

TEST(XMLSectionTest, SaveWithoutParentFails)
{
    ScopedCapture capture;
    EXPECT_FALSE(valued("")->save());
    EXPECT_TRUE(loggedOnce(capture, "XMLSection: Can't save a section without a parent.", Logging::Level::Error));
}

TEST(XMLSectionTest, AttributeSwitchFromConfiguration)
{
    const struct {
        const char* config;
        bool expected;
    } cases[] = {
        {"<c/>", true},
        {"<c><shouldReadXMLAttributes>false</shouldReadXMLAttributes></c>", false},
        {"<c><shouldWriteXMLAttributes>false</shouldWriteXMLAttributes></c>", false},
        {"<c><shouldReadXMLAttributes>false</shouldReadXMLAttributes>"
         "<shouldWriteXMLAttributes>true</shouldWriteXMLAttributes></c>",
         true},
    };
    for (const auto& c : cases) {
        writeXMLAttributes = true;
        configureXMLAttributeSwitch(parse(c.config));
        EXPECT_EQ(writeXMLAttributes.load(), c.expected) << c.config;
    }
    writeXMLAttributes = true;
}

} // namespace
