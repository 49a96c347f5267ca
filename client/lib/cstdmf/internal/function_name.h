#pragma once

// Compile-time reduction of __PRETTY_FUNCTION__ to the qualified function name
// ("void ns::A::f(int) const" -> "ns::A::f"), so log records and fatal-error
// sites carry a short, stable name without any work at run time.

#include <cstddef>
#include <string_view>

namespace Logging::internal {

constexpr bool isIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr std::string_view qualifiedFunctionName(std::string_view pretty)
{
    // Template argument listings: GCC "[with T = int]", clang "[T = int]".
    if (!pretty.empty() && pretty.back() == ']') {
        const std::size_t bracket = pretty.rfind(" [");
        if (bracket != std::string_view::npos) {
            pretty = pretty.substr(0, bracket);
        }
    }
    const std::size_t close = pretty.rfind(')');
    if (close == std::string_view::npos || pretty.back() == '>') {
        return pretty; // lambdas and other shapes: keep the whole text
    }
    std::size_t open = close;
    for (int depth = 0;; --open) {
        if (pretty[open] == ')') {
            ++depth;
        } else if (pretty[open] == '(' && --depth == 0) {
            break;
        }
        if (open == 0) {
            return pretty;
        }
    }
    const std::size_t nameEnd = open;
    std::size_t scanFrom = nameEnd;
    // Operator names contain characters ('<', '>', '(', ' ') that would
    // otherwise confuse the scan for the start of the name.
    const std::size_t op = pretty.substr(0, nameEnd).rfind("operator");
    if (op != std::string_view::npos && (op == 0 || !isIdentifierChar(pretty[op - 1])) && op + 8 < pretty.size() &&
        !isIdentifierChar(pretty[op + 8])) {
        scanFrom = op;
    }
    std::size_t start = scanFrom;
    for (int depth = 0; start > 0; --start) {
        const char c = pretty[start - 1];
        if (c == '>' || c == ')') {
            ++depth;
        } else if ((c == '<' || c == '(') && depth > 0) {
            --depth;
        } else if (c == ' ' && depth == 0) {
            break;
        }
    }
    return pretty.substr(start, nameEnd - start);
}

template <std::size_t N>
struct FunctionName {
    char text[N];
};

template <std::size_t N>
constexpr FunctionName<N> makeFunctionName(std::string_view name)
{
    FunctionName<N> result{};
    for (std::size_t i = 0; i + 1 < N; ++i) {
        result.text[i] = name[i];
    }
    return result;
}

} // namespace Logging::internal

// Declares a static constant `var` holding the enclosing function's name.
#define OV_DETAIL_FUNCTION_NAME(var)                                                                                   \
    static constexpr auto var =                                                                                        \
        ::Logging::internal::makeFunctionName<::Logging::internal::qualifiedFunctionName(__PRETTY_FUNCTION__).size() + \
                                              1>(::Logging::internal::qualifiedFunctionName(__PRETTY_FUNCTION__))
