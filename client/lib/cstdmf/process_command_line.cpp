#include "cstdmf/process_command_line.h"

#include "cstdmf/string_conversion.h"
#include "zuCore/command_line.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace OVUtil {
namespace {

std::vector<std::u16string> ownArguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::u16string> args;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\0', start);
        const std::size_t stop = end == std::string::npos ? bytes.size() : end;
        ov_utf8ToWideString(std::string_view(bytes).substr(start, stop - start), args.emplace_back());
        start = stop + 1;
    }
    return args;
}

} // namespace

const char16_t* commandLine()
{
    static const std::u16string line = ZU::Detail::joinCommandLineW(ownArguments());
    return line.c_str();
}

} // namespace OVUtil
