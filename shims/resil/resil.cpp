#include "resil/resil.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace ResIL {

namespace {

struct Library {
    std::mutex lock;
    bool started = false;
    AllocateFunction allocate = nullptr;
    FreeFunction free = nullptr;
    std::map<uint32_t, int32_t> options;
};

Library& library()
{
    static Library instance;
    return instance;
}

} // namespace

bool init(AllocateFunction allocate, FreeFunction free, const Option* options, size_t optionCount)
{
    Library& lib = library();
    std::lock_guard guard(lib.lock);
    if (lib.started) {
        return false;
    }
    lib.allocate = allocate != nullptr ? allocate : &std::malloc;
    lib.free = free != nullptr ? free : &std::free;
    for (size_t i = 0; i < optionCount; ++i) {
        lib.options[options[i].mode] = options[i].value;
    }
    lib.started = true;
    return true;
}

bool isInitialised()
{
    Library& lib = library();
    std::lock_guard guard(lib.lock);
    return lib.started;
}

int32_t integerOption(uint32_t mode)
{
    Library& lib = library();
    std::lock_guard guard(lib.lock);
    const auto found = lib.options.find(mode);
    return found != lib.options.end() ? found->second : 0;
}

void shutdown()
{
    Library& lib = library();
    std::lock_guard guard(lib.lock);
    lib.started = false;
    lib.options.clear();
}

Image::~Image()
{
    release();
}

void Image::release()
{
    if (pixels_ != nullptr) {
        library().free(pixels_);
        pixels_ = nullptr;
    }
    width_ = height_ = channels_ = 0;
}

bool Image::fill(const void* data, uint32_t rowPitch, uint32_t width, uint32_t height, uint32_t channels)
{
    const size_t rowBytes = size_t{width} * channels;
    if (data == nullptr || rowBytes == 0 || height == 0 || rowPitch < rowBytes || !isInitialised()) {
        return false;
    }
    auto* block = static_cast<uint8_t*>(library().allocate(rowBytes * height));
    if (block == nullptr) {
        return false;
    }
    for (uint32_t row = 0; row < height; ++row) {
        std::memcpy(block + row * rowBytes, static_cast<const uint8_t*>(data) + size_t{row} * rowPitch, rowBytes);
    }
    release();
    pixels_ = block;
    width_ = width;
    height_ = height;
    channels_ = channels;
    return true;
}

} // namespace ResIL
