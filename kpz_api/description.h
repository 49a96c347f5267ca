#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

// The one-line description texts of the commands.
namespace Ipc::Description {

// Fills the placeholders (% and one or two digits) of pattern: the distinct
// numbers in use, lowest first, take the arguments in order; one without an
// argument stays as it is.
std::u16string format(std::u16string_view pattern, std::initializer_list<std::u16string> arguments);

// Arguments: wide texts as they are, narrow texts byte by byte, bools as 0 or
// 1, numbers in decimal.
inline std::u16string arg(const std::u16string& text)
{
    return text;
}
std::u16string arg(const std::string& narrow);
inline std::u16string arg(bool value)
{
    return value ? u"1" : u"0";
}
std::u16string arg(int64_t value);
std::u16string arg(uint64_t value);
inline std::u16string arg(int32_t value)
{
    return arg(static_cast<int64_t>(value));
}
inline std::u16string arg(uint32_t value)
{
    return arg(static_cast<uint64_t>(value));
}
template <class E>
std::enable_if_t<std::is_enum_v<E>, std::u16string> arg(E value)
{
    return arg(static_cast<int64_t>(value));
}

} // namespace Ipc::Description
