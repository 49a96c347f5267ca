#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An encoder of our own for the command archives, written from the format
// description, to check the library's bytes against.
class ArchiveBytes {
public:
    ArchiveBytes& u8(uint8_t v) { return raw(&v, 1); }
    ArchiveBytes& u32(uint32_t v) { return little(v, 4); }
    ArchiveBytes& i32(int32_t v) { return little(static_cast<uint32_t>(v), 4); }
    ArchiveBytes& u64(uint64_t v) { return little(v, 8); }
    ArchiveBytes& text(const std::string& s)
    {
        u64(s.size());
        return raw(s.data(), s.size());
    }
    ArchiveBytes& wide(const std::u16string& s)
    {
        u64(s.size());
        for (char16_t c : s) {
            little(c, 2);
        }
        return *this;
    }
    // The header of a message: signature and protocol version.
    ArchiveBytes& header() { return u8(0xEA).u8(0xDC).u32(200); }
    // A command's polymorphic record up to its base part, first of its class.
    ArchiveBytes& firstOfClass(uint32_t n, const std::string& name, uint32_t version, bool firstCommand)
    {
        u32(0x80000000u | n).text(name).u8(1).u32(version);
        return firstCommand ? u32(0) : *this;
    }
    ArchiveBytes& base(const std::u16string& id, bool flagPrepared) { return wide(id).u8(flagPrepared ? 1 : 0); }

    const std::vector<char>& bytes() const { return bytes_; }

private:
    ArchiveBytes& little(uint64_t v, int width)
    {
        for (int i = 0; i < width; ++i) {
            bytes_.push_back(static_cast<char>(v >> (8 * i)));
        }
        return *this;
    }
    ArchiveBytes& raw(const void* p, size_t n)
    {
        const char* c = static_cast<const char*>(p);
        bytes_.insert(bytes_.end(), c, c + n);
        return *this;
    }

    std::vector<char> bytes_;
};
