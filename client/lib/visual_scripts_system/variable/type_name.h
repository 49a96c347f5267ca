#pragma once

// The compiler's own spelling of a type, fixed at compile time, and a 64-bit
// identity derived from it. Only the distinctness of the identities within
// one build matters; the spelling shows in messages.

#include <cstdint>
#include <string_view>

namespace type_utils {

namespace internal {

constexpr std::string_view typeFromSignature(std::string_view signature)
{
    // GCC: "... [with T = int; std::string_view = ...]"; clang: "... [T = int]".
    constexpr std::string_view marker = "T = ";
    const std::size_t start = signature.find(marker);
    if (start == std::string_view::npos) {
        return signature;
    }
    std::string_view rest = signature.substr(start + marker.size());
    int depth = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '<' || c == '(' || c == '[') {
            ++depth;
        } else if ((c == '>' || c == ')') && depth > 0) {
            --depth;
        } else if ((c == ';' || c == ']') && depth == 0) {
            return rest.substr(0, i);
        }
    }
    return rest;
}

} // namespace internal

template <class T>
constexpr std::string_view type_name()
{
    return internal::typeFromSignature(__PRETTY_FUNCTION__);
}

// 64-bit FNV-1a over the bytes of a text.
constexpr uint64_t fnv1a64(std::string_view text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text) {
        hash ^= uint8_t(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

template <class T>
constexpr uint64_t type_id()
{
    return fnv1a64(type_name<T>());
}

} // namespace type_utils

namespace vs {

// Hash-map keys hashed with FNV-1a over the bytes of a name or of an id;
// names are looked up without making a string.
struct FnvHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::size_t(type_utils::fnv1a64(text)); }
    std::size_t operator()(int32_t id) const
    {
        const char bytes[4] = {char(id & 0xFF), char((id >> 8) & 0xFF), char((id >> 16) & 0xFF),
                               char((uint32_t(id) >> 24) & 0xFF)};
        return std::size_t(type_utils::fnv1a64({bytes, 4}));
    }
};

} // namespace vs
