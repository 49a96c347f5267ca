#include "zuCore/command_line.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Any command line splits; joining its arguments and splitting again gives
// them back, except for quotes in the program path, which cannot travel.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::u16string line(size / 2, u'\0');
    if (!line.empty())
        std::memcpy(line.data(), data, line.size() * 2);
    auto args = ZU::Detail::splitCommandLineW(line);
    const auto again = ZU::Detail::splitCommandLineW(ZU::Detail::joinCommandLineW(args));
    std::erase(args[0], u'"');
    if (again != args)
        std::abort();
    return 0;
}
