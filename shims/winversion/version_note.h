#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace WinVersion {

inline constexpr uint32_t kSignature = 0xFEEF04BD;

// The note as it lies in the binary.
struct VersionNote {
    uint32_t nameSize;
    uint32_t descriptorSize;
    uint32_t type;
    char name[12];
    uint32_t signature;
    uint32_t versionMs; // major << 16 | minor
    uint32_t versionLs; // build << 16 | revision
};

struct FileVersion {
    uint16_t major = 0;
    uint16_t minor = 0;
    uint16_t build = 0;
    uint16_t revision = 0;
};

// Finds the version note in an ELF file image; false when there is none or
// the image is malformed.
bool parseVersionNote(const uint8_t* data, size_t size, FileVersion& version);
// The same for a file; false also when it cannot be read.
bool readFileVersion(const std::string& path, FileVersion& version);

} // namespace WinVersion

#define WINVERSION_DEFINE_NOTE(major, minor, build, revision)         \
    [[gnu::section(".note.seaclient.version"), gnu::used]] alignas(4) \
        const ::WinVersion::VersionNote winversionNote = {            \
            10, 12, 1, "seaclient", ::WinVersion::kSignature, ((major) << 16) | (minor), ((build) << 16) | (revision)}
