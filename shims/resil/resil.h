#pragma once

#include <cstddef>
#include <cstdint>

// The image library the renderer starts once and keeps back-buffer images
// in. The library is not on this machine: images are held as pixels in
// memory, allocated through the functions the program installs.
namespace ResIL {

using AllocateFunction = void* (*)(size_t size);
using FreeFunction = void (*)(void* block);

struct Option {
    uint32_t mode;
    int32_t value;
};

// Starts the library with the program's memory functions (null: the C
// allocator) and its integer options; a second call does nothing. Answers
// whether this call started it.
bool init(AllocateFunction allocate, FreeFunction free, const Option* options, size_t optionCount);
bool isInitialised();
// The value of an integer option; 0 when it was never set.
int32_t integerOption(uint32_t mode);
// Ends the library; images must be gone.
void shutdown();

// One image of 8-bit channels.
class Image {
public:
    Image() = default;
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Copies `height` rows of `width` x `channels` bytes, `rowPitch` apart.
    // False (and the image unchanged) when the size is 0, the pitch is too
    // small or the library is not started.
    bool fill(const void* data, uint32_t rowPitch, uint32_t width, uint32_t height, uint32_t channels);
    // Tightly packed rows; null while empty.
    const uint8_t* pixels() const { return pixels_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    uint32_t channels() const { return channels_; }

private:
    void release();

    uint8_t* pixels_ = nullptr;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t channels_ = 0;
};

} // namespace ResIL
