#include "json_io/json_reader.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cstdmf/log.h"
#include "cstdmf/tests/capture_sink.h"

namespace {

class JsonReaderTest : public ::testing::Test {
protected:
    void SetUp() override { Logging::appLogger().addSink(sink_, Logging::Level::Trace, "%v"); }
    void TearDown() override { Logging::appLogger().removeSink(sink_); }

    // Every record's text, in order.
    std::string logged() { return sink_->lines(); }

    // Parses text and runs body on its root; false when the text is refused.
    template <typename Body>
    bool withRoot(std::string_view text, Body body)
    {
        return json_io::readFrom(text, [&](const json_io::ObjectReader& root) {
            body(root);
            return true;
        });
    }

    std::shared_ptr<Logging::testing::CaptureSink> sink_ = std::make_shared<Logging::testing::CaptureSink>();
};

TEST_F(JsonReaderTest, ParseErrorsNameTheRapidJsonTextLineAndColumn)
{
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", "json parsing failed: \"The document is empty.\" at (line: 1, col: 1)\n"},
        {"\xEF\xBB\xBF{\n  x}", "json parsing failed: \"Missing a name for object member.\" at (line: 2, col: 3)\n"},
        {"{\"a\": 1 \"b\": 2}",
         "json parsing failed: \"Missing a comma or '}' after an object member.\" at (line: 1, col: 9)\n"},
        {"{\"a\": [1,]}", "json parsing failed: \"Invalid value.\" at (line: 1, col: 10)\n"},
        {"{\"a\": NaN}", "json parsing failed: \"Invalid value.\" at (line: 1, col: 7)\n"},
        {"{} // c",
         "json parsing failed: \"The document root must not be followed by other values.\" at (line: 1, col: 4)\n"},
    };
    for (const auto& c : cases) {
        sink_ = std::make_shared<Logging::testing::CaptureSink>();
        Logging::appLogger().addSink(sink_, Logging::Level::Trace, "%v");
        bool called = false;
        EXPECT_FALSE(json_io::readFrom(c.text, [&](const json_io::ObjectReader&) { return called = true; }));
        EXPECT_FALSE(called);
        EXPECT_EQ(logged(), c.expected) << c.text;
        const auto records = sink_->records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, Logging::Level::Error);
        EXPECT_EQ(records[0].category, "json_io");
        Logging::appLogger().removeSink(sink_);
    }
}

TEST_F(JsonReaderTest, RootMustBeAnObject)
{
    bool called = false;
    EXPECT_FALSE(json_io::readFrom("[1, 2]", [&](const json_io::ObjectReader&) { return called = true; }));
    EXPECT_FALSE(called);
    EXPECT_EQ(logged(), "json parsing failed: json root must be an object\n");
}

TEST_F(JsonReaderTest, ReturnsTheCallbackResultAndNeedsNoTerminator)
{
    const std::string text = "{\"a\": 1}garbage";
    EXPECT_FALSE(json_io::readFrom(std::string_view(text).substr(0, 8),
                                   [](const json_io::ObjectReader& root) { return !root.hasMember("a"); }));
    EXPECT_TRUE(json_io::readFrom(std::string_view(text).substr(0, 8),
                                  [](const json_io::ObjectReader& root) { return root.path() == "<Root>"; }));
    EXPECT_EQ(logged(), "");
}

TEST_F(JsonReaderTest, DeepNestingIsRefusedOrReadWithoutExhaustingTheStack)
{
    const std::string deep = "{\"a\":" + std::string(200000, '[') + std::string(200000, ']') + "}";
    EXPECT_TRUE(withRoot(deep, [](const json_io::ObjectReader& root) { EXPECT_TRUE(root.array("a").isValid()); }));
}

TEST_F(JsonReaderTest, IntegerReads)
{
    const struct {
        const char* literal;
        bool ok;
        int32_t value;
        const char* error;
    } cases[] = {
        {"2147483647", true, 2147483647, ""},
        {"-2147483648", true, -2147483647 - 1, ""},
        {"2147483648", false, 0, "json reading failed: value is too big for type int at <Root>/'a'\n"},
        {"-2147483649", false, 0, "json reading failed: value is too small for type int at <Root>/'a'\n"},
        {"1.0", false, 0, "json reading failed: wrong type, expected integer, got double, at <Root>/'a'\n"},
        {"1e2", false, 0, "json reading failed: wrong type, expected integer, got double, at <Root>/'a'\n"},
        {"18446744073709551615", false, 0, "json reading failed: value is too big for type int64_t at <Root>/'a'\n"},
        {"\"5\"", false, 0, "json reading failed: wrong type, expected number, got string, at <Root>/'a'\n"},
        {"null", false, 0, "json reading failed: wrong type, expected number, got null, at <Root>/'a'\n"},
    };
    for (const auto& c : cases) {
        sink_ = std::make_shared<Logging::testing::CaptureSink>();
        Logging::appLogger().addSink(sink_, Logging::Level::Trace, "%v");
        const std::string text = std::string("{\"a\": ") + c.literal + "}";
        withRoot(text, [&](const json_io::ObjectReader& root) {
            int32_t out = 0;
            EXPECT_EQ(root.read("a", out), c.ok) << c.literal;
            if (c.ok) {
                EXPECT_EQ(out, c.value);
            }
        });
        EXPECT_EQ(logged(), c.error) << c.literal;
        Logging::appLogger().removeSink(sink_);
    }
}

TEST_F(JsonReaderTest, Int64AndUnsignedForms)
{
    withRoot("{\"big\": 9223372036854775807, \"above\": 9223372036854775808}", [](const json_io::ObjectReader& root) {
        int64_t out = 0;
        EXPECT_TRUE(root.read("big", out));
        EXPECT_EQ(out, INT64_MAX);
        EXPECT_FALSE(root.read("above", out));
    });
    EXPECT_EQ(logged(), "json reading failed: value is too big for type int64_t at <Root>/'above'\n");
}

TEST_F(JsonReaderTest, FloatAndStringReads)
{
    withRoot(R"({"i": 3, "n": -7, "f": 0.25, "s": "a\u0000b", "t": true})", [](const json_io::ObjectReader& root) {
        float f = 0;
        EXPECT_TRUE(root.read("i", f));
        EXPECT_EQ(f, 3.f);
        EXPECT_TRUE(root.read("n", f));
        EXPECT_EQ(f, -7.f);
        EXPECT_TRUE(root.read("f", f));
        EXPECT_EQ(f, 0.25f);
        std::string s;
        EXPECT_TRUE(root.read("s", s));
        EXPECT_EQ(s, std::string("a\0b", 3));
        EXPECT_FALSE(root.read("t", s));
        EXPECT_FALSE(root.read("s", f));
    });
    EXPECT_EQ(logged(),
              "json reading failed: wrong type, expected string, got bool, at <Root>/'t'\n"
              "json reading failed: wrong type, expected number, got string, at <Root>/'s'\n");
}

TEST_F(JsonReaderTest, MissingKeysAndInvalidReadersReportOnce)
{
    withRoot(R"({"a": 1, "t": true})", [](const json_io::ObjectReader& root) {
        const json_io::Reader missing = root.member("b");
        EXPECT_FALSE(missing.isValid());
        int32_t out = 0;
        EXPECT_FALSE(missing.readInt(out));
        EXPECT_FALSE(missing.asObject().isValid());
        EXPECT_FALSE(root.object("b").member("c").readInt(out));
        EXPECT_FALSE(root.hasMember("b"));
        EXPECT_FALSE(root.object("t").isValid());
        EXPECT_FALSE(root.object("t").hasMember("x"));
    });
    EXPECT_EQ(logged(),
              "json reading failed: key 'b' not found in <Root>\n"
              "json reading failed: key 'b' not found in <Root>\n"
              "json reading failed: wrong type, expected object, got bool, at <Root>/'t'\n"
              "json reading failed: wrong type, expected object, got bool, at <Root>/'t'\n");
}

TEST_F(JsonReaderTest, ArraysAndPaths)
{
    withRoot(R"({"tex": {"list": [10, 20, [1, "x"]]}})", [](const json_io::ObjectReader& root) {
        const json_io::ArrayReader list = root.object("tex").array("list");
        ASSERT_TRUE(list.isValid());
        EXPECT_EQ(list.size(), 3u);
        int32_t out = 0;
        EXPECT_TRUE(list.read(1, out));
        EXPECT_EQ(out, 20);
        EXPECT_FALSE(list.element(3).isValid());
        EXPECT_EQ(list.element(2).asArray().element(1).path(), "<Root>/'tex'/'list'/2/1");
        std::string s;
        EXPECT_FALSE(list.element(2).asArray().read(0, s));
    });
    EXPECT_EQ(logged(),
              "json reading failed: index 3 not found in <Root>/'tex'/'list' (array of size 3)\n"
              "json reading failed: wrong type, expected string, got number, at <Root>/'tex'/'list'/2/0\n");
}

TEST_F(JsonReaderTest, DuplicateKeysAndIteration)
{
    withRoot(R"({"k": 1, "o": {}, "k": 2})", [](const json_io::ObjectReader& root) {
        int32_t out = 0;
        EXPECT_TRUE(root.read("k", out));
        EXPECT_EQ(out, 1);
        std::vector<std::pair<std::string, std::string>> seen;
        for (const auto& entry : root)
            seen.emplace_back(std::string(entry.key), entry.value.path());
        const std::vector<std::pair<std::string, std::string>> expected{
            {"k", "<Root>/'k'"}, {"o", "<Root>/'o'"}, {"k", "<Root>/'k'"}};
        EXPECT_EQ(seen, expected);
        int count = 0;
        for (const auto& entry : root.object("o"))
            count += entry.key.empty() ? 1 : 2;
        for (const auto& entry : root.object("missing"))
            count += entry.key.empty() ? 1 : 2;
        EXPECT_EQ(count, 0);
    });
}

TEST_F(JsonReaderTest, VectorAndMatrixReads)
{
    withRoot(R"({"v": [1, 2, 3, 4, 5], "short": [1, 2, 3], "bad": [1, "x", 3, null],
                 "m": [[1,0,0,0],[0,1,0,0],[0,0,1,0],[5,6,7,1]], "mshort": [[1,2,3,4]]})",
             [](const json_io::ObjectReader& root) {
                 Vector4 v;
                 EXPECT_TRUE(root.read("v", v));
                 EXPECT_EQ(v, (Vector4{1, 2, 3, 4}));
                 Vector4 s;
                 EXPECT_FALSE(root.read("short", s));
                 EXPECT_EQ(s, (Vector4{1, 2, 3, 0}));
                 Vector4 b;
                 EXPECT_FALSE(root.read("bad", b));
                 EXPECT_EQ(b.z, 3);
                 Matrix m;
                 EXPECT_TRUE(root.read("m", m));
                 EXPECT_EQ(m.row(3), (Vector4{5, 6, 7, 1}));
                 Matrix ms;
                 EXPECT_FALSE(root.read("mshort", ms));
             });
    EXPECT_EQ(logged(),
              "json reading failed: index 3 not found in <Root>/'short' (array of size 3)\n"
              "json reading failed: wrong type, expected number, got string, at <Root>/'bad'/1\n"
              "json reading failed: wrong type, expected number, got null, at <Root>/'bad'/3\n"
              "json reading failed: index 1 not found in <Root>/'mshort' (array of size 1)\n"
              "json reading failed: index 2 not found in <Root>/'mshort' (array of size 1)\n"
              "json reading failed: index 3 not found in <Root>/'mshort' (array of size 1)\n");
}

} // namespace
