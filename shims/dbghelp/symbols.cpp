#include "dbghelp/symbols.h"

#include <absl/debugging/symbolize.h>
#include <backtrace.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace dbghelp {
namespace {

std::atomic<backtrace_state*> lineTables{nullptr};

void ignoreError(void*, const char*, int) {}

// Copies `text` into a buffer of `size` bytes, cut and terminated.
void copyText(const char* text, char* buffer, size_t size)
{
    if (size == 0)
        return;
    const size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

struct LineLookup {
    char* file;
    size_t fileSize;
    int line;
    char* function;
    size_t functionSize;
    bool found;
};

// For an inlined call the tables answer innermost first; that first answer
// is the line of the address itself.
int takeFirstLine(void* data, uintptr_t, const char* file, int line, const char* function)
{
    auto& lookup = *static_cast<LineLookup*>(data);
    if (file != nullptr) {
        if (lookup.file != nullptr)
            copyText(file, lookup.file, lookup.fileSize);
        lookup.line = line;
        lookup.found = true;
    }
    if (function != nullptr && lookup.function != nullptr)
        copyText(function, lookup.function, lookup.functionSize);
    return 1;
}

void takeSymbol(void* data, uintptr_t, const char* symbol, uintptr_t, uintptr_t)
{
    auto& lookup = *static_cast<LineLookup*>(data);
    if (symbol != nullptr && lookup.function != nullptr) {
        copyText(symbol, lookup.function, lookup.functionSize);
        lookup.found = true;
    }
}

void warmUp() {}

} // namespace

bool initializeSymbols()
{
    static const bool ready = [] {
        char self[4096];
        const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
        self[length > 0 ? length : 0] = '\0';
        absl::InitializeSymbolizer(self);
        backtrace_state* state = backtrace_create_state(nullptr, /*threaded=*/1, &ignoreError, nullptr);
        if (state == nullptr)
            return false;
        // The first lookup reads the tables of every module loaded now; that
        // must not happen for the first time on a crash.
        LineLookup lookup{nullptr, 0, 0, nullptr, 0, false};
        backtrace_pcinfo(state, reinterpret_cast<uintptr_t>(&warmUp), &takeFirstLine, &ignoreError, &lookup);
        lineTables.store(state);
        return true;
    }();
    return ready;
}

bool symbolsInitialized()
{
    return lineTables.load() != nullptr;
}

bool sourceLine(uintptr_t address, char* file, size_t fileSize, int& line)
{
    backtrace_state* const state = lineTables.load();
    if (state == nullptr)
        return false;
    LineLookup lookup{file, fileSize, 0, nullptr, 0, false};
    backtrace_pcinfo(state, address, &takeFirstLine, &ignoreError, &lookup);
    if (lookup.found)
        line = lookup.line;
    return lookup.found;
}

bool functionName(uintptr_t address, char* name, size_t nameSize)
{
    if (nameSize == 0)
        return false;
    if (absl::Symbolize(reinterpret_cast<void*>(address), name, static_cast<int>(nameSize)))
        return true;
    // Functions only the debug information knows, such as local ones of a
    // stripped library.
    backtrace_state* const state = lineTables.load();
    if (state == nullptr)
        return false;
    LineLookup lookup{nullptr, 0, 0, name, nameSize, false};
    name[0] = '\0';
    backtrace_pcinfo(state, address, &takeFirstLine, &ignoreError, &lookup);
    if (name[0] != '\0')
        return true;
    backtrace_syminfo(state, address, &takeSymbol, &ignoreError, &lookup);
    return lookup.found;
}

bool modulePath(uintptr_t address, char* path, size_t pathSize)
{
    if (pathSize == 0)
        return false;
    // Unlike dladdr, the object lookup takes no loader lock.
    dl_find_object found{};
    if (_dl_find_object(reinterpret_cast<void*>(address), &found) != 0 || found.dlfo_link_map == nullptr)
        return false;
    const char* name = found.dlfo_link_map->l_name;
    if (name != nullptr && name[0] != '\0') {
        copyText(name, path, pathSize);
        return true;
    }
    // The program itself has no name in the loader's list.
    const ssize_t length = ::readlink("/proc/self/exe", path, pathSize - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    return true;
}

const char* fileNameOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

} // namespace dbghelp
