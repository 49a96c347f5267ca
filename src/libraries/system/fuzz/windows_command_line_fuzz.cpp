// Splits arbitrary command lines (the prompt entry's input): no crash, and
// every argument is made of units of the line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "system/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string line(size / 2, u'\0');
    for (size_t i = 0; i < line.size(); ++i) {
        line[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
    size_t total = 0;
    for (const std::u16string& arg : System::splitCommandLine(line)) {
        total += arg.size();
    }
    if (total > line.size()) {
        __builtin_trap();
    }
    return 0;
}
