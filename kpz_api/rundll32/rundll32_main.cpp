// "rundll32.exe": loads the library named before the comma of its first
// argument (a Windows name "x.dll" stands for "libx.so"; a bare name is
// looked up in the current folder) and calls the named entry with the rest of
// the command line, as the Windows host does.
#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace {

using AnsiEntry = void (*)(void*, void*, const char*, int);

std::string libraryFile(std::string name)
{
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0) {
        const size_t slash = name.rfind('/');
        const size_t start = slash == std::string::npos ? 0 : slash + 1;
        name = name.substr(0, start) + "lib" + name.substr(start, name.size() - start - 4) + ".so";
    }
    return name.find('/') == std::string::npos ? "./" + name : name;
}

} // namespace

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
    void* library = ::dlopen(libraryFile(target.substr(0, comma)).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "rundll32.exe: %s\n", ::dlerror());
        return 1;
    }
    const std::string entryName = target.substr(comma + 1);
    const auto entry = reinterpret_cast<AnsiEntry>(::dlsym(library, entryName.c_str()));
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
