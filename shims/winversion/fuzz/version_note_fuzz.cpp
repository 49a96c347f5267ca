// Reads the version note of arbitrary file images: no crash, no read outside.
#include <cstddef>
#include <cstdint>

#include "winversion/version_note.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WinVersion::FileVersion version;
    WinVersion::parseVersionNote(data, size, version);
    return 0;
}
