#include "zuCore/command_line.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Any command line splits; joining its arguments and splitting again gives
// them back (the program path has no quote after a split, so nothing is lost).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::u16string line(size / 2, u'\0');
    if (!line.empty())
        std::memcpy(line.data(), data, line.size() * 2);
    const auto args = ZU::Detail::splitCommandLineW(line);
    if (ZU::Detail::splitCommandLineW(ZU::Detail::joinCommandLineW(args)) != args)
        std::abort();
    return 0;
}
