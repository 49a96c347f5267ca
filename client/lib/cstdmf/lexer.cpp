#include "cstdmf/lexer.h"

#include "cstdmf/log.h"

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

// Per first character the longest punctuation that starts with it, and per
// punctuation the next one with the same first character (longest first);
// -1 ends a chain.
struct Lexer::PunctuationIndex {
    std::array<int32_t, 256> first;
    std::vector<int32_t> next;

    explicit PunctuationIndex(const LexerPunctuation* table)
    {
        first.fill(-1);
        size_t count = 0;
        while (table[count].text != nullptr)
            ++count;
        next.assign(count, -1);
        for (size_t entry = 0; entry < count; ++entry) {
            const size_t length = std::strlen(table[entry].text);
            if (length == 0)
                continue;
            // Insert before the first strictly shorter entry, so chains run
            // longest first and entries of equal length keep table order.
            int32_t* link = &first[static_cast<unsigned char>(table[entry].text[0])];
            while (*link != -1 && std::strlen(table[*link].text) >= length)
                link = &next[static_cast<size_t>(*link)];
            next[entry] = *link;
            *link = static_cast<int32_t>(entry);
        }
    }
};

namespace {

constexpr LexerPunctuation defaultPunctuation[] = {
    {".", 1},  {",", 2},  {";", 3},   {":", 4},   {"?", 5},  {"(", 6},  {")", 7},  {"{", 8},  {"}", 9},
    {"[", 10}, {"]", 11}, {"\\", 12}, {"->", 13}, {"+", 14}, {"=", 15}, {"*", 16}, {"-", 17}, {"/", 18},
    {">", 19}, {"<", 20}, {"|", 21},  {"&", 22},  {"!", 23}, {"~", 24}, {"@", 25}, {"'", 26}, {nullptr, 0},
};

const Lexer::PunctuationIndex& defaultPunctuationIndex()
{
    static const Lexer::PunctuationIndex index(defaultPunctuation);
    return index;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isNameCharacter(char c, bool pathNames)
{
    if (isLetter(c) || isDigit(c) || c == '_')
        return true;
    return pathNames && (c == '/' || c == '\\' || c == ':' || c == '.' || c == '-');
}

int32_t clampToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

} // namespace

int32_t LexerToken::intValue()
{
    convertNumber();
    return cachedInt_;
}

float LexerToken::floatValue()
{
    convertNumber();
    return cachedFloat_;
}

void LexerToken::convertNumber()
{
    if (type != Number || (subtype & ValueCached) != 0)
        return;
    cachedInt_ = 0;
    cachedFloat_ = 0.0f;
    if ((subtype & Decimal) != 0) {
        cachedFloat_ = static_cast<float>(std::strtod(text.c_str(), nullptr));
        cachedInt_ = clampToInt32(cachedFloat_);
    } else if ((subtype & Integer) != 0) {
        cachedInt_ = clampToInt32(static_cast<double>(std::strtoll(text.c_str(), nullptr, 10)));
        cachedFloat_ = static_cast<float>(cachedInt_);
    }
    subtype |= ValueCached;
}

Lexer::Lexer(int32_t flags) : flags_(flags)
{
    setPunctuationTable(defaultPunctuation);
}

Lexer::~Lexer() = default;

const LexerPunctuation* Lexer::defaultPunctuationTable()
{
    return defaultPunctuation;
}

void Lexer::setPunctuationTable(const LexerPunctuation* table)
{
    punctTable_ = table;
    if (table == defaultPunctuation) {
        punctIndex_ = &defaultPunctuationIndex();
        ownIndex_.reset();
        return;
    }
    ownIndex_ = std::make_unique<PunctuationIndex>(table);
    punctIndex_ = ownIndex_.get();
}

void Lexer::release()
{
    setPunctuationTable(defaultPunctuation);
    isLoaded_ = 0;
    sourceName_ = std::string();
}

bool Lexer::loadMemory(const char* text, int32_t length, std::string_view sourceName)
{
    if (isLoaded_ != 0) {
        error("idLexer::LoadMemory: another script already loaded");
        return false;
    }
    sourceName_ = sourceName;
    text_ = text;
    cursor_ = text;
    tokenStart_ = text;
    textLength_ = length < 0 ? 0 : length;
    textEnd_ = text + textLength_;
    lineNumber_ = 1;
    tokenLine_ = 1;
    isLoaded_ = 1;
    return true;
}

void Lexer::error(const char* format, ...)
{
    errorRaised_ = true;
    if ((flags_ & NoErrors) != 0)
        return;
    char message[maxMessageLength + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    OV_LOGF(Logging::Level::Error, "Lexer", "%s\n", message);
}

void Lexer::warning(const char* format, ...)
{
    if ((flags_ & NoWarnings) != 0)
        return;
    char message[maxMessageLength + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    OV_LOGF(Logging::Level::Warning, "Lexer", "file: %s, line %d: %s\n", sourceName_.c_str(), lineNumber_, message);
}

bool Lexer::skipWhiteSpace()
{
    for (;;) {
        // Control characters and every byte from 0x80 up count as blanks;
        // 0x01 starts a binary block.
        while (cursor_ < textEnd_ && static_cast<signed char>(*cursor_) <= ' ' && *cursor_ != 0x01) {
            if (*cursor_ == '\0')
                return false;
            if (*cursor_ == '\n')
                ++lineNumber_;
            ++cursor_;
        }
        if (cursor_ >= textEnd_)
            return false;
        if (textEnd_ - cursor_ < 2 || cursor_[0] != '/')
            return true;
        if (cursor_[1] == '/') {
            while (cursor_ < textEnd_ && *cursor_ != '\n') {
                if (*cursor_ == '\0')
                    return false;
                ++cursor_;
            }
            if (cursor_ >= textEnd_)
                return false;
            ++lineNumber_;
            ++cursor_;
        } else if (cursor_[1] == '*') {
            if (!skipBlockComment())
                return false;
        } else {
            return true;
        }
    }
}

bool Lexer::skipBlockComment()
{
    // From the star of the opener, so that slash, star, slash is a whole comment.
    ++cursor_;
    for (;;) {
        ++cursor_;
        if (cursor_ >= textEnd_ || *cursor_ == '\0')
            return false;
        if (*cursor_ == '\n') {
            ++lineNumber_;
        } else if (*cursor_ == '/') {
            if (cursor_[-1] == '*') {
                ++cursor_;
                return true;
            }
            if (cursor_ + 1 < textEnd_ && cursor_[1] == '*')
                warning("nested comment");
        }
    }
}

bool Lexer::readToken(LexerToken& token)
{
    if (isLoaded_ == 0) {
        error("idLexer::ReadToken: no file loaded");
        return false;
    }
    tokenStart_ = cursor_;
    tokenLine_ = lineNumber_;
    token.text.clear();
    token.binaryData = nullptr;
    if (!skipWhiteSpace())
        return false;

    const char c = *cursor_;
    const char next = cursor_ + 1 < textEnd_ ? cursor_[1] : '\0';
    if (c == 0x01)
        return readBinary(token);
    if (isDigit(c))
        return readNumber(token);
    if ((c == '+' || c == '-' || c == '.') && (isDigit(next) || (next == '.' && c != '.')))
        return readNumber(token);
    if (c == '"')
        return readString(token, '"');
    if (c == '\'' && (flags_ & SingleQuoteStrings) != 0)
        return readString(token, '\'');
    if (isLetter(c) || c == '_' || c == '#')
        return readName(token);
    return readPunctuation(token);
}

bool Lexer::readBinary(LexerToken& token)
{
    ++cursor_;
    if (textEnd_ - cursor_ < 4) {
        error("binary block without its length");
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(cursor_);
    const uint32_t length = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    cursor_ += 4;
    if (length == 0 || length > static_cast<uint32_t>(textEnd_ - cursor_) ||
        length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        error("binary block of %u bytes does not fit the text", length);
        return false;
    }
    token.type = LexerToken::Binary;
    token.subtype = static_cast<int32_t>(length);
    token.binaryData = bytes + 4;
    cursor_ += length;
    return true;
}

bool Lexer::readName(LexerToken& token)
{
    const bool pathNames = (flags_ & PathNames) != 0;
    const char* const start = cursor_;
    ++cursor_;
    while (cursor_ < textEnd_ && isNameCharacter(*cursor_, pathNames))
        ++cursor_;
    if (cursor_ - start > maxNameLength) {
        error("name longer than %d characters", maxNameLength);
        return false;
    }
    token.type = LexerToken::Name;
    token.text.assign(start, cursor_);
    token.subtype = static_cast<int32_t>(token.text.size());
    return true;
}

bool Lexer::readNumber(LexerToken& token)
{
    const char* const start = cursor_;
    if (*cursor_ == '+' || *cursor_ == '-') {
        ++cursor_;
        if (cursor_ >= textEnd_) {
            error("sign without a number");
            return false;
        }
    }
    int points = 0;
    while (cursor_ < textEnd_ && (isDigit(*cursor_) || *cursor_ == '.')) {
        points += *cursor_ == '.';
        ++cursor_;
    }
    if (points == 1 && cursor_ < textEnd_ && *cursor_ == 'e') {
        ++cursor_;
        if (cursor_ < textEnd_ && (*cursor_ == '+' || *cursor_ == '-'))
            ++cursor_;
        while (cursor_ < textEnd_ && isDigit(*cursor_))
            ++cursor_;
    }
    if (cursor_ - start > maxNameLength) {
        error("number longer than %d characters", maxNameLength);
        return false;
    }
    token.type = LexerToken::Number;
    token.subtype = points == 0 ? LexerToken::Integer : points == 1 ? LexerToken::Decimal : 0;
    token.text.assign(start, cursor_);
    return true;
}

bool Lexer::readString(LexerToken& token, char quote)
{
    const char* const start = ++cursor_;
    for (;; ++cursor_) {
        if (cursor_ >= textEnd_ || *cursor_ == '\0') {
            error("missing trailing quote");
            return false;
        }
        if (*cursor_ == '\n') {
            error("newline inside string");
            return false;
        }
        if (*cursor_ == quote)
            break;
        if (cursor_ - start >= maxStringLength) {
            error("string longer than %d characters", maxStringLength);
            return false;
        }
    }
    token.type = LexerToken::String;
    token.text.assign(start, cursor_);
    token.subtype = static_cast<int32_t>(token.text.size());
    ++cursor_;
    return true;
}

bool Lexer::readPunctuation(LexerToken& token)
{
    const size_t remaining = static_cast<size_t>(textEnd_ - cursor_);
    for (int32_t entry = punctIndex_->first[static_cast<unsigned char>(*cursor_)]; entry != -1;
         entry = punctIndex_->next[static_cast<size_t>(entry)]) {
        const char* const text = punctTable_[entry].text;
        const size_t length = std::strlen(text);
        if (length <= remaining && std::memcmp(cursor_, text, length) == 0) {
            token.type = LexerToken::Punctuation;
            token.subtype = punctTable_[entry].id;
            token.text.assign(text, length);
            cursor_ += length;
            return true;
        }
    }
    const char c = *cursor_;
    restoreToTokenStart();
    error("unknown punctuation %c", c);
    return false;
}

void Lexer::restoreToTokenStart()
{
    cursor_ = tokenStart_;
    lineNumber_ = tokenLine_;
}

const char* Lexer::punctuationText(int32_t id) const
{
    for (const LexerPunctuation* entry = punctTable_; entry->text != nullptr; ++entry)
        if (entry->id == id)
            return entry->text;
    return "unkown punctuation";
}

bool Lexer::expectPunctuation(int32_t id, LexerToken& token)
{
    if (!readToken(token)) {
        restoreToTokenStart();
        error("couldn't read expected token in file: %s", sourceName_.c_str());
        return false;
    }
    if (token.type == LexerToken::Punctuation && token.subtype != id) {
        restoreToTokenStart();
        error("expected '%s' but found '%s'", punctuationText(id), token.text.c_str());
        return false;
    }
    if (token.type != LexerToken::Punctuation) {
        restoreToTokenStart();
        error("expected a %s but found '%s'", "punctuation", token.text.c_str());
        return false;
    }
    return true;
}
