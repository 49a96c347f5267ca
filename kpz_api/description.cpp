#include "kpz_api/description.h"

#include <set>
#include <vector>

namespace Ipc::Description {

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The placeholder at pos: its number and length, or length 0.
size_t placeholderAt(std::u16string_view text, size_t pos, int& number)
{
    if (text[pos] != u'%' || pos + 1 >= text.size() || !isDigit(text[pos + 1])) {
        return 0;
    }
    number = text[pos + 1] - u'0';
    if (pos + 2 < text.size() && isDigit(text[pos + 2])) {
        number = number * 10 + (text[pos + 2] - u'0');
        return 3;
    }
    return 2;
}

} // namespace

std::u16string format(std::u16string_view pattern, std::initializer_list<std::u16string> arguments)
{
    std::set<int> used;
    for (size_t i = 0; i < pattern.size(); ++i) {
        int number = 0;
        if (const size_t length = placeholderAt(pattern, i, number)) {
            used.insert(number);
            i += length - 1;
        }
    }
    const std::vector<int> order(used.begin(), used.end());
    const std::vector<std::u16string> values(arguments);
    std::u16string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        int number = 0;
        const size_t length = placeholderAt(pattern, i, number);
        if (length == 0) {
            out += pattern[i];
            continue;
        }
        size_t position = 0;
        while (order[position] != number) {
            ++position;
        }
        if (position < values.size()) {
            out += values[position];
        } else {
            out.append(pattern.substr(i, length));
        }
        i += length - 1;
    }
    return out;
}

std::u16string arg(const std::string& narrow)
{
    std::u16string out;
    for (char c : narrow) {
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    return out;
}

std::u16string arg(int64_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string arg(uint64_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace Ipc::Description
