// An overlay module for the tests. It appends what happens to it to the file
// FAKE_OVERLAY_RECORD names (one line per event) and answers as
// FAKE_OVERLAY_INIT_RESULT and FAKE_OVERLAY_ID_RESULT say (0 when unset).
// Built once complete and once without "getOverlayClientState". It uses
// nothing that defines a unique symbol (std::to_string does), which would keep
// it loaded after its last FreeLibrary.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void record(const std::string& line)
{
    const char* path = std::getenv("FAKE_OVERLAY_RECORD");
    if (!path) {
        return;
    }
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

uint32_t answer(const char* variable)
{
    const char* value = std::getenv(variable);
    return value ? static_cast<uint32_t>(std::strtoul(value, nullptr, 10)) : 0;
}

const char* pointerAt(const unsigned char* record, size_t offset)
{
    const char* pointer = nullptr;
    std::memcpy(&pointer, record + offset, sizeof pointer);
    return pointer;
}

__attribute__((destructor)) void unloaded()
{
    record("unload");
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) uint32_t initializeOverlayEx(const void* params)
{
    // The record read byte by byte, as the layout promises.
    const auto* bytes = static_cast<const unsigned char*>(params);
    std::string line = "init";
    char hex[4];
    for (size_t i : {0, 1, 2, 3, 28, 29, 30, 31, 32, 33}) {
        std::snprintf(hex, sizeof hex, " %02x", bytes[i]);
        line += hex;
    }
    const char* reserved = pointerAt(bytes, 12);
    const char* logs = pointerAt(bytes, 20);
    line += std::string(" pipe=") + pointerAt(bytes, 4);
    line += reserved ? " reserved=set" : " reserved=null";
    line += logs ? std::string(" logs=[") + logs + "]" : " logs=null";
    record(line);
    return answer("FAKE_OVERLAY_INIT_RESULT");
}

__attribute__((visibility("default"))) void deinitializeOverlay()
{
    record("deinit");
}

__attribute__((visibility("default"))) uint32_t getOverlayClientId(uint64_t* id)
{
    char line[40];
    std::snprintf(line, sizeof line, "id from %" PRIu64, *id);
    record(line);
    const uint32_t result = answer("FAKE_OVERLAY_ID_RESULT");
    if (result == 0) {
        *id = 0x1122334455667788ull;
    }
    return result;
}

__attribute__((visibility("default"))) uint32_t prepareOverlay()
{
    record("prepare");
    return answer("FAKE_OVERLAY_PREPARE_RESULT");
}

#ifndef FAKE_OVERLAY_WITHOUT_STATE
__attribute__((visibility("default"))) uint32_t getOverlayClientState()
{
    return 0;
}
#endif
}
