#pragma once

#include <cstdint>

// 16-bit handles for objects kept packed in an array: a handle stays valid
// while other objects come and go, and the array never has holes. The owner
// moves its objects as acquire and releaseHandle say, and serialises access.
struct IndexPool16 {
    static constexpr std::uint16_t NoHandle = 0xFFFF;

    std::uint16_t count = 0;         // handles in use
    std::uint16_t capacity = 0;      // handles in all
    std::uint16_t* sparse = nullptr; // by handle: packed index, or NoHandle
    std::uint16_t* dense = nullptr;  // handles in use in packed order, then the free ones

    IndexPool16() = default;
    IndexPool16(const IndexPool16&) = delete;
    IndexPool16& operator=(const IndexPool16&) = delete;
    ~IndexPool16() { release(); }

    // Hands out handles `first` .. `first` + `capacity` - 1; `first` is 0
    // or 1 and the last handle stays below NoHandle.
    void init(std::uint16_t capacity, std::uint16_t first);
    // Frees the tables; count and capacity keep their values.
    void release();

    // A free handle, whose object goes to packed position count - 1 after
    // the call; NoHandle when every handle is in use.
    std::uint16_t acquire();

    // Where the owner moves its last object to fill the released one's place
    // (from == to when the released object was the last).
    struct Move {
        std::uint16_t from;
        std::uint16_t to;
    };
    // The released handle is the next one acquired. Releasing a handle that
    // is not in use changes nothing and moves nothing.
    Move releaseHandle(std::uint16_t handle);

    bool inUse(std::uint16_t handle) const
    {
        return sparse != nullptr && handle <= capacity && sparse[handle] != NoHandle;
    }
    std::uint16_t indexOf(std::uint16_t handle) const { return sparse[handle]; }
};
