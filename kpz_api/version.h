#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KPZ {

// A version: main numbers and, after an "r", revision numbers (1.2r3.4).
// Shorter lists compare as if padded with zeros.
class Version {
public:
    Version() = default;
    Version(std::vector<uint64_t> main, std::vector<uint64_t> revision = {})
        : m_main(std::move(main)), m_revision(std::move(revision))
    {
    }

    // Parses "24.0.1.432" or "1.2r3.4"; false (and the empty version) when a
    // piece is empty, not a number or out of range, or there are two "r".
    static bool parse(std::string_view text, Version& out);

    std::string text() const;
    friend bool operator==(const Version& a, const Version& b);
    friend bool operator<(const Version& a, const Version& b);

private:
    std::vector<uint64_t> m_main;
    std::vector<uint64_t> m_revision;
};

} // namespace KPZ
