#include "cstdmf/lexer.h"

#include "app_log_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using OVTest::AppLogCapture;

struct Token {
    int32_t type;
    int32_t subtype;
    std::string text;
    friend bool operator==(const Token&, const Token&) = default;
};

std::ostream& operator<<(std::ostream& out, const Token& token)
{
    return out << "{" << token.type << ", " << token.subtype << ", \"" << token.text << "\"}";
}

constexpr int32_t name = LexerToken::Name;
constexpr int32_t number = LexerToken::Number;
constexpr int32_t string = LexerToken::String;
constexpr int32_t punctuation = LexerToken::Punctuation;
constexpr int32_t integer = LexerToken::Integer;
constexpr int32_t decimal = LexerToken::Decimal;

// The text in a heap block of exactly its length, so that the sanitizer
// catches any read past its end.
class ExactText {
public:
    explicit ExactText(std::string_view text) : bytes_(new char[text.size()]), size_(text.size())
    {
        std::copy(text.begin(), text.end(), bytes_.get());
    }
    const char* data() const { return bytes_.get(); }
    int32_t size() const { return static_cast<int32_t>(size_); }

private:
    std::unique_ptr<char[]> bytes_;
    size_t size_;
};

// Every token of the text up to the end or the first error.
std::vector<Token> tokensOf(std::string_view text, int32_t flags = 0)
{
    const ExactText exact(text);
    Lexer lexer(flags);
    EXPECT_TRUE(lexer.loadMemory(exact.data(), exact.size(), "test"));
    std::vector<Token> tokens;
    LexerToken token;
    while (lexer.readToken(token))
        tokens.push_back({token.type, token.subtype, token.text});
    return tokens;
}

TEST(LexerTest, SplitsTextIntoTokens)
{
    struct Case {
        std::string_view text;
        int32_t flags;
        std::vector<Token> tokens;
    };
    const Case cases[] = {
        {"->", 0, {{punctuation, 13, "->"}}},
        {"-5", 0, {{number, integer, "-5"}}},
        {"-x", 0, {{punctuation, 17, "-"}, {name, 1, "x"}}},
        {"+.5 .5 -.5", 0, {{number, decimal, "+.5"}, {number, decimal, ".5"}, {number, decimal, "-.5"}}},
        {"..", 0, {{punctuation, 1, "."}, {punctuation, 1, "."}}},
        {"1.5e3", 0, {{number, decimal, "1.5e3"}}},
        {"1.5e-3;", 0, {{number, decimal, "1.5e-3"}, {punctuation, 3, ";"}}},
        {"15e3", 0, {{number, integer, "15"}, {name, 2, "e3"}}},
        {"1.5E3", 0, {{number, decimal, "1.5"}, {name, 2, "E3"}}},
        {"1.2.3", 0, {{number, 0, "1.2.3"}}},
        {"data/atlas.dds", Lexer::PathNames, {{name, 14, "data/atlas.dds"}}},
        {"data/atlas.dds",
         0,
         {{name, 4, "data"}, {punctuation, 18, "/"}, {name, 5, "atlas"}, {punctuation, 1, "."}, {name, 3, "dds"}}},
        {"a\xE9"
         "b",
         0,
         {{name, 1, "a"}, {name, 1, "b"}}},
        {"_a1 #define", 0, {{name, 3, "_a1"}, {name, 7, "#define"}}},
        {"\"a b\" 'c'", 0, {{string, 3, "a b"}, {punctuation, 26, "'"}, {name, 1, "c"}, {punctuation, 26, "'"}}},
        {"'c d'", Lexer::SingleQuoteStrings, {{string, 3, "c d"}}},
        {"\"\"", 0, {{string, 0, ""}}},
        {"a // note\nb /* x\ny */ c", 0, {{name, 1, "a"}, {name, 1, "b"}, {name, 1, "c"}}},
        {"/*/ a", 0, {{name, 1, "a"}}},
        {"x{}[]()",
         0,
         {{name, 1, "x"},
          {punctuation, 8, "{"},
          {punctuation, 9, "}"},
          {punctuation, 10, "["},
          {punctuation, 11, "]"},
          {punctuation, 6, "("},
          {punctuation, 7, ")"}}},
        {"a\0b", 0, {{name, 1, "a"}}}, // NUL ends the text
        {"", 0, {}},
        {"  \n\t ", 0, {}},
        {"a // no line break", 0, {{name, 1, "a"}}},
        {"a /* never closed", 0, {{name, 1, "a"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokensOf(c.text, c.flags), c.tokens) << c.text;
}

TEST(LexerTest, CountsLinesAlsoInsideComments)
{
    const ExactText text("a\n/* one\ntwo */ // three\n\n  b");
    Lexer lexer;
    ASSERT_TRUE(lexer.loadMemory(text.data(), text.size(), "lines"));
    LexerToken token;
    ASSERT_TRUE(lexer.readToken(token));
    EXPECT_EQ(lexer.tokenLine(), 1);
    ASSERT_TRUE(lexer.readToken(token));
    EXPECT_EQ(token.text, "b");
    EXPECT_EQ(lexer.lineNumber(), 5);
    EXPECT_EQ(lexer.tokenLine(), 1); // the token read began right after "a"
    EXPECT_FALSE(lexer.readToken(token));
}

TEST(LexerTest, NestedCommentWarnsOnceWithTheLine)
{
    AppLogCapture log;
    EXPECT_EQ(tokensOf("\n/* a /* b */ c */"),
              (std::vector<Token>{{name, 1, "c"}, {punctuation, 16, "*"}, {punctuation, 18, "/"}}));
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, Logging::Level::Warning);
    EXPECT_EQ(records[0].category, "Lexer");
    EXPECT_EQ(records[0].functionName, "Lexer::warning");
    EXPECT_EQ(records[0].text, "file: test, line 2: nested comment\n");

    AppLogCapture quiet;
    tokensOf("/* a /* b */", Lexer::NoWarnings);
    EXPECT_TRUE(quiet.records().empty());
}

TEST(LexerTest, NumberValuesAreConvertedOnceAndCached)
{
    LexerToken token;
    token.type = LexerToken::Number;
    token.subtype = decimal;
    token.text = "2.75";
    EXPECT_FLOAT_EQ(token.floatValue(), 2.75f);
    EXPECT_EQ(token.intValue(), 2);
    EXPECT_EQ(token.subtype, decimal | LexerToken::ValueCached);
    token.text = "9"; // cached: the text is not read again
    EXPECT_EQ(token.intValue(), 2);

    struct Case {
        int32_t subtype;
        const char* text;
        int32_t intValue;
        float floatValue;
    };
    const Case cases[] = {
        {integer, "-42", -42, -42.0f},
        {integer, "+7", 7, 7.0f},
        {integer, "99999999999", 2147483647, 2147483647.0f},
        {decimal, "-1.5e3", -1500, -1500.0f},
        {decimal, "1.0e30", 2147483647, 1.0e30f},
        {0, "1.2.3", 0, 0.0f},
    };
    for (const Case& c : cases) {
        LexerToken number;
        number.type = LexerToken::Number;
        number.subtype = c.subtype;
        number.text = c.text;
        EXPECT_EQ(number.intValue(), c.intValue) << c.text;
        EXPECT_FLOAT_EQ(number.floatValue(), c.floatValue) << c.text;
    }
}

TEST(LexerTest, ReportsErrorsThroughTheLog)
{
    struct Case {
        std::string_view text;
        std::string message;
    };
    const Case cases[] = {
        {"$", "unknown punctuation $\n"},
        {"\"a\nb\"", "newline inside string\n"},
        {"\"abc", "missing trailing quote\n"},
        {std::string_view("\"ab\0\"", 5), "missing trailing quote\n"},
        {"\x01\x02\x00", "binary block without its length\n"},
        {std::string_view("\x01\x00\x00\x00\x00", 5), "binary block of 0 bytes does not fit the text\n"},
        {std::string_view("\x01\x05\x00\x00\x00xy", 7), "binary block of 5 bytes does not fit the text\n"},
    };
    for (const Case& c : cases) {
        AppLogCapture log;
        EXPECT_TRUE(tokensOf(c.text).empty()) << c.message;
        const auto records = log.records();
        ASSERT_EQ(records.size(), 1u) << c.message;
        EXPECT_EQ(records[0].level, Logging::Level::Error);
        EXPECT_EQ(records[0].category, "Lexer");
        EXPECT_EQ(records[0].functionName, "Lexer::error");
        EXPECT_EQ(records[0].text, c.message);
    }
}

TEST(LexerTest, RefusesTokensLongerThanTheirLimits)
{
    const std::string longestName(255, 'n');
    EXPECT_EQ(tokensOf(longestName), (std::vector<Token>{{name, 255, longestName}}));
    const std::string longestString(511, 's');
    EXPECT_EQ(tokensOf("\"" + longestString + "\""), (std::vector<Token>{{string, 511, longestString}}));
    const std::string longestNumber(255, '7');
    EXPECT_EQ(tokensOf(longestNumber), (std::vector<Token>{{number, integer, longestNumber}}));

    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {std::string(256, 'n'), "name longer than 255 characters\n"},
        {std::string(256, '7'), "number longer than 255 characters\n"},
        {"\"" + std::string(512, 's') + "\"", "string longer than 511 characters\n"},
        {"\"" + std::string(4000, 's'), "string longer than 511 characters\n"},
    };
    for (const Case& c : cases) {
        AppLogCapture log;
        EXPECT_TRUE(tokensOf(c.text).empty());
        const auto records = log.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, c.message);
    }
}

TEST(LexerTest, LongMessagesAreCut)
{
    AppLogCapture log;
    Lexer lexer;
    lexer.error("%s", std::string(2000, 'm').c_str());
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, std::string(511, 'm') + "\n");
}

TEST(LexerTest, SilencedErrorsStillCount)
{
    AppLogCapture log;
    const ExactText text("$");
    Lexer lexer(Lexer::NoErrors);
    ASSERT_TRUE(lexer.loadMemory(text.data(), text.size(), "quiet"));
    EXPECT_FALSE(lexer.errorRaised());
    LexerToken token;
    EXPECT_FALSE(lexer.readToken(token));
    EXPECT_TRUE(lexer.errorRaised());
    EXPECT_TRUE(log.records().empty());
}

TEST(LexerTest, ReadingPastTheEndSaysNothing)
{
    AppLogCapture log;
    const ExactText text("a");
    Lexer lexer;
    ASSERT_TRUE(lexer.loadMemory(text.data(), text.size(), "end"));
    LexerToken token;
    EXPECT_TRUE(lexer.readToken(token));
    EXPECT_FALSE(lexer.readToken(token));
    EXPECT_FALSE(lexer.readToken(token));
    EXPECT_TRUE(log.records().empty());
    EXPECT_FALSE(lexer.errorRaised());
}

TEST(LexerTest, ReadsBinaryBlocksInPlace)
{
    const std::string_view bytes("a\x01\x03\x00\x00\x00xyz b", 11);
    const ExactText text(bytes);
    Lexer lexer;
    ASSERT_TRUE(lexer.loadMemory(text.data(), text.size(), "binary"));
    LexerToken token;
    ASSERT_TRUE(lexer.readToken(token));
    ASSERT_TRUE(lexer.readToken(token));
    EXPECT_EQ(token.type, LexerToken::Binary);
    EXPECT_EQ(token.subtype, 3);
    EXPECT_EQ(token.text, "");
    EXPECT_EQ(reinterpret_cast<const char*>(token.binaryData), text.data() + 6);
    ASSERT_TRUE(lexer.readToken(token));
    EXPECT_EQ(token.text, "b");
}

TEST(LexerTest, LoadsOneTextAtATime)
{
    AppLogCapture log;
    Lexer lexer;
    LexerToken token;
    EXPECT_FALSE(lexer.readToken(token));
    ASSERT_TRUE(lexer.loadMemory("a", 1, "first"));
    EXPECT_FALSE(lexer.loadMemory("b", 1, "second"));
    EXPECT_EQ(lexer.sourceName(), "first");
    lexer.release();
    EXPECT_FALSE(lexer.isLoaded());
    EXPECT_TRUE(lexer.loadMemory("b", 1, "second"));

    const auto records = log.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "idLexer::ReadToken: no file loaded\n");
    EXPECT_EQ(records[1].text, "idLexer::LoadMemory: another script already loaded\n");
}

TEST(LexerTest, ExpectPunctuationRestoresThePositionOnFailure)
{
    AppLogCapture log;
    const ExactText text("  ; x");
    Lexer lexer;
    ASSERT_TRUE(lexer.loadMemory(text.data(), text.size(), "expect"));
    LexerToken token;
    EXPECT_FALSE(lexer.expectPunctuation(15, token));
    EXPECT_TRUE(lexer.expectPunctuation(3, token));
    EXPECT_FALSE(lexer.expectPunctuation(3, token));
    EXPECT_FALSE(lexer.expectPunctuation(99, token));
    ASSERT_TRUE(lexer.readToken(token));
    EXPECT_EQ(token.text, "x");
    EXPECT_FALSE(lexer.expectPunctuation(3, token));

    const auto records = log.records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].text, "expected '=' but found ';'\n");
    EXPECT_EQ(records[1].text, "expected a punctuation but found 'x'\n");
    EXPECT_EQ(records[2].text, "expected a punctuation but found 'x'\n");
    EXPECT_EQ(records[3].text, "couldn't read expected token in file: expect\n");
}

TEST(LexerTest, CustomTablesMatchTheLongestPunctuation)
{
    static constexpr LexerPunctuation table[] = {
        {"<", 1}, {"<<", 2}, {"<<=", 3}, {"<=", 4}, {"=", 5}, {"==", 6}, {nullptr, 0},
    };
    const ExactText text("<<= << <= < == = <<<");
    Lexer lexer;
    lexer.setPunctuationTable(table);
    ASSERT_TRUE(lexer.loadMemory(text.data(), text.size(), "custom"));
    std::vector<int32_t> ids;
    LexerToken token;
    while (lexer.readToken(token))
        ids.push_back(token.subtype);
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 2, 4, 1, 6, 5, 2, 1}));

    // After a release the lexer reads with the default table again.
    lexer.release();
    const ExactText arrow("->");
    ASSERT_TRUE(lexer.loadMemory(arrow.data(), arrow.size(), "default"));
    ASSERT_TRUE(lexer.readToken(token));
    EXPECT_EQ(token.subtype, 13);
}

TEST(LexerTest, EveryTruncatedPrefixIsReadWithinItsBounds)
{
    const std::string text = "name 12.5e+3 -7 \"str\" /* c */ -> 'q' \x01\x02\x00\x00\x00zz // end\n.";
    for (size_t length = 0; length <= text.size(); ++length)
        for (int32_t flags : {Lexer::NoErrors | Lexer::NoWarnings,
                              Lexer::NoErrors | Lexer::NoWarnings | Lexer::PathNames | Lexer::SingleQuoteStrings})
            tokensOf(std::string_view(text).substr(0, length), flags);
}

} // namespace
