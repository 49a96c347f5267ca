#include "win32/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>

namespace win32 {
namespace {

std::mutex directoryMutex;
std::string libraryDirectory;

std::string executableDirectory()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0) {
        return {};
    }
    std::string path(buffer, static_cast<size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

std::string searchDirectory()
{
    std::lock_guard lock(directoryMutex);
    if (!libraryDirectory.empty()) {
        return libraryDirectory.back() == '/' ? libraryDirectory : libraryDirectory + '/';
    }
    return executableDirectory();
}

} // namespace

std::string sharedObjectName(std::string_view windowsName)
{
    constexpr std::string_view suffix = ".dll";
    if (windowsName.size() > suffix.size()) {
        std::string lower(windowsName.substr(windowsName.size() - suffix.size()));
        for (char& c : lower) {
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        if (lower == suffix) {
            return "lib" + std::string(windowsName.substr(0, windowsName.size() - suffix.size())) + ".so";
        }
    }
    return std::string(windowsName);
}

HMODULE LoadLibraryA(const char* name)
{
    const std::string fileName = sharedObjectName(name);
    // Only the program's own directory: a name never reaches the system's
    // search path, so a library of that name elsewhere is not picked up.
    if (fileName.find('/') != std::string::npos) {
        SetLastError(126);
        return nullptr;
    }
    void* handle = dlopen((searchDirectory() + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        SetLastError(126); // ERROR_MOD_NOT_FOUND
    }
    return handle;
}

void* GetProcAddress(HMODULE module, const char* name)
{
    if (module == nullptr) {
        return nullptr;
    }
    void* symbol = dlsym(module, name);
    if (symbol == nullptr) {
        SetLastError(127); // ERROR_PROC_NOT_FOUND
    }
    return symbol;
}

BOOL FreeLibrary(HMODULE module)
{
    return module != nullptr && dlclose(module) == 0 ? 1 : 0;
}

namespace testing {
void setLibraryDirectory(std::string directory)
{
    std::lock_guard lock(directoryMutex);
    libraryDirectory = std::move(directory);
}
} // namespace testing

} // namespace win32
