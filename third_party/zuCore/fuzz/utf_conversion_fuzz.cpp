#include "zuCore/utf_conversion.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// Any bytes decode; the counted length matches what is written, and the
// UTF-8 made from the result is well-formed (it decodes to the same text).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ZU::StringUtils;
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::u16string wide(utf8ToUtf16(in, nullptr, 0), u'\0');
    if (!wide.empty() && utf8ToUtf16(in, wide.data(), wide.size()) != wide.size())
        std::abort();
    std::string narrow(utf16ToUtf8(wide, nullptr, 0), '\0');
    if (!narrow.empty() && utf16ToUtf8(wide, narrow.data(), narrow.size()) != narrow.size())
        std::abort();
    std::u16string again(utf8ToUtf16(narrow, nullptr, 0), u'\0');
    if (!again.empty())
        utf8ToUtf16(narrow, again.data(), again.size());
    if (again != wide)
        std::abort();
    return 0;
}
