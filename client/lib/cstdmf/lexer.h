#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// One punctuation of a lexer's table; a table ends with an entry whose text
// is null.
struct LexerPunctuation {
    const char* text;
    int32_t id;
};

// A token read by `Lexer`.
struct LexerToken {
    enum Type : int32_t { Name = 0, Number = 1, String = 2, Punctuation = 3, Binary = 4 };
    // Subtype flags of a number; neither Integer nor Decimal: malformed.
    enum NumberFlags : int32_t { Integer = 1, Decimal = 2, ValueCached = 4 };

    std::string text; // without quotes for strings, empty for binary blocks
    int32_t type = Name;
    // Names and strings: the length of the text; numbers: NumberFlags;
    // punctuation: its id; binary blocks: their length in bytes.
    int32_t subtype = 0;
    // A binary block's bytes, inside the lexer's text.
    const uint8_t* binaryData = nullptr;

    // The value of a number token, converted on first request and cached: a
    // decimal converts as a double, its integer value truncated (and clamped
    // to the 32-bit range); an integer converts as an integer (clamped); a
    // malformed number is 0.
    int32_t intValue();
    float floatValue();

private:
    void convertNumber();

    int32_t cachedInt_ = 0;
    float cachedFloat_ = 0.0f;
};

// Splits a text held in memory into names, numbers, strings, punctuation and
// binary blocks, skipping white space and C comments and counting lines.
// The text is the caller's: it is neither copied nor owned and must outlive
// the reading. A lexer belongs to one thread.
class Lexer {
public:
    enum Flags : int32_t {
        NoErrors = 0x01,           // errors are raised but not logged
        NoWarnings = 0x02,         // warnings are dropped
        PathNames = 0x10,          // names may go on with '/', '\', ':', '.' and '-'
        SingleQuoteStrings = 0x20, // 'text' is a string, not punctuation
    };

    static constexpr int32_t maxNameLength = 255; // also for numbers
    static constexpr int32_t maxStringLength = 511;
    static constexpr int32_t maxMessageLength = 511;

    explicit Lexer(int32_t flags = 0);
    ~Lexer();
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;

    // Starts reading `length` bytes at `text`; fails when a text is loaded.
    bool loadMemory(const char* text, int32_t length, std::string_view sourceName);
    // Reads the next token; false at the end of the text or on an error.
    bool readToken(LexerToken& token);
    // Reads one token and answers whether it is the punctuation `id`; on any
    // other outcome the position goes back to where the token began.
    bool expectPunctuation(int32_t id, LexerToken& token);

    // Installs a table (ended by a null text) that must outlive the lexer.
    void setPunctuationTable(const LexerPunctuation* table);
    // Unloads the text, releases the source name and this lexer's own
    // punctuation indexes; the default table is back in place.
    void release();

    void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warning(const char* format, ...) __attribute__((format(printf, 2, 3)));

    bool isLoaded() const { return isLoaded_ != 0; }
    const std::string& sourceName() const { return sourceName_; }
    int32_t lineNumber() const { return lineNumber_; }
    // The line on which the last token read began.
    int32_t tokenLine() const { return tokenLine_; }
    int32_t flags() const { return flags_; }
    bool errorRaised() const { return errorRaised_; }

    static const LexerPunctuation* defaultPunctuationTable();

    struct PunctuationIndex;

private:
    bool skipWhiteSpace();
    bool skipBlockComment();
    bool readBinary(LexerToken& token);
    bool readName(LexerToken& token);
    bool readNumber(LexerToken& token);
    bool readString(LexerToken& token, char quote);
    bool readPunctuation(LexerToken& token);
    void restoreToTokenStart();
    const char* punctuationText(int32_t id) const;

    int32_t isLoaded_ = 0;
    std::string sourceName_;
    const char* text_ = nullptr;
    const char* cursor_ = nullptr;
    const char* textEnd_ = nullptr;
    const char* tokenStart_ = nullptr;
    int32_t textLength_ = 0;
    int32_t lineNumber_ = 1;
    int32_t tokenLine_ = 1;
    int32_t flags_;
    const LexerPunctuation* punctTable_ = nullptr;
    const PunctuationIndex* punctIndex_ = nullptr;
    std::unique_ptr<PunctuationIndex> ownIndex_;
    bool errorRaised_ = false;
};
