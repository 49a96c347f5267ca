#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

namespace ZUC::Utils {

// The ring of log text the bindings hand out: the newest 102400 UTF-16 units
// appended, taken oldest first.
class LogHelper {
public:
    static constexpr size_t kCapacity = 102400;
    // The smallest buffer take() writes to, in units; it takes one less.
    static constexpr size_t kTakeBuffer = 10240;

    LogHelper();

    // Adds text (NUL-terminated; null is ignored) after the newest unit; when
    // the ring is full each new unit replaces the oldest.
    void append(const char16_t* text);
    // Moves up to kTakeBuffer - 1 of the oldest units into buffer, then a NUL.
    void take(char16_t* buffer);

private:
    std::mutex m_mutex;
    std::unique_ptr<char16_t[]> m_ring; // reserved once, never grows
    size_t m_first = 0;
    size_t m_size = 0;
};

} // namespace ZUC::Utils
