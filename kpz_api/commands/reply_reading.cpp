#include "kpz_api/commands/reply_reading.h"

#include <algorithm>
#include <limits>

namespace Ipc::Commands {

KPZResult deliverTexts(std::initializer_list<TextSlot> slots)
{
    for (const TextSlot& s : slots) {
        if (s.slot && s.text.size() >= s.size) {
            return KPZ_E_BUFFER_TOO_SMALL;
        }
    }
    for (const TextSlot& s : slots) {
        if (s.slot && !s.text.empty()) {
            std::fill(s.slot, s.slot + s.size, u'\0');
            std::copy(s.text.begin(), s.text.end(), s.slot);
        }
    }
    return KPZ_S_OK;
}

void deliverId(const std::u16string& digits, uint64_t& id)
{
    if (digits.empty()) {
        return;
    }
    size_t i = 0;
    while (i < digits.size() && (digits[i] == u' ' || (digits[i] >= u'\t' && digits[i] <= u'\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < digits.size() && (digits[i] == u'+' || digits[i] == u'-')) {
        negative = digits[i] == u'-';
        ++i;
    }
    uint64_t value = 0;
    bool overflow = false;
    for (; i < digits.size() && digits[i] >= u'0' && digits[i] <= u'9'; ++i) {
        const uint64_t digit = digits[i] - u'0';
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            overflow = true;
        }
        value = value * 10 + digit;
    }
    if (overflow) {
        id = std::numeric_limits<uint64_t>::max();
    } else {
        id = negative ? 0 - value : value;
    }
}

std::u16string decimalText(uint64_t value)
{
    std::u16string text;
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return text;
}

bool terminatedWithin(const char16_t* text, size_t limit)
{
    return text != nullptr && std::find(text, text + limit, u'\0') != text + limit;
}

} // namespace Ipc::Commands
