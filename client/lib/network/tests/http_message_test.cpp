#include "network/http_message.h"

#include <gtest/gtest.h>

#include <string>

namespace OV::Mercury {
namespace {

template <class Message>
bool parseAll(Message& message, const std::string& text, size_t* consumed = nullptr)
{
    const char* cursor = text.data();
    const bool ok = message.parse(cursor, text.size());
    if (consumed != nullptr)
        *consumed = static_cast<size_t>(cursor - text.data());
    return ok;
}

TEST(HTTPMessage, ParsesStartLineAndHeadersAfterLeadingEmptyLines)
{
    HTTPRequest request;
    const std::string text = "\r\n\r\nGET /chat HTTP/1.1\r\nHost: example\r\nUpgrade: websocket\r\n\r\nrest";
    size_t consumed = 0;
    ASSERT_TRUE(parseAll(request, text, &consumed));
    EXPECT_EQ(consumed, text.size() - 4);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.uri, "/chat");
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_EQ(request.getHeader("HOST"), "example");
    EXPECT_TRUE(request.headerEquals("upgrade", "WebSocket"));
    EXPECT_FALSE(request.headerEquals("upgrade", "websocket2"));
    EXPECT_TRUE(request.headerEquals("absent", ""));
    EXPECT_TRUE(request.headerContains("absent", ""));
    EXPECT_TRUE(request.headerContains("Upgrade", "SOCK"));
    EXPECT_FALSE(request.hasHeader("Origin"));
}

TEST(HTTPMessage, RepeatedFieldsJoinWithACommaUnderTheFirstSpelling)
{
    HTTPResponse response;
    ASSERT_TRUE(parseAll(response, "HTTP/1.1 200 OK\r\nX-Thing: a\r\nx-thing: b\r\n\r\n"));
    ASSERT_EQ(response.headers().size(), 1u);
    EXPECT_EQ(response.headers().begin()->first, "X-Thing");
    EXPECT_EQ(response.getHeader("X-THING"), "a,b");
}

TEST(HTTPMessage, FieldValuesAreTrimmedAndInnerBlanksFolded)
{
    struct Case {
        const char* line;
        const char* value;
    };
    const Case cases[] = {
        {"A:   padded  \t ", "padded"},
        {"A: one \t  two", "one two"},
        {"A: \"quoted \\\" mark\"", "quoted \" mark"},
        {"A: x\"y z\"w", "xy zw"},
        {"A:", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HTTPResponse response;
        ASSERT_TRUE(parseAll(response, std::string("HTTP/1.1 101 Switching Protocols\r\n") + c.line + "\r\n\r\n"));
        EXPECT_EQ(response.getHeader("a"), c.value);
    }
}

TEST(HTTPMessage, MalformedHeadsFail)
{
    const char* cases[] = {
        "\r\n\r\n",
        "",
        "HTTP/1.1 200 OK",
        "HTTP/1.1 200 OK\r\n",
        "HTTP/1.1 200 OK\r\n folded: no\r\n\r\n",
        "HTTP/1.1 200 OK\r\nBad Name: x\r\n\r\n",
        "HTTP/1.1 200 OK\r\nA: \"escaped \\letter\"\r\n\r\n",
        "HTTP/1.1 200 OK\r\nA: \"unterminated\r\n\r\n",
        "HTTP/1.1 200 OK\r\nA: control\x01\r\n\r\n",
        "HTTP/1.1 200 OK\r\nA: high\x80\r\n\r\n",
        "HTTP/1.1 200 OK\r\nA: x\r\n",
        "HTTP/1.1 2x0 OK\r\n\r\n",
        "HTTP/1 200 OK\r\n\r\n",
        "HTTP/11 200 OK\r\n\r\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        HTTPResponse response;
        const std::string input(text);
        const char* cursor = input.data();
        EXPECT_FALSE(response.parse(cursor, input.size()));
        EXPECT_EQ(cursor, input.data());
    }
}

TEST(HTTPMessage, StartLinesSplitWithTheLastPartTakingTheRest)
{
    HTTPResponse response;
    ASSERT_TRUE(parseAll(response, "HTTP/1.1 101 Switching Protocols\r\n\r\n"));
    EXPECT_EQ(response.reasonPhrase, "Switching Protocols");
    HTTPResponse bare;
    ASSERT_TRUE(parseAll(bare, "HTTP/1.1 101\r\n\r\n"));
    EXPECT_EQ(bare.statusCode, "101");
    EXPECT_EQ(bare.reasonPhrase, "");
    HTTPRequest spaced;
    EXPECT_FALSE(parseAll(spaced, "GET /a b HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(spaced.version, "b HTTP/1.1");
}

TEST(HTTPMessage, VersionsNeedPrefixDotAndNumbersOnly)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t major;
        uint32_t minor;
    };
    const Case cases[] = {
        {"HTTP/1.1", true, 1, 1}, {"http/2.0", true, 2, 0},   {"HTTP/10.23", true, 10, 23}, {"HTTP/11", false, 0, 0},
        {"HTTP/1", false, 0, 0},  {"HTTP/1.1x", false, 0, 0}, {"HTTP/.11", false, 0, 0},    {"HTTP/1.", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t major = 0, minor = 0;
        EXPECT_EQ(HTTPMessage::parseHTTPVersion(c.text, major, minor), c.ok);
        if (c.ok) {
            EXPECT_EQ(major, c.major);
            EXPECT_EQ(minor, c.minor);
        }
    }
}

} // namespace
} // namespace OV::Mercury
