// "rundll32.exe": loads the library named before the comma of its first
// argument (a Windows name "x.dll" stands for "libx.so"; a bare name is
// looked up in the current folder) and calls the named entry with the rest of
// the command line, as the Windows host does.
#include <cstdio>
#include <string>

#include "winmodule/module.h"

namespace {
using AnsiEntry = void (*)(void*, void*, const char*, int);
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: rundll32.exe LIBRARY,ENTRY [ARGUMENTS]\n");
        return 1;
    }
    const std::string target = argv[1];
    const size_t comma = target.find(',');
    if (comma == std::string::npos) {
        std::fprintf(stderr, "rundll32.exe: no entry named in %s\n", target.c_str());
        return 1;
    }
    WinModule::Module library = WinModule::Module::load(target.substr(0, comma));
    if (!library) {
        std::fprintf(stderr, "rundll32.exe: %s\n", library.errorText().c_str());
        return 1;
    }
    const std::string entryName = target.substr(comma + 1);
    const auto entry = reinterpret_cast<AnsiEntry>(library.entry(entryName));
    if (!entry || (!entryName.empty() && entryName.back() == 'W')) {
        std::fprintf(stderr, "rundll32.exe: no entry %s\n", entryName.c_str());
        return 1;
    }
    std::string rest;
    for (int i = 2; i < argc; ++i) {
        rest += (i > 2 ? " " : "") + std::string(argv[i]);
    }
    entry(nullptr, nullptr, rest.c_str(), 1);
    return 0;
}
