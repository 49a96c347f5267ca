// Tokenises arbitrary bytes with the flags taken from the first byte; the
// sanitizers catch any read outside the text.

#include "cstdmf/lexer.h"

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Errors and warnings are silenced: logging is not what is tested.
    const int32_t flags =
        (data[0] & (Lexer::PathNames | Lexer::SingleQuoteStrings)) | Lexer::NoErrors | Lexer::NoWarnings;
    // An exact-size copy, so a read past the end is caught.
    const size_t length = size - 1;
    const std::unique_ptr<char[]> text(new char[length]);
    std::copy(data + 1, data + size, text.get());

    Lexer lexer(flags);
    lexer.loadMemory(text.get(), static_cast<int32_t>(length), "fuzz");
    LexerToken token;
    while (lexer.readToken(token)) {
        if (token.type == LexerToken::Number) {
            token.intValue();
            token.floatValue();
        }
        if (token.type == LexerToken::Binary &&
            (token.binaryData < reinterpret_cast<const uint8_t*>(text.get()) ||
             token.binaryData + token.subtype > reinterpret_cast<const uint8_t*>(text.get()) + length))
            __builtin_trap();
    }
    return 0;
}
