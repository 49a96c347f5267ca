#include "cstdmf/process_command_line.h"

#include "cstdmf/string_conversion.h"
#include "zuCore/command_line.h"

#include <string>
#include <vector>

namespace OVUtil {
namespace {

int processArgc = 0;
char** processArgv = nullptr;

// The C runtime calls every function of .init_array with the arguments it
// hands to main. Kept here at the first priority, so that what runs before
// main (the crash report's system description) has them as main does.
void keepProcessArguments(int argc, char** argv, char**)
{
    processArgc = argc;
    processArgv = argv;
}
[[gnu::used, gnu::section(".init_array.00101")]] void (*keepArguments)(int, char**, char**) = &keepProcessArguments;

std::vector<std::u16string> ownArguments()
{
    std::vector<std::u16string> args;
    for (int i = 0; i < processArgc && processArgv != nullptr; ++i)
        ov_utf8ToWideString(processArgv[i], args.emplace_back());
    return args;
}

} // namespace

const char16_t* commandLine()
{
    static const std::u16string line = ZU::Detail::joinCommandLineW(ownArguments());
    return line.c_str();
}

} // namespace OVUtil
