#include "winversion/version_note.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace WinVersion {

namespace {

constexpr uint32_t kNoteSection = 7; // SHT_NOTE

// Bounds-checked little-endian reads.
class Image {
public:
    Image(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool fits(uint64_t offset, uint64_t length) const { return offset <= m_size && length <= m_size - offset; }
    template <class T>
    bool read(uint64_t offset, T& out) const
    {
        if (!fits(offset, sizeof(T))) {
            return false;
        }
        out = 0;
        for (size_t i = 0; i < sizeof(T); ++i) {
            out |= static_cast<T>(static_cast<T>(m_data[offset + i]) << (8 * i));
        }
        return true;
    }
    const uint8_t* at(uint64_t offset) const { return m_data + offset; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

uint64_t padded(uint64_t n)
{
    return (n + 3) & ~uint64_t(3);
}

bool findInNotes(const Image& image, uint64_t offset, uint64_t size, FileVersion& version)
{
    const uint64_t end = offset + size;
    while (offset + 12 <= end) {
        uint32_t nameSize = 0, descriptorSize = 0, type = 0;
        image.read(offset, nameSize);
        image.read(offset + 4, descriptorSize);
        image.read(offset + 8, type);
        const uint64_t name = offset + 12;
        const uint64_t descriptor = name + padded(nameSize);
        const uint64_t next = descriptor + padded(descriptorSize);
        if (next > end || next <= offset) {
            return false;
        }
        if (nameSize == 10 && type == 1 && descriptorSize >= 12 && std::memcmp(image.at(name), "seaclient", 10) == 0) {
            uint32_t signature = 0, ms = 0, ls = 0;
            image.read(descriptor, signature);
            image.read(descriptor + 4, ms);
            image.read(descriptor + 8, ls);
            if (signature != kSignature) {
                return false;
            }
            version = {static_cast<uint16_t>(ms >> 16), static_cast<uint16_t>(ms), static_cast<uint16_t>(ls >> 16),
                       static_cast<uint16_t>(ls)};
            return true;
        }
        offset = next;
    }
    return false;
}

} // namespace

bool parseVersionNote(const uint8_t* data, size_t size, FileVersion& version)
{
    const Image image(data, size);
    static constexpr uint8_t kMagic[] = {0x7F, 'E', 'L', 'F', 2, 1}; // 64-bit, little-endian
    if (size < 64 || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        return false;
    }
    uint64_t sectionTable = 0;
    uint16_t entrySize = 0, count = 0;
    image.read(0x28, sectionTable);
    image.read(0x3A, entrySize);
    image.read(0x3C, count);
    if (entrySize < 64 || !image.fits(sectionTable, uint64_t(entrySize) * count)) {
        return false;
    }
    for (uint16_t i = 0; i < count; ++i) {
        const uint64_t header = sectionTable + uint64_t(i) * entrySize;
        uint32_t type = 0;
        uint64_t offset = 0, length = 0;
        image.read(header + 4, type);
        image.read(header + 0x18, offset);
        image.read(header + 0x20, length);
        if (type == kNoteSection && image.fits(offset, length) && findInNotes(image, offset, length, version)) {
            return true;
        }
    }
    return false;
}

bool readFileVersion(const std::string& path, FileVersion& version)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return parseVersionNote(bytes.data(), bytes.size(), version);
}

} // namespace WinVersion
